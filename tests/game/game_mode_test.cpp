/*
 * Steps the mode machine pass by pass and checks the mode it leaves behind, the routines it logged
 * and the process priority. Mode, launch flag and priority are process-wide, so the fixture resets
 * them before each case, and a case that needs a started game runs the mode 0 pass itself. The
 * font test at the end works without the fixture and sets up its own folder and display.
 */
#include "game/game_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/tactical_frame.h"
#include "engine/display.h"
#include "engine/font.h"
#include "engine/shell.h"
#include "engine/utils.h"
#include "frontend/house.h"
#include "game/settings.h"
#include "platform/system.h"
#include "tests/e2e/game_steps.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

using Steps = std::vector<std::string>;
using test::Join;

class GameModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mode 0 is the start-up pass. It can raise the priority to High, which would otherwise carry
    // over into the next case.
    SetGameMode(0);
    DebugLaunch = 0;
    platform::SetProcessPriority(platform::Priority::Normal);
  }
  void TearDown() override { DebugLaunch = 0; }

  test::TempGameFolder folder;
  test::StepLog log;
};

// One pass in each mode after start-up: the mode that follows and the work the pass ran.
TEST_F(GameModeTest, OnePassOfEachModeRunsItsWorkAndNamesTheNextMode) {
  struct Case {
    uint32_t mode;
    uint32_t next;
    Steps work;
  };
  // Modes 0 and 12 have their own tests below. Only 3 and 6 move on by themselves; an unknown
  // value such as 0xFFFFFFFF stays put and runs nothing.
  const Case cases[] = {
      {1, 1, {"RunOpeningMode"}},  // its set-up: the opening goes on
      {2, 2, {"RunTitleMode"}},
      {3, 4, {}},
      {4, 4, {"RunFieldMode"}},
      {5, 5, {"RunWorldMapMode"}},
      {6, 7,
       {"ResetForDungeon", "InitMapView", "RefreshFieldPartySprites", "RedrawLifeBars", "InitMonsters",
        "SetupDungeonMode", "LoadBattleGraphics"}},
      {7, 7, {"DungeonFrame"}},
      {8, 8, {}},
      {9, 9, {}},
      {10, 10, {}},
      {11, 11, {"RunEndingMode"}},  // the ending goes on
      {13, 13, {}},
      {14, 14, {}},
      {0xFFFFFFFFu, 0xFFFFFFFFu, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    log.steps.clear();
    SetGameMode(c.mode);
    if (c.mode == 7) SetSceneState(0);  // a floor already entered: the tick waits for a command
    RunGameMode();
    EXPECT_EQ(GetGameMode(), c.next);
    EXPECT_EQ(log.steps, c.work);
  }
}

TEST_F(GameModeTest, AModeChangeTakesEffectOnTheNextPass) {
  // The answer is the mode being replaced: 0 from SetUp, then the 3 just set.
  EXPECT_EQ(SetGameMode(3), 0u);
  EXPECT_EQ(SetGameMode(3), 3u);
  RunGameMode();
  EXPECT_TRUE(log.steps.empty());  // the field is not entered in the pass that selects it
  RunGameMode();
  EXPECT_EQ(log.steps, Steps{"RunFieldMode"});

  log.steps.clear();
  SetGameMode(6);
  RunGameMode();
  RunGameMode();
  EXPECT_EQ(log.Count("ResetForDungeon"), 1);
  EXPECT_EQ(log.steps.back(), "DungeonFrame");
}

TEST_F(GameModeTest, AStartRunsTheStartUpThenKeepsCallingTheOpening) {
  RunGameMode();
  EXPECT_EQ(GetGameMode(), 1u);
  EXPECT_EQ(log.steps, Join({"InitGame"}, test::kInitGameSteps));
  EXPECT_EQ(platform::ProcessPriority(), platform::Priority::High);

  log.steps.clear();
  for (int pass = 0; pass < 6; ++pass) RunGameMode();
  EXPECT_EQ(log.steps, Steps(6, "RunOpeningMode"));  // its logo lasts four seconds
  EXPECT_EQ(GetGameMode(), 1u);
}

TEST_F(GameModeTest, StartUpLeavesTheHouseAndTheSettingsReady) {
  RunGameMode();
  EXPECT_EQ(HouseRooms.rooms[0].kind, 0);
  EXPECT_EQ(HouseRooms.rooms[0].level, 1);
  // Kind 0 belongs to the first room, so the others need -1 to differ from it.
  for (int i = 1; i < 7; ++i) EXPECT_EQ(HouseRooms.rooms[i].kind, -1) << i;
  EXPECT_EQ(HouseRooms.houseLevel, 1);
  EXPECT_EQ(SettingsBlock.KeyMode, 3u);
}

TEST_F(GameModeTest, AStoredKeyModeWinsOverTheStartUpDefault) {
  SelectSettingsKey();
  // 1 differs from the default of 3, so reading 1 afterwards proves the stored value was used.
  ASSERT_EQ(SetRegDword("KeyMode", 1), 1);
  RunGameMode();
  EXPECT_EQ(SettingsBlock.KeyMode, 1u);
}

TEST_F(GameModeTest, TheDeveloperStartOpensTheLauncherWaitsAndLeavesThePriorityAlone) {
  DebugLaunch = 1;
  // Both presets are needed: High alone would hide a start-up that raises the priority, Normal
  // alone an exit that resets it.
  for (auto preset : {platform::Priority::Normal, platform::Priority::High}) {
    SetGameMode(0);
    log.steps.clear();
    platform::SetProcessPriority(preset);
    RunGameMode();
    EXPECT_EQ(GetGameMode(), 13u);
    EXPECT_EQ(log.steps, Join(Join({"InitGame"}, test::kInitGameSteps), {"OpenDebugDialog"}));
    EXPECT_EQ(platform::ProcessPriority(), preset);

    log.steps.clear();
    for (int pass = 0; pass < 5; ++pass) RunGameMode();
    EXPECT_TRUE(log.steps.empty());
    EXPECT_EQ(GetGameMode(), 13u);

    ExitGame();
    EXPECT_EQ(platform::ProcessPriority(), preset);
  }
}

TEST_F(GameModeTest, QuitReleasesEverythingOnceAndRestoresNormalPriority) {
  // Start-up leaves the priority at High, so finding Normal later shows that the quit pass changed
  // it.
  RunGameMode();
  SetGameMode(12);
  log.steps.clear();
  RunGameMode();
  EXPECT_EQ(log.steps, Join({"ExitGame"}, test::kExitGameSteps));
  EXPECT_EQ(platform::ProcessPriority(), platform::Priority::Normal);
  EXPECT_EQ(GetGameMode(), 12u);
}

}  // namespace
}  // namespace kt

