/*
 * Tests for drawing a tile map through a wrapping pixel buffer, the ring, onto a 640 x 480 16-bit
 * surface. Small generated pictures, animations and map layers are packed into a temporary folder
 * and loaded as event map 100; the tests then set or step the scroll, redraw or shift the ring,
 * copy it to the work surface and compare pixels. Map, scroll, fade, shake and background mode are
 * globals of the engine, so the fixture resets them around the tests. A scroll set directly needs
 * a full redraw after it, while a scroll made by steps updates the ring as it goes.
 */
#include "maps/field_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/anime.h"
#include "engine/draw_image.h"
#include "engine/sprite_anime.h"
#include "maps/event_map.h"
#include "maps/map_file.h"
#include "platform/headless/headless.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/map_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::test::Bytes;
using kt::test::MapLayers;
using kt::test::PackWriter;

// Every index its own 565 colour.
std::vector<kt::test::Rgb> DistinctPalette() {
  // The low five bits of the index fill red and the upper three go to the top bits of green, so
  // nothing is lost when the colour is cut to 565. Index 37 becomes (40, 32, 200).
  std::vector<kt::test::Rgb> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<uint8_t>((i & 31) << 3), static_cast<uint8_t>((i >> 5) << 5), 200};
  return palette;
}

// Tiles 16 x 16 whose pixels tell tile and position apart; every 4th diagonal is index 0.
Bytes TileSheet(int w, int h) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A sheet 256 wide has 16 tiles a row, so x 17, y 2 is tile 1 at position (1, 2). A sheet
      // narrower than 16 has w / 16 equal to 0, which makes every pixel part of tile 0.
      const int t = (y / 16) * (w / 16) + x / 16, i = x % 16, j = y % 16;
      // The 1 + ... % 250 keeps other pixels in 1 to 250, so index 0 appears on the diagonals
      // alone. Tile 1 at (1, 2) gets 1 + (7 + 1 + 6) = 15.
      pixels[static_cast<size_t>(y) * w + x] = (i + j) % 4 == 0 ? 0 : static_cast<uint8_t>(1 + (t * 7 + i + 3 * j) % 250);
    }
  return kt::test::MakeBmp8(w, h, pixels, DistinctPalette());
}

// Like the tile sheet, this leaves index 0 to a fixed pattern, here where x + 2y is a multiple of
// 5. The seed shifts the other indices so that the object sheet and the background differ.
Bytes Picture(int w, int h, int seed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels[static_cast<size_t>(y) * w + x] = (x + 2 * y) % 5 == 0 ? 0 : static_cast<uint8_t>(1 + (seed + x * 5 + y) % 250);
  return kt::test::MakeBmp8(w, h, pixels, DistinctPalette());
}

// Animation 0 still (one command, a 24 x 32 part reaching up and left of its cell), 1 animated.
Bytes Objects() { return kt::test::StillAndLoopObjects("Obj000.bmp", 24, 32, 4, 20); }

// Chips vary per cell; a still object in every 5th cell of every 3rd row, an animated one in some.
MapLayers Field(int w, int h) {
  MapLayers m = MapLayers::Blank(w, h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const size_t i = static_cast<size_t>(r) * w + c;
      // The result stays below 64, the number of tiles in the default 256 x 64 sheet.
      m.chips[i] = static_cast<uint16_t>((c * 3 + r * 5) % 64);
      if (c % 5 == 2 && r % 3 == 1) m.objects[i] = 1;
      // Tested after the still objects, so it wins where both rules match: column 7, row 10 ends
      // up with 2.
      if (c % 11 == 7 && r % 7 == 3) m.objects[i] = 2;
    }
  return m;
}

class FieldRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kt::test::StartSpriteSystem(), 1);
    // The fade test returns to these values, 128 for the colours and 32 for the saturation, before
    // it compares with its plain picture. Other values here would tone the pixels that tests
    // compare with raw palette colours.
    kt::FieldFade = {128, 128, 128, 32, 128, 128, 128, 128, 128, 128, 1, 0};
    kt::QuakeState = {};
    kt::BgMode = 0;
  }
  void TearDown() override {
    // The map goes before the sprite system it was set up under is stopped.
    kt::FreeEventMap();
    kt::BgMode = 0;
    kt::QuakeState = {};
    kt::test::StopSpriteSystem();
  }

  void Load(const MapLayers& map, const Bytes& sheet = TileSheet(256, 64)) {
    PackWriter pack;
    // An empty sheet leaves Fld000.bmp out of the pack altogether, which is how the damaged-map
    // test gets a map without tiles.
    if (!sheet.empty()) pack.AddEntry("Fld000.bmp", sheet);
    pack.AddEntry("Obj000.bmp", Picture(48, 32, 9)).AddEntry("Obj000.msa", Objects());
    pack.AddEntry("Evt_100.map", kt::test::MakeMapFile(map));
    pack.AddEntry("bg01.bmp", Picture(1200, 900, 77));
    folder.Write("mapdata.pac", pack.Build());
    // A failed ASSERT returns from this helper alone; the calling test still runs on, with the
    // failure recorded.
    ASSERT_EQ(kt::SetupEventMap(100), 1);
  }

  static void SetScroll(int x, int sx, int y, int sy) {
    // The parameters pair each scroll with its sub-pixels, but the struct wants both scrolls
    // first, then both sub-pixels.
    kt::FieldScroll = {x, y, sx, sy, 0};
  }

  // A scroll step as the walk makes it: the scroll and the fine offsets move, then the fold.
  static void Step(int dx, int dy) {
    // The scroll counts half-cells of 8 pixels with 0 to 7 pixels left over. From scroll 10 and
    // sub-pixel 0, a step of -72 folds nine times to scroll 1. Nothing here clamps to the map, so
    // callers choose whether a walk may leave it.
    kt::FieldScroll.subX += dx;
    kt::FieldScroll.subY += dy;
    while (kt::FieldScroll.subX >= 8) kt::FieldScroll.subX -= 8, ++kt::FieldScroll.x;
    while (kt::FieldScroll.subX < 0) kt::FieldScroll.subX += 8, --kt::FieldScroll.x;
    while (kt::FieldScroll.subY >= 8) kt::FieldScroll.subY -= 8, ++kt::FieldScroll.y;
    while (kt::FieldScroll.subY < 0) kt::FieldScroll.subY += 8, --kt::FieldScroll.y;
    // The fine offsets are moved but not folded here; ScrollMapBuffer brings them back to 0 to 15
    // and repaints the cells that came into view.
    kt::FieldRing.fineX += dx;
    kt::FieldRing.fineY += dy;
    kt::ScrollMapBuffer();
  }

  // The whole 640 x 480 of the work surface after the copy.
  static std::vector<uint16_t> Draw() {
    kt::Surface* s = kt::SystemWorkSurface;
    // 0x1234 is a marker: a pixel that still has it after the copy was not drawn.
    kt::FillSurfaceRect(s, 0, 0, 640, 480, 0x1234);
    EXPECT_EQ(kt::DrawFieldScreen(s), 0);
    return Read();
  }
  // Rows are copied one at a time because the surface pitch may be larger than the 1280 bytes of
  // 640 pixels. If the lock fails the result is all zeros.
  static std::vector<uint16_t> Read() {
    std::vector<uint16_t> out(640 * 480);
    kt::SurfaceDesc desc;
    if (kt::LockSurface(kt::SystemWorkSurface, &desc) != 0) return out;
    for (int y = 0; y < 480; ++y)
      std::memcpy(&out[static_cast<size_t>(y) * 640],
                  static_cast<uint8_t*>(desc.lpSurface) + static_cast<size_t>(y) * desc.lPitch, 1280);
    kt::UnlockSurface(kt::SystemWorkSurface);
    return out;
  }
  static uint16_t At(const std::vector<uint16_t>& f, int x, int y) { return f[static_cast<size_t>(y) * 640 + x]; }
  // Cuts out the 576 x 448 map window, which starts at screen (32, 16). The offsets qx and qy
  // follow a window moved by the shake.
  static std::vector<uint16_t> View(const std::vector<uint16_t>& f, int qx = 0, int qy = 0) {
    std::vector<uint16_t> out;
    for (int y = 16 + qy; y < 464 + qy; ++y)
      for (int x = 32 + qx; x < 608 + qx; ++x) out.push_back(At(f, x, y));
    return out;
  }
  // This rebuilds the ring, so a picture of the scrolled ring must be taken before the call. Steps
  // made afterwards start from a fresh ring.
  std::vector<uint16_t> FreshView() {
    kt::RedrawMapBuffer(0);
    return View(Draw());
  }

  // As a member it outlives TearDown, so the pack written by Load is still there while the map is
  // freed. A further Load in the same test replaces the pack.
  kt::test::TempGameFolder folder;
};

