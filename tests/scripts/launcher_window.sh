#!/usr/bin/env bash
# The developer start on the SDL backend under Xvfb, on the sample data set: the 640x480 game
# window and the launcher dialog "대화" beside it at (640, 0), its Korean labels as the stored
# picture shows them, clicks and typing that reach the dialog's edits and GO, which writes
# kt00.dbg, closes the dialog and starts the field; the close request then ends the game with
# 0. The input probe, which routes the dialog's events as the game's loop does, shows that
# letters typed into an edit never reach the main window's procedure (the debug word).
# usage: launcher_window.sh KESTREL_BINARY BUILD_DIR
# KT_UPDATE_PICTURES=1 stores the dialog's picture anew (look at it first).
set -uo pipefail
kestrel=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
stored="$here/launcher_dialog.png"

source "$here/x_display.bash"
need_x xdotool import convert compare python3 od

sample_data "$work/game" || { echo "FAIL: make_sample_data"; exit 1; }
start_xvfb 1024x768x24

# window_named PID NAME: the visible window of the process with that exact name (xdotool's own
# name search does not match Korean names), or nothing.
window_named() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2> /dev/null); do
    [ "$(xdotool getwindowname "$w" 2> /dev/null)" = "$2" ] && { echo "$w"; return; }
  done
}
# find_window PID NAME: the same, waiting up to 20 s for it.
find_window() {
  for _ in $(seq 200); do
    kill -0 "$1" 2> /dev/null || return
    local w
    w=$(window_named "$1" "$2")
    [ -n "$w" ] && { echo "$w"; return; }
    sleep 0.1
  done
}
# geometry WINDOW: sets X, Y, WIDTH and HEIGHT.
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }
# click_unit WINDOW DX DY: a click at a point of the dialog given in dialog units (195 x 251).
click_unit() {
  geometry "$1"
  xdotool mousemove $((X + $2 * WIDTH / 195)) $((Y + $3 * HEIGHT / 251)) click 1
  sleep 0.3
}
# shot NAME X Y WIDTH HEIGHT: that part of the screen as $work/NAME.png.
shot() {
  import -window root "$work/screen.png" 2> /dev/null && convert "$work/screen.png" -crop "$4x$5+$2+$3" +repage "$work/$1.png"
}

(cd "$work/game" && exec env -u KT_BACKEND -u KT_INPUT_SCRIPT -u KT_GAME_DIR SDL_VIDEODRIVER=x11 \
   SDL_AUDIODRIVER=dummy KT_MESSAGE_BOXES=log KT_CONFIG_DIR="$work/config" KT_DEVELOPER_START=1 \
   ASAN_OPTIONS=detect_leaks=0 "$kestrel") > "$work/game.out" 2>&1 &
pid=$!
pids+=($pid)

# The start-up builds the fonts on the first start: the dialog may take a while.
game=$(find_window "$pid" 'KESTREL TEMPEST')
[ -n "$game" ] || { echo "FAIL: no game window: $(cat "$work/game.out")"; exit 1; }
dialog=""
for _ in $(seq 3); do
  dialog=$(find_window "$pid" '대화')
  [ -n "$dialog" ] && break
done
[ -n "$dialog" ] || { echo "FAIL: no launcher dialog: $(cat "$work/game.out")"; exit 1; }
geometry "$game"
[ "$X,$Y,$WIDTH,$HEIGHT" = "0,0,640,480" ] || fail "the game window is at $X,$Y, ${WIDTH}x$HEIGHT"
geometry "$dialog"
[ "$X,$Y" = "640,0" ] || fail "the dialog is at $X,$Y"
dx=$X dy=$Y dw=$WIDTH dh=$HEIGHT

# The dialog as drawn, against the stored picture (a few pixels may differ between GL drivers).
differ=""
for _ in $(seq 30); do
  sleep 0.2
  shot dialog "$dx" "$dy" "$dw" "$dh" || continue
  if [ "${KT_UPDATE_PICTURES:-0}" = 1 ]; then
    cp "$work/dialog.png" "$stored"
    differ=0
    break
  fi
  differ=$(compare -metric AE -fuzz 10% "$work/dialog.png" "$stored" null: 2>&1)
  [ "${differ%% *}" -le 40 ] 2> /dev/null && break
