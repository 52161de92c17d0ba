#!/usr/bin/env bash
# Message boxes of the real program under Xvfb, here the one for a game folder that does not
# exist: with KT_MESSAGE_BOXES=log the box is only written to standard error, with its kind, and
# answered at once; without it the box is shown, whatever the CI variable says, and the program
# waits until it is closed.
# usage: message_boxes.sh KESTREL_BINARY BUILD_DIR
set -uo pipefail
kestrel=$(realpath "$1")

source "$(dirname "$0")/x_display.bash"
need_x xwininfo python3
start_xvfb 1024x768x24
mkdir -p "$work/run"
game_env=(env -u KT_BACKEND -u KT_INPUT_SCRIPT -u KT_DEVELOPER_START -u KT_MESSAGE_BOXES -u CI
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy KT_CONFIG_DIR="$work/config" KT_GAME_DIR="$work/nowhere"
  ASAN_OPTIONS=detect_leaks=0)
box_line="kestrel: error box: KESTREL TEMPEST: The game folder $work/nowhere cannot be opened"

# Logged: the program ends at once with its start error, and no box was shown.
(cd "$work/run" && exec "${game_env[@]}" KT_MESSAGE_BOXES=log "$kestrel") > "$work/logged.out" 2>&1 &
pid=$!
pids+=($pid)
wait_exit "$pid" 20
rc=$?
[ "$rc" -eq 2 ] || fail "logged: exit $rc, not 2: $(cat "$work/logged.out")"
grep -q "^$box_line" "$work/logged.out" || fail "logged: the box is not on standard error: $(cat "$work/logged.out")"

# Shown, though CI is set: the program waits for the box and ends once it is closed.
(cd "$work/run" && exec "${game_env[@]}" CI=true "$kestrel") > "$work/shown.out" 2>&1 &
pid=$!
pids+=($pid)
box=""
for _ in $(seq 200); do
  kill -0 "$pid" 2> /dev/null || break
  # SDL names its box in UTF-8 only, which xdotool does not read.
  box=$(xwininfo -root -tree 2> /dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "KESTREL TEMPEST".*/\1/p' | head -n1)
  [ -n "$box" ] && break
  sleep 0.1
done
if [ -z "$box" ]; then
  fail "shown: no box window: $(cat "$work/shown.out")"
else
  sleep 0.5
  kill -0 "$pid" 2> /dev/null || fail "shown: the program did not wait for the box"
  wm_close "$box"
  wait_exit "$pid" 20
  rc=$?
  [ "$rc" -eq 2 ] || fail "shown: exit $rc after the box was closed, not 2: $(cat "$work/shown.out")"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "message boxes in a real window: all passed"
