// Blows on and by monsters that a floor registers from their kind's data and animations: the
// fade of a slain monster on its own sprite animation, and a splashing shot whose splashes feed
// the target list until it is full.
#include <gtest/gtest.h>

#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "tests/battle/combat_fixture.h"
#include "tests/battle/monster_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/monster_writer.h"

namespace kt::test {
namespace {

constexpr int kUp = 4, kLeft = 2;
constexpr int kHit = 0x1001;  // type 1, one point, spread 1, pattern 1 (no offset)
constexpr int kSplashTech = 40;

class MonsterBlows : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    ASSERT_EQ(StartSpriteSystem(), 1);
    // Kind 1: a melee slot and a splashing shot (technique 40) in slot 1, whose attack poses
    // 8-15 of the technique variant launch three arrows (16-23) on three hit-tagged frames.
    MonsterKindDef k;
    k.name = "archer";
    k.stats.level = 1;
    k.stats.hp = k.stats.maxHp = 30;
    k.stats.strength = 40;
    k.stats.exp = 9;
    k.stats.gold = 4;
    k.actions = {1, kSplashTech, 0, 0};
    k.attackBase = {0, 8, 0, 0};
    k.projectileBase = {0, 16, 0, 0};
    k.affinity = {2, 2, 2, 2, 2, 2};
    folder.Write("DAT/mnstr.dat", MonsterKindFile({k}));
    folder.Write("DAT/MnstrAct.dat", MonsterActionFile(std::vector<int>(kSplashTech, 3)));
    MonsterTechDef shot = {"arrow", 4, 1, 0, 0, 1, 3, 0};
    folder.Write("DAT/MnstTech.dat", MonsterTechFile({shot}));
    MsaWriter variant;
    variant.AddImage("mnst_i.bmp");
    variant.AddPattern({MsaPart(16, 16, 8, 15)});
    for (int a = 0; a < 16; ++a) {
      const int tag = a >= 8 ? kHit : 0;
      variant.AddAnime({MsaShow(0, 2, tag), MsaShow(0, 2, tag), MsaShow(0, 2, tag)});
    }
    for (int a = 0; a < 8; ++a) variant.AddAnime({MsaRepeat(0), MsaShow(0, 4), MsaRepeatEnd()});
    PackWriter pack;
    pack.AddEntry("mnst_i.bmp", MakeBmp8(16, 16, std::vector<uint8_t>(256, 5), std::vector<Rgb>(256, {200, 40, 40})));
    pack.AddEntry("mnst0000.msa", BodyMsa());
    pack.AddEntry("mnst0002.msa", variant.Build());
    folder.Write("grpdata.pac", pack.Build());
    ASSERT_GT(LoadMonsterActions(), 0);
    ASSERT_GT(LoadMonsterTechs(), 0);
    const int32_t numbers[5] = {1, 0, 0, 0, 0};
    LoadMonsterGraphics(numbers);
    HitEffects(4);
  }
  void TearDown() override {
    FreeMonsterSystem();
    for (MonsterData& d : KindMonsterData) d = {};
    MonsterPlacementCount = MonsterActionCount = MonsterTechCount = 0;
    StopSpriteSystem();
    CombatFixture::TearDown();
  }
};

// The leader's blow slays a registered monster: from the fade's first frame its own sprite
// animation draws additively at 128 - 8n, and at the sixteenth it is gone with its rewards.
TEST_F(MonsterBlows, ASlainMonsterFadesOnItsOwnSpriteAnimation) {
  Party(1);
  C(0).direction = kUp;
  C(0).action = 8;
  C(0).stats.strength = 250;
  C(0).stats.tension = 100;
  for (uint32_t& e : ExpTable[0]) e = 100000;  // no level rises
  const int m = RegisterMonsterAt(0, 1, kLeaderX, Ahead(1), 0);
  ASSERT_EQ(m, 0);
  const int anime = kMonsterSpriteAnime + m;
  ASSERT_TRUE(SprAnimes[anime].used);
  EXPECT_EQ(SprAnimes[anime].r, 128);
  MemberAttackAnime({MsaShow(0, 2), MsaShow(0, 2, kHit), MsaShow(0, 2)});
  Script({99, 0, 0, 0, 0});  // no critical, no dodge, the blow's two draws, the bounce side
  BeginAttack(kSideMember, 0, 1, 1, 0);
  std::vector<int> bright;
  bool additive = true;
  int removedAt = -1;
  for (int f = 0; f < 300 && WeaponAttack.active; ++f) {
    AttackFrame();
    if (Monsters[m].active && Monsters[m].action == kActionDying && WeaponAttack.frame >= WeaponAttack.baseLength) {
      bright.push_back(SprAnimes[anime].r);
      additive = additive && (SprAnimes[anime].mode & 0x800) != 0;
    }
    if (removedAt < 0 && !Monsters[m].active) {
      removedAt = static_cast<int>(bright.size());
      EXPECT_FALSE(SprAnimes[anime].used);
    }
  }
  std::vector<int> expected;
  for (int n = 0; n < 15; ++n) expected.push_back(128 - 8 * n);
  EXPECT_EQ(bright, expected);
  EXPECT_TRUE(additive);
  EXPECT_EQ(removedAt, 15);  // the sixteenth fade step removes it
  EXPECT_EQ(C(0).stats.exp, 9u);
  EXPECT_EQ(Gold, 4u);
  for (uint32_t& e : ExpTable[0]) e = 0;
}

// The monster's three piercing, splashing arrows strike the leader with two members beside it;
// each splash appends the neighbours with a delay copied from the list, and the appended entries
// are struck and splash again in the same pass, arrow after arrow: the list stops at its 32
// entries and the shot ends.
TEST_F(MonsterBlows, SplashesStopAtAFullTargetList) {
  // The leader, one member below it and one below left; the monster two cells to the right
  // shoots left.
  Party(3);
  Place(1, 1, kLeaderX, kLeaderY + 4);
  Place(2, 2, kLeaderX - 4, kLeaderY + 4);
  for (int c = 0; c < 3; ++c) C(c).stats.hp = C(c).stats.maxHp = 999;
  const int m = RegisterMonsterAt(0, 1, kLeaderX + 8, kLeaderY, kLeft);
  ASSERT_EQ(m, 0);
  Monsters[m].actionSlot = 1;
  Monsters[m].action = 8;
  LoadMonsterParts(m, 2);
  UpdateMonsterSprites();
  const MonsterTech* shot = GetMonsterTechRecord(kSplashTech);
  ASSERT_NE(shot, nullptr);
  ASSERT_EQ(shot->splash, 1);
  BeginAttack(kSideMonster, m, 7, 4, 0);
  ASSERT_EQ(AttackTargets.count, 1);
  EXPECT_EQ(AttackTargets.ids[0], 0);
  int most = 0, done = -1;
  for (int f = 0; f < 400 && done < 0; ++f) {
    // as the tactical frame runs it: the attack, the monsters' poses, the sprites
    if (UpdateAttack()) done = f;
    UpdateMonsterSprites();
    SPR_UpdateSpriteAnimes();
    most = std::max(most, static_cast<int>(AttackTargets.count));
  }
  EXPECT_GE(done, 0);
  EXPECT_EQ(most, kAttackTargets);
  for (int c = 0; c < 3; ++c) EXPECT_LT(C(c).stats.hp, 999) << c;
}

}  // namespace
}  // namespace kt::test
