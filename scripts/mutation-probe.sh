#!/usr/bin/env bash
# Mutation probes: does a one-line slip at a boundary that matters fail a test?
#
#   scripts/mutation-probe.sh                 every probe of tests/mutation-probes.tsv
#   scripts/mutation-probe.sh 12 14           the probes on those lines of the list
#   scripts/mutation-probe.sh battery_frames  the probes whose line holds the text
#
# Each probe is a line of the list: file, old text, new text, test binary
# (its CMake target), and optionally a gtest filter, separated by tabs. Lines
# that are empty or start with '#' are skipped. In the texts, \t stands for a
# tab and \\ for a backslash.
#
# The tree (tracked and untracked files, not the ignored ones) is copied to
# build/mutation/src; a file is copied only when its content changed, so the
# Debug build in build/mutation/debug stays incremental between runs (with
# ccache as the compiler launcher where it is installed; without it the build
# is only slower). Per probe: the binary is built and run once unchanged (once
# per binary and run), the old text, which must occur exactly once in the
# file, is replaced, the binary is built and run, and the file is restored.
# The probe prints KILLED when the binary fails and SURVIVED when it passes.
#
# Exit status: 0 when every probe was killed, 1 when one survived, 2 when a
# probe could not be tried (old text not found exactly once, a build that
# failed, a binary that fails unchanged) or the arguments are wrong.
#
# MUTATION_PROBE_LIST names another list; MUTATION_TEST_TIMEOUT the seconds a
# test binary may run (900); MUTATION_BUILD_JOBS the compile jobs at once (2).
#
# What it needs (cmake, ninja, a C++ compiler, python3) comes through
# scripts/setup-deps.sh when one of them is missing.
#
# Sourced (". scripts/mutation-probe.sh"), it only defines its functions, so a
# test can call them.
#
# This is a tool for the developer, not a CI step.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
list=${MUTATION_PROBE_LIST:-"$root/tests/mutation-probes.tsv"}
work="$root/build/mutation"
src="$work/src"
bin="$work/debug"
logs="$work/logs"
test_timeout=${MUTATION_TEST_TIMEOUT:-900}
build_jobs=${MUTATION_BUILD_JOBS:-2}

die() {
    echo "mutation-probe: $*" >&2
    exit 2
}

# Installs the tools the probes need when one is missing.
ensure_tools() {
    local tool
    for tool in cmake ninja c++ python3; do
        command -v "$tool" >/dev/null && continue
        echo "mutation-probe: $tool is missing; installing through scripts/setup-deps.sh" >&2
        "$root/scripts/setup-deps.sh" || die "scripts/setup-deps.sh failed"
        break
    done
    for tool in cmake ninja c++ python3; do
        command -v "$tool" >/dev/null || die "$tool is needed"
    done
}

# Copies the tree into $src, touching only files whose content differs, and
# removes files the tree no longer has.
sync_tree() {
    local wanted="$work/files.wanted" present="$work/files.present" f
    (cd "$root" && git ls-files -z --cached --others --exclude-standard) |
        tr '\0' '\n' | LC_ALL=C sort -u >"$wanted"
    while IFS= read -r f; do
        [[ -f "$root/$f" ]] || continue
        if ! cmp -s "$root/$f" "$src/$f"; then
            mkdir -p "$(dirname "$src/$f")"
            cp -p --no-preserve=timestamps "$root/$f" "$src/$f" || die "cannot copy $f"
        fi
    done <"$wanted"
    (cd "$src" && find . -type f -printf '%P\n') | LC_ALL=C sort >"$present"
    LC_ALL=C comm -13 "$wanted" "$present" | while IFS= read -r f; do rm -f "$src/$f"; done
}

# The compiler launcher: ccache where it is installed, none otherwise.
launcher() {
    command -v ccache >/dev/null && echo ccache
    return 0
}

# Configures once, and again when the launcher changed (ccache installed or
# removed since), so a build never names a launcher that is not there.
configure() {
    local want stamp="$bin/launcher.txt"
    want=$(launcher)
    [[ -f "$bin/build.ninja" && -f "$stamp" && "$(cat "$stamp")" == "$want" ]] && return 0
    cmake -S "$src" -B "$bin" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_COMPILER_LAUNCHER="$want" -DCMAKE_C_COMPILER_LAUNCHER="$want" \
        -DKORVAN_WERROR=OFF -DKORVAN_WITH_BENCH=OFF >"$logs/configure.log" 2>&1 ||
        die "configuring the Debug build failed; see $logs/configure.log"
    echo "$want" >"$stamp"
}

# Paths relative to build/mutation in the compiler's command lines, so the
# cache serves every checkout that runs the probes.
export CCACHE_BASEDIR="$work"

build() {  # target log
    cmake --build "$bin" --parallel "$build_jobs" --target "$1" >"$2" 2>&1
}

run_binary() {  # target filter log
    local exe
    exe=$(find "$bin" -type f -name "$1" -perm -u+x -print -quit)
    [[ -n "$exe" ]] || {
        echo "no executable $1 under $bin" >"$3"
        return 125
    }
    local args=()
    [[ -n "$2" ]] && args+=("--gtest_filter=$2")
    # A crash shows in the status ("by exit status 139"), without the shell's
    # own "Segmentation fault" line among the results.
    {
        (cd "$(dirname "$exe")" && QT_QPA_PLATFORM=offscreen timeout "$test_timeout" "$exe" "${args[@]}") \
            >"$3" 2>&1
    } 2>/dev/null
}

