/*
 * Draws test maps through the dungeon view and compares the frame with colours worked out from the
 * view's own buffers. A test loads a map, places the view, sometimes scrolls it, and takes the
 * 16-bit frame from Present. The expected path of a pixel runs from frame position to view
 * position, to a palette index in the wrapping ring, to a colour in the tinted palette. View, tint
 * and fade are globals, so each step works on what the last one left.
 */
#include "maps/dungeon_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/blit.h"
#include "magic/screen_tint.h"
#include "maps/event_map.h"
#include "maps/weather.h"
#include "tests/maps/dungeon_fixture.h"

namespace kt::test {
namespace {

class DungeonFrameTest : public DungeonViewFixture {
 protected:
  // The ring pixel drawn at view pixel (x, y) for ring offsets (ox, oy) and the full view.
  static uint16_t RingColour(int ox, int oy, int x, int y) {
    // The view starts 16 pixels inside the ring on both axes and wraps at the ring's size. With a
    // width of 608, offset 24 and view pixel 575 give column 615 % 608 = 7. The sum must not be
    // negative, since % would keep the sign.
    const int rx = (ox + 16 + x) % kViewRingWidth, ry = (oy + 16 + y) % kViewRingHeight;
    return DungeonView.tintedPalette[DungeonView.ring[ry * kViewRingWidth + rx]];
  }
};

TEST_F(DungeonFrameTest, TheViewSizeCentresTheCopyWithBlackBands) {
  Load(Dungeon(60, 50));
  SetViewPos(3, 4);
  ScrollView(40, 24);
  const uint16_t black = MakeColor(0, 0, 0);
  const struct {
    int w, h;
    int bandX, bandY;  // the black bands' widths, left and right, top and bottom
    int dx, dy;        // where the view's first pixel is drawn
  } cases[] = {{576, 448, 0, 0, 32, 16}, {560, 448, 8, 0, 40, 16}, {576, 432, 0, 0, 32, 24},
               {560, 432, 8, 8, 40, 24}, {571, 447, 4, 4, 36, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    SetViewSize(c.w, c.h);
    const std::vector<uint16_t> f = Present();
    // The size is read back because it can differ from the one asked for: 571x447 expects its
    // first pixel 4 in from the full view's corner, which fits 568x440.
    const int w = DungeonView.viewW, h = DungeonView.viewH;
    // A smaller view crops the full one around its centre and does not scale it. At 560 wide bx is
    // 8, so view column 8 lands on frame column 32 + 8 = 40.
    const int bx = (576 - w) / 2, by = (448 - h) / 2;
    EXPECT_EQ(At(f, c.dx, c.dy), RingColour(DungeonView.ringX, DungeonView.ringY, bx, by));
    EXPECT_EQ(At(f, c.dx + w - 1, c.dy + h - 1), RingColour(DungeonView.ringX, DungeonView.ringY, bx + w - 1, by + h - 1));
    EXPECT_EQ(At(f, c.dx + 100, c.dy + 77), RingColour(DungeonView.ringX, DungeonView.ringY, bx + 100, by + 77));
    if (c.bandX) {
      EXPECT_EQ(At(f, 32, 100), black);
      EXPECT_EQ(At(f, 32 + c.bandX - 1, 100), black);
      EXPECT_EQ(At(f, 608 - c.bandX, 100), black);
      EXPECT_EQ(At(f, 100, 16), c.bandY ? black : RingColour(DungeonView.ringX, DungeonView.ringY, 100 - c.dx + bx, by - c.dy + 16));
    } else {
      // No bands: with a full width the rows above a lowered view are not filled.
      EXPECT_EQ(At(f, 100, c.dy - 1), c.dy > 16 ? 0x1234 : At(f, 100, c.dy - 1));
    }
    EXPECT_EQ(At(f, 31, 100), 0x1234);
    EXPECT_EQ(At(f, 608, 100), 0x1234);
  }
}

TEST_F(DungeonFrameTest, TheFullViewShowsTheRingFromItsOffsetAcrossTheWrap) {
  Load(Dungeon(60, 50));
  SetViewPos(3, 4);
  for (const auto& d : {std::pair{0, 0}, {24, 8}, {-40, 200}, {320, -360}}) {
    ScrollView(d.first, d.second);
    const std::vector<uint16_t> f = Present();
    for (int y = 0; y < 448; y += 37)
      for (int x = 0; x < 576; x += 41)
        ASSERT_EQ(At(f, 32 + x, 16 + y), RingColour(DungeonView.ringX, DungeonView.ringY, x, y)) << x << "," << y;
  }
}

TEST_F(DungeonFrameTest, TheTintTonesTheRingsPaletteAndTheNeutralTintCopiesIt) {
  Load(Dungeon(60, 50));
  SetViewPos(0, 0);
  // This test sets no tint before this call, so the equality below needs the view's tint to be
  // neutral already.
  ApplyMapTint();
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(DungeonView.palette[i], DungeonView.tileSheet.palette[i]);
    ASSERT_EQ(DungeonView.tintedPalette[i], DungeonView.tileSheet.palette[i]);
  }
  SetMapTint(64, 128, 200);
  ApplyMapTint();
  uint16_t toned[256];
  MakeTonedPalette(toned, DungeonView.tileSheet.palette, 64, 128, 200);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(DungeonView.tintedPalette[i], toned[i]);
    ASSERT_EQ(DungeonView.palette[i], DungeonView.tileSheet.palette[i]);
  }
  // The ring stores palette indices, so the new tint reaches the frame without this test asking
  // for a redraw of the ring.
  const std::vector<uint16_t> f = Present();
  const int index = DungeonView.ring[16 * kViewRingWidth + 16];
  EXPECT_EQ(At(f, 32, 16), toned[index]);
}

TEST_F(DungeonFrameTest, TheSceneTintIsTheFieldFadesInTheFieldModeAndTheViewsElsewhere) {
  const struct {
    uint32_t mode;
    bool field;
  } cases[] = {{4, true}, {7, false}, {3, false}, {5, false}};
  for (const auto& c : cases) {
    SetGameMode(c.mode);
    // Both tints return to 128 each round, so the one SetSceneTint leaves alone can be recognised.
    SetMapTint(128, 128, 128);
    FieldFade.r = FieldFade.g = FieldFade.b = 128;
    SetSceneTint(10, 20, 30);
    int r = 0, g = 0, b = 0;
    GetMapTint(&r, &g, &b);
    EXPECT_EQ(r, c.field ? 128 : 10) << c.mode;
    EXPECT_EQ(b, c.field ? 128 : 30) << c.mode;
    EXPECT_EQ(FieldFade.r, c.field ? 10 : 128) << c.mode;
    EXPECT_EQ(FieldFade.g, c.field ? 20 : 128) << c.mode;
  }
  FieldFade = {128, 128, 128, 32, 128, 128, 128, 128, 128, 128, 1, 0};
  SetMapTint(128, 128, 128);
}

// Draw mode 3: the field's background behind chips 0 and the transparent chip, the ring's
// non-zero pixels over the latter.
TEST_F(DungeonFrameTest, DrawModeThreePutsTheBackgroundBehindTheEmptyAndTransparentChips) {
  for (int width : {40, 39, 72}) {
    SCOPED_TRACE(width);
    MapLayers m = Dungeon(width, 40);
    std::fill(m.objects.begin(), m.objects.end(), 0);
    for (size_t i = 0; i < m.chips.size(); ++i) m.chips[i] = static_cast<uint16_t>(i % 3 == 0 ? 0 : i % 3 == 1 ? 7 : 5);
    Load(m);
    PackWriter pack;
    pack.AddEntry("bg.bmp", NumberedTiles(704, 480));
    folder.Write("bg.pac", pack.Build());
    ASSERT_EQ(LoadPackImage("bg.pac", "bg.bmp", &DungeonView.background), 1);
    DungeonView.drawMode = 3;
    DungeonView.transparentChip = 7;
    SetViewPos(2, 3);
    const int scrollX = DungeonView.scrollX;
    // Maps up to 40 cells wide get no shift, which also keeps the divisor above zero. At width 72
    // and scrollX 2 the shift is 2 * 64 / 32 = 4 pixels.
    const int shift = scrollX == 0 || width <= 40 ? 0 : scrollX * 64 / (width - 40);
    const std::vector<uint16_t> f = Present();
    const ImageRecord& bg = DungeonView.background;
    for (int r = 1; r < 29; ++r)
      for (int c = 1; c < 37; ++c) {
        // Ring cell 0 is the map cell just before the view's first, hence the - 1. Cell c = 1 is
        // sampled at frame column 37; c = 0 would give 21, left of the view's edge at 32.
        const int mc = scrollX - 1 + c, mr = DungeonView.scrollY - 1 + r;
        const int t = m.chips[static_cast<size_t>(mr) * width + mc];
        const int x = 16 * (c + 1) + 5, y = 16 * r + 9;
        // Background rows count from the frame's top but columns from the view's left edge: frame
        // pixel (37, 25) takes column 5 + shift of row 25.
        const uint16_t behind = bg.palette[bg.pixels[y * bg.width + x - 32 + shift]];
        const uint8_t ring = DungeonView.ring[(y - 16 + 16) % 480 * kViewRingWidth + (x - 32 + 16) % 608];
        const uint16_t front = DungeonView.tintedPalette[ring];
        if (t == 0)
          ASSERT_EQ(At(f, x, y), behind) << c << "," << r;
        else if (t == 7)
          ASSERT_EQ(At(f, x, y), ring ? front : behind) << c << "," << r;
        else
          ASSERT_EQ(At(f, x, y), front) << c << "," << r;
      }
    FreeDungeonMap();
  }
}

TEST_F(DungeonFrameTest, ChestAndTrapSpritesFollowTheView) {
  Load(Dungeon(60, 50));
  SetViewPos(5, 6);
  ScrollView(8, -8);
  SPR_LoadMsa("mapdata.pac", "obj.msa", 84, 4832);
  TreasureChest[2] = {1, 12, 15, 0, 0, -1, -1};
  TreasureChest[3] = {2, 20, 10, 0, 0, -1, -1};
  FloorTrap[1] = {1, 1, 9, 9, 0};
  for (int id : {456, 457, 420}) SPR_SetSpriteAnime(id, 0, 0, 84, 1);
  PlaceChestAndTrapSprites();
  int x = 0, y = 0, anime = -1;
  SPR_GetSpriteAnime(456, &x, &y, &anime);
  // Seven cells are 112 pixels, less 8 scrolled, plus the left margin of 32: 136. The y below adds
  // no top margin.
  EXPECT_EQ(x, (12 - 5) * 16 - 8 + 32);
  EXPECT_EQ(y, (15 - 6) * 16 + 8);
  EXPECT_EQ(anime, 0);
  SPR_GetSpriteAnime(457, &x, &y, &anime);
  EXPECT_EQ(anime, 1);
  SPR_GetSpriteAnime(420, &x, &y, &anime);
  EXPECT_EQ(x, (9 - 5) * 16 - 8 + 32);
  // A trap's sprite sits 48 pixels higher than the chest formula would put it: 48 + 8 - 48 = 8.
  EXPECT_EQ(y, (9 - 6) * 16 + 8 - 48);
  SPR_FreeMsa(84, 0);
}

TEST_F(DungeonFrameTest, SetUpAndReleaseOfTheView) {
  Load(Dungeon(100, 92));
  InitMapView();
  EXPECT_EQ(DungeonView.viewRect.left, 32);
  EXPECT_EQ(DungeonView.viewRect.bottom, 464);
  SetupMapView(10, 12);
  EXPECT_EQ(DungeonView.scrollX, 10);
  // One entry for every 16 map cells: 9200 / 16 = 575.
  EXPECT_EQ(DungeonView.pathGridSize, 100u * 92 / 16);
  EXPECT_EQ(DungeonView.minimapMode, 1);
  EXPECT_EQ(DungeonView.minimap[0].width, 3 * 16);
  EXPECT_EQ(DungeonView.minimap[0].height, 3 * 16);
  EXPECT_NE(DungeonView.minimap[1].pixels, nullptr);
  // A scroll is requested first so that the second InitMapView has one to cancel.
  RequestCameraScroll(32, 0);
  InitMapView();
  EXPECT_EQ(IsCameraScrolling(), 0);
  FreeMapView();
  EXPECT_EQ(DungeonView.ring, nullptr);
  EXPECT_EQ(FloorMap.chips, nullptr);
  EXPECT_EQ(DungeonView.minimap[0].pixels, nullptr);
  EXPECT_EQ(DungeonView.minimap[1].pixels, nullptr);
  EXPECT_EQ(DungeonView.tileSheet.pixels, nullptr);
  for (const AnimatedMapObject& o : DungeonView.animObjects) EXPECT_FALSE(o.used);
  // Presenting without a ring draws nothing.
  const std::vector<uint16_t> f = Present();
  EXPECT_EQ(At(f, 100, 100), 0x1234);
}

}  // namespace
}  // namespace kt::test
