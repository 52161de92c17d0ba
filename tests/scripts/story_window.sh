#!/usr/bin/env bash
# The story in a real window (SDL backend under Xvfb, no sound device) on the sample data, played
# with keys as a player gives them and steered by what the screen shows:
# - a new game: the opening skipped, the title's NEW GAME, map 63's arrival story, the villager's
#   talk and its first choice, the walk to the walled yard's door, the yard's south wall onto the
#   street and the item shop's counter: the shop's panels and its keeper's face;
# - the casino's slot (7, on the street below slot machine 0, with coins) loaded from the title's
#   load window: Enter at the machine, a game of three units, the reels turning in their windows,
#   a stop for each and out of the machine;
# - the slot before the last event (8, in the walled yard a step west of its east end): right against
#   the east wall and Enter, the question's second box, the ending, a staff picture rising over a background
#   of the roll.
# The leader's place on a field is read from the shift of the map against a headless picture of a
# known place. The close request ends each run with 0.
# usage: story_window.sh KESTREL_BINARY BUILD_DIR
# The screenshots stay in BUILD_DIR as story_window_*.png, to look at.
set -uo pipefail
kestrel=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
story="$here/../e2e/golden/story.txt"

source "$here/x_display.bash"
need_x xdotool xwininfo import convert python3

source "$here/window_play.bash"
sample_data "$work/game" || { echo "FAIL: make_sample_data"; exit 1; }

away=(636 476)  # where the pointer stands, outside the view and every window
coins=(484 288 84 20)  # the slot machine's coin counter

# The headless references: map 63 once the arrival's story is over (the leader at the arrival,
# half-cell 64, 48), from Enter every 0.8 s through the story (the pointer over the choice's
# box), the pointer then moved away; the street as the story's road comes onto it (the leader at
# its arrival from the yard, 48, 50).
cat > "$work/arrival.txt" << EOF
at 100 key 1c down
at 100 mouse 319 240
at 2300 key 1c up
$(new_game_lines)
at 4900 mouse 319 240
at 13000 mouse ${away[0]} ${away[1]}
at 13200 capture arrival.png
at 13300 close
EOF
for t in $(seq 6000 800 12400); do printf 'at %d key 1c down\nat %d key 1c up\n' "$t" $((t + 50)); done >> "$work/arrival.txt"
awk '/^at/ { print } / capture street\.png/ { print "at " $2 + 100 " close"; exit }' "$story" > "$work/street.txt"
grep -q ' capture street\.png' "$work/street.txt" || { echo "FAIL: the story's script has no street capture"; exit 1; }
headless() {
  local name=$1
  cp -r "$work/game" "$work/$name"
  (cd "$work/$name" && exec env -u KT_GAME_DIR -u KT_DEVELOPER_START KT_BACKEND=headless KT_MAX_MS=60000 \
     KT_CONFIG_DIR="$work/$name-config" KT_CAPTURE_DIR="$work/reference" KT_INPUT_SCRIPT="$work/$name.txt" \
     KT_MESSAGE_BOXES=log ASAN_OPTIONS=detect_leaks=0 "$kestrel") > "$work/$name.out" 2>&1 ||
    { echo "FAIL: the headless $name run: $(tail -n 20 "$work/$name.out")"; exit 1; }
}
mkdir -p "$work/reference"
headless arrival
headless street
for picture in arrival street; do
  [ -s "$work/reference/$picture.png" ] || { echo "FAIL: no headless $picture capture"; exit 1; }
done

start_xvfb 1024x768x24
shots_prefix=story_window_

