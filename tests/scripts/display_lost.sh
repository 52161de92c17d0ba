#!/usr/bin/env bash
# The real program on the sample data under Xvfb, and the X server stopped under it (a session
# that ends): the program ends within a few seconds with a non-zero code and says why, instead
# of waiting on the dead connection.
# usage: display_lost.sh KESTREL_BINARY BUILD_DIR
set -uo pipefail
kestrel=$(realpath "$1")
build=$(realpath "$2")

source "$(dirname "$0")/x_display.bash"
need_x xdotool
sample_data "$work/game" || { echo "FAIL: make_sample_data"; exit 1; }
start_xvfb 1024x768x24

game_env=(env -u KT_BACKEND -u KT_INPUT_SCRIPT -u KT_GAME_DIR -u KT_DEVELOPER_START SDL_VIDEODRIVER=x11
  SDL_AUDIODRIVER=dummy KT_MESSAGE_BOXES=log KT_CONFIG_DIR="$work/config" ASAN_OPTIONS=detect_leaks=0)
(cd "$work/game" && exec "${game_env[@]}" "$kestrel") > "$work/game.out" 2>&1 &
pid=$!
pids+=($pid)

window=
for _ in $(seq 300); do
  kill -0 "$pid" 2> /dev/null || break
  window=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: no window: $(cat "$work/game.out")"; exit 1; }
sleep 1  # the opening is running

kill "$xvfb_pid"
wait "$xvfb_pid" 2> /dev/null
xvfb_pid=
wait_exit "$pid" 5
rc=$?
if [ "$rc" -eq 124 ]; then
  fail "the game still runs 5 s after its display went away"
elif [ "$rc" -eq 0 ]; then
  fail "the game ended with 0 when its display went away"
fi
grep -q "connection to the X display was lost" "$work/game.out" ||
  fail "no word of the lost display: $(tail -n 5 "$work/game.out")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "the display going away: all passed"
