#!/usr/bin/env bash
# The real program on the SDL backend under Xvfb: its window, a black first picture, the
# single instance, and the window manager's close request.
# usage: real_window.sh KESTREL_BINARY BUILD_DIR
set -uo pipefail
kestrel=$(realpath "$1")

source "$(dirname "$0")/x_display.bash"
need_x xdotool xwininfo import convert python3
start_xvfb 1024x768x24

# The game in a fresh game and settings folder. The system's graphics libraries keep some
# allocations until exit, so leak reports are off for these runs.
game_env=(env -u KT_BACKEND -u KT_INPUT_SCRIPT -u KT_GAME_DIR -u KT_DEVELOPER_START SDL_VIDEODRIVER=x11
  SDL_AUDIODRIVER=dummy KT_MESSAGE_BOXES=log KT_CONFIG_DIR="$work/config" ASAN_OPTIONS=detect_leaks=0)

windows() { xdotool search --name '^KESTREL TEMPEST$' 2> /dev/null; }

# wait_window PID: the window's id once it is mapped, or nothing.
wait_window() {
  for _ in $(seq 200); do
    kill -0 "$1" 2> /dev/null || return
    local w
    w=$(xdotool search --onlyvisible --name '^KESTREL TEMPEST$' 2> /dev/null | head -n1)
    [ -n "$w" ] && { echo "$w"; return; }
    sleep 0.1
  done
}

# check NAME WIDTH HEIGHT [VAR=VALUE...]
check() {
  local name=$1 width=$2 height=$3
  shift 3
  mkdir -p "$work/$name"
  (cd "$work/$name" && exec "${game_env[@]}" "$@" "$kestrel") > "$work/$name.out" 2>&1 &
  local pid=$!
  pids+=($pid)
  local w
  w=$(wait_window "$pid")
  if [ -z "$w" ]; then
    fail "$name: no window titled KESTREL TEMPEST: $(cat "$work/$name.out")"
    return
  fi
  sleep 0.5
  local geometry
  geometry=$(xwininfo -id "$w")
  local x y ww wh
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<< "$geometry")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<< "$geometry")
  ww=$(sed -n 's/.*Width: *//p' <<< "$geometry")
  wh=$(sed -n 's/.*Height: *//p' <<< "$geometry")
  [ "$ww" = "$width" ] && [ "$wh" = "$height" ] || fail "$name: window is ${ww}x${wh}, not ${width}x${height}"
  [ "$x" = 0 ] && [ "$y" = 0 ] || fail "$name: window at ($x, $y), not at the top-left"

  import -window "$w" "$work/$name.png" 2> /dev/null
  local max
  max=$(convert "$work/$name.png" -format '%[max]' info: 2> /dev/null)
  [ "$max" = 0 ] || fail "$name: the picture is not black (max $max)"

  # A second start while the first runs ends at once with 0 and makes no window.
  local second_start=$SECONDS
  (cd "$work/$name" && exec "${game_env[@]}" "$@" timeout 30 "$kestrel") > "$work/$name.second" 2>&1
  local rc=$?
  [ "$rc" -eq 0 ] || fail "$name: second start ended with $rc: $(cat "$work/$name.second")"
  [ $((SECONDS - second_start)) -le 10 ] || fail "$name: second start took $((SECONDS - second_start)) s"
  [ "$(windows | wc -l)" -eq 1 ] || fail "$name: $(windows | wc -l) windows after the second start"
  kill -0 "$pid" 2> /dev/null || fail "$name: the first instance ended"

  wm_close "$w"
  wait_exit "$pid" 20
  rc=$?
  [ "$rc" -eq 0 ] || fail "$name: close request: exit $rc: $(cat "$work/$name.out")"
  [ -z "$(windows)" ] || fail "$name: window still there after the close"
}

check fullscreen 1024 768
check developer 640 480 KT_DEVELOPER_START=1

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "real window: all passed"