# ---- the leader's place
# on_map NAME X Y: the reference picture and the leader's half-cell in it, where the leader's last
# place LX LY starts. The map's floor repeats every 16 half-cells along a diagonal, so that the
# shift is looked for near the last place.
reference= base_x=0 base_y=0 LX=0 LY=0
on_map() { reference=$work/reference/$1.png base_x=$2 base_y=$3 LX=$2 LY=$3; }
# place NAME [X0 X1 Y0 Y1]: LX LY from a shot, the leader looked for from (X0, Y0) to (X1, Y1)
# (within 8 half-cells of the last place by default); 1 when the shot does not show the
# reference's map (a fade, a window over it).
place() {
  local dx dy share x0=${2:-$((LX - 8))} x1=${3:-$((LX + 8))} y0=${4:-$((LY - 8))} y1=${5:-$((LY + 8))}
  shot "$1" || return 1
  read -r dx dy share <<< "$(look offset "$work/$1.png" "$reference" $((x0 - base_x)) $((x1 - base_x)) \
    $((y0 - base_y)) $((y1 - base_y)))"
  [ "${share:-0}" -ge 75 ] 2> /dev/null || return 1
  LX=$((base_x + dx)) LY=$((base_y + dy))
}
# hold KEY MS: the key held that long, in one xdotool call so that the time is kept.
hold() { xdotool keydown "$1" sleep "$(printf '0.%03d' "$2")" keyup "$1"; }
# walk AXIS TARGET [SLACK]: the leader onto half-cell TARGET (or within SLACK of it) along x or
# y, by holds of a frame (33 ms) a half-cell, a frame short of the way, then taps; 1 when it does
# not get there.
walk() {
  local axis=$1 target=$2 slack=${3:-0} tries=0 way=0 key range
  while [ "$tries" -lt 30 ]; do
    tries=$((tries + 1))
    # after a hold the leader is between its last place and the way's end, give or take
    if [ "$axis" = x ]; then
      range="$((LX + (way < 0 ? way : 0) - 3)) $((LX + (way > 0 ? way : 0) + 3)) $((LY - 4)) $((LY + 4))"
    else
      range="$((LX - 4)) $((LX + 4)) $((LY + (way < 0 ? way : 0) - 3)) $((LY + (way > 0 ? way : 0) + 3))"
    fi
    # a hold longer than asked (a loaded machine) went further: the whole reach along the axis
    # (the floor repeats along one axis only every 32 half-cells)
    # shellcheck disable=SC2086  # the range's four numbers
    if ! place walk $range; then
      if [ "$axis" = x ]; then range="$((LX - 15)) $((LX + 15)) $((LY - 4)) $((LY + 4))"
      else range="$((LX - 4)) $((LX + 4)) $((LY - 15)) $((LY + 15))"; fi
      if ! place walk $range; then
        sleep 0.3
        continue
      fi
    fi
    if [ "$axis" = x ]; then way=$((target - LX)); else way=$((target - LY)); fi
    [ "${way#-}" -le "$slack" ] && return 0
    if [ "$axis" = x ]; then key=$([ "$way" -gt 0 ] && echo Right || echo Left)
    else key=$([ "$way" -gt 0 ] && echo Down || echo Up); fi
    local length=${way#-}
    if [ "$length" -ge 2 ]; then hold "$key" $(((length - 1) * 33)); else hold "$key" 25; fi
    sleep 0.1
  done
  fail "the leader did not reach $axis $target (at $LX, $LY; see $build/${shots_prefix}walk.png)"
  keep walk
  return 1
}
# stands_at X Y: the leader stands on that half-cell.
stands_at() { place walk && [ "$LX" = "$1" ] && [ "$LY" = "$2" ]; }

# ---- windows
# talk SECONDS: Enter through the messages, Enter with the pointer over a choice's first box (as
# the story's road answers), until no window has shown for 1.5 s; 1 when none opened within the time.
talk() {
  local end=$((SECONDS + $1)) seen=0 quiet_since= now
  while [ "$SECONDS" -lt "$end" ]; do
    shot talk || continue
    case $(look talk "$work/talk.png") in
      none)
        if [ "$seen" = 1 ]; then
          now=$(date +%s%N)
          [ -z "$quiet_since" ] && quiet_since=$now
          [ $((now - quiet_since)) -ge 1500000000 ] && return 0
        else
          # not begun yet: Enter as the villager passes in front
          press Return
        fi
        continue
        ;;
      choice)
        cp "$work/talk.png" "$work/choice.png"
        # the pointer over the box of choice_y (the first of two by default) chooses it
        point 320 "${choice_y:-168}"
        sleep 0.15
        press Return
        point "${away[@]}"
        ;;
      *) press Return ;;
    esac
    seen=1 quiet_since=
    sleep 0.2
  done
  [ "$seen" = 1 ]
}

