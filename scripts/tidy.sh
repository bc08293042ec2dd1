#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over the project's own sources,
# on the compile commands of a configured build. Prints every finding, then
# the count per check; fails when there is any.
#   scripts/tidy.sh [REGEX...]   only the sources whose path matches
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh clang-tidy-14
preset="${KORVAN_PRESET:-default}"
cmake --preset "$preset" >/dev/null
log="build/$preset/tidy.log"
# Without the terminal's colour codes, so that the findings can be counted.
run-clang-tidy-14 -p "build/$preset" -j "${KORVAN_TIDY_JOBS:-2}" -quiet "${@:-.*}" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >"$log" || true
grep -E ': (warning|error): ' "$log" | sort -u || true
findings=$(grep -E ': (warning|error): ' "$log" | sort -u | grep -oE '\[[a-z0-9.,-]+\]$' | sort | uniq -c | sort -rn || true)
if [ -n "$findings" ]; then
  echo "clang-tidy findings by check (full output in $log):"
  echo "$findings"
  exit 1
fi
echo "clang-tidy: no findings"
