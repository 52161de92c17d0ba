#!/usr/bin/env bash
# The real program on the SDL backend under Xvfb, started on the sample data set: it opens its
# window, runs its start-up on the data (the first start builds the three fonts into the data's
# DAT folder), shows its opening, which Enter held skips, then the title; the title's menu on the
# real window is checked against the same menu drawn on the headless backend, and the window
# manager's close request ends the game with 0.
# usage: sample_window.sh KESTREL_BINARY BUILD_DIR
set -uo pipefail
kestrel=$(realpath "$1")
build=$(realpath "$2")

source "$(dirname "$0")/x_display.bash"
need_x xdotool import convert python3

sample_data "$work/game" || { echo "FAIL: make_sample_data"; exit 1; }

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

# Enter held through the logo and the picture sequence, then the title's intro: the menu is up.
# The 640x480 picture in the middle of the window's client area.
info=$(xwininfo -id "$window")
X=$(sed -n 's/.*Absolute upper-left X: *//p' <<< "$info")
Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<< "$info")
W=$(sed -n 's/^ *Width: *//p' <<< "$info")
H=$(sed -n 's/^ *Height: *//p' <<< "$info")
if [ -n "$X" ] && [ -n "$Y" ] && [ -n "$W" ] && [ -n "$H" ]; then
  X=$((X + (W - 640) / 2))
  Y=$((Y + (H - 480) / 2))
else
  X=0 Y=0
  fail "no window position"
fi
xdotool mousemove $((X + 319)) $((Y + 240))
xdotool keydown Return
sleep 4
xdotool keyup Return
sleep 4
kill -0 "$pid" 2> /dev/null || fail "the game ended on its own: $(cat "$work/game.out")"

import -window root "$work/screen.png" 2> "$work/import.err" || fail "no screenshot: $(cat "$work/import.err")"
if [ -s "$work/screen.png" ]; then
  size=$(convert "$work/screen.png" -format '%wx%h' info:)
  [ "$size" = 800x600 ] || fail "screenshot is $size"
  convert "$work/screen.png" -crop "640x480+$X+$Y" +repage "$work/window.png"
  # The same menu on the headless backend, from a copy of the game folder.
  cp -r "$work/game" "$work/headless"
  printf 'at 100 key 1c down\nat 2300 key 1c up\nat 5000 capture title.png\nat 5100 close\n' > "$work/title.txt"
  (cd "$work/headless" && env -u KT_GAME_DIR -u KT_DEVELOPER_START KT_BACKEND=headless KT_MAX_MS=20000 \
     KT_CONFIG_DIR="$work/headless-config" KT_CAPTURE_DIR="$work/headless" KT_INPUT_SCRIPT="$work/title.txt" \
     KT_MESSAGE_BOXES=log ASAN_OPTIONS=detect_leaks=0 "$kestrel") > "$work/headless.out" 2>&1 ||
    fail "the headless title run failed: $(cat "$work/headless.out")"
  if [ -s "$work/headless/title.png" ]; then
    max=$(convert "$work/window.png" -format '%[max]' info:)
    [ "$max" != 0 ] || fail "the window is black"
    differ=$(compare -metric AE -fuzz 6% "$work/window.png" "$work/headless/title.png" null: 2>&1 | cut -d' ' -f1)
    # The software cursor's animation frame and a last glow step may differ.
    [ "${differ%.*}" -lt 3000 ] 2> /dev/null || fail "the window is not the title's menu: $differ pixels differ"
  else
    fail "no headless capture of the title"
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
