// The area spells 1, 4, 7, 10 and 13 over the 5x5 cells of a chosen place on the open test
// floor: the scroll there and back, the pieces, and one hit for every unit found in the block.
#include "magic/spells_place.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "magic/cast_target.h"
#include "maps/dungeon_renderer.h"
#include "tests/magic/effect_fixture.h"

namespace kt {
namespace {

using test::kLeaderX;
using test::kLeaderY;
namespace hl = platform::headless;

constexpr int kPlaceSpells[5] = {1, 4, 7, 10, 13};

// A test places a cast with PlaceCast, puts monsters around the tile under the cursor and plays
// the effect with Run, which notes when each unit gets its number and how the spell's pieces
// behave. The tests read results from the global number records, so these must be clear before a
// course starts.
class SpellsPlaceTest : public test::EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    // Nine animations cover the numbers 0 to 8, the highest being one that Landed looks for.
    const test::Bytes fx = test::EffectAnimations("fx.bmp", 8, 8, {{4}, {4}, {4}, {4}, {4}, {4}, {4}, {4}, {4}});
    for (const char* n : {"mag0020.msa", "mag0050.msa", "mag0080.msa", "mag0110.msa", "mag0140.msa",
                          "mag0141.msa", "mag0142.msa"})
      EffectFile(n, fx);
    HitEffects(4);
  }
  void TearDown() override {
    MagicCast = {};
    EffectFixture::TearDown();
  }

  // A party cast at a place given as a screen cell offset from the centre, at a power level.
  static void PlaceCast(int spell, int dc, int dr, int power = 0) {
    // A magic bonus of 0, 300 or 500 gives power level 0, 1 or 2.
    C(0).stats.magicBonus = static_cast<int16_t>(power == 0 ? 0 : power == 1 ? 300 : 500);
    Cast(0, 0, spell, 4);
    EffectGraphicCount = 0;
    // A cell is 64 pixels wide and 320, 240 is the centre of the screen: dc 1 puts the cursor at x
    // 384.
    MagicCast.cursorX = 320 + 64 * dc;
    MagicCast.cursorY = 240 + 64 * dr;
  }
  // The tile of the cursor.
  static void PlaceTile(int* x, int* y) { ScreenToTile(MagicCast.cursorX, MagicCast.cursorY, x, y); }

