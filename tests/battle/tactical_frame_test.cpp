// The tactical frame: pacing on the virtual clock, frame skip and its meter, the scene machine's
// ends, the frozen display, the return-to-title prompt, the race rounds, the zoomed present and
// the set-up's pictures and tables.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/tactical_scenes.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/shell.h"
#include "engine/sprite.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/party.h"
#include "game/game_mode.h"
#include "game/settings.h"
#include "game/transitions.h"
#include "magic/cast_results.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_generator.h"
#include "maps/field_mode.h"
#include "menus/menus.h"
#include "platform/headless/headless.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

namespace hl = platform::headless;

constexpr int kVkF4 = 0x73, kVkF11 = 0x7A, kVkF12 = 0x7B;

// A 96 x 24 strip of four marks, frame f filled with index f + 1.
test::Bytes MarkStrip() {
  std::vector<uint8_t> pixels(96 * 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 96; ++x) pixels[static_cast<size_t>(y) * 96 + x] = static_cast<uint8_t>(x / 24 + 1);
  std::vector<test::Rgb> palette(256, {0, 0, 0});
  for (int i = 1; i <= 4; ++i) palette[i] = {static_cast<uint8_t>(60 * i), 200, 40};
  return test::MakeBmp8(96, 24, pixels, palette);
}

test::Bytes Skin() {
  std::vector<uint8_t> pixels(64 * 64, 3);
  return test::MakeBmp8(64, 64, pixels, std::vector<test::Rgb>(256, {90, 90, 90}));
}

class TacticalFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    test::PackWriter pack;
    pack.AddEntry("daeth321.bmp", MarkStrip());
    pack.AddEntry("win.bmp", Skin());
    folder.Write("grpdata.pac", pack.Build());
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    SPR_InitSpriteSystem(1, "grpdata.pac", BackBuffer);
    ASSERT_EQ(InitInput(3), 1);
    SetKeyConfig(0);
    TacticalScene = 0;
    DisplayMode = 0;
    EventBattleFlag = 0;
    MonsterRaceFlag = 0;
    RaceRoundCount = 0;
    RaceWinnerMonster = -1;
    PendingFloorChange = 0;
    FrameInterval = 30;
    NextTickTime = kNoTick;
    FrameSkipCounter = 1;
    FrameMeter = {};
    ViewZoom = {0, 32, 16, 576, 448, 32, 16, 576, 448};
    TitlePromptLatch = -1;
    LifeBarLatch = 0;
    SettingsBlock.FrameSkip = 0;
    SettingsBlock.KeyMode = 3;
    CloseAllMenus();
    ResetChoices();
    MonsterKindSlots[0].number = 0;
    for (MonsterRecord& m : Monsters) m = {};
    SetMonsterCount(0);
    // A leader standing alone: the party can act and is not wiped out.
    ClearParty();
    CharacterTable[0] = {};
    CharacterTable[0].present = 1;
    CharacterTable[0].fieldSlot = 0;
    Roster[0] = {1, 0, 0};
    FieldParty[0] = {1, 0, 0};
    SetScreenTint(100, 100, 100);
    hl::SetTime(10000);
  }
  void TearDown() override {
    ClearParty();
    CharacterTable[0] = {};
    FreeWindowSkin();
    FreeDungeonMode();
    ResetChoices();
    SPR_FreeSpriteSystem();
    ShutdownInput();
    ReleaseDisplay();
    DisplayMode = -1;
    SettingsBlock.FrameSkip = 0;
  }

  // One tick after the period.
  void Tick() {
    hl::AdvanceTime(31);
    DungeonFrame();
  }

  test::TempGameFolder folder;
};

