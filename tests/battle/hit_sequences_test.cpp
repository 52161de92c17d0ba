/*
 * Follows hit codes from the points they spawn to the damage, the flying number and the reward for
 * a kill. A typical test places a member and a monster, opens a sequence, spawns hits from a
 * packed code and then alternates NextEffectFrame with UpdateHitSequences, which fires the points
 * as their frames come up. Sequences, targets, the effect frame, the tint and the flags are shared
 * globals, so tests that run several cases reset the combat between them. Random draws are
 * scripted where the numbers have to be exact.
 */
#include "battle/hit_sequences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "game/items.h"
#include "magic/screen_tint.h"
#include "tests/battle/combat_fixture.h"

namespace kt::test {
namespace {

using Hits = CombatFixture;

// Packs a hit code: type from bit 12 up, count - 1 in bits 9-11, spread - 1 in bits 4-8 and
// pattern in bits 0-3. Code(1, 3, 4, 1) is 0x1431. Count must stay within 1-8, spread within 1-32
// and pattern within 0-15, or a field spills into its neighbour.
int Code(int type, int count, int spread, int pattern) {
  return type << 12 | (count - 1) << 9 | (spread - 1) << 4 | pattern;
}

// The part of a hit point that the tests compare; the stream operator makes a failed comparison
// readable.
struct Point {
  int x, z, fire;
  bool operator==(const Point&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Point& p) { return o << "(" << p.x << ", " << p.z << ", " << p.fire << ")"; }

// Collects the points of sequence s in array order, skipping those whose flag bit 0 is clear.
std::vector<Point> Points(int s) {
  std::vector<Point> out;
  for (const HitPoint& p : HitSequence[s].points)
    if (p.flags & 1) out.push_back({p.x, p.z, p.fireFrame});
  return out;
}

TEST_F(Hits, CodesSpawnTheirPoints) {
  Party(1);
  Foe(0, kLeaderX, Ahead(1));
  int bx = 0, by = 0;
  GetMonsterScreenPos(0, &bx, &by);
  struct Case {
    const char* name;
    int code;
    std::vector<int> script;
    std::vector<Point> want;
  };
  // The frames of the points that remain fit 7 + i * 2 * spread / count in whole numbers: three
  // points over spread 4 fire at 7, 9 and 12. Pattern 0 shifts the point by its draws less 16, so
  // 20 and 4 move it by +4 and -12; the other patterns here take no draws.
  const Case cases[] = {
      {"0x1000: one point at F + 2 moved by the two draws", 0x1000, {20, 4}, {{bx + 4, 32 - 12, 7}}},
      {"count 3, spread 4", Code(1, 3, 4, 1), {}, {{bx, 32, 7}, {bx, 32, 9}, {bx, 32, 12}}},
      {"8 points at spread 1 are one", Code(1, 8, 1, 1), {}, {{bx, 32, 7}}},
      {"4 points of pattern 4", Code(1, 4, 4, 4), {}, {{bx + 24, 32, 7}, {bx + 8, 32, 9}, {bx - 8, 32, 11}, {bx - 24, 32, 13}}},
      {"2 points of pattern 7", Code(1, 2, 2, 7), {}, {{bx - 16, 16, 7}, {bx + 16, 48, 9}}},
      {"pattern 12 has no offsets", Code(1, 2, 2, 12), {}, {{bx, 32, 7}, {bx, 32, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCombat();
    BeginHitSequence(kSideMember, 0);
    // Fire frames count from the frame current at the spawn, so 5 puts the first point at 7.
    SetEffectFrame(5);
    Script(c.script);
    SpawnHits(c.code, 0);
    EXPECT_EQ(Points(0), c.want);
    EXPECT_EQ(draws.size(), c.script.size());
    EXPECT_EQ(HitTarget[0].phase, 1);
    EXPECT_EQ(HitTarget[0].sequenceCount, 1);
  }
  ResetCombat();
  SpawnHits(0x0123, 0);  // no hit type
  SpawnHits(0x1001, -1);
  EXPECT_EQ(HitSequence[0].flags, 0u);
}

TEST_F(Hits, AWeaponElementMakesTheCodeAPlainOneAndADodgeSpawnsOnePoint) {
  Party(1);
  Foe(0, kLeaderX, Ahead(1));
  // The code asks for type 3 and pattern 0, but element 2 turns them into type 0 and pattern 1.
  // Pattern 1 needs no random offset, which is why no draw is taken.
  EXPECT_EQ(SpawnWeaponHits(kSideMember, 0, 0, Code(3, 2, 2, 0), 10, 2), 14);
  EXPECT_EQ(HitSequence[0].type, 0);
  EXPECT_EQ(HitSequence[0].pattern, 1);
  EXPECT_EQ(HitSequence[0].element, 2);
  EXPECT_TRUE(draws.empty());

  ResetCombat();
  AttackTargets.count = 1;
  AttackTargets.ids[0] = 0;
  // The mark 1 announces a dodge; spawning the hits turns it into 2 and cuts the three points of
  // the code down to one.
  AttackTargets.evade[0] = 1;
  EXPECT_EQ(SpawnWeaponHits(kSideMember, 0, 0, Code(1, 3, 4, 1), 10, 0), 0);
  EXPECT_EQ(Points(0).size(), 1u);
  EXPECT_EQ(HitSequence[0].evaded, 1);
  EXPECT_EQ(AttackTargets.evade[0], 2);
  EXPECT_EQ(Monsters[0].action, 25);
}

// 100 damage shared by the three points of a sequence after a weapon attack with hit frames;
// a critical doubles each point and tints the screen white.
TEST_F(Hits, TechniqueDamageIsSharedAndACriticalFlashes) {
  Party(1);
  C(0).stats.strength = 200;
  C(0).stats.tension = 100;
  struct Case {
    const char* name;
    int hitFrames;
    bool critical;
    int wantPoint;
  };
  // The full blow is 100. With no hit frames recorded each point deals all of it, 300 in total;
  // otherwise a point deals 100 / 3 = 33, and the remainder is lost, for a total of 99.
  for (const Case& c : {Case{"before any weapon attack", 0, false, 100}, Case{"after one", 1, false, 33},
                        Case{"with a critical", 1, true, 66}}) {
    SCOPED_TRACE(c.name);
    for (auto& m : Monsters) m = {};
    // With 5000 HP the monster outlives the largest total of 300, so no kill cuts the sequence
    // short.
    Foe(0, kLeaderX, Ahead(1), 5000);
    ResetCombat();
    SetScreenTint(100, 100, 100);
    WeaponAttack.hitFrames = c.hitFrames;
    CriticalFlag = c.critical ? 1 : 0;
    BeginHitSequence(kSideMember, 0);
    SpawnHits(Code(1, 3, 4, 1), 0);
    std::vector<int> dealt;
    // Three blows take two draws each, so six zeros keep the damage free of chance.
    platform::ScriptRandomMod(std::vector<int>(6, 0));
    // The points fire at frames 2, 4 and 7. Twelve frames cover them, and as no two share a frame,
    // each drop in HP is one point's damage.
    for (int f = 0; f < 12; ++f) {
      NextEffectFrame();
      const int before = Monsters[0].stats.hp;
      UpdateHitSequences();
      if (Monsters[0].stats.hp != before) dealt.push_back(before - Monsters[0].stats.hp);
    }
    EXPECT_EQ(dealt, std::vector<int>(3, c.wantPoint));
    EXPECT_EQ(HitSequence[0].damageTotal, 3 * c.wantPoint);
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    EXPECT_EQ(r, c.critical ? 199 : 100);
    EXPECT_EQ(FlashFlag, c.critical ? 1u : 0u);
  }
  // The weapon attack that follows restores the tint.
  Foe(1, kLeaderX, Ahead(3));
  C(0).direction = 4;
  BeginAttack(kSideMember, 0, 1, 1, 0);
  UpdateAttack();
  int r = 0, g = 0, b = 0;
  GetScreenTint(&r, &g, &b);
  EXPECT_EQ(r, 100);
  EXPECT_EQ(FlashFlag, 0u);
  CriticalFlag = 0;
}

TEST_F(Hits, TheNumberArcs) {
  Party(1);
  Foe(0, kLeaderX, Ahead(1));
  int tx = 0, ty = 0;
  GetMonsterScreenPos(0, &tx, &ty);
  // The point is added and its sequence filled in by hand, so FlyHitPoint can be stepped without a
  // blow being dealt.
  ASSERT_EQ(AddHitPoint(0, 0, 0, 0, 0), 0);
  HitSequence[0].flags = 1;
  HitSequence[0].side = kSideMember;
  HitSequence[0].target = 0;
  HitPoint& p = HitSequence[0].points[0];
  SetPointPhase(p, 1);
  SetPointBounceSide(p, 1);
  std::vector<int> heights;
  int steps = 0;
  while (PointPhase(p) == 1 && steps < 40) {
    FlyHitPoint(0, 0);
    // Screen y grows downwards, so the height is the target's y less the number's.
    heights.push_back(ty - p.numberY);
    ++steps;
  }
  EXPECT_EQ(steps, 24);
  EXPECT_EQ(heights[0], 24);
  EXPECT_EQ(heights[8], 88);  // 64 above the resting height
  EXPECT_EQ(*std::max_element(heights.begin(), heights.end()), 88);
  // The number starts at tx - 32 and moves 2 pixels on each step after the first: 23 moves in 24
  // steps.
  EXPECT_EQ(p.numberX, tx - 32 + 2 * 23);
  EXPECT_EQ(p.arcHalf, 8);
  EXPECT_EQ(p.arcStep, 0);
}

TEST_F(Hits, AKillByATechniqueFadesThenRewardsAndTheLastKillEndsAScriptedBattle) {
  Party(1);
  C(0).stats.strength = 200;
  C(0).stats.tension = 100;
  MonsterRecord& m = Foe(0, kLeaderX, Ahead(1), 10);
  m.stats.exp = 30;
  m.stats.gold = 12;
  for (uint32_t& e : ExpTable[0]) e = 100000;  // no level rises
  EventBattleFlag = 1;
  BeginHitSequence(kSideMember, 0);
  SpawnHits(0x1001, 0);
  std::vector<int> phases;
  int result = 0, frames = 0, removed = -1;
  // The frame limit turns a sequence that does not finish into a failed check instead of a hang.
  while (!result && frames < 200) {
    NextEffectFrame();
    result = UpdateHitSequences();
    if (removed < 0 && !m.active) removed = frames;
    // Records a phase only when it differs from the one before, so the list gives the order
    // without the durations.
    if (phases.empty() || phases.back() != HitTarget[0].phase) phases.push_back(HitTarget[0].phase);
    ++frames;
  }
  EXPECT_EQ(result, 1);
  EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 4, 0}));  // the reset returns it to 0
  // The blow at frame 1; its number flies to frame 24, the reaction starts at 26 and the fade
  // takes 16 frames.
  EXPECT_EQ(removed, 41);
  EXPECT_EQ(C(0).stats.exp, 30u);
  EXPECT_EQ(Gold, 12u);
  EXPECT_EQ(EventBattleFlag, 0u);  // the scripted battle has ended
  for (uint32_t& e : ExpTable[0]) e = 0;
}

// The experience of an allied monster slain by a technique: a monster allied by a technique has
// no owner and every member takes the share; one summoned by a member gives that member the
// killer's share and the others half.
TEST_F(Hits, AnAlliedMonstersExperienceGoesToTheMemberWhoSummonedIt) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  for (uint32_t& e : ExpTable[0]) e = 100000;  // no level rises
  for (uint32_t& e : ExpTable[1]) e = 100000;
  for (bool summoned : {false, true}) {
    SCOPED_TRACE(summoned ? "summoned by member 0" : "allied by a technique");
    Party(2);
    C(0).stats.strength = 200;
    C(0).stats.tension = 100;
    int m = 0;
    if (summoned) {
      MonsterKindSlots[0].number = 1;
      // The call returns the monster's index plus one, so a result of 0 becomes -1 here and fails
      // the assertion below.
      m = SummonMonsterNear(0, 0) - 1;
      ASSERT_GE(m, 0);
      EXPECT_EQ(GetMonsterOwner(m), 0);
    } else {
      Foe(0, kLeaderX, Ahead(1), 10);
      SetMonsterAllied(0, 1);
      EXPECT_EQ(GetMonsterOwner(0), -1);
    }
    MonsterRecord& r = Monsters[m];
    // Both kinds of ally get the same 10 HP, low enough for the single blow to kill.
    r.stats.hp = r.stats.maxHp = 10;
    r.stats.exp = 30;
    BeginHitSequence(kSideMember, 0);
    SpawnHits(0x1001, m);
    // The update runs before the frame advances, so the first one still sees the starting frame.
    for (int f = 0; f < 200 && !UpdateHitSequences(); ++f) NextEffectFrame();
    EXPECT_EQ(r.active, 0u);
    EXPECT_EQ(C(0).stats.exp, 30u);
    // Half of the 30 goes to member 1 when member 0 is the owner; without an owner both take the
    // full 30.
    EXPECT_EQ(C(1).stats.exp, summoned ? 15u : 30u);
    MonsterKindSlots[0].number = 0;
  }
  for (uint32_t& e : ExpTable[0]) e = 0;
  for (uint32_t& e : ExpTable[1]) e = 0;
  StopSpriteSystem();
}

TEST_F(Hits, AnimationHitsAreCounted) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  Party(1);
  // Two of the four commands count as hits, 0x1001 and 0x2013. The second command has no code, and
  // 0x0FFF has type 0 in its top four bits.
  MemberAttackAnime({MsaShow(0, 2, 0x1001), MsaShow(0, 2), MsaShow(0, 2, 0x2013), MsaShow(0, 2, 0x0FFF)});
  EXPECT_EQ(CountAnimeHits(1, 0), 2);
  EXPECT_EQ(CountAnimeHits(1, 16), 0);
  EXPECT_EQ(CountAnimeHits(90, 0), 0);
  for (int t = 0; t < 5; ++t) SPR_UpdateSpriteAnimes();  // into the third command
  // The third command carries a hit too, but while it is still showing only the first command's
  // hit counts as played.
  EXPECT_EQ(CountAnimeHitsPlayed(0, 1, C(0).direction), 1);
  StopSpriteSystem();
}

}  // namespace
}  // namespace kt::test
