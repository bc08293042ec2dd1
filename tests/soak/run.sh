#!/usr/bin/env bash
# The soak (not part of ctest): builds korvanscan, korvansim and the library,
# then runs tests/soak/soak.py on them with the short-cable scenario.
#   tests/soak/run.sh [--asan] [soak.py options, e.g. --captures 200]
# --asan uses the asan preset's build (build/asan) and reads the sanitizers'
# logs, LeakSanitizer's included, after korvanscan has switched itself off.
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=default
if [[ "${1:-}" == "--asan" ]]; then
    preset=asan
    shift
fi
build=build/$preset
[[ -f $build/CMakeCache.txt ]] || cmake --preset "$preset"
cmake --build "$build" --target korvanscan korvansim tarnixio -- -j2

extra=()
if [[ $preset == asan ]]; then
    logs=$(mktemp -d /tmp/korvan-soak-asan.XXXXXX)
    export ASAN_OPTIONS="log_path=$logs/asan:detect_leaks=1"
    export UBSAN_OPTIONS="print_stacktrace=1:log_path=$logs/ubsan"
    export LSAN_OPTIONS="suppressions=$PWD/tools/lsan-suppressions.txt"
    extra=(--sanitizer-logs "$logs")
    echo "sanitizer logs: $logs"
fi
exec python3 tests/soak/soak.py --korvanscan "$build/bin/korvanscan" \
    --korvansim "$build/bin/korvansim" \
    --scenario simulator/scenarios/oilpaper-short-120m.ini "${extra[@]}" "$@"
