#!/usr/bin/env bash
# The story's start played in a real window (SDL backend under Xvfb, no sound device) on the
# sample data, with keys and clicks as a player gives them and waits on what the screen shows:
# the opening skipped with Enter held, the title's menu (the same picture as the headless
# backend draws with the pointer at the same place, outside the pointer's square), a new game,
# the arrival's story passed with Enter until the field shows its life-bar strip and the leader
# as the headless field does, a few steps. A second run with the developer start chooses the
# dungeon and its first floor in the launcher and clicks GO: the dungeon's frame and its name
# line, then the party waits and strikes at the monsters it sees until a monster and a number
# are on the screen (up to three starts, each on a floor of its own). The close request ends
# each run with 0.
# usage: slice_window.sh KESTREL_BINARY BUILD_DIR
# The screenshots stay in BUILD_DIR as slice_window_*.png, to look at.
set -uo pipefail
kestrel=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

source "$here/x_display.bash"
need_x xdotool xwininfo import convert python3

source "$here/window_play.bash"
sample_data "$work/game" || { echo "FAIL: make_sample_data"; exit 1; }

# The places the checks look at, in picture pixels.
pointer=(319 240)  # where the pointer stands on the title
cursor_half=24     # half the side of the pointer's square
away=(600 440)     # where the pointer goes once the story is over (a choice takes it where it is)
strip=(48 24 137 32)       # the life-bar strip's gauge
leader=(296 200 48 64)     # the leader at the arrival
message=(40 330 360 120)   # where the story's message window opens
name_line=(32 440 576 24)  # the dungeon's name and floor

# The headless references, from the same keys at fixed virtual times: the title's menu, and the
# field once the story has closed (its first start also builds the fonts, which the real runs
# then find). The dungeon's name line from the launcher's same choices.
cat > "$work/title.txt" << EOF
at 100 key 1c down
at 2300 key 1c up
at 100 mouse ${pointer[0]} ${pointer[1]}
at 4000 capture title.png
$(new_game_lines)
at 4900 mouse ${pointer[0]} ${pointer[1]}
at 13000 mouse ${away[0]} ${away[1]}
at 13200 capture field.png
at 13300 close
EOF
# Enter every 0.8 s through the story, as the real run gives it.
for t in $(seq 6000 800 12400); do printf 'at %d key 1c down\nat %d key 1c up\n' "$t" $((t + 50)); done >> "$work/title.txt"
cat > "$work/dungeon.txt" << 'EOF'
at 500 launcher 1008 1
at 500 launcher 1012 1
at 600 launcher go
at 3000 capture dungeon.png
at 3100 close
EOF
headless() {
  local folder=$1 script=$2
  shift 2
  (cd "$folder" && exec env -u KT_GAME_DIR -u KT_DEVELOPER_START KT_BACKEND=headless KT_MAX_MS=30000 \
     KT_CONFIG_DIR="$folder-config" KT_CAPTURE_DIR="$work/reference" KT_INPUT_SCRIPT="$script" \
     KT_MESSAGE_BOXES=log ASAN_OPTIONS=detect_leaks=0 "$@" "$kestrel") > "$folder.out" 2>&1
}
mkdir -p "$work/reference"
headless "$work/game" "$work/title.txt" || { echo "FAIL: the headless title run: $(cat "$work/game.out")"; exit 1; }
cp -r "$work/game" "$work/launch"
headless "$work/launch" "$work/dungeon.txt" KT_DEVELOPER_START=1 ||
  { echo "FAIL: the headless launcher run: $(cat "$work/launch.out")"; exit 1; }
for picture in title field dungeon; do
  [ -s "$work/reference/$picture.png" ] || { echo "FAIL: no headless $picture capture"; exit 1; }
done
cp -r "$work/game" "$work/slice"

start_xvfb 1024x768x24
shots_prefix=slice_window_

