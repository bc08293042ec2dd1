#!/usr/bin/env bash
# The probe script's own reading: which tests a gtest log names as failed
# (parameterised and typed ones whole), how a run without a failed test is
# told, and the build without ccache.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/mutation-probe.sh"

failures=0
check() {  # what expected actual
    if [[ "$2" != "$3" ]]; then
        echo "FAIL: $1"
        echo "  expected: $2"
        echo "  actual:   $3"
        failures=$((failures + 1))
    fi
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT

cat >"$log" <<'LOG'
[ RUN      ] Plain.Fails
[  FAILED  ] Plain.Fails (3 ms)
[ RUN      ] Board/Sequence.Writes/outputHighUnreachable
[  FAILED  ] Board/Sequence.Writes/outputHighUnreachable, where GetParam() = 4-byte object <01-00 00-00> (0 ms)
[  FAILED  ] Ranges/Step.Up/3, where GetParam() = 100 (1 ms)
[  FAILED  ] Typed/0.Reads, where TypeParam = int (0 ms)
[==========] 9 tests from 4 test suites ran. (12 ms total)
[  FAILED  ] 4 tests, listed below:
[  FAILED  ] Plain.Fails
[  FAILED  ] Board/Sequence.Writes/outputHighUnreachable, where GetParam() = 4-byte object <01-00 00-00>
[  FAILED  ] Ranges/Step.Up/3, where GetParam() = 100
[  FAILED  ] Typed/0.Reads, where TypeParam = int

 4 FAILED TESTS
LOG
check "failed tests, parameterised and typed ones whole, each once" \
    "by Board/Sequence.Writes/outputHighUnreachable Plain.Fails Ranges/Step.Up/3 Typed/0.Reads" \
    "$(killed_by "$log" 1)"

for n in 1 2 3 4 5 6 7 8; do echo "[  FAILED  ] Table/Case.Row/$n, where GetParam() = $n (0 ms)"; done >"$log"
check "beyond six names the rest are counted" \
    "by Table/Case.Row/1 Table/Case.Row/2 Table/Case.Row/3 Table/Case.Row/4 Table/Case.Row/5 Table/Case.Row/6 and 2 more" \
    "$(killed_by "$log" 1)"

printf '[==========] 2 tests ran.\n[  PASSED  ] 2 tests.\n' >"$log"
check "a run that timed out" "by a time-out after ${test_timeout} s" "$(killed_by "$log" 124)"
check "a run that crashed" "by exit status 134" "$(killed_by "$log" 134)"

check "no launcher where ccache is missing" "" "$(PATH=/nonexistent launcher)"

((failures == 0)) && echo "all checks passed"
exit $((failures > 0))