// The strongest check of the ring: any walk of whole and half cells draws what a full redraw at
// the same scroll draws.
TEST_F(FieldRenderTest, ScrollingTheRingDrawsWhatAFullRedrawDraws) {
  const int w = 70, h = 60;
  Load(Field(w, h));
  const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  // The fixed seed repeats the same walk on every run, so a failing round can be reproduced.
  std::mt19937 rng(7);
  // Steps are multiples of 8, so the start at sub-pixels 4 and 2 keeps them for its whole walk.
  // The start at (2, 3) lies near the corner and soon meets the limits below.
  const struct {
    int x, sx, y, sy;
  } starts[] = {{20, 0, 20, 0}, {11, 0, 13, 0}, {31, 4, 18, 2}, {2, 0, 3, 0}};
  for (const auto& s : starts) {
    SCOPED_TRACE(testing::Message() << "start " << s.x << "," << s.y);
    SetScroll(s.x, s.sx, s.y, s.sy);
    kt::RedrawMapBuffer(0);
    for (int round = 0; round < 6; ++round) {
      for (int k = 0; k < 25; ++k) {
        const auto& d = dirs[rng() % 8];
        const int size = rng() % 2 ? 16 : 8;
        const int px = 8 * kt::FieldScroll.x + kt::FieldScroll.subX + d[0] * size;
        const int py = 8 * kt::FieldScroll.y + kt::FieldScroll.subY + d[1] * size;
        // A step that would leave the map is skipped but still uses up its turn. For 70 x 60 cells
        // the limits are 8 * (140 - 76) = 512 and 8 * (120 - 60) = 480 pixels.
        if (px < 0 || py < 0 || px > 8 * (2 * w - 76) || py > 8 * (2 * h - 60)) continue;
        Step(d[0] * size, d[1] * size);
      }
      const std::vector<uint16_t> scrolled = View(Draw());
      ASSERT_EQ(scrolled, FreshView()) << "round " << round << " at " << kt::FieldScroll.x << "," << kt::FieldScroll.y;
    }
  }
}

// A camera faster than a cell a frame still lines up the ring.
TEST_F(FieldRenderTest, StepsOfSeveralCellsFoldFully) {
  Load(Field(90, 70));
  SetScroll(10, 0, 10, 0);
  kt::RedrawMapBuffer(0);
  // From pixel (80, 80) the steps lead to (120, 104), (48, 104), (48, 48) and (303, 303), all
  // inside this map. The last one ends at scroll 37 with 7 sub-pixels on both axes.
  for (const auto& d : {std::pair{40, 24}, {-72, 0}, {0, -56}, {255, 255}}) {
    Step(d.first, d.second);
    EXPECT_GE(kt::FieldRing.fineX, 0);
    EXPECT_LT(kt::FieldRing.fineX, 16);
    EXPECT_GE(kt::FieldRing.fineY, 0);
    EXPECT_LT(kt::FieldRing.fineY, 16);
    const std::vector<uint16_t> scrolled = View(Draw());
    ASSERT_EQ(scrolled, FreshView());
  }
}

