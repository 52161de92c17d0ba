// The bolts of spells 0, 3, 6, 9 and 12 on the open test floor: the gathering, the flight along
// the caster's facing, the burst on the first unit of the opposing side or on a wall, and the end.
#include "magic/spells_projectile.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/sound.h"
#include "magic/cast_streaks.h"
#include "platform/headless/headless.h"
#include "tests/magic/effect_fixture.h"
#include "tests/support/wav_writer.h"

namespace kt {
namespace {

using test::kLeaderX;
using test::kLeaderY;
namespace hl = platform::headless;

// The animation file of spell n is numbered (n + 1) * 10, so these five read mag0010, mag0040,
// mag0070, mag0100 and mag0130.
constexpr int kBolts[5] = {0, 3, 6, 9, 12};

class SpellsProjectileTest : public test::EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    for (int spell : kBolts) {
      char name[16];
      std::snprintf(name, sizeof name, "mag%04d.msa", (spell + 1) * 10);
      // Seven animations, 0 to 6, are needed because the tests expect bolts drawn with 1, 2 and 3
      // and bursts drawn with 4 and 6.
      EffectFile(name, test::EffectAnimations("fx.bmp", 8, 8, {{4}, {4}, {4}, {4}, {6}, {6}, {6}}));
    }
    HitEffects(4);
    C(0).stats.magic = 120;
  }
  void TearDown() override {
    ShutdownSound();
    MagicCast = {};
    EffectFixture::TearDown();
  }
  // The sounds of the bolts, each seconds long; 111 (spell 3's ring) ring seconds.
  void Sounds(double seconds, double ring) {
    for (const char* n : {"104", "108", "108b", "023", "110", "111", "115", "116", "066", "019", "047", "082", "046",
                          "119", "120"}) {
      const double s = std::string(n) == "111" ? ring : seconds;
      // One channel at 8000 samples a second and 8 bits a sample, where 128 is the silent middle
      // value. A length of 0.1 s gives 800 samples and 1.5 s gives 12000.
      folder.Write(std::string("WAV/") + n + ".wav",
                   test::WavFile(1, 8000, 8, std::vector<uint8_t>(static_cast<size_t>(8000 * s), 128)));
    }
    ASSERT_EQ(InitSound(nullptr), 1);
  }

  // What one run of an effect showed. The -1 defaults can't be mistaken for a real frame or
  // animation number, and ticks stays 0 when the limit runs out before the end is asked for, which
  // is why tests check it first.
  struct Course {
    std::vector<int> phases;  // the phase each call of the routine ran in
    int ticks = 0;            // calls until the end was asked for
    int hitFrame = -1;        // the flight frame that found a unit or a wall
    int burstAnime = -1, burstX = 0, burstY = 0, burstZ = 0;
    int boltAnime = -1;
    bool hitFlash = false;
    int phase5Calls = 0;
    bool ringSilentAtEnd = false;
    std::vector<int> flightY;  // the bolt's y after each flight frame while it flies
  };
  // Runs the cast's effect as the tactical tick does, 30 virtual ms a tick, until state 12.
  static Course Run(int limit = 400) {
    Course c;
    for (int t = 0; t < limit && MagicCast.state == kCastEffect; ++t) {
      ApplyMagicStateRequest();
      // Phase and frame are read after the pending request is applied and before the routine runs,
      // because the routine may ask for the next phase during the call being recorded.
      const int phase = MagicCast.phase, frame = MagicCast.frame;
      // Sprite slot 1 holds the bolt and then its burst, so the bolt's presence and animation must
      // be read before the call and the burst's after it.
      const bool boltBefore = EffectSprite[1].used && phase == 2;
      if (phase == 2 && EffectSprite[1].used) c.boltAnime = EffectSprite[1].animation;
      PlayMagicEffect();
      c.phases.push_back(phase);
      // A bolt in flight has z 16, while the bursts tested here have z 0 or 48, so this test keeps
      // a burst out of the flight list. Positions carry 8 fraction bits, hence the shift.
      if (phase == 2 && EffectSprite[1].used && EffectSprite[1].z == 16) c.flightY.push_back(EffectSprite[1].y >> 8);
      if (phase == 5) ++c.phase5Calls;
      // A phase request during the flight means a hit only up to frame 24. A bolt that meets
      // nothing asks for the next phase in its 26th call, frame 25, and must leave hitFrame at -1.
      if (boltBefore && c.hitFrame < 0 && MagicCast.phaseRequested && frame <= 24) {
        c.hitFrame = frame;
        c.burstAnime = EffectSprite[1].animation;
        c.burstX = EffectSprite[1].x >> 8;
        c.burstY = EffectSprite[1].y >> 8;
        c.burstZ = EffectSprite[1].z;
        c.hitFlash = SprAnimes[kHitEffectSprite].used != 0;
      }
      // Leaving before the clock and the animations move on lets the tests see the sprites and the
      // ring exactly as they were in the call that asked for the end.
      if (MagicCast.stateRequested) {
        c.ticks = t + 1;
        c.ringSilentAtEnd = !IsSoundSlotPlaying(7);
        break;
      }
      UpdateMagicNumbers();
      FlushEffectSprites();
      ++MagicCast.frame;
      SPR_UpdateSpriteAnimes();
      hl::AdvanceTime(30);
    }
    return c;
  }
  static bool Passed(const Course& c, int phase) {
    for (int p : c.phases)
      if (p == phase) return true;
    return false;
  }
};