# Which tests failed, from the binary's output (gtest), or how it ended.
# gtest ends a failed test's line with its time, "(12 ms)", and a
# parameterised one's with ", where GetParam() = ..." (or TypeParam): the name
# is what comes before the first space or comma, and holds a dot (the summary
# line "[  FAILED  ] 3 tests, listed below:" does not). Beyond six names the
# rest are counted, so a probe that fails a whole table stays one line.
killed_by() {  # log exit-code
    local failed
    failed=$(sed -n 's/^\[  FAILED  \] \([^ ,]*\.[^ ,]*\)[ ,].*/\1/p' "$1" | sort -u |
        awk 'NR <= 6 { names = names (NR > 1 ? " " : "") $0 }
             END { if (NR > 6) names = names " and " NR - 6 " more"; printf "%s", names }')
    if [[ -n "$failed" ]]; then
        echo "by $failed"
    elif (($2 == 124)); then
        echo "by a time-out after ${test_timeout} s"
    else
        echo "by exit status $2"
    fi
}

# Replaces the one occurrence of old by new in the file; exits 3 when old is
# not there exactly once (and says how often it is).
apply_change() {  # file old new
    python3 - "$1" "$2" "$3" <<'EOF'
import sys

def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in "t\\":
            out.append("\t" if text[i + 1] == "t" else "\\")
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)

path, old, new = sys.argv[1], unescape(sys.argv[2]), unescape(sys.argv[3])
with open(path, encoding="utf-8", newline="") as f:
    text = f.read()
found = text.count(old)
if found != 1:
    print(f"old text found {found} times, not once", file=sys.stderr)
    sys.exit(3)
with open(path, "w", encoding="utf-8", newline="") as f:
    f.write(text.replace(old, new))
EOF
}

# The probes to run: line numbers and filters from the arguments.
selected() {  # line-number text
    local n=$1 line=$2 arg
    (($# > 2)) || return 0
    shift 2
    for arg in "$@"; do
        if [[ "$arg" =~ ^[0-9]+$ ]]; then
            ((arg == n)) && return 0
        elif [[ "$line" == *"$arg"* ]]; then
            return 0
        fi
    done
    return 1
}

# Sourced by a test: the functions only.
[[ "${BASH_SOURCE[0]}" == "$0" ]] || return 0

[[ -f "$list" ]] || die "no probe list at $list"
ensure_tools
mkdir -p "$src" "$logs"
sync_tree
configure

status=0
matched=0
declare -A baseline=()
restore=""
trap '[[ -n "$restore" ]] && cp "$restore" "${restore%.orig}"' EXIT

lineno=0
# The list is read on its own descriptor: builds and tests get no stdin.
while IFS= read -r line <&3 || [[ -n "$line" ]]; do
    lineno=$((lineno + 1))
    [[ -z "${line//[[:space:]]/}" || "$line" == \#* ]] && continue
    selected "$lineno" "$line" "$@" || continue
    matched=$((matched + 1))
    # Split at every tab: an empty new text is a field of its own.
    fields=()
    rest=$line
    while [[ "$rest" == *$'\t'* ]]; do
        fields+=("${rest%%$'\t'*}")
        rest=${rest#*$'\t'}
    done
    fields+=("$rest")
    file=${fields[0]:-} old=${fields[1]:-} new=${fields[2]:-} target=${fields[3]:-}
    filter=${fields[4]:-}
    label="line $lineno: $file: '$old' -> '$new' ($target${filter:+ $filter})"
    log="$logs/line-$lineno.log"
    if [[ -z "$file" || -z "$old" || -z "$target" || ${#fields[@]} -gt 5 ]]; then
        echo "BROKEN   $label: a probe is file, old text, new text, binary and an optional filter" | tee "$log"
        status=2
        continue
    fi
    if [[ ! -f "$src/$file" ]]; then
        echo "BROKEN   $label: no such file" | tee "$log"
        status=2
        continue
    fi

    key="$target/$filter"
    if [[ -z "${baseline[$key]:-}" ]]; then
        if ! build "$target" "$logs/baseline-$target.log"; then
            baseline[$key]="build failed"
        elif ! run_binary "$target" "$filter" "$logs/baseline-$target.log"; then
            baseline[$key]="fails unchanged"
        else
            baseline[$key]=ok
        fi
    fi
    if [[ "${baseline[$key]}" != ok ]]; then
        echo "BROKEN   $label: the binary ${baseline[$key]}; see $logs/baseline-$target.log" |
            tee "$log"
        status=2
        continue
    fi

    cp -p "$src/$file" "$src/$file.orig"
    restore="$src/$file.orig"
    if ! why=$(apply_change "$src/$file" "$old" "$new" 2>&1); then
        echo "BROKEN   $label: $why" | tee "$log"
        status=2
    elif ! build "$target" "$log"; then
        echo "BROKEN   $label: the changed file does not build; see $log"
        status=2
    elif run_binary "$target" "$filter" "$log"; then
        echo "SURVIVED $label"
        ((status == 0)) && status=1
    else
        code=$?
        echo "KILLED   $label $(killed_by "$log" "$code")"
    fi
    # Restored with a new time stamp, so the next build compiles it again.
    cp "$src/$file.orig" "$src/$file"
    rm -f "$src/$file.orig"
    restore=""
done 3<"$list" </dev/null

((matched > 0)) || die "no probe matches: $*"
exit "$status"
