/*
 * Drives the monster technique engine tick by tick and compares the global MonsterTechState, the
 * monster table and the screen tint with expected values. A technique goes from StartMonsterTech
 * through repeated UpdateMonsterTech calls, which take the requested step and run the sequence,
 * until EndMonsterTech answers 1 and leaves the engine idle. The poll is part of the life cycle: a
 * technique whose last step is over still holds its user until that answer. The state is global,
 * so the fixture resets it around each case.
 */
#include "techniques/monster_tech.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/popups.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "tests/battle/combat_fixture.h"

namespace kt::test {
namespace {

// Monsters of kind slot 0 on the open floor beside the three walking members, with the engine
// idle and no weapon attack in flight.
class MonsterTechEngine : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    ResetMonsterTech();
    ClearNumberPopups();
    SetPopupActive(0);
    // Slot 0 gets a number other than the boss's; the dispatch case relies on this when it
    // compares monster 0 with a boss in slot 1.
    MonsterKindSlots[0].number = 3;
    SetMaxMonsters(8);
    SetMonsterCount(0);
  }
  void TearDown() override {
    ResetMonsterTech();
    SetPopupActive(0);
    SetScreenTint(100, 100, 100);
    for (MonsterTech& t : MonsterTechs) t = {};
    MonsterTechCount = 0;
    CombatFixture::TearDown();
  }
  // Runs the engine until the technique has finished and been polled: the ticks taken, -1 when
  // it never ends within n.
  static int RunToEnd(int n = 100) {
    for (int f = 1; f <= n; ++f) {
      // The update comes before the poll, so the answer counts updates from 1. A plain technique
      // asks for its end on tick 1 and takes it on tick 2, which gives 2.
      UpdateMonsterTech();
      if (EndMonsterTech()) return f;
    }
    return -1;
  }
};

TEST_F(MonsterTechEngine, StartTakesTheUsersCellAndTheWalkingParty) {
  Foe(3, 40, 32);
  CharacterTable[5] = {};
  // Character 5 walks in slot 2, so the snapshot must read 0, 1, 5; slot numbers stored by mistake
  // would read 0, 1, 2.
  Place(2, 5, kLeaderX, kLeaderY + 8);
  StartMonsterTech(3, 41);
  const MonsterTechStateRecord& t = MonsterTechState;
  EXPECT_EQ(IsMonsterTechRunning(), 1);
  EXPECT_EQ(t.number, 41);
  EXPECT_EQ(t.user, 3);
  EXPECT_EQ(t.userX, 40);
  EXPECT_EQ(t.userY, 32);
  EXPECT_EQ(t.partySnapshot[0], 0);
  EXPECT_EQ(t.partySnapshot[1], 1);
  EXPECT_EQ(t.partySnapshot[2], 5);
  EXPECT_EQ(t.targetCount, 0);
  for (int32_t e : t.targets) EXPECT_EQ(e, -1);

  // A second start while one runs changes nothing.
  Foe(4, 8, 8);
  StartMonsterTech(4, 50);
  EXPECT_EQ(t.number, 41);
  EXPECT_EQ(t.user, 3);
}

TEST_F(MonsterTechEngine, AUserOutsideTheMonsterTableStartsNothing) {
  // -1 and 32 are the nearest values outside the table. An idle engine must not report an end
  // either, so RunToEnd uses up its ticks and gives -1.
  for (int user : {-1, 32, 40}) {
    SCOPED_TRACE(user);
    StartMonsterTech(user, 41);
    EXPECT_EQ(IsMonsterTechRunning(), 0);
    EXPECT_EQ(MonsterTechState.user, -1);
    EXPECT_EQ(RunToEnd(3), -1);
  }
}

TEST_F(MonsterTechEngine, TargetsFillFromTheFirstEntryAndA33rdIsDropped) {
  Foe(0, 40, 32);
  StartMonsterTech(0, 43);
  // The surplus add carries 32 % 3 = 2 while the last kept entry holds 31 % 3 = 1, so overwriting
  // the last entry would show. Repeated targets stay as separate entries.
  for (int i = 0; i < kMaxMonsterTechTargets + 1; ++i) AddMonsterTechTarget(i % 3);
  EXPECT_EQ(MonsterTechState.targetCount, kMaxMonsterTechTargets);
  for (int i = 0; i < kMaxMonsterTechTargets; ++i) EXPECT_EQ(MonsterTechState.targets[i], i % 3);
}

// Two requests in one tick: the later is taken at the next update, which sees frame 0.
TEST_F(MonsterTechEngine, TheLaterRequestWinsAndTheNewStepStartsAtFrame0) {
  Foe(0, 40, 32);
  StartMonsterTech(0, 43);
  // A frame other than 0, so that the reset on taking a step can be seen.
  MonsterTechState.frame = 7;
  SetMonsterTechStep(4);
  SetMonsterTechStep(2);
  TakeMonsterTechStep();
  EXPECT_EQ(MonsterTechState.step, 2);
  EXPECT_EQ(MonsterTechState.frame, 0);
  EXPECT_EQ(MonsterTechState.stepRequested, 0);

  // The plain sequence runs on its first tick (frame 0) and asks for the end.
  UpdateMonsterTech();
  EXPECT_EQ(MonsterTechState.step, 2);
  EXPECT_EQ(MonsterTechState.frame, 1);
  EXPECT_EQ(MonsterTechState.requestedStep, -1);
  UpdateMonsterTech();
  // Step -1 means finished but not yet polled: IsMonsterTechRunning answers -1 here, 1 during the
  // run and 0 once EndMonsterTech has answered 1.
  EXPECT_EQ(MonsterTechState.step, -1);
  EXPECT_EQ(IsMonsterTechRunning(), -1);
}

