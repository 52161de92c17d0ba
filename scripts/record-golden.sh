#!/usr/bin/env bash
# Stores new reference slots for the golden-save replay (tests/e2e/golden/): builds the game, the
# sample-data tool and the scenario program as the test command does, plays the story's recorded
# script on fresh sample data, writes the slots the run leaves over the references and prints the
# regions and fields that changed; then checks that a second run and the built program leave those
# slots.
# Use it only for an intended change of game logic, named in the commit (see the README).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-test"
KT_BUILD_TARGETS="kestrel make_sample_data test_e2e" \
  "$here/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DKT_SANITIZE=ON
export KT_BACKEND=headless KT_MESSAGE_BOXES=log SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
cd "$build"
# Each run in a process of its own, as the test command runs them.
KT_RECORD_GOLDEN=1 ./test_e2e --gtest_brief=1 \
  --gtest_filter="Golden/GoldenSave.TheRecordedScriptLeavesTheStoredSlotByteForByte/story"
./test_e2e --gtest_brief=1 --gtest_filter="Golden/GoldenSave.TheBuiltProgramLeavesTheSameSlotAndCapturesAsTheGameHere/story"
git -C "$here" status --short -- tests/e2e/golden
