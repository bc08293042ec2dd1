#!/usr/bin/env bash
# Configures and builds the default preset (KORVAN_PRESET names another).
# KORVAN_WERROR=ON turns compiler warnings into errors, as CI builds.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset "${KORVAN_PRESET:-default}" -DKORVAN_WERROR="${KORVAN_WERROR:-OFF}" >/dev/null
cmake --build --preset "${KORVAN_PRESET:-default}"