namespace kt {
namespace {

// The three game fonts get their dot sizes, white text, red second colour on 1 and 2, flags 6.
TEST(SetupGameFontsTest, ThreeContextsWithTheirSizesColoursAndFlags) {
  test::TempGameFolder folder;
  ASSERT_EQ(SetupDisplay(nullptr), 1);
  InitFontSystem();
  SetupGameFonts();
  const int sizes[3] = {20, 12, 16};
  // 0xF800 is full red in 16-bit 5-6-5 colour.
  const uint16_t second[3] = {0, 0xF800, 0xF800};
  for (int i = 0; i < 3; ++i) {
    // Starts zeroed, so a call that filled in nothing would fail on the size and the glyph
    // pointer.
    FontContext c = {};
    GetFontContext(i, &c);
    EXPECT_EQ(c.size, sizes[i]) << i;
    EXPECT_EQ(c.colour, 0xFFFF) << i;
    EXPECT_EQ(c.gradientColour, second[i]) << i;
    EXPECT_EQ(c.shadowColour, 0) << i;
    EXPECT_EQ(c.flags, 6u) << i;
    EXPECT_NE(c.glyphs, nullptr) << i;
  }
  EXPECT_TRUE(folder.Exists("dat/font20.dat"));
  // Released in the reverse order of set-up, fonts before the display.
  FreeFonts();
  ReleaseDisplay();
}

}  // namespace
}  // namespace kt
