#!/usr/bin/env bash
# The virtual display of the real-window scripts: once start_xvfb returns a client connects at
# once, and the display stays as it is when its last client leaves (a server that reset then would
# refuse the next client for a moment, and clear what the clients left on it). A game that still
# holds its single-instance lock for a display of the same number, one that has gone, does not
# stop the game started here.
# usage: x_display_kept.sh KESTREL_BINARY BUILD_DIR
set -uo pipefail
kestrel=$(realpath "$1")
outer_runtime=${XDG_RUNTIME_DIR:-/tmp}
source "$(dirname "$0")/x_display.bash"
need_x xdpyinfo xprop
start_xvfb 640x480x24

xdpyinfo > /dev/null 2>&1 || fail "no client can connect right after start_xvfb"
# A property left on the root window by a client that is gone, seen by the next ones.
xprop -root -f KT_DISPLAY_KEPT 8s -set KT_DISPLAY_KEPT kept || fail "xprop cannot set a property"
for i in 1 2 3; do
  got=$(xprop -root KT_DISPLAY_KEPT 2>&1)
  [ "$got" = 'KT_DISPLAY_KEPT(STRING) = "kept"' ] || fail "client $i after the first left: $got"
done

# The lock of a game elsewhere on this display number, held while the game here starts: it goes
# on to its empty game folder's missing files instead of finding itself already running.
lock="$outer_runtime/kestrel-tempest-$(id -u)-${DISPLAY//[^a-zA-Z0-9]/_}.lock"
mkdir "$work/empty"
exec 8> "$lock"
flock -n 8 || fail "$lock is held already"
env -u KT_BACKEND -u KT_INPUT_SCRIPT -u KT_DEVELOPER_START SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  KT_MESSAGE_BOXES=log KT_CONFIG_DIR="$work/config" KT_GAME_DIR="$work/empty" ASAN_OPTIONS=detect_leaks=0 \
  "$kestrel" > "$work/game.out" 2>&1 8>&- &
pid=$!
pids+=($pid)
for _ in $(seq 300); do
  grep -q "cannot be opened" "$work/game.out" && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
exec 8>&-
grep -q "already running" "$work/game.out" && fail "the game found another's lock: $(cat "$work/game.out")"
grep -q "cannot be opened" "$work/game.out" || fail "the game did not reach its files: $(tail -n 5 "$work/game.out")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "the virtual display: all passed"
