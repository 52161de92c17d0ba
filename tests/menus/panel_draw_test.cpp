/*
 * Checks, pixel by pixel, what the menu drawing calls leave behind: framed boxes, slant bars,
 * class plates, the character frame and the step that composes the layers. Text and panel are two
 * 640 by 480 layers filled with the key colour, so a pixel still equal to the key was not drawn
 * on. Drawing calls write into these layers, and ComposeMenuWindow then joins them with the
 * capture into FrozenBackground. Expected tile and plate colours come from the loaded pictures'
 * palettes. The capture and fg_buf are globals shared between tests, so the fixture releases them
 * after each one.
 */
#include "menus/panel_draw.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/menu_pictures.h"

namespace kt::test {
namespace {

class PanelDrawTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    LoadPackImage("grpdata.pac", "grp004.bmp", &MenuSheet);
    LoadPackImage("grpdata.pac", "cons.bmp", &ConsPicture);
    text.assign(640 * 480, MenuKeyColour());
    panel.assign(640 * 480, MenuKeyColour());
  }
  void TearDown() override {
    FreeImage(&MenuSheet);
    FreeImage(&ConsPicture);
    // The reference makes &b the address of the global slot itself, not of a loop copy.
    for (uint16_t*& b : fg_buf) FreeBuffer16(&b);
    // Tests allocate the copy with calloc, so it is released with free, which accepts null for
    // those that made none. Clearing the record afterwards leaves no stale pointer for the base or
    // the next test.
    std::free(MenuCapture.copy);
    MenuCapture = {};
    MenuFixture::TearDown();
  }
  void AddPictures(PackWriter& pack) override {
    pack.AddEntry("LifeBar2.bmp", LifeBarSheetBmp());
    pack.AddEntry("dmoji.bmp", BarFontBmp());
    pack.AddEntry("grp004.bmp", PanelMenuSheetBmp());
    pack.AddEntry("cons.bmp", ClassPlatesBmp());
  }
  // The sheet's colour of an index at a tone.
  uint16_t Sheet(uint8_t index, int tone = 128) const {
    // Builds the toned palette the way a box is expected to, so tests compare with the sheet's own
    // colours. Tone 128 is the neutral one.
    uint16_t palette[256];
    MakeTonedPalette(palette, MenuSheet.palette, tone, tone, tone);
    return palette[index];
  }
  uint16_t Text(int x, int y) const { return text[y * 640 + x]; }
  uint16_t Panel(int x, int y) const { return panel[y * 640 + x]; }
  // Counts matches anywhere in the row, not just one unbroken run. The first position is written
  // only on a match, so a caller's -1 survives when there is none.
  int CountRow(const std::vector<uint16_t>& layer, int y, uint16_t colour, int* first = nullptr) const {
    int n = 0;
    for (int x = 0; x < 640; ++x)
      if (layer[y * 640 + x] == colour) {
        if (n == 0 && first) *first = x;
        ++n;
      }
    return n;
  }

  std::vector<uint16_t> text, panel;
};

TEST_F(PanelDrawTest, AWindowOfWholeTilesGetsSixtyEightTopTilesBetweenItsCorners) {
  DrawFramedBox(text.data(), panel.data(), 40, 72, 640, 480, 560, 288, 128);
  int first = -1;
  // 560 is 70 tiles of 8; less two corners, 68 remain, covering x 48 to 591, with the right corner
  // at 592 to 599.
  EXPECT_EQ(CountRow(text, 72, Sheet(kTileTop), &first), 68 * 8);
  EXPECT_EQ(first, 48);
  EXPECT_EQ(Text(40, 72), Sheet(kTileTopLeft));
  EXPECT_EQ(Text(592, 72), Sheet(kTileTopRight));
  EXPECT_EQ(Text(599, 359), Sheet(kTileBottomRight));
  EXPECT_EQ(CountRow(text, 359, Sheet(kTileBottom)), 68 * 8);
  // 288 = 36 tiles: 34 side tiles on each side between the corners.
  int left = 0;
  // Corners have their own indices and are not counted, which leaves y 80 to 351, or 272 pixels.
  for (int y = 0; y < 480; ++y) left += Text(40, y) == Sheet(kTileLeft);
  EXPECT_EQ(left, 34 * 8);
}

