// The monsters' spell aims on the open test floor: the shot's candidate directions, the place
// spell's tile, the spell around the caster, the heal's wounded monster, and bad spell numbers.
#include "magic/monster_spell_aim.h"

#include <string>
#include <vector>

#include "battle/monster_ai.h"
#include "battle/monsters.h"
#include "maps/dungeon_view.h"
#include "tests/magic/cast_fixture.h"

namespace kt {
namespace {

using test::kLeaderX;
using test::kLeaderY;

class MonsterSpellAimTest : public test::CastFixture {
 protected:
  struct Aim {
    int count, x, y, direction;
  };
  static Aim Party(int m, int spell) {
    Aim a{0, 7, 7, 7};
    a.count = FindSpellTargetAmongParty(m, spell, &a.x, &a.y, &a.direction);
    return a;
  }
  static Aim AmongMonsters(int m, int spell) {
    Aim a{0, 7, 7, 7};
    a.count = FindSpellTargetAmongMonsters(m, spell, &a.x, &a.y, &a.direction);
    return a;
  }
  static void Class(int spell, int spellClass, int type) {
    MagicTable[spell].spellClass = static_cast<uint8_t>(spellClass);
    MagicTable[spell].targetType = static_cast<uint8_t>(type);
  }
};

TEST_F(MonsterSpellAimTest, AShotWithOneCandidateAlwaysTakesItAfterRedraws) {
  Foe(4, kLeaderX, kLeaderY - 8);
  Class(0, 1, 2);
  Script({3, 5, 7, 0});
  const Aim a = Party(4, 0);
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(a.direction, 0);
  EXPECT_EQ(a.x, -1);
  EXPECT_EQ(a.y, -1);
  EXPECT_EQ(draws.size(), 4u);
}

TEST_F(MonsterSpellAimTest, AShotIsNotAimedThroughAWallOrPastAMonsterOfItsSide) {
  Class(0, 1, 2);
  Foe(4, kLeaderX, kLeaderY - 12);
  Block(kLeaderX, kLeaderY - 8, 0x01);
  EXPECT_EQ(Party(4, 0).count, 0);
  Block(kLeaderX, kLeaderY - 8, 0);
  Foe(5, kLeaderX, kLeaderY - 8);
  EXPECT_EQ(Party(4, 0).count, 0);
  Monsters[5].active = 0;
  EXPECT_EQ(Party(4, 0).count, 1);
}

TEST_F(MonsterSpellAimTest, AreaSpellsAreCastOnlyOnScreen) {
  Class(1, 1, 3);
  Class(2, 1, 4);
  Foe(4, kLeaderX, kLeaderY - 12);
  EXPECT_GT(Party(4, 1).count, 0);
  const Aim around = Party(4, 2);
  EXPECT_EQ(around.count, 1);
  EXPECT_EQ(around.x, -1);
  EXPECT_EQ(around.direction, -1);
  // The strict test: a monster on the view's edge cell is off screen.
  Monsters[4].y = DungeonView.scrollY;
  EXPECT_EQ(Party(4, 1).count, 0);
  EXPECT_EQ(Party(4, 2).count, 0);
}

TEST_F(MonsterSpellAimTest, ThePlaceAimIsStraightAtAFarMemberAndAtTheUnitsOwnTileNearBy) {
  const int leader = static_cast<int>(FieldParty[0].character);
  const struct {
    int dy;  // the caster above the leader
    int x, y;
  } rows[] = {
      {16, kLeaderX, kLeaderY - 16 + 16},  // 4 cells: the cell itself
      {12, kLeaderX, kLeaderY - 12 + 12},  // 3 cells
      {9, kLeaderX, kLeaderY},             // 2 cells: the leader's own tile, not the cell's
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.dy);
    Foe(4, kLeaderX, kLeaderY - r.dy);
    int x = 0, y = 0;
    EXPECT_EQ(FindAreaSpellTarget(1, 4, &x, &y), leader + 1);
    EXPECT_EQ(x, r.x);
    EXPECT_EQ(y, r.y);
  }
  // Nobody in reach.
  Foe(4, kLeaderX + 40, kLeaderY);
  int x = 0, y = 0;
  EXPECT_EQ(FindAreaSpellTarget(1, 4, &x, &y), 0);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(SpellAimRing[(0 + 8) * kSpellAimSide + (3 + 8)], 2);
  EXPECT_EQ(SpellAimRing[(0 + 8) * kSpellAimSide + (2 + 8)], 1);
  EXPECT_EQ(SpellAimRing[(8 + 8) * kSpellAimSide + (8 + 8)], -1);
}

TEST_F(MonsterSpellAimTest, AnAlliedPlaceAimFindsAMonsterSharingTheCastersCellWhateverTheirIndices) {
  // The caster is left out of the cell search itself, so the other monster of its cell is found
  // whether its index comes before the caster's or after it.
  for (int other : {2, 6}) {
    SCOPED_TRACE(other);
    for (MonsterRecord& m : Monsters) m = {};
    Foe(4, kLeaderX + 16, kLeaderY - 20);
    SetMonsterAllied(4, 1);
    int x = 0, y = 0;
    EXPECT_EQ(FindAreaSpellTarget(3, 4, &x, &y), 0);  // alone in its cell
    Foe(other, kLeaderX + 17, kLeaderY - 20);
    EXPECT_EQ(FindAreaSpellTarget(3, 4, &x, &y), other + 1);
    EXPECT_EQ(x, kLeaderX + 17);
    EXPECT_EQ(y, kLeaderY - 20);
  }
}

TEST_F(MonsterSpellAimTest, FortyPercentIsNotWoundedAndThirtyNineIs) {
  Class(18, 2, 5);
  Foe(4, kLeaderX + 12, kLeaderY - 8, 100);
  Foe(5, kLeaderX + 16, kLeaderY - 8, 100);
  Monsters[5].stats.hp = 40;
  EXPECT_EQ(Party(4, 18).count, 0);
  Monsters[5].stats.hp = 39;
  const Aim a = Party(4, 18);
  EXPECT_EQ(a.count, 6);
  EXPECT_EQ(a.x, Monsters[5].x);
  EXPECT_EQ(a.y, Monsters[5].y);
  // A monster without maximum HP is passed over.
  Monsters[5].stats.hp = Monsters[5].stats.maxHp = 0;
  EXPECT_EQ(Party(4, 18).count, 0);
  // Only a heal of type 5 looks for one.
  Monsters[5].stats.maxHp = 100;
  Class(18, 2, 1);
  EXPECT_EQ(Party(4, 18).count, 0);
}

TEST_F(MonsterSpellAimTest, AnAlliedMonsterAimsItsBoltAtAMonsterAndPlansNoSupport) {
  Class(0, 1, 2);
  Class(18, 2, 5);
  Foe(4, kLeaderX + 16, kLeaderY - 20, 100);
  Foe(5, kLeaderX + 16, kLeaderY - 12, 30);
  SetMonsterAllied(4, 1);
  const Aim a = AmongMonsters(4, 0);
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(a.direction, 0);
  EXPECT_EQ(AmongMonsters(4, 18).count, 0);
  // The hostile one sees no member in that line.
  EXPECT_EQ(Party(4, 0).count, 0);
}

TEST_F(MonsterSpellAimTest, SpellNumbersPastTheTableAreReported) {
  Foe(4, kLeaderX, kLeaderY - 8);
  for (int spell : {38, 500, -1}) {
    SCOPED_TRACE(spell);
    testing::internal::CaptureStderr();
    const Aim a = Party(4, spell);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("spell table"), std::string::npos);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.direction, -1);
    EXPECT_EQ(AmongMonsters(4, spell).count, 0);
  }
}

}  // namespace
}  // namespace kt
