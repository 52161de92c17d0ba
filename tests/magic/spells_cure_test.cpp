// The cures of spells 22-26 on the open test floor: each status comes off in the frame after the
// cure sprite has played, and only that status.
#include "magic/spells_cure.h"

#include <string>
#include <vector>

#include "game/party.h"
#include "game/status.h"
#include "platform/headless/headless.h"
#include "tests/magic/effect_fixture.h"

namespace kt {
namespace {

using test::kLeaderX;
namespace hl = platform::headless;

// Length of the fixture's cure animation, also used as the shortest wait between the sprite's
// appearance and the cure.
constexpr int kCureTicks = 10;

class SpellsCureTest : public test::EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    for (int spell = 22; spell <= 26; ++spell) {
      char name[16];
      // Spell 22 reads mag0230.msa, and so on up to spell 26 with mag0270.msa.
      std::snprintf(name, sizeof name, "mag%04d.msa", (spell + 1) * 10);
      EffectFile(name, test::EffectAnimations("fx.bmp", 8, 8, {{6}, {kCureTicks}}));
      Spell(spell, 5);
    }
  }
  void TearDown() override {
    MagicCast = {};
    EffectFixture::TearDown();
  }
  // What one cast did, in ticks counted from 0; -1 means the event was never seen, and ticks stays
  // 0 if the effect did not end.
  struct Course {
    int ticks = 0;
    int cureSpriteFrom = -1;  // the tick the cure sprite appeared
    int curedAt = -1;         // the tick after which the status was gone
    int curedInPhase = -1;
  };
  // Plays the cast to its state request while watching one status of one unit. The status must be
  // set beforehand, otherwise it would count as cured at tick 0.
  static Course Run(int who, int unit, int status) {
    Course c;
    for (int t = 0; t < 600 && MagicCast.state == kCastEffect; ++t) {
      ApplyMagicStateRequest();
      const int phase = MagicCast.phase;
      PlayMagicEffect();
      // The cure sprite is animation 1 in slot 1; animation 0 in that slot does not count.
      if (c.cureSpriteFrom < 0 && EffectSprite[1].used && EffectSprite[1].animation == 1) c.cureSpriteFrom = t;
      if (c.curedAt < 0 && GetStatus(who, unit, status) == 0) {
        c.curedAt = t;
        c.curedInPhase = phase;
      }
      if (MagicCast.stateRequested) {
        c.ticks = t + 1;
        break;
      }
      FlushEffectSprites();
      ++MagicCast.frame;
      SPR_UpdateSpriteAnimes();
      hl::AdvanceTime(30);
    }
    return c;
  }
  // A party cast names its targets by field slot, while the statuses are kept by character, so the
  // tests translate through the roster.
  static int SlotOf(int character) { return Roster[FindRosterSlot(character)].fieldSlot; }
};

TEST_F(SpellsCureTest, EachCureClearsItsStatusInPhaseThreeAfterTheCureSprite) {
  const struct {
    int spell, status;
  } rows[] = {{22, 200}, {23, 201}, {24, 202}, {25, 206}, {26, 207}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.spell);
    SetStatus(kWhoCharacter, 1, r.status, 1, 0);
    ASSERT_NE(GetStatus(kWhoCharacter, 1, r.status), 0);
    Cast(0, 0, r.spell);
    MagicCast.targetCount = 1;
    MagicCast.targets[0] = static_cast<int16_t>(SlotOf(1));
    const Course c = Run(kWhoCharacter, 1, r.status);
    ASSERT_GT(c.ticks, 0);
    EXPECT_EQ(c.curedInPhase, 3);
    // 25 gathering frames and 61 of phase 1 before the sprite, then its length.
    EXPECT_EQ(c.cureSpriteFrom, 25 + 60);
    // The sprite appears at tick 85, the last of phase 1, so the status may not go before 85 + 10
    // - 1 = 94.
    EXPECT_GE(c.curedAt, c.cureSpriteFrom + kCureTicks - 1);
    EXPECT_EQ(MagicCast.requestedState, kCastResults);
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsCureTest, TheSleepCureLeavesPoison) {
  SetStatus(kWhoCharacter, 2, 200, 1, 0);
  // Both statuses are on the same character, so a cure that cleared more than its own would show.
  SetStatus(kWhoCharacter, 2, 202, 1, 0);
  Cast(0, 0, 24);
  MagicCast.targetCount = 1;
  MagicCast.targets[0] = static_cast<int16_t>(SlotOf(2));
  ASSERT_GT(Run(kWhoCharacter, 2, 202).ticks, 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 2, 202), 0);
  EXPECT_NE(GetStatus(kWhoCharacter, 2, 200), 0);
}

TEST_F(SpellsCureTest, AMonsterCasterCuresAMonster) {
  Foe(4, kLeaderX, Ahead(3), 100);
  Foe(5, kLeaderX + 8, Ahead(3), 100);
  SetStatus(kWhoMonster, 5, 201, 1, 0);
  // Character 0 has the same status, which shows that a monster's cast looks its target up among
  // the monsters and leaves the party alone.
  SetStatus(kWhoCharacter, 0, 201, 1, 0);
  Cast(1, 4, 23, 0);
  MagicCast.targetCount = 1;
  MagicCast.targets[0] = 5;
  ASSERT_GT(Run(kWhoMonster, 5, 201).ticks, 0);
  EXPECT_EQ(GetStatus(kWhoMonster, 5, 201), 0);
  EXPECT_NE(GetStatus(kWhoCharacter, 0, 201), 0);
}

TEST_F(SpellsCureTest, AMissingCureFileReportsAndStillCures) {
  // Overwrites the file from SetUp with an empty one, so it exists but holds no animation to play.
  folder.Write("data_ud/mag0230.msa", std::vector<uint8_t>{});
  SetStatus(kWhoCharacter, 1, 200, 1, 0);
  Cast(0, 0, 22);
  MagicCast.targetCount = 1;
  MagicCast.targets[0] = static_cast<int16_t>(SlotOf(1));
  testing::internal::CaptureStderr();
  const Course c = Run(kWhoCharacter, 1, 200);
  // The capture ends here, before the assertion that can leave the test early, so it is never left
  // open.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mag0230.msa"), std::string::npos);
  ASSERT_GT(c.ticks, 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 1, 200), 0);
}

}  // namespace
}  // namespace kt
