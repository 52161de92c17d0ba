/*
 * Pins the damage calculation to exact numbers by scripting its random draws. A case sets up
 * attacker and target, adds statuses, element values or a weapon, queues the draws and compares
 * what CalcDamage returns; two of the tests also check which draws were taken, so an extra or a
 * missing roll shows. The tables cover the base formula for both sides, then the technique
 * factors, then the weapon effects. The running technique, the battle flag and the kind slot are
 * globals, and the tests that change them set them back at their end.
 */
#include "battle/damage.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "battle/tactical_frame.h"
#include "game/stats.h"
#include "techniques/party_tech.h"
#include "game/status.h"
#include "tests/battle/combat_fixture.h"

namespace kt::test {
namespace {

using Damage = CombatFixture;

// Members and monsters live in separate tables, so both indexes can be 0.
constexpr int kMember = 0, kFoe = 0;

// Member 0 attacks monster 0 (or the reverse for side 1) with the given values; the draws of
// each case are scripted and must all be taken, two per blow.
TEST_F(Damage, TheFormulaStepByStep) {
  struct Case {
    const char* name;
    int side;
    int attack, attackTension, defence, defenceTension, element;
    // The attacker's draw comes first: {4, 0} lifts the factor for tension 200 from 125 to 129
    // percent.
    std::vector<int> script;
    std::function<void()> setup;
    int want;
  };
  // The arguments are captured by value because the returned call runs later, once the case has
  // rebuilt both fighters.
  auto monsterStatus = [](int id, int value, int extra) {
    return [=] { SetStatus(kWhoMonster, kFoe, id, value, extra); };
  };
  auto memberStatus = [](int id, int value, int extra) {
    return [=] { SetStatus(kWhoCharacter, kMember, id, value, extra); };
  };
  // The wanted values fit this arithmetic, truncated at each step: attack and defence are scaled
  // by 75 + tension / 4 + draw percent, the defence is then halved, and the damage is (2 * attack
  // - defence) / 4. Attack 120 against defence 40 at tension 0 gives 90 and 15, so 165 / 4 = 41;
  // with draws of 4 it is 94 and 15, so 173 / 4 = 43.
  const Case cases[] = {
      {"A' 100 against D' 40", 0, 100, 100, 80, 100, 0, {0, 0}, nullptr, 40},
      {"A 120, D 40, tensions 0, draws 0 and 0", 0, 120, 0, 40, 0, 0, {0, 0}, nullptr, 41},
      {"the same with draws 4 and 4", 0, 120, 0, 40, 0, 0, {4, 4}, nullptr, 43},
      {"element 3 against affinity byte 82 = 1 gives 150 percent", 0, 120, 0, 40, 0, 3, {0, 0},
       [] {
         // Element 3 goes with elements[2] but affinity[4], so the two arrays are not indexed
         // alike. The base damage of 41 becomes 41 * 150 / 100 = 61.
         C(kMember).elements[2] = 5000;
         KindMonsterData[0].affinity[4] = 1;
       },
       61},
      {"an element value of 0 against affinity 3 gives 60 percent", 0, 120, 0, 40, 0, 1, {0, 0},
       [] { KindMonsterData[0].affinity[0] = 3; }, 24},
      {"defence above attack gives 1", 0, 10, 0, 400, 0, 0, {0, 0}, nullptr, 1},
      {"with the target's iron wall 0", 0, 10, 0, 400, 0, 0, {0, 0}, monsterStatus(kStatusStance, -1, 4), 0},
      {"tension 0 scales by 75", 0, 200, 0, 0, 0, 0, {0, 0}, nullptr, 75},
      {"tension 100 by 100", 0, 200, 100, 0, 0, 0, {0, 0}, nullptr, 100},
      {"tension 200 by 125", 0, 200, 200, 0, 0, 0, {0, 0}, nullptr, 125},
      {"tension 200 with the highest draw by 129", 0, 200, 200, 0, 0, 0, {4, 0}, nullptr, 129},
      {"a monster's blow on a member", 1, 200, 100, 100, 100, 0, {0, 0}, nullptr, 87},
      {"counter stance: 70 percent of the defence", 1, 200, 100, 100, 100, 0, {0, 0}, memberStatus(11, 1, 0), 91},
      {"last stand of the target sets the defence to 0", 1, 200, 100, 100, 100, 0, {0, 0},
       memberStatus(kStatusStance, -1, 8), 100},
      {"attack raised", 0, 200, 100, 0, 0, 0, {0, 0}, memberStatus(2, 0, 3), 150},
      {"attack lowered", 0, 200, 100, 0, 0, 0, {0, 0}, memberStatus(2, 1, 3), 50},
      {"gathering strength doubles it over the status", 0, 200, 100, 0, 0, 0, {0, 0},
       [] {
         // The stance replaces the lowered attack instead of combining with it: 200 doubled is 400
         // and deals 200, while doubling the lowered 100 would deal 100.
         SetStatus(kWhoCharacter, kMember, kStatusStance, -1, 1);
         SetStatus(kWhoCharacter, kMember, 2, 1, 3);
       },
       200},
      {"last stand of the attacker adds its defence", 0, 100, 100, 0, 0, 0, {0, 0},
       [] {
         // The durability of 100 joins the strength of 100, and an attack of 200 deals 100;
         // strength alone would deal 50.
         C(kMember).stats.durability = 100;
         SetStatus(kWhoCharacter, kMember, kStatusStance, -1, 8);
       },
       100},
      {"defence raised", 0, 200, 100, 200, 100, 0, {0, 0}, monsterStatus(3, 0, 3), 62},
      {"defence lowered", 0, 200, 100, 200, 100, 0, {0, 0}, monsterStatus(3, 1, 3), 87},
      // Status 207 halves the element value too: 2500 against 5000 is 75 percent, for 125.
      {"status 207 halves the attacker", 0, 200, 100, 0, 0, 0, {0, 0}, memberStatus(207, 1, 0), 37},
      {"status 207 halves an odd defence", 0, 200, 100, 201, 100, 0, {0, 0}, monsterStatus(207, 1, 0), 108},
      {"party status 32 halves both element values", 0, 120, 0, 40, 0, 3, {0, 0},
       [] {
         // The same values give 61 without the status. With both sides halved the factor drops
         // from 150 to 125 percent, and 41 * 125 / 100 = 51.
         C(kMember).elements[2] = 5000;
         KindMonsterData[0].affinity[4] = 1;
         SetStatus(kWhoCharacter, 0, 32, 1, 0);
       },
       51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Party(1);
    for (auto& m : Monsters) m = {};
    KindMonsterData[0] = {};
    for (int i = 0; i < 6; ++i) KindMonsterData[0].affinity[i] = 3;
    if (c.side == 0) {
      C(kMember).stats.strength = static_cast<int16_t>(c.attack);
      C(kMember).stats.tension = static_cast<uint8_t>(c.attackTension);
      Foe(kFoe, kLeaderX, Ahead(1), 100, c.defence, c.defenceTension);
    } else {
      // For side 1 the roles swap: the monster takes the attack values and the member the defence.
      Foe(kFoe, kLeaderX, Ahead(1)).stats.strength = static_cast<int16_t>(c.attack);
      Monsters[kFoe].stats.tension = static_cast<uint8_t>(c.attackTension);
      C(kMember).stats.durability = static_cast<int16_t>(c.defence);
      C(kMember).stats.tension = static_cast<uint8_t>(c.defenceTension);
    }
    // Runs after the records are rebuilt, since the reset above would wipe the affinities and
    // stats it changes.
    if (c.setup) c.setup();
    Script(c.script);
    // Both indexes are 0, so one call serves either side.
    EXPECT_EQ(CalcDamage(c.side, kMember, kFoe, c.element), c.want);
    // The list holds the moduli asked for, not the values handed out: two draws modulo 5, so a
    // draw lies between 0 and 4.
    EXPECT_EQ(draws, (std::vector<int>{5, 5}));
  }
}

TEST_F(Damage, TechniquesMultiplyAfterTheCap) {
  Party(1);
  C(kMember).stats.strength = 999;
  C(kMember).stats.tension = 200;
  SetStatus(kWhoCharacter, kMember, kStatusStance, -1, 1);  // 2 x 1248 / 2 is capped at 999
  Foe(kFoe, kLeaderX, Ahead(1));
  struct Case {
    int tech;
    int want;
  };
  // The factors fit 140 percent for technique 43 and 210 percent for 44 and 46: 999 * 140 / 100 =
  // 1398 and 999 * 210 / 100 = 2097. Results above 999 show that the cap is not applied again
  // afterwards.
  for (const Case& c : {Case{0, 999}, Case{43, 1398}, Case{44, 2097}, Case{46, 2097}}) {
    SCOPED_TRACE(c.tech);
    SetRunningTech(c.tech);
    Script({0, 0});
    EXPECT_EQ(CalcDamage(kSideMember, kMember, kFoe, 0), c.want);
  }
  SetRunningTech(0);
}

TEST_F(Damage, WeaponEffects) {
  Party(1);
  C(kMember).stats.strength = 120;
  C(kMember).stats.hp = 10;
  C(kMember).stats.maxHp = 50;
  struct Case {
    const char* name;
    int weapon, race, draw;
    bool eventBattle, boss;
    int wantDamage, wantStatus202, wantHp;
    // Three draws are offered in each case, but the third is taken only by weapon 176 in an
    // ordinary battle. A count of 2 therefore proves that the effect was not even rolled for.
    int wantDraws;
  };
  const Case cases[] = {
      {"176 with draw 81 inflicts status 202", 176, 0, 81, false, false, 41, 1, 10, 3},
      {"176 with draw 80 does not", 176, 0, 80, false, false, 41, 0, 10, 3},
      {"174 against race 3", 174, 3, 0, false, false, 61, 0, 10, 2},
      {"174 against race 2", 174, 2, 0, false, false, 41, 0, 10, 2},
      {"188 heals its bearer 3 HP", 188, 0, 0, false, false, 41, 0, 13, 2},
      {"nothing in a scripted battle", 176, 0, 99, true, false, 41, 0, 10, 2},
      {"nothing in the boss battle", 174, 3, 0, false, true, 41, 0, 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& m : Monsters) m = {};
    // The case with weapon 188 leaves the member at 13 HP, so the starting value is restored for
    // each case.
    C(kMember).stats.hp = 10;
    Foe(kFoe, kLeaderX, Ahead(1), 100, 40);
    KindMonsterData[0] = {};
    KindMonsterData[0].race = static_cast<uint8_t>(c.race);
    for (int i = 0; i < 6; ++i) KindMonsterData[0].affinity[i] = 3;
    C(kMember).equipment[kWeaponSlot] = static_cast<int16_t>(c.weapon);
    EventBattleFlag = c.eventBattle ? 1 : 0;
    MonsterKindSlots[0].number = c.boss ? kBossMonsterNumber : 1;
    Script({0, 0, c.draw});
    EXPECT_EQ(CalcDamage(kSideMember, kMember, kFoe, 0), c.wantDamage);
    EXPECT_EQ(GetStatus(kWhoMonster, kFoe, 202) != 0, c.wantStatus202 != 0);
    EXPECT_EQ(C(kMember).stats.hp, c.wantHp);
    EXPECT_EQ(static_cast<int>(draws.size()), c.wantDraws);
    // Drops the third value that the cases with two draws leave unused.
    platform::ScriptRandomMod({});
  }
  EventBattleFlag = 0;
  MonsterKindSlots[0].number = 0;
}

}  // namespace
}  // namespace kt::test
