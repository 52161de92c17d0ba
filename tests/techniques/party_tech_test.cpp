// The party technique engine: the check and start of a technique, the per-tick order, the end
// and the abort.
#include "techniques/party_tech.h"

#include <gtest/gtest.h>

#include "battle/tactical_frame.h"
#include "engine/bmp.h"
#include "game/status.h"
#include "maps/field_mode.h"
#include "menus/menu_window.h"
#include "techniques/cut_ins.h"
#include "tests/techniques/party_tech_fixture.h"

namespace kt::test {
namespace {

class PartyTech : public PartyTechFixture {};

// The mask bit is the weapon type minus 7: type 7 tests bit 0, type 22 tests bit 15, and types 6
// and 23 fall outside the 16 bits and are refused even with a full mask. Record 3 costs 5, so 5 SP
// is just enough and 4 is not.
TEST_F(PartyTech, CanUseTechChecksTheWeaponKindTheSpAndMemoryLoss) {
  struct Case {
    const char* what;
    int weaponType;
    uint16_t mask;
    int sp;
    bool memoryLoss;
    int character;
    int want;
  };
  const Case cases[] = {
      {"type 7 with bit 0", 7, 0x0001, 5, false, 0, 1},
      {"type 7 without bit 0", 7, 0xFFFE, 50, false, 0, 0},
      {"type 6, below the mask", 6, 0xFFFF, 50, false, 0, 0},
      {"type 22 with bit 15", 22, 0x8000, 50, false, 0, 1},
      {"type 23, past the mask", 23, 0xFFFF, 50, false, 0, 0},
      {"no weapon", 0, 0xFFFF, 50, false, 0, 0},
      {"SP one short", 7, 0xFFFF, 4, false, 0, 0},
      {"status 205", 7, 0xFFFF, 50, true, 0, 0},
      {"a character not present", 7, 0xFFFF, 50, false, 6, 0},
      {"a character past the table", 7, 0xFFFF, 50, false, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Weapon(kSword, static_cast<uint32_t>(c.weaponType), 1, 0);
    // Type 0 stands for an empty hand here, so the slot gets -1 instead of the sword.
    C(0).equipment[kWeaponSlot] = c.weaponType ? kSword : -1;
    C(0).stats.sp = static_cast<int16_t>(c.sp);
    SetStatus(kWhoCharacter, 0, 205, c.memoryLoss ? 1 : 0, 0);
    TechTable[3].weaponKinds = c.mask;
    EXPECT_EQ(CanUseTech(c.character, 3), c.want);
  }
}

TEST_F(PartyTech, TechniqueEightySevenRunsTheDrawnTechniqueAndPaysItsCost) {
  // Records 81 to 85 cost 11 to 15, all different, so the SP paid tells which one was charged.
  for (int n = 81; n <= 85; ++n) Tech(n, 4, 0, 0, 0, n - 70);
  Tech(87, 4, 0, 0, 0, 2);
  // The scripted draw of 3 out of 5 picks 81 + 3 = 84. The actor pays that record's 14 SP, not the
  // 2 of record 87.
  Script({3});
  ASSERT_EQ(StartTech(0, 87), 1);
  EXPECT_EQ(draws, (std::vector<int>{5}));
  EXPECT_EQ(GetTechId(), 84);
  EXPECT_EQ(PartyTechState.tech, &TechTable[84]);
  EXPECT_EQ(IsTechRunning(), kTechRunning);
  EXPECT_EQ(Sp(0), 50 - 14);
  EXPECT_EQ(GetSceneState(), 9);
}

TEST_F(PartyTech, FirstStatesByKindAndTheirPayment) {
  struct Case {
    const char* what;
    int kind, subKind, range, special;
    int state;
    int sp;
    int scene;
  };
  // Kinds that run at once pay at the start, 50 - 5 = 45, and move the scene to 9. A state that
  // still waits for a choice leaves SP and scene alone. The special kinds 1 and 7 are accepted by
  // StartTech yet land in the cancelled state, also unpaid.
  const Case cases[] = {
      {"kind 1 on the actor", 1, 0, 0, 0, kTechRunning, 45, 9},
      {"kind 2 sub-kind 2, range 2: no marks", 2, 2, 2, 0, kTechRunning, 45, 9},
      {"kind 2 sub-kind 3: the area choice", 2, 3, 1, 0, kTechChooseArea, 50, 0},
      {"special kind 2 sub-kind 3", 2, 3, 1, 1, kTechChooseAreaSpecial, 50, 0},
      {"kind 2 sub-kind 4 gathers and runs", 2, 4, 0, 0, kTechRunning, 45, 9},
      {"kind 3: the member choice, paid later", 3, 0, 0, 0, kTechChooseMember, 50, 0},
      {"special kind 3", 3, 0, 0, 1, kTechChooseMemberSpecial, 50, 0},
      {"kinds 4-7", 6, 0, 0, 0, kTechRunning, 45, 9},
      {"special kind 1 ends at once", 1, 0, 0, 1, kTechCancelled, 50, 0},
      {"special kind 7 ends at once", 7, 0, 0, 1, kTechCancelled, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case leaves its technique in progress, and a start is refused while one is.
    AbortTech();
    SetSceneState(0);
    C(0).stats.sp = 50;
    Tech(20, c.kind, c.subKind, c.range).special = static_cast<uint8_t>(c.special);
    ASSERT_EQ(StartTech(0, 20), 1);
    EXPECT_EQ(PartyTechState.state, c.state);
    EXPECT_EQ(Sp(0), c.sp);
    EXPECT_EQ(GetSceneState(), c.scene);
    if (c.subKind == 2) {
      EXPECT_EQ(MarkCount(), 0);
      EXPECT_FALSE(Shown(kTechCursorAnime));
    }
  }
}

// The target is stored as a kind plus a walking slot. Entries past targetCount hold 0xFF and -1,
// and the phase stays -1 until the ticks begin.
TEST_F(PartyTech, KindOneTargetsTheActorsWalkingSlot) {
  ASSERT_EQ(StartTech(1, 4), 1);
  EXPECT_EQ(PartyTechState.targetCount, 1);
  EXPECT_EQ(PartyTechState.targetKind[0], kTechTargetMember);
  EXPECT_EQ(PartyTechState.targetIndex[0], 1);
  EXPECT_EQ(PartyTechState.targetKind[1], 0xFF);
  EXPECT_EQ(PartyTechState.targetIndex[1], -1);
  EXPECT_EQ(PartyTechState.actor, 1);
  EXPECT_EQ(PartyTechState.phase, -1);
  EXPECT_EQ(GetTechActorAnime(), -1);
}

TEST_F(PartyTech, RangeMarksOnlyOnFreeStepsInRowOrder) {
  // Range 1 covers 3 x 3 steps around the actor, nine in all; the two walls below leave seven
  // marks.
  Tech(30, 2, 3, 1, 0);
  Block(kLeaderX + 4, kLeaderY, 1);      // the step right of the actor is a wall
  Block(kLeaderX - 4, kLeaderY - 4, 1);  // and the one up and left
  ASSERT_EQ(StartTech(0, 30), 1);
  ASSERT_EQ(MarkCount(), 7);
  // dy outer, dx inner, the walls skipped.
  const int want[7][2] = {{320, 176}, {384, 176}, {256, 240}, {320, 240}, {256, 304}, {320, 304}, {384, 304}};
  // Mark ids run on without gaps, so a skipped wall shifts the later marks down by one id. A step
  // is 4 cells or 64 pixels: the actor stands at 320, 240 and the blocked right-hand step would
  // have been 384, 240.
  for (int i = 0; i < 7; ++i) ExpectAt(kTechMarkAnime + i, want[i][0], want[i][1]);
  ExpectAt(kTechCursorAnime, 320, 240);
  EXPECT_EQ(SPR_GetSpriteAnimeLayer(kTechCursorAnime), 129);
  EXPECT_EQ(SPR_GetSpriteAnimeNo(kTechMarkAnime), 0);
  EXPECT_EQ(SPR_GetSpriteAnimeNo(kTechCursorAnime), 1);
}

TEST_F(PartyTech, ARangeAboveTwoPlacesNoMarkPastTheReservedIds) {
  Tech(30, 2, 3, 3, 0);
  // MarkCount looks at the reserved ids alone and could not see an overrun. This sprite stands
  // past them, and moving it would give one away: range 3 spans 7 x 7 = 49 steps, but 25 marks are
  // the limit.
  SPR_SetSpriteAnime(604, 0, 0, kCommonMarksSlot, 0);
  ASSERT_EQ(StartTech(0, 30), 1);
  EXPECT_EQ(MarkCount(), 25);
  ExpectAt(604, 0, 0);
}

TEST_F(PartyTech, RefusalsLeaveEverythingAsItWas) {
  struct Case {
    const char* what;
    int character, technique;
    void (*setup)();
  };
  // Each setup spoils one thing. Character 4 gets a weapon and 50 SP so that not walking is the
  // one reason left, and the draw of 2 sends technique 87 to record 83, which shows that the drawn
  // record is checked as well.
  const Case cases[] = {
      {"a number past the records read", 0, 40, [] { TechCount = 40; }},
      {"technique 200", 0, 200, [] {}},
      {"kind 9", 0, 5, [] { TechTable[5].kind = 9; }},
      {"kind 0", 0, 5, [] { TechTable[5].kind = 0; }},
      {"kind 2 sub-kind 7", 0, 5, [] { Tech(5, 2, 7); }},
      {"kind 2 sub-kind 1", 0, 5, [] { Tech(5, 2, 1); }},
      {"a special kind 2 sub-kind 2", 0, 5, [] { Tech(5, 2, 2).special = 1; }},
      {"an actor who does not walk", 4, 5, [] { Reserve(3, 4); C(4).equipment[kWeaponSlot] = kSword; C(4).stats.sp = 50; }},
      {"87 drawing a bad record", 0, 87, [] { platform::ScriptRandomMod({2}); TechTable[83].kind = 8; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the record count and the records changed by the case before.
    TechCount = kMaxTechRecords;
    for (int n = 0; n < kMaxTechRecords; ++n) Tech(n, 1);
    SetSceneState(0);
    c.setup();
    testing::internal::CaptureStderr();
    EXPECT_EQ(StartTech(c.character, c.technique), 0);
    // Stderr is captured for every case, but the report is required for character 0 alone: when
    // the actor is the reason, the record has no fault to report.
    const std::string reports = testing::internal::GetCapturedStderr();
    // a fault of the record is reported against the table file
    if (c.character == 0) { EXPECT_NE(reports.find("DAT\\Tech.dat: technique "), std::string::npos) << reports; }
    EXPECT_EQ(IsTechRunning(), 0);
    EXPECT_EQ(Sp(0), 50);
    EXPECT_EQ(GetSceneState(), 0);
  }
}

TEST_F(PartyTech, ASecondStartWhileOneRunsIsRefused) {
  ASSERT_EQ(StartTech(0, 4), 1);
  // The refused character pays nothing, and the technique in progress keeps its actor.
  EXPECT_EQ(StartTech(1, 4), 0);
  EXPECT_EQ(PartyTechState.actor, 0);
  EXPECT_EQ(Sp(1), 50);
}

}  // namespace
}  // namespace kt::test

namespace kt::test {
namespace {

// A technique that stays running: started as kind 2 sub-kind 2, then given a sub-kind that no
// routine has, so the ticks show the engine's own work.
class PartyTechTicks : public PartyTechFixture {
 protected:
  void SetUp() override {
    PartyTechFixture::SetUp();
    Tech(50, 2, 2);
    ASSERT_EQ(StartTech(0, 50), 1);
    // The change comes after the start because the state holds a pointer to the table record, so
    // the technique in progress sees it at once. StartTech itself refuses sub-kinds it does not
    // know, such as 7.
    TechTable[50].subKind = 9;
  }
};

// A phase request is taken at the start of the following tick, so tick 1 still runs with phase -1
// and leaves a request for 0. phaseFrame goes up after the phase has run and restarts with each
// phase, while frameCounter counts every tick.
TEST_F(PartyTechTicks, TheFirstFrameRunsWithPhaseMinusOneThenPhaseZero) {
  TechTick();
  EXPECT_EQ(PartyTechState.phase, -1);
  EXPECT_EQ(PartyTechState.phaseRequestPending, 1);
  EXPECT_EQ(PartyTechState.requestedPhase, 0);
  TechTick();
  EXPECT_EQ(PartyTechState.phase, 0);
  EXPECT_EQ(PartyTechState.phaseFrame, 1);  // phase 0 ran with phaseFrame 0
  EXPECT_EQ(PartyTechState.phaseRequestPending, 0);
  TechTick();
  EXPECT_EQ(PartyTechState.phaseFrame, 2);
  EXPECT_EQ(PartyTechState.frameCounter, 3);
}

TEST_F(PartyTechTicks, TheLaterOfTwoRequestsWinsAndPhaseFrameWraps) {
  TechTick();
  TechTick();
  GoToTechPhase(4);
  GoToTechPhase(2);
  TechTick();
  EXPECT_EQ(PartyTechState.phase, 2);
  EXPECT_EQ(PartyTechState.phaseFrame, 1);
  // The counter is a byte: 255 goes to 0 without a change of phase, so a phase that lasts longer
  // than 256 ticks meets frame 0 again.
  PartyTechState.phaseFrame = 255;
  TechTick();
  EXPECT_EQ(PartyTechState.phaseFrame, 0);
  EXPECT_EQ(PartyTechState.phase, 2);
}

TEST_F(PartyTechTicks, TakenAsTheActionTheActorTurnsPlainOrSpecial) {
  C(0).action = kTechActionTaken;
  TechTick();
  EXPECT_EQ(C(0).action, kTechActionPlain);
  C(0).action = kTechActionTaken;
  // The special flag is read from the record during the tick, so changing it between ticks changes
  // the action chosen.
  TechTable[50].special = 1;
  TechTick();
  EXPECT_EQ(C(0).action, kTechActionSpecial);
  C(0).action = 5;  // any other state stays
  TechTick();
  EXPECT_EQ(C(0).action, 5);
}

TEST_F(PartyTechTicks, WaitingForHitsEndsWithoutTargets) {
  PartyTechState.state = kTechWaitHits;
  // A leftover step of 3 must go back to 0, because EndTech counts its own stages in the same
  // field and has to begin with the first.
  PartyTechState.step = 3;
  PartyTechState.targetCount = 0;
  TechTick();
  EXPECT_EQ(PartyTechState.state, kTechDone);
  EXPECT_EQ(PartyTechState.step, 0);
}

TEST_F(PartyTech, ASubKindTwoRoutineWaitsForTheHitsAndTheTurnCodeWindsItUp) {
  Tech(51, 2, 2);
  ASSERT_EQ(StartTech(0, 51), 1);
  // The limit of 400 keeps a technique that never finishes from hanging the run; the check below
  // then fails instead.
  for (int i = 0; i < 400 && PartyTechState.state != kTechDone; ++i) TechTick();  // the weapon attack
  EXPECT_EQ(PartyTechState.state, kTechDone);
  EXPECT_EQ(C(0).action, kTechActionFinished);
  // With no area offset there is no scroll to wait for, so three calls are enough: two answer 0
  // and the third answers 1 and clears the actor's action.
  EXPECT_EQ(EndTech(), 0);
  EXPECT_EQ(EndTech(), 0);
  EXPECT_EQ(EndTech(), 1);
  EXPECT_EQ(IsTechRunning(), 0);
  EXPECT_EQ(C(0).action, 0);
}

TEST_F(PartyTech, ASpecialKindOneIsWoundUpByTheTicksWithNothingSpent) {
  Tech(52, 1).special = 1;
  SetLifeBarsVisible(1);
  ASSERT_EQ(StartTech(0, 52), 1);
  // A cancelled technique needs no EndTech: UpdateTech winds it up itself and answers 2 on the
  // third tick, which tells it apart from the 1 of a normal end.
  EXPECT_EQ(TechTick(), 0);
  EXPECT_EQ(TechTick(), 0);
  EXPECT_EQ(TechTick(), 2);
  EXPECT_EQ(IsTechRunning(), 0);
  EXPECT_EQ(Sp(0), 50);
  EXPECT_EQ(GetSceneState(), 0);
  // The bars the cut-in never hid stay shown.
  EXPECT_EQ(IsMenuWindowOpen(kLifeBarMenu), 1u);
}

TEST_F(PartyTech, TheEndScrollsTheViewBackAndFreesEverySlotAndSprite) {
  Tech(53, 4, 0, 0, 2);
  ASSERT_EQ(StartTech(0, 53), 1);
  // The view is off by 8 and -4 cells. At 16 pixels a cell, the scroll back must be -128 and 64.
  PartyTechState.areaOffsetX = 8;
  PartyTechState.areaOffsetY = -4;
  // A minimal animation with one pattern and one entry, enough for the two slots to count as
  // loaded and for sprites to be shown from them.
  const Bytes one = [] {
    MsaWriter w;
    w.AddImage("none.bmp");
    w.AddPattern({MsaPart(8, 8, 4, 4)});
    w.AddAnime({MsaShow(0, 4)});
    return w.Build();
  }();
  LoadAnimes(1, one, kTechFirstGraphic);
  LoadAnimes(kTechTargetSlot, one, kTechFirstGraphic + 1);
  SPR_SetSpriteAnime(228, 10, 10, kTechTargetSlot, 0);
  SPR_SetSpriteAnime(354, 10, 10, kTechTargetSlot, 0);
  SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + 3, 200);
  // The picture, layout and prompt are set by hand after the start, so that the end has something
  // of each to release.
  AllocImage16(4, 4, &TechCutIn.picture);
  TechCutIn.layout = 2;
  TechTarget.promptShown = 1;
  for (int i = 0; i < 20 && PartyTechState.state != kTechDone; ++i) TechTick();  // the routine: state 16
  ASSERT_EQ(PartyTechState.state, kTechDone);
  // Cleared first, so that the active camera seen next is the work of EndTech.
  DungeonView.cameraActive = 0;
  EXPECT_EQ(EndTech(), 0);
  EXPECT_EQ(DungeonView.cameraActive, 1u);
  EXPECT_EQ(DungeonView.cameraDx, -128);
  EXPECT_EQ(DungeonView.cameraDy, 64);
  EXPECT_EQ(EndTech(), 0);  // still scrolling
  EXPECT_EQ(PartyTechState.step, 1);
  // Nothing in this case advances the camera, so clearing the flag plays the part of a finished
  // scroll. Until then EndTech stays at step 1 and answers 0.
  DungeonView.cameraActive = 0;
  EXPECT_EQ(EndTech(), 0);
  EXPECT_EQ(PartyTechState.step, 2);
  EXPECT_EQ(EndTech(), 1);
  EXPECT_EQ(IsTechRunning(), 0);
  EXPECT_EQ(Animes[1].animeCount, 0);
  EXPECT_EQ(Animes[kTechTargetSlot].animeCount, 0);
  EXPECT_FALSE(Shown(228));
  EXPECT_FALSE(Shown(354));
  EXPECT_EQ(TechCutIn.picture.pixels, nullptr);
  EXPECT_EQ(TechCutIn.layout, 0);
  EXPECT_EQ(IsTechPromptShown(), 0);
  // The cut-in machine is left at rest with step 0 pending, ready for the next technique.
  EXPECT_EQ(PartyTechState.cutInStep, -1);
  EXPECT_EQ(PartyTechState.cutInFrames, -2);
  EXPECT_EQ(PartyTechState.pendingCutInStep, 0);
  EXPECT_EQ(EndTech(), 0);  // idle: nothing more to answer
}

TEST_F(PartyTech, AbortEndsAChoiceAtOnceWithItsMarks) {
  Tech(54, 2, 3, 2);
  ASSERT_EQ(StartTech(1, 54), 1);
  ASSERT_GT(MarkCount(), 0);
  // Set by hand to show that the abort also clears the actor's action. The SP is still 50 because
  // an area choice has not been paid for yet.
  C(1).action = kTechActionTaken;
  AbortTech();
  EXPECT_EQ(IsTechRunning(), 0);
  EXPECT_EQ(MarkCount(), 0);
  EXPECT_FALSE(Shown(kTechCursorAnime));
  EXPECT_EQ(C(1).action, 0);
  EXPECT_EQ(Sp(1), 50);
  EXPECT_EQ(EndTech(), 0);
}

// Taking a pending step copies it to cutInStep, restarts the frame count and sets the pending
// value to -1, which means none. After a reset the first take therefore enters step 0.
TEST_F(PartyTech, TheSubStepMachine) {
  ResetTechSubStep();
  TakeTechSubStep();
  EXPECT_EQ(PartyTechState.cutInStep, 0);
  EXPECT_EQ(PartyTechState.cutInFrames, 0);
  EXPECT_EQ(PartyTechState.pendingCutInStep, -1);
  // With nothing pending, a take must leave this count as it is; a machine that restarted on each
  // call would put it back to 0.
  PartyTechState.cutInFrames = 7;
  TakeTechSubStep();  // nothing pending
  EXPECT_EQ(PartyTechState.cutInStep, 0);
  EXPECT_EQ(PartyTechState.cutInFrames, 7);
  PartyTechState.pendingCutInStep = 3;
  TakeTechSubStep();
  EXPECT_EQ(PartyTechState.cutInStep, 3);
  EXPECT_EQ(PartyTechState.cutInFrames, 0);
}

}  // namespace
}  // namespace kt::test
