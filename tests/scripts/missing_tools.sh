#!/usr/bin/env bash
# A test that lacks what it needs fails in CI (CI=true), naming what is missing, and is skipped
# elsewhere: the real backend's MIDI tests without their sound font, a real-window script
# without Xvfb (which exits 77, ctest's skip code for the scripts).
# Usage: missing_tools.sh KESTREL_BINARY BUILD_DIR
set -uo pipefail
build=${2:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run_midi PROGRAM FILTER [VAR=VALUE...]: the program's real MIDI tests with a sound font that is
# not there; its output in $work/out.
run_midi() {
  local program=$1 filter=$2
  shift 2
  env -u CI "$@" KT_SOUNDFONT="$work/none.sf2" KT_MESSAGE_BOXES=log SDL_AUDIODRIVER=dummy \
    "$build/$program" --gtest_filter="$filter" > "$work/out" 2>&1
}
for t in "test_platform RealMidiTest.*" "test_engine RealMidiWindowTest.*"; do
  read -r program filter <<< "$t"
  run_midi "$program" "$filter" CI=true
  rc=$?
  [ "$rc" -ne 0 ] || fail "$filter in CI without the sound font: exit 0"
  grep -q "the sound font .* is missing" "$work/out" || fail "$filter in CI does not name the sound font: $(tail -n 5 "$work/out")"
  run_midi "$program" "$filter"
  rc=$?
  [ "$rc" -eq 0 ] || fail "$filter outside CI without the sound font: exit $rc"
  grep -q '^\[  SKIPPED \]' "$work/out" || fail "$filter outside CI is not skipped: $(tail -n 5 "$work/out")"
done

# A real-window script's check on a path without Xvfb.
mkdir "$work/bin"
for tool in mktemp rm seq sleep; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
run_x() {
  env -u CI "$@" PATH="$work/bin" "$BASH" -c 'source "$0"; need_x xdotool; echo "went on"' \
    "$here/x_display.bash" > "$work/out" 2>&1
}
run_x CI=true
rc=$?
[ "$rc" -eq 1 ] || fail "need_x in CI without Xvfb: exit $rc"
grep -q '^FAIL: Xvfb is missing' "$work/out" || fail "need_x in CI does not name Xvfb: $(cat "$work/out")"
run_x
rc=$?
[ "$rc" -eq 77 ] || fail "need_x outside CI without Xvfb: exit $rc"
grep -q '^skipped: Xvfb is missing' "$work/out" || fail "need_x outside CI: $(cat "$work/out")"
grep -q 'went on' "$work/out" && fail "need_x without Xvfb went on"

[ "$failures" -eq 0 ] && echo "ok" || exit 1
