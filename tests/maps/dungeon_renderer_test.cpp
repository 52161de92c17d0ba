/*
 * Drives the dungeon view through its global state and compares what it presents with a full
 * redraw or with worked values. The map is painted into a wrapping ring of pixels: a scroll moves
 * the ring's origin, and the cells that enter are painted afterwards, so the main property tested
 * is that this shortcut shows the same as painting everything. Other tests cover position limits,
 * conversion between tiles and screen, object lookup, animated object sprites and damaged data.
 * The occlusion tests place a unit near a pillar and check the extra sprites that cover it.
 * DungeonView, the sprites and the object tables are shared, so the order of calls matters.
 */
#include "maps/dungeon_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "tests/maps/dungeon_fixture.h"

namespace kt::test {
namespace {

class DungeonRendererTest : public DungeonViewFixture {
 protected:
  // What the view shows and where the animated objects' sprites stand.
  struct Shown {
    std::vector<uint16_t> window;
    std::vector<std::tuple<int, int, int, int, int>> objects;  // record, cell x, cell y, sprite x, y
  };
  // Unused slots are skipped but the slot number is recorded, so the same object held in a
  // different slot counts as a difference.
  static Shown Look() {
    Shown s{Window(Present()), {}};
    for (int i = 0; i < kAnimatedMapObjects; ++i) {
      const AnimatedMapObject& o = DungeonView.animObjects[i];
      if (!o.used) continue;
      int x = 0, y = 0, anime = 0;
      SPR_GetSpriteAnime(kAnimatedMapObjectSprite + i, &x, &y, &anime);
      s.objects.emplace_back(i, o.x, o.y, x, y);
    }
    return s;
  }
  // This changes the view it measures: the full redraw replaces whatever scrolling left in the
  // ring. Callers must take Look() of the scrolled view first, and the next move then starts from
  // a freshly painted ring.
  static Shown Fresh() {
    SetViewPos(DungeonView.scrollX, DungeonView.scrollY);
    return Look();
  }

