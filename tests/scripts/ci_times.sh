#!/usr/bin/env bash
# .ci/run's table of phase times, on a copy of it beside stand-in phases that print their times
# and pass or fail as told: every phase that ran is listed with the total, also after a failure.
# usage: ci_times.sh KESTREL_BINARY BUILD_DIR (neither is used)
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# make_tree NAME TESTS_STATUS: a tree with .ci/run and stand-ins for the tests and the fuzz step.
make_tree() {
  local tree=$work/$1
  mkdir -p "$tree/.ci" "$tree/scripts" "$tree/fuzz" "$tree/bin"
  cp "$source_dir/.ci/run" "$tree/.ci/run"
  cat > "$tree/scripts/run-tests.sh" << STUB
echo "time: set-up 3 s"
echo "time: build 1250 s"
echo "$( [ "$2" = 0 ] && echo "100% tests passed, 0 tests failed out of 7" || echo "85% tests passed, 1 tests failed out of 7")"
echo "time: ctest 61 s"
exit $2
STUB
  cat > "$tree/fuzz/run.sh" << 'STUB'
echo "time: fuzz-build 300 s"
echo "time: fuzz-runs 340 s"
STUB
  # clang++ is there for the fuzz step.
  printf '#!/bin/sh\n' > "$tree/bin/clang++"
  chmod +x "$tree/bin/clang++"
  echo "$tree"
}

tree=$(make_tree passing 0)
PATH="$tree/bin:$PATH" bash "$tree/.ci/run" > "$work/passing.out" 2>&1
rc=$?
[ "$rc" -eq 0 ] || fail "passing run: exit $rc: $(cat "$work/passing.out")"
for row in "set-up +3  0:03" "build +1250  20:50" "ctest +61  1:01" "fuzz-build +300  5:00" \
    "fuzz-runs +340  5:40" "total +[0-9]+  0:[0-9][0-9]"; do
  grep -qE "^$row$" "$work/passing.out" || fail "passing run: no row \"$row\": $(cat "$work/passing.out")"
done
[ "$(tail -n 1 "$work/passing.out")" = "tests: 7 passed, 0 failed" ] ||
  fail "passing run: the last line is not the count: $(tail -n 1 "$work/passing.out")"

# A failing test run ends CI before the fuzz step; the phases that ran are still listed.
tree=$(make_tree failing 8)
PATH="$tree/bin:$PATH" bash "$tree/.ci/run" > "$work/failing.out" 2>&1
rc=$?
[ "$rc" -ne 0 ] || fail "failing run: exit 0"
for row in "set-up +3  0:03" "build +1250  20:50" "ctest +61  1:01" "total +[0-9]+  0:[0-9][0-9]"; do
  grep -qE "^$row$" "$work/failing.out" || fail "failing run: no row \"$row\": $(cat "$work/failing.out")"
done
grep -q "^fuzz" "$work/failing.out" && fail "failing run: the fuzz step ran: $(cat "$work/failing.out")"

[ "$failures" -eq 0 ] || exit 1
echo "ok"
