// The heals of spells 18-20 and the revival of spell 21 on the open test floor: the heal amount,
// its numbers, the targets of a party caster and of a monster caster, and the course's end.
#include "magic/spells_heal.h"

#include <string>
#include <vector>

#include "battle/popups.h"
#include "engine/anime.h"
#include "game/char_sprites.h"
#include "game/party.h"
#include "game/status.h"
#include "platform/headless/headless.h"
#include "tests/magic/effect_fixture.h"

namespace kt {
namespace {

using test::kLeaderX;
using test::kLeaderY;
namespace hl = platform::headless;

// Each test prepares a cast through the base fixture, names the targets, and then either calls
// CastHeal directly or plays the whole effect with Run, which returns a Course to check. The cast,
// the number counter and the revive target are globals shared with the code under test, so SetUp
// and TearDown put them back around each test.
class SpellsHealTest : public test::EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    MagicNumberCounter = 0;
    // Each file holds two animations: number 0 of 6 ticks and number 1, the one Run looks for, of
    // targetTicks. They are written before the test body runs, so a test that needs shorter
    // sprites has to write its file again.
    for (const char* name : {"mag0190.msa", "mag0200.msa", "mag0210.msa", "mag0220.msa"})
      EffectFile(name, test::EffectAnimations("fx.bmp", 8, 8, {{6}, {targetTicks}}));
    for (int c = 0; c < 3; ++c) {
      // 10 of 500 hit points leave room for the heals of spells 18 and 19. Magic 40 gives 18 to 22
      // points, so a member healed once ends with 28 to 32.
      C(c).stats.hp = 10;
      C(c).stats.maxHp = 500;
      C(c).stats.magic = 40;
    }
    ReviveTarget = -1;
  }
  void TearDown() override {
    // An empty script drops draws a test left over, which the next test would otherwise be given.
    platform::ScriptRandomMod({});
    ReviveTarget = -1;
    MagicCast = {};
    EffectFixture::TearDown();
  }

  int targetTicks = 40;

  struct Course {
    std::vector<int> phases;
    std::vector<int> healFrames;  // phase-2 frames in which a number was added
    std::vector<int> targetSlots; // effect slots that held a target sprite (animation 1)
    // Stays 0 when Run reaches its limit first, so a check for more than 0 proves that the effect
    // asked for its end.
    int ticks = 0;
  };
  // The effect as the tactical tick runs it, 30 virtual ms a tick, until state 12 is asked for.
  static Course Run(int limit = 600) {
    Course c;
    for (int t = 0; t < limit && MagicCast.state == kCastEffect; ++t) {
      ApplyMagicStateRequest();
      // Read after the pending request is applied and before the effect runs, because the call
      // itself may ask for the next phase. The pair is what the call worked with.
      const int phase = MagicCast.phase, frame = MagicCast.frame;
      const int before = MagicNumberCounter;
      PlayMagicEffect();
      c.phases.push_back(phase);
      if (MagicNumberCounter != before) c.healFrames.push_back(frame);
      // Slot 0 is left out. A slot is noted once, at first sight, so the list keeps the order in
      // which the slots came into use.
      for (int s = 1; s < kEffectSpriteCount; ++s)
        if (EffectSprite[s].used && EffectSprite[s].animation == 1) {
          bool seen = false;
          for (int k : c.targetSlots) seen |= k == s;
          if (!seen) c.targetSlots.push_back(s);
        }
      // Leaving here skips the flush and the clock step of the last tick, so a test sees the
      // sprite slots as the effect itself left them.
      if (MagicCast.stateRequested) {
        c.ticks = t + 1;
        break;
      }
      UpdateNumberPopups();
      UpdateDefeats();
      FlushEffectSprites();
      ++MagicCast.frame;
      SPR_UpdateSpriteAnimes();
      hl::AdvanceTime(30);
    }
    return c;
  }
  static void Targets(std::initializer_list<int> targets) {
    MagicCast.targetCount = 0;
    for (int t : targets) MagicCast.targets[MagicCast.targetCount++] = static_cast<int16_t>(t);
  }
};

