#!/usr/bin/env bash
# The third member's gathering light (art 111) in a real window (SDL backend under Xvfb, no sound
# device) on the sample data, played with keys and the pointer as a player gives them and steered
# by what the screen shows: slot 0 loaded from the title's load window, down into the way to the
# cave; on floor 1, at each member's turn the command ring (Space), its action slot (up held, Z),
# the technique slot (right held, Z): the third member's list holds eight lines, and the pointer
# takes its last, the light; another member's list is left (Escape three times) and its blow goes
# at the air (Z). The whole view's picture as the light's blow lands is compared with the headless
# run's capture of the same moment that the road of tests/e2e/third_member_arts_test.cpp stores
# (third_member_arts_light_blow.png): inside the picture's framed box only the units drawn over it
# may differ. Then the floor comes back, the close request ends the game with 0 and standard error
# holds no fault.
# usage: arts_window.sh KESTREL_BINARY BUILD_DIR
# The screenshots stay in BUILD_DIR as arts_window_*.png, to look at.
set -uo pipefail
kestrel=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
stored="$here/../e2e"

source "$here/x_display.bash"
need_x xdotool xwininfo import convert python3

source "$here/window_play.bash"
sample_data "$work/game" || { echo "FAIL: make_sample_data"; exit 1; }

away=(636 476)         # where the pointer stands, outside the view and every window
box=(192 144 256 192)  # the cut-in picture's framed box in the whole view
name_line=(32 440 576 24)  # the dungeon's name and floor
last_line=(192 267)    # the middle of the technique list's eighth line

start_xvfb 1024x768x24
shots_prefix=arts_window_

# The floor's name line is floor 1's, as a headless floor shows it (in the shot NAME, floor by
# default).
floor_shown() { [ "$(look text "$stored/dungeon_floor_1.png" "$work/${1:-floor}.png" "${name_line[@]}")" = 0 ] 2> /dev/null; }
back_shown() { floor_shown back; }
# The whole view's picture: its box differs from the headless capture's only where units stand.
picture_shown() {
  local n
  n=$(look region "$work/picture.png" "$stored/third_member_arts_light_blow.png" "${box[@]}")
  echo "$n" > "$work/picture.differ"
  [ "$n" -le 8000 ] 2> /dev/null
}

(cd "$work/game" && exec "${game_env[@]}" KT_CONFIG_DIR="$work/arts-config" "$kestrel") > "$work/arts.out" 2>&1 &
pid=$!
pids+=($pid)
window=$(window_named "$pid" 'KESTREL TEMPEST')
[ -n "$window" ] || { echo "FAIL: no window: $(cat "$work/arts.out")"; exit 1; }
started=$SECONDS
origin "$window"
point "${away[@]}"

# The ring, its action slot and the technique slot at the turn's member, the turn key held with
# each direction, so that a direction turns the member and never steps (onto the up stairs) while
# the rings are not up yet; 0 when the third member's list came up and its last line was taken, 1 when
# another member's list was left, 2 when no list showed (not the party's turn, or a ring too slow).
art_turn() {
  press space
  sleep 1.2
  xdotool keydown ctrl keydown Up
  sleep 0.6
  press z
  xdotool keyup Up keyup ctrl
  sleep 1
  xdotool keydown ctrl keydown Right
  sleep 0.6
  press z
  xdotool keyup Right keyup ctrl
  local lines=0 k
  for k in $(seq 10); do
    sleep 0.3
    shot list || continue
    lines=$(look list "$work/list.png")
    [ "${lines:-0}" -gt 0 ] 2> /dev/null && break
  done
  if [ "$lines" = 8 ]; then
    keep list
    point "${last_line[@]}"
    sleep 0.3
    click "${last_line[@]}"
    point "${away[@]}"
    return 0
  fi
  # the list, the action ring and the command ring closed (or whatever menu came up instead)
  for k in 1 2 3; do
    press Escape
    sleep 0.8
  done
  [ "${lines:-0}" -gt 0 ] 2> /dev/null && return 1
  return 2
}

arts_run() {
  load_slot arts 0 || return
  # Down off the slot's place into the way down, until floor 1 shows.
  local tries down=0
  for tries in $(seq 6); do
    sleep 1
    xdotool keydown Down sleep 0.3 keyup Down
    until_shown 8 floor floor_shown && { down=1; break; }
  done
  [ "$down" = 1 ] || { keep floor; fail "arts: no floor 1 after the way down (see $build/${shots_prefix}floor.png)"; return; }
  keep floor
  sleep 1.5
  local chosen=0
  for tries in $(seq 8); do
    art_turn
    case $? in
      0) chosen=1; break ;;
      1) press z; sleep 2 ;;
      *) sleep 1 ;;
    esac
  done
  [ "$chosen" = 1 ] || { keep list; fail "arts: the third member's list never came up (see $build/${shots_prefix}list.png)"; return; }
  echo "arts: the third member's list at the turn $tries"
  if until_shown 15 picture picture_shown; then
    keep picture
    echo "arts: $(cat "$work/picture.differ") pixels of the picture's box differ from the headless capture"
  else
    keep picture
    fail "arts: no picture of the light over the whole view like the headless one ($(cat "$work/picture.differ") pixels of its box differ; see $build/${shots_prefix}picture.png)"
    return
  fi
  until_shown 20 back back_shown || { keep back; fail "arts: the floor did not come back after the light (see $build/${shots_prefix}back.png)"; return; }
  keep back
}
arts_run
kill -0 "$pid" 2> /dev/null || fail "arts: the game ended on its own: $(tail -n 20 "$work/arts.out")"
close arts "$pid" "$window"
echo "arts: $((SECONDS - started)) s of real time"
# Standard error: the start's reports and the fonts' building, nothing else.
faults=$(grep -v -e '^kestrel: CPU Type: ' -e '^kestrel: GraphicTable: ' -e $'^kestrel: Anime:\t' \
  -e $'^kestrel: SprAnime:\t' -e $'^kestrel: Sprite:\t' -e $'^kestrel: MemorySize:\t' -e '^kestrel: 잠시 기다려주세요' \
  -e '^kestrel: 폰트작성종료' "$work/arts.out")
[ -z "$faults" ] || fail "arts: standard error reports: $faults"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "the arts in a real window: all passed"
