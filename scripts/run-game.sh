#!/usr/bin/env bash
# Sets up, builds the sample data and starts the game on it in a window.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# Only what the run needs: the program and the sample data tool, not the tests.
KT_BUILD_TARGETS="kestrel make_sample_data" "$here/scripts/setup.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$here/build/tools/make_sample_data" "$here/run"
cd "$here/run"
KT_CDROM="${KT_CDROM:-$here/run/disc}" exec "$here/build/kestrel"
