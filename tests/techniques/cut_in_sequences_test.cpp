// The multi-target cut-ins and the streak techniques on real state: the three-by-three places,
// the nine-target limit, each sequence's strikes and frames, the volley's burst, projectiles that
// miss, and the damage, SP and HP of techniques 111 to 113.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/characters.h"
#include "game/party.h"
#include "platform/headless/headless.h"
#include "techniques/streak_techs.h"
#include "tests/techniques/cut_in_fixture.h"

namespace kt::test {
namespace {

// Places monsters on the area's nine steps, starts a sequence on them and runs it to a chosen
// phase. Expected damage comes from CalcDamage with each draw 0, so a test has to place its foes
// before calling Weapon and script the zeros again before the run it measures.
class Sequences : public CutInFixture {
 protected:
  // Every draw answers 0.
  void Zeros() { Script(std::vector<int>(4000, 0)); }
  // The weapon damage of member 0 on monster m with every draw 0.
  int Weapon(int m, int element) {
    Zeros();
    return CalcDamage(0, 0, m, element);
  }
  // Monsters m = 0.. at the steps of the 3 x 3 area two steps above the leader.
  void Grid(int n, int hp = 30000) {
    for (int m = 0; m < n; ++m) {
      // For example, m = 5 gives dx = 1 and dy = 0, the right-hand step of the middle row; m = 4
      // is the centre.
      const int dx = m % 3 - 1, dy = m / 3 - 1;
      Foe(m, kLeaderX + 4 * dx, Ahead(2) + 4 * dy, hp);
      // The sprite takes its position from the monster, so the foe must be placed first.
      MonsterSprite(m);
    }
  }
  void StartSequence(int n, int targets) {
    std::vector<int> list;
    StartOn(n, 3, {}, 1);
    // StartOn clears the target list, so the targets are added after it. The count is known only
    // at run time, which is why they are not passed in its initializer list.
    for (int m = 0; m < targets; ++m) AddTechTarget(kTechTargetMonster, m);
    PartyTechState.areaOffsetX = 0;
    // Minus 8 tiles is two steps of four above the leader, the centre of the area that Grid fills.
    PartyTechState.areaOffsetY = -8;
  }
  static bool In(int phase) { return PartyTechState.phase == phase && PartyTechState.state == kTechRunning; }
  // Ticks until the phase runs; false when it never came.
  static bool ToPhase(int phase, int frame = 0) {
    for (int i = 0; i < 1500; ++i) {
      // The check comes before the tick, so on success the requested frame is the next one to run
      // and has not been played yet.
      if (In(phase) && PartyTechState.phaseFrame == frame) return true;
      if (PartyTechState.state != kTechRunning) return false;
      Tick();
    }
    return false;
  }
};

TEST_F(Sequences, NineTargetsTakePartThreeByThreeAndATenthTakesNothing) {
  Grid(9);
  // Five steps to the right of the leader, outside the three-by-three area, but still put on the
  // target list as the tenth entry.
  Foe(9, kLeaderX + 20, Ahead(2), 30000);
  MonsterSprite(9);
  StartSequence(95, 10);
  TechFile({1}, 6);
  ASSERT_TRUE(ToPhase(1, 1));
  for (int m = 0; m < 9; ++m) {
    const int dx = m % 3 - 1, dy = m / 3 - 1;
    EXPECT_EQ(CutInSequence.targets[m].active, 1) << m;
    // Neighbouring places are 64 pixels apart around (640, 272), so monster 0 is drawn at (576,
    // 208).
    EXPECT_EQ(CutInSequence.targets[m].x, 640 + 64 * dx) << m;
    EXPECT_EQ(CutInSequence.targets[m].y, 272 + 64 * dy) << m;
  }
  RunToEnd();
  for (int m = 0; m < 9; ++m) EXPECT_LT(Hp(m), 30000) << m;
  EXPECT_EQ(Hp(9), 30000);
}

TEST_F(Sequences, TheBladesSlashFourTimes) {
  Grid(2);
  // Multiplication has to come first, since 15 / 50 alone is 0 in whole numbers. A weapon damage
  // of 100 gives 30 a slash and 120 over the four.
  const int slash = Weapon(0, 0) * 15 / 50;
  // Hits are recognised by a change in HP, so a slash of 0 would go unseen.
  ASSERT_GT(slash, 0);
  StartSequence(95, 2);
  TechFile({1}, 6);
  Zeros();
  std::vector<int> frames;
  int hp = Hp(0);
  for (int i = 0; i < 1500 && PartyTechState.state == kTechRunning; ++i) {
    // Both counters are read before the tick, so a loss of HP is matched with the frame and step
    // that caused it.
    const int g = PartyTechState.cutInFrames, step = PartyTechState.cutInStep;
    Tick();
    if (Hp(0) != hp) {
      EXPECT_EQ(hp - Hp(0), slash);
      EXPECT_EQ(step, 2);
      frames.push_back(g);
    }
    hp = Hp(0);
  }
  EXPECT_EQ(frames, (std::vector<int>{10, 14, 19, 31}));
  EXPECT_EQ(Hp(1), 30000 - 4 * slash);
}

TEST_F(Sequences, TheBoltsStrikeOnceAtFrameTwentyEight) {
  Grid(3);
  // One and a half times the weapon damage, rounded down: 7 gives 105 / 10 = 10.
  const int bolt = Weapon(0, 1) * 15 / 10;
  StartSequence(96, 3);
  TechFile({1}, 6);
  Zeros();
  std::vector<int> frames;
  int hp = Hp(0);
  for (int i = 0; i < 1500 && PartyTechState.state == kTechRunning; ++i) {
    const int f = PartyTechState.phaseFrame, phase = PartyTechState.phase;
    Tick();
    if (Hp(0) != hp) {
      EXPECT_EQ(hp - Hp(0), bolt);
      EXPECT_EQ(phase, 3);
      frames.push_back(f);
    }
    hp = Hp(0);
  }
  EXPECT_EQ(frames, std::vector<int>{28});
  for (int m = 1; m < 3; ++m) EXPECT_EQ(Hp(m), 30000 - bolt) << m;
}

// The 13th firing sends one projectile at each of the three targets at once, on trails 13-15
// of 8 afterimages.
TEST_F(Sequences, TheVolleysThirteenthFiringIsABurst) {
  Grid(3);
  StartSequence(97, 3);
  std::vector<int> hits;
  // The sixteen hit frames are 2, 5, 8 and so on up to 47, all within the 52 frames of the
  // animation.
  for (int f = 0; f < 16; ++f) hits.push_back(2 + 3 * f);
  TechFile(hits, 52);
  ASSERT_TRUE(ToPhase(3, 1));
  int before = 0;
  bool burst = false;
  for (int i = 0; i < 400 && In(3) && !burst; ++i) {
    before = CutInSequence.launched;
    const int shots = CutInSequence.shots;
    Tick();
    // The counter passing from 12 to 13 within one tick marks the thirteenth firing, and the
    // projectiles launched in that tick start at index before.
    if (shots == 12 && CutInSequence.shots == 13) {
      burst = true;
      EXPECT_EQ(CutInSequence.launched - before, 3);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(CutInSequence.projectiles[before + k].target, k);
        EXPECT_EQ(TechTrails[13 + k].used, 1) << k;
        EXPECT_EQ(TechTrails[13 + k].length, 8) << k;
      }
    }
  }
  EXPECT_TRUE(burst);
  RunToEnd();
  EXPECT_LE(CutInSequence.launched, kSequenceProjectiles);
  for (int m = 0; m < 3; ++m) EXPECT_LT(Hp(m), 30000) << m;
}

// A target drawn far off the left edge: every projectile leaves the view and deals nothing, and
// the sequence still ends.
TEST_F(Sequences, AProjectileOffTheLeftEdgeDealsNothing) {
  Grid(1);
  StartSequence(105, 1);
  TechFile({1, 3, 5, 7, 9, 11, 13, 15, 17, 19}, 22, 2);
  // By this frame the sequence has set its target places, so the position written below is the one
  // the shots aim at.
  ASSERT_TRUE(ToPhase(3, 1));
  CutInSequence.targets[0].x = -400;
  CutInSequence.targets[0].y = 100;
  RunToEnd();
  // All ten hit frames fired, so the untouched HP comes from projectiles that missed and not from
  // shots that were never made.
  EXPECT_EQ(CutInSequence.shots, 10);
  EXPECT_EQ(Hp(0), 30000);
  EXPECT_EQ(PartyTechState.state, kTechIdle);
}

TEST_F(Sequences, TheShotsAtTheFirstTargetAreDoubledOnRaceSeven) {
  for (int race : {0, 7}) {
    SCOPED_TRACE(race);
    AbortTech();
    // The race is set before the damage is worked out and before the sequence starts, and each
    // pass places the foes afresh with 30000 HP.
    KindMonsterData[0].race = static_cast<uint8_t>(race);
    Grid(2);
    const int shot = Weapon(0, 0) * (race == 7 ? 2 : 1);
    StartSequence(110, 2);
    TechFile({1}, 4);
    Zeros();
    RunToEnd();
    EXPECT_EQ(30000 - Hp(0), shot);
    EXPECT_EQ(Hp(1), 30000);  // only the first target is shot at
  }
}

TEST_F(Sequences, TheDashOfNinetyFourEndsWithOneSlash) {
  Grid(2);
  const int slash = Weapon(0, 0) * 15 / 10;
  StartSequence(94, 2);
  // No frame of the actor's animation is marked as a hit, so the slash does not depend on such a
  // mark.
  TechFile({}, 4);
  Zeros();
  // Fewer than 1500 ticks means that the technique ended by itself and did not run into the limit.
  EXPECT_LT(RunToEnd(), 1500);
  EXPECT_EQ(PartyTechState.state, kTechIdle);
  for (int m = 0; m < 2; ++m) EXPECT_EQ(30000 - Hp(m), slash) << m;
}

// The shots fell the target: 105 waits in its sequence while the defeat runs.
TEST_F(Sequences, TheShotsEndOnlyWhenNoDefeatRuns) {
  // With 5 HP the target falls to the shots, which starts the defeat that the sequence has to wait
  // for.
  Grid(1, 5);
  StartSequence(105, 1);
  TechFile({1, 3, 5, 7, 9, 11, 13, 15, 17, 19}, 22, 2);
  bool waited = false;
  for (int i = 0; i < 1500 && PartyTechState.state == kTechRunning; ++i) {
    // These conditions are taken before the tick. If a defeat was running then, past frame 92 of
    // step 1, the sequence must still be in phase 3 afterwards.
    const bool late = In(3) && PartyTechState.cutInStep == 1 && PartyTechState.cutInFrames > 92;
    const bool defeat = IsDefeatActive() != 0;
    Tick();
    if (late && defeat) {
      waited = true;
      EXPECT_TRUE(In(3)) << "left its sequence while a defeat ran";
    }
  }
  // Makes sure the waiting really occurred; otherwise the check inside the loop might never have
  // run.
  EXPECT_TRUE(waited);
  EXPECT_EQ(Monsters[0].active, 0u);
  RunToEnd();
}

class Streaks : public Sequences {
 protected:
  void StartStreak(int n, int targets) {
    StartOn(n, 4, {});
    for (int m = 0; m < targets; ++m) AddTechTarget(kTechTargetMonster, m);
  }
};

TEST_F(Streaks, ElevenSpendsAllTheSpOnEveryTarget) {
  for (int sp : {40, 0}) {
    SCOPED_TRACE(sp);
    AbortTech();
    Grid(2);
    StartStreak(111, 2);
    // Set after the start, because StartOn gives the actor 50 SP.
    C(0).stats.sp = static_cast<uint16_t>(sp);
    Zeros();
    int brightest = 0;
    for (int i = 0; i < 1500 && PartyTechState.state == kTechRunning; ++i) {
      Tick();
      brightest = std::max(brightest, ScreenTint.percent[0]);
    }
    RunToEnd();
    EXPECT_EQ(PartyTechState.state, kTechIdle);
    EXPECT_EQ(brightest, 199);
    // Each target takes three quarters of the SP in full, with no sharing: 40 SP deal 30 to both
    // monsters, and 0 SP deal nothing.
    for (int m = 0; m < 2; ++m) EXPECT_EQ(30000 - Hp(m), sp * 75 / 100) << m;
    EXPECT_EQ(C(0).stats.sp, 0);
  }
}

TEST_F(Streaks, TwelveMixesMagicWithTheWeapon) {
  Grid(2);
  Zeros();
  const int magic = CalcTechMagicDamage(0, FindRosterSlot(0), 112 | 0x8000, 0);
  const int weapon = Weapon(0, 1);
  StartStreak(112, 2);
  TechFile({}, 4);
  Zeros();
  RunToEnd();
  // Half the magic damage and twice the weapon damage are averaged: magic 100 and weapon 60 give
  // (50 + 120) / 2 = 85.
  for (int m = 0; m < 2; ++m) EXPECT_EQ(30000 - Hp(m), (magic / 2 + weapon * 2) / 2) << m;
}

TEST_F(Streaks, ThirteenGivesUpTheHp) {
  const struct {
    int hp, dealt, left;
  } rows[] = {{50, 35, 1}, {2, 1, 2}, {1, 1, 1}};
  // From 50 HP the actor deals 35 and is left with 1. At 2 HP the technique deals 1 and costs
  // nothing, and at 1 HP it still deals 1.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.hp);
    AbortTech();
    Grid(2);
    StartStreak(113, 2);
    C(0).stats.hp = static_cast<uint16_t>(r.hp);
    Zeros();
    RunToEnd();
    for (int m = 0; m < 2; ++m) EXPECT_EQ(30000 - Hp(m), r.dealt) << m;
    EXPECT_EQ(C(0).stats.hp, r.left);
  }
}

// The generator is reseeded from the clock on every spawning frame: the same virtual start gives
// the same streaks.
TEST_F(Streaks, TheSameStartGivesTheSameStreaks) {
  std::vector<std::vector<int>> runs;
  for (int run = 0; run < 2; ++run) {
    AbortTech();
    ClearStreakParticles();
    Grid(1);
    platform::headless::SetTime(50000);
    StartStreak(111, 1);
    for (int i = 0; i < 30; ++i) {
      Tick();
      // The clock follows the loop index, 50030, 50060 and so on, so both runs reseed from the
      // same times.
      platform::headless::SetTime(50000 + 30 * (i + 1));
    }
    std::vector<int> s;
    for (const CastStreakRecord& c : CastStreak)
      if (c.used) s.insert(s.end(), {c.radius, c.tail, c.angle, c.value});
    runs.push_back(s);
  }
  // Two empty lists would compare equal, so the first run must have produced streaks.
  ASSERT_FALSE(runs[0].empty());
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
}  // namespace kt::test
