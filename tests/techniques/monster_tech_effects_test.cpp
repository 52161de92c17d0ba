#include "techniques/monster_tech_effects.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/party_turns.h"
#include "battle/popups.h"
#include "game/status.h"
#include "maps/dungeon_renderer.h"
#include "techniques/monster_tech.h"
#include "tests/techniques/monster_tech_fixture.h"

namespace kt::test {
namespace {

constexpr int kPoison = 200, kSleep = 201, kPetrify = 206;

// The technique fixture with no popups showing.
class MonsterTechEffects : public MonsterTechFixture {
 protected:
  void TearDown() override {
    ClearNumberPopups();
    MonsterTechFixture::TearDown();
  }
  // Monster 0 starts technique n against the given targets.
  static void Start(int number, const std::vector<int>& targets) {
    Foe(0, kLeaderX, Ahead(3));
    StartMonsterTech(0, number);
    for (int t : targets) AddMonsterTechTarget(t);
  }
  static std::vector<NumberPopupRecord> Popups() {
    std::vector<NumberPopupRecord> out;
    for (const NumberPopupRecord& p : NumberPopup)
      if (p.active) out.push_back(p);
    return out;
  }
  // Where a member's miss mark shows.
  static void MemberScreenCell(int slot, int* sx, int* sy) {
    int cx = 0, cy = 0;
    GetMemberCell(slot, &cx, &cy);
    TileToScreen(cx, cy, sx, sy);
  }
  // Every monster gone, the two kinds still loaded.
  static void ClearMonsters() {
    FreeMonsters();
    MonsterKindSlots[0].number = 3;
    MonsterKindSlots[1].number = 12;
  }
  static int Has(int c, int id) { return GetStatus(kWhoCharacter, c, id); }
};

// A status lands when the roll x is above 100 - (chance x 100 - r) / 100, r from the second
// element affinity for petrification only; a failed roll and a warded status show one miss.
TEST_F(MonsterTechEffects, TheStatusRollByChanceAffinityAndWard) {
  struct Case {
    const char* name;
    int chance, id, affinity, ward, roll;
    bool lands;
  };
  const Case cases[] = {
      {"chance 60, roll 40", 60, kSleep, 0, 0, 40, false},
      {"chance 60, roll 41", 60, kSleep, 0, 0, 41, true},
      {"chance 60, roll 99", 60, kSleep, 0, 0, 99, true},
      {"affinity counts for petrification: roll 65", 60, kPetrify, 10000, 0, 65, false},
      {"affinity counts for petrification: roll 66", 60, kPetrify, 10000, 0, 66, true},
      {"affinity ignored for sleep: roll 41", 60, kSleep, 10000, 0, 41, true},
      {"petrification without affinity: roll 41", 60, kPetrify, 0, 0, 41, true},
      {"stance bit 4 wards a landing roll", 60, kSleep, 0, 4, 99, false},
      {"another stance bit does not", 60, kSleep, 0, 2, 99, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMonsterTech();
    ClearNumberPopups();
    ClearStatusWords(kWhoCharacter, 2);
    CharacterTable[2].elements[1] = static_cast<int16_t>(c.affinity);
    if (c.ward) SetStatus(kWhoCharacter, 2, kStatusStance, -1, c.ward);
    Start(43, {2});
    Script({c.roll});
    InflictMonsterTechStatus(c.chance, c.id, 1, 0);
    EXPECT_EQ(draws, std::vector<int>{100});
    EXPECT_EQ(Has(2, c.id) != 0, c.lands);
    const std::vector<NumberPopupRecord> shown = Popups();
    if (c.lands) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    int sx = 0, sy = 0;
    MemberScreenCell(2, &sx, &sy);
    EXPECT_EQ(shown[0].value, -1);
    EXPECT_EQ(shown[0].style, 0);
    EXPECT_EQ(shown[0].x, sx);
    EXPECT_EQ(shown[0].y, sy);
  }
}

// Entries that are no walking-party slot (a self-aimed record's monster index) and members
// replaced since the start are passed over without a roll or a mark.
TEST_F(MonsterTechEffects, ReplacedMembersAndMonsterEntriesAreSkipped) {
  CharacterTable[6] = {};
  Start(41, {1, 5, 0, -1});
  Place(1, 6, kLeaderX, kLeaderY + 4);  // slot 1 now holds another character
  Script({99, 99});
  ApplyMonsterTechEffect();
  EXPECT_EQ(draws, std::vector<int>{100});
  EXPECT_NE(Has(0, kPoison), 0);
  EXPECT_EQ(Has(1, kPoison), 0);
  EXPECT_EQ(Has(6, kPoison), 0);
  EXPECT_TRUE(Popups().empty());
}

TEST_F(MonsterTechEffects, TheEffectTableByNumber) {
  struct Case {
    int number;
    int status;  // on member 0 after a roll of 99; -1 none drawn
  };
  const Case party[] = {{40, 20}, {41, kPoison}, {42, 202}, {53, kSleep}, {110, 204}, {112, kPoison}, {43, -1}, {97, -1}};
  for (const Case& c : party) {
    SCOPED_TRACE(c.number);
    ResetMonsterTech();
    // A stopping status sends its member behind the others.
    for (int m = 0; m < 3; ++m) ClearStatusWords(kWhoCharacter, m);
    Regroup(3);
    Start(c.number, {0});
    Script({99});
    ApplyMonsterTechEffect();
    if (c.status < 0) {
      EXPECT_TRUE(draws.empty());
    } else {
      EXPECT_NE(Has(0, c.status), 0);
    }
  }
  // The user's own statuses.
  const Case user[] = {{46, 0}, {73, 7}, {76, 3}, {77, 2}, {78, 4}};
  for (const Case& c : user) {
    SCOPED_TRACE(c.number);
    ResetMonsterTech();
    Start(c.number, {0});
    ApplyMonsterTechEffect();
    EXPECT_NE(GetStatus(kWhoMonster, 0, c.status), 0);
    EXPECT_EQ(Has(0, c.status), 0);
  }
}

// 74, 75 and 94 heal their user by a share of its maximum only when the record aims at it.
TEST_F(MonsterTechEffects, HealsNeedASelfAimedRecord) {
  struct Case {
    int number, kind, hpBefore, hpAfter;
  };
  const Case cases[] = {
      {74, 1, 10, 50}, {75, 1, 10, 110}, {75, 1, 180, 200}, {94, 1, 10, 70}, {74, 2, 10, 10}, {94, 0, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ResetMonsterTech();
    ClearNumberPopups();
    MonsterTechs[c.number - 40].aiKind = static_cast<uint8_t>(c.kind);
    Foe(0, kLeaderX, Ahead(3), 200).stats.hp = static_cast<int16_t>(c.hpBefore);
    StartMonsterTech(0, c.number);
    AddMonsterTechTarget(0);
    ApplyMonsterTechEffect();
    EXPECT_EQ(Monsters[0].stats.hp, c.hpAfter);
    const std::vector<NumberPopupRecord> shown = Popups();
    if (c.kind != 1) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].style, 1);
    EXPECT_EQ(shown[0].value, c.hpAfter - c.hpBefore);
  }
}

// The summon takes the first free cell one move away, in the order down, down-left, left, ...
TEST_F(MonsterTechEffects, TheSummonTakesTheFirstFreeNeighbour) {
  const int ux = 40, uy = 32;
  const int dx[8] = {0, -4, -4, -4, 0, 4, 4, 4}, dy[8] = {4, 4, 0, -4, -4, -4, 0, 4};
  struct Case {
    const char* name;
    int taken;  // the first directions blocked
    int blockBy;  // 0 a wall, 1 a monster
  };
  const Case cases[] = {
      {"all free", 0, 0}, {"walls below", 2, 0}, {"monsters round most", 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMonsters();
    std::fill(FloorMap.attributes, FloorMap.attributes + FloorMap.cells, 0);
    ResetMonsterTech();
    SummonedMonster = -1;
    SetMonsterCount(1);
    Foe(0, ux, uy);
    for (int d = 0; d < c.taken; ++d) {
      if (c.blockBy == 0) FloorMap.attributes[(uy + dy[d]) * kFloorSize + ux + dx[d]] = 1;
      else Foe(10 + d, ux + dx[d], uy + dy[d]);
    }
    StartMonsterTech(0, 45);
    AddMonsterTechTarget(0);
    ApplyMonsterTechEffect();
    ASSERT_GE(SummonedMonster, 0);
    const MonsterRecord& s = Monsters[SummonedMonster];
    EXPECT_EQ(s.active, 1u);
    EXPECT_EQ(s.kindSlot, 1);
    EXPECT_EQ(s.x, ux + dx[c.taken]);
    EXPECT_EQ(s.y, uy + dy[c.taken]);
    EXPECT_EQ(GetMonsterCount(), 2);
  }
}

TEST_F(MonsterTechEffects, ASummonWithNowhereToGoOrRefusedCreatesNothing) {
  const int dx[8] = {0, -4, -4, -4, 0, 4, 4, 4}, dy[8] = {4, 4, 0, -4, -4, -4, 0, 4};
  // Eight cells taken: nothing made, the pending summon kept.
  Foe(0, 40, 32);
  for (int d = 0; d < 8; ++d) Foe(10 + d, 40 + dx[d], 32 + dy[d]);
  SummonedMonster = 7;
  SummonByTech(0, 12);
  EXPECT_EQ(SummonedMonster, 7);

  // A kind not loaded on the floor.
  ClearMonsters();
  Foe(0, 40, 32);
  SummonByTech(0, 13);
  EXPECT_EQ(SummonedMonster, 7);

  // A full monster table refuses: no summon pending.
  for (int m = 0; m < kMonsterCount; ++m) Foe(m, 100, 100);
  Monsters[0].x = 40;
  Monsters[0].y = 32;
  SummonByTech(0, 12);
  EXPECT_EQ(SummonedMonster, -1);

  // The user at the map's corner with a wall below: the cells beyond the edge are walls too.
  ClearMonsters();
  Foe(0, 0, 0);
  FloorMap.attributes[4 * kFloorSize] = 1;
  SummonByTech(0, 12);
  ASSERT_GE(SummonedMonster, 0);
  EXPECT_EQ(Monsters[SummonedMonster].x, 4);
  EXPECT_EQ(Monsters[SummonedMonster].y, 0);
}

}  // namespace
}  // namespace kt::test