TEST_F(TacticalFrame, TheFirstPassTicksThenEvery31MsAlsoAcrossTheClocksWrap) {
  for (uint32_t start : {10000u, 5u, 0xFFFFFFC0u, 0x7FFFFFF0u}) {
    SCOPED_TRACE(start);
    NextTickTime = kNoTick;
    hl::SetTime(start);
    int presented = hl::PresentedFrames();
    DungeonFrame();
    EXPECT_EQ(hl::PresentedFrames(), ++presented);
    for (int period = 0; period < 6; ++period) {
      hl::AdvanceTime(30);
      DungeonFrame();
      EXPECT_EQ(hl::PresentedFrames(), presented) << "30 ms after tick " << period;
      hl::AdvanceTime(1);
      DungeonFrame();
      EXPECT_EQ(hl::PresentedFrames(), ++presented) << "31 ms after tick " << period;
    }
  }
}

TEST_F(TacticalFrame, FrameSkipDrawsEveryNthTickAndTheMeterCountsTheSkippedOnes) {
  const struct {
    uint32_t skip;
    std::vector<int> drawn;
  } cases[] = {{0, {1, 2, 3, 4, 5, 6}}, {1, {2, 4, 6}}, {2, {3, 6}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skip);
    SettingsBlock.FrameSkip = c.skip;
    FrameSkipCounter = 1;
    std::vector<int> drawn;
    for (int tick = 1; tick <= 6; ++tick) {
      const int before = hl::PresentedFrames();
      Tick();
      if (hl::PresentedFrames() != before) drawn.push_back(tick);
    }
    EXPECT_EQ(drawn, c.drawn);
    // 40 ticks over 1240 ms: 32 frames a second counted, times FrameSkip + 1.
    FrameMeter = {0, 0, 0};
    FrameMeter.start = 20000;
    hl::SetTime(20000);
    NextTickTime = 20000;
    for (int tick = 0; tick < 40; ++tick) Tick();
    EXPECT_EQ(FrameMeter.framesPerSecond, 40u * 1000 / 1240 * (c.skip + 1));
  }
}

TEST_F(TacticalFrame, StatesWithoutAHandlerEndTheTickUnchanged) {
  for (uint32_t state : {8u, 11u, 16u, 27u}) {
    SCOPED_TRACE(state);
    TacticalScene = state;
    Tick();
    EXPECT_EQ(TacticalScene, state);
  }
}

TEST_F(TacticalFrame, ADisplayModeOfMinusOneFreezesUpdateDrawingAndKeys) {
  DisplayMode = -1;
  SetScreenTint(50, 50, 50);
  ScreenTint.currentMap[0] = 77;
  FloorState.monsterMax = 32;
  hl::Input().vk[kVkF4] = 0x80;
  hl::Input().vk[kVkF12] = 0x80;
  const int presented = hl::PresentedFrames();
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(hl::PresentedFrames(), presented);
  EXPECT_EQ(TacticalScene, 0u);
  EXPECT_EQ(ScreenTint.currentMap[0], 77);  // no tint applied
  EXPECT_EQ(FloorState.monsterMax, 32);
  EXPECT_EQ(ChoiceBoxes.count, 0);
}

TEST_F(TacticalFrame, F11AndF12SetTheNextFloorsMonsterMaximumInAnyState) {
  TacticalScene = 13;
  FloorState.monsterMax = 32;
  hl::Input().vk[kVkF12] = 0x80;
  Tick();
  EXPECT_EQ(FloorState.monsterMax, 0);
  hl::Input().vk[kVkF12] = 0;
  hl::Input().vk[kVkF11] = 0x80;
  TacticalScene = 27;
  Tick();
  EXPECT_EQ(FloorState.monsterMax, 32);
}

