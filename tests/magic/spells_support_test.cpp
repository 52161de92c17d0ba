// The raisings of spells 32 and 34, the escape of spell 36 and the floor ward of spell 37 on the
// open test floor.
#include "magic/spells_support.h"

#include <vector>

#include "battle/tactical_frame.h"
#include "game/party.h"
#include "game/status.h"
#include "maps/trap_effects.h"
#include "platform/headless/headless.h"
#include "tests/magic/effect_fixture.h"

namespace kt {
namespace {

using test::kLeaderX;
namespace hl = platform::headless;

class SpellsSupportTest : public test::EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    // Named by (spell + 1) * 10: spells 32, 34, 36 and 37.
    for (const char* name : {"mag0330.msa", "mag0350.msa", "mag0370.msa", "mag0380.msa"})
      EffectFile(name, test::EffectAnimations("fx.bmp", 8, 8, {{6}, {8}}));
    Spell(32, 5);
    Spell(34, 5);
    Spell(36, 8);
    Spell(37, 8);
    EnableDamageFloors(1);
  }
  void TearDown() override {
    // The ward's test leaves the damage floors switched off, and that setting is global, so it is
    // put back on for whatever runs next.
    EnableDamageFloors(1);
    MagicCast = {};
    EffectFixture::TearDown();
  }
  struct Course {
    int ticks = 0;
    std::vector<int> phases;
    std::vector<int> walkerSlots;  // effect slots 1-3 seen with a sprite
  };
  // The effect until the routine asks for a state, or the cast has gone.
  static Course Run(int limit = 400) {
    Course c;
    // The escape clears the cast without asking for a state, so the loop also has to watch the
    // active flag or it would call the routine for a cast that is gone.
    for (int t = 0; t < limit && MagicCast.active && MagicCast.state == kCastEffect; ++t) {
      ApplyMagicStateRequest();
      c.phases.push_back(MagicCast.phase);
      PlayMagicEffect();
      // Each slot is noted once, when first seen in use, so the list shows which sprites appeared
      // and in what order.
      for (int s = 1; s <= 3; ++s) {
        bool seen = false;
        for (int k : c.walkerSlots) seen |= k == s;
        if (EffectSprite[s].used && !seen) c.walkerSlots.push_back(s);
      }
      if (MagicCast.stateRequested || !MagicCast.active) {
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
  // Writes the target list directly, after Cast has set up the cast, so the test chooses who is
  // raised.
  static void Target(int t) {
    MagicCast.targetCount = 1;
    MagicCast.targets[0] = static_cast<int16_t>(t);
  }
};

TEST_F(SpellsSupportTest, TheRaisingsSetTenTurnsAndASecondCastRestartsThem) {
  const struct {
    int spell, status;
  } rows[] = {{32, 2}, {34, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.spell);
    const int c = static_cast<int>(FieldParty[1].character);
    // A lowering is stored as 16 plus its turns, hence 26, and a raising as the turns alone. The
    // cast must replace the lowering with 10.
    SetStatus(kWhoCharacter, c, r.status, 1, 10);  // a lowering: 26
    ASSERT_EQ(GetStatus(kWhoCharacter, c, r.status), 26);
    Cast(0, 0, r.spell);
    Target(1);
    const Course first = Run();
    ASSERT_GT(first.ticks, 0);
    EXPECT_EQ(GetStatus(kWhoCharacter, c, r.status), 10);
    EXPECT_EQ(MagicCast.requestedState, kCastResults);
    // Three turns are left on the raising, and the second cast must bring it back to 10, not add
    // up to 13.
    SetStatus(kWhoCharacter, c, r.status, 0, 3);
    FreeEffectBanks(-1);
    Cast(0, 0, r.spell);
    Target(1);
    ASSERT_GT(Run().ticks, 0);
    EXPECT_EQ(GetStatus(kWhoCharacter, c, r.status), 10);
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsSupportTest, AMonstersRaisingFallsOnTheMonsterAndOtherValuesDoNothing) {
  Foe(4, kLeaderX, Ahead(3), 100);
  Foe(5, kLeaderX + 8, Ahead(3), 100);
  Cast(1, 4, 32, 0);
  Target(5);
  ASSERT_GT(Run().ticks, 0);
  EXPECT_EQ(GetStatus(kWhoMonster, 5, 2), 10);
  // The member in slot 1 must stay untouched: a monster's cast reads its target as a monster
  // number and not as a party slot.
  EXPECT_EQ(GetStatus(kWhoCharacter, static_cast<int>(FieldParty[1].character), 2), 0);
  SetMagicStatus3(2, 5);
  EXPECT_EQ(GetStatus(kWhoMonster, 5, 3), 0);
}

TEST_F(SpellsSupportTest, TheEscapeAbortsTheCastAndLeavesTheDungeon) {
  SetActingMember(0);
  ASSERT_EQ(StartMagicCast(0, 0, 36), 1);
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  // The escape ends the cast itself rather than asking for the results, and scene state 24 is what
  // marks the way out.
  EXPECT_EQ(MagicCast.active, 0);
  EXPECT_EQ(GetSceneState(), 24);
  EXPECT_EQ(c.walkerSlots, (std::vector<int>{1, 2, 3}));
  for (int p : c.phases) EXPECT_LE(p, 3);
}

TEST_F(SpellsSupportTest, TheEscapeWithTheLeaderAloneShowsOneSprite) {
  // One sprite is shown per active party member, so with slots 1 and 2 empty just the first effect
  // slot is used.
  FieldParty[1].active = FieldParty[2].active = 0;
  SetActingMember(0);
  ASSERT_EQ(StartMagicCast(0, 0, 36), 1);
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  EXPECT_EQ(c.walkerSlots, std::vector<int>{1});
  EXPECT_EQ(GetSceneState(), 24);
}

TEST_F(SpellsSupportTest, AMonstersEscapeEndsAsAnyCast) {
  Foe(4, kLeaderX, Ahead(3), 100);
  // The scene state is set first so that a 24 left by another test can't be taken for this cast's
  // doing.
  SetSceneState(0);
  Cast(1, 4, 36, 0);
  ASSERT_GT(Run().ticks, 0);
  EXPECT_EQ(MagicCast.requestedState, kCastResults);
  EXPECT_EQ(MagicCast.active, 1);
  EXPECT_NE(GetSceneState(), 24);
}

TEST_F(SpellsSupportTest, TheWardSwitchesTheDamageFloorsOff) {
  Cast(0, 0, 37);
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  // The switch is already off when the results are asked for, so it is the effect that throws it
  // and not the results.
  EXPECT_EQ(AreDamageFloorsEnabled(), 0);
  EXPECT_EQ(c.walkerSlots, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(MagicCast.requestedState, kCastResults);
}

}  // namespace
}  // namespace kt