done
if ! [ "${differ%% *}" -le 40 ] 2> /dev/null; then
  cp "$work/dialog.png" "$build/launcher_dialog_actual.png" 2> /dev/null
  fail "the dialog differs from $stored ($differ pixels; this run's picture: $build/launcher_dialog_actual.png)"
fi

# Map 63 typed into its edit ("Map No", 1005): the field of the new game.
click_unit "$dialog" 81 54
xdotool key --delay 30 End BackSpace BackSpace BackSpace
xdotool type --delay 30 63
sleep 0.5
# GO (1): the file, the dialog closed, the field shown.
click_unit "$dialog" 164 238
for _ in $(seq 100); do
  [ -s "$work/game/kt00.dbg" ] && break
  sleep 0.1
done
if [ -s "$work/game/kt00.dbg" ]; then
  read -r -a words <<< "$(od -A n -t d4 -N 16 "$work/game/kt00.dbg")"
  [ "$(stat -c %s "$work/game/kt00.dbg")" = 112 ] || fail "kt00.dbg is not 112 bytes"
  [ "${words[0]:-}" = 1 ] && [ "${words[3]:-}" = 63 ] ||
    fail "kt00.dbg does not hold the event map 63: ${words[*]}"
else
  fail "GO wrote no kt00.dbg"
fi
for _ in $(seq 50); do
  [ -z "$(window_named "$pid" '대화')" ] && break
  sleep 0.1
done
[ -z "$(window_named "$pid" '대화')" ] || fail "the dialog is still there after GO"
field=0
for _ in $(seq 100); do
  sleep 0.1
  shot field 0 0 640 480 || continue
  [ "$(convert "$work/field.png" -format '%[max]' info:)" != 0 ] && { field=1; break; }
done
[ "$field" = 1 ] || fail "the game window shows no field after GO"
cp "$work/field.png" "$build/launcher_field_actual.png" 2> /dev/null  # to look at
[ -e "$work/game/imgui.ini" ] && fail "the dialog wrote imgui.ini into the game folder"

wm_close "$game"
wait_exit "$pid" 20
rc=$?
[ "$rc" -eq 0 ] || fail "the close request ended the game with $rc: $(cat "$work/game.out")"

# The probe's own launcher: letters typed into its edit stay there; typed into the main window
# they reach its procedure.
mkdir -p "$work/probe"
(cd "$work/probe" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy KT_MESSAGE_BOXES=log \
   ASAN_OPTIONS=detect_leaks=0 "$build/tools/input_probe" 30000 launcher) > "$work/probe.out" 2>&1 &
probe=$!
pids+=($probe)
pdialog=$(find_window "$probe" '대화')
pwindow=$(find_window "$probe" 'input probe')
if [ -z "$pdialog" ] || [ -z "$pwindow" ]; then
  fail "the probe shows no launcher: $(cat "$work/probe.out")"
else
  sleep 0.5
  click_unit "$pdialog" 81 54
  xdotool type --delay 30 kestrel
  sleep 1
  grep -q '^typed' "$work/probe.out" && fail "letters typed into the edit reached the main window: $(grep '^typed' "$work/probe.out" | tr '\n' ' ')"
  xdotool mousemove 300 200 click 1
  sleep 0.3
  xdotool type --delay 30 k
  for _ in $(seq 30); do grep -q '^typed ......k$' "$work/probe.out" && break; sleep 0.1; done
  grep -q '^typed ......k$' "$work/probe.out" || fail "a letter typed into the main window did not reach it: $(cat "$work/probe.out")"
  wm_close "$pdialog"
  for _ in $(seq 30); do grep -q '^launcher closed$' "$work/probe.out" && break; sleep 0.1; done
  grep -q '^launcher closed$' "$work/probe.out" || fail "the dialog's own close did not end it"
  kill "$probe" 2> /dev/null
  wait_exit "$probe" 10
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "launcher in a real window: all passed"