  // Directions run clockwise on the screen from 0 for down: 2 is left, 4 up, 6 right, and the odd
  // numbers are the diagonals. For example (1, 1) reads kDir[2][2], which is 7, down and right. No
  // movement gives -1, so callers must pass a real step.
  static int Dir(int dx, int dy) {
    static constexpr int kDir[3][3] = {{3, 2, 1}, {4, -1, 0}, {5, 6, 7}};
    return kDir[dx + 1][dy + 1];
  }
  // A party step of four cells as the walking party makes it: 8 or 16 pixels a tick, the scroll
  // cells moved and the entering edges repainted whenever a cell has passed.
  static void PartyStep(int dx, int dy, int speed) {
    int counter = 0;
    for (int total = 0; total < 64; total += speed) {
      // ScrollView moves the ring's origin and the pixel offsets but leaves scrollX and scrollY to
      // its caller, which is why they are counted here.
      ScrollView(dx * speed, dy * speed);
      counter += speed;
      // At speed 8 a cell passes on every second tick, at speed 16 on each tick. Either way the 64
      // pixels give four cell changes and leave the counter at 0.
      if (counter > 15) {
        counter -= 16;
        // The scroll cells move before the repaint, so RedrawScrolledEdges sees the new position
        // when it picks the cells that have entered.
        DungeonView.scrollX += dx;
        DungeonView.scrollY += dy;
        RedrawScrolledEdges(Dir(dx, dy));
      }
    }
  }
  static void CameraScroll(int dx, int dy) {
    RequestCameraScroll(dx, dy);
    // The limit of 100 ticks turns a scroll that never ends into a failed assertion in the caller
    // instead of a hang. The longest request made through here is 80 pixels, five ticks at 16 a
    // tick.
    for (int tick = 0; tick < 100 && IsCameraScrolling(); ++tick) UpdateCameraScroll();
  }
};

// The ring's strongest check: any run of party steps and camera scrolls shows, pixel for pixel and
// with the animated objects where they belong, what a full redraw at the same scroll shows.
TEST_F(DungeonRendererTest, ScrollingTheRingShowsWhatAFullRedrawShows) {
  const int w = 90, h = 76;
  Load(Dungeon(w, h));
  // The fixed seed and the plain use of rng() with % repeat the same moves on each run. The
  // generator is shared by the four starts, so each continues the sequence instead of repeating
  // the moves of the one before.
  std::mt19937 rng(11);
  const int starts[][2] = {{20, 20}, {0, 0}, {w - 36, h - 28}, {3, 40}};
  for (const auto& start : starts) {
    SCOPED_TRACE(testing::Message() << "start " << start[0] << "," << start[1]);
    SetViewPos(start[0], start[1]);
    for (int move = 0; move < 40; ++move) {
      const int dx = static_cast<int>(rng() % 3) - 1, dy = static_cast<int>(rng() % 3) - 1;
      const bool camera = rng() % 3 == 0;
      const int cells = camera ? 1 + static_cast<int>(rng() % 5) : 4;
      const int tx = DungeonView.scrollX + dx * cells, ty = DungeonView.scrollY + dy * cells;
      // Skips standing still and targets where part of the view would leave the map. With w = 90
      // and h = 76 the scroll stays within 0 to 54 and 0 to 48; from (0, 0), a party step to the
      // left would reach -4 and is dropped.
      if ((dx == 0 && dy == 0) || tx < 0 || ty < 0 || tx > w - 36 || ty > h - 28) continue;
      if (camera)
        CameraScroll(16 * dx * cells, 16 * dy * cells);
      else
        PartyStep(dx, dy, rng() % 2 ? 8 : 16);
      // The comparison below only means something on whole cells at the expected scroll, because
      // Fresh() redraws from scrollX and scrollY alone.
      ASSERT_EQ(DungeonView.scrollX, tx);
      ASSERT_EQ(DungeonView.scrollY, ty);
      ASSERT_EQ(DungeonView.pixelX, 0);
      ASSERT_EQ(DungeonView.pixelY, 0);
      const Shown scrolled = Look();
      const Shown fresh = Fresh();
      ASSERT_EQ(scrolled.window, fresh.window) << "move " << move << " at " << tx << "," << ty;
      ASSERT_EQ(scrolled.objects, fresh.objects) << "move " << move;
    }
  }
}

// Still objects 20 cells tall: an object anchored well below an entering row still reaches into
// it, so the row's repaint must find it as the full redraw does.
TEST_F(DungeonRendererTest, TallObjectsEnteringByRowsShowWhatAFullRedrawShows) {
  // Indices run from 1 to 220, never 0. Each row is shifted by 3 from the one above, so a picture
  // drawn a cell too high or too low gives different pixels.
  std::vector<uint8_t> pixels(16 * 320);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 16; ++x) pixels[static_cast<size_t>(y) * 16 + x] = static_cast<uint8_t>(1 + (y * 3 + x) % 220);
  MsaWriter msa;
  msa.AddImage("tall.bmp");
  MsaPartDef part;
  part.width = 16;
  part.height = 320;
  // The hot spot lies at the bottom edge, so the whole picture rises above its anchor.
  part.hotY = 320;
  msa.AddPattern({part});
  msa.AddAnime({MsaShow(0, 1)});
  PackWriter pack;
  pack.AddEntry("tiles.bmp", NumberedTiles(128, 64)).AddEntry("obj.bmp", ObjectPicture());
  pack.AddEntry("obj.msa", msa.Build()).AddEntry("tall.bmp", MakeBmp8(16, 320, pixels, DistinctPalette()));
  folder.Write("mapdata.pac", pack.Build());
  const int w = 44, h = 120;
  MapLayers m = MapLayers::Blank(w, h);
  // A sheet of 128 x 64 holds 32 tiles of 16 x 16, hence the % 32. Neighbouring cells differ both
  // across and down, so a row painted from the wrong map row shows.
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) m.chips[static_cast<size_t>(r) * w + c] = static_cast<uint16_t>((c + 2 * r) % 32);
  // The first objects stand in row 30, below the 28 rows visible at scroll 0, yet reach up into
  // them. The start column varies with the row: row 30 begins at column 3, row 37 at column 5.
  for (int r = 30; r < h; r += 7)
    for (int c = 3 + r % 5; c < w; c += 9) m.objects[static_cast<size_t>(r) * w + c] = kPillar;
  Load(m);
  SetViewPos(2, 0);
  // Going down to 92 and back to 0 makes rows enter at the bottom and then at the top. The
  // distance must be a multiple of four cells, here 23 steps: dy is fixed for each leg and the
  // loop ends only on equality, so an overshoot would run on.
  const int ends[] = {h - 28, 0};
  for (const int end : ends) {
    const int dy = end > DungeonView.scrollY ? 1 : -1;
    while (DungeonView.scrollY != end) {
      PartyStep(0, dy, 16);
      SCOPED_TRACE(testing::Message() << "scroll y " << DungeonView.scrollY);
      const Shown scrolled = Look();
      ASSERT_EQ(scrolled.window, Fresh().window);
    }
  }
}

