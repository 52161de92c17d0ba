# Shared by the scripts that play the game in a real window (sourced after x_display.bash and
# start_xvfb): the game's environment, the picture's place on the screen, shots of it, keys and
# clicks as a player gives them, the game's window and the close request.
# The caller sets shots_prefix: kept shots go to $build/${shots_prefix}NAME.png.
# The headless reference's keys between the title's first picture and the new game's field, the
# same in every script that starts a new game.
new_game_lines() {
  cat << 'EOF'
at 4100 key d0 down
at 4150 key d0 up
at 4300 key 1c down
at 4350 key 1c up
at 4600 key d0 down
at 4650 key d0 up
at 4800 key 1c down
at 4850 key 1c up
EOF
}
look() { python3 "$here/screen_checks.py" "$@"; }

game_env=(env -u KT_BACKEND -u KT_INPUT_SCRIPT -u KT_GAME_DIR -u KT_DEVELOPER_START SDL_VIDEODRIVER=x11
  SDL_AUDIODRIVER=dummy KT_MESSAGE_BOXES=log ASAN_OPTIONS=detect_leaks=0)

# The picture's top-left corner on the screen, set by origin WINDOW [SIZE] once the window has
# its size (the screen's, full screen, unless given): it is shown at 640x480 and grows once the
# start-up has built the fonts and opened the display (up to 120 s).
X=0 Y=0
origin() {
  local info w h size=${2:-}
  [ -n "$size" ] || size=$(xwininfo -root | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p')
  for _ in $(seq 1200); do
    info=$(xwininfo -id "$1" 2> /dev/null) || break
    w=$(sed -n 's/^ *Width: *//p' <<< "$info")
    h=$(sed -n 's/^ *Height: *//p' <<< "$info")
    [ "${w}x$h" = "$size" ] && break
    sleep 0.1
  done
  [ "${w:-?}x${h:-?}" = "$size" ] || { fail "the window is ${w:-?}x${h:-?}, not $size"; return; }
  X=$(sed -n 's/.*Absolute upper-left X: *//p' <<< "$info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<< "$info")
  # full screen shows the picture at the largest whole multiple that fits, centred: 1 here
  X=$((X + (w - 640) / 2))
  Y=$((Y + (h - 480) / 2))
}
# shot NAME: the picture as $work/NAME.png.
shot() {
  import -window root "$work/screen.png" 2> /dev/null &&
    convert "$work/screen.png" -crop "640x480+$X+$Y" +repage "$work/$1.png" 2> /dev/null
}
keep() { cp "$work/$1.png" "$build/${shots_prefix}$1.png" 2> /dev/null; }
point() { xdotool mousemove $((X + $1)) $((Y + $2)); }
# The game reads the keys and buttons once a frame: each press is held over a few frames.
press() {
  xdotool keydown "$1"
  sleep 0.12
  xdotool keyup "$1"
}
click() {
  point "$1" "$2"
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
}
# window_named PID NAME: the visible window of the process with that exact name, waiting up to
# 30 s for it (xdotool's own name search does not match Korean names).
window_named() {
  for _ in $(seq 300); do
    kill -0 "$1" 2> /dev/null || return
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2> /dev/null); do
      [ "$(xdotool getwindowname "$w" 2> /dev/null)" = "$2" ] && { echo "$w"; return; }
    done
    sleep 0.1
  done
}
# until_shown SECONDS NAME TEST...: shots as NAME until TEST succeeds on them; 1 when it never did.
until_shown() {
  local end=$((SECONDS + $1)) name=$2
  shift 2
  while [ "$SECONDS" -lt "$end" ]; do
    shot "$name" && "$@" && return 0
    sleep 0.2
  done
  return 1
}
# close NAME PID WINDOW: the close request ends the game with 0.
close() {
  wm_close "$3"
  wait_exit "$2" 20
  local rc=$?
  [ "$rc" -eq 0 ] || fail "$1: the close request ended the game with $rc: $(tail -n 20 "$work/$1.out")"
}
# The title and the load window, for scripts whose caller sets away (where the pointer stands,
# outside the view and every window).
not_black() { [ "$(look black "$work/$1.png" 0 0 640 480)" -gt 1000 ] 2> /dev/null; }
title_shown() { [ "$(look title "$work/title.png")" = 1 ]; }
# to_title NAME: the opening skipped with Enter held from the logo through the picture sequence,
# let go before the title takes input; the title's menu.
to_title() {
  until_shown 30 opening not_black opening || { fail "$1: the opening shows nothing"; return 1; }
  xdotool keydown Return
  sleep 2.2
  xdotool keyup Return
  # A slow start may show more of the sequence: Enter again skips it (at the title, with no entry
  # under the pointer, Enter chooses nothing).
  local tries
  for tries in $(seq 20); do
    until_shown 2 title title_shown && return 0
    press Return
  done
  keep title
  fail "$1: no title menu (see $build/${shots_prefix}title.png)"
  return 1
}
# load_slot NAME SLOT: the title's LOAD (Enter with the pointer over it: a key lost on a busy
# machine cannot choose another entry), the pointer onto the slot's row of the load window (the
# cursor follows the pointer), Enter.
load_slot() {
  to_title "$1" || return 1
  point 320 360
  sleep 0.3
  press Return
  sleep 0.25
  local at= tries=0
  point 200 $((98 + 24 * $2))
  while [ "$tries" -lt 40 ]; do
    tries=$((tries + 1))
    shot load || continue
    at=$(look load_cursor "$work/load.png")
    [ "$at" = "$2" ] && break
    # the pointer moved again once the window stands
    [ -n "$at" ] && point 200 $((99 + 24 * $2))
    sleep 0.2
  done
  [ "$at" = "$2" ] || { keep load; fail "$1: the load window's cursor did not reach slot $2 (see $build/${shots_prefix}load.png)"; return 1; }
  press Return
  point "${away[@]}"
}
