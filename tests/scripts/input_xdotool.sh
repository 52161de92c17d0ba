#!/usr/bin/env bash
# Under a virtual X display a key pressed with xdotool reaches the held input record.
# Usage: input_xdotool.sh KESTREL_BINARY BUILD_DIR
set -u
build=${2:?build folder}
probe="$build/tools/input_probe"
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "skipped: Xvfb or xdotool missing"
  exit 0
fi
[ -x "$probe" ] || { echo "no $probe"; exit 1; }

tmp=$(mktemp -d)
xvfb_pid= probe_pid=
# The probe ends first, while its display still exists.
stop() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
cleanup() {
  [ -n "$probe_pid" ] && stop "$probe_pid"
  [ -n "$xvfb_pid" ] && stop "$xvfb_pid"
  rm -rf "$tmp"
}
trap cleanup EXIT

# Waits up to 10 s for a command to succeed.
wait_for() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
wait_for test -s "$tmp/display" || { echo "Xvfb did not start"; cat "$tmp/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

"$probe" 20000 >"$tmp/out" 2>"$tmp/err" &
probe_pid=$!
wait_for grep -q '^ready$' "$tmp/out" || { echo "probe did not start"; cat "$tmp/err"; exit 1; }
window=$(timeout 10 xdotool search --sync --name '^input probe$' | head -n1)
[ -n "$window" ] || { echo "probe window not found"; exit 1; }
xdotool windowfocus "$window" 2>/dev/null
xdotool mousemove --window "$window" 100 100

# Z is button 1 of the key table the program starts with.
xdotool keydown z
wait_for grep -q '^held button1$' "$tmp/out"
sleep 0.2
xdotool keyup z
wait_for grep -q '^held -$' "$tmp/out"

status=0
grep -q '^held button1$' "$tmp/out" || { echo "Z held did not reach the held record"; status=1; }
grep -q '^pressed button1$' "$tmp/out" || { echo "Z did not reach the pressed record"; status=1; }
grep -q '^held -$' "$tmp/out" || { echo "releasing Z did not clear the held record"; status=1; }
[ "$status" = 0 ] || { echo "probe said:"; cat "$tmp/out" "$tmp/err"; }
exit "$status"