TEST_F(DungeonRendererTest, ViewPositionStopsAtTheMapsFarEdgeAndOneViewBeforeItsStart) {
  Load(Dungeon(80, 60));
  // The view is 36 x 28 cells, so on an 80 x 60 map the far limits are 80 - 36 = 44 and 60 - 28 =
  // 32, and the near ones -36 and -28. The huge values check that the limits hold even where
  // adding the view's size to the position would overflow an int.
  const struct {
    int x, y, scrollX, scrollY;
  } cases[] = {{10, 10, 10, 10}, {79, 59, 44, 32}, {-5, -3, -5, -3}, {-36, -28, -36, -28},
               {-134227320, -2000000000, -36, -28}, {2147483647, 2147483647, 44, 32}};
  for (const auto& c : cases) {
    SetViewPos(c.x, c.y);
    EXPECT_EQ(DungeonView.scrollX, c.scrollX) << c.x;
    EXPECT_EQ(DungeonView.scrollY, c.scrollY) << c.y;
  }
}

TEST_F(DungeonRendererTest, SixtyFourPixelsRightInEightPixelStepsRepaintFourColumnsOneACell) {
  Load(Dungeon(80, 60));
  SetViewPos(10, 10);
  std::vector<int> repainted;
  for (int step = 0; step < 8; ++step) {
    // The ring is copied before the scroll, so the count below covers both ScrollView and the
    // repaint.
    const std::vector<uint8_t> before(DungeonView.ring, DungeonView.ring + kViewRingWidth * kViewRingHeight);
    ScrollView(8, 0);
    // Each step is half a cell, so a new column is due after steps 1, 3, 5 and 7.
    if (step % 2 == 1) {
      ++DungeonView.scrollX;
      RedrawScrolledEdges(6);
    }
    // Counts pixel columns with at least one changed pixel. One map column is 16 of them; 0 on the
    // even steps shows that ScrollView alone moves the origin without painting.
    int columns = 0;
    for (int x = 0; x < kViewRingWidth; ++x)
      for (int y = 0; y < kViewRingHeight; ++y)
        if (DungeonView.ring[y * kViewRingWidth + x] != before[y * kViewRingWidth + x]) {
          ++columns;
          break;
        }
    repainted.push_back(columns);
  }
  EXPECT_EQ(DungeonView.ringX, 64);
  EXPECT_EQ(DungeonView.scrollFlags, 1u);
  EXPECT_EQ(repainted, (std::vector<int>{0, 16, 0, 16, 0, 16, 0, 16}));
}

TEST_F(DungeonRendererTest, PixelScrollKeepsOffsetsInRangeAndMovesTheObjectSprites) {
  Load(Dungeon(80, 60));
  SetViewPos(10, 10);
  // Slot 0 must hold an object, or the sprite positions compared below would mean nothing.
  ASSERT_TRUE(DungeonView.animObjects[0].used);
  int x0 = 0, y0 = 0, a = 0;
  SPR_GetSpriteAnime(kAnimatedMapObjectSprite, &x0, &y0, &a);
  // The ring is 608 x 480 and wraps: 0 - 8 becomes 600, and 592 + 16 becomes 0. The pixel offsets
  // keep their sign and drop to 0 when a full 16 is reached. The flags describe the last call
  // alone: 1 right, 2 left, 4 down, 8 up, so (-8, -16) gives 2 + 8 = 10.
  const struct {
    int dx, dy;
    int ringX, ringY, pixelX, pixelY;
    uint32_t flags;
  } cases[] = {
      {-8, 0, 600, 0, -8, 0, 2},  {-8, -16, 592, 464, 0, 0, 10}, {16, 8, 0, 472, 0, 8, 5},
      {8, 8, 8, 0, 8, 0, 5},      {0, -8, 8, 472, 8, -8, 8},     {-8, 8, 0, 0, 0, 0, 6},
  };
  int mx = 0, my = 0;
  for (const auto& c : cases) {
    ScrollView(c.dx, c.dy);
    mx += c.dx;
    my += c.dy;
    EXPECT_EQ(DungeonView.ringX, c.ringX);
    EXPECT_EQ(DungeonView.ringY, c.ringY);
    EXPECT_EQ(DungeonView.pixelX, c.pixelX);
    EXPECT_EQ(DungeonView.pixelY, c.pixelY);
    EXPECT_EQ(DungeonView.scrollFlags, c.flags);
    int x = 0, y = 0;
    SPR_GetSpriteAnime(kAnimatedMapObjectSprite, &x, &y, &a);
    // Sprites move against the scroll, by the sum of all calls so far.
    EXPECT_EQ(x, x0 - mx);
    EXPECT_EQ(y, y0 - my);
  }
}

