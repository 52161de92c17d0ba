#!/usr/bin/env bash
# Sets up, builds the sample data and starts the game on it in a window.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# Only what the run needs: the program and the sample data tool, not the tests.
KT_BUILD_TARGETS="kestrel make_sample_data" "$here/scripts/setup.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The sample is written again only when the builder changed since it was last written; the
# builder keeps the save slots already in the folder, and the settings live outside it.
builder="$here/build/tools/make_sample_data"
stamp="$here/run/.sample-builder"
if ! [ -f "$stamp" ] || [ "$(cat "$stamp")" != "$(cksum < "$builder")" ]; then
  rm -f "$stamp"
  "$builder" "$here/run"
  cksum < "$builder" > "$stamp"
fi
cd "$here/run"
KT_CDROM="${KT_CDROM:-$here/run/disc}" exec "$here/build/kestrel"