TEST_F(MonsterTechEngine, TheEndWaitsForAMovingNumber) {
  Foe(0, 40, 32);
  StartMonsterTech(0, 43);
  UpdateMonsterTech();
  EXPECT_EQ(EndMonsterTech(), 0);  // requested, taken on the next tick
  UpdateMonsterTech();
  // The step is already -1 at this point, so the active popup alone holds the end back.
  SetPopupActive(1);
  EXPECT_EQ(EndMonsterTech(), 0);
  EXPECT_EQ(MonsterTechState.step, -1);
  SetPopupActive(0);
  EXPECT_EQ(EndMonsterTech(), 1);
  EXPECT_EQ(IsMonsterTechRunning(), 0);
  EXPECT_EQ(MonsterTechState.user, -1);
  EXPECT_EQ(EndMonsterTech(), 0);
}

// Self-destruction removes its user and lowers the live count once; a user already falling has
// left the count when it fell.
TEST_F(MonsterTechEngine, SelfDestructionRemovesItsUserWithTheLiveCountRight) {
  struct Case {
    const char* name;
    int number;
    int action;
    int live;
    bool removed;
    int liveAfter;
  };
  const Case cases[] = {
      {"104", 104, 0, 3, true, 2},
      {"105", 105, 0, 3, true, 2},
      {"104 of a dying user", 104, kActionDying, 2, true, 2},
      {"104 with the count at 0", 104, 0, 0, true, 0},
      {"an ordinary technique", 50, 0, 3, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The monster is set up anew for each case, since the case before may have removed it.
    Foe(2, 40, 32).action = c.action;
    SetMonsterCount(c.live);
    StartMonsterTech(2, c.number);
    EXPECT_GT(RunToEnd(), 0);
    EXPECT_EQ(Monsters[2].active, c.removed ? 0u : 1u);
    EXPECT_EQ(GetMonsterCount(), c.liveAfter);
  }
}

TEST_F(MonsterTechEngine, TheDispatchChoosesBySequenceNumberAndTheBoss) {
  Foe(0, 40, 32);
  Foe(1, 48, 32).kindSlot = 1;
  MonsterKindSlots[1].number = kBossMonsterNumber;
  using S = MonsterTechSequence;
  struct Case {
    int number;
    S other, boss;
  };
  // Numbers 5, 123, 124 and 129 change to the boss sequence for a boss user. Number 55 is plain
  // for both, so being plain does not by itself bring the boss variant.
  const Case cases[] = {
      {5, S::Plain, S::Boss},      {11, S::Seq11, S::Seq11},    {102, S::Seq11, S::Seq11},
      {123, S::Plain, S::Boss},    {124, S::Plain, S::Boss},    {129, S::Plain, S::Boss},
      {43, S::Plain2, S::Plain2},  {55, S::Plain, S::Plain},    {41, S::Seq40, S::Seq40},
      {64, S::Breath, S::Breath},  {84, S::Steal, S::Steal},    {118, S::Seq97, S::Seq97},
      {105, S::Seq104, S::Seq104}, {127, S::Seq127, S::Seq127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(GetMonsterTechSequence(c.number, 0), c.other);
    EXPECT_EQ(GetMonsterTechSequence(c.number, 1), c.boss);
  }
}

TEST_F(MonsterTechEngine, PointlessAnswersBySummonCountAndTheUsersStatus) {
  Foe(0, 40, 32);
  SetMaxMonsters(4);
  struct Case {
    const char* name;
    int record;
    int live;
    int status;  // set on the user first, -1 none
    int answer;
  };
  // The record is an index, not the technique number in the label: the labelled numbers lie 40
  // above it, as with 46 and record 6. With a maximum of 4, a live count of 3 leaves room for a
  // summon and 4 does not.
  const Case cases[] = {
      {"summon below the maximum", 5, 3, -1, 0},
      {"summon at the maximum", 5, 4, -1, 1},
      {"second summon below the maximum", 12, 0, -1, 0},
      {"second summon at the maximum", 12, 4, -1, 1},
      {"46 without status 0", 6, 0, -1, 0},
      {"46 with status 0", 6, 0, 0, 1},
      {"73 with status 7", 33, 0, 7, 1},
      {"76 with status 3", 36, 0, 3, 1},
      {"77 without status 2", 37, 0, -1, 0},
      {"78 with status 4", 38, 0, 4, 1},
      {"any other record", 7, 0, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case set, or its status would decide this answer.
    ClearStatusWords(kWhoMonster, 0);
    if (c.status >= 0) SetStatus(kWhoMonster, 0, c.status, 1, 5);
    SetMonsterCount(c.live);
    EXPECT_EQ(IsMonsterTechPointless(0, c.record) != 0, c.answer != 0);
  }
}

TEST_F(MonsterTechEngine, ThePlainSequenceRestoresTheTint) {
  Foe(0, 40, 32);
  // Starts from a tint other than 100, so the final 100s can only come from the technique.
  SetScreenTint(50, 50, 50);
  StartMonsterTech(0, 43);
  EXPECT_EQ(RunToEnd(), 2);
  int r = 0, g = 0, b = 0;
  GetScreenTint(&r, &g, &b);
  EXPECT_EQ(r, 100);
  EXPECT_EQ(g, 100);
  EXPECT_EQ(b, 100);
}

}  // namespace
}  // namespace kt::test
