// The tactical frame over the party's turns: a key press chains the step, the monsters' planning
// and the first walk frame in one tick.
#include <gtest/gtest.h>

#include "battle/tactical_frame.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/sprite.h"
#include "magic/screen_tint.h"
#include "menus/menus.h"
#include "platform/headless/headless.h"
#include "tests/battle/turns_fixture.h"

namespace kt {
namespace {

namespace hl = platform::headless;

class FrameOverTurns : public test::PartyTurnsFixture {
 protected:
  void SetUp() override {
    PartyTurnsFixture::SetUp();
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    SPR_InitSpriteSystem(1, "grpdata.pac", BackBuffer);
    ASSERT_EQ(InitInput(3), 1);
    SetKeyConfig(0);
    CloseAllMenus();
    SetScreenTint(100, 100, 100);
    DisplayMode = 0;
    NextTickTime = kNoTick;
    FrameSkipCounter = 1;
    TitlePromptLatch = -1;
    hl::SetTime(10000);
  }
  void TearDown() override {
    hl::Input() = {};
    SPR_FreeSpriteSystem();
    ShutdownInput();
    ReleaseDisplay();
    DisplayMode = -1;
    PartyTurnsFixture::TearDown();
  }
  void FrameTick() {
    hl::AdvanceTime(31);
    DungeonFrame();
  }
};

TEST_F(FrameOverTurns, OneKeyPressRunsTheStepTheMonstersPlanAndTheFirstWalkFrameInOneTick) {
  hl::Input().keys[0xD0] = 0x80;  // down
  FrameTick();
  // 2 (the step begins) -> 3 (the monsters plan) -> 4 (the walk's first frame) -> 5, which hands
  // back 4 and ends the tick.
  EXPECT_EQ(GetSceneState(), 4);
  EXPECT_EQ(C(0).action, 4);
  EXPECT_EQ(C(0).direction, 0);
  EXPECT_EQ(C(0).offsetY, 8);
  hl::Input().keys[0xD0] = 0;
  // Eight ticks a cell walking: the leader is a block further down and the party waits again.
  for (int t = 0; t < 7; ++t) FrameTick();
  EXPECT_EQ(C(0).y, test::kLeaderY + 4);
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(C(0).action, 0);
}

TEST_F(FrameOverTurns, AFallenMemberWithAReserveFadesItInThenTheMonstersTakeTheirPhase) {
  Reserve(3, 3);
  C(1).action = 28;
  ReplaceFallenMember(1);
  ASSERT_NE(NewMemberMask, 0u);
  FrameTick();
  EXPECT_EQ(GetSceneState(), 31);
  int ticks = 1;
  while (GetSceneState() == 31 && ticks < 40) {
    FrameTick();
    ++ticks;
  }
  EXPECT_EQ(NewMemberMask, 0u);
  EXPECT_EQ(ticks, 18);  // the fade-in's 17 steps after the tick that sent the state to 31
  EXPECT_EQ(GetSceneState(), 13);
  bool walks = false;
  for (const FieldPartySlot& f : FieldParty) walks = walks || (f.active && f.character == 3);
  EXPECT_TRUE(walks);
}

}  // namespace
}  // namespace kt