title_shown() {
  local n
  n=$(look differ "$work/title.png" "$work/reference/title.png" "${pointer[@]}" "$cursor_half")
  echo "$n" > "$work/title.differ"
  [ "$n" -le 40 ] 2> /dev/null
}
strip_shown() { [ "$(look region "$work/$1.png" "$work/reference/field.png" "${strip[@]}")" -le 8 ] 2> /dev/null; }
leader_shown() {
  local n
  n=$(look region "$work/field.png" "$work/reference/field.png" "${leader[@]}")
  echo "$n" > "$work/leader.differ"
  [ "$n" -le 16 ] 2> /dev/null
}
opening_shown() { not_black opening; }
# The field once the story is over: the strip shown and no message window.
field_shown() {
  strip_shown field && [ "$(look region "$work/field.png" "$work/reference/field.png" "${message[@]}")" -le 100 ] 2> /dev/null
}
dungeon_shown() {
  [ "$(look text "$work/reference/dungeon.png" "$work/dungeon.png" "${name_line[@]}")" = 0 ] &&
    [ "$(look black "$work/dungeon.png" 0 0 640 16)" = 0 ] && [ "$(look black "$work/dungeon.png" 0 464 640 16)" = 0 ] &&
    [ "$(look black "$work/dungeon.png" 0 0 32 480)" = 0 ] && [ "$(look black "$work/dungeon.png" 608 0 32 480)" = 0 ]
}
# The slice's start, full screen.
(cd "$work/slice" && exec "${game_env[@]}" KT_CONFIG_DIR="$work/slice-config" "$kestrel") > "$work/slice.out" 2>&1 &
pid=$!
pids+=($pid)
window=$(window_named "$pid" 'KESTREL TEMPEST')
if [ -z "$window" ]; then
  fail "slice: no window: $(cat "$work/slice.out")"
else
  origin "$window"
  point "${pointer[@]}"
  # Enter held from the logo through the picture sequence, let go before the title takes input.
  until_shown 30 opening opening_shown || fail "slice: the opening shows nothing"
  xdotool keydown Return
  sleep 2.2
  xdotool keyup Return
  if until_shown 20 title title_shown; then
    keep title
    # The menu's new game: down onto it, decide, down onto yes, decide.
    for key in Down Return Down Return; do
      press "$key"
      sleep 0.2
    done
    # The menu moved the pointer onto its window's choice: back where a start leaves it.
    point $((pointer[0] - 1)) "${pointer[1]}"
    point "${pointer[@]}"
    # Enter through the arrival's line, its choice and its answer, while the strip is not shown;
    # the strip also shows for a moment between the story's windows: the field is there once it
    # has shown twice a second apart.
    end=$((SECONDS + 90))
    shown=0
    while [ "$SECONDS" -lt "$end" ]; do
      shot field || continue
      if field_shown; then
        sleep 1
        shot field && field_shown && { shown=1; break; }
      elif ! strip_shown field; then
        press Return
        sleep 0.3
      fi
    done
    if [ "$shown" = 1 ]; then
      point "${away[@]}"
      # The leader stands at the arrival as on the headless field, once its standing loop is
      # at the same frame.
      until_shown 20 field leader_shown ||
        fail "slice: the leader at the arrival differs from the headless field ($(cat "$work/leader.differ") pixels)"
      keep field
      strip_shown field || fail "slice: the field's life-bar strip is not the headless one"
      # A few steps right and down.
      xdotool keydown Right; sleep 0.4; xdotool keyup Right
      xdotool keydown Down; sleep 0.3; xdotool keyup Down
      sleep 0.8
      shot walked
      keep walked
      strip_shown walked || fail "slice: no life-bar strip after the steps"
      n=$(look differ "$work/walked.png" "$work/field.png")
      [ "$n" -gt 20000 ] 2> /dev/null || fail "slice: the steps did not move the view ($n pixels changed)"
    else
      keep field
      fail "slice: no field with the life-bar strip after the new game (see $build/slice_window_field.png)"
    fi
  else
    keep title
    fail "slice: the title is not the headless title: $(cat "$work/title.differ") pixels differ outside the pointer (see $build/slice_window_title.png)"
  fi
  kill -0 "$pid" 2> /dev/null || fail "slice: the game ended on its own: $(tail -n 20 "$work/slice.out")"
  close slice "$pid" "$window"
fi