TEST_F(DungeonRendererTest, CameraScrollRunsSixteenPixelsATickAndIgnoresASecondRequest) {
  Load(Dungeon(80, 60));
  SetViewPos(20, 20);
  RequestCameraScroll(-32, 20);  // runs as (-32, 16)
  EXPECT_EQ(IsCameraScrolling(), 1);
  RequestCameraScroll(64, 64);
  EXPECT_EQ(DungeonView.cameraDx, -32);
  EXPECT_EQ(DungeonView.cameraDy, 16);
  std::vector<std::pair<int, int>> scrolls;
  // The first tick moves both axes, to (19, 21). The second has only the remaining 16 pixels left
  // in x, reaching (18, 21), and the last two must change nothing.
  for (int tick = 0; tick < 4; ++tick) {
    UpdateCameraScroll();
    scrolls.emplace_back(DungeonView.scrollX, DungeonView.scrollY);
  }
  EXPECT_EQ(scrolls, (std::vector<std::pair<int, int>>{{19, 21}, {18, 21}, {18, 21}, {18, 21}}));
  EXPECT_EQ(IsCameraScrolling(), 0);
  EXPECT_EQ(DungeonView.ringX, 608 - 32);
  EXPECT_EQ(DungeonView.ringY, 16);
  // Requests are rounded towards minus infinity to multiples of 8.
  RequestCameraScroll(-20, 31);
  EXPECT_EQ(DungeonView.cameraDx, -24);
  EXPECT_EQ(DungeonView.cameraDy, 24);
}

