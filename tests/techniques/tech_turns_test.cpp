// A technique taken as the acting member's action by the turn code: scene states 9 and 10 on
// the open floor, the technique's ticks run after the scene states as the tactical frame does.
#include <gtest/gtest.h>

#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/sprite_anime.h"
#include "game/status.h"
#include "tests/techniques/party_tech_fixture.h"

namespace kt::test {
namespace {

class TechTurns : public PartyTechFixture {
 protected:
  // One tactical tick: the scene states, then the technique.
  static void FrameTick(std::initializer_list<int> pressed = {}) {
    Tick();
    TechTick(pressed);
  }
};

TEST_F(TechTurns, AGuardOverAMemberIsTheActionAndBecomesStanceBitFour) {
  Tech(9, 3, 0, 0, 0, 4);
  SetActingMember(0);
  PointAt(620, 20);
  ASSERT_EQ(StartTech(0, 9), 1);
  TechTick({kInputRight});
  TechTick({kInputRight});
  TechTick({InputButton(1)});  // member 1 chosen: paid, and scene state 9
  ASSERT_EQ(GetSceneState(), 9);
  EXPECT_EQ(Sp(0), 46);
  Tick();  // the turn code takes the technique as the action
  EXPECT_EQ(GetSceneState(), 10);
  EXPECT_EQ(AttackKind, kAttackTech);
  EXPECT_EQ(C(0).action, kTechActionTaken);
  // The routine: the guard set on the actor, the technique done.
  for (int i = 0; i < 20 && PartyTechState.state != kTechDone; ++i) TechTick();
  EXPECT_EQ(C(1).action, kTechActionFinished);  // the chosen member's
  EXPECT_NE(GetStatus(kWhoCharacter, 0, 9), 0);
  int ticks = 0;
  while (IsTechRunning() && ticks < 10) {
    FrameTick();
    ++ticks;
  }
  EXPECT_EQ(IsTechRunning(), 0);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, 9), 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, kStatusStance) & (1 << 4), 1 << 4);
  EXPECT_EQ(ActedFlags[0], 1u);
  EXPECT_EQ(GetActingMember(), 1);
  EXPECT_EQ(C(0).action, 0);
}

TEST_F(TechTurns, ACancelledChoiceLeavesTheMemberToAct) {
  Tech(9, 3, 0, 0, 0, 4);
  SetActingMember(0);
  ASSERT_EQ(StartTech(0, 9), 1);
  TechTick({InputButton(2)});
  for (int i = 0; i < 4 && IsTechRunning(); ++i) FrameTick();
  EXPECT_EQ(IsTechRunning(), 0);
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(ActedFlags[0], 0u);
  EXPECT_EQ(GetActingMember(), 0);
  EXPECT_EQ(Sp(0), 50);
}

TEST_F(TechTurns, TheActorShowsItsTechniqueAnimationInTheForcedPose) {
  MsaWriter w;
  w.AddImage("none.bmp");
  w.AddPattern({MsaPart(8, 8, 4, 4)});
  for (int a = 0; a < 8; ++a) w.AddAnime({MsaShow(0, 4), MsaShow(0, 4)});
  LoadAnimes(1, w.Build(), kTechFirstGraphic);
  Tech(50, 2, 2);
  ASSERT_EQ(StartTech(0, 50), 1);
  TechTable[50].subKind = 9;  // no routine: the technique stays running
  PartyTechState.forcedActorAnime = 5;
  C(0).action = kTechActionTaken;
  TechTick();
  ASSERT_EQ(C(0).action, kTechActionPlain);
  UpdatePartySprites();
  EXPECT_EQ(SprAnimes[0].dataSlot, 1);
  EXPECT_EQ(SPR_GetSpriteAnimeNo(0), 5);
  PartyTechState.forcedActorAnime = -1;  // none: the facing
  UpdatePartySprites();
  EXPECT_EQ(SPR_GetSpriteAnimeNo(0), C(0).direction & 7);
}

}  // namespace
}  // namespace kt::test