TEST_F(SpellsProjectileTest, ABoltHitsTheMonsterACellAheadInItsThirdFlightFrame) {
  for (int spell : kBolts) {
    SCOPED_TRACE(spell);
    Foe(4, kLeaderX, Ahead(1), 500);
    // The numbers and the hit flash outlive a cast. Without clearing both, the count below would
    // include the previous spell's number, and spell 6 would seem to flash because spell 3 did.
    for (MagicNumberRecord& n : MagicNumber) n = {};
    SPR_DeleteSpriteAnime(kHitEffectSprite);
    Cast(0, 0, spell, 4);
    int mx = 0, my = 0;
    GetMonsterScreenPos(4, &mx, &my);
    const Course c = Run();
    ASSERT_GT(c.ticks, 0);
    // Tested at 16, 32 and 48 pixels above the caster: the monster's box holds the third.
    EXPECT_EQ(c.hitFrame, 2);
    EXPECT_EQ(c.burstAnime, 4);
    EXPECT_EQ(c.burstX, mx);
    EXPECT_EQ(c.burstY, my);
    EXPECT_EQ(c.burstZ, 0);
    EXPECT_EQ(c.boltAnime, 1);
    // Passing phase 99 is peculiar to spell 9, while the flash on the unit is shared by spells 3,
    // 9 and 12.
    EXPECT_EQ(c.hitFlash, spell == 3 || spell == 9 || spell == 12);
    EXPECT_EQ(Passed(c, 99), spell == 9);
    int numbers = 0;
    for (const MagicNumberRecord& n : MagicNumber) numbers += n.used;
    EXPECT_EQ(numbers, 1);
    // The number shown must equal the HP really taken, so a damage value computed twice with
    // different draws would be noticed.
    EXPECT_EQ(500 - Monsters[4].stats.hp, MagicNumber[0].value);
    EXPECT_GT(MagicNumber[0].value, 0);
    EXPECT_EQ(MagicCast.requestedState, kCastResults);
    for (const EffectSpriteRecord& e : EffectSprite) EXPECT_EQ(e.used, 0u);
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsProjectileTest, ABoltBurstsOneStepBeyondAWallAtItsThirdStep) {
  // The attributes are stored row by row, so this marks row 54 in the leader's own column, which
  // the bolt flies along.
  FloorMap.attributes[54 * test::kFloorSize + kLeaderX] = 0x01;
  for (int spell : kBolts) {
    SCOPED_TRACE(spell);
    Cast(0, 0, spell, 4);
    int x = 0, y = 0;
    GetCharScreenPos(0, &x, &y);
    const Course c = Run();
    EXPECT_EQ(c.hitFrame, 2);
    EXPECT_EQ(c.burstX, x);
    // Three steps of 16 put the bolt 48 above the caster and the burst goes 16 further. The 48
    // added back goes with the burst's z of 48, so y itself is only 16 less than the caster's.
    EXPECT_EQ(c.burstY, y - 48 - 16 + 48);
    EXPECT_EQ(c.burstZ, 48);
    EXPECT_EQ(c.burstAnime, 4);
    // Spell 3 ends 8 frames after the hit without waiting for its burst.
    if (spell == 3) {
      int miss = 0;
      for (int p : c.phases) miss += p == 3;
      EXPECT_EQ(miss, 9);
      EXPECT_FALSE(Passed(c, 4));
    } else {
      EXPECT_TRUE(Passed(c, 4));
    }
    for (const MagicNumberRecord& n : MagicNumber) EXPECT_EQ(n.used, 0);
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsProjectileTest, WithNothingInLineSpellZeroAsksForItsResultsOnItsSixtyFirstFrame) {
  Cast(0, 0, 0, 4);
  const Course c = Run();
  // 25 calls of gathering, one between, 26 of flight and 9 after it make 61.
  EXPECT_EQ(c.ticks, 25 + 1 + 26 + 9);
  int flight = 0;
  for (int p : c.phases) flight += p == 2;
  EXPECT_EQ(flight, 26);
  EXPECT_EQ(c.hitFrame, -1);
  // 25 steps of 16 pixels up; the 26th test is made where the 25th was.
  int x = 0, y = 0;
  GetCharScreenPos(0, &x, &y);
  ASSERT_EQ(c.flightY.size(), 25u);  // the 26th frame frees the bolt
  EXPECT_EQ(c.flightY.front(), y - 16);
  EXPECT_EQ(c.flightY.back(), y - 400);
  // Spell 9 releases a frame later and waits for its flash.
  Cast(0, 0, 9, 4);
  FreeEffectBanks(-1);
  const Course nine = Run();
  int gather = 0;
  for (int p : nine.phases) gather += p == 0;
  EXPECT_EQ(gather, 26);
  EXPECT_TRUE(Passed(nine, 99));
}

TEST_F(SpellsProjectileTest, ThePowerLevelPicksTheBoltAndSpellZerosBurst) {
  // The affinity is stored per element at index spell / 3, so spell 12 uses element 4. Here 0
  // picks bolt 1, 5000 bolt 2 and 8000 bolt 3. Spell 0 at 8000 also changes its burst from 4 to 6,
  // while spell 3 at the same affinity keeps burst 4.
  const struct {
    int spell, affinity, bolt, burst;
  } rows[] = {{0, 0, 1, 4}, {0, 8000, 3, 6}, {3, 8000, 3, 4}, {12, 5000, 2, 4}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.spell << " " << r.affinity);
    Foe(4, kLeaderX, Ahead(2), 900);
    C(0).elements[r.spell / 3] = static_cast<int16_t>(r.affinity);
    for (MagicNumberRecord& n : MagicNumber) n = {};
    Cast(0, 0, r.spell, 4);
    const Course c = Run();
    EXPECT_EQ(c.boltAnime, r.bolt);
    EXPECT_EQ(c.burstAnime, r.burst);
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsProjectileTest, AHostileMonstersBoltHitsTheMemberInItsWay) {
  MonsterRecord& m = Foe(4, kLeaderX, kLeaderY - 12);
  m.stats.magic = 150;
  // Direction 0 faces larger y, towards the leader 12 further down the map.
  m.direction = 0;
  C(0).stats.hp = C(0).stats.maxHp = 300;
  Cast(1, 4, 3, 0);
  int x = 0, y = 0;
  GetCharScreenPos(0, &x, &y);
  const Course c = Run();
  EXPECT_GT(c.hitFrame, 0);
  EXPECT_EQ(c.burstX, x);
  EXPECT_EQ(c.burstY, y);
  EXPECT_EQ(MagicNumber[0].unit, 0);
  EXPECT_EQ(300 - C(0).stats.hp, MagicNumber[0].value);
  // The caster keeps the 100 HP it was placed with, so its own bolt has not struck it.
  EXPECT_EQ(Monsters[4].stats.hp, 100);
}

TEST_F(SpellsProjectileTest, AnAlliedCasterNeverHitsItselfAndHitsTheMonsterBeyond) {
  // The caster is itself a monster record and stands where its bolt starts. The target is 16
  // further up the same column, so a hit within the first frames would mean the caster's own box
  // was tested.
  Foe(4, kLeaderX + 8, kLeaderY, 400).stats.magic = 150;
  Foe(5, kLeaderX + 8, kLeaderY - 16, 400);
  Cast(3, 4, 6, 4);
  const Course c = Run();
  EXPECT_GT(c.hitFrame, 3);
  EXPECT_EQ(Monsters[4].stats.hp, 400);
  EXPECT_EQ(MagicNumber[0].unit, 5);
  EXPECT_EQ(400 - Monsters[5].stats.hp, MagicNumber[0].value);
}

TEST_F(SpellsProjectileTest, SpellThreesLastPhaseEndsWhenItsRingFallsSilent) {
  // At 30 ms a tick the ring lasts about 50 ticks and the other sounds about 4, so more than 20
  // calls in phase 5 can come only from waiting for the ring.
  Sounds(0.1, 1.5);
  Foe(4, kLeaderX, Ahead(1), 900);
  Cast(0, 0, 3, 4);
  const Course c = Run();
  EXPECT_GT(c.phase5Calls, 20);  // the ring outlasts the burst by far
  EXPECT_TRUE(c.ringSilentAtEnd);
  EXPECT_EQ(c.phases.back(), 5);
}

TEST_F(SpellsProjectileTest, WithoutSoundsSpellThreesLastPhaseEndsAtOnce) {
  Foe(4, kLeaderX, Ahead(1), 900);
  Cast(0, 0, 3, 4);
  const Course c = Run();
  EXPECT_EQ(c.phase5Calls, 1);
}

TEST_F(SpellsProjectileTest, AMissingBoltFileEndsTheCastWithNothingShown) {
  // The empty file replaces the one written in SetUp. Capturing starts after Cast, so the message
  // naming the file has to come from the run itself.
  folder.Write("data_ud/mag0010.msa", std::vector<uint8_t>{});
  Foe(4, kLeaderX, Ahead(1), 900);
  Cast(0, 0, 0, 4);
  testing::internal::CaptureStderr();
  const Course c = Run();
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_GT(c.ticks, 0);
  EXPECT_NE(out.find("mag0010.msa"), std::string::npos);
  EXPECT_EQ(EffectGraphicCount, 0);
}

TEST_F(SpellsProjectileTest, AnAnimationEndingOnAStopIsEndedByTheFallback) {
  // Each of the seven animations shows its pattern twice and then stops instead of ending. The
  // bound of 200 ticks lies well below the 400 of Run, so the effect must end by itself and not by
  // the limit.
  EffectFile("mag0070.msa", test::EffectCommands("fx.bmp", 8, 8, 1,
                                                 std::vector<std::vector<test::MsaCommandDef>>(
                                                     7, {test::MsaShow(0, 3), test::MsaShow(0, 5), test::MsaStop(0)})));
  Foe(4, kLeaderX, Ahead(1), 900);
  Cast(0, 0, 6, 4);
  const Course c = Run();
  EXPECT_GT(c.ticks, 0);
  EXPECT_EQ(c.hitFrame, 2);
  EXPECT_LT(c.ticks, 200);
}

}  // namespace
}  // namespace kt