TEST_F(FieldRenderTest, SixteenPixelsRightRepaintOneColumnAndEightNone) {
  Load(Field(70, 60));
  SetScroll(20, 0, 20, 0);
  kt::RedrawMapBuffer(0);
  // Counts pixel columns of the ring with at least one changed byte; the break makes a column
  // count once however many rows differ. One repainted cell column therefore gives 16.
  auto changedColumns = [](const std::vector<uint8_t>& before) {
    int n = 0;
    for (int x = 0; x < kt::kRingWidth; ++x)
      for (int y = 0; y < kt::kRingHeight; ++y)
        if (kt::EventMap.ring[static_cast<size_t>(y) * kt::kRingWidth + x] != before[static_cast<size_t>(y) * kt::kRingWidth + x]) {
          ++n;
          break;
        }
    return n;
  };
  auto ring = [] { return std::vector<uint8_t>(kt::EventMap.ring, kt::EventMap.ring + kt::kRingWidth * kt::kRingHeight); };
  std::vector<uint8_t> before = ring();
  Step(16, 0);
  EXPECT_EQ(changedColumns(before), 16);
  before = ring();
  // Half a cell moves just the fine offset. The second half completes the cell and brings the next
  // repaint, so the copy in before stays valid for both checks.
  Step(8, 0);
  EXPECT_EQ(changedColumns(before), 0);
  Step(8, 0);
  EXPECT_EQ(changedColumns(before), 16);
}

TEST_F(FieldRenderTest, StillObjectsArePaintedAndAnimatedOnesBecomeSprites) {
  MapLayers m = MapLayers::Blank(40, 30);
  for (auto& c : m.chips) c = 5;
  // A value v in the object layer names animation v - 1, so the 2 below is expected as animation 1
  // in MapObjects.
  m.objects[5 * 40 + 6] = 1;  // still
  m.objects[10 * 40 + 12] = 2;  // animated
  m.objects[12 * 40 + 20] = 99;  // names no animation
  Load(m);
  SetScroll(0, 0, 0, 0);
  kt::RedrawMapBuffer(1);
  const uint8_t* ring = kt::EventMap.ring;
  // Comparing with cell (0, 0) works because all chips are 5 and a full redraw at scroll 0 puts
  // map cell (c, r) at ring pixel (16c, 16r). Any difference must come from an object painted over
  // the chip.
  auto cellDiffers = [&](int c, int r) {
    const uint8_t* tile = ring;  // cell (0, 0) holds chip 5 untouched
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i)
        if (ring[static_cast<size_t>(16 * r + j) * kt::kRingWidth + 16 * c + i] != tile[static_cast<size_t>(j) * kt::kRingWidth + i])
          return true;
    return false;
  };
  // The still part reaches one cell up from its anchor.
  EXPECT_TRUE(cellDiffers(6, 5));
  EXPECT_TRUE(cellDiffers(6, 4));
  EXPECT_FALSE(cellDiffers(12, 10));
  EXPECT_FALSE(cellDiffers(20, 12));
  // Neither the still object nor the value without an animation may take a record, which leaves
  // the animated one in record 0.
  int used = 0;
  for (const auto& o : kt::MapObjects) used += o.used;
  EXPECT_EQ(used, 1);
  EXPECT_EQ(kt::MapObjects[0].x, 12);
  EXPECT_EQ(kt::MapObjects[0].y, 10);
  EXPECT_EQ(kt::MapObjects[0].animation, 1);

  kt::UpdateMapObjectSprites();
  EXPECT_EQ(kt::MapObjects[0].shown, 1);
  int x = 0, y = 0, anime = 0;
  kt::SPR_GetSpriteAnime(kt::kMapObjectSprite + kt::MapObjects[0].spriteSlot, &x, &y, &anime);
  // Column 12 gives x 208 and row 10 gives y 160, the screen place of the cell at scroll 0.
  EXPECT_EQ(x, 16 * 12 + 16);
  EXPECT_EQ(y, 16 * 10);
  EXPECT_EQ(anime, 1);
}

