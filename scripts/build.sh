#!/usr/bin/env bash
# Configures and builds the default preset.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset "${KORVAN_PRESET:-default}" >/dev/null
cmake --build --preset "${KORVAN_PRESET:-default}"
