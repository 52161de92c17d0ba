// The area spells 2, 5, 8, 11 and 14 over the 11x9 cells around the caster on the open test
// floor: one hit for every unit the scan found, spell 2's diagonal, spell 8's riders, spell 14's
// bursts beside the middle column.
#include "magic/spells_around.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "magic/cast_target.h"
#include "magic/spells_place.h"
#include "maps/dungeon_renderer.h"
#include "tests/magic/effect_fixture.h"

namespace kt {
namespace {

using test::kLeaderX;
using test::kLeaderY;
namespace hl = platform::headless;

constexpr int kAroundSpells[5] = {2, 5, 8, 11, 14};

// Plays whole casts frame by frame without the game loop and records what appeared when, so the
// tests can judge a finished course.
class SpellsAroundTest : public test::EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    // One animation file serves under every name, so each load takes the same number of graphic
    // entries. The bank range test at the end counts on that.
    const test::Bytes fx = test::EffectAnimations("fx.bmp", 8, 8, {{4}, {4}, {4}, {4}, {4}, {4}, {4}, {4}, {4}});
    for (const char* n : {"mag0020.msa", "mag0030.msa", "mag0031.msa", "mag0050.msa", "mag0060.msa", "mag0080.msa",
                          "mag0090.msa", "mag0110.msa", "mag0120.msa", "mag0140.msa", "mag0141.msa", "mag0142.msa",
                          "mag0150.msa"})
      EffectFile(n, fx);
    HitEffects(4);
  }
  void TearDown() override {
    MagicCast = {};
    EffectFixture::TearDown();
  }
  // Starts a cast by party member 0 at power level 0, 1 or 2, reached through a magic bonus of 0,
  // 300 or 500. The graphic count restarts at 0 so that entries taken by an earlier cast do not
  // use up the range.
  static void AroundCast(int spell, int power) {
    C(0).stats.magicBonus = static_cast<int16_t>(power == 0 ? 0 : power == 1 ? 300 : 500);
    Cast(0, 0, spell, 4);
    EffectGraphicCount = 0;
  }

  struct Course {
    // Stays 0 when the limit is reached without a state request, so a test for more than 0 proves
    // that the effect ended by itself.
    int ticks = 0;
    std::map<int, std::pair<int, int>> firstHit;  // unit -> phase, frame of its number
    std::set<int> riderStarts;                    // spell 8: phase-4 frames that started a rider
    std::vector<int> burstX;                      // spell 14: the x of each burst made
  };
  // Each pass is one frame: apply a pending state, play the effect, compare with the snapshot
  // taken before it, then advance numbers, sprites, camera and clock.
  static Course Run(int limit = 2000) {
    Course c;
    for (int t = 0; t < limit && MagicCast.state == kCastEffect; ++t) {
      ApplyMagicStateRequest();
      // Read before the effect plays, because playing may move on to another phase and the events
      // belong to the one they happened in.
      const int phase = MagicCast.phase, frame = MagicCast.frame;
      bool alive[17] = {};
      EffectSpriteRecord before[17] = {};
      for (int s = 1; s <= 16; ++s) {
        alive[s] = IsEffectSpriteAlive(s) != 0;
        before[s] = EffectSprite[s];
      }
      PlayMagicEffect();
      for (const MagicNumberRecord& n : MagicNumber)
        if (n.used && !c.firstHit.count(n.unit)) c.firstHit[n.unit] = {phase, frame};
      for (int s = 1; s <= 16; ++s) {
        // A sprite counts as new when its slot is alive now but was dead or unused before this
        // frame. Restarting a slot that is still alive would not be noticed.
        const bool fresh = IsEffectSpriteAlive(s) && (!alive[s] || !before[s].used);
        if (MagicCast.spell == 8 && phase == 4 && fresh) c.riderStarts.insert(frame);
        // Sprite positions carry 8 fraction bits, so the shift gives whole pixels.
        if (MagicCast.spell == 14 && phase == 3 && fresh) c.burstX.push_back(EffectSprite[s].x >> 8);
      }
      // Leaves before the request is applied, so a caller can still read the requested state.
      if (MagicCast.stateRequested) {
        c.ticks = t + 1;
        break;
      }
      UpdateMagicNumbers();
      FlushEffectSprites();
      UpdateCameraScroll();
      ++MagicCast.frame;
      SPR_UpdateSpriteAnimes();
      hl::AdvanceTime(30);
    }
    return c;
  }
  // Lists the live slots as slot:animation pairs, for the message shown when a course does not
  // end.
  static std::string AliveList() {
    std::string s;
    for (int i = 0; i < 48; ++i)
      if (IsEffectSpriteAlive(i)) s += std::to_string(i) + ":" + std::to_string(EffectSprite[i].animation) + " ";
    return s;
  }
  static int Numbers(int unit) {
    int n = 0;
    for (const MagicNumberRecord& r : MagicNumber) n += r.used && r.unit == unit;
    return n;
  }
  // Monster m in cell (c, r) of the caster's block.
  static void InCell(int m, int c, int r) { Foe(m, kLeaderX - 20 + 4 * c, kLeaderY - 16 + 4 * r, 900); }
};

