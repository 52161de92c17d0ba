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
#include "engine/anime.h"
#include "engine/sprite_anime.h"
#include "platform/system.h"
#include "tests/battle/turns_fixture.h"
#include "tests/support/msa_writer.h"

namespace kt::test {

class CombatFixture : public PartyTurnsFixture {
 protected:
  void SetUp() override {
    PartyTurnsFixture::SetUp();
    for (MonsterData& k : KindMonsterData) k = {};
    WeaponAttack = {};
    ResetCombat();
    ResetDefeats();
    HitSequenceContext = {};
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

  // A member's action animations: 16 attack animations (by direction, then the critical poses)
  // of the given commands and 8 projectiles that loop.
  static Bytes AttackAnimes(const std::vector<MsaCommandDef>& attack) {
    MsaWriter w;
    w.AddImage("none.bmp");
    w.AddPattern({MsaPart(8, 8, 4, 4)});
    for (int i = 0; i < 16; ++i) w.AddAnime(attack);
    for (int i = 0; i < 8; ++i) w.AddAnime({MsaShow(0, 2)});
    return w.Build();
  }
  // Into a data slot; the sprite system must run.
  static void LoadAnimes(int slot, const Bytes& msa, int firstGraphic) {
    SPR_FreeMsa(slot, 1);
    ASSERT_GT(LoadMsaBuffer(msa.data(), static_cast<uint32_t>(msa.size()), nullptr, slot, firstGraphic), 0);
  }
  // The member of field slot 0 plays its attack animation (direction d) from data slot 1.
  static void MemberAttackAnime(const std::vector<MsaCommandDef>& attack) {
    LoadAnimes(1, AttackAnimes(attack), 0);
    SPR_DeleteSpriteAnime(0);
    SPR_SetSpriteAnime(0, 100, 100, 1, C(0).direction);
  }
  // The twelve hit effects, each running ticks frames.
  static void HitEffects(int ticks) {
    for (int e = 0; e < kHitEffectCount; ++e) {
      MsaWriter w;
      w.AddImage("none.bmp");
      w.AddPattern({MsaPart(8, 8, 4, 4)});
      w.AddAnime({MsaShow(0, ticks)});
      LoadAnimes(kHitEffectSlot + e, w.Build(), kHitEffectGraphic + e);
    }
  }
  // One frame of the attack as the tactical frame runs it: the attack, then the sprites; a
  // member back in state 0 shows an animation without hits, as the party's poses do.
  static int AttackFrame() {
    const int done = UpdateAttack();
    if (C(0).action == 0 && WeaponAttack.frame >= WeaponAttack.baseLength && SprAnimes[0].used &&
        SPR_GetSpriteAnimeNo(0) < 16)
      SPR_ChangeSpriteAnime(0, 100, 100, 16);
    SPR_UpdateSpriteAnimes();
    return done;
  }

  std::vector<int> draws;
};

}  // namespace kt::test
