// The walking party of three beside monsters of kind slot 0 and the summoned kind 12 in slot 1,
// with the sprite system up, the monster technique engine idle and its table empty.
#pragma once
#include <gtest/gtest.h>

#include "battle/popups.h"
#include "techniques/monster_tech.h"
#include "techniques/monster_tech_effects.h"
#include "tests/battle/combat_fixture.h"

namespace kt::test {

class MonsterTechFixture : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    ASSERT_EQ(StartSpriteSystem(), 1);
    ResetMonsterTech();
    ClearNumberPopups();
    SummonedMonster = -1;
    MonsterKindSlots[0].number = 3;
    MonsterKindSlots[1].number = 12;
    SetMaxMonsters(32);
    SetMonsterCount(0);
    for (MonsterTech& t : MonsterTechs) t = {};
    MonsterTechCount = kMonsterTechCount;
  }
  void TearDown() override {
    ResetMonsterTech();
    SummonedMonster = -1;
    for (MonsterTech& t : MonsterTechs) t = {};
    MonsterTechCount = 0;
    FreeMonsters();
    StopSpriteSystem();
    CombatFixture::TearDown();
  }
};

}  // namespace kt::test
