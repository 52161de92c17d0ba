// Monster registration, statistics, HP loss, segments, lookups, placement and poses.
#include <cstring>

#include "battle/party_turns.h"
#include "engine/blit.h"
#include "game/char_sprites.h"
#include "maps/actor_graphics.h"
#include "tests/battle/monster_fixture.h"

namespace kt {
namespace {

using test::MonsterKindDef;

// Base statistics the expected values below are computed from: 8 SP, strength 12, durability 7,
// magic 3, 6 experience and 11 gold at level 1. Changing one of them, or the default growth row 2,
// changes the sums in the statistics tests.
MonsterKindDef Kind(int hp, int growth = 2) {
  MonsterKindDef k;
  k.name = "k";
  k.stats.level = 1;
  k.stats.hp = k.stats.maxHp = hp;
  k.stats.sp = k.stats.maxSp = 8;
  k.stats.strength = 12;
  k.stats.durability = 7;
  k.stats.magic = 3;
  k.stats.exp = 6;
  k.stats.gold = 11;
  k.growthRow = growth;
  return k;
}

// Each test starts with the files written but no kind loaded; it calls LoadKinds itself, and the
// position in that list is the kind slot, padded with zeros to five.
class Monsters_ : public test::MonsterFixture {
 protected:
  // Kinds 1 (hp 40), 2 (segmented), 3 (growth row 0), 4 (growth row 9), 5 (max HP 0); 1 in
  // slot 0, 2 in slot 3, 3, 4, 5 as asked.
  void SetUp() override {
    MonsterFixture::SetUp();
    std::vector<MonsterKindDef> kinds = {Kind(40), Kind(30), Kind(20, 0), Kind(20, 9), Kind(0)};
    // Body kind 15 makes kind 2 take two segments: registering it lowers SegmentBudget from 32 to
    // 30.
    kinds[1].bodyKind = 15;
    // The second entry is the first animation of the attack in action slot 1. The pose test reads
    // it back as 24 + direction 6 = 30.
    kinds[0].attackBase = {0, 24, 0, 0};
    // Number 138 gets a body file but no record among the five kinds; the boss test needs its
    // graphics only. The melee file exists for kind 1 alone, so only that kind can show attack
    // poses.
    WriteData(kinds, {1, 2, 3, 4, 5, 138}, {1});
  }
  std::vector<int> log;
};

// Kinds 1, 3, 4 and 5 go to slots 0 to 3. One registered monster is then pointed at different
// slots through kindSlot, and SetMonsterStats recomputes its whole block from the slot's record.
TEST_F(Monsters_, StatisticsFollowTheLevelAndTheGrowthRow) {
  LoadKinds({1, 3, 4, 5});
  // level 1 copies the kind's statistics
  int m = RegisterMonsterAt(0, 1, 40, 40, 0);
  ASSERT_EQ(m, 0);
  StatBlock want = KindMonsterData[0].stats;
  // The comparison covers the whole block, so at level 1 neither growth nor a leftover value in
  // any field may creep in.
  EXPECT_EQ(std::memcmp(&Monsters[m].stats, &want, sizeof want), 0);
  // level 10 of row 2, every draw 15: max HP + 65 x 9 / 10, strength + 30 x 9 / 10
  platform::ScriptRandomMod(std::vector<int>(100, 15));
  SetMonsterStats(m, 10);
  const StatBlock& s = Monsters[m].stats;
  EXPECT_EQ(s.level, 10);
  // Growth is cut to a whole number after the division: 65 x 9 / 10 = 58.5 gives 58. In the same
  // way SP gains 25 x 9 / 10 = 22 and durability 45 x 9 / 10 = 40.
  EXPECT_EQ(s.maxHp, 40 + 58);
  EXPECT_EQ(s.hp, 98);
  EXPECT_EQ(s.maxSp, 8 + 22);
  EXPECT_EQ(s.strength, 12 + 27);
  EXPECT_EQ(s.durability, 7 + 40);
  EXPECT_EQ(s.magic, 3 + 18);
  // Experience and gold are multiplied by the level without a draw: 6 x 10 and 11 x 10.
  EXPECT_EQ(s.exp, 60u);
  EXPECT_EQ(s.gold, 110u);
  // growth rows 0 and 9 add no growth; the level still scales experience and gold
  for (int k : {1, 2}) {
    Monsters[m].kindSlot = k;
    SetMonsterStats(m, 5);
    EXPECT_EQ(Monsters[m].stats.maxHp, 20) << k;
    EXPECT_EQ(Monsters[m].stats.exp, 30u) << k;
  }
  // a record of the last slot with no zero byte: the report's name stops at its field
  std::memset(&KindMonsterData[kKindSlotCount - 1], 'N', sizeof(MonsterData));
  // Every byte of the record is 'N' (0x4E), so the two bytes of max HP read as 0x4E4E. The growth
  // row is just as far out of range and must add nothing, leaving that value unchanged at level 5.
  Monsters[m].kindSlot = kKindSlotCount - 1;
  SetMonsterStats(m, 5);
  EXPECT_EQ(Monsters[m].stats.maxHp, 0x4E4E);
  // max HP 0 becomes 1
  Monsters[m].kindSlot = 3;
  // Slot 3 holds kind 5 with max HP 0. HP follows the corrected maximum, so the monster does not
  // start at 0 HP.
  SetMonsterStats(m, 1);
  EXPECT_EQ(Monsters[m].stats.maxHp, 1);
  EXPECT_EQ(Monsters[m].stats.hp, 1);
}

// The draw is subtracted from the requested level and the result held at 1 or more: from level 2,
// draws 0, 1 and 2 give 2, 1 and 0, the last raised to 1.
TEST_F(Monsters_, ARolledLevelIsOneOrTwoBelowNeverUnderOne) {
  LoadKinds({1});
  const int m = RegisterMonsterAt(0, 1, 40, 40, 0);
  const struct {
    int draw, level;
  } cases[] = {{0, 2}, {1, 1}, {2, 1}};
  for (const auto& c : cases) {
    platform::ScriptRandomMod({c.draw});
    RollMonsterStats(m, 2);
    EXPECT_EQ(Monsters[m].stats.level, c.level) << c.draw;
  }
}

// The log keeps the modulus of each draw, so it pins the order as well as the number of draws. An
// added, dropped or swapped draw shifts all later values of a scripted sequence.
TEST_F(Monsters_, RegistrationDrawsInItsOrder) {
  LoadKinds({1});
  platform::SetRandomModLog(&log);
  platform::ScriptRandomMod({5, 77, 0, 0, 0, 0, 0, 0});
  const int m = RegisterMonster(0, 2, 40, 40);
  ASSERT_EQ(m, 0);
  // 8 is the direction, 256 the action timer, 3 the level roll, and the five 30s the growth of the
  // statistics. The level draw of 0 keeps the requested level 2.
  EXPECT_EQ(log, (std::vector<int>{8, 256, 3, 30, 30, 30, 30, 30}));
  EXPECT_EQ(Monsters[m].direction, 5);
  EXPECT_EQ(Monsters[m].actionTimer, 77);
  EXPECT_EQ(Monsters[m].stats.level, 2);
  EXPECT_EQ(GetMonsterCount(), 1);
  // A standing monster shows the animation numbered like its direction, here 5, from data slot 6,
  // the body of kind slot 0.
  EXPECT_EQ(SPR_GetSpriteAnimeNo(kMonsterSpriteAnime + m), 5);
  EXPECT_EQ(SprAnimes[kMonsterSpriteAnime + m].dataSlot, 6);
  EXPECT_EQ(SprAnimes[kMonsterSpriteAnime + m].pri[0], 125);
  EXPECT_EQ(IsMonsterShadowOn(m), 1);
  log.clear();
  platform::ScriptRandomMod({9});
  EXPECT_EQ(RegisterMonsterAt(0, 1, 44, 40, 3), 1);
  // Direction and level are given by the caller, and level 1 needs no growth, so the timer is the
  // one draw left.
  EXPECT_EQ(log, (std::vector<int>{256}));
  EXPECT_EQ(Monsters[1].direction, 3);
  EXPECT_EQ(GetMaxMonsters(), 2);
  EXPECT_EQ(GetMonsterCount(), 2);
}

TEST_F(Monsters_, RegistrationIsRefusedForAFullTableAndAnEmptyOrForeignKindSlot) {
  LoadKinds({1});
  // Slots 1 and 4 exist but hold no kind; 5, -1 and 7 lie outside the five slots. Both ways of
  // registering must answer -1 without reading a record.
  for (int k : {1, 4, 5, -1, 7}) {
    EXPECT_EQ(RegisterMonster(k, 1, 40, 40), -1) << k;
    EXPECT_EQ(RegisterMonsterAt(k, 1, 40, 40, 0), -1) << k;
  }
  for (int m = 0; m < kMonsterCount; ++m) ASSERT_EQ(RegisterMonsterAt(0, 1, 4 * m, 40, 0), m);
  // The spot at y 80 is free, so the refusal can come only from the full table of 32.
  EXPECT_EQ(RegisterMonster(0, 1, 40, 80), -1);
  EXPECT_EQ(GetMonsterCount(), 32);
}

// HurtMonster answers 1 when the monster is dead and 0 otherwise. The first blow leaves 40 - 15 =
// 25 HP and the second takes exactly 25, which pins the border: HP 0 is death.
TEST_F(Monsters_, ABlowEqualToHpKillsOnceAndASmallerOneHurtsUntilTheHurtAnimationEnds) {
  LoadKinds({1});
  const int m = RegisterMonsterAt(0, 1, 40, 40, 2);
  EXPECT_EQ(HurtMonster(m, 15), 0);
  EXPECT_EQ(Monsters[m].stats.hp, 25);
  EXPECT_EQ(Monsters[m].action, 26);
  EXPECT_EQ(Monsters[m].stats.tension, 1);
  int ticks = 0;
  // The limit of 50 keeps a hurt state that never ends from hanging the test. Sprites are updated
  // first to choose the pose, then the animations advance; the finished animation is what returns
  // the action to 0.
  for (; Monsters[m].action == 26 && ticks < 50; ++ticks) {
    UpdateMonsterSprites();
    SPR_UpdateSpriteAnimes();
    // The action is tested again because the last round has already gone back to standing, where
    // the hurt row 16 + direction 2 no longer applies.
    if (Monsters[m].action == 26) { EXPECT_EQ(SPR_GetSpriteAnimeNo(kMonsterSpriteAnime + m), 2 + 16); }
  }
  EXPECT_EQ(Monsters[m].action, 0);
  EXPECT_GT(ticks, 3);
  EXPECT_LT(ticks, 12);
  EXPECT_EQ(Monsters[m].hurtCounter, 0);
  EXPECT_EQ(HurtMonster(m, 25), 1);
  EXPECT_EQ(Monsters[m].stats.hp, 0);
  EXPECT_EQ(Monsters[m].action, 28);
  EXPECT_EQ(GetMonsterCount(), 0);
  EXPECT_EQ(Monsters[m].stats.tension, 21);
  int flags = 0;
  SPR_GetSpriteAnimeFlags(kMonsterSpriteAnime + m, &flags);
  // The death animation must hold its last frame at its end, otherwise the loop of 20 updates
  // below would not find the same pose.
  EXPECT_EQ(flags & kEndMask, kEndHold);
  // The count is 0 after the kill, so it is set to 3 to make a wrong second decrement visible.
  // Both hurt functions are tried on the dead monster.
  SetMonsterCount(3);
  EXPECT_EQ(HurtMonster(m, 5), 1);  // a second killing blow: the count stays
  EXPECT_EQ(HurtMonsterFrom(m, 5, 1), 1);
  EXPECT_EQ(GetMonsterCount(), 3);
  // dying stays on the hurt row, held
  for (int i = 0; i < 20; ++i) {
    UpdateMonsterSprites();
    SPR_UpdateSpriteAnimes();
  }
  EXPECT_EQ(Monsters[m].action, 28);
  EXPECT_EQ(SPR_GetSpriteAnimeNo(kMonsterSpriteAnime + m), Monsters[m].direction + 16);
  EXPECT_EQ(HurtMonster(31, 5), 0);  // inactive
  // Index 40 is past the table of 32 and is answered like an inactive monster.
  EXPECT_EQ(HurtMonster(40, 5), 0);
}

TEST_F(Monsters_, HurtMonsterFromTurnsTheMonsterToTheBlow) {
  LoadKinds({1});
  const int m = RegisterMonsterAt(0, 1, 40, 40, 0);
  for (int from = 0; from < 8; ++from) {
    // HP is refilled each round so that the single points of damage never add up to a death.
    Monsters[m].stats.hp = 40;
    EXPECT_EQ(HurtMonsterFrom(m, 1, from), 0);
    // The opposite direction is four steps on in the circle of eight: a blow from 1 turns the
    // monster to 5, one from 6 turns it to 2.
    EXPECT_EQ(Monsters[m].direction, (from + 4) % 8);
  }
  // Eight survived blows leave the tension at 0, unlike HurtMonster, which raised it by 1 for one
  // survived blow.
  EXPECT_EQ(Monsters[m].stats.tension, 0);
  EXPECT_EQ(HurtMonsterFrom(m, 100, 6), 1);
  EXPECT_EQ(Monsters[m].direction, 2);
  EXPECT_EQ(GetMonsterCount(), 0);
}

// RemoveMonster clears what belongs to the monster, but the monster count and the segment budget
// stay as they were. Only FreeMonsters brings them back to 0 and 32, so a caller that removes a
// monster must not expect either to change.
TEST_F(Monsters_, RemovalTakesTheSpritesStatusAndSegmentsButNotTheCount) {
  LoadKinds({1, 0, 0, 2});
  const int m = RegisterMonster(3, 1, 40, 40);
  ASSERT_EQ(m, 0);
  EXPECT_EQ(SegmentBudget, 30);
  EXPECT_EQ(MonsterSegments[0].used, 1u);
  EXPECT_EQ(MonsterSegments[1].index, 1);
  Monsters[m].status.words[0] = 7;
  RemoveMonster(m);
  EXPECT_EQ(Monsters[m].active, 0u);
  EXPECT_EQ(Monsters[m].status.words[0], 0u);
  EXPECT_EQ(SPR_GetSpriteAnimeNo(kMonsterSpriteAnime + m), -1);
  EXPECT_EQ(SPR_GetSpriteAnimeNo(kSegmentSpriteAnime), -1);
  EXPECT_EQ(MonsterSegments[0].used, 0u);
  EXPECT_EQ(IsMonsterShadowOn(m), 0);
  EXPECT_EQ(GetMonsterCount(), 1);
  EXPECT_EQ(SegmentBudget, 30);
  FreeMonsters();
  EXPECT_EQ(SegmentBudget, 32);
  EXPECT_EQ(GetMonsterCount(), 0);
}

TEST_F(Monsters_, TheSegmentBudgetRefusesSlotsZeroAndThreeButNotRegistrationAtALevel) {
  LoadKinds({1, 1, 1, 1, 1});
  // One segment left is less than the two a segmented kind takes. Slots 0 and 3 are refused with
  // -2 on that ground even though kind 1 drags none; -2 is thus distinct from -1 for an unusable
  // slot or a full table.
  SegmentBudget = 1;
  for (int k = 0; k < 5; ++k) {
    const int m = RegisterMonster(k, 1, 40 + 4 * k, 40);
    if (k == 0 || k == 3)
      EXPECT_EQ(m, -2) << k;
    else
      EXPECT_GE(m, 0) << k;
    EXPECT_GE(RegisterMonsterAt(k, 1, 40 + 4 * k, 60, 0), 0) << k;
  }
  EXPECT_EQ(SegmentBudget, 1);  // no kind here drags segments
}

// Two segmented monsters take four segments, 32 - 4 = 28. Segments 0 and 1 belong to the first
// monster, and the loop follows them through one full turn.
TEST_F(Monsters_, SegmentsCircleTheBodyPassingInFrontAndBehind) {
  LoadKinds({2, 0, 0, 2});
  const int a = RegisterMonster(0, 1, 40, 40);
  const int b = RegisterMonster(3, 1, 60, 40);
  const int c = RegisterMonster(1, 1, 80, 40);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(c, -1);  // slot 1 empty
  EXPECT_EQ(SegmentBudget, 28);
  EXPECT_EQ(SPR_GetSpriteAnimeNo(kSegmentSpriteAnime), 32);
  bool front = false, behind = false;
  // The extremes start far outside the screen on the wrong side, so the first position read
  // replaces both.
  int minX = 1 << 20, maxX = -(1 << 20);
  int ox = 0, oy = 0;
  GetMonsterScreenPos(a, &ox, &oy);
  for (int t = 0; t < 32; ++t) {
    UpdateMonsterSprites();
    const SprAnime& s0 = SprAnimes[kSegmentSpriteAnime];
    const SprAnime& s1 = SprAnimes[kSegmentSpriteAnime + 1];
    const int angle = MonsterSegments[0].angle;
    // Layer 1 lies behind the body and 200 in front. The two segments are on opposite sides except
    // at angle 128, where both comparisons give layer 1; hence 129 here and 128 in the next line.
    EXPECT_EQ(s0.layer, angle < 129 ? 1 : 200) << angle;
    EXPECT_EQ(s1.layer, angle < 128 ? 200 : 1) << angle;
    front = front || s0.layer == 200;
    behind = behind || s0.layer == 1;
    minX = std::min<int>(minX, s0.x - ox);
    maxX = std::max<int>(maxX, s0.x - ox);
    // Only x swings around the body; y stays on the body's line, and the change of layer makes the
    // movement look like a circle.
    EXPECT_EQ(s0.y, oy);
  }
  EXPECT_TRUE(front);
  EXPECT_TRUE(behind);
  EXPECT_LT(minX, -10);
  EXPECT_GT(maxX, 10);
  // 32 updates of 8 make 256, one full turn, so the angle is back at its start of 144.
  EXPECT_EQ(MonsterSegments[0].angle, (144 + 32 * 8) & 255);
}

TEST_F(Monsters_, ABrightnessOf128HidesTheShadowAndReachesTheSegments) {
  LoadKinds({2});
  const int m = RegisterMonster(0, 1, 40, 40);
  // 64 and 128 lie on the two sides of the shadow's limit: at 64 the shadow is still on, at 128 it
  // is gone. The draw mode set for the body is passed on to its segments.
  SetMonsterBright(m, 64);
  EXPECT_EQ(SprAnimes[kMonsterSpriteAnime + m].mode, 0x800);
  EXPECT_EQ(SprAnimes[kSegmentSpriteAnime].mode, 0x800);
  EXPECT_EQ(IsMonsterShadowOn(m), 1);
  SetMonsterBright(m, 128);
  EXPECT_EQ(IsMonsterShadowOn(m), 0);
  SetMonsterVisible(m, 0);
  EXPECT_EQ(SprAnimes[kSegmentSpriteAnime + 1].disp, 0);
  EXPECT_EQ(SprAnimes[kMonsterSpriteAnime + m].disp, 0);
  // Index -1 addresses all monsters, here and in the allied and tension calls below.
  SetMonsterVisible(-1, 1);
  EXPECT_EQ(SprAnimes[kMonsterSpriteAnime + m].disp, 1);
  SetMonsterAllied(-1, 1);
  EXPECT_EQ(Monsters[m].allied, 1);
  EXPECT_EQ(GetMonsterOwner(m), -1);  // allied, owned by nobody
  SetMonsterAllied(m, 0);
  EXPECT_EQ(Monsters[m].allied, 0);
  RaiseMonsterTension(-1, 150);
  RaiseMonsterTensionBelow(m, 10, 150);
  // Two raises of 150 would make 300; tension stops at 200.
  EXPECT_EQ(Monsters[m].stats.tension, 200);
}

// Cell lookups work on blocks of 4 x 4 map cells: monster a at (42, 41) fills 40..43 in both
// directions. The first argument is a monster to leave out, -1 for none.
TEST_F(Monsters_, LookupsByCellBodyBoxAndPlannedMove) {
  LoadKinds({1});
  const int a = RegisterMonsterAt(0, 1, 42, 41, 0);
  const int b = RegisterMonsterAt(0, 1, 50, 40, 0);
  EXPECT_EQ(FindMonsterAtCell(-1, 40, 40), a);
  EXPECT_EQ(FindMonsterAtCell(-1, 43, 43), a);
  EXPECT_EQ(FindMonsterAtCell(a, 40, 40), -1);
  EXPECT_EQ(FindMonsterAtCell(-1, 44, 40), -1);
  // the body box x - 2 .. x + 1, y - 3 .. y + 1
  EXPECT_EQ(FindMonsterAt(40, 38), a + 1);
  EXPECT_EQ(FindMonsterAt(43, 42), a + 1);
  EXPECT_EQ(FindMonsterAt(39, 41), 0);
  EXPECT_EQ(FindMonsterAt(42, 37), 0);
  EXPECT_EQ(FindMonsterAt(42, 43), 0);
  // GetOccupantAt compares the exact position and ignores the body box: one cell higher is already
  // empty.
  EXPECT_EQ(GetOccupantAt(42, 41), 1);
  EXPECT_EQ(GetOccupantAt(42, 40), 0);
  // b plans a step up-left (direction 3): found at its target only
  MonsterPlan[b].action = 4;
  MonsterPlan[b].direction = 3;
  // From (50, 40) a step up-left of four cells leads to (46, 36), which lies in the block starting
  // at (44, 36). The block it leaves at (48, 40) counts as free.
  EXPECT_EQ(FindMonsterAtPlannedCell(-1, 44, 36), b);
  EXPECT_EQ(FindMonsterAtPlannedCell(-1, 48, 40), -1);
  EXPECT_EQ(FindMonsterAtPlannedCell(b, 44, 36), -1);
  // before monster b's own turn only lower monsters have planned: b still at its cell for a
  EXPECT_EQ(FindMonsterAtCellBefore(a, 48, 40), b);
  EXPECT_EQ(FindMonsterAtCellBefore(a, 44, 36), -1);
  // With 5 as the limit monster 1 counts as having planned, so its target is used instead of its
  // present cell.
  EXPECT_EQ(FindMonsterAtCellBefore(5, 44, 36), b);
  int x = 0, y = 0;
  EXPECT_EQ(GetMonsterCell(a, &x, &y), 1);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(GetMonsterPos(7, &x, &y), 0);
}

TEST_F(Monsters_, TheBossIsFoundThroughAttribute80AndDrawnAtItsPlacedCell) {
  LoadKinds({138});
  ASSERT_EQ(IsBossBattle(), 1);
  DungeonView.scrollX = 10;
  DungeonView.scrollY = 5;
  const int m = RegisterMonsterAt(0, 1, 40, 80, 0);
  // The row is stored as 20 instead of 80, and z makes up for it: (20 - 80) x 16 = -960. On screen
  // the monster therefore stands at row 80.
  EXPECT_EQ(Monsters[m].y, 20);
  EXPECT_EQ(Monsters[m].z, -960);
  EXPECT_EQ(IsMonsterShadowOn(m), 0);
  EXPECT_EQ(SprAnimes[kMonsterSpriteAnime + m].layer, 0);
  int x = 0, y = 0;
  GetMonsterScreenPos(m, &x, &y);
  EXPECT_EQ(x, (40 - 10) * 16 + 32 + 8);
  EXPECT_EQ(y, (80 - 5) * 16 + 16);
  // the stored cell finds nothing; the attribute does
  EXPECT_EQ(FindMonsterAt(40, 20), 0);
  EXPECT_EQ(FindMonsterAtCell(-1, 40, 20), -1);
  // In the boss battle, attribute 0x80 marks the boss's body on the floor. FindMonsterAt reads the
  // exact cell, FindMonsterAtCell the top-left cell of the 4 x 4 block, so marking (70, 10)
  // satisfies only the first.
  FloorMap.attributes[10 * kWidth + 70] = 0x80;
  EXPECT_EQ(FindMonsterAt(70, 10), 1);
  EXPECT_EQ(FindMonsterAtCell(-1, 71, 11), -1);  // the cell's top-left (68, 8) is plain
  FloorMap.attributes[8 * kWidth + 68] = 0x80;
  EXPECT_EQ(FindMonsterAtCell(-1, 71, 11), 0);
  // Row 15 belongs to the block starting at row 12, whose top-left cell is unmarked.
  EXPECT_EQ(FindMonsterAtCell(-1, 71, 15), -1);
}

// The summoner at (42, 43) tries its neighbours from direction 0 upward, four cells away. Left of
// it is (38, 43).
TEST_F(Monsters_, ASummonTakesTheFirstFreeNeighbourAlliedAndDark) {
  LoadKinds({1});
  CharacterRecord& c = CharacterTable[0];
  c.present = 1;
  c.x = 42;
  c.y = 43;
  c.stats.level = 3;
  Roster[0] = {1, 0, 0};
  FieldParty[0] = {1, 0, 0};
  c.fieldSlot = 0;
  // direction 0 (down) is a wall, 1 (down-left) holds a monster: direction 2 (left)
  FloorMap.attributes[44 * kWidth + 40] = 0x01;  // the top-left of the cell of (42, 47)
  RegisterMonsterAt(0, 1, 38, 47, 0);
  const int n = SummonMonsterNear(0, 0);
  // The answer is the new monster's index + 1, since 0 stands for no summon.
  ASSERT_EQ(n, 2);
  EXPECT_EQ(Monsters[1].x, 38);
  EXPECT_EQ(Monsters[1].y, 43);
  EXPECT_EQ(Monsters[1].allied, 1);
  EXPECT_EQ(GetMonsterOwner(1), 0);  // the summoner
  EXPECT_EQ(GetMonsterOwner(0), -1);
  EXPECT_EQ(Monsters[1].stats.level, 3);
  EXPECT_EQ(SprAnimes[kMonsterSpriteAnime + 1].mode, 0x800);
  EXPECT_EQ(SprAnimes[kMonsterSpriteAnime + 1].r, 0);
  // Kind slots outside the five are refused like an empty one.
  EXPECT_EQ(SummonMonsterNear(-1, 0), 0);
  EXPECT_EQ(SummonMonsterNear(9, 0), 0);
  EXPECT_EQ(SummonMonsterNear(2, 0), 0);  // an empty kind slot
  // boxed in by walls: nothing
  for (int i = 0; i < kWidth * kHeight; ++i) FloorMap.attributes[i] = 1;
  EXPECT_EQ(SummonMonsterNear(0, 0), 0);
}

TEST_F(Monsters_, EventUnitsOfAMonsterKindBecomeMonstersAndTheMaximumFollows) {
  LoadKinds({1, 0, 5});
  // A unit's kind is the kind slot + 1, with 0 for an NPC: kind 3 means slot 2. Kind 8 gives slot
  // 7, outside the five slots.
  const struct {
    int unit, kind, level, x, y, dir;
  } units[] = {{2, 1, 4, 30, 20, 6}, {5, 0, 0, 36, 24, 1}, {7, 3, 2, 44, 28, 3}, {9, 8, 1, 48, 28, 0}};
  for (const auto& u : units) {
    EventUnit[u.unit] = {static_cast<uint32_t>(kPlayableCount + u.unit), static_cast<uint32_t>(u.kind),
                         static_cast<uint32_t>(u.level), 1, 0};
    CharacterRecord& c = CharacterTable[kPlayableCount + u.unit];
    c.present = 1;
    c.x = static_cast<int16_t>(u.x);
    c.y = static_cast<int16_t>(u.y);
    c.direction = static_cast<int16_t>(u.dir);
  }
  RegisterEventMonsters();
  EXPECT_EQ(GetMonsterCount(), 2);
  EXPECT_EQ(GetMaxMonsters(), 2);
  EXPECT_EQ(Monsters[0].kindSlot, 0);
  EXPECT_EQ(Monsters[0].x, 30);
  EXPECT_EQ(Monsters[0].direction, 6);
  EXPECT_EQ(Monsters[0].stats.level, 4);
  EXPECT_EQ(Monsters[1].kindSlot, 2);
  EXPECT_EQ(Monsters[1].y, 28);
  EXPECT_EQ(Monsters[1].direction, 3);
  EXPECT_EQ(EventUnit[2].active, 0u);
  EXPECT_EQ(EventUnit[5].active, 1u);  // an NPC stays
  EXPECT_EQ(EventUnit[9].active, 1u);  // kind slot 7: reported, left as it is
  EXPECT_EQ(Monsters[2].active, 0u);
  // The fixture does not empty EventUnit itself, so units left here would reach the next test.
  for (const auto& u : units) EventUnit[u.unit] = {};
}

class Placement : public Monsters_ {
 protected:
  void SetUp() override {
    Monsters_::SetUp();
    placements = {{0, 1, {1, 0, 5, 0, 0}, {3, 0, 2, 0, 0}}};
    // The base SetUp wrote this table while placements was still empty. It has to be rewritten
    // before InitMonsters, and the floor's set loaded after that, or floor 1 would have no record.
    folder.Write("DAT/mnstr2.dat", test::MonsterPlacementFile(placements));
    InitMonsters();
    FloorState.dungeon = 0;
    FloorState.floor = 1;
    MapPartsWidth = 2;
    MapPartsHeight = 1;
    // The map is two pieces wide and one high, each piece 64 cells wide; only piece (1, 0) may
    // receive monsters.
    MapData64[0][0] = 0;  // filler
    MapData64[1][0] = 3;
    LoadFloorMonsterSet(0, 1);
  }
  // These globals are not reset by the base class and would give later tests a map of two pieces.
  void TearDown() override {
    MapData64[1][0] = 0;
    MapPartsWidth = MapPartsHeight = 0;
    FloorState = {};
    Monsters_::TearDown();
  }
};

TEST_F(Placement, AMonsterTakesAFreeSpotOfANonFillerPieceAndALoadedKind) {
  platform::SetRandomModLog(&log);
  // filler (0, 0); then (1, 0) at 9, 13 (cell 64 + 20 + 8, 17 + 12); kinds 1, 3, 4 empty, 2
  platform::ScriptRandomMod({0, 0, 1, 0, 9, 13, 1, 3, 4, 2, 0, 0, 0});
  EXPECT_EQ(PlaceFloorMonsters(1), 1);
  EXPECT_EQ(log, (std::vector<int>{2, 1, 2, 1, 64, 64, 5, 5, 5, 5, 8, 256, 3, 30, 30, 30, 30, 30}));
  EXPECT_EQ(Monsters[0].x, 92);
  EXPECT_EQ(Monsters[0].y, 29);
  EXPECT_EQ(Monsters[0].kindSlot, 2);
  EXPECT_EQ(Monsters[0].stats.level, 2);
  EXPECT_EQ(GetMonsterCount(), 1);
  EXPECT_EQ(GetFloorMonsterRequest(), 1);
}

TEST_F(Placement, AFullFloorGivesTheMonsterUpAndAFloorWithoutARecordPlacesNone) {
  for (int i = 0; i < kWidth * kHeight; ++i) FloorMap.attributes[i] = 1;
  // The answer is the number asked for, not the number placed, so it is 3 with no monster on the
  // floor. Only a floor without a record answers 0, and the request is remembered even then.
  EXPECT_EQ(PlaceFloorMonsters(3), 3);
  EXPECT_EQ(GetMonsterCount(), 0);
  FloorState.floor = 2;
  EXPECT_EQ(PlaceFloorMonsters(3), 0);
  EXPECT_EQ(GetFloorMonsterRequest(), 3);
}

TEST_F(Placement, ManyMonstersInOneMillisecondFindSpotsOneAfterAnother) {
  EXPECT_EQ(PlaceFloorMonsters(20), 20);
  EXPECT_EQ(GetMonsterCount(), 20);
  for (int m = 0; m < 20; ++m) {
    ASSERT_EQ(Monsters[m].active, 1u);
    // Spots start at 64 + 20 = 84 and span 64 cells, so x stays below 148.
    EXPECT_GE(Monsters[m].x, 84);
    EXPECT_LT(Monsters[m].x, 148);
    EXPECT_NE(Monsters[m].kindSlot % 2, 1);
    // A spot taken by an earlier monster must be refused, so no pair may share a position.
    for (int o = 0; o < m; ++o) EXPECT_FALSE(Monsters[o].x == Monsters[m].x && Monsters[o].y == Monsters[m].y);
  }
  // registered in the same millisecond: a kind's monsters alike
  for (int m = 1; m < 20; ++m)
    if (Monsters[m].kindSlot == Monsters[0].kindSlot) { EXPECT_EQ(Monsters[m].stats.maxHp, Monsters[0].stats.maxHp); }
}

TEST_F(Monsters_, PosesFollowTheActionState) {
  LoadKinds({1});
  const int m = RegisterMonsterAt(0, 1, 40, 40, 6);
  const int id = kMonsterSpriteAnime + m;
  // The monster faces 6. Data slot 6 is the body and 7 the melee file: walking adds 8 (14), the
  // attack adds its base 24 (30), and action 29 uses the hurt row 16 (22). Action 18 shows
  // animation 0 whatever the direction.
  const struct {
    int action, slot, data, anime;
  } cases[] = {{0, 0, 6, 6}, {4, 0, 6, 14}, {5, 0, 6, 14}, {8, 1, 7, 30}, {17, 0, 7, 6},
               {10, 0, 7, 6}, {18, 0, 7, 0}, {25, 0, 6, 6}, {29, 0, 6, 22}};
  for (const auto& c : cases) {
    Monsters[m].action = c.action;
    Monsters[m].actionSlot = c.slot;
    UpdateMonsterSprites();
    EXPECT_EQ(SprAnimes[id].dataSlot, c.data) << c.action;
    EXPECT_EQ(SprAnimes[id].animeNo, c.anime) << c.action;
  }
  Monsters[m].action = 8;
  UpdateMonsterSprites();
  // An attacking monster is raised to priority 255 from the 125 it has when standing.
  EXPECT_EQ(SprAnimes[id].pri[0], 255);
  Monsters[m].offsetX = 3;
  Monsters[m].offsetY = -2;
  int x = 0, y = 0;
  GetMonsterScreenPos(m, &x, &y);
  // The offsets are pixels added after the conversion of 16 pixels a cell: 640 + 3 + 32 = 675.
  EXPECT_EQ(x, 40 * 16 + 3 + 32);
  EXPECT_EQ(y, 40 * 16 - 2 + 16);
}

}  // namespace
}  // namespace kt
