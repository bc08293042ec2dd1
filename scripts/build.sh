#!/usr/bin/env bash
# Configures and builds the default preset (KORVAN_PRESET names another).
# KORVAN_WERROR=ON turns compiler warnings into errors, as CI builds.
#   scripts/build.sh              everything: programs, tests, benchmarks
#   scripts/build.sh TARGET...    only these targets and what they need
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset "${KORVAN_PRESET:-default}" -DKORVAN_WERROR="${KORVAN_WERROR:-OFF}" >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build --preset "${KORVAN_PRESET:-default}" "${targets[@]}"
