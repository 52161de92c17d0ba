/*
 * Checks that each way of leaving a map writes the right words into the shared transition request,
 * called directly or from a running script. The script tests assemble a small block, write it to a
 * temporary folder, load it and tick it, then look at the request, the exit flag, the party
 * display and the life bars. Requests share one global record and overwrite only their own words,
 * so leftovers from an earlier request stay visible.
 */
#include "game/transitions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/utils.h"
#include "game/actors.h"
#include "game/event_glue.h"
#include "game/settings.h"
#include "maps/field_mode.h"
#include "maps/world_map.h"
#include "menus/menus.h"
#include "tests/support/script_asm.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::test::ScriptAsm;
using kt::test::T1;
using Words = std::vector<uint32_t>;

// Views the request as ten 32-bit words for comparison in one go; the record must not be larger
// than that.
Words Request() {
  Words w(10);
  std::memcpy(w.data(), &kt::TransitionRequest, sizeof kt::TransitionRequest);
  return w;
}

class Transitions : public ::testing::Test {
 protected:
  void SetUp() override {
    kt::TransitionRequest = {};
    kt::FieldState.FieldExitFlag = 0;
    // A nonzero map number makes it recognisable in script requests, where it appears as the
    // second word.
    kt::CurrentEventMap = 17;
    kt::SelectSettingsKey();
  }
  void TearDown() override {
    kt::FreeScript(&kt::EventScript);
    kt::FieldState.FieldExitFlag = 0;
    kt::CurrentEventMap = 0;
  }
  void Start(const ScriptAsm& script) {
    script.Write(folder, "SCR/t.scr");
    ASSERT_EQ(kt::LoadScript("SCR\\t.scr", &kt::EventScript), 1);
    ASSERT_EQ(kt::StartScriptBlock(&kt::EventScript, 0), 1);
  }
  // Reads the stored setting, not the running game's copy, and keeps only its low byte.
  static uint32_t StoredEndingFlag() {
    uint32_t value = 0, size = sizeof value;
    EXPECT_EQ(kt::QueryRegValue("EndingFlag", &value, &size), 0);
    return value & 0xFF;
  }
  kt::test::TempGameFolder folder;
};

// Each request fills its words; the ones it does not name keep what the last request left.
TEST_F(Transitions, EachRequestFillsItsOwnWords) {
  // The fill marks untouched words: the seventh still reads 0xEEEEEEEE after the first request,
  // and gets its 9 only from the dungeon request.
  std::memset(&kt::TransitionRequest, 0xEE, sizeof kt::TransitionRequest);
  kt::RequestTransition(3, 4, 5, 6, 7, 2);
  EXPECT_EQ(Request(), (Words{0, 0, 0, 3, 4, 5, 0xEEEEEEEE, 6, 7, 2}));
  kt::RequestDungeon(1, 17, 0, 2, 3, 9);
  EXPECT_EQ(Request(), (Words{1, 17, 0, 0, 2, 3, 9, 6, 7, 2}));
  kt::EnterFieldMap(3, 0, 0, 63, 40, 30, 6);
  EXPECT_EQ(Request(), (Words{3, 0, 0, 1, 63, 3, 9, 40, 30, 6}));
  kt::RequestWorldMap(1, 17, 0, 12);
  EXPECT_EQ(Request(), (Words{1, 17, 0, 2, 12, 3, 9, 40, 30, 6}));
  EXPECT_EQ(kt::WorldMapState.place, 12);
}

// The counter after EnterDungeon reaches 1 within the same tick, so the command does not suspend
// the script. The later request replaces the destination word but leaves the 4 it does not name.
TEST_F(Transitions, EnterDungeonGoesOnInItsFrameAndALaterRequestWins) {
  ScriptAsm a;
  a.Block(0).Ev("EnterDungeon", {T1(2), T1(3), T1(4)}).Inc(0).End();
  Start(a);
  kt::PartyDisp = 0;
  kt::SetLifeBarsVisible(1);
  EXPECT_EQ(kt::TickScript(), kt::kScriptIdle);
  EXPECT_EQ(kt::EventScript.local[0], 1);
  EXPECT_EQ(kt::FieldState.FieldExitFlag, 1u);
  EXPECT_EQ(Request(), (Words{1, 17, 0, 0, 2, 3, 4, 0, 0, 0}));
  EXPECT_EQ(kt::PartyDisp, 1u);
  EXPECT_EQ(kt::IsMenuWindowOpen(kt::kLifeBarMenu), 0);

  // The return to the title asked for later in the same frame.
  kt::RequestTransition(3, 0, 0, 0, 0, 0);
  EXPECT_EQ(Request(), (Words{0, 0, 0, 3, 0, 0, 4, 0, 0, 0}));
}

TEST_F(Transitions, GoToWorldMapSetsThePlace) {
  ScriptAsm a;
  a.Block(0).Ev("GoToWorldMap", {T1(9)}).End();
  Start(a);
  kt::TickScript();
  EXPECT_EQ(kt::FieldState.FieldExitFlag, 1u);
  EXPECT_EQ(Request(), (Words{1, 17, 0, 2, 9, 0, 0, 0, 0, 0}));
  EXPECT_EQ(kt::WorldMapState.place, 9);
}

// "EndingFlag" is written whatever the running game holds, which keeps its own value.
TEST_F(Transitions, StartEndingWritesTheEndingFlagAndNeverLeavesItsInstruction) {
  for (uint32_t live : {0u, 1u}) {
    SCOPED_TRACE(live);
    // Clearing the stored flag on each pass ensures that the 1 read below was written by this run.
    kt::SetRegDword("EndingFlag", 0);
    kt::SettingsBlock.EndingFlag = live;
    kt::PartyDisp = 1;
    kt::SetLifeBarsVisible(1);
    ScriptAsm a;
    a.Block(0).Ev("StartEnding").Inc(0).End();
    Start(a);
    kt::TickScript();
    // A second tick shows that the script stays on StartEnding: the increment behind it still has
    // not run.
    kt::TickScript();
    EXPECT_EQ(kt::EventScript.local[0], 0);
    EXPECT_EQ(StoredEndingFlag(), 1u);
    EXPECT_EQ(kt::SettingsBlock.EndingFlag, live);
    EXPECT_EQ(kt::FieldState.FieldExitFlag, 1u);
    EXPECT_EQ(kt::TransitionRequest.kind, 4u);
    EXPECT_EQ(kt::PartyDisp, 0u);
    EXPECT_EQ(kt::IsMenuWindowOpen(kt::kLifeBarMenu), 0);
  }
}

}  // namespace