# The developer start: the dungeon, floor 1, GO; then a fight. The floor is built from the real
# clock: a floor whose monsters never come into sight within the wait is closed and a new start
# builds another, three times at most.
# developer ATTEMPT: 0 after a fight, 1 when none came; failures are counted.
# still "X Y" X2 Y2: the second place is within 2 pixels of the first (a standing monster bobs).
still() {
  local x y
  read -r x y <<< "$1"
  [ -n "$x" ] && [ $((x - $2)) -le 2 ] && [ $(($2 - x)) -le 2 ] && [ $((y - $3)) -le 2 ] && [ $(($3 - y)) -le 2 ]
}
developer() {
  local folder="$work/developer$1"
  cp -r "$work/game" "$folder"
  (cd "$folder" && exec "${game_env[@]}" KT_CONFIG_DIR="$folder-config" KT_DEVELOPER_START=1 \
     "$kestrel") > "$folder.out" 2>&1 &
  local pid=$! window dialog fought=0
  pids+=($pid)
  window=$(window_named "$pid" 'KESTREL TEMPEST')
  dialog=$([ -n "$window" ] && window_named "$pid" '대화')
  if [ -z "$window" ] || [ -z "$dialog" ]; then
    fail "developer: no game window or launcher: $(cat "$folder.out")"
    return 0
  fi
  origin "$window" 640x480
  sleep 0.5
  # click_unit DX DY: a click at a point of the dialog given in dialog units (195 x 251).
  click_unit() {
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove $((X + $1 * WIDTH / 195)) $((Y + $2 * HEIGHT / 251)) click 1
    sleep 0.3
  }
  local gx=$X gy=$Y
  click_unit 20 21  # the dungeon
  click_unit 165 54  # its depth
  xdotool key --delay 30 End BackSpace BackSpace BackSpace
  xdotool type --delay 30 1
  click_unit 164 238  # GO
  X=$gx Y=$gy
  if until_shown 30 dungeon dungeon_shown; then
    keep dungeon
    # The party waits (the decide key strikes in front); the monster nearest the party is clicked
    # on, inside the view above the name line. A monster still where it stood at the last click
    # is waited for with the decide key instead: the turns go on and it comes, or is struck.
    local end=$((SECONDS + 120)) count mx my last= outside=0
    while [ "$SECONDS" -lt "$end" ]; do
      shot battle || continue
      read -r count mx my <<< "$(look battle "$work/battle.png")"
      echo "$SECONDS s: number $count, monster at ${mx:--} ${my:--}" >> "$work/battle.log"
      if [ -n "${my:-}" ] && [ "${count:-0}" -ge 20 ]; then
        fought=1
        break
      fi
      if [ -n "${my:-}" ] && ! still "$last" "$mx" "$my"; then
        click "$mx" $((my + 6 < 439 ? my + 6 : 439))
        point 620 470
        last="$mx $my"
      else
        last=
        # a step onto the stairs leaves the dungeon: its name line gone twice, another floor
        if [ "$(look text "$work/reference/dungeon.png" "$work/battle.png" "${name_line[@]}")" = 0 ]; then
          outside=0
        else
          outside=$((outside + 1))
          [ "$outside" -lt 2 ] || { echo "$SECONDS s: the party has left the dungeon" >> "$work/battle.log"; break; }
        fi
        press z
      fi
      sleep 0.3
    done
    keep battle
    if [ "$fought" = 1 ]; then
      cp "$work/battle.png" "$work/dungeon.png"
      dungeon_shown || fail "developer: the battle's picture has lost the dungeon's frame"
    fi
  else
    keep dungeon
    fail "developer: GO showed no dungeon frame with its name line (see $build/slice_window_dungeon.png)"
    fought=1
  fi
  kill -0 "$pid" 2> /dev/null || fail "developer: the game ended on its own: $(tail -n 20 "$folder.out")"
  close "developer$1" "$pid" "$window"
  [ "$fought" = 1 ]
}
attempt=1
until developer "$attempt"; do
  if [ "$attempt" -ge 3 ]; then
    fail "developer: no monster and number on three floors (see $build/slice_window_battle.png): $(tail -n 5 "$work/battle.log")"
    break
  fi
  echo "developer start $attempt: no monster came into sight; another floor"
  attempt=$((attempt + 1))
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "the slice in a real window: all passed"