TEST_F(SpellsHealTest, TheHealAmountFollowsTheHealedMembersOrTheMonsterCastersMagic) {
  // A party heal follows the target's magic and a monster's heal the caster's: 100 on 40 in kind 0
  // and 40 on 200 in kind 1 both give 18 for the draws 0, 0. Magic 40 takes two draws, 2 and 3
  // take one, 0 and 1 take none, and those small values still heal 1.
  const struct {
    int kind, casterMagic, targetMagic;
    std::vector<int> script;
    int amount;
    size_t draws;
  } rows[] = {
      {0, 100, 40, {0, 0}, 18, 2},   {0, 100, 40, {19, 19}, 22, 2}, {0, 100, 40, {5, 8}, 20, 2},
      {0, 100, 2, {0}, 1, 1},        {0, 100, 3, {0}, 1, 1},        {0, 100, 0, {}, 1, 0},
      {0, 100, 1, {}, 1, 0},         {1, 40, 200, {0, 0}, 18, 2},   {3, 3, 200, {0}, 1, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.kind << " " << r.casterMagic << " " << r.targetMagic);
    // The checks below read record 0, so the records of the row before must be free again.
    for (MagicNumberRecord& n : MagicNumber) n = {};
    int healed = 0;
    if (r.kind == 0) {
      C(0).stats.magic = static_cast<int16_t>(r.casterMagic);
      C(1).stats.magic = static_cast<int16_t>(r.targetMagic);
      C(1).stats.hp = 10;
      Cast(0, 0, 18);
      Script(r.script);
      healed = CastHeal(1);
      EXPECT_EQ(C(1).stats.hp, 10 + r.amount);
      EXPECT_EQ(MagicNumber[0].unit, 1);
    } else {
      Foe(4, kLeaderX, Ahead(2), 500).stats.magic = static_cast<int16_t>(r.casterMagic);
      Foe(5, kLeaderX + 8, Ahead(2), 500).stats.magic = static_cast<int16_t>(r.targetMagic);
      // Lowered from the 500 given above, so that there is something to heal and the full amount
      // shows.
      Monsters[5].stats.hp = 10;
      Cast(r.kind, 4, 18);
      Script(r.script);
      healed = CastHeal(5);
      EXPECT_EQ(Monsters[5].stats.hp, 10 + r.amount);
      EXPECT_EQ(MagicNumber[0].unit, 5);
    }
    EXPECT_EQ(healed, r.amount);
    // Catches a heal that reaches the right amount with too many or too few draws, which would
    // shift the random sequence for whatever draws next.
    EXPECT_EQ(draws.size(), r.draws);
    EXPECT_EQ(MagicNumber[0].used, 1);
    EXPECT_EQ(MagicNumber[0].style, kMagicNumberHeal);
    EXPECT_EQ(MagicNumber[0].value, r.amount);
    EXPECT_EQ(MagicNumber[0].height, 8);
  }
}

TEST_F(SpellsHealTest, AFullMemberShowsZeroAndTheNumbersDriftApartOnTheirOwnCounter) {
  C(1).stats.hp = 500;
  Cast(0, 0, 18);
  MagicHitCounter = 0;
  EXPECT_EQ(CastHeal(1), 0);
  EXPECT_EQ(MagicNumber[0].value, 0);
  EXPECT_EQ(MagicNumber[0].used, 1);
  // Member 0 has 10 hit points, so this heal is not cut to 0. As the second number it takes record
  // 1 and the other side.
  CastHeal(0);
  EXPECT_EQ(MagicNumber[0].side, 0);
  EXPECT_EQ(MagicNumber[1].side, 1);
  EXPECT_EQ(MagicHitCounter, 0);  // the hits' counter is another
  // With every record in use the count still rises.
  for (MagicNumberRecord& n : MagicNumber) n.used = 1;
  // The two heals brought the counter to 2. This third number finds no free record, yet the
  // counter goes to 3.
  AddMagicNumber(1, 0, 5);
  EXPECT_EQ(MagicNumberCounter, 3);
}

TEST_F(SpellsHealTest, AHealOfAnEmptyWalkingSlotReportsAndChangesNothing) {
  // For a party caster CastHeal takes a walking slot, not a character. With nobody in the slot it
  // writes to stderr, returns 0 and adds no number, so the counter keeps the 0 from SetUp.
  FieldParty[2] = {0, static_cast<uint32_t>(-1), static_cast<uint32_t>(-1)};
  Cast(0, 0, 18);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CastHeal(2), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("walking slot 2"), std::string::npos);
  EXPECT_EQ(MagicNumberCounter, 0);
}