TEST_F(FieldRenderTest, TheRebuildKeepsTheDoorsAboveTheMapsObjects) {
  Load(Field(40, 30));
  // Record 260 lies far above the records the map's own objects fill from 0 up, and the rebuild
  // must leave it in place.
  kt::AddDoorObject(260, kt::kMapObjectSlot, 3, 4, 1);
  SetScroll(0, 0, 0, 0);
  kt::RedrawMapBuffer(1);
  EXPECT_EQ(kt::MapObjects[260].used, 1);
  EXPECT_EQ(kt::MapObjects[260].x, 3);
}

TEST_F(FieldRenderTest, AtMostSixtyFourAnimatedObjectsAreShownAndTheRestTryAgain) {
  MapLayers m = MapLayers::Blank(40, 30);
  // Ten objects a row in rows 2 to 8, columns 2 to 11, so all 70 are inside the view and compete
  // for the 64 sprites.
  for (int i = 0; i < 70; ++i) m.objects[static_cast<size_t>(i / 10 + 2) * 40 + i % 10 + 2] = 2;
  Load(m);
  SetScroll(0, 0, 0, 0);
  kt::RedrawMapBuffer(1);
  kt::UpdateMapObjectSprites();
  int shown = 0;
  for (const auto& o : kt::MapObjects) {
    shown += o.shown;
    if (o.shown) {
      EXPECT_LT(o.spriteSlot, 64);
    }
  }
  EXPECT_EQ(shown, 64);
  // One leaves the window: a waiting one takes its slot.
  kt::MapObjects[0].x = 200;
  // A single update has to both release the sprite of record 0, now far beyond the 40 columns, and
  // give it to record 64, the first one left waiting.
  kt::UpdateMapObjectSprites();
  shown = 0;
  for (const auto& o : kt::MapObjects) shown += o.shown;
  EXPECT_EQ(shown, 64);
  EXPECT_EQ(kt::MapObjects[64].shown, 1);
}

TEST_F(FieldRenderTest, ParallaxCellsShowTheBackgroundThroughChipZeroAndTheTransparentChip) {
  MapLayers m = MapLayers::Blank(40, 30);
  for (auto& c : m.chips) c = 5;
  m.chips[3 * 40 + 3] = 0;
  m.chips[3 * 40 + 5] = 1;
  Load(m);
  SetScroll(0, 0, 0, 0);
  kt::RedrawMapBuffer(0);
  const std::vector<uint16_t> plain = Draw();
  kt::LoadParallaxBackground(1, 0, 1);
  ASSERT_NE(kt::EventMap.background.pixels, nullptr);
  ASSERT_EQ(kt::BgMode, 1);
  const std::vector<uint16_t> over = Draw();
  const kt::ImageRecord& bg = kt::EventMap.background;
  // The background keeps 8-bit indices and a palette of 16-bit colours, so the lookup gives a
  // value that compares directly with a surface pixel.
  auto bgAt = [&](int sx, int sy) { return bg.palette[bg.pixels[static_cast<size_t>(sy) * bg.width + sx]]; };
  // Map cell (c, r) shows at screen (16c + 16, 16r); the background from (16c - 32, 16r - 16).
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(At(over, 64 + i, 48 + j), bgAt(32 + i, 32 + j));
      // Column 5 starts at ring x 80 and screen x 96. The window begins at screen (32, 16), so the
      // background pixel there is (64, 32). Where the tile's index is 0 the background shows,
      // elsewhere the chip as before.
      const uint8_t tileIndex = kt::EventMap.ring[static_cast<size_t>(48 + j) * kt::kRingWidth + 80 + i];
      EXPECT_EQ(At(over, 96 + i, 48 + j), tileIndex == 0 ? bgAt(64 + i, 32 + j) : At(plain, 96 + i, 48 + j));
      EXPECT_EQ(At(over, 128 + i, 48 + j), At(plain, 128 + i, 48 + j));
    }
}

