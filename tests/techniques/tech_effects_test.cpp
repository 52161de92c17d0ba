// What the techniques do by number: the status roll against a monster, the heals by percent,
// the cures, and the whole-technique and per-target tables with and without a first target.
#include "techniques/tech_effects.h"

#include <gtest/gtest.h>

#include "battle/monster_data.h"
#include "engine/bmp.h"
#include "battle/tactical_frame.h"
#include "game/stats.h"
#include "game/status.h"
#include "maps/dungeon_view.h"
#include "tests/techniques/party_tech_fixture.h"

namespace kt::test {
namespace {

// Calls the effect functions directly, without StartTech or any ticks, and checks statuses, hit
// points, flags and the random draws they ask for. Running writes the technique, its actor and its
// targets into PartyTechState, which the effects read, so it has to come before each call. Where
// chance plays a part, Script fixes the coming draws and `draws` holds the range of each one asked
// for. Two monsters stand side by side in the row ahead of the leader, so a test can show that one
// is affected and the other is not.
class TechEffects : public PartyTechFixture {
 protected:
  void SetUp() override {
    PartyTechFixture::SetUp();
    Foe(0, kLeaderX, Ahead(1));
    Foe(1, kLeaderX + 4, Ahead(1));
  }
  void TearDown() override {
    MonsterKindSlots[0].number = 0;
    SetEventBattle(0);
    PartyTechFixture::TearDown();
  }
  // Technique n of the kind as running, by actor 0 with the targets given.
  static void Running(int n, int kind, std::initializer_list<std::pair<int, int>> targets = {}) {
    // The record pointer and the number are set together so they name the same technique. Targets
    // go in the order given, which decides which one counts as the first target.
    Tech(n, kind);
    PartyTechState.techId = n;
    PartyTechState.tech = &TechTable[n];
    PartyTechState.actor = 0;
    ClearTechTargets();
    for (auto [k, i] : targets) AddTechTarget(k, i);
  }
  static int Status(int who, int index, int id) { return GetStatus(who, index, id); }
};

TEST_F(TechEffects, RollTechHitDrawsEveryTimeAndFailsAtOrBelowTheThreshold) {
  struct Case {
    const char* what;
    int tech, race, threshold, draw;
    bool scripted, boss;
    int want;
  };
  // The hit needs a draw above the threshold, so with threshold 0 a draw of 0 still fails. The
  // refusals by battle and race use threshold 0 and draw 99, which would otherwise hit, so the
  // rule alone makes them fail.
  const Case cases[] = {
      {"50, drawn 50", 70, 0, 50, 50, false, false, 0},
      {"50, drawn 51", 70, 0, 50, 51, false, false, 1},
      {"0, drawn 0", 70, 0, 0, 0, false, false, 0},
      {"0, drawn 1", 70, 0, 0, 1, false, false, 1},
      {"80, drawn 80", 70, 0, 80, 80, false, false, 0},
      {"80, drawn 81", 70, 0, 80, 81, false, false, 1},
      {"a scripted battle", 70, 0, 0, 99, true, false, 0},
      {"the boss battle", 70, 0, 0, 99, false, true, 0},
      {"33 against race 1", 33, 1, 0, 99, false, false, 0},
      {"33 against race 8", 33, 8, 0, 99, false, false, 0},
      {"34 against race 1", 34, 1, 0, 99, false, false, 0},
      {"33 against race 2", 33, 2, 0, 99, false, false, 1},
      {"38 against race 2", 38, 2, 0, 99, false, false, 0},
      {"38 against race 3", 38, 3, 0, 99, false, false, 1},
      {"39 against race 3", 39, 3, 0, 99, false, false, 0},
      {"39 against race 2", 39, 2, 0, 99, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetEventBattle(c.scripted ? 1 : 0);
    MonsterKindSlots[0].number = c.boss ? kBossMonsterNumber : 3;
    KindMonsterData[0].race = static_cast<uint8_t>(c.race);
    Running(c.tech, 2);
    Script({c.draw});
    EXPECT_EQ(RollTechHit(c.threshold, 1), c.want);
    // One draw out of 100 is made even where the battle or the race has already decided against
    // the hit. Returning early without drawing would shift the later draws.
    EXPECT_EQ(draws, (std::vector<int>{100}));
  }
}

TEST_F(TechEffects, HealByPercentDrawsPerMemberInRosterOrderAndIsCapped) {
  Reserve(3, 5);
  C(5).stats.maxHp = 200;
  C(5).stats.hp = 10;
  for (int c = 0; c < 3; ++c) {
    C(c).stats.maxHp = 200;
    C(c).stats.hp = 10;
  }
  C(2).stats.hp = 190;
  Running(61, 4);
  // A draw d turns 20 percent into 19 + d. Of 200 hit points, character 0 gains 38 and reaches 48,
  // character 1 gains 44 and reaches 54, and reserve character 5 gains 42 and reaches 52.
  // Character 2 would reach 190 + 40 = 230 and stops at 200.
  Script({0, 3, 1, 2});
  HealByPercent(4, 20);
  EXPECT_EQ(draws, (std::vector<int>{4, 4, 4, 4}));
  EXPECT_EQ(C(0).stats.hp, 10 + 200 * 19 / 100);
  EXPECT_EQ(C(1).stats.hp, 10 + 200 * 22 / 100);
  EXPECT_EQ(C(2).stats.hp, 200);  // capped
  EXPECT_EQ(C(5).stats.hp, 10 + 200 * 21 / 100);
}

TEST_F(TechEffects, HealByPercentOnTheActorAndTheChosenMember) {
  for (int c = 0; c < 3; ++c) C(c).stats.hp = 1;
  Running(12, 1, {{kTechTargetMember, 0}});
  Script({1});
  HealByPercent(1, 20);
  EXPECT_EQ(C(0).stats.hp, 1 + 50 * 20 / 100);
  Running(62, 3, {{kTechTargetMember, 2}});
  // A draw of 0 makes even a heal of 100 percent fall one short: 50 * 99 / 100 = 49, which from 1
  // hit point just reaches 50.
  Script({0});
  HealByPercent(3, 100);
  EXPECT_EQ(C(2).stats.hp, 1 + 50 * 99 / 100);
  EXPECT_EQ(C(1).stats.hp, 1);
  Running(62, 3);  // no chosen member: nothing drawn, nothing healed
  Script({});
  HealByPercent(3, 100);
  EXPECT_TRUE(draws.empty());
}

TEST_F(TechEffects, CureTechStatusOnAnEmptySlotDoesNothing) {
  SetStatus(kWhoCharacter, 0, 204, 1, 0);
  SetStatus(kWhoCharacter, 1, 203, 1, 0);
  Running(19, 3, {{kTechTargetMember, 2}});
  FieldParty[2].active = 0;
  // An inactive slot, -1 and a slot past the party are each ignored, and the cure does not fall
  // back on another member. The call with kind 4 afterwards shows that both statuses can be cured
  // by this technique.
  CureTechStatus(3, 2, -1);
  CureTechStatus(3, -1, -1);
  CureTechStatus(3, 7, -1);
  EXPECT_NE(Status(kWhoCharacter, 0, 204), 0);
  EXPECT_NE(Status(kWhoCharacter, 1, 203), 0);
  CureTechStatus(4, 0, -1);
  EXPECT_EQ(Status(kWhoCharacter, 0, 204), 0);
  EXPECT_EQ(Status(kWhoCharacter, 1, 203), 0);
}

TEST_F(TechEffects, EffectsOnTheFirstTargetNeedOne) {
  for (int n : {33, 34, 35, 36, 37, 40}) {
    SCOPED_TRACE(n);
    Running(n, 2);
    ApplyTechEffect();
    // Technique 40 takes the first entry of the target list even in the per-target call. With an
    // empty list, passing 1 must not turn monster 1 into an ally.
    if (n == 40) ApplyTechEffectOnTarget(1);  // the first target, not t
    for (int m = 0; m < 2; ++m) {
      EXPECT_EQ(Monsters[m].allied, 0);
      for (int id : {16, 201, 2, 3, 4}) EXPECT_EQ(Status(kWhoMonster, m, id), 0) << m << " " << id;
    }
  }
  Running(40, 2, {{kTechTargetMonster, 1}});
  ApplyTechEffect();
  EXPECT_EQ(Monsters[0].allied, 0);
  EXPECT_EQ(Monsters[1].allied, 1);
  Running(34, 2, {{kTechTargetMonster, 0}});
  ApplyTechEffect();
  EXPECT_NE(Status(kWhoMonster, 0, 201), 0);
  EXPECT_EQ(Status(kWhoMonster, 1, 201), 0);
}

TEST_F(TechEffects, PartyWideConditionsLiveOnCharacterZeroOutsideTheParty) {
  ClearParty();
  CharacterTable[0] = {};
  // Character 3 is the only member, in slot 0, so character 0 is outside the party. The conditions
  // 30 to 32 must still land on character 0 and not on the actor, which is why both are checked.
  Member(0, 3, kLeaderX, kLeaderY);
  for (int n : {28, 88, 89}) {
    Running(n, 1);
    PartyTechState.actor = 3;
    ApplyTechEffect();
  }
  EXPECT_NE(Status(kWhoCharacter, 0, 30), 0);
  EXPECT_NE(Status(kWhoCharacter, 0, 31), 0);
  EXPECT_NE(Status(kWhoCharacter, 0, 32), 0);
  EXPECT_EQ(Status(kWhoCharacter, 3, 30), 0);
}

TEST_F(TechEffects, TheMinimapTechniquesSetTheirFlags) {
  for (int n : {30, 31, 32}) {
    Running(n, 1);
    ApplyTechEffect();
  }
  EXPECT_EQ(DungeonView.allChests, 1);
  EXPECT_EQ(DungeonView.allMonsters, 1);
  EXPECT_EQ(DungeonView.revealAll, 1);
  FreeImage(&DungeonView.minimap[0]);
}

TEST_F(TechEffects, PerTargetStatusesOnMonsters) {
  struct Case {
    int tech, t, draw, monster, id;
  };
  // For most of these techniques t is the monster's own number. Techniques 67 and 68 count in a
  // grid whose first three places are the members, so t = 4 means monster 1 and t = 3 monster 0. A
  // draw of -1 means that none is scripted.
  const Case cases[] = {
      {33, 1, -1, 1, 16}, {39, 0, -1, 0, 203}, {67, 4, -1, 1, 203}, {68, 3, -1, 0, 202},
      {72, 1, -1, 1, 202}, {75, 0, -1, 0, 207}, {77, 1, -1, 1, 205}, {79, 0, 5, 0, 207},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tech);
    // Several cases share a status number, so one left from an earlier case would hide an effect
    // that did nothing.
    for (int m = 0; m < 2; ++m) Monsters[m].status = {};
    Running(c.tech, 2);
    Script(c.draw >= 0 ? std::vector<int>{c.draw} : std::vector<int>{});
    ApplyTechEffectOnTarget(c.t);
    EXPECT_NE(Status(kWhoMonster, c.monster, c.id), 0);
    EXPECT_EQ(Status(kWhoMonster, 1 - c.monster, c.id), 0);
  }
  Monsters[0].status = {};
  Running(67, 5);
  ApplyTechEffectOnTarget(2);  // a member slot of the grid: no monster
  EXPECT_EQ(Status(kWhoMonster, 0, 203), 0);
}

TEST_F(TechEffects, ActorStatusesByNumber) {
  struct Case {
    int tech, id;
  };
  // The status is not simply the technique's number: 10 sets 9, 21 sets 50 and 24 sets 13.
  const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {6, 6}, {8, 8}, {10, 9}, {11, 11}, {21, 50}, {22, 51}, {24, 13}, {25, 14}, {26, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tech);
    ClearAllStatus(kWhoCharacter, 0);
    ClearStanceBits(0, 0xFF);
    Running(c.tech, 1);
    ApplyTechEffect();
    EXPECT_NE(Status(kWhoCharacter, 0, c.id), 0);
    EXPECT_EQ(Status(kWhoCharacter, 1, c.id), 0);
  }
}

}  // namespace
}  // namespace kt::test
