#!/usr/bin/env bash
# How much of a core the real program uses while it shows its first screens in a window under
# Xvfb on the sample data: over SECONDS once the start-up is over, and (/usr/bin/time) over the
# whole run. It prints the figures; it fails only when the run cannot be measured, never on
# the time.
# usage: idle_cost.sh KESTREL_BINARY BUILD_DIR [SECONDS]
set -uo pipefail
kestrel=$(realpath "$1")
build=$(realpath "$2")
seconds=${3:-10}
[ -x /usr/bin/time ] || { echo "skipped: /usr/bin/time is missing"; exit 0; }

source "$(dirname "$0")/x_display.bash"
need_x
"$build/tools/make_sample_data" "$work/game" || { echo "FAIL: make_sample_data"; exit 1; }
start_xvfb 1024x768x24

game_env=(env -u KT_BACKEND -u KT_INPUT_SCRIPT -u KT_GAME_DIR SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
  KT_DEVELOPER_START=1 KT_MESSAGE_BOXES=log KT_CONFIG_DIR="$work/config" ASAN_OPTIONS=detect_leaks=0)

# A first start builds the fonts, which is not idle work; it ends once they are written.
(cd "$work/game" && exec "${game_env[@]}" "$kestrel") > "$work/first.out" 2>&1 &
first=$!
pids+=($first)
for _ in $(seq 1200); do
  [ -s "$work/game/DAT/font20.dat" ] && [ -s "$work/game/DAT/font12.dat" ] && [ -s "$work/game/DAT/font16.dat" ] && break
  kill -0 "$first" 2> /dev/null || break
  sleep 0.1
done
kill "$first" 2> /dev/null
wait "$first" 2> /dev/null
[ -s "$work/game/DAT/font16.dat" ] || { echo "FAIL: the first start built no fonts: $(cat "$work/first.out")"; exit 1; }

# The measured run: the processor time of its last SECONDS (the start-up is over by then) from
# the kernel's account of the process, and /usr/bin/time's figure for the whole run; a
# terminate request ends it as a close request would.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2> /dev/null; }
(cd "$work/game" && exec /usr/bin/time -f '%U %S %e' -o "$work/time" "${game_env[@]}" "$kestrel") \
  > "$work/run.out" 2>&1 &
timer=$!
pids+=($timer)
game=""
for _ in $(seq 50); do
  game=$(pgrep -P "$timer" | head -n 1)
  [ -n "$game" ] && break
  sleep 0.1
done
sleep 2
before=$(ticks "$game")
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks "$game")
end=$(date +%s.%N)
[ -n "$game" ] && kill -TERM "$game" 2> /dev/null
wait "$timer" 2> /dev/null
read -r user system elapsed < <(tail -n 1 "$work/time" 2> /dev/null)
if [ -z "$before" ] || [ -z "$after" ] || [ -z "${elapsed:-}" ]; then
  echo "FAIL: no measurement: $(cat "$work/run.out" "$work/time" 2> /dev/null)"
  exit 1
fi
hz=$(getconf CLK_TCK)
awk -v b="$before" -v a="$after" -v hz="$hz" -v s0="$start" -v s1="$end" -v u="$user" -v s="$system" -v e="$elapsed" 'BEGIN {
  printf "idle cost: %.1f%% of a core while the first screens wait (%.2f s of processor time in %.1f s)\n",
    100 * (a - b) / hz / (s1 - s0), (a - b) / hz, s1 - s0
  printf "whole run with the start-up (/usr/bin/time): %.1f%% of a core (user %s s, system %s s over %s s)\n",
    (e > 0) ? 100 * (u + s) / e : 0, u, s, e
}'