TEST_F(FieldRenderTest, TheIrisOpensTheWholeViewAtSixAndAFewPixelsAt999) {
  Load(Field(40, 30));
  SetScroll(0, 0, 0, 0);
  kt::RedrawMapBuffer(0);
  const std::vector<uint16_t> plain = View(Draw());
  kt::LoadParallaxBackground(1, 0, 1);
  kt::SetIrisBackground(6);
  ASSERT_EQ(kt::BgMode, 2);
  const std::vector<uint16_t> open = View(Draw());
  // All background: the same as a parallax view of chips 0 everywhere.
  const kt::ImageRecord& bg = kt::EventMap.background;
  // At scroll 0 the window's pixel (x, y) is the background's pixel (x, y), so no offset is
  // needed.
  int differ = 0;
  for (int y = 0; y < 448; ++y)
    for (int x = 0; x < 576; ++x)
      differ += open[static_cast<size_t>(y) * 576 + x] != bg.palette[bg.pixels[static_cast<size_t>(y) * bg.width + x]];
  EXPECT_EQ(differ, 0);
  // 999 clears a few ring pixels about the centre to index 0, where the background shows.
  kt::RedrawMapBuffer(0);
  // The iris changes the ring itself, so the copy is taken after a full redraw and before the new
  // iris is set and drawn.
  const std::vector<uint8_t> ring(kt::EventMap.ring, kt::EventMap.ring + kt::kRingWidth * kt::kRingHeight);
  kt::SetIrisBackground(999);
  Draw();
  differ = 0;
  for (size_t i = 0; i < ring.size(); ++i) differ += ring[i] != kt::EventMap.ring[i];
  EXPECT_GT(differ, 0);
  EXPECT_LT(differ, 100);
  (void)plain;
}

TEST_F(FieldRenderTest, FadeSaturationAndShakeToneAndMoveThePicture) {
  Load(Field(40, 30));
  SetScroll(2, 0, 2, 0);
  kt::RedrawMapBuffer(0);
  const std::vector<uint16_t> plain = Draw();
  kt::FieldFade.r = kt::FieldFade.g = kt::FieldFade.b = 0;
  for (uint16_t p : View(Draw())) ASSERT_EQ(p, 0);
  kt::FieldFade.r = kt::FieldFade.g = kt::FieldFade.b = 128;
  kt::FieldFade.saturation = 0;
  int coloured = 0;
  for (uint16_t p : View(Draw())) {
    // Grey in 565 has green at about twice red and blue, as it has six bits against five. The
    // tolerance of 1 allows for rounding: 10, 21, 10 passes as grey.
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    coloured += std::abs(r - b) > 1 || std::abs(g / 2 - b) > 1;
  }
  EXPECT_EQ(coloured, 0);
  kt::FieldFade.saturation = 32;
  kt::QuakeState.offsetX = 5;
  kt::QuakeState.offsetY = -3;
  const std::vector<uint16_t> shaken = Draw();
  // The window moves with its contents unchanged. It now starts at x 37 and ends before y 461, so
  // the two pixels checked below lie just outside its left and bottom edges.
  EXPECT_EQ(View(shaken, 5, -3), View(plain));
  // Nothing is drawn outside the shifted window.
  EXPECT_EQ(At(shaken, 36, 200), 0x1234);
  EXPECT_EQ(At(shaken, 200, 461), 0x1234);
}

TEST_F(FieldRenderTest, ALostSurfaceAtTheLockDrawsNothing) {
  Load(Field(40, 30));
  kt::RedrawMapBuffer(0);
  kt::FillSurfaceRect(kt::SystemWorkSurface, 0, 0, 640, 480, 0x1234);
  // The lock reports a lost surface and the restore is made to fail too, so the draw has no way to
  // recover and answers 1 instead of 0.
  platform::headless::InjectFault(platform::headless::FaultOp::Lock, platform::Result::SurfaceLost);
  platform::headless::SetRestoreFails(true);
  EXPECT_EQ(kt::DrawFieldScreen(kt::SystemWorkSurface), 1);
  platform::headless::SetRestoreFails(false);
  kt::FreeEventMap();
  EXPECT_EQ(kt::DrawFieldScreen(kt::SystemWorkSurface), 1);
}

