#!/usr/bin/env bash
# How much of a core the real program uses while it waits for its next frame, standing still: at
# the title and on the field after a new game, under Xvfb on the sample data, once on a 640x480
# screen (the full-screen window shows the picture as it is) and once on a 1920x1080 one (the
# picture twice its size). For each it prints every thread's share of a core over SECONDS from
# the kernel's account (/proc/PID/task/*/stat), and the sums of the game's own threads and of the
# GL driver's (llvmpipe) threads; the screens measured stay in BUILD_DIR as idle_cost_*.png. It
# fails only when a run cannot be measured, never on a time.
# usage: idle_cost.sh KESTREL_BINARY BUILD_DIR [SECONDS]
# (SECONDS: 2 by default, 10 with KT_LONG_SWEEP=1)
set -uo pipefail
kestrel=$(realpath "$1")
build=$(realpath "$2")
default_seconds=2
[ "${KT_LONG_SWEEP:-}" = 1 ] && default_seconds=10
seconds=${3:-$default_seconds}

source "$(dirname "$0")/x_display.bash"
need_x xdotool

sample_data "$work/game" || { echo "FAIL: make_sample_data"; exit 1; }
game_env=(env -u KT_BACKEND -u KT_INPUT_SCRIPT -u KT_GAME_DIR -u KT_DEVELOPER_START SDL_VIDEODRIVER=x11
  SDL_AUDIODRIVER=dummy KT_MESSAGE_BOXES=log ASAN_OPTIONS=detect_leaks=0)
hz=$(getconf CLK_TCK)

# snapshot PID FILE: "tid name ticks" of every thread.
snapshot() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v tid="${task##*/}" '{
      # the name is in parentheses and may hold blanks: the fields after it count from its end
      line = $0; sub(/^[^(]*\(/, "", line); name = line; sub(/\)[^)]*$/, "", name)
      sub(/^.*\) /, "", line); split(line, f, " ")
      gsub(/ /, "_", name); print tid, name, f[12] + f[13]
    }' "$task/stat" 2> /dev/null
  done > "$2"
}

# measure LABEL PID: the threads' shares over $seconds.
measure() {
  snapshot "$2" "$work/before"
  local t0 t1
  t0=$(date +%s.%N)
  sleep "$seconds"
  snapshot "$2" "$work/after"
  t1=$(date +%s.%N)
  kill -0 "$2" 2> /dev/null || { echo "FAIL: $1: the game ended: $(tail -n 5 "$work/run.out")"; exit 1; }
  echo "$1 ($(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }') s):"
  awk -v hz="$hz" -v a="$t0" -v b="$t1" '
    FNR == NR { start[$1] = $3; next }
    {
      share = 100 * ($3 - start[$1]) / hz / (b - a)
      driver = $2 ~ /^llvmpipe/
      if (driver) gl += share; else own += share
      if (share >= 0.05) printf "  %-8s %-18s %5.1f%%%s\n", $1, $2, share, driver ? "  (GL driver)" : ""
    }
    END { printf "  game'"'"'s own threads %.1f%% of a core, GL driver %.1f%%, all %.1f%%\n", own, gl, own + gl }
  ' "$work/before" "$work/after"
}

# shot NAME: the screen as BUILD_DIR/idle_cost_NAME.png, to look at what was measured.
shot() {
  command -v import > /dev/null && import -window root "$build/idle_cost_$1.png" 2> /dev/null
}

# The game reads its keys once a frame: each press is held over a few frames.
press() {
  xdotool keydown "$1"
  sleep 0.12
  xdotool keyup "$1"
  sleep 0.2
}

# run SCREEN: one start of the game full screen on a screen of that size.
run() {
  rm -f "$work/display"
  start_xvfb "$1x24"
  (cd "$work/game" && exec "${game_env[@]}" KT_CONFIG_DIR="$work/config" "$kestrel") > "$work/run.out" 2>&1 &
  local pid=$!
  pids+=($pid)
  local window=""
  for _ in $(seq 300); do
    kill -0 "$pid" 2> /dev/null || break
    window=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "FAIL: no window: $(cat "$work/run.out")"; exit 1; }
  # The first start builds the fonts, which is not idle work.
  for _ in $(seq 1200); do
    [ -s "$work/game/DAT/font20.dat" ] && [ -s "$work/game/DAT/font12.dat" ] && [ -s "$work/game/DAT/font16.dat" ] && break
    sleep 0.1
  done
  sleep 2
  # Enter held through the opening; the title's menu is up a few seconds later.
  xdotool keydown Return
  sleep 2.5
  xdotool keyup Return
  sleep 4
  shot "$1-title"
  measure "title, $1" "$pid"
  # A new game (down onto it, decide, down onto yes, decide), the pointer back in the middle
  # (where the story's choice reads Enter), Enter through the arrival's story, then the leader
  # stands.
  for key in Down Return Down Return; do press "$key"; done
  xdotool mousemove $((${1%x*} / 2 - 1)) $((${1#*x} / 2))
  sleep 4
  for _ in $(seq 14); do
    press Return
    sleep 0.6
  done
  sleep 3
  shot "$1-field"
  measure "standing field, $1" "$pid"
  wm_close "$window"
  wait_exit "$pid" 20 > /dev/null
  kill "$xvfb_pid" 2> /dev/null
  wait "$xvfb_pid" 2> /dev/null
  xvfb_pid=
}

run 640x480
run 1920x1080
