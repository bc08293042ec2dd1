#!/usr/bin/env bash
# Wave files: the C++ benchmark, then the pandas and numpy peers on the same
# file, with the ratios (also the C++ load against a raw read() and the
# preview against the full load). Reports only; not part of CTest.
#
# usage: bench/wavefile/run.sh [BUILD_DIR]   (default: build/default)
# The peers use Debian's python3-pandas and python3-numpy.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/default}
bench="$build/bin/wavefile_bench"
if [[ ! -x $bench ]]; then
    echo "no $bench: build it first (cmake --build $build --target wavefile_bench)" >&2
    exit 1
fi

# On the disk of the system's temporary folder, so the save's fsync is real.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --dir "$work" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/cpp.json" --benchmark_out_format=json

# The peers need numpy and pandas; without them any python3 still prints the
# C++ figures' own ratios.
python=""
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import numpy, pandas' 2>/dev/null; then
        python=$candidate
        break
    fi
done
echo
"${python:-python3}" "$here/wave_file_peer.py" "$work" "$work/cpp.json"
