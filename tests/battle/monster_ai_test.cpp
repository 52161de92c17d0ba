#include "battle/monster_ai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

#include "battle/monster_actions.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "game/status.h"
#include "magic/cast_results.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "tests/battle/combat_fixture.h"

namespace kt::test {
namespace {

// What the magic and technique answers are in a case that asks them.
struct Answers {
  int spellFound = 0, aimX = 0, aimY = 0, aimDirection = 0;
  int spellAsked = 0;
  int pointless = 1;
};
Answers answers;

int AnswerSpell(int, int, int* x, int* y, int* direction) {
  ++answers.spellAsked;
  *x = answers.aimX;
  *y = answers.aimY;
  *direction = answers.aimDirection;
  return answers.spellFound;
}
int AnswerPointless(int, int) { return answers.pointless; }

// Monsters of kind slot 0 (monster number 1) beside the walking party of the open floor: the
// leader at (60, 57) facing up, members 1 and 2 one and two blocks below; the screen holds x
// 42-78 and y 43-71.
class MonsterAi : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    saved = MonsterAiAsks;
    answers = {};
    for (int m = 0; m < kMonsterCount; ++m) ClearMonsterPlan(m);
    MonsterTurnIndex = 0;
    MonsterSpellCount = 0;
    for (MonsterAction& a : MonsterActions) a = {};
    for (MonsterTech& t : MonsterTechs) t = {};
    for (MagicRecord& s : MagicTable) {
      s = {};
      s.targetType = 1;
    }
    MagicCount = 38;  // as read: every spell with a routine, each on its caster
    MonsterActionCount = kMonsterActionCount;
    MonsterTechCount = kMonsterTechCount;
    InitMagic();
    DungeonView.pathGridSize = (kFloorSize / 4) * (kFloorSize / 4);
    DungeonView.pathGrid = static_cast<uint8_t*>(std::calloc(DungeonView.pathGridSize, 1));
  }
  void TearDown() override {
    std::free(DungeonView.pathGrid);
    DungeonView.pathGrid = nullptr;
    MonsterAiAsks = saved;
    InitMagic();
    MagicCount = 0;
    MonsterActionCount = MonsterTechCount = 0;
    MonsterTurnIndex = 0;
    CombatFixture::TearDown();
  }

  // Kind slot k holds monster number k + 1 with an AI type and the four action numbers.
  static void Kind(int ai, std::array<int, 4> actions, int k = 0) {
    KindMonsterData[k] = {};
    KindMonsterData[k].aiType = static_cast<uint8_t>(ai);
    for (int s = 0; s < 4; ++s) KindMonsterData[k].actions[s] = static_cast<uint16_t>(actions[s]);
    MonsterKindSlots[k].number = k + 1;
  }
  static void Category(int n, int category) { MonsterActions[n - 1].category = static_cast<uint8_t>(category); }
  static void Technique(int n, int aiKind, int range = 4) {
    Category(n, 3);
    MonsterTechs[n - 40] = {};
    MonsterTechs[n - 40].aiKind = static_cast<uint8_t>(aiKind);
    MonsterTechs[n - 40].range = static_cast<uint8_t>(range);
  }
  // Monster m with hp of maxHp, facing direction, of kind slot k.
  static MonsterRecord& Mon(int m, int x, int y, int hp = 100, int maxHp = 100, int k = 0) {
    MonsterRecord& r = Foe(m, x, y, maxHp);
    r.stats.hp = static_cast<int16_t>(hp);
    r.kindSlot = k;
    r.animeSlot = 2 * k;
    return r;
  }
  // Walls on the eight blocks round a cell, but for the directions left open.
  static void WallRound(int x, int y, std::vector<int> open = {}) {
    for (int d = 0; d < 8; ++d)
      if (std::find(open.begin(), open.end(), d) == open.end()) Block(x + 4 * kDirDx[d], y + 4 * kDirDy[d], 1);
  }
  static void AskTheTestsAnswers() {
    MonsterAiAsks.findSpellTargetAmongParty = AnswerSpell;
    MonsterAiAsks.findSpellTargetAmongMonsters = AnswerSpell;
    MonsterAiAsks.isMonsterTechPointless = AnswerPointless;
  }
  static const MonsterPlanRecord& Plan(int m) { return MonsterPlan[m]; }
  // The phase: every idle monster thinks and the first with a plan starts.
  static void MonsterPhase() {
    MonsterTurnIndex = 0;
    SetSceneState(12);
    RunMonsterTurn();
  }

  MonsterAiQueries saved = {};
};

constexpr int kMelee = 1;

TEST_F(MonsterAi, AMonsterThatCannotActKeepsNoPlanAndStands) {
  for (int status : {201, 202, 206, 17}) {
    for (int type : {1, 2, 3, 5, 0}) {
      SCOPED_TRACE(testing::Message() << "status " << status << " AI type " << type);
      ClearMonsterPlan(0);
      Kind(type == 0 ? 1 : type, {kMelee, 148, 0, 0});
      Category(kMelee, 1);
      Category(148, 2);
      MonsterRecord& r = Mon(0, kLeaderX, Ahead(1), 40);
      r.allied = type == 0;  // an allied monster
      SetStatus(kWhoMonster, 0, status, 1, 0);
      Script({});
      MonsterPhase();
      EXPECT_EQ(Plan(0).action, -1);
      EXPECT_EQ(r.action, 0);
      EXPECT_EQ(GetSceneState(), 0);
      EXPECT_TRUE(draws.empty());
    }
  }
}

