#!/usr/bin/env bash
# The virtual display of the real-window scripts: once start_xvfb returns a client connects at
# once, and the display stays as it is when its last client leaves (a server that reset then would
# refuse the next client for a moment, and clear what the clients left on it).
# usage: x_display_kept.sh KESTREL_BINARY BUILD_DIR (neither is used)
set -uo pipefail
source "$(dirname "$0")/x_display.bash"
need_x xdpyinfo xprop
start_xvfb 640x480x24

xdpyinfo > /dev/null 2>&1 || fail "no client can connect right after start_xvfb"
# A property left on the root window by a client that is gone, seen by the next ones.
xprop -root -f KT_DISPLAY_KEPT 8s -set KT_DISPLAY_KEPT kept || fail "xprop cannot set a property"
for i in 1 2 3; do
  got=$(xprop -root KT_DISPLAY_KEPT 2>&1)
  [ "$got" = 'KT_DISPLAY_KEPT(STRING) = "kept"' ] || fail "client $i after the first left: $got"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "the virtual display: all passed"