namespace kt {
namespace {

TEST_F(SpellsProjectileTest, KillingTheLastMonsterOfAScriptedBattleEndsItWithTheMapsActorsReset) {
  // The experience table is shared by the whole test program. The checks before it is put back are
  // EXPECTs, because a failed ASSERT would return and leave the changed table to later tests.
  uint32_t saved[kPlayableCount][kExpLevels];
  std::memcpy(saved, ExpTable, sizeof saved);
  for (auto& row : ExpTable)
    for (uint32_t& e : row) e = 1000000;  // nobody rises a level
  EventBattleFlag = 1;
  // With 1 HP the monster dies from the bolt, and its 7 experience points must reach character 0.
  Foe(4, kLeaderX, Ahead(1), 1).stats.exp = 7;
  SPR_SetSpriteAnime(kMonsterSpriteAnime + 4, 0, 0, kCommonMarksSlot, 0);
  SetActingMember(0);
  Cast(0, 0, 0, 4);
  std::vector<int> states;
  for (int t = 0; t < 400 && MagicCast.state != kCastFinished; ++t) {
    UpdateMagicCast();
    SPR_UpdateSpriteAnimes();
    // A state is noted when it differs from the last one, so the list gives the order of the
    // states and not their length.
    if (states.empty() || states.back() != MagicCast.state) states.push_back(MagicCast.state);
  }
  EXPECT_EQ(states, (std::vector<int>{10, 12, 13, 14}));
  EXPECT_EQ(Monsters[4].active, 0u);
  EXPECT_EQ(C(0).stats.exp, 7u);
  EXPECT_EQ(EndMagicCast(), 1);
  EXPECT_EQ(EventBattleFlag, 0u);
  EXPECT_EQ(MagicCast.active, 0);
  EXPECT_NE(GetActingMember(), 0) << "no acting member left from the battle";
  std::memcpy(ExpTable, saved, sizeof saved);
}

}  // namespace
}  // namespace kt
