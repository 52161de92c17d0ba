#!/usr/bin/env bash
# Sets up, builds with the sanitizers and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-test"
# In CI a warning in the project's own sources fails the build.
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
# Line tables are all the sanitizers' reports need: -g1 builds the tests faster than full -g.
"$here/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DKT_SANITIZE=ON -DKT_WERROR=$werror \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
cd "$build"
# Message boxes are written to standard error and answered, never shown.
export KT_MESSAGE_BOXES=log
started=$SECONDS
status=0
# The real-window scripts wait in real time for most of their run: a job more than there are
# cores keeps the cores busy beside them.
ctest --output-on-failure -j"$(($(nproc) + 1))" --timeout 300 || status=$?
echo "time: ctest $((SECONDS - started)) s"
exit $status