TEST_F(DungeonRendererTest, ChestsAndTrapsAreFoundInTheirBoxes) {
  TreasureChest[3] = {1, 10, 10, 0, 0, -1, -1};
  FloorTrap[2] = {1, 1, 30, 30, 0};
  // The result is the table index plus one, so that 0 can mean nothing found: chest 3 gives 4,
  // trap 2 gives 3. The chest at (10, 10) answers for x 8 to 11 and y 6 to 10. Kinds other than 0
  // and 1 find nothing.
  const struct {
    int kind, x, y, found;
  } cases[] = {
      {0, 10, 10, 4}, {0, 8, 6, 4},  {0, 11, 10, 4}, {0, 8, 10, 4}, {0, 11, 6, 4}, {0, 7, 10, 0},
      {0, 12, 10, 0}, {0, 10, 5, 0}, {0, 10, 11, 0}, {1, 29, 27, 3}, {1, 31, 30, 3}, {1, 32, 30, 0},
      {1, 10, 10, 0}, {2, 10, 10, 0}, {-1, 10, 10, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindMapObjectAt(c.kind, c.x, c.y), c.found) << c.kind << " at " << c.x << "," << c.y;
  TreasureChest[3].state = 0;
  EXPECT_EQ(FindMapObjectAt(0, 10, 10), 0);
}

TEST_F(DungeonRendererTest, TileAndScreenPositionsFollowTheScroll) {
  Load(Dungeon(80, 60));
  SetViewPos(5, 7);
  // A cell's screen position is (cell - scroll) * 16 plus the window's origin (32, 16): cell (6,
  // 9) gives 16 + 32 = 48 and 32 + 16 = 48.
  const struct {
    int x, y, sx, sy;
  } cases[] = {{5, 7, 32, 16}, {6, 9, 48, 48}, {0, 0, -48, -96}, {40, 34, 592, 448}};
  for (const auto& c : cases) {
    int sx = 0, sy = 0, x = 0, y = 0;
    TileToScreen(c.x, c.y, &sx, &sy);
    EXPECT_EQ(sx, c.sx);
    EXPECT_EQ(sy, c.sy);
    // The last pixel of a cell must still map back to it, also left of the view: for cell 0, -33 -
    // 32 = -65 shifts to -5, and 5 - 5 = 0. A division would round to -4 and miss by one.
    ScreenToTile(c.sx + 15, c.sy + 15, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  int x = 0, y = 0;
  ScreenToTile(31, 15, &x, &y);  // arithmetic shifts: one cell up and left of the view
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 6);
}

// The ring keeps a margin of one cell around the view, so its first column holds map column
// scrollX - 1. At scroll 14 ring column 37 therefore holds 13 + 37 = 50, one past the last column
// of this map.
TEST_F(DungeonRendererTest, ViewPositionClampsAtTheLowerRightOnlyAndDrawsNothingBeyondTheMap) {
  Load(Dungeon(50, 40));
  SetViewPos(30, 30);
  EXPECT_EQ(DungeonView.scrollX, 14);
  EXPECT_EQ(DungeonView.scrollY, 12);
  // Ring column 37 and row 29 hold map column 50 and row 40: outside, left as allocated.
  for (int y = 0; y < kViewRingHeight; ++y)
    for (int x = 592; x < 608; ++x) ASSERT_EQ(DungeonView.ring[y * kViewRingWidth + x], 0);
  for (int x = 0; x < kViewRingWidth; ++x) ASSERT_EQ(DungeonView.ring[464 * kViewRingWidth + x], 0);
  SetViewPos(-3, -2);
  EXPECT_EQ(DungeonView.scrollX, -3);
  EXPECT_EQ(DungeonView.scrollY, -2);
}

TEST_F(DungeonRendererTest, OnlySixtyFourAnimatedObjectsGetSprites) {
  MapLayers m = MapLayers::Blank(40, 30);
  for (int i = 0; i < 300; ++i) m.objects[static_cast<size_t>(i)] = kTorch;
  Load(m);
  SetViewPos(0, 0);
  // Slots fill along the rows, so slot 45 holds column 5 of the second row. Columns 36 to 39 get
  // slots too, though they lie to the right of the visible 36.
  for (int i = 0; i < kAnimatedMapObjects; ++i) {
    EXPECT_TRUE(DungeonView.animObjects[i].used);
    EXPECT_EQ(DungeonView.animObjects[i].x, static_cast<uint32_t>(i % 40));
    EXPECT_EQ(SprAnimes[kAnimatedMapObjectSprite + i].used, 1);
  }
  EXPECT_EQ(SprAnimes[kAnimatedMapObjectSprite + 64].used, 0);
  FreeMapAnimObjects();
  for (int i = 0; i < kAnimatedMapObjects; ++i) {
    EXPECT_FALSE(DungeonView.animObjects[i].used);
    EXPECT_EQ(SprAnimes[kAnimatedMapObjectSprite + i].used, 0);
  }
}

// A unit graphic of 16 x 32 standing on its cell and reaching into the one above.
class OcclusionTest : public DungeonRendererTest {
 protected:
  void SetUp() override {
    DungeonRendererTest::SetUp();
    MapLayers m = Dungeon(40, 30);
    std::fill(m.objects.begin(), m.objects.end(), 0);
    m.objects[10 * 40 + 10] = kPillar;
    Load(m);
    SetViewPos(0, 0);
    ApplyMapTint();
    unit.assign(16 * 32, 100);
    Figure(6000, unit, 16, 32, 16);
  }
  // A user graphic of a whole w x h picture of index 100 with its hot spot at (0, hotY).
  static void Figure(int index, std::vector<uint8_t>& pixels, int w, int h, int hotY) {
    Graphic g = {};
    g.hotY = hotY;
    g.width = w;
    g.height = h;
    // The graphic points into the caller's vector, so the vector must stay alive and keep its size
    // while a sprite shows it. That is why the unit's pixels are a member of the fixture.
    g.pixels = pixels.data();
    g.palette = DungeonView.palette;
    g.imageWidth = w;
    g.imageHeight = h;
    g.r = g.g = g.b = 128;
    SPR_SetUserGraphic(index, g);
  }
  // The unit at cell (x, y), its pieces, the frame with the sprites.
  std::vector<uint16_t> Stand(int x, int y) {
    SPR_SetSprite(200, (x - DungeonView.scrollX) * 16 + 32, (y - DungeonView.scrollY) * 16 + 16, 6000, 1);
    // Pieces of an earlier stand are removed first. DrawUnitSpriteOccluded takes the current
    // length of the list, here 0, and returns the new one, which the caller has to store in
    // drawCount.
    ClearDrawList();
    DungeonView.drawCount = static_cast<uint32_t>(DrawUnitSpriteOccluded(200, 0, x, y, 0, 0));
    return Present(true);
  }
  std::vector<uint8_t> unit;
};

TEST_F(OcclusionTest, AUnitBehindAPillarIsCoveredByItsPiecesAndOneInFrontIsNot) {
  // The pillar's cell (10, 10) begins at screen (192, 176). A unit at (10, 9) covers y 144 to 175,
  // so the sample at 178 lies below it; at (10, 11) it covers 176 to 207, so 180 falls on the unit
  // and 170 above it.
  const uint16_t pillarTop = Colour(240), pillarBase = Colour(230), body = Colour(100);
  // Behind: the unit stands in the cell above the pillar, under the pillar's top.
  std::vector<uint16_t> f = Stand(10, 9);
  EXPECT_EQ(DungeonView.drawCount, 2u);
  EXPECT_EQ(At(f, 195, 160), pillarTop);
  EXPECT_EQ(At(f, 200, 162), body);  // through the hole in the top
  EXPECT_EQ(At(f, 195, 150), body);  // above the pillar
  EXPECT_EQ(At(f, 195, 178), pillarBase);
  // In front: the unit's lower half covers the pillar's base.
  f = Stand(10, 11);
  EXPECT_GE(DungeonView.drawCount, 1u);
  EXPECT_EQ(At(f, 195, 180), body);
  EXPECT_EQ(At(f, 195, 170), pillarTop);
  // Without the pieces a unit behind would stand in front.
  SPR_SetSprite(200, 192, 160, 6000, 1);
  ClearDrawList();
  f = Present(true);
  EXPECT_EQ(At(f, 195, 160), body);
}

TEST_F(OcclusionTest, PiecesTakeTheUnitsLayerBelow201) {
  for (int layer : {40, 200, 201, 250}) {
    SPR_SetSprite(200, 192, 160, 6000, 1);
    // The layer is set before the pieces are made, because they take it over at that point. From
    // 201 up they get 128 instead.
    SPR_SetSpriteLayer(200, layer);
    ClearDrawList();
    DungeonView.drawCount = static_cast<uint32_t>(DrawUnitSpriteOccluded(200, 0, 10, 9, 0, 0));
    ASSERT_EQ(DungeonView.drawCount, 2u);
    EXPECT_EQ(SPR_GetSpriteLayer(kOcclusionSprite), layer < 201 ? layer : 128) << layer;
  }
  ClearDrawList();
  EXPECT_EQ(Sprites[kOcclusionSprite].used, 0);
  EXPECT_EQ(Sprites[kOcclusionSprite + 1].used, 0);
}

TEST_F(OcclusionTest, TheListStopsAt512Pieces) {
  MapLayers m = MapLayers::Blank(40, 30);
  std::fill(m.objects.begin(), m.objects.end(), kPillar);
  Load(m);
  SetViewPos(0, 0);
  // From the window's corner the picture spans 32 x 25 = 800 cells, each with a pillar, well over
  // the 512 pieces the list can hold.
  std::vector<uint8_t> big(512 * 400, 100);
  Figure(6001, big, 512, 400, 0);
  SPR_SetSprite(201, 32, 16, 6001, 1);
  const int n = DrawUnitSpriteOccluded(201, 0, 0, 0, 0, 0);
  EXPECT_EQ(n, kOcclusionPieces);
  EXPECT_EQ(Sprites[kOcclusionSprite + 511].used, 1);
  // Starting with a full list adds nothing and returns the same length.
  EXPECT_EQ(DrawSpriteOccluded(201, n, 0, 0, 0, 0), kOcclusionPieces);
  DungeonView.drawCount = static_cast<uint32_t>(n);
  ClearDrawList();
  EXPECT_EQ(SPR_GetSpriteCount(), 1);  // the unit's
}

TEST_F(OcclusionTest, TheDrawListCoversChestsTrapsObjectsAndTheParty) {
  // A chest and a sprung trap behind the pillar, with their sprite animations, and the leader.
  SPR_LoadMsa("mapdata.pac", "obj.msa", 84, 4832);
  // Chest, leader and trap all meet the pillar at (10, 10): the trap stands at row 13 but is drawn
  // at row 9.
  TreasureChest[0] = {1, 10, 9, 0, 0, -1, -1};
  SPR_SetSpriteAnime(454, 192, 160, 84, 1);
  FloorTrap[0] = {2, 1, 10, 13, 0};
  SPR_SetSpriteAnime(419, 192, 160, 84, 1);
  SPR_SetSpriteAnime(451, 192, 160, 84, 1);
  FieldParty[0] = {1, 0, 0};
  CharacterTable[0].present = 1;
  CharacterTable[0].x = 10;
  CharacterTable[0].y = 9;
  SPR_SetSpriteAnime(0, 192, 160, 84, 1);
  SPR_UpdateSpriteAnimes();
  BuildDrawList();
  // The pillar's top over the chest, the trap (drawn four cells up) and its effect on the leader;
  // top and base over the leader, whose box is larger.
  EXPECT_EQ(DungeonView.drawCount, 5u);
  TreasureChest[0].x = 10 + 60;  // out of range: no pieces
  // Each call builds the list anew, so the counts go 5, 4, 3 instead of adding up.
  BuildDrawList();
  EXPECT_EQ(DungeonView.drawCount, 4u);
  FloorTrap[0].state = 1;  // set, not sprung: no effect sprites
  BuildDrawList();
  EXPECT_EQ(DungeonView.drawCount, 3u);
  CharacterTable[0] = {};
  SPR_FreeMsa(84, 0);
}

// Damaged data under the sanitizers: nothing is read or drawn outside its buffer.
TEST_F(DungeonRendererTest, DamagedMapsAndPicturesAreSkipped) {
  const struct {
    const char* name;
    int w, h;
    uint16_t chip, object;
    bool narrowSheet;
  } cases[] = {
      {"narrow sheet", 60, 40, 3, 0, true},
      {"chips past the sheet", 60, 40, 999, 0, false},
      {"objects past slot 48", 60, 40, 1, 77, false},
      {"a 38 x 30 map with objects on every cell", 38, 30, 1, kPillar, false},
      {"torches on every cell", 38, 30, 1, kTorch, false},
      {"a map smaller than the view", 20, 10, 5, kPillar, false},
  };
  // The visible window: 36 x 28 cells of 16 pixels from (32, 16), with right and bottom edges
  // exclusive.
  SPR_SetSpriteClipRect(32, 16, 608, 464);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapLayers m = MapLayers::Blank(c.w, c.h);
    std::fill(m.chips.begin(), m.chips.end(), c.chip);
    std::fill(m.objects.begin(), m.objects.end(), c.object);
    FreeImage(&DungeonView.tileSheet);
    if (c.narrowSheet) {
      PackWriter pack;
      // A sheet 8 pixels wide cannot hold even one whole tile of 16.
      pack.AddEntry("narrow.bmp", NumberedTiles(8, 64));
      folder.Write("narrow.pac", pack.Build());
      ASSERT_EQ(LoadPackImage("narrow.pac", "narrow.bmp", &DungeonView.tileSheet), 1);
    }
    Load(m, !c.narrowSheet);
    SetViewPos(1, 1);
    for (int k = 0; k < 6; ++k) {
      ScrollView(16, 16);
      ++DungeonView.scrollX;
      ++DungeonView.scrollY;
      RedrawScrolledEdges(7);
      // This request needs two ticks but each round runs one, so every second request meets a
      // scroll still under way and is ignored.
      RequestCameraScroll(-32, -32);
      UpdateCameraScroll();
    }
    SPR_SetSprite(200, 200, 200, 0, 1);
    DrawUnitSpriteOccluded(200, 0, 5, 5, 0, 0);
    BuildDrawList();
    // The unusual background value makes any pixel drawn outside the window stand out, black ones
    // included.
    const std::vector<uint16_t> f = Present(true, 0x4321);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (x < 32 || x >= 608 || y < 16 || y >= 464) {
          ASSERT_EQ(At(f, x, y), 0x4321) << x << "," << y;
        }
    ClearDrawList();
    FreeDungeonMap();
    ClearSprites();
  }
}

}  // namespace
}  // namespace kt::test