# start NAME: the game in a fresh copy of the sample folder, PID and WINDOW set; 1 without a window.
pid= window= started=0
start() {
  started=$SECONDS
  cp -r "$work/game" "$work/$1"
  (cd "$work/$1" && exec "${game_env[@]}" KT_CONFIG_DIR="$work/$1-config" "$kestrel") > "$work/$1.out" 2>&1 &
  pid=$!
  pids+=($pid)
  window=$(window_named "$pid" 'KESTREL TEMPEST')
  [ -n "$window" ] || { fail "$1: no window: $(cat "$work/$1.out")"; return 1; }
  origin "$window"
  point "${away[@]}"
}
# finish NAME: the game still runs, and the close request ends it with 0; the run's real time.
finish() {
  [ -n "$window" ] || return 0
  kill -0 "$pid" 2> /dev/null || fail "$1: the game ended on its own: $(tail -n 20 "$work/$1.out")"
  close "$1" "$pid" "$window"
  echo "$1: $((SECONDS - started)) s of real time"
}
# ---- run 1: a new game to the item shop
story_run() {
  to_title story || return
  # The menu's new game: down onto it, decide, down onto yes, decide.
  for key in Down Return Down Return; do
    press "$key"
    sleep 0.25
  done
  point "${away[@]}"
  # Map 63 shows (its camera pans over it first), then the arrival's story.
  on_map arrival 64 48
  local shown=0
  for _ in $(seq 100); do
    place walk && { shown=1; break; }
    [ "$(look talk "$work/walk.png")" != none ] && { shown=1; break; }
    sleep 0.2
  done
  [ "$shown" = 1 ] || { keep walk; fail "story: no map 63 after the new game (see $build/${shots_prefix}walk.png)"; return; }
  talk 40 || { keep talk; fail "story: no arrival story after the new game (see $build/${shots_prefix}talk.png)"; return; }
  # (a story window slow to open looks like the story's end)
  local told=0
  on_map arrival 64 48
  for _ in $(seq 10); do
    stands_at 64 48 && { told=1; break; }
    [ "$(look talk "$work/walk.png")" != none ] && talk 20
    sleep 0.3
  done
  [ "$told" = 1 ] || { keep walk; fail "story: the leader is not at the arrival after the story (at $LX, $LY)"; return; }
  # The villager walks its loop south-east of the arrival: the leader waits above it, facing down.
  walk x 84 || return
  walk y 50 1 || return
  hold Down 25
  talk 30 || { keep talk; fail "story: the villager did not talk"; return; }
  keep choice
  # Up onto the arrival's row, left above the yard's door, down through it.
  walk y 48 || return
  walk x 58 || return
  xdotool keydown Down
  local inside=0
  for _ in $(seq 40); do
    place walk 50 62 46 64 && [ "$LY" -ge 60 ] && { inside=1; break; }
    sleep 0.1
  done
  xdotool keyup Down
  [ "$inside" = 1 ] || { keep walk; fail "story: the door did not lead into the yard (at $LX, $LY)"; return; }
  # The yard's south wall, examined: the street.
  on_map street 48 50
  local street=0
  for _ in $(seq 30); do
    press Return
    sleep 0.3
    stands_at 48 50 && { street=1; break; }
  done
  [ "$street" = 1 ] || { keep walk; fail "story: Enter at the yard's south wall did not lead onto the street"; return; }
  keep walk
  # Along the street to below the item shop's counter, up against it, Enter.
  walk x 36 1 || return
  # the counter stops the leader at 36
  walk y 36 2 || return
  hold Up 100
  local shop=0
  for _ in $(seq 20); do
    press Return
    sleep 0.5
    shot shop && [ "$(look shop "$work/shop.png")" = 1 ] && { shop=1; break; }
  done
  keep shop
  [ "$shop" = 1 ] || fail "story: no shop page at the item shop's counter (see $build/${shots_prefix}shop.png)"
}
start story && story_run
finish story

