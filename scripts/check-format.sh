#!/usr/bin/env bash
# The formatting check: every tracked C++ file must read exactly as the
# project's .clang-format lays it out. A dry run: it names each difference and
# fails on any; `clang-format-14 -i FILE` mends a file.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.h' '*.cpp')
clang-format-14 --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files as .clang-format wants them"