TEST_F(PanelDrawTest, AWindowFortyFourWideLaysItsFourTilesHalfATileEarlierAndMeetsTheCorner) {
  DrawFramedBox(text.data(), panel.data(), 100, 100, 640, 480, 44, 36, 128);
  // Tiles at x + 4, 12, 20, 28; the corners drawn last cover x + 4 .. 7.
  EXPECT_EQ(Text(107, 100), Sheet(kTileTopLeft));
  for (int x = 108; x < 136; ++x) EXPECT_EQ(Text(x, 100), Sheet(kTileTop)) << x;
  // The right corner sits at 100 + 44 - 8 = 136, so 143 is the last pixel of the box and 144 must
  // still be the key.
  for (int x = 136; x < 144; ++x) EXPECT_EQ(Text(x, 100), Sheet(kTileTopRight)) << x;
  EXPECT_EQ(Text(144, 100), MenuKeyColour());
  // The side of 36 is cut the same way: tiles at y + 4, 12, 20.
  for (int y = 108; y < 128; ++y) EXPECT_EQ(Text(100, y), Sheet(kTileLeft)) << y;
  // By the same sum the bottom corner starts at 100 + 36 - 8 = 128, where the last side tile ends.
  EXPECT_EQ(Text(100, 128), Sheet(kTileBottomLeft));
}

TEST_F(PanelDrawTest, ToneEightyDarkensTheTilesAndTheGradientAndToneOneTwentyEightKeepsThem) {
  for (int tone : {80, 128}) {
    SCOPED_TRACE(tone);
    text.assign(640 * 480, MenuKeyColour());
    panel.assign(640 * 480, MenuKeyColour());
    DrawFramedBox(text.data(), panel.data(), 40, 368, 640, 480, 560, 88, tone);
    EXPECT_EQ(Text(60, 368), Sheet(kTileTop, tone));
    uint8_t blue[3], white[3];
    // The bytes come back in blue, green, red order, which is why MakeColor is given elements 2, 1
    // and 0.
    ToneColorToRgb(blue, MakeColor(0, 0, 255), tone, tone, tone);
    ToneColorToRgb(white, MakeColor(255, 255, 255), tone, tone, tone);
    EXPECT_EQ(Panel(300, 368), MakeColor(blue[2], blue[1], blue[0]));
    // 5-bit channels: 31 x 80 >> 7 = 19.
    EXPECT_EQ(SplitChannels5(Panel(300, 368)).b, tone == 128 ? 31 : 19);
    // Row 455 is the last of the box, 368 + 88 - 1. The gradient starts as pure blue, so any red
    // here shows it moving toward white, with the toned white as its limit.
    const Channels5 bottom = SplitChannels5(Panel(300, 455));
    EXPECT_GT(bottom.r, 0);
    EXPECT_LE(bottom.r, SplitChannels5(MakeColor(white[2], white[1], white[0])).r);
  }
  // Proves that the two tones differ on this sheet; otherwise the loop would pass even if the tone
  // were ignored.
  EXPECT_NE(Sheet(kTileTop, 80), Sheet(kTileTop, 128));
}

TEST_F(PanelDrawTest, ASlantBarEightyFourByEightCoversSeventySixPixelsARowEachRowOneFurtherRight) {
  // The slant takes one pixel of width for each row of height: 84 - 8 = 76. Row 0 covers x 200 to
  // 275 and row 7 covers 207 to 282.
  DrawSlantBar(text.data(), panel.data(), 200, 100, 640, 480, 84, 8);
  const uint16_t key = MenuKeyColour();
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    int first = -1, n = 0;
    for (int x = 0; x < 640; ++x)
      if (Text(x, 100 + i) != key) {
        if (first < 0) first = x;
        ++n;
      }
    EXPECT_EQ(n, 76);
    EXPECT_EQ(first, 200 + i);
    // The panel layer holds a black bar of the same width, two rows lower.
    EXPECT_EQ(CountRow(panel, 102 + i, MakeColor(0, 0, 0)), 76);
  }
  EXPECT_EQ(SplitChannels5(Text(200, 100)).b, 31);
  EXPECT_EQ(SplitChannels5(Text(200, 100)).g, 0);
  EXPECT_GT(SplitChannels5(Text(275, 100)).g, 25);  // toward cyan
}