TEST_F(TacticalFrame, F4OpensTheReturnToTitlePromptOnlyWhenNothingHoldsTheParty) {
  const struct {
    const char* name;
    std::function<void()> arrange;
    bool opens;
  } cases[] = {
      {"free", [] {}, true},
      {"event battle", [] { EventBattleFlag = 1; }, false},
      {"boss battle", [] { MonsterKindSlots[0].number = kBossMonsterNumber; }, false},
      {"menu", [] { OpenMenu(0); }, false},
      {"spell cast",
       [] {
         MagicTable[0] = {};
         MagicTable[0].targetType = 2;  // a shot: the cast goes straight to its effect
         MagicCount = 1;
         ASSERT_EQ(StartMagicCast(0, 0, 0), 1);
       },
       false},
      {"not waiting", [] { TacticalScene = 27; }, false},
      // boxes a script or the field left, not yet sliding: the prompt's answer would be one of four
      {"boxes standing",
       [] {
         AddChoice("a");
         AddChoice("b");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TacticalScene = 0;
    DisplayMode = 0;
    EventBattleFlag = 0;
    MonsterKindSlots[0].number = 0;
    CloseAllMenus();
    ResetChoices();
    InitMagic();
    c.arrange();
    const uint32_t state = TacticalScene;
    const int boxes = ChoiceBoxes.count;
    SetTurnOnly(1);
    hl::Input().vk[kVkF4] = 0x80;
    Tick();
    hl::Input().vk[kVkF4] = 0;
    if (c.opens) {
      EXPECT_EQ(TacticalScene, 1u);
      EXPECT_EQ(DisplayMode, 7);
      EXPECT_EQ(ChoiceBoxes.count, 2);
      EXPECT_EQ(GetTurnOnly(), 0);  // so state 1 holds while the prompt is open
      EXPECT_NE(FieldState.windowSkin.pixels, nullptr);
    } else {
      EXPECT_EQ(TacticalScene, state);
      EXPECT_NE(DisplayMode, 7);
      EXPECT_EQ(ChoiceBoxes.count, boxes);
    }
  }
  ResetChoices();
  MagicCount = 0;
  InitMagic();
}

// The prompt's boxes slide in; the pointer over box k and the decide key choose it.
void ChooseInPrompt(int box, int* ticks) {
  hl::Input().mouseX = 320;
  hl::Input().mouseY = ChoiceBoxY(box, 2) + 10;
  for (*ticks = 0; *ticks < 40 && !ChoiceBoxes.opened; ++*ticks) {
    hl::AdvanceTime(31);
    DungeonFrame();
  }
  hl::Input().keys[0x2C] = 0x80;  // Z: button 1
  hl::AdvanceTime(31);
  DungeonFrame();
}

TEST_F(TacticalFrame, ContinuingFromThePromptReturnsToStateZeroAndWaitsForTheButtonsToBeReleased) {
  hl::Input().vk[kVkF4] = 0x80;
  Tick();
  hl::Input().vk[kVkF4] = 0;
  ASSERT_EQ(DisplayMode, 7);
  int ticks = 0;
  ChooseInPrompt(1, &ticks);
  EXPECT_LT(ticks, 40);
  EXPECT_EQ(DisplayMode, 0);
  EXPECT_EQ(TacticalScene, 0u);
  EXPECT_EQ(GetStepDirection(), 0);
  EXPECT_EQ(TitlePromptLatch, 0);
  // While the left button is held the latch holds and the skin stays; once it is up both go.
  hl::Input().keys[0x2C] = 0;
  hl::Input().mouseLeft = true;
  hl::Input().vk[0x01] = 0x80;
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(TitlePromptLatch, 0);
  EXPECT_NE(FieldState.windowSkin.pixels, nullptr);
  hl::Input().mouseLeft = false;
  hl::Input().vk[0x01] = 0;
  Tick();
  EXPECT_EQ(TitlePromptLatch, -1);
  EXPECT_EQ(FieldState.windowSkin.pixels, nullptr);
}

TEST_F(TacticalFrame, GoingToTheTitleFromThePromptSetsState32) {
  hl::Input().vk[kVkF4] = 0x80;
  Tick();
  hl::Input().vk[kVkF4] = 0;
  int ticks = 0;
  hl::Input().mouseX = 320;
  hl::Input().mouseY = ChoiceBoxY(0, 2) + 10;
  for (ticks = 0; ticks < 40 && !ChoiceBoxes.opened; ++ticks) Tick();
  // State 32 runs from the next tick on: stop the clock right after the choice.
  hl::Input().keys[0x2C] = 0x80;
  hl::AdvanceTime(31);
  DungeonFrame();
  EXPECT_EQ(TacticalScene, 32u);
  EXPECT_EQ(TitlePromptLatch, 0);
}

TEST_F(TacticalFrame, TheReturnToTheTitleFadesOutInTenTicksAndSelectsTheTitle) {
  SetGameMode(7);
  TacticalScene = 32;
  TitlePromptLatch = 0;
  std::vector<int> tints;
  for (int i = 0; i < 9; ++i) {
    Tick();
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    tints.push_back(r);
  }
  EXPECT_EQ(tints, (std::vector<int>{90, 80, 70, 60, 50, 40, 30, 20, 10}));
  EXPECT_EQ(GetGameMode(), 7u);
  Tick();
  EXPECT_EQ(GetGameMode(), 2u);
  EXPECT_EQ(DisplayMode, -1);
  EXPECT_EQ(TacticalScene, 0u);
  EXPECT_EQ(TitlePromptLatch, -1);
  EXPECT_EQ(TransitionRequest.kind, 3u);
  SetGameMode(0);
}

TEST_F(TacticalFrame, TheRaceEndsAfter50RoundsOrWhenOneMonsterIsLeft) {
  const struct {
    uint32_t round;  // rounds already counted
    int live;
    int winner;
    bool ends;
  } cases[] = {{9, 1, 0, true}, {49, 2, -1, true}, {49, 1, 0, true}, {10, 3, -1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.round);
    for (MonsterRecord& m : Monsters) m = {};
    for (int m = 0; m < c.live; ++m) Monsters[m].active = 1;
    SetMonsterCount(c.live);
    MonsterRaceFlag = 1;
    RaceRoundCount = c.round;
    RaceWinnerMonster = -1;
    TacticalScene = 0;
    EXPECT_EQ(CheckHelplessParty(), 1);
    if (c.ends) {
      EXPECT_EQ(MonsterRaceFlag, 0u);
      EXPECT_EQ(RaceRoundCount, 0u);
      EXPECT_EQ(TacticalScene, 28u);
      EXPECT_EQ(RaceWinnerMonster, c.winner);
    } else {
      EXPECT_EQ(MonsterRaceFlag, 1u);
      EXPECT_EQ(RaceRoundCount, c.round + 1);
      EXPECT_EQ(TacticalScene, 12u);
    }
  }
}

// A monster still fading out after its death is no longer live but still active: the race waits
// for its fade, and the survivor wins once it is gone.
TEST_F(TacticalFrame, AMonsterFadingOutDoesNotWinTheRace) {
  for (MonsterRecord& m : Monsters) m = {};
  Monsters[0].active = 1;
  Monsters[2].active = 1;
  Monsters[2].action = 28;  // dying
  SetMonsterCount(1);
  MonsterRaceFlag = 1;
  RaceRoundCount = 10;
  RaceWinnerMonster = -1;
  TacticalScene = 0;
  EXPECT_EQ(CheckHelplessParty(), 1);
  EXPECT_EQ(MonsterRaceFlag, 1u);
  EXPECT_EQ(RaceWinnerMonster, -1);
  EXPECT_EQ(TacticalScene, 12u);
  Monsters[2].active = 0;  // its fade has removed it
  TacticalScene = 0;
  EXPECT_EQ(CheckHelplessParty(), 1);
  EXPECT_EQ(MonsterRaceFlag, 0u);
  EXPECT_EQ(RaceWinnerMonster, 0);
  EXPECT_EQ(TacticalScene, 28u);
  for (MonsterRecord& m : Monsters) m = {};
  SetMonsterCount(0);
}

TEST_F(TacticalFrame, AZoomedPresentScalesTheSourceAndALockFailureSkipsOneFrame) {
  TacticalScene = 27;
  DisplayMode = 3;  // a mode that draws nothing: the frame is what the test paints
  SetViewZoom(1);
  SetViewZoomRect(32, 16, 576, 448, 32, 16, 288, 224);
  Tick();
  // A lost surface that cannot be restored: the lock fails, the frame ends unpresented.
  const int presented = hl::PresentedFrames();
  hl::SetRestoreFails(true);
  hl::InjectFault(hl::FaultOp::Lock, platform::Result::SurfaceLost);
  Tick();
  hl::SetRestoreFails(false);
  EXPECT_EQ(hl::PresentedFrames(), presented);
  // The frame is drawn into the system work surface: a pattern there, a pixel a colour.
  SurfaceDesc d;
  ASSERT_EQ(LockSurface(SystemWorkSurface, &d), 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      static_cast<uint16_t*>(d.lpSurface)[y * d.lPitch / 2 + x] = static_cast<uint16_t>(x * 3 + y * 7);
  UnlockSurface(SystemWorkSurface);
  Tick();
  ASSERT_EQ(hl::PresentedFrames(), presented + 1);
  const std::vector<uint16_t>& shown = hl::LastFrame();
  for (const auto& [x, y] : {std::pair{32, 16}, std::pair{100, 51}, std::pair{607, 463}}) {
    const int sx = 32 + (x - 32) / 2, sy = 16 + (y - 16) / 2;
    EXPECT_EQ(shown[static_cast<size_t>(y) * 640 + x], static_cast<uint16_t>(sx * 3 + sy * 7)) << x << "," << y;
  }
  SetViewZoom(0);
}

TEST_F(TacticalFrame, SetUpLoadsTheStatusMarksAgainAndGoesOnWithoutThemOrTheDungeonTable) {
  SetupDungeonMode();
  EXPECT_EQ(TacticalScene, 21u);
  EXPECT_EQ(StatusMarkPicture.width, 96);
  EXPECT_EQ(StatusMarkPicture.height, 24);
  SetupDungeonMode();  // a second entry: the old picture is freed first
  EXPECT_EQ(StatusMarkPicture.width, 96);
  FreeDungeonMode();
  EXPECT_EQ(StatusMarkPicture.pixels, nullptr);

  test::PackWriter pack;
  pack.AddEntry("win.bmp", Skin());
  folder.Write("grpdata.pac", pack.Build());
  SPR_FreeSpriteSystem();
  SPR_InitSpriteSystem(1, "grpdata.pac", BackBuffer);
  SetEventBattle(1);
  SetupDungeonMode();
  EXPECT_EQ(TacticalScene, 29u);
  EXPECT_EQ(StatusMarkPicture.pixels, nullptr);
  SetEventBattle(0);
  // No "DAT\Dungeon.dat" and no floor pieces: the first tick finds no floor; nothing breaks.
  SetupDungeonMode();
  DisplayMode = 0;
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_NE(TacticalScene, 21u);
}

TEST_F(TacticalFrame, DebugPanelsStackAndCloseUpwards) {
  DebugMode = 1;
  ToggleDebugPanel(0);
  ToggleDebugPanel(1);
  ToggleDebugPanel(2);
  EXPECT_EQ(DebugPanels[0].y, 32);
  EXPECT_EQ(DebugPanels[1].y, 112);
  EXPECT_EQ(DebugPanels[2].y, 168);
  ToggleDebugPanel(1);
  EXPECT_EQ(DebugPanels[1].kind, 2u);
  EXPECT_EQ(DebugPanels[1].y, 112);
  EXPECT_EQ(DebugPanels[2].used, 0u);
  ToggleDebugPanel(3);
  EXPECT_EQ(DebugPanels[2].y, 184);
  ToggleDebugPanel(0);
  ToggleDebugPanel(2);
  ToggleDebugPanel(3);
  EXPECT_EQ(DebugPanels[0].used, 0u);
  DebugMode = 0;
  ToggleDebugPanel(0);
  EXPECT_EQ(DebugPanels[0].used, 0u);
}

}  // namespace
}  // namespace kt