TEST_F(SpellsHealTest, SpellEighteenHealsItsTargetInPhaseTwoAndEnds) {
  Spell(18, 1);
  Cast(0, 0, 18);
  Targets({1});
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  // One entry means that one call added a number, in frame 12 of its phase.
  EXPECT_EQ(c.healFrames, std::vector<int>{12});
  EXPECT_GE(C(1).stats.hp, 28);
  EXPECT_LE(C(1).stats.hp, 32);
  EXPECT_EQ(MagicNumber[0].unit, 1);
  EXPECT_EQ(MagicNumber[0].value, C(1).stats.hp - 10);
  EXPECT_EQ(c.phases.front(), 0);
  EXPECT_EQ(c.phases.back(), 4);
  EXPECT_EQ(MagicCast.requestedState, kCastResults);
  for (const EffectSpriteRecord& e : EffectSprite) EXPECT_EQ(e.used, 0u);
}

TEST_F(SpellsHealTest, SpellEighteenWithSpritesShorterThanTheHealStillHealsBeforeItEnds) {
  // Both animations now last 3 ticks and are over long before the heal in frame 12. The effect has
  // to wait for the heal and not only for its sprites.
  EffectFile("mag0190.msa", test::EffectAnimations("fx.bmp", 8, 8, {{3}, {3}}));
  Spell(18, 1);
  Foe(4, kLeaderX, Ahead(3), 300).stats.magic = 40;
  Foe(5, kLeaderX + 8, Ahead(3), 300).stats.hp = 100;
  const struct {
    int kind, caster, target;
  } rows[] = {{0, 0, 1}, {1, 4, 5}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << r.kind);
    C(1).stats.hp = 10;
    Monsters[5].stats.hp = 100;
    // Hit points and the counter go back to their start for each row, so that the second cast is
    // judged alone: at least 10 + 18 = 28 for the member, 100 + 18 = 118 for the monster.
    MagicNumberCounter = 0;
    Cast(r.kind, r.caster, 18, r.kind == 0 ? 4 : 0);
    Targets({r.target});
    const Course c = Run();
    ASSERT_GT(c.ticks, 0);
    EXPECT_EQ(c.healFrames, std::vector<int>{12});
    if (r.kind == 0)
      EXPECT_GE(C(1).stats.hp, 28);
    else
      EXPECT_GE(Monsters[5].stats.hp, 118);
    EXPECT_EQ(c.phases.back(), 4);
    // Frees the effect banks of this cast before the next row casts again.
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsHealTest, TheHealerMonsterHealsAMonster) {
  Spell(18, 1);
  Foe(4, kLeaderX, Ahead(3), 300).stats.magic = 40;
  Foe(5, kLeaderX + 8, Ahead(3), 300).stats.hp = 100;
  Cast(1, 4, 18, 0);
  Targets({5});
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  EXPECT_GE(Monsters[5].stats.hp, 118);
  EXPECT_LE(Monsters[5].stats.hp, 122);
  EXPECT_EQ(MagicNumber[0].unit, 5);
  // Target 5 must be read as a monster because the caster is one; no party member may gain from
  // it.
  for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(C(ch).stats.hp, 10);
}

TEST_F(SpellsHealTest, SpellNineteenOnSlotsZeroAndTwoUsesEffectSlotsOneAndTwo) {
  Spell(19, 8);
  FieldParty[1] = {0, static_cast<uint32_t>(-1), static_cast<uint32_t>(-1)};
  Cast(0, 0, 19);
  Targets({0, 2});
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  // Effect slots follow the position in the target list, not the walking slot: the targets 0 and 2
  // take slots 1 and 2, not 1 and 3. The second heal comes four frames after the first.
  EXPECT_EQ(c.targetSlots, (std::vector<int>{1, 2}));
  EXPECT_EQ(c.healFrames, (std::vector<int>{12, 16}));
  EXPECT_GT(C(0).stats.hp, 10);
  EXPECT_EQ(C(1).stats.hp, 10);
  EXPECT_GT(C(2).stats.hp, 10);
  EXPECT_EQ(c.phases.back(), 4);
}

