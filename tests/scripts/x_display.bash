# Shared by the real-window tests (sourced, not run): a work folder with cleanup, failure
# counting, a virtual X display of our own, the sample data set, waiting for a program's end and
# the window manager's close request.

# missing_tool WHAT: without WHAT the test fails in CI (CI=true) and is skipped elsewhere (exit 77,
# which ctest shows as skipped).
missing_tool() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $1 is missing (scripts/setup.sh installs it)"
    exit 1
  fi
  echo "skipped: $1 is missing"
  exit 77
}

# need_x TOOL...: the test is skipped without Xvfb (a failure in CI) and fails without one of the
# tools.
need_x() {
  command -v Xvfb > /dev/null || missing_tool Xvfb
  local tool
  for tool in "$@"; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
  done
}

work=$(mktemp -d)
# The game's single-instance lock is per user and display, and a display number is free again
# as soon as its server has gone, while a game of another script may still hold its lock: each
# script keeps its games' locks in a runtime folder of its own.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
pids=()
xvfb_pid=
# The programs end first (forced after 10 s), while their display still exists.
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null; done
  for _ in $(seq 100); do
    local running=0
    for p in "${pids[@]}"; do kill -0 "$p" 2> /dev/null && running=1; done
    [ "$running" = 0 ] && break
    sleep 0.1
  done
  for p in "${pids[@]}"; do kill -9 "$p" 2> /dev/null; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  wait 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# start_xvfb GEOMETRY [Xvfb options]: a display on a free number, exported as DISPLAY once a
# client can connect to it. Without -noreset the server resets whenever its last client leaves,
# and a client that connects during the reset is refused: SDL's first connection, right after a
# tool's or its own probe's, then finds no display.
start_xvfb() {
  local geometry=$1
  shift
  command -v xdpyinfo > /dev/null || { echo "FAIL: xdpyinfo is missing (scripts/setup.sh installs it)"; exit 1; }
  Xvfb -displayfd 3 -screen 0 "$geometry" "$@" -noreset -nolisten tcp 3> "$work/display" 2> "$work/xvfb.err" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.err")"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  for _ in $(seq 100); do
    xdpyinfo > /dev/null 2>&1 && return
    kill -0 "$xvfb_pid" 2> /dev/null || break
    sleep 0.1
  done
  echo "FAIL: no client can connect to Xvfb on $DISPLAY: $(cat "$work/xvfb.err")"
  exit 1
}

# sample_data FOLDER: the sample data set copied into FOLDER. It is made once for the built tool
# (kept in BUILD_DIR, named after the tool's size, time and inode) by the first script that needs
# it, under a lock, since the tool takes long under the sanitizers.
sample_data() {
  local tool="$build/tools/make_sample_data" stamp kept
  stamp=$(stat -c '%s-%Y-%i' "$tool") || return 1
  kept="$build/sample-window-$stamp"
  (
    flock 9
    if [ ! -d "$kept" ]; then
      rm -rf "$kept.part"
      "$tool" "$kept.part" > /dev/null && mv "$kept.part" "$kept" || exit 1
      for old in "$build"/sample-window-*; do
        [ "$old" = "$kept" ] || [ "$old" = "$build/sample-window.lock" ] || rm -rf "$old"
      done
    fi
  ) 9> "$build/sample-window.lock" || return 1
  cp -r "$kept" "$1"
}

# wait_exit PID SECONDS: the exit code, or 124 when it still runs.
wait_exit() {
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$1" 2> /dev/null || { wait "$1"; return; }
    sleep 0.1
  done
  return 124
}

# wm_close WINDOW: WM_PROTOCOLS with WM_DELETE_WINDOW, what a window manager's close button sends.
wm_close() {
  python3 - "$1" << 'EOF'
import ctypes, sys
from ctypes import c_int, c_long, c_ulong, c_void_p, c_char_p
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = c_void_p
x.XOpenDisplay.argtypes = [c_char_p]
x.XInternAtom.restype = c_ulong
x.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
x.XSendEvent.argtypes = [c_void_p, c_ulong, c_int, c_long, c_void_p]
x.XFlush.argtypes = [c_void_p]
x.XCloseDisplay.argtypes = [c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int), ("display", c_void_p),
                ("window", c_ulong), ("message_type", c_ulong), ("format", c_int), ("data", c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", c_long * 24)]
dpy = x.XOpenDisplay(None)
if not dpy:
    sys.exit("no display")
ev = Event()
ev.xclient.type = 33  # ClientMessage
ev.xclient.window = int(sys.argv[1], 0)
ev.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
ev.xclient.format = 32
ev.xclient.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(dpy, ev.xclient.window, 0, 0, ctypes.byref(ev))
x.XFlush(dpy)
x.XCloseDisplay(dpy)
EOF
}