TEST_F(MonsterAi, TheStartSlotFollowsTheWeights) {
  struct Case {
    int roll;
    std::array<int, 4> aiKinds;
    int want;
  };
  // Kind 10 plans at once for a weak monster on screen; kind 7 never plans.
  const Case cases[] = {
      {45, {10, 10, 10, 10}, 0}, {75, {10, 10, 10, 10}, 1}, {95, {10, 10, 10, 10}, 2},
      {0, {10, 10, 10, 10}, 0},  {60, {10, 10, 10, 10}, 0}, {90, {10, 10, 10, 10}, 0},
      {95, {7, 7, 7, 10}, 3},    {45, {7, 7, 7, 10}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "roll " << c.roll << " want slot " << c.want);
    Kind(1, {40, 41, 42, 43});
    for (int s = 0; s < 4; ++s) Technique(40 + s, c.aiKinds[s]);
    Mon(0, kLeaderX, Ahead(3), 20);
    ClearMonsterPlan(0);
    Script({c.roll});
    EXPECT_EQ(ThinkMonster(0), 1);
    EXPECT_EQ(Plan(0).action, 8);
    EXPECT_EQ(Plan(0).actionSlot, static_cast<uint32_t>(c.want));
    EXPECT_EQ(Plan(0).executionKind, 7u);
    EXPECT_EQ(draws, std::vector<int>({100}));
  }
}

