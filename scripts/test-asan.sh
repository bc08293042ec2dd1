#!/usr/bin/env bash
# The whole test suite once more under the address sanitizer (leaks included)
# and the undefined-behaviour sanitizer, in build/asan. Any finding fails its
# test: UBSan does not recover, and the leaks that the system libraries keep
# for the life of a process are the only ones suppressed
# (tools/lsan-suppressions.txt). The compiler cache keeps the rebuild short.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh ccache
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
KORVAN_PRESET=asan exec scripts/test.sh