// Damaged sheets, chips and objects past the pictures, small maps and scrolls outside them.
TEST_F(FieldRenderTest, BadSheetsMapsAndScrollsDrawNoCellsOutside) {
  MapLayers wild = Field(40, 30);
  // The sheet has 64 tiles and the object file two animations, so these values point far past
  // both.
  for (size_t i = 0; i < wild.chips.size(); i += 7) wild.chips[i] = 60000;
  for (size_t i = 3; i < wild.objects.size(); i += 11) wild.objects[i] = 50000;
  // At 38 x 30 cells both scroll limits, 2 * 38 - 76 and 2 * 30 - 60, are 0, so any step leaves
  // the map. The 10 x 10 map is smaller than the window.
  const struct {
    const char* name;
    MapLayers map;
    Bytes sheet;
    int x, y;
  } cases[] = {
      {"no sheet", Field(40, 30), {}, 2, 2},
      {"sheet 8 wide", Field(40, 30), TileSheet(8, 64), 2, 2},
      {"chips and objects out of range", wild, TileSheet(256, 64), 0, 0},
      {"38 x 30", Field(38, 30), TileSheet(256, 64), 0, 0},
      {"10 x 10", Field(10, 10), TileSheet(256, 64), 0, 0},
      {"negative scroll", Field(40, 30), TileSheet(256, 64), -36, -30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.map, c.sheet);
    SetScroll(c.x, 0, c.y, 0);
    kt::RedrawMapBuffer(1);
    // The first step goes up 8 pixels, which takes the cases starting at row 0 to scroll -1.
    // Together the six steps move 24 pixels right and 48 down.
    for (int k = 0; k < 6; ++k) Step(k % 2 ? -16 : 24, k % 3 ? 16 : -8);
    kt::UpdateMapObjectSprites();
    // The four cases with x 0 or -36 draw in iris mode although this test loads no background; the
    // two with x 2 draw without one.
    kt::BgMode = static_cast<uint16_t>(c.x % 3 == 0 ? 2 : 0);
    const std::vector<uint16_t> f = Draw();
    EXPECT_EQ(At(f, 31, 100), 0x1234);
    EXPECT_EQ(At(f, 608, 100), 0x1234);
    kt::BgMode = 0;
  }
  // A map that failed to load.
  kt::FreeEventMap();
  // The pack holds just Evt_100.map, so map 254 cannot be found. The calls after it have no
  // results to check; they must simply get through without a map.
  EXPECT_EQ(kt::SetupEventMap(254), -2);
  kt::RedrawMapBuffer(1);
  Step(16, 16);
  kt::UpdateMapObjectSprites();
  kt::DrawFieldScreen(kt::SystemWorkSurface);
}

TEST_F(FieldRenderTest, AttributeRectanglesWriteOnlyCellsInsideTheMap) {
  Load(Field(40, 30));
  // The corners are half-cells and inclusive: 3 and 5 halve to column 1 and row 2, while 70 and 50
  // start at column 35 and row 25. The parts beyond the map are cut off.
  kt::FillMapAttrRect(-10, -10, 3, 5, 0x22);
  kt::FillMapAttrRect(70, 50, 200, 200, 0x33);
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 40; ++c) {
      const uint8_t a = kt::EventMap.attributes[static_cast<size_t>(r) * 40 + c];
      if (c <= 1 && r <= 2) EXPECT_EQ(a, 0x22);
      else if (c >= 35 && r >= 25) EXPECT_EQ(a, 0x33);
      else EXPECT_EQ(a, 0);
    }
  kt::MapRecord taken = {};
  uint8_t* attributes = kt::EventMap.attributes;
  // The layers change owner without being copied: the attribute pointer stays the same and
  // EventMap lets go of its chips. The test must therefore free the four blocks itself.
  kt::TakeFieldLayers(&taken);
  EXPECT_EQ(taken.attributes, attributes);
  EXPECT_EQ(kt::EventMap.chips, nullptr);
  // A fill after the layers are gone must cope with a map that has none.
  kt::FillMapAttrRect(0, 0, 4, 4, 1);
  std::free(taken.chips);
  std::free(taken.objects);
  std::free(taken.attributes);
  std::free(taken.events);
}

}  // namespace