  struct Course {
    int ticks = 0;
    std::vector<std::pair<int, int>> frames;  // phase and frame of each call
    std::map<int, std::pair<int, int>> firstHit;  // unit -> phase, frame of its number
    int mostInner = 0, mostOuter = 0;
    int outerFrame = -1;
    int lastLanding = -1;
    uint32_t pieceSlots = 0;  // spell 4's slots that took a piece at height 480
  };
  // Runs the effect as the tactical tick does, with the view's scroll, until the end is asked for.
  static Course Run(int limit = 1000) {
    Course c;
    for (int t = 0; t < limit && MagicCast.state == kCastEffect; ++t) {
      ApplyMagicStateRequest();
      const int phase = MagicCast.phase, frame = MagicCast.frame;
      const bool outerBefore = EffectSprite[4].used;
      int landedBefore = 0;
      for (int i = 0; i < 16; ++i) landedBefore += Landed(i);
      PlayMagicEffect();
      c.frames.push_back({phase, frame});
      // Every record in use counts, also one left from an earlier cast, which would show up as a
      // hit in the very first call.
      for (const MagicNumberRecord& n : MagicNumber)
        if (n.used && !c.firstHit.count(n.unit)) c.firstHit[n.unit] = {phase, frame};
      // Spell 1 keeps its inner ring in slots 0 to 3 and its outer ring in 4 to 7. The highest
      // count seen at once is kept for each.
      if (MagicCast.spell == 1 && phase == 3) {
        int inner = 0, outer = 0;
        for (int i = 0; i < 4; ++i) inner += EffectSprite[i].used != 0;
        for (int i = 4; i < 8; ++i) outer += EffectSprite[i].used != 0;
        c.mostInner = std::max(c.mostInner, inner);
        c.mostOuter = std::max(c.mostOuter, outer);
        // Slot 4 changing from free to used marks the start of the outer ring; a later start would
        // replace the frame.
        if (!outerBefore && EffectSprite[4].used) c.outerFrame = frame;
      }
      if (MagicCast.spell == 4 && phase == 1) {
        int landed = 0;
        for (int i = 0; i < 16; ++i) landed += Landed(i);
        // More landed pieces after the call than before it means one landed in this frame. The
        // last such frame remains.
        if (landed > landedBefore) c.lastLanding = frame;
        // Looks at 32 slots although 16 pieces are expected, so a piece in a higher slot would
        // show as an extra bit.
        for (int i = 0; i < 32; ++i)
          if (EffectSprite[i].used && EffectSprite[i].z == 480) c.pieceSlots |= 1u << i;
      }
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
  // Spell 4's piece in slot i after its landing.
  static bool Landed(int i) {
    const int a = EffectSprite[i].animation;
    return EffectSprite[i].used && (a == 2 || a == 5 || a == 6 || a == 8);
  }
  // Counts records and not damage, so a unit hit twice is told apart from one hit hard.
  static int Numbers(int unit) {
    int n = 0;
    for (const MagicNumberRecord& r : MagicNumber) n += r.used && r.unit == unit;
    return n;
  }
};

TEST_F(SpellsPlaceTest, EveryUnitInTheBlockIsHitOnceAndTheViewComesBack) {
  for (int spell : kPlaceSpells)
    for (int seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(testing::Message() << "spell " << spell << " seed " << seed);
      // Each pair of spell and seed gets its own starting value, so a failing layout can be
      // repeated from the trace message.
      srand(static_cast<unsigned>(seed * 7919 + spell));
      for (MonsterRecord& m : Monsters) m = {};
      for (MagicNumberRecord& n : MagicNumber) n = {};
      MagicHitCounter = 0;
      // The seed also varies place and power: seed 5 gives one cell right, one cell down and power
      // 2.
      PlaceCast(spell, seed % 3 - 1, seed % 2, seed % 3);
      int tx = 0, ty = 0;
      // The tile is read before Run, because the effect scrolls the view.
      PlaceTile(&tx, &ty);
      const int k = 1 + rand() % 12;
      std::vector<int> cells(25);
      for (int i = 0; i < 25; ++i) cells[i] = i;
      // Shuffles the first k of the 25 cells, so each monster gets a cell of its own.
      for (int i = 0; i < k; ++i) std::swap(cells[i], cells[i + rand() % (25 - i)]);
      // Cell 7 is column 2 of row 1, so its monster stands at tx, ty - 4. Cell 12 is the middle of
      // the block.
      for (int i = 0; i < k; ++i) Foe(i, tx - 8 + 4 * (cells[i] % 5), ty - 8 + 4 * (cells[i] / 5), 900);
      Foe(20, tx + 12, ty - 8, 900);  // one cell east of the block
      Foe(21, tx - 8, ty + 12, 900);  // one cell south of it
      // The view and its camera remainders are saved here and must match exactly at the end, or
      // repeated casts would shift the picture.
      const int scrollX = DungeonView.scrollX, scrollY = DungeonView.scrollY;
      const int accX = DungeonView.cameraAccX, accY = DungeonView.cameraAccY;
      const Course c = Run();
      ASSERT_GT(c.ticks, 0);
      EXPECT_EQ(MagicCast.requestedState, kCastResults);
      for (int i = 0; i < k; ++i) {
        EXPECT_EQ(Numbers(i), 1) << "monster in cell " << cells[i];
        for (const MagicNumberRecord& n : MagicNumber) {
          // The number shown must be the hit points really lost.
          if (n.used && n.unit == i) { EXPECT_EQ(900 - Monsters[i].stats.hp, n.value); }
        }
      }
      EXPECT_EQ(Numbers(20) + Numbers(21), 0);
      EXPECT_EQ(Monsters[20].stats.hp, 900);
      EXPECT_EQ(Monsters[21].stats.hp, 900);
      EXPECT_EQ(DungeonView.scrollX, scrollX);
      EXPECT_EQ(DungeonView.scrollY, scrollY);
      EXPECT_EQ(DungeonView.cameraAccX, accX);
      EXPECT_EQ(DungeonView.cameraAccY, accY);
      EXPECT_EQ(IsCameraScrolling(), 0);
      for (const EffectSpriteRecord& e : EffectSprite) EXPECT_EQ(e.used, 0u);
      FreeEffectBanks(-1);
    }
}

TEST_F(SpellsPlaceTest, EachCellHoldingTheSameMonsterIsHit) {
  PlaceCast(4, 0, 0);
  int tx = 0, ty = 0;
  PlaceTile(&tx, &ty);
  ScanTargetsAroundPoint();
  // A monster recorded in three rows, as the boss is, is hit three times.
  for (int32_t& cell : PlaceTargetGrid) cell = 0;
  Foe(3, tx, ty, 900);
  Cast(0, 0, 4, 4);
  MagicCast.cursorX = 320;
  MagicCast.cursorY = 240;
  MagicCast.frame = 0;
  // Plays the frame that fills the grid by hand, so that the entries can be replaced after the
  // scan and before any hit.
  PlayMagicEffect();  // phase 0 frame 0 scans
  // The value 4 stands for monster 3, because entries are one higher than the monster's number.
  // Its own cell 12 is emptied, so the three hits can come only from the cells written here.
  PlaceTargetGrid[2] = PlaceTargetGrid[7] = PlaceTargetGrid[22] = 4;
  PlaceTargetGrid[12] = 0;
  for (int t = 0; t < 1000 && !MagicCast.stateRequested; ++t) {
    ApplyMagicStateRequest();
    ++MagicCast.frame;
    PlayMagicEffect();
    FlushEffectSprites();
    UpdateCameraScroll();
    SPR_UpdateSpriteAnimes();
  }
  EXPECT_EQ(Numbers(3), 3);
}

TEST_F(SpellsPlaceTest, SpellOnesWavesAndRingsFollowThePower) {
  // The most pieces seen at once, inner ring then outer ring, for each power: 2 and 2, then 2 and
  // 4, then 4 and 4.
  const int want[3][2] = {{2, 2}, {2, 4}, {4, 4}};
  for (int power = 0; power < 3; ++power) {
    SCOPED_TRACE(power);
    // Needed before Run, which takes the first hit of a unit from any record in use.
    for (MagicNumberRecord& n : MagicNumber) n = {};
    PlaceCast(1, 1, 0, power);
    ASSERT_EQ(GetMagicPowerLevel(), power);
    int tx = 0, ty = 0;
    PlaceTile(&tx, &ty);
    Foe(5, tx, ty, 900);               // cell 12
    Foe(6, tx - 8, ty - 8, 900);       // cell 0
    const Course c = Run();
    ASSERT_GT(c.ticks, 0);
    // The middle cell is hit in frame 8 and the corner in frame 23. These times and the outer
    // ring's start in frame 16 are the same for all three powers.
    EXPECT_EQ(c.firstHit.at(5), std::make_pair(3, 8));
    EXPECT_EQ(c.firstHit.at(6), std::make_pair(3, 23));
    EXPECT_EQ(c.outerFrame, 16);
    EXPECT_EQ(c.mostInner, want[power][0]);
    EXPECT_EQ(c.mostOuter, want[power][1]);
    EXPECT_EQ(Numbers(5), 1);
    EXPECT_EQ(Numbers(6), 1);
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsPlaceTest, SpellFourDropsSixteenPiecesTheLastLandingInFrame78) {
  PlaceCast(4, 0, 0);
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  // The sixteen low bits set and no other: each piece started at height 480 in its own slot from 0
  // to 15.
  EXPECT_EQ(c.pieceSlots, 0xFFFFu);
  EXPECT_EQ(c.lastLanding, 78);
  std::pair<int, int> last{0, 0};
  // Keeps the last frame of phase 1, which must lie after the final landing, so that the last
  // piece is not cut off.
  for (const auto& f : c.frames)
    if (f.first == 1) last = f;
  EXPECT_GT(last.second, 78);
}

TEST_F(SpellsPlaceTest, FlashNumbersWrapAtSixteen) {
  Cast(0, 0, 4, 4);
  Foe(2, kLeaderX, kLeaderY - 8, 9000);
  std::vector<int> seen;
  int flash = 0;
  for (int i = 0; i < 20; ++i) {
    // The flash number is noted before each hit, since HitGridUnit moves it on: the 16th hit uses
    // 15 and the 17th 0 again.
    seen.push_back(flash);
    EXPECT_EQ(HitGridUnit(3, &flash, 6), 1);
  }
  std::vector<int> want;
  for (int i = 0; i < 20; ++i) want.push_back(i % 16);
  EXPECT_EQ(seen, want);
  // An empty entry hits nobody and leaves the flash number alone. After 20 hits it stands at 20 -
  // 16 = 4.
  EXPECT_EQ(HitGridUnit(0, &flash, 6), 0);
  EXPECT_EQ(flash, 4);
}

TEST_F(SpellsPlaceTest, AMonstersPlaceSpellHitsTheMembersInTheBlockWithFlashesAtThem) {
  MonsterRecord& m = Foe(4, kLeaderX, kLeaderY - 24);
  m.stats.magic = 150;
  for (int c = 0; c < 3; ++c) C(c).stats.hp = C(c).stats.maxHp = 900;
  Cast(1, 4, 10, 0);
  int x = 0, y = 0;
  // Aims the block at member 0, so at least one member is sure to be inside.
  GetCharScreenPos(0, &x, &y);
  MagicCast.cursorX = x;
  MagicCast.cursorY = y;
  // Much longer than the 4 from SetUp, so that the flash sprites are still in use when they are
  // examined after Run.
  HitEffects(2000);
  const Course c = Run();
  ASSERT_GT(c.ticks, 0);
  int hits = 0;
  for (const MagicNumberRecord& n : MagicNumber)
    if (n.used) {
      ++hits;
      ASSERT_GE(n.unit, 0);
      ASSERT_LT(n.unit, 3);
      EXPECT_EQ(900 - C(n.unit).stats.hp, n.value);
    }
  EXPECT_GE(hits, 1);
  // The caster keeps its hit points: a monster's spell hits members only.
  EXPECT_EQ(Monsters[4].stats.hp, 100);
  // Each flash stands at a member's character.
  for (int f = 0; f < hits; ++f) {
    // The flashes take consecutive sprites, one for each number found above.
    ASSERT_TRUE(SprAnimes[kHitEffectSprite + f].used);
    bool atMember = false;
    for (int ch = 0; ch < 3; ++ch) {
      int cx = 0, cy = 0;
      GetCharScreenPos(ch, &cx, &cy);
      atMember = atMember || (SprAnimes[kHitEffectSprite + f].x == cx && SprAnimes[kHitEffectSprite + f].y == cy);
    }
    EXPECT_TRUE(atMember) << f;
  }
}

TEST_F(SpellsPlaceTest, AMissingFileAndAWalledBlockStillPlayToTheEnd) {
  std::remove((folder.path() + "/data_ud/mag0140.msa").c_str());
  // Walls over the whole block: no free cell comes, no piece is made.
  int tx = 0, ty = 0;
  ScreenToTile(320, 240, &tx, &ty);
  // Covers more than the block, which reaches from 8 tiles before the middle to 11 after it. The
  // monster standing in the walls must be hit all the same.
  for (int y = ty - 10; y < ty + 12; ++y)
    for (int x = tx - 10; x < tx + 12; ++x) FloorMap.attributes[y * test::kFloorSize + x] = 0x01;
  for (int spell : {13, 4, 10}) {
    SCOPED_TRACE(spell);
    PlaceCast(spell, 0, 0);
    Foe(1, tx, ty, 900);
    const Course c = Run();
    EXPECT_GT(c.ticks, 0);
    EXPECT_EQ(Numbers(1), 1);
    for (const EffectSpriteRecord& e : EffectSprite) EXPECT_EQ(e.used, 0u);
    // Clears the numbers, so that the count of 1 holds for the next spell as well.
    for (MagicNumberRecord& n : MagicNumber) n = {};
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsPlaceTest, MoveZStepsOnlyInItsFramesAndOnlyASlotInUse) {
  Cast(0, 0, 4, 4);
  SetEffectSprite2(3, 100, 100, 50, 0, 0);
  MagicCast.frame = 5;
  // The arguments are first frame, last frame, slot and the steps in x, y and z. Frame 5 lies
  // before the range 6 to 9, so nothing moves.
  SetEffectMoveZ(6, 9, 3, 1, 2, -10);
  EXPECT_EQ(EffectSprite[3].z, 50);
  MagicCast.frame = 6;
  SetEffectMoveZ(6, 9, 3, 1, 2, -10);
  // x and y are stored in 1/256 pixel and the step is given in pixels: 100 + 1 becomes 101 * 256.
  // The height is unscaled, 50 - 10 = 40.
  EXPECT_EQ(EffectSprite[3].x, 101 * 256);
  EXPECT_EQ(EffectSprite[3].y, 102 * 256);
  EXPECT_EQ(EffectSprite[3].z, 40);
  SetEffectMoveZ(6, 9, 4, 1, 2, -10);
  EXPECT_EQ(EffectSprite[4].used, 0u);
  // Nothing is checked after slot 500; the call only has to return.
  SetEffectMoveZ(6, 9, 500, 1, 2, -10);
}

}  // namespace
}  // namespace kt
namespace kt {
namespace {

TEST_F(SpellsPlaceTest, APlaceOverTheMapsEdgePlaysToTheEnd) {
  int tx = 0, ty = 0;
  // The tile at the screen's corner tells how far the map's edge is, so the cursor can be put
  // beyond it from any view. With tx 10, cursorX is 320 - 16 * 50 = -480.
  ScreenToTile(0, 0, &tx, &ty);
  for (int spell : kPlaceSpells) {
    SCOPED_TRACE(spell);
    Cast(0, 0, spell, 4);
    EffectGraphicCount = 0;
    // The place lies far beyond the map's north-west corner.
    MagicCast.cursorX = 320 - 16 * (tx + 40);
    MagicCast.cursorY = 240 - 16 * (ty + 40);
    const Course c = Run();
    EXPECT_GT(c.ticks, 0);
    // No unit can stand there, so no number may appear, yet the effect must still reach its end.
    for (const MagicNumberRecord& n : MagicNumber) EXPECT_EQ(n.used, 0);
    FreeEffectBanks(-1);
  }
}

}  // namespace
}  // namespace kt
