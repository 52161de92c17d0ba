// A walking party and monsters set up by hand on the open test floor, with the combat state
// empty, the draws logged and, where a case asks, scripted.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "battle/combat_fx.h"
#include "battle/damage.h"
#include "battle/hit_sequences.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/popups.h"
#include "battle/weapon_attack.h"
#include "platform/system.h"
#include "tests/battle/turns_fixture.h"

namespace kt::test {

class CombatFixture : public PartyTurnsFixture {
 protected:
  void SetUp() override {
    PartyTurnsFixture::SetUp();
    for (MonsterData& k : KindMonsterData) k = {};
    WeaponAttack = {};
    ResetCombat();
    ResetDefeats();
    HitContext = {};
    for (int32_t& c : MonsterDeathCounter) c = 0;
    for (int32_t& c : MonsterReactionCounter) c = 0;
    Gold = 0;
    platform::SetRandomModLog(&draws);
  }
  void TearDown() override {
    platform::SetRandomModLog(nullptr);
    platform::ScriptRandomMod({});
    WeaponAttack = {};
    ResetCombat();
    ResetDefeats();
    PartyTurnsFixture::TearDown();
  }

  // Monster m of kind slot 0 at a cell, with its HP, strength, durability and tension.
  static MonsterRecord& Foe(int m, int x, int y, int hp = 100, int durability = 0, int tension = 0) {
    PutMonster(m, x, y);
    MonsterRecord& r = Monsters[m];
    r.kindSlot = 0;
    r.stats.level = 1;
    r.stats.hp = r.stats.maxHp = static_cast<int16_t>(hp);
    r.stats.durability = static_cast<int16_t>(durability);
    r.stats.tension = static_cast<uint8_t>(tension);
    return r;
  }
  // The cell n blocks above the leader, who faces up.
  static int Ahead(int n) { return kLeaderY - 4 * n; }

  void Script(const std::vector<int>& answers) {
    platform::ScriptRandomMod(answers);
    draws.clear();
  }

  std::vector<int> draws;
};

}  // namespace kt::test
