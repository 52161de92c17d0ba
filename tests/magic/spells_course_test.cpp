// Every spell of 18-37 cast by a member, a hostile monster and an allied one on the open test
// floor: each cast ends within a bound of frames and leaves every HP and SP within its limits,
// and each heal spell's targets gained HP.
#include <string>
#include <utility>
#include <vector>

#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "magic/spells_heal.h"
#include "platform/headless/headless.h"
#include "tests/magic/effect_fixture.h"

namespace kt {
namespace {

using test::kLeaderX;
using test::kLeaderY;
namespace hl = platform::headless;

class SpellsCourseTest : public test::EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    for (int spell = 18; spell <= 37; ++spell) {
      char name[16];
      std::snprintf(name, sizeof name, "mag%04d.msa", (spell + 1) * 10);
      EffectFile(name, test::EffectAnimations("fx.bmp", 8, 8, {{5}, {9}, {7}}));
    }
  }
  void TearDown() override {
    MagicCast = {};
    EffectFixture::TearDown();
  }
  // The HP of a heal's target: a walking member's for a party caster, a monster's otherwise.
  static int HpOf(int kind, int unit) {
    if (kind != 0) return Monsters[unit].stats.hp;
    return CharacterTable[FieldParty[unit].character].stats.hp;
  }
  static void Within(const StatBlock& s, const std::string& who) {
    EXPECT_GE(s.hp, 0) << who;
    EXPECT_LE(s.hp, s.maxHp) << who;
    EXPECT_GE(s.sp, 0) << who;
    EXPECT_LE(s.sp, s.maxSp) << who;
  }
};

TEST_F(SpellsCourseTest, EveryCastEndsWithinItsBoundAndLeavesTheUnitsWithinTheirLimits) {
  constexpr int kBound = 400;
  for (int kind : {0, 1, 3}) {
    for (int spell = 18; spell <= 37; ++spell) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " spell " << spell);
      for (int c = 0; c < 3; ++c) {
        C(c).stats.hp = 40;
        C(c).stats.maxHp = 100;
        C(c).stats.sp = 5;
        C(c).stats.maxSp = 50;
        C(c).stats.magic = 60;
      }
      MonsterRecord& caster = Foe(4, kLeaderX, kLeaderY - 12, 100);
      caster.stats.hp = 30;
      caster.stats.sp = caster.stats.maxSp = 20;
      caster.stats.magic = 80;
      caster.direction = 0;
      MonsterRecord& other = Foe(5, kLeaderX + 8, kLeaderY - 12, 100);
      other.stats.hp = 20;
      other.stats.sp = other.stats.maxSp = 10;
      Cast(kind, kind == 0 ? 0 : 4, spell, kind == 0 ? 4 : 0);
      MagicCast.targetCount = 2;
      MagicCast.targets[0] = static_cast<int16_t>(kind == 0 ? 1 : 5);
      MagicCast.targets[1] = static_cast<int16_t>(kind == 0 ? 2 : 4);
      ReviveTarget = 2;
      // The heal spells' targets before the cast: 18 and 20 heal the first, 19 both.
      std::vector<std::pair<std::string, int>> healed;
      const int heals = spell == 19 ? 2 : spell == 18 || spell == 20 ? 1 : 0;
      for (int i = 0; i < heals; ++i) {
        const int unit = MagicCast.targets[i];
        healed.push_back({kind == 0 ? "walking slot " + std::to_string(unit) : "monster " + std::to_string(unit),
                          HpOf(kind, unit)});
      }
      int t = 0;
      for (; t < kBound && MagicCast.active && MagicCast.state == kCastEffect; ++t) {
        ApplyMagicStateRequest();
        PlayMagicEffect();
        if (MagicCast.stateRequested || !MagicCast.active) break;
        UpdateMagicNumbers();
        UpdateNumberPopups();
        UpdateDefeats();
        FlushEffectSprites();
        ++MagicCast.frame;
        SPR_UpdateSpriteAnimes();
        hl::AdvanceTime(30);
      }
      EXPECT_LT(t, kBound);
      for (int c = 0; c < 3; ++c) Within(C(c).stats, "character " + std::to_string(c));
      for (int m : {4, 5}) Within(Monsters[m].stats, "monster " + std::to_string(m));
      for (int i = 0; i < heals; ++i) EXPECT_GT(HpOf(kind, MagicCast.targets[i]), healed[i].second) << healed[i].first;
      FreeEffectSprites(-1);
      FreeEffectBanks(-1);
      ResetMagicCast();
      SetSceneState(0);
    }
  }
}

}  // namespace
}  // namespace kt
