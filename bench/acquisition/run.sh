#!/usr/bin/env bash
# Pre-processing of one shot: the C++ benchmark, then the numpy peer on the
# same read-out bytes, with the ratios. Reports only; not part of CTest.
#
# usage: bench/acquisition/run.sh [BUILD_DIR]   (default: build/default)
# numpy comes from Debian's python3-numpy (apt-get install python3-numpy).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/default}
bench="$build/bin/acquisition_bench"
if [[ ! -x $bench ]]; then
    echo "no $bench: build the tree first (cmake --build $build --target acquisition_bench)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-input "$work/shot.bin" --write-expected "$work/expected.bin"
"$bench" --benchmark_out="$work/cpp.json" --benchmark_out_format=json

python=""
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import numpy' 2>/dev/null; then
        python=$candidate
        break
    fi
done
if [[ -z $python ]]; then
    echo "numpy peer skipped: no python3 with numpy (apt-get install python3-numpy)"
    exit 0
fi
echo
"$python" "$here/preprocess_numpy.py" "$work/shot.bin" "$work/expected.bin" "$work/cpp.json"