TEST_F(SpellsHealTest, SpellNineteenWithNoTargetsEnds) {
  Spell(19, 8);
  Cast(0, 0, 19);
  // Targets is not called, so the target list stays as Cast leaves it. The effect must still end,
  // and soon, without a number.
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  EXPECT_LT(c.ticks, 60);
  EXPECT_EQ(MagicNumberCounter, 0);
}

TEST_F(SpellsHealTest, AMonstersSpellNineteenOnThirtyTwoTargetsReportsAndEnds) {
  Spell(19, 8);
  // Lays the monsters out eight to a row, four tiles apart: monster 9 stands at 8, 8. Each has 10
  // of 50 hit points, room for a heal of up to 22.
  for (int m = 0; m < kMonsterCount; ++m) Foe(m, 4 + 4 * (m % 8), 4 + 4 * (m / 8), 50).stats.hp = 10;
  Monsters[0].stats.magic = 40;
  Cast(1, 0, 19, 0);
  for (int m = 0; m < kMonsterCount; ++m) MagicCast.targets[m] = static_cast<int16_t>(m);
  MagicCast.targetCount = kMonsterCount;
  testing::internal::CaptureStderr();
  // The heals come one after another, so this course gets a higher limit than the default 600
  // ticks.
  const Course c = Run(2000);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("32 targets"), std::string::npos);
  ASSERT_GT(c.ticks, 0);
  // Run notes a frame at most once per call, so 32 entries mean that no two heals fell into the
  // same call.
  EXPECT_EQ(c.healFrames.size(), 32u);
  for (int m = 0; m < kMonsterCount; ++m) EXPECT_GT(Monsters[m].stats.hp, 10) << m;
}

TEST_F(SpellsHealTest, SpellTwentyMendsUpToTheMaximumAndClearsTheConditions) {
  Spell(20, 1);
  C(1).stats.hp = 10;
  // The spell mends 999 points, as the monster's test shows with 100 + 999 = 1099. Here 10 + 999
  // is cut to the maximum of 999.
  C(1).stats.maxHp = 999;
  for (int id = 200; id <= 207; ++id) SetStatus(kWhoCharacter, 1, id, 1, 0);
  Cast(0, 0, 20);
  Targets({FindRosterSlot(1) >= 0 ? Roster[FindRosterSlot(1)].fieldSlot : -1});  // a stopped member walks last
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  EXPECT_EQ(C(1).stats.hp, 999);
  for (int id = 200; id <= 207; ++id) EXPECT_EQ(GetStatus(kWhoCharacter, 1, id), 0) << id;
  // Capped at the maximum.
  C(2).stats.hp = 450;
  Cast(0, 0, 20);
  Targets({Roster[FindRosterSlot(2)].fieldSlot});
  FreeEffectBanks(-1);
  ASSERT_GT(Run().ticks, 0);
  EXPECT_EQ(C(2).stats.hp, 500);
}

TEST_F(SpellsHealTest, SpellTwentyOnADownedMemberOnlyClearsAndEndsWithShortSprites) {
  targetTicks = 3;
  // SetUp has already written this file with the long target animation, so it is replaced before
  // the cast.
  EffectFile("mag0210.msa", test::EffectAnimations("fx.bmp", 8, 8, {{3}, {3}}));
  Spell(20, 1);
  C(1).stats.hp = 0;
  C(1).action = 29;
  SetStatus(kWhoCharacter, 1, 202, 1, 0);
  Cast(0, 0, 20);
  Targets({Roster[FindRosterSlot(1)].fieldSlot});
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  EXPECT_EQ(C(1).stats.hp, 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 1, 202), 0);
}

TEST_F(SpellsHealTest, AMonstersSpellTwentyMendsTheMonster) {
  Spell(20, 1);
  Foe(4, kLeaderX, Ahead(3), 300);
  // A maximum of 1500 lies above 100 + 999, so the result shows the mended amount itself and not
  // the cap.
  Foe(5, kLeaderX + 8, Ahead(3), 1500).stats.hp = 100;
  SetStatus(kWhoMonster, 5, 203, 1, 0);
  Cast(1, 4, 20, 0);
  Targets({5});
  ASSERT_GT(Run().ticks, 0);
  EXPECT_EQ(Monsters[5].stats.hp, 1099);
  EXPECT_EQ(GetStatus(kWhoMonster, 5, 203), 0);
  for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(C(ch).stats.hp, 10);
}