# ---- run 2: the casino's slot, one game at the slot machine beside the leader
casino_run() {
  load_slot casino 7 || return
  # Enter at the machine (the leader faces it once it has stepped against it)
  local shown=0 tries
  for tries in $(seq 12); do
    [ "$tries" = 4 ] && hold Up 100
    press Return
    sleep 0.5
    shot machine && [ "$(look reels "$work/machine.png")" = 1 ] && { shown=1; break; }
  done
  [ "$shown" = 1 ] || { keep machine; fail "casino: Enter at the slot machine did not show it (see $build/${shots_prefix}machine.png)"; return; }
  # The panel's yes and three units, then the start.
  for key in Return Return Return Escape; do
    press "$key"
    sleep 0.25
  done
  until_shown 5 reels reels_turn || { keep reels; fail "casino: the reels did not turn (see $build/${shots_prefix}reels.png)"; return; }
  keep reels
  [ "$(look reels "$work/reels.png")" = 1 ] || fail "casino: no symbols in the reels' windows (see $build/${shots_prefix}reels.png)"
  # A stop for each reel, the result, and out.
  for key in Return Return Return; do
    press "$key"
    sleep 0.5
  done
  sleep 1
  local out=0
  for _ in $(seq 12); do
    press Escape
    sleep 0.5
    shot out && [ "$(look reels "$work/out.png")" = 0 ] && not_black out && { out=1; break; }
  done
  keep out
  [ "$out" = 1 ] || fail "casino: the slot machine did not end its game (see $build/${shots_prefix}out.png)"
  [ "$(look region "$work/machine.png" "$work/reels.png" "${coins[@]}")" -gt 0 ] 2> /dev/null ||
    fail "casino: the game took no coins"
}
# The reels turn: their windows change from one shot to the next.
reels_turn() {
  cp "$work/reels.png" "$work/reels_before.png"
  sleep 0.1
  shot reels && [ "$(look region "$work/reels_before.png" "$work/reels.png" 88 144 296 214)" -gt 2000 ] 2> /dev/null
}
start casino && casino_run
finish casino

# ---- run 3: the slot before the last event, the yard's east end, the staff roll
ending_run() {
  load_slot ending 8 || return
  yard_end ending
}
# yard_end NAME: from inside the yard, right against its east wall and Enter: its question, its
# second box, the ending, whose roll shows a staff picture rising over a background.
yard_end() {
  # The leader onto the yard's lower row but one (the east wall's writing answers rows 60 and 61).
  on_map arrival 64 48
  local shown=0
  for _ in $(seq 60); do
    place walk 46 62 54 68 && { shown=1; break; }
    sleep 0.2
  done
  [ "$shown" = 1 ] || { keep walk; fail "$1: the leader is not in the walled yard (see $build/${shots_prefix}walk.png)"; return; }
  walk y 61 || return
  # Right against the east wall, then Enter facing it.
  xdotool keydown Right
  sleep 1.5
  xdotool keyup Right
  local asked=0
  for _ in $(seq 30); do
    press Return
    sleep 0.3
    shot talk && [ "$(look talk "$work/talk.png")" != none ] && { asked=1; break; }
  done
  [ "$asked" = 1 ] || { keep talk; fail "$1: no question at the yard's east wall (see $build/${shots_prefix}talk.png)"; return; }
  # Its second box, "끝낸다", ends the story.
  choice_y=216 talk 20 || { fail "$1: the question did not answer"; return; }
  # The roll: a staff picture rises over a background.
  local rose=0
  for _ in $(seq 40); do
    shot roll && sleep 0.3 && shot roll_later &&
      [ "$(look rising "$work/roll.png" "$work/roll_later.png")" = 1 ] && { rose=1; break; }
  done
  keep roll
  [ "$rose" = 1 ] || fail "$1: no staff picture rising over a background of the roll (see $build/${shots_prefix}roll.png)"
}
start ending && ending_run
finish ending

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "the story in a real window: all passed"
