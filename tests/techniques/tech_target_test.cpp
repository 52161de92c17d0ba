// The technique's target choice on the open floor: the offset of the chosen step, the aim with
// the pointer and the keys, the slide of the view to an area, the member choice by mouse and by
// pad, the gatherers and the prompt lines.
#include "techniques/tech_target.h"

#include <gtest/gtest.h>

#include "battle/monster_data.h"
#include "battle/tactical_frame.h"
#include "tests/techniques/party_tech_fixture.h"

namespace kt::test {
namespace {

// Plays the target choice tick by tick with a set pointer, keys and clicks, and reads the outcome
// from PartyTechState, TechTarget, the mark and cursor sprites and the SP. A test fills a
// technique row, places its monsters, calls StartTech and then ticks; as the first tick cannot
// confirm, many tests spend an empty one first. One step is 64 pixels on the screen and 4 units on
// the map, with the leader at pixel (320, 240). An area choice goes through steps 0 to 3, and SP
// is paid only by the final confirmation.
constexpr int kButton1 = InputButton(1), kButton2 = InputButton(2), kButton3 = InputButton(3);

class TechTargetChoice : public PartyTechFixture {
 protected:
  // The boss number and the event battle flag are globals that some tests set; left as they are,
  // they would change the offsets and gatherers of the next test.
  void TearDown() override {
    MonsterKindSlots[0].number = 0;
    SetEventBattle(0);
    PartyTechFixture::TearDown();
  }
  // The screen point of the step dx, dy from the leader's.
  static void PointAtStep(int dx, int dy) { PointAt(320 + 64 * dx, 240 + 64 * dy); }
  static int StepX(int dx) { return kLeaderX + 4 * dx; }
  static int StepY(int dy) { return kLeaderY + 4 * dy; }
  // A wall on the step: both the block of the step's mark cell and that of its pointer's cell
  // (the choice tests the cell 2 left and 3 up of a unit's).
  static void Wall(int dx, int dy) {
    Block(StepX(dx), StepY(dy), 1);
    Block(StepX(dx) - 2, StepY(dy) - 3, 1);
  }
  // The pointer has to be polled before the range is asked. The limit is in pixels, so 64 allows
  // one step each way, and a call that answers 1 also moves the remembered square.
  static int InRange(int limit) {
    PollMouse();
    return IsInTechRange(limit);
  }
  // Ticks with the camera run as the dungeon frame does, until it no longer scrolls.
  static void SlideTick() {
    // The technique ticks before the camera scrolls, so it sees a finished scroll only in the
    // following tick.
    TechTick();
    UpdateCameraScroll();
  }
};

TEST_F(TechTargetChoice, TheOffsetOfTheChosenStep) {
  struct Case {
    const char* what;
    bool scripted, boss;
    int cx, cy, ax, ay, area;
    int ox, oy;
  };
  // 15 against 22 is 7 to the left: cut toward zero that is one step, -4, and rounded down it is
  // two, -8. In the fixed-area rows the chosen cell (99, 99 or 0, 0) has no part in the result.
  const Case cases[] = {
      {"two steps right, one down", false, false, 30, 22, 22, 18, 0, 8, 4},
      {"left of the origin truncates toward zero", false, false, 15, 18, 22, 18, 0, -4, 0},
      {"the boss battle rounds down", false, true, 15, 18, 22, 18, 0, -8, 0},
      {"the scripted battle's origin", true, false, 17, 13, 25, 21, 0, -8, -8},
      {"the scripted battle left of its origin", true, false, 14, 12, 20, 12, 0, -4, 0},
      {"the boss battle's fixed area", false, true, 99, 99, 22, 18, 1, 16, 4},
      {"the boss battle's fixed area left of the origin", false, true, 0, 0, 15, 13, 2, 24, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both settings are written for each row, so that no row inherits the battle kind of the one
    // before.
    SetEventBattle(c.scripted ? 1 : 0);
    MonsterKindSlots[0].number = c.boss ? kBossMonsterNumber : 0;
    int ox = 0, oy = 0;
    TechAreaOffset(c.cx, c.cy, c.ax, c.ay, c.area, &ox, &oy);
    EXPECT_EQ(ox, c.ox);
    EXPECT_EQ(oy, c.oy);
  }
}

TEST_F(TechTargetChoice, TheFirstTickNeverConfirmsAndTheSecondStrikesTheMonsterUnderThePointer) {
  // After the technique's number come kind, sub-kind, range, area and SP cost: the cost of 7 turns
  // 50 SP into the 43 checked at the end.
  Tech(30, 2, 3, 2, 0, 7);
  Foe(4, StepX(1), StepY(-1));
  ASSERT_EQ(StartTech(0, 30), 1);
  PointAtStep(1, -1);
  // Button 1 and a click come together here, and still nothing is chosen or paid in the first
  // tick.
  TechTick({kButton1}, true);
  EXPECT_EQ(PartyTechState.state, kTechChooseArea);
  EXPECT_EQ(Sp(0), 50);
  EXPECT_EQ(GetSceneState(), 0);
  PointAtStep(1, -1);
  TechTick({kButton1});
  EXPECT_EQ(PartyTechState.state, kTechRunning);
  EXPECT_EQ(PartyTechState.targetCount, 1);
  EXPECT_EQ(PartyTechState.targetKind[0], kTechTargetMonster);
  EXPECT_EQ(PartyTechState.targetIndex[0], 4);
  // The offset is in map units: step (1, -1) times 4.
  EXPECT_EQ(PartyTechState.areaOffsetX, 4);
  EXPECT_EQ(PartyTechState.areaOffsetY, -4);
  EXPECT_EQ(Sp(0), 43);
  EXPECT_EQ(GetSceneState(), 9);
  EXPECT_EQ(MarkCount(), 0);
  EXPECT_FALSE(Shown(kTechCursorAnime));
}

TEST_F(TechTargetChoice, AConfirmOnAnEmptyStepOrAWallOrOutOfRangeIsIgnored) {
  Tech(30, 2, 3, 1, 0);
  Foe(4, StepX(2), StepY(0));  // out of range 1
  Foe(5, StepX(0), StepY(1) + 0);
  Wall(0, 1);  // a monster on a wall step
  ASSERT_EQ(StartTech(0, 30), 1);
  // Spends the tick that cannot confirm; otherwise the first step of the loop would be refused for
  // that reason and not for being empty.
  TechTick();
  for (auto [dx, dy] : {std::pair{1, 0}, {2, 0}, {0, 1}}) {
    SCOPED_TRACE(dx * 10 + dy);
    PointAtStep(dx, dy);
    TechTick({kButton3});
    EXPECT_EQ(PartyTechState.state, kTechChooseArea);
  }
  EXPECT_EQ(Sp(0), 50);
}

TEST_F(TechTargetChoice, ACancelCostsNothingAndTheEndAnswersTwo) {
  Tech(30, 2, 3, 1, 0);
  ASSERT_EQ(StartTech(0, 30), 1);
  TechTick();
  // The third argument is the cancel. It only sets the state; the technique ends in later ticks,
  // when RunToIdle gets the answer 2.
  EXPECT_EQ(TechTick({}, false, true), 0);
  EXPECT_EQ(PartyTechState.state, kTechCancelled);
  EXPECT_EQ(MarkCount(), 0);
  EXPECT_FALSE(Shown(kTechCursorAnime));
  EXPECT_EQ(TechTarget.cursorPlaced, 0);
  EXPECT_EQ(RunToIdle(), 2);
  EXPECT_EQ(Sp(0), 50);
  EXPECT_EQ(GetSceneState(), 0);
}

TEST_F(TechTargetChoice, AnAreaNeedsAMonsterThenTheViewSlidesAndTheAreaMarksFollow) {
  Tech(31, 2, 3, 2, 1, 6);
  Foe(2, StepX(2), StepY(1));
  ASSERT_EQ(StartTech(0, 31), 1);
  TechTick();
  PointAtStep(-2, 0);  // no monster within one step of there
  TechTick({kButton1});
  EXPECT_EQ(PartyTechState.step, 0);
  // The monster stands at step (2, 1), one step below the pointer, so an area of 1 around (2, 0)
  // reaches it although the pointed step is empty.
  PointAtStep(2, 0);
  TechTick({kButton1});
  ASSERT_EQ(PartyTechState.step, 1);
  EXPECT_EQ(PartyTechState.areaOffsetX, 8);
  EXPECT_EQ(PartyTechState.areaOffsetY, 0);
  EXPECT_EQ(MarkCount(), 0);
  EXPECT_TRUE(Shown(kTechCursorAnime));
  EXPECT_EQ(Sp(0), 50);
  TechTick();  // step 1: the slide of 128 pixels begins, and step 2 in the same frame
  EXPECT_EQ(PartyTechState.step, 2);
  // Two steps are 128 pixels and each tick takes off 16, so 112 are left after the first; the
  // cursor moves with the view, at 320 + 112 = 432.
  EXPECT_EQ(TechTarget.slideX, 112);
  ExpectAt(kTechCursorAnime, 432, 240);
  int frames = 0;
  for (int x = 96; x >= 0; x -= 16) {
    UpdateCameraScroll();
    TechTick();
    ++frames;
    EXPECT_EQ(TechTarget.slideX, x);
    ExpectAt(kTechCursorAnime, 320 + x, 240);
    if (PartyTechState.step == 3) break;
  }
  UpdateCameraScroll();
  // Step 3 may come a few ticks after the slide has reached 0, as the camera has to stop first;
  // three more ticks are allowed.
  for (int i = 0; i < 3 && PartyTechState.step == 2; ++i) {
    TechTick();
    UpdateCameraScroll();
  }
  ASSERT_EQ(PartyTechState.step, 3);
  // An area of 1 is a square of 3 x 3 steps. Its marks lie 64 pixels apart around the view's
  // centre, from (256, 176) for the first to (384, 304) for the ninth.
  EXPECT_EQ(MarkCount(), 9);
  ExpectAt(kTechMarkAnime, 256, 176);
  ExpectAt(kTechMarkAnime + 8, 384, 304);
  EXPECT_EQ(PartyTechState.markerX, 320);
  // Step 3 confirms even when the monster has gone meanwhile.
  Monsters[2].active = 0;
  TechTick({kButton1});
  EXPECT_EQ(PartyTechState.state, kTechRunning);
  EXPECT_EQ(PartyTechState.targetCount, 0);
  EXPECT_EQ(Sp(0), 44);
  EXPECT_EQ(MarkCount(), 0);
  EXPECT_EQ(TechTarget.cursorPlaced, 0);
}

TEST_F(TechTargetChoice, RangeZeroCentresTheAreaOnTheActorAndOnlyStepThreeAsks) {
  Tech(32, 2, 3, 0, 1);
  ASSERT_EQ(StartTech(0, 32), 1);
  TechTick();
  // With range 0 there is no step to pick, so the first tick goes on to step 1 without a
  // confirmation.
  EXPECT_EQ(PartyTechState.step, 1);
  for (int i = 0; i < 4 && PartyTechState.step != 3; ++i) SlideTick();
  ASSERT_EQ(PartyTechState.step, 3);
  EXPECT_EQ(MarkCount(), 9);
  TechTick({}, false, true);
  EXPECT_EQ(PartyTechState.state, kTechCancelled);
  EXPECT_EQ(MarkCount(), 0);
  EXPECT_EQ(RunToIdle(), 2);
  EXPECT_EQ(Sp(0), 50);
}

TEST_F(TechTargetChoice, KeysMoveTheCursorAStepClampWithinTheRangeAndRefuseAWall) {
  Tech(30, 2, 3, 1, 0);
  Block(StepX(-1) - 2, StepY(0) - 3, 1);  // the block the keys test left of the pointer's cell
  ASSERT_EQ(StartTech(0, 30), 1);
  TechTick();
  ExpectAt(kTechCursorAnime, 320, 240);
  TechTick({kInputRight});
  ExpectAt(kTechCursorAnime, 384, 240);
  // A key moves the pointer along with the cursor; if it stayed behind, the next poll would read
  // the old square.
  EXPECT_EQ(hl::Input().mouseX, 384);
  EXPECT_EQ(hl::Input().mouseY, 240);
  TechTick({kInputRight});  // clamped at the range's edge
  ExpectAt(kTechCursorAnime, 384, 240);
  // Back to the actor's step, so that the next key starts from (320, 240) and not from the clamped
  // square.
  PointAtStep(0, 0);
  TechTick({kInputDown});
  ExpectAt(kTechCursorAnime, 320, 304);
  EXPECT_EQ(hl::Input().mouseY, 304);
  PointAtStep(0, 0);
  TechTick({kInputLeft});  // a wall left of the actor's step
  ExpectAt(kTechCursorAnime, 320, 240);
  EXPECT_EQ(hl::Input().mouseX, 320);
}

TEST_F(TechTargetChoice, ThePointerOutsideTheRangeKeepsTheLastSquare) {
  Tech(30, 2, 3, 1, 0);
  ASSERT_EQ(StartTech(0, 30), 1);
  TechTick();
  PointAtStep(1, 1);
  TechTick();
  ExpectAt(kTechCursorAnime, 384, 304);
  EXPECT_EQ(InRange(64), 1);
  PointAt(600, 100);
  EXPECT_EQ(InRange(64), 0);
  // The remembered square is kept by its top left corner, 32 pixels left of and above the cursor:
  // 384 - 32 and 304 - 32.
  EXPECT_EQ(TechTarget.lastSquareX, 352);
  EXPECT_EQ(TechTarget.lastSquareY, 272);
  ExpectAt(kTechCursorAnime, 384, 304);
  // The actor's own step is within the range, so only the wall can refuse it.
  Wall(0, 0);
  PointAtStep(0, 0);
  EXPECT_EQ(InRange(64), 0);  // a wall
  ExpectAt(kTechCursorAnime, 384, 304);
}

TEST_F(TechTargetChoice, TheMemberChoiceByMouseShowsThePromptAndAClickPaysOnlyThen) {
  Tech(62, 3, 0, 0, 0, 9);
  ASSERT_EQ(StartTech(0, 62), 1);
  int x = 0, y = 0;
  GetCharScreenPos(1, &x, &y);
  PointAt(x, y - 8);
  TechTick();
  EXPECT_EQ(IsTechPromptShown(), 1);
  EXPECT_EQ(PartyTechState.markerX, x);
  EXPECT_EQ(PartyTechState.markerY, y);
  EXPECT_EQ(Sp(0), 50);
  PointAt(x, y - 8);
  TechTick({}, true);
  EXPECT_EQ(PartyTechState.state, kTechRunning);
  EXPECT_EQ(PartyTechState.targetIndex[0], 1);
  EXPECT_EQ(Sp(0), 41);
  EXPECT_EQ(GetSceneState(), 9);
}

TEST_F(TechTargetChoice, TheMemberChoiceByPadStepsConfirmsAndCancels) {
  Tech(9, 3, 0, 0, 0, 4);
  PointAt(620, 20);  // over nobody
  ASSERT_EQ(StartTech(0, 9), 1);
  TechTick({kButton1});  // nothing chosen yet
  EXPECT_EQ(PartyTechState.state, kTechChooseMember);
  TechTick({kInputRight});
  // The choice starts at -1, so the first press right gives member 0; with three members the next
  // ones give 1, 2 and 0 again, and left from 0 goes to 2.
  EXPECT_EQ(TechTarget.memberChoice, 0);
  TechTick({kInputRight});
  TechTick({kInputRight});
  TechTick({kInputRight});  // wraps
  EXPECT_EQ(TechTarget.memberChoice, 0);
  TechTick({kInputLeft});
  EXPECT_EQ(TechTarget.memberChoice, 2);
  EXPECT_EQ(IsTechPromptShown(), 1);
  TechTick({kButton3});
  EXPECT_EQ(PartyTechState.state, kTechRunning);
  EXPECT_EQ(PartyTechState.targetIndex[0], 2);
  EXPECT_EQ(Sp(0), 46);
  AbortTech();
  ASSERT_EQ(StartTech(1, 9), 1);
  TechTick({kButton2});
  EXPECT_EQ(PartyTechState.state, kTechCancelled);
  EXPECT_EQ(Sp(1), 50);
}

TEST_F(TechTargetChoice, ASecondMemberChoiceStartsWithNobodyChosen) {
  Tech(9, 3, 0, 0, 0, 4);
  PointAt(620, 20);  // over nobody
  ASSERT_EQ(StartTech(0, 9), 1);
  TechTick({kInputRight});
  TechTick({kInputRight});
  ASSERT_EQ(TechTarget.memberChoice, 1);
  TechTick({kButton1});
  ASSERT_EQ(PartyTechState.state, kTechRunning);
  AbortTech();
  ASSERT_EQ(StartTech(0, 9), 1);
  // StartTech clears the choice. Member 1 from the first use would otherwise be confirmed by the
  // button below, and a second payment would leave 42 SP instead of 46.
  EXPECT_EQ(TechTarget.memberChoice, -1);
  TechTick({kButton1});
  EXPECT_EQ(PartyTechState.state, kTechChooseMember);
  EXPECT_EQ(IsTechPromptShown(), 0);
  EXPECT_EQ(Sp(0), 46);
}

TEST_F(TechTargetChoice, AKindThreeTechniqueWithAnAreaCanOnlyBeCancelled) {
  Tech(15, 3, 0, 0, 1);
  ASSERT_EQ(StartTech(0, 15), 1);
  int x = 0, y = 0;
  GetCharScreenPos(2, &x, &y);
  PointAt(x, y - 8);
  TechTick({kButton1}, true);
  // The second tick shows that the refusal is not just the rule of the first tick.
  TechTick({kButton1}, true);
  EXPECT_EQ(PartyTechState.state, kTechChooseMember);
  TechTick({}, false, true);
  EXPECT_EQ(PartyTechState.state, kTechCancelled);
}

TEST_F(TechTargetChoice, AnOrdinaryMonsterIsListedOnceInRowOrder) {
  Foe(3, StepX(1), StepY(1));
  Foe(1, StepX(-1), StepY(1));
  Foe(2, StepX(0), StepY(-1));
  EXPECT_EQ(GatherMonstersInSquare(kLeaderX, kLeaderY, 1), 3);
  // The upper row comes first, then each row from left to right: monster 2 above the leader, then
  // 1 and 3 below. The slot after the last find holds the kind 0xFF.
  EXPECT_EQ(PartyTechState.targetIndex[0], 2);
  EXPECT_EQ(PartyTechState.targetIndex[1], 1);
  EXPECT_EQ(PartyTechState.targetIndex[2], 3);
  EXPECT_EQ(PartyTechState.targetKind[2], kTechTargetMonster);
  EXPECT_EQ(PartyTechState.targetKind[3], 0xFF);
  EXPECT_EQ(GatherPartyInSquare(kLeaderX, kLeaderY, 1), 2);
  // The party gatherer writes over the monsters' list, starting again at entry 0.
  EXPECT_EQ(PartyTechState.targetKind[0], kTechTargetMember);
  EXPECT_EQ(PartyTechState.targetIndex[1], 1);
}

TEST_F(TechTargetChoice, TheBossIsListedPerCoveredCellAndThe33rdFindIsDropped) {
  MonsterKindSlots[0].number = kBossMonsterNumber;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -4; dx <= 4; ++dx) Block(StepX(dx), StepY(dy), 0x80);
  // The blocks marked 0x80 cover 9 x 7 steps. The square of one step finds 9 of them and lists the
  // boss for each; the wider search finds more than the list holds and stops at kMaxTechTargets,
  // each entry being monster 0.
  EXPECT_EQ(GatherMonstersInSquare(kLeaderX, kLeaderY, 1), 9);
  EXPECT_EQ(GatherMonstersNearCell(kLeaderX, kLeaderY), kMaxTechTargets);
  for (int i = 0; i < kMaxTechTargets; ++i) EXPECT_EQ(PartyTechState.targetIndex[i], 0) << i;
}

}  // namespace
}  // namespace kt::test
