#!/usr/bin/env bash
# Under a virtual X display, keys and clicks made with xdotool reach the input as they would on
# a desktop: the mouse device is ready after the start, a key gives the scan code an input
# script names it by and reaches the records, Ctrl+letter types nothing, and a click counts
# inside the window but not in another window.
# Usage: input_xdotool.sh KESTREL_BINARY BUILD_DIR
set -uo pipefail
build=${2:?build folder}
probe="$build/tools/input_probe"
# shellcheck source=x_display.bash
source "$(dirname "$0")/x_display.bash"
command -v Xvfb > /dev/null || missing_tool Xvfb
command -v xdotool > /dev/null || missing_tool xdotool
command -v python3 > /dev/null || { echo "FAIL: python3 is missing (scripts/setup.sh installs it)"; exit 1; }
[ -x "$probe" ] || { echo "FAIL: no $probe"; exit 1; }

start_xvfb 1024x768x24
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy KT_MESSAGE_BOXES=log
out="$work/out"

# Waits up to 10 s for a command to succeed.
wait_for() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}
said() { grep -qx "$1" "$out"; }
count() { grep -cx "$1" "$out"; }

# Another window beside the probe's (which is 640x480 at the top-left), taking clicks.
python3 - > "$work/other.out" 2>&1 << 'EOF' &
import ctypes, time
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XFlush.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
w = x.XCreateSimpleWindow(d, x.XDefaultRootWindow(d), 700, 100, 200, 200, 0, 0, 0xFFFFFF)
x.XSelectInput(d, w, (1 << 2) | (1 << 3))  # button press and release
x.XStoreName(d, w, b"other window")
x.XMapWindow(d, w)
x.XFlush(d)
time.sleep(120)
EOF
pids+=($!)
wait_for xdotool search --onlyvisible --name '^other window$' > /dev/null || { echo "FAIL: no other window"; exit 1; }

"$probe" 30000 > "$out" 2> "$work/err" &
probe_pid=$!
pids+=($probe_pid)
wait_for grep -q '^ready' "$out" || { echo "FAIL: probe did not start: $(cat "$work/err")"; exit 1; }
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^input probe$' | head -n1)
[ -n "$window" ] || { echo "FAIL: probe window not found"; exit 1; }

said 'ready mouse 1' || fail "the mouse device is not ready after the start: $(head -n1 "$out")"

# Z is button 1 of the key table the program starts with; an input script names it 2C.
xdotool mousemove 100 100
xdotool keydown z
wait_for said 'held button1' || fail "Z held did not reach the held record"
sleep 0.2
xdotool keyup z
wait_for said 'held -' || fail "releasing Z did not clear the held record"
said 'pressed button1' || fail "Z did not reach the pressed record"
said 'key 2C' || fail "Z did not give the key event 2C: $(grep '^key' "$out" | tr '\n' ' ')"

# A letter is typed; the same letter with Ctrl held is a command and types nothing.
xdotool key k
wait_for said 'typed ......k' || fail "K typed nothing: $(grep '^typed' "$out" | tr '\n' ' ')"
xdotool key ctrl+k
sleep 0.3
xdotool key j
wait_for said 'typed .....kj' || fail "Ctrl+K changed the typed letters: $(grep '^typed' "$out" | tr '\n' ' ')"

# A click inside the window is pressed once; one in the other window is not seen.
xdotool mousemove 200 200 mousedown 1
sleep 0.3
xdotool mouseup 1
wait_for said 'mouse pressed left' || fail "a click inside the window was not pressed"
inside=$(count 'mouse pressed left')
[ "$inside" -eq 1 ] || fail "one click inside the window was pressed $inside times"
xdotool mousemove 800 200 mousedown 1
sleep 0.3
xdotool mouseup 1
sleep 0.5
[ "$(count 'mouse pressed left')" -eq "$inside" ] || fail "a click in the other window reached the game"

# The full-screen start, the normal one, has its mouse device too.
kill "$probe_pid"
wait_exit "$probe_pid" 10
"$probe" 2000 full > "$work/full" 2> "$work/full.err"
grep -qx 'ready mouse 1' "$work/full" || fail "full screen: the mouse device is not ready: $(cat "$work/full" "$work/full.err")"

if [ "$failures" -ne 0 ]; then
  echo "probe said:"
  cat "$out" "$work/err"
  echo "$failures failure(s)"
  exit 1
fi
echo "input under X: all passed"