TEST_F(MonsterAi, TheCautiousModeOnlyMovesAtThirtyPercentAndFleesBelow) {
  struct Case {
    int hp;
    std::vector<int> wantDraws;
    int wantDirection;
  };
  // In another piece, right of the leader, provoked: the chase is to the left (2), the flight right (6).
  const Case cases[] = {{301, {100}, 2}, {300, {}, 2}, {299, {}, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    Kind(3, {kMelee, 0, 0, 0});
    Category(kMelee, 1);
    Mon(0, 84, kLeaderY, c.hp, 1000).provoked = 1;
    ClearMonsterPlan(0);
    Script({45});
    ThinkMonster(0);
    EXPECT_EQ(Plan(0).action, 4);
    EXPECT_EQ(Plan(0).direction, static_cast<uint32_t>(c.wantDirection));
    EXPECT_EQ(draws, c.wantDraws);
    EXPECT_EQ(ChooseMoveDir(0, 2), c.wantDirection);
  }
}

TEST_F(MonsterAi, InAnotherPieceAMonsterWandersUntilProvokedThenStepsAlongTheSigns) {
  Kind(1, {kMelee, 0, 0, 0});
  Category(kMelee, 1);
  MonsterRecord& r = Mon(0, 84, 73);
  Script({45, 5});
  ThinkMonster(0);
  EXPECT_EQ(Plan(0).action, 4);
  EXPECT_EQ(Plan(0).direction, 5u);
  EXPECT_EQ(draws, std::vector<int>({100, 8}));

  // The draw is over the directions the step test accepts, in order.
  Block(84, 77, 1);
  Script({45, 0});
  ThinkMonster(0);
  EXPECT_EQ(Plan(0).direction, 1u);
  EXPECT_EQ(draws, std::vector<int>({100, 7}));

  r.provoked = 1;
  Script({45});
  ThinkMonster(0);
  EXPECT_EQ(Plan(0).action, 4);
  EXPECT_EQ(Plan(0).direction, 3u);  // up-left, towards the leader
  EXPECT_EQ(draws, std::vector<int>({100}));
}

TEST_F(MonsterAi, InTheLeadersPieceAMonsterStepsAlongThePath) {
  Kind(1, {40, 0, 0, 0});
  Technique(40, 7);
  Mon(0, kLeaderX, Ahead(4));
  Script({45});
  EXPECT_EQ(ThinkMonster(0), 0);
  EXPECT_EQ(Plan(0).action, 4);
  EXPECT_EQ(Plan(0).direction, 0u);
  EXPECT_EQ(draws, std::vector<int>({100}));

  // Right of the leader the path leads left, onto the leader's cell: no plan.
  Mon(0, kLeaderX + 4, kLeaderY);
  ClearMonsterPlan(0);
  Script({45});
  EXPECT_EQ(ThinkMonster(0), -1);
  EXPECT_EQ(Plan(0).action, -1);

  // A monster planned onto the path's cell makes the move chosen again.
  Mon(0, kLeaderX, Ahead(4));
  Mon(1, kLeaderX + 4, Ahead(4));
  ClearMonsterPlan(0);
  MonsterPlan[1].action = 4;
  MonsterPlan[1].direction = 1;  // down-left, onto the cell below monster 0
  Script({45, 1});
  ThinkMonster(0);
  EXPECT_EQ(Plan(0).action, 4);
  EXPECT_EQ(Plan(0).direction, 1u);
  EXPECT_EQ(draws, std::vector<int>({100, 7}));  // all but right, where monster 1 stands
}

TEST_F(MonsterAi, AConfusedMonsterMovesInRandomDirectionsAlongThePath) {
  Kind(1, {40, 0, 0, 0});
  Technique(40, 7);
  Mon(0, kLeaderX, Ahead(4));
  SetStatus(kWhoMonster, 0, 203, 1, 0);
  Block(kLeaderX, Ahead(5), 1);
  // Up is a wall: the first accepted draw replaces the path's step.
  Script({45, 4, 6});
  ThinkMonster(0);
  EXPECT_EQ(Plan(0).direction, 6u);
  EXPECT_EQ(draws, std::vector<int>({100, 8, 8}));
  // None accepted of eight: the path's step stays.
  Script({45, 4, 4, 4, 4, 4, 4, 4, 4});
  ThinkMonster(0);
  EXPECT_EQ(Plan(0).direction, 0u);
  EXPECT_EQ(draws.size(), 9u);
}

TEST_F(MonsterAi, AFleeingMonsterBoxedInStrikesTheMemberBesideIt) {
  Kind(5, {kMelee, 0, 0, 0});
  Category(kMelee, 1);
  // Up-right of the leader, walls on the other seven sides.
  Mon(0, kLeaderX + 4, Ahead(1));
  WallRound(kLeaderX + 4, Ahead(1), {1});
  struct Case {
    int roll;
    uint32_t wantKind;
  };
  for (const Case& c : {Case{10, 0}, Case{80, 1}}) {
    SCOPED_TRACE(c.roll);
    ClearMonsterPlan(0);
    Script({c.roll});
    EXPECT_EQ(ThinkMonster(0), 0);
    EXPECT_EQ(Plan(0).action, 8);
    EXPECT_EQ(Plan(0).direction, 1u);
    EXPECT_EQ(Plan(0).target, 0);
    EXPECT_EQ(Plan(0).executionKind, c.wantKind);
    EXPECT_EQ(Plan(0).actionSlot, 0u);  // slot 1 holds no action
    EXPECT_EQ(draws, std::vector<int>({100, 1}));
  }

  // Alone in its box it plans nothing.
  Mon(0, 84, kLeaderY);
  WallRound(84, kLeaderY);
  MonsterPlan[0].action = 4;
  Script({10});
  ThinkMonster(0);
  EXPECT_EQ(Plan(0).action, -1);
  EXPECT_EQ(draws, std::vector<int>({100}));
}

TEST_F(MonsterAi, SpellsArePlannedOnlyOnScreen) {
  AskTheTestsAnswers();
  answers = {1, 70, 50, 3};
  Kind(1, {131, 0, 0, 0});
  Category(131, 2);
  struct Case {
    int x, y;
    bool asked;
  };
  const Case cases[] = {{78, 57, true}, {79, 57, false}, {42, 57, true}, {41, 57, false},
                        {60, 71, true}, {60, 72, false}, {60, 43, true}, {60, 42, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Mon(0, c.x, c.y);
    ClearMonsterPlan(0);
    answers.spellAsked = 0;
    Script({45, 71, 0});
    ThinkMonster(0);
    EXPECT_EQ(answers.spellAsked, c.asked ? 1 : 0);
    EXPECT_EQ(Plan(0).action == 17, c.asked);
  }
  // Silenced, it asks nothing.
  Mon(0, kLeaderX, Ahead(3));
  SetStatus(kWhoMonster, 0, 204, 1, 0);
  answers.spellAsked = 0;
  Script({45, 71});
  ThinkMonster(0);
  EXPECT_EQ(answers.spellAsked, 0);
}

TEST_F(MonsterAi, ASpellIsPlannedOnARollOfSeventyOneAndPlaceAimsAreThinned) {
  AskTheTestsAnswers();
  Kind(1, {131, 0, 0, 0});
  Category(131, 2);
  struct Case {
    const char* name;
    int spellClass, aimDirection, castsSoFar;
    std::vector<int> script;
    bool planned;
    std::vector<int> wantDraws;  // up to the spell's own
  };
  const Case cases[] = {
      {"a roll of 70", 1, 3, 0, {45, 70}, false, {100, 100}},
      {"a line aim", 1, 3, 0, {45, 71}, true, {100, 100}},
      {"an attack at a place, rolled 51", 1, -1, 0, {45, 71, 51}, false, {100, 100, 100}},
      {"an attack at a place, rolled 50", 1, -1, 0, {45, 71, 50}, true, {100, 100, 100}},
      {"an attack at a place after two casts", 1, -1, 2, {45, 71}, false, {100, 100}},
      {"a support spell at a place", 2, -1, 2, {45, 71}, true, {100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MagicTable[1].spellClass = c.spellClass;
    answers = {1, 70, 50, c.aimDirection};
    MonsterSpellCount = c.castsSoFar;
    MonsterRecord& r = Mon(0, kLeaderX, Ahead(3));
    r.direction = 5;
    r.provoked = 1;
    ClearMonsterPlan(0);
    Script(c.script);
    ThinkMonster(0);
    EXPECT_EQ(std::vector<int>(draws.begin(), draws.begin() + std::min(draws.size(), c.wantDraws.size())),
              c.wantDraws);
    ASSERT_EQ(Plan(0).action == 17, c.planned);
    if (!c.planned) continue;
    EXPECT_EQ(Plan(0).spell, 1u);
    EXPECT_EQ(Plan(0).actionSlot, 0u);
    EXPECT_EQ(Plan(0).target, -1);
    EXPECT_EQ(Plan(0).executionKind, 0u);
    EXPECT_EQ(Plan(0).direction, c.aimDirection < 0 ? 5u : static_cast<uint32_t>(c.aimDirection));
    EXPECT_EQ(Plan(0).aimX, 70);
    EXPECT_EQ(Plan(0).aimY, 50);
    EXPECT_EQ(Plan(0).aimDirection, c.aimDirection);
  }
}

TEST_F(MonsterAi, TheRealAimPlansABoltAtAMemberInLineAndNoneThroughAWall) {
  Kind(1, {130, 0, 0, 0});
  Category(130, 2);
  MagicTable[0].spellClass = 1;
  MagicTable[0].targetType = 2;
  MonsterRecord& r = Mon(0, kLeaderX, Ahead(3));
  r.provoked = 1;
  // The start slot, the aim's direction (only down holds a member), the roll.
  Script({45, 0, 71});
  ThinkMonster(0);
  ASSERT_EQ(Plan(0).action, 17);
  EXPECT_EQ(Plan(0).spell, 0u);
  EXPECT_EQ(Plan(0).aimDirection, 0);
  EXPECT_EQ(Plan(0).aimX, -1);
  EXPECT_EQ(draws[1], 8);
  // A wall between: no direction holds a member, and no spell is planned.
  Block(kLeaderX, Ahead(2), 1);
  ClearMonsterPlan(0);
  Script({45, 71, 71});
  ThinkMonster(0);
  EXPECT_NE(Plan(0).action, 17);
}

TEST_F(MonsterAi, TheRealAimOfAPlaceSpellIsTheTileOfAMemberInReach) {
  Kind(1, {131, 0, 0, 0});
  Category(131, 2);
  MagicTable[1].spellClass = 1;
  MagicTable[1].targetType = 3;
  MonsterRecord& r = Mon(0, kLeaderX, Ahead(3));  // the leader three cells down
  r.provoked = 1;
  Script({45, 71, 50});
  ThinkMonster(0);
  ASSERT_EQ(Plan(0).action, 17);
  EXPECT_EQ(Plan(0).aimX, kLeaderX);
  EXPECT_EQ(Plan(0).aimY, kLeaderY);
  EXPECT_EQ(Plan(0).aimDirection, -1);
}

TEST_F(MonsterAi, TechniqueAiKindsGiveTheirExecutionKinds) {
  AskTheTestsAnswers();
  answers.pointless = 0;
  struct Case {
    const char* name;
    int aiKind;
    std::function<void()> setUp;
    std::vector<int> script;
    uint32_t wantKind, wantDirection;
    int wantTarget;
  };
  auto above = [](int blocks, int hp = 100) {
    return [=] { Mon(0, kLeaderX, Ahead(blocks), hp).direction = 3; };
  };
  const Case cases[] = {
      {"1 the user near the leader", 1, above(1), {45, 31}, 0, 3, 0},
      {"2 a member beside it", 2, above(1), {45, 0}, 1, 0, 0},
      {"3 a shot: the nearer in the line", 3, above(3), {45, 51, 1}, 2, 0, 0},
      {"4 a shot", 4, above(3), {45, 51, 1}, 3, 0, 0},
      {"5 the breath on the leader", 5, above(2), {45}, 4, 0, 0},
      {"6 a member beside it", 6, above(1), {45, 0}, 1, 0, 0},
      {"8 a monster beside it",
       8,
       [] {
         Mon(0, kLeaderX, Ahead(2));
         Mon(1, kLeaderX + 4, Ahead(2));
       },
       {45, 0},
       7,
       6,
       1},
      {"9 a member beside it", 9, above(1), {45, 0}, 8, 0, 0},
      {"10 the weak user on screen", 10, above(3, 29), {45}, 7, 3, 0},
      {"11 a shot without a weapon", 11, above(3), {45, 51, 1}, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (MonsterRecord& r : Monsters) r = {};
    Kind(1, {40, 0, 0, 0});
    Technique(40, c.aiKind);
    c.setUp();
    ClearMonsterPlan(0);
    Script(c.script);
    EXPECT_NE(ThinkMonster(0), 0);
    EXPECT_EQ(Plan(0).action, 8);
    EXPECT_EQ(Plan(0).marker, 0);
    EXPECT_EQ(Plan(0).actionSlot, 0u);
    EXPECT_EQ(Plan(0).executionKind, c.wantKind);
    EXPECT_EQ(Plan(0).direction, c.wantDirection);
    EXPECT_EQ(Plan(0).target, c.wantTarget);
    EXPECT_EQ(draws.size(), c.script.size());
  }

  // In the boss battle the boss itself keeps the technique; another monster moves instead.
  for (MonsterRecord& r : Monsters) r = {};
  Kind(1, {40, 0, 0, 0});
  Technique(40, 7);
  Mon(0, kLeaderX, Ahead(3));
  MonsterKindSlots[0].number = kBossMonsterNumber;
  ClearMonsterPlan(0);
  Script({45});
  EXPECT_EQ(ThinkMonster(0), 0);
  EXPECT_EQ(Plan(0).action, 8);
  EXPECT_EQ(Plan(0).executionKind, 11u);
  EXPECT_EQ(Plan(0).direction, 0u);
  EXPECT_EQ(Plan(0).target, 0);
  Kind(1, {40, 0, 0, 0}, 1);
  Mon(1, kLeaderX, Ahead(5), 100, 100, 1);
  Script({45});
  ThinkMonster(1);
  EXPECT_EQ(Plan(1).action, 4);
}

TEST_F(MonsterAi, TechniqueKindsHoldBackOnTheirRolls) {
  AskTheTestsAnswers();
  Kind(1, {40, 0, 0, 0});
  // A shot rolled 50 holds its place: the think answers the targets found, with no plan or move.
  Technique(40, 3);
  Mon(0, kLeaderX, Ahead(3));
  Script({45, 50});
  EXPECT_EQ(ThinkMonster(0), 2);
  EXPECT_EQ(Plan(0).action, -1);
  // The user's technique: rolled 30, or a pointless one, moves instead.
  Technique(40, 1);
  Mon(0, kLeaderX, Ahead(1));
  answers.pointless = 0;
  Script({45, 30, 0});
  EXPECT_EQ(ThinkMonster(0), 0);
  EXPECT_EQ(Plan(0).action, 4);
  answers.pointless = 1;
  Script({45, 31, 0});
  ThinkMonster(0);
  EXPECT_EQ(Plan(0).action, 4);
  // The breath with nobody in its cones ends the think with -1.
  Technique(40, 5);
  Mon(0, kLeaderX, Ahead(4));
  ClearMonsterPlan(0);
  Script({45});
  EXPECT_EQ(ThinkMonster(0), -1);
  EXPECT_EQ(Plan(0).action, -1);
}

TEST_F(MonsterAi, CheckMoveDirRefusals) {
  struct Case {
    const char* name;
    int x, y, direction;
    std::function<void()> setUp;
    bool accepted;
  };
  constexpr int kX = 84, kY = 37;  // a free cell away from the party
  const Case cases[] = {
      {"open floor", kX, kY, 0, [] {}, true},
      {"a wall", kX, kY, 0, [] { Block(kX, kY + 4, 2); }, false},
      {"a monster standing there", kX, kY, 0, [] { Mon(5, kX, kY + 4); }, false},
      {"a monster before it planned there", kX, kY, 0,
       [] {
         Mon(0, kX + 4, kY + 4);
         MonsterPlan[0].action = 4;
         MonsterPlan[0].direction = 2;
       },
       false},
      {"a monster after it planned there", kX, kY, 0,
       [] {
         Mon(5, kX + 4, kY + 4);
         MonsterPlan[5].action = 4;
         MonsterPlan[5].direction = 2;
       },
       true},
      {"a monster before it that moves away", kX, kY, 0,
       [] {
         Mon(0, kX, kY + 4);
         MonsterPlan[0].action = 4;
         MonsterPlan[0].direction = 0;
       },
       false},
      {"a walking member", kLeaderX, Ahead(1), 0, [] {}, false},
      {"left to x 4", 10, kY, 2, [] {}, true},
      {"left to x 0", 6, kY, 2, [] {}, false},
      {"right to x 108", 106, kY, 6, [] {}, true},
      {"right to x 112", 110, kY, 6, [] {}, false},
      {"up to y 4", kX, 9, 4, [] {}, true},
      {"up to y 0", kX, 5, 4, [] {}, false},
      {"down to y 112", kX, 109, 0, [] {}, true},
      {"down to y 116", kX, 113, 0, [] {}, false},
      {"down-right past the right edge", 110, kY, 7, [] {}, false},
      {"down-right past the bottom", kX, 113, 7, [] {}, false},
      {"up-left past the left edge", 6, kY, 3, [] {}, false},
      {"no direction", kX, kY, -1, [] {}, false},
      {"direction 8", kX, kY, 8, [] {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (MonsterRecord& r : Monsters) r = {};
    for (int m = 0; m < kMonsterCount; ++m) ClearMonsterPlan(m);
    std::fill(FloorMap.attributes, FloorMap.attributes + FloorMap.cells, 0);
    Mon(3, c.x, c.y);
    c.setUp();
    EXPECT_EQ(CheckMoveDir(3, c.direction), c.accepted ? c.direction : -1);
  }
}

TEST_F(MonsterAi, FleeFromLeaderTriesAwayThenEitherSideThenTheWidestTurn) {
  // Right of the leader: away is right (6), then down-right (5), then up-right (7).
  constexpr int kX = kLeaderX + 12;
  struct Case {
    const char* name;
    std::vector<int> walls;
    std::vector<int> script;
    int want;
    size_t wantDraws;
  };
  const Case cases[] = {
      {"away", {}, {}, 6, 0},
      {"one turn back", {6}, {}, 5, 0},
      {"one turn on", {6, 5}, {}, 7, 0},
      // Left: 0, 1, 3, 4 (not 2, towards); 0 and 4 turn furthest, 4 takes over on a draw above 60.
      {"a tie kept", {5, 6, 7}, {60}, 0, 1},
      {"a tie taken over", {5, 6, 7}, {61}, 4, 1},
      {"the one way left", {0, 1, 3, 5, 6, 7}, {}, 4, 0},
      {"only towards the leader", {0, 1, 3, 4, 5, 6, 7}, {}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(FloorMap.attributes, FloorMap.attributes + FloorMap.cells, 0);
    Mon(0, kX, kLeaderY);
    for (int d : c.walls) Block(kX + 4 * kDirDx[d], kLeaderY + 4 * kDirDy[d], 1);
    Script(c.script);
    EXPECT_EQ(FleeFromLeader(0), c.want);
    EXPECT_EQ(draws.size(), c.wantDraws);
  }
}

TEST_F(MonsterAi, MeleeFirstAttacksOnARollAboveSeventy) {
  Kind(1, {kMelee, 0, 0, 0});
  Category(kMelee, 1);
  // Right of the leader: member 1 down-left (1), the leader left (2).
  Mon(0, kLeaderX + 4, kLeaderY);
  Script({71, 1});
  EXPECT_EQ(ThinkMonster(0), 2);
  EXPECT_EQ(Plan(0).action, 8);
  EXPECT_EQ(Plan(0).executionKind, 1u);
  EXPECT_EQ(Plan(0).direction, 2u);
  EXPECT_EQ(Plan(0).target, 0);
  EXPECT_EQ(draws, std::vector<int>({100, 2}));
  // Rolled 70 the search by slots follows, and its melee strikes.
  ClearMonsterPlan(0);
  Script({70, 45, 0});
  EXPECT_EQ(ThinkMonster(0), 2);
  EXPECT_EQ(Plan(0).direction, 1u);
  EXPECT_EQ(Plan(0).target, 1);
  EXPECT_EQ(draws, std::vector<int>({100, 100, 2}));
}

TEST_F(MonsterAi, AConfusedMonsterKeepsTheLastOfEightRounds) {
  Kind(1, {kMelee, 0, 0, 0});
  Category(kMelee, 1);
  Mon(0, kLeaderX + 4, kLeaderY);
  SetStatus(kWhoMonster, 0, 203, 1, 0);
  std::vector<int> script;
  for (int round = 0; round < 8; ++round) script.insert(script.end(), {round == 0 ? 1 : 0, 3});
  const std::vector<int> wantDraws = {2, 8, 1, 8, 1, 8, 1, 8, 1, 8, 1, 8, 1, 8, 1, 8};
  Script(script);
  EXPECT_EQ(ThinkMonster(0), 1);
  EXPECT_EQ(Plan(0).direction, 3u);
  EXPECT_EQ(Plan(0).target, -1);
  EXPECT_EQ(Plan(0).executionKind, 1u);
  EXPECT_EQ(draws, wantDraws);
  script.back() = 0;  // the last round's direction 0: candidate 0, member 1 down-left
  Script(script);
  ThinkMonster(0);
  EXPECT_EQ(Plan(0).direction, 1u);
  EXPECT_EQ(Plan(0).target, 1);
}

TEST_F(MonsterAi, TheHealerHealsAWoundedMonsterAtItsCell) {
  Kind(2, {kMelee, 148, 0, 0});
  Category(kMelee, 1);
  Category(148, 2);
  Mon(0, kLeaderX, Ahead(5));
  Mon(1, kLeaderX + 8, Ahead(5), 95);  // column 6, row 3: cell 33
  Script({});
  EXPECT_EQ(ThinkMonster(0), 1);
  EXPECT_EQ(Plan(0).action, 17);
  EXPECT_EQ(Plan(0).spell, 18u);
  EXPECT_EQ(Plan(0).actionSlot, 1u);
  EXPECT_EQ(Plan(0).healTarget, 1);
  EXPECT_EQ(Plan(0).aimX, (kLeaderX + 8) & ~3);
  EXPECT_EQ(Plan(0).aimY, Ahead(5) & ~3);
  EXPECT_EQ(Plan(0).aimDirection, -1);
  EXPECT_TRUE(draws.empty());

  // Several: cells drawn until one holds a monster; a drawn cell passes to the next, and past the
  // last all marks are cleared.
  Mon(2, kLeaderX - 8, Ahead(4), 10);  // column 2, row 4: cell 38
  Mon(0, kLeaderX, Ahead(5), 50);      // the healer itself, cell 31
  struct Case {
    std::vector<int> script;
    int want;
  };
  for (const Case& c : {Case{{33}, 1}, Case{{38}, 2}, Case{{31}, 0}, Case{{34, 33}, 1}, Case{{62, 62, 38}, 2}}) {
    Script(c.script);
    ThinkMonster(0);
    EXPECT_EQ(Plan(0).healTarget, c.want);
    EXPECT_EQ(draws, std::vector<int>(c.script.size(), 63));
  }
  EXPECT_EQ(WoundedGrid[3][6], 1);
  EXPECT_EQ(WoundedGrid[4][2], 2);
  EXPECT_EQ(WoundedGrid[3][4], 0);

  // Silenced, unwounded neighbours, or a heal action outside the table: it thinks as type 1.
  struct Fallback {
    const char* name;
    std::function<void()> setUp;
  };
  const Fallback fallbacks[] = {
      {"silenced", [] { SetStatus(kWhoMonster, 0, 204, 1, 0); }},
      {"nobody below 96 percent",
       [] {
         for (int m = 0; m < 3; ++m) Monsters[m].stats.hp = 96;
       }},
      {"the heal outside the action table", [] { MonsterActionCount = 147; }},
  };
  for (const Fallback& f : fallbacks) {
    SCOPED_TRACE(f.name);
    ClearMonsterPlan(0);
    f.setUp();
    Script({45, 0});
    ThinkMonster(0);
    EXPECT_NE(Plan(0).action, 17);
    EXPECT_EQ(draws.front(), 100);  // the type-1 think's start slot
  }
}

TEST_F(MonsterAi, TheMonsterPhaseStartsTheHealersCastAtItsTarget) {
  Kind(2, {kMelee, 148, 0, 0});
  Category(kMelee, 1);
  Category(148, 2);
  Mon(0, kLeaderX, Ahead(5));
  Mon(1, kLeaderX + 8, Ahead(5), 50, 100, 1);
  Kind(1, {kMelee, 0, 0, 0}, 1);
  Script({45, 0});
  MonsterPhase();
  EXPECT_EQ(GetSceneState(), 13);
  EXPECT_EQ(MonsterTurnIndex, 0);
  EXPECT_EQ(Monsters[0].action, 17);
  EXPECT_EQ(Monsters[0].actionSlot, 1);
  EXPECT_NE(GetCastState(), 0);
  EXPECT_EQ(MonsterSpellCount, 1);
}

TEST_F(MonsterAi, ARefusedCastEndsTheCastersTurnAndThePhaseGoesOn) {
  Kind(2, {kMelee, 148, 0, 0});
  Category(kMelee, 1);
  Category(148, 2);
  Kind(1, {kMelee, 0, 0, 0}, 1);
  for (int state : {12, 6}) {
    SCOPED_TRACE(state);
    InitMagic();
    ASSERT_NE(StartMagicCast(0, 0, 0), 0);  // another cast runs: the monster's is refused
    Mon(0, kLeaderX, Ahead(5));
    Mon(1, kLeaderX + 8, Ahead(5), 50, 100, 1);  // wounded, of a type-1 kind: it moves
    for (int m = 0; m < 2; ++m) ClearMonsterPlan(m);
    Script({45, 0, 45, 0});
    if (state == 6) {
      MonsterTurnIndex = 0;
      SetSceneState(3);
      RunMonsterTurn();  // everyone plans; monster 1 starts its move
      SetSceneState(6);
    } else {
      MonsterTurnIndex = 0;
      SetSceneState(12);
    }
    RunMonsterTurn();
    EXPECT_EQ(Monsters[0].action, 0);
    EXPECT_EQ(Plan(0).action, -1);
    EXPECT_EQ(Plan(0).done, 1u);
    EXPECT_EQ(MonsterSpellCount, 0);
    if (state == 12) {
      // The next monster's move starts.
      EXPECT_EQ(GetSceneState(), 13);
      EXPECT_EQ(MonsterTurnIndex, 1);
      EXPECT_EQ(Monsters[1].action, 4);
    } else {
      // Nobody else attacks: the party's turn.
      EXPECT_EQ(GetSceneState(), 0);
      EXPECT_EQ(MonsterTurnIndex, 0);
    }
  }
}

TEST_F(MonsterAi, AfterAStepMovesStartTogetherAndAttackersOneAtATime) {
  Kind(1, {kMelee, 0, 0, 0});
  Category(kMelee, 1);
  Mon(0, kLeaderX, Ahead(5));  // walks down the path
  Mon(1, kLeaderX + 4, kLeaderY).direction = 7;  // beside the leader
  Mon(2, kLeaderX - 4, kLeaderY);                // beside the leader, dying
  HurtMonster(2, 1000);
  ASSERT_EQ(Monsters[2].action, kActionDying);
  Script({45, 71, 0});
  SetSceneState(3);
  RunMonsterTurn();
  EXPECT_EQ(GetSceneState(), 4);
  EXPECT_EQ(Monsters[0].action, 4);
  EXPECT_EQ(Monsters[0].direction, 0);
  EXPECT_EQ(Plan(1).action, 8);
  EXPECT_EQ(Monsters[1].action, 0);

  MonsterPlan[2] = MonsterPlan[1];
  // After the step monster 0 thinks again (and walks), then monster 1 strikes.
  Script({45, 71, 1});
  SetSceneState(6);
  RunMonsterTurn();
  EXPECT_EQ(GetSceneState(), 7);
  EXPECT_EQ(MonsterTurnIndex, 1);
  EXPECT_EQ(Monsters[1].action, 8);
  EXPECT_EQ(Monsters[1].direction, 2);
  EXPECT_EQ(Monsters[1].actionSlot, 0);
  EXPECT_EQ(Monsters[1].provoked, 1);

  // Its action done, no other monster starts (the dying one least of all).
  MonsterPlan[1].done = 1;
  MonsterPlan[1].action = -1;
  Monsters[1].action = 0;
  MonsterTurnIndex = 2;
  SetSceneState(6);
  RunMonsterTurn();
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(MonsterTurnIndex, 0);
  EXPECT_EQ(Monsters[2].action, kActionDying);
}

TEST_F(MonsterAi, ThePhaseStartsEachPlanInTurn) {
  Kind(1, {kMelee, 0, 0, 0});
  Category(kMelee, 1);
  Mon(0, kLeaderX, Ahead(5));
  Mon(1, kLeaderX + 4, kLeaderY);
  Script({45, 71, 0});
  MonsterPhase();
  EXPECT_EQ(GetSceneState(), 13);
  EXPECT_EQ(MonsterTurnIndex, 0);
  EXPECT_EQ(Monsters[0].action, 4);
  EXPECT_EQ(Plan(1).action, 8);
  // The execution passes the turn on: the next plan starts without a new think.
  MonsterPlan[0].done = 1;
  MonsterPlan[0].action = -1;
  Monsters[0].action = 0;
  MonsterTurnIndex = 1;
  SetSceneState(12);
  Script({});
  RunMonsterTurn();
  EXPECT_EQ(GetSceneState(), 13);
  EXPECT_EQ(MonsterTurnIndex, 1);
  EXPECT_EQ(Monsters[1].action, 8);
  EXPECT_EQ(Monsters[1].provoked, 1);
  EXPECT_TRUE(draws.empty());
  // A plan with a slot outside 0-3 is dropped.
  MonsterPlan[1].actionSlot = 7;
  Monsters[1].action = 0;
  SetSceneState(12);
  RunMonsterTurn();
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(Plan(1).action, -1);
  EXPECT_EQ(Monsters[1].action, 0);
}

TEST_F(MonsterAi, BadDataPlansNoActionAndDoesNotCrash) {
  struct Case {
    const char* name;
    int aiType;
    int action;
    std::function<void()> setUp;
    bool techniqueRecord = false;  // reported against the technique table's file
  };
  const Case cases[] = {
      {"AI type 9", 9, kMelee, [] { Category(kMelee, 1); }},
      {"AI type 0", 0, kMelee, [] { Category(kMelee, 1); }},
      {"technique AI kind 0", 1, 40, [] { Technique(40, 0); }, true},
      {"technique AI kind 12", 1, 40, [] { Technique(40, 12); }, true},
      {"a shot of range 0", 1, 40, [] { Technique(40, 3, 0); }, true},
      {"a technique past the records read", 1, 129, [] { Category(129, 3); }, true},
      {"a technique number below 40", 1, 39, [] { Category(39, 3); }},
      {"action number 300", 1, 300, [] {}},
      {"a spell number below 130", 1, 100, [] { Category(100, 2); }},
      {"a category of 4", 1, 50, [] { Category(50, 4); }},
  };
  AskTheTestsAnswers();
  answers = {1, 60, 57, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (MonsterAction& a : MonsterActions) a = {};
    Kind(c.aiType, {c.action, c.action, c.action, c.action});
    c.setUp();
    // Above the leader: a member beside it and in its line.
    Mon(0, kLeaderX, Ahead(1)).provoked = 1;
    ClearMonsterPlan(0);
    Script({45, 71, 71, 0});
    testing::internal::CaptureStderr();
    ThinkMonster(0);
    const std::string reports = testing::internal::GetCapturedStderr();
    if (c.techniqueRecord) {
      EXPECT_NE(reports.find("DAT\\MnstTech.dat: monster 0: technique "), std::string::npos) << reports;
    }
    EXPECT_NE(Plan(0).action, 8);
    EXPECT_NE(Plan(0).action, 17);
    if (c.aiType != 1) { EXPECT_EQ(Plan(0).action, -1); }
    MonsterPhase();
    EXPECT_NE(Monsters[0].action, 8);
    EXPECT_NE(Monsters[0].action, 17);
    EXPECT_EQ(GetCastState(), 0);
  }
  // The same set-up with a sound technique plans it.
  Kind(1, {40, 0, 0, 0});
  Technique(40, 3);
  Mon(0, kLeaderX, Ahead(1));
  Script({45, 51, 0});
  ThinkMonster(0);
  EXPECT_EQ(Plan(0).action, 8);
}

TEST_F(MonsterAi, LineTargetsStopAtWallsAndMonstersWithinTheRange) {
  struct Case {
    const char* name;
    int range;
    std::function<void()> setUp;
    std::vector<int> wantUnits;
  };
  // Three blocks above the leader: the leader 3 and member 1 4 steps down.
  const Case cases[] = {
      {"both in range", 4, [] {}, {0, 1}},
      {"the range reaches the leader", 3, [] {}, {0}},
      {"short of the leader", 2, [] {}, {}},
      {"a wall before them", 4, [] { Block(kLeaderX, Ahead(1), 1); }, {}},
      {"a chest cell lets the line through", 4, [] { Block(kLeaderX, Ahead(1), 0x40); }, {0, 1}},
      {"a monster between", 4, [] { Mon(5, kLeaderX, Ahead(2)); }, {}},
      {"a monster planned between", 4,
       [] {
         Mon(5, kLeaderX + 4, Ahead(2));
         MonsterPlan[5].action = 4;
         MonsterPlan[5].direction = 2;
       },
       {}},
      {"raised by its height, one block lower", 3, [] { Monsters[0].z = -64; }, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (MonsterRecord& r : Monsters) r = {};
    for (int m = 0; m < kMonsterCount; ++m) ClearMonsterPlan(m);
    std::fill(FloorMap.attributes, FloorMap.attributes + FloorMap.cells, 0);
    Mon(0, kLeaderX, Ahead(3));
    c.setUp();
    const int n = FindLineTargets(0, c.range);
    std::vector<int> units;
    for (int i = 0; i < n; ++i) {
      units.push_back(TargetCandidate[i].unit);
      EXPECT_EQ(TargetCandidate[i].direction, 0);
    }
    EXPECT_EQ(units, c.wantUnits);
  }
}

TEST_F(MonsterAi, PartyTargetsByKind) {
  Mon(0, kLeaderX + 4, Ahead(1));  // up-right of the leader
  ASSERT_EQ(FindPartyTargets(0, 0), 1);
  EXPECT_EQ(TargetCandidate[0].unit, 0);
  EXPECT_EQ(TargetCandidate[0].direction, 1);
  EXPECT_EQ(TargetCandidate[0].distance, 1);
  Mon(0, kLeaderX, Ahead(2));
  EXPECT_EQ(FindPartyTargets(0, 0), 0);
  ASSERT_EQ(FindPartyTargets(1, 0), 1);  // the leader two steps down
  EXPECT_EQ(TargetCandidate[0].unit, 0);
  EXPECT_EQ(TargetCandidate[0].distance, 2);
  Mon(0, kLeaderX, Ahead(6));
  EXPECT_EQ(FindPartyTargets(0, 0), 0);
  EXPECT_EQ(FindPartyTargets(2, 0), 3);  // the whole column below
  EXPECT_EQ(TargetCandidate[2].distance, 8);
  Block(kLeaderX, Ahead(2), 1);
  EXPECT_EQ(FindPartyTargets(2, 0), 0);
}

TEST_F(MonsterAi, TheBreathTakesTheFullestCone) {
  struct Case {
    int x, y;
    int want;
  };
  const Case cases[] = {
      {kLeaderX, Ahead(1), 0},      // down: the leader one step ahead, member 1 two
      {kLeaderX + 4, kLeaderY, 0},  // down: member 2 beside the second row; left: the leader; a tie
      {kLeaderX + 8, kLeaderY, 2},  // left: the leader and member 1 in the second row count once
      {kLeaderX, kLeaderY + 12, 4}, // up: member 2 one step, member 1 two
      {kLeaderX + 12, kLeaderY, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Mon(0, c.x, c.y);
    EXPECT_EQ(ChooseBreathDirection(0), c.want);
  }
}

TEST_F(MonsterAi, AnAlliedMonsterStrikesMonstersAndMovesTowardsTheNearest) {
  Kind(1, {kMelee, 0, 0, 0});
  Category(kMelee, 1);
  Mon(0, 84, 37).allied = 1;
  Mon(1, 88, 37);
  Script({51, 0});
  EXPECT_EQ(ThinkMonster(0), 1);
  EXPECT_EQ(Plan(0).action, 8);
  EXPECT_EQ(Plan(0).target, 1);
  EXPECT_EQ(Plan(0).direction, 6u);
  // Rolled 50 the slot search strikes it too.
  Script({50, 45, 0});
  EXPECT_EQ(ThinkMonster(0), 1);
  EXPECT_EQ(Plan(0).target, 1);
  EXPECT_EQ(draws, std::vector<int>({100, 100, 1}));
  // Further off: along the path towards it.
  Mon(1, 100, 37);
  Script({45, 11});
  ThinkMonster(0);
  EXPECT_EQ(Plan(0).action, 4);
  EXPECT_EQ(Plan(0).direction, 6u);
  // A draw below 11, or no other monster at all: the wander of an unprovoked monster.
  for (bool alone : {false, true}) {
    SCOPED_TRACE(alone);
    if (alone) Monsters[1] = {};
    Script(alone ? std::vector<int>{45, 3} : std::vector<int>{45, 10, 3});
    ThinkMonster(0);
    EXPECT_EQ(Plan(0).action, 4);
    EXPECT_EQ(Plan(0).direction, 3u);
    EXPECT_EQ(draws.back(), 8);
  }
}

TEST_F(MonsterAi, AnAlliedMonstersSpellSearchEndsOnARollAboveEighty) {
  AskTheTestsAnswers();
  Kind(1, {131, 131, 0, 0});
  Category(131, 2);
  Mon(0, kLeaderX, Ahead(3)).allied = 1;
  Mon(1, kLeaderX, Ahead(6));
  struct Case {
    std::vector<int> script;
    int wantAsked;
  };
  // No aim: 81 ends the search, 80 asks the next slot; then the path towards monster 1.
  for (const Case& c : {Case{{45, 81, 50}, 1}, Case{{45, 80, 80, 50}, 2}}) {
    answers.spellAsked = 0;
    Script(c.script);
    ThinkMonster(0);
    EXPECT_EQ(answers.spellAsked, c.wantAsked);
    EXPECT_EQ(draws.size(), c.script.size());
    EXPECT_EQ(Plan(0).action, 4);
    EXPECT_EQ(Plan(0).direction, 4u);
  }
  // An aim is taken without the roll the others make.
  answers = {1, 60, 33, 4};
  Script({45});
  EXPECT_EQ(ThinkMonster(0), 1);
  EXPECT_EQ(Plan(0).action, 17);
  EXPECT_EQ(Plan(0).direction, 4u);
  EXPECT_EQ(draws.size(), 1u);
}

TEST_F(MonsterAi, HealingAndActionNumbers) {
  Mon(0, 84, 37, 90);
  EXPECT_EQ(HealMonster(0, 25), 10);
  EXPECT_EQ(Monsters[0].stats.hp, 100);
  EXPECT_EQ(HealMonster(0, 25), 0);
  EXPECT_EQ(HealMonster(0, -5), 0);
  EXPECT_EQ(HealMonster(1, 25), 0);
  EXPECT_EQ(HealMonster(40, 25), 0);

  Kind(1, {1, 43, 148, 7});
  EXPECT_EQ(GetMonsterAttackNo(1, 0), 43);
  EXPECT_EQ(GetMonsterAttackNo(3, 0), 7);
  EXPECT_EQ(GetMonsterAttackNo(4, 0), -1);
  EXPECT_EQ(GetMonsterAttackNo(-1, 0), -1);
  EXPECT_EQ(GetMonsterAttackNo(0, 5), -1);
}

}  // namespace
}  // namespace kt::test
