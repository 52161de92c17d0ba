#!/usr/bin/env bash
# The real program on the SDL backend under Xvfb, started on the sample data set: it opens its
# window, runs its start-up on the data (the first start builds the three fonts into the data's
# DAT folder), shows its first screens, and the window manager's close request ends it with 0.
# Nothing the game draws so far reaches the opening and title screens, so the screen is checked
# to be black; the check names the first pixel that is not.
# usage: sample_window.sh KESTREL_BINARY BUILD_DIR
set -uo pipefail
kestrel=$(realpath "$1")
build=$(realpath "$2")
if ! command -v Xvfb > /dev/null; then
  echo "skipped: Xvfb is not installed"
  exit 0
fi
for tool in xdotool import convert python3; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

source "$(dirname "$0")/x_display.bash"

"$build/tools/make_sample_data" "$work/game" || { echo "FAIL: make_sample_data"; exit 1; }

# A white root window: a black screen is the game's own picture over the whole screen.
start_xvfb 800x600x24 -wr

(cd "$work/game" && exec env -u KT_BACKEND -u KT_INPUT_SCRIPT -u KT_GAME_DIR -u KT_DEVELOPER_START \
   SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy KT_MESSAGE_BOXES=log KT_CONFIG_DIR="$work/config" \
   ASAN_OPTIONS=detect_leaks=0 \
   "$kestrel") > "$work/game.out" 2>&1 &
pid=$!
pids+=($pid)

window=""
for _ in $(seq 300); do
  kill -0 "$pid" 2> /dev/null || break
  window=$(xdotool search --onlyvisible --name '^KESTREL TEMPEST$' 2> /dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: no window on the sample data: $(cat "$work/game.out")"; exit 1; }

# The start-up has run once the fonts are there; then the first screens follow.
for _ in $(seq 600); do
  [ -s "$work/game/DAT/font20.dat" ] && [ -s "$work/game/DAT/font12.dat" ] && [ -s "$work/game/DAT/font16.dat" ] && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
for size in 20 12 16; do
  [ -s "$work/game/DAT/font$size.dat" ] || fail "the start-up did not build DAT/font$size.dat"
done
[ -e "$work/game/dat" ] && fail "the fonts went into a new dat folder beside DAT"
sleep 1
kill -0 "$pid" 2> /dev/null || fail "the game ended on its own: $(cat "$work/game.out")"

import -window root "$work/screen.png" 2> "$work/import.err" || fail "no screenshot: $(cat "$work/import.err")"
if [ -s "$work/screen.png" ]; then
  size=$(convert "$work/screen.png" -format '%wx%h' info:)
  [ "$size" = 800x600 ] || fail "screenshot is $size"
  max=$(convert "$work/screen.png" -format '%[max]' info:)
  if [ "$max" != 0 ]; then
    first=$(convert "$work/screen.png" txt:- | grep -v '#000000' | sed -n 2p)
    fail "the first screens are not black (max $max): $first"
  fi
fi

wm_close "$window"
rc=124
for _ in $(seq 200); do
  if ! kill -0 "$pid" 2> /dev/null; then
    wait "$pid"
    rc=$?
    break
  fi
  sleep 0.1
done
[ "$rc" -eq 0 ] || fail "the close request ended the game with $rc: $(cat "$work/game.out")"
grep -qs '^KeyMode=3$' "$work/config"/* || fail "no settings written to $work/config"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "sample data in a real window: all passed"