TEST_F(PanelDrawTest, ComposingKeepsTheCaptureUnderKeysMixesPanelsHalfAndPutsTextOver) {
  MenuCapture.copy = static_cast<uint16_t*>(std::calloc(640 * 480, 2));
  const uint16_t scene = MakeColor(200, 40, 80), white = MakeColor(248, 248, 248);
  for (int i = 0; i < 640 * 480; ++i) MenuCapture.copy[i] = scene;
  std::fill(FrozenBackground, FrozenBackground + 640 * 480, MakeColor(0, 0, 0));
  // Each pixel of row 10 is one case: 10 has neither layer, 11 only the panel, 12 both, and 14
  // lies past the four-pixel rectangle, which ends at 13.
  panel[10 * 640 + 11] = white;
  panel[10 * 640 + 12] = white;
  text[10 * 640 + 12] = MakeColor(0, 248, 0);
  ComposeMenuWindow(text.data(), panel.data(), 10, 10, 4, 4);
  EXPECT_EQ(FrozenBackground[10 * 640 + 10], scene);
  EXPECT_EQ(FrozenBackground[10 * 640 + 11], BlendHalf(white, scene, CurrentBlendMasks().half));
  EXPECT_EQ(FrozenBackground[10 * 640 + 12], MakeColor(0, 248, 0));
  EXPECT_EQ(FrozenBackground[10 * 640 + 14], MakeColor(0, 0, 0));  // outside the rectangle
  // With no copy (the capture not taken yet) the picture under the window stays.
  std::free(MenuCapture.copy);
  // Cleared after the free because ComposeMenuWindow tests for a missing copy and TearDown frees
  // this pointer again.
  MenuCapture.copy = nullptr;
  // A colour found in neither the layers nor the scene, so it can only remain if the pixel was
  // left alone.
  FrozenBackground[10 * 640 + 10] = MakeColor(8, 200, 8);
  ComposeMenuWindow(text.data(), panel.data(), 10, 10, 4, 4);
  EXPECT_EQ(FrozenBackground[10 * 640 + 10], MakeColor(8, 200, 8));
}

TEST_F(PanelDrawTest, ClassPlatesComeByStyleAndAClassOutsideThePictureDrawsNothing) {
  // The calls are 30 rows apart so the plates cannot overlap, and each is sampled 40 right and 8
  // down from its corner. Style 4 has no plate, and classes 25 and -1 fall outside the picture on
  // either side.
  DrawClassPlate(text.data(), 10, 10, 640, 480, 3, 2);
  DrawClassPlate(text.data(), 10, 40, 640, 480, 3, 6);
  DrawClassPlate(text.data(), 10, 70, 640, 480, 3, 4);
  DrawClassPlate(text.data(), 10, 100, 640, 480, 25, 2);
  DrawClassPlate(text.data(), 10, 130, 640, 480, -1, 6);
  EXPECT_EQ(Text(50, 18), ConsPicture.palette[ClassPlateIndex(3, 2)]);
  EXPECT_EQ(Text(50, 48), ConsPicture.palette[ClassPlateIndex(3, 6)]);
  for (int y : {78, 108, 138}) EXPECT_EQ(Text(50, y), MenuKeyColour()) << y;
}

TEST_F(PanelDrawTest, TheCharacterFrameLooksAsStored) {
  // DrawCharacterFrame takes no layers as arguments and draws into these globals, so both must
  // exist and hold the key colour beforehand.
  AllocBuffer16(&fg_buf[2], 640, 480, MenuKeyColour());
  AllocBuffer16(&fg_buf[3], 640, 480, MenuKeyColour());
  DrawCharacterFrame();
  // The tabs' corner above the lowered edge is cut out of the background.
  EXPECT_EQ(fg_buf[3][30 * 640 + 400], MenuKeyColour());
  EXPECT_NE(fg_buf[3][30 * 640 + 100], MenuKeyColour());
  // This test sets no capture copy, so the flat colour placed here is the backdrop the panels are
  // mixed with.
  std::fill(FrozenBackground, FrozenBackground + 640 * 480, MakeColor(60, 60, 70));
  DrawSlantBar(fg_buf[2], fg_buf[3], 60, 120, 640, 480, 84, 8);
  DrawClassPlate(fg_buf[2], 400, 120, 640, 480, 2, 6);
  ComposeMenuWindow(fg_buf[2], fg_buf[3], 32, 16, 576, 180);
  // The offset 16 * 640 + 32 is the first pixel of the composed rectangle; 640 remains the row
  // stride while only 576 by 180 is compared.
  EXPECT_TRUE(MatchesMenuPicture(PictureFrom16(FrozenBackground + 16 * 640 + 32, 640, 576, 180), "panel_frame"));
}

}  // namespace
}  // namespace kt::test
