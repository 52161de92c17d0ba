#!/usr/bin/env bash
# Whole-program runs on the headless backend with scripted input.
# usage: headless_run.sh KESTREL_BINARY BUILD_DIR
set -uo pipefail
kestrel=$(realpath "$1")
build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run NAME SCRIPT_TEXT [VAR=VALUE...]: runs the game in a fresh game and settings folder;
# sets $rc and $err (the program's standard error).
run() {
  local name=$1 script=$2
  shift 2
  local game="$work/$name"
  mkdir -p "$game/config" "$game/captures"
  printf '%b' "$script" > "$work/$name.script"
  (cd "$game" && env -u KT_DEVELOPER_START -u KT_GAME_DIR -u KT_CDROM KT_BACKEND=headless KT_MESSAGE_BOXES=log \
     KT_CONFIG_DIR="$game/config" KT_CAPTURE_DIR="$game/captures" KT_INPUT_SCRIPT="$work/$name.script" \
     KT_MAX_MS=60000 "$@" timeout 60 "$kestrel" 2> "$work/$name.err")
  rc=$?
  err=$(cat "$work/$name.err")
}

# A close request ends the program with 0 and shows no message box; the folder holds no data,
# so its reports name the missing files.
run close 'at 500 close\n'
[ "$rc" -eq 0 ] || fail "close: exit $rc ($err)"
grep -q ' box: ' <<< "$err" && fail "close: unexpected message box: $err"
grep -q '^kestrel: grpdata.pac: the pack cannot be opened$' <<< "$err" || fail "close: missing pack not reported: $err"

# A settings file with garbage lines: the lines are reported, the game goes on with the rest.
mkdir -p "$work/garbage/config"
printf 'KeyWait=0\n\x01\x02\x03 garbage\nFrameSkip=lots\n' > "$work/garbage/config/SoftWare_VRX_KT.txt"
run garbage 'at 300 close\n'
[ "$rc" -eq 0 ] || fail "settings with garbage: exit $rc ($err)"
grep -q 'line 2 ignored' <<< "$err" || fail "settings with garbage: line 2 not reported: $err"
grep -q 'line 3 ignored' <<< "$err" || fail "settings with garbage: line 3 not reported: $err"
grep -q '^KeyWait=0$' "$work/garbage/config/SoftWare_VRX_KT.txt" ||
  fail "settings with garbage: KeyWait lost: $(cat "$work/garbage/config/SoftWare_VRX_KT.txt")"

# The developer start runs windowed on the 16-bit desktop the backend reports: no message.
run developer 'at 300 close\n' KT_DEVELOPER_START=1
[ "$rc" -eq 0 ] || fail "developer start: exit $rc ($err)"
grep -q ' box: ' <<< "$err" && fail "developer start: unexpected message box: $err"

# The debug word typed into the running game, with a digit and a space around it.
word=$(sed -n 's/^KT_DEBUG_WORD:STRING=//p' "$build/CMakeCache.txt")
[ ${#word} -eq 7 ] || fail "debug word: build setting is '$word'"
script='at 100 char space\n'
t=200
for ((i = 0; i < ${#word}; i++)); do
  script+="at $t char ${word:i:1}\n"
  [ "$i" -eq 3 ] && script+="at $t char 7\n"
  t=$((t + 10))
done
script+='at 900 close\n'
run debugword "$script"
[ "$rc" -eq 0 ] || fail "debug word: exit $rc ($err)"

# A frame capture of the start: the full-screen pages are black.
run capture 'at 50 capture start.png\nat 60 close\n'
[ "$rc" -eq 0 ] || fail "capture: exit $rc ($err)"
png="$work/capture/captures/start.png"
if [ ! -s "$png" ]; then
  fail "capture: no $png"
elif command -v convert > /dev/null; then
  max=$(convert "$png" -format '%[max]' info:)
  [ "$max" = 0 ] || fail "capture: not black (max $max)"
fi

# The time limit ends a run that never closes with 3.
run limit '' KT_MAX_MS=2000
[ "$rc" -eq 3 ] || fail "time limit: exit $rc ($err)"

# An input script line that cannot be read stops the program at start, naming the line.
run badline 'at 100 char k\nat 200 prses F1\nat 300 close\n'
[ "$rc" -ne 0 ] || fail "bad script line: exit 0"
grep -q 'line 2' <<< "$err" || fail "bad script line: message does not name line 2: $err"

# An input script that is not there.
run noscript '' KT_INPUT_SCRIPT="$work/none.txt"
[ "$rc" -ne 0 ] || fail "missing script: exit 0"
grep -q 'none.txt' <<< "$err" || fail "missing script: message does not name the file: $err"

# A garbled time limit.
run badlimit 'at 10 close\n' KT_MAX_MS=soon
[ "$rc" -ne 0 ] || fail "bad KT_MAX_MS: exit 0"
grep -q 'KT_MAX_MS' <<< "$err" || fail "bad KT_MAX_MS: message: $err"

# A game folder that does not exist, and a working folder that was removed.
run nofolder 'at 10 close\n' KT_GAME_DIR="$work/nowhere"
[ "$rc" -ne 0 ] || fail "missing game folder: exit 0"
grep -q 'nowhere' <<< "$err" || fail "missing game folder: message does not name it: $err"
mkdir -p "$work/gone"
(cd "$work/gone" && rmdir "$work/gone" && env KT_BACKEND=headless KT_CONFIG_DIR="$work/cfg" KT_MAX_MS=1000 \
   timeout 60 "$kestrel" 2> "$work/gone.err")
rc=$?
[ "$rc" -ne 0 ] && [ "$rc" -ne 3 ] || fail "removed working folder: exit $rc"
grep -q 'working folder' "$work/gone.err" || fail "removed working folder: message: $(cat "$work/gone.err")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "headless runs: all passed"