TEST_F(SpellsAroundTest, EveryUnitInTheBlockIsHitOnceAndTheViewComesBack) {
  for (int spell : kAroundSpells)
    for (int seed = 1; seed <= 8; ++seed) {
      SCOPED_TRACE(testing::Message() << "spell " << spell << " seed " << seed);
      // A fixed seed per spell and round makes a failing layout repeatable.
      srand(static_cast<unsigned>(seed * 104729 + spell));
      for (MonsterRecord& m : Monsters) m = {};
      // Numbers left from the previous round would be counted as extra hits.
      for (MagicNumberRecord& n : MagicNumber) n = {};
      MagicHitCounter = 0;
      AroundCast(spell, seed % 3);
      const int k = 1 + rand() % 20;
      std::vector<int> cells;
      // 11 * 9 = 99 cells, less cell 5 + 11 * 4 = 49, which is the caster's own.
      for (int i = 0; i < 99; ++i)
        if (i != 5 + 11 * 4) cells.push_back(i);
      // Shuffles only the first k entries, each swapped with one at or after it, so the k chosen
      // cells are all different.
      for (int i = 0; i < k; ++i) std::swap(cells[i], cells[i + rand() % (cells.size() - i)]);
      for (int i = 0; i < k; ++i) InCell(i, cells[i] % 11, cells[i] / 11);
      // Monsters placed in the block use indices 0 to 19, so 25 and 26 are free for the two
      // outside it. An offset of 24 is column (24 + 20) / 4 = 11, just past the last column, 10.
      Foe(25, kLeaderX + 24, kLeaderY, 900);  // one cell east of the block
      Foe(26, kLeaderX, kLeaderY + 20, 900);  // one cell south of it
      const int scrollX = DungeonView.scrollX, scrollY = DungeonView.scrollY;
      const Course c = Run();
      ASSERT_GT(c.ticks, 0) << int(MagicCast.phase) << " " << MagicCast.frame << " " << AliveList();
      EXPECT_EQ(MagicCast.requestedState, kCastResults);
      for (int i = 0; i < k; ++i) {
        // One number per monster, and its value must equal the HP lost; starting at 900 HP leaves
        // room for that.
        EXPECT_EQ(Numbers(i), 1) << "monster in cell " << cells[i];
        for (const MagicNumberRecord& n : MagicNumber) {
          if (n.used && n.unit == i) { EXPECT_EQ(900 - Monsters[i].stats.hp, n.value); }
        }
      }
      EXPECT_EQ(Numbers(25) + Numbers(26), 0);
      EXPECT_EQ(Monsters[25].stats.hp, 900);
      EXPECT_EQ(DungeonView.scrollX, scrollX);
      EXPECT_EQ(DungeonView.scrollY, scrollY);
      for (const EffectSpriteRecord& e : EffectSprite) EXPECT_EQ(e.used, 0u);
      FreeEffectBanks(-1);
    }
}

TEST_F(SpellsAroundTest, SpellTwoSweepsTheDiagonalFromTheNorthEast) {
  const int cases[][2] = {{10, 0}, {0, 8}, {5, 4}, {3, 2}, {9, 7}};
  for (int i = 0; i < 5; ++i) InCell(i, cases[i][0], cases[i][1]);
  AroundCast(2, 1);
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // The sweep reaches a cell after its steps west of column 10 plus its steps south of row 0.
    // Cell (10, 0) is hit at frame 16 and (0, 8) at 16 + 10 + 8 = 34, while (5, 4) and (3, 2)
    // share frame 25.
    EXPECT_EQ(c.firstHit.at(i), std::make_pair(4, 16 + (10 - cases[i][0]) + cases[i][1]));
    EXPECT_EQ(Numbers(i), 1);
  }
  EXPECT_EQ(c.firstHit.at(2).second, 25);  // the caster's own cell
}