// Adds a fallen character 5 in the reserve to the heal fixture: no hit points of 300, action 29,
// the knocked-out status and a pose file to show. The tests choose whom to revive through
// ReviveTarget, not through the target list.
class SpellsReviveTest : public SpellsHealTest {
 protected:
  void SetUp() override {
    SpellsHealTest::SetUp();
    Spell(21, 7);
    Reserve(4, 5);
    // Blanked after the Reserve call, so that the values set below are the ones that hold.
    C(5) = {};
    C(5).stats.hp = 0;
    C(5).stats.maxHp = 300;
    C(5).action = 29;
    SetStatus(kWhoCharacter, 5, kStatusKnockedOut, 1, 0);
    folder.Write("data_ud/char0509.msa", test::EffectAnimations("pose.bmp", 8, 8, {{2}}));
  }
};

TEST_F(SpellsReviveTest, AFallenReserveComesBackWithOneHPAndThePoseIsFreed) {
  ReviveTarget = 5;
  Cast(0, 0, 21);
  bool poseShown = false;
  int poseX = 0, poseY = 0;
  Course c;
  // Steps the effect by hand, because the pose is freed before the end and has to be looked at
  // between the calls. The last sight of it is kept for the checks.
  for (int t = 0; t < 600 && MagicCast.state == kCastEffect; ++t) {
    ApplyMagicStateRequest();
    PlayMagicEffect();
    if (SprAnimes[kRevivePoseAnime].used) {
      poseShown = Animes[kCharAnimeSlot + 5].animeCount > 0;
      poseX = SprAnimes[kRevivePoseAnime].x;
      poseY = SprAnimes[kRevivePoseAnime].y;
    }
    if (MagicCast.stateRequested) break;
    FlushEffectSprites();
    ++MagicCast.frame;
    SPR_UpdateSpriteAnimes();
    hl::AdvanceTime(30);
  }
  EXPECT_EQ(MagicCast.requestedState, kCastResults);
  EXPECT_TRUE(poseShown);
  EXPECT_EQ(poseX, kRevivePoseX);
  EXPECT_EQ(poseY, kRevivePoseY);
  EXPECT_EQ(C(5).stats.hp, 1);
  EXPECT_EQ(C(5).action, 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 5, kStatusKnockedOut), 0);
  EXPECT_EQ(MagicCast.targets[0], 5);
  for (int a = kRevivePoseAnime; a <= kRevivePoseLast; ++a) EXPECT_EQ(SprAnimes[a].used, 0u) << a;
  EXPECT_EQ(Animes[kCharAnimeSlot + 5].animeCount, 0);
}

TEST_F(SpellsReviveTest, AStandingTargetOrNoneIsLeftUnchanged) {
  // Target 0 is a member still standing with 10 hit points, and -1 names nobody. In both cases the
  // effect must play to its end and revive no one.
  for (int target : {0, -1}) {
    SCOPED_TRACE(target);
    ReviveTarget = target;
    Cast(0, 0, 21);
    ASSERT_GT(Run().ticks, 0);
    EXPECT_EQ(C(0).stats.hp, 10);
    EXPECT_EQ(C(0).action, 0);
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsReviveTest, AMissingPoseFileStillRevives) {
  // Replaces the pose by a file of zero bytes, so that nothing can be loaded from it.
  folder.Write("data_ud/char0509.msa", std::vector<uint8_t>{});
  ReviveTarget = 5;
  Cast(0, 0, 21);
  testing::internal::CaptureStderr();
  const Course c = Run();
  // the pose's sprite is reported without its animation
  EXPECT_NE(testing::internal::GetCapturedStderr().find("id" + std::to_string(kRevivePoseAnime)), std::string::npos);
  ASSERT_GT(c.ticks, 0);
  EXPECT_EQ(C(5).stats.hp, 1);
}

}  // namespace
}  // namespace kt