TEST_F(SpellsAroundTest, SpellEightStartsRidersUpToItsPowersLimit) {
  // The last frame that starts a rider, by power level: the stronger the cast, the sooner they
  // stop.
  const int last[3] = {55, 23, 9};
  for (int power : {0, 1, 2}) {
    SCOPED_TRACE(power);
    AroundCast(8, power);
    // Confirms that the bonus set in AroundCast really gives the level that the table is indexed
    // by.
    ASSERT_EQ(GetMagicPowerLevel(), power);
    const Course c = Run();
    ASSERT_GT(c.ticks, 0);
    ASSERT_FALSE(c.riderStarts.empty());
    EXPECT_EQ(*c.riderStarts.begin(), power == 1 ? 1 : 0);
    EXPECT_EQ(*c.riderStarts.rbegin(), last[power]);
    // At level 1 riders start on odd frames only, which is why the first is 1 and not 0.
    for (int f : c.riderStarts)
      if (power == 1) { EXPECT_EQ(f % 2, 1) << f; }
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsAroundTest, SpellFourteensBurstsKeepOutOfTheMiddleColumn) {
  for (int seed = 0; seed < 4; ++seed) {
    // The seed only picks the power here, 0, 1, 2 and 0 again; the random sequence is not
    // restarted.
    AroundCast(14, seed % 3);
    const Course c = Run();
    ASSERT_GT(c.ticks, 0);
    EXPECT_GE(c.burstX.size(), 10u);
    // The band from 288 to 352 is 64 pixels wide around x 320.
    for (int x : c.burstX) EXPECT_TRUE(x < 288 || x > 352) << x;
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsAroundTest, AMonstersSpellHitsTheMembersAroundIt) {
  MonsterRecord& m = Foe(4, kLeaderX, kLeaderY - 8);
  m.stats.magic = 150;
  for (int c = 0; c < 3; ++c) C(c).stats.hp = C(c).stats.maxHp = 900;
  for (int spell : kAroundSpells) {
    SCOPED_TRACE(spell);
    for (MagicNumberRecord& n : MagicNumber) n = {};
    // HP goes back to 900 for each spell, so the loss compared below belongs to one cast.
    for (int c = 0; c < 3; ++c) C(c).stats.hp = 900;
    Cast(1, 4, spell, 0);
    const Course c = Run();
    ASSERT_GT(c.ticks, 0);
    int hits = 0;
    for (const MagicNumberRecord& n : MagicNumber)
      if (n.used) {
        ++hits;
        // Guards the index into the characters, and fails if the number belongs to the casting
        // monster 4.
        ASSERT_GE(n.unit, 0);
        ASSERT_LT(n.unit, 3);
        EXPECT_EQ(900 - C(n.unit).stats.hp, n.value);
      }
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(Monsters[4].stats.hp, 100);
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsAroundTest, AMissingSecondFilePlaysWithoutItsPiecesToTheEnd) {
  // SetUp has already written this file, so it is deleted before the cast loads it. The hit and
  // the end of the effect must not depend on its sprites.
  std::remove((folder.path() + "/data_ud/mag0050.msa").c_str());
  InCell(0, 2, 2);
  AroundCast(5, 1);
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  EXPECT_EQ(Numbers(0), 1);
  for (const EffectSpriteRecord& e : EffectSprite) EXPECT_EQ(e.used, 0u);
}

TEST_F(SpellsAroundTest, TakingADeadSlotFreesItAndABusyRangeGivesNone) {
  Cast(0, 0, 5, 4);
  ASSERT_GT(LoadEffect(0, "mag0060.msa"), 0);
  SetEffectSprite2(1, 10, 10, 0, 0, 0);
  // A dead slot is one still marked used whose animation is gone, and these two lines build that
  // state in slot 1.
  EffectSprite[1].used = 1;
  SPR_DeleteSpriteAnime(kEffectSpriteAnime + 1);  // its play-once animation has ended
  SetEffectSprite2(2, 10, 10, 0, 0, 0);
  ASSERT_TRUE(IsEffectSpriteAlive(2));
  EXPECT_EQ(TakeDeadEffectSlot(2, 2), -1);
  EXPECT_EQ(EffectSprite[2].used, 1u);
  // Both ends of the range are included: slot 1 is dead and is handed out, while slot 2 alone gave
  // -1.
  EXPECT_EQ(TakeDeadEffectSlot(1, 2), 1);
  EXPECT_EQ(EffectSprite[1].used, 0u);
}

}  // namespace
}  // namespace kt
namespace kt {
namespace {

TEST_F(SpellsAroundTest, SpellTwosThirdFileOverTheBankRangeIsRefusedAndTheEffectEnds) {
  InCell(0, 7, 3);
  AroundCast(2, 0);
  // A trial load into bank 5 measures the size of one file. The count is then set so that exactly
  // two such files fit and the third finds the range full.
  const int entries = LoadEffect(5, "mag0030.msa");  // each fixture file takes as many
  ASSERT_GT(entries, 0);
  FreeEffectBanks(5);
  // Room for the first two files only.
  EffectGraphicCount = kEffectGraphicEnd - kEffectFirstGraphic - 2 * entries;
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  EXPECT_EQ(EffectGraphicCount, kEffectGraphicEnd - kEffectFirstGraphic);
  EXPECT_EQ(SPR_GetAnimeCount(kEffectBankSlot + 0), 0);  // "mag0031.msa" refused
  EXPECT_EQ(Numbers(0), 1);
  for (const EffectSpriteRecord& e : EffectSprite) EXPECT_EQ(e.used, 0u);
}

}  // namespace
}  // namespace kt
