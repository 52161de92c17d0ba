/*
 * Checks the sprite table, the list of defined sprites and the small debug text. Tests change
 * sprites through the SPR_ calls, then read them back through getters or straight from the global
 * Sprites and ActiveSpriteList. That state is global, so the fixture starts the sprite system
 * before a test and stops it afterwards. The debug-text tests first put a made-up font into the
 * temporary game folder, because the system loads it while starting.
 */
#include "engine/sprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/display.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/temp_folder.h"

namespace {

// Copies just the first SPR_GetSpriteCount() entries, in list order, so one comparison covers
// membership, order and count.
std::vector<int> List() {
  return std::vector<int>(kt::ActiveSpriteList, kt::ActiveSpriteList + kt::SPR_GetSpriteCount());
}

struct SpriteTest : ::testing::Test {
  kt::test::TempGameFolder folder;
  void SetUp() override { ASSERT_EQ(kt::test::StartSpriteSystem(), 1); }
  void TearDown() override { kt::test::StopSpriteSystem(); }
};

TEST_F(SpriteTest, NewSpriteTakesTheDefaultLook) {
  kt::SPR_SetSprite2(16400, 10, -20, 30, 77, 1);
  kt::Sprite s = {};
  kt::SPR_GetSprite(16400, &s);
  EXPECT_EQ(s.used, 1);
  EXPECT_EQ(s.mode, 0);
  EXPECT_EQ(s.r, 128);
  EXPECT_EQ(s.g, 128);
  EXPECT_EQ(s.b, 128);
  EXPECT_EQ(s.pri, 128);
  EXPECT_EQ(s.layer, 128);
  int x = 0, y = 0, g = 0;
  kt::SPR_GetSpritePos(16400, &x, &y);
  kt::SPR_GetSpriteGraphic(16400, &g);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, -20);
  EXPECT_EQ(s.z, 30);
  EXPECT_EQ(g, 77);
}

TEST_F(SpriteTest, DoubleDefinitionKeepsItsPlaceAndLook) {
  kt::SPR_SetSprite2(3, 0, 0, 0, 1, 1);
  kt::SPR_SetSprite2(5, 1, 2, 9, 3, 1);
  kt::SPR_SetSprite2(8, 0, 0, 0, 1, 1);
  kt::SPR_SetSpriteBright2(5, 10, 20, 30);
  kt::SPR_SetSpriteMode(5, 0x800, 0, 0, 0x1234, 7);
  kt::SPR_SetSpritePri(5, 4);
  kt::SPR_SetSpriteLayer(5, 201);
  // Sprite 5 is already defined, so this changes x, y, graphic and disp; its colour, mode,
  // priority, layer and place between 3 and 8 must survive.
  kt::SPR_SetSprite(5, 40, 50, 60, 0);
  EXPECT_EQ(List(), (std::vector<int>{3, 5, 8}));
  const kt::Sprite& s = kt::Sprites[5];
  EXPECT_EQ(s.x, 40);
  EXPECT_EQ(s.y, 50);
  EXPECT_EQ(s.z, 9);  // SPR_SetSprite keeps the height of a defined sprite
  EXPECT_EQ(s.graphic, 60);
  EXPECT_EQ(s.disp, 0);
  EXPECT_EQ(s.r, 10);
  EXPECT_EQ(s.b, 30);
  EXPECT_EQ(s.mode, 0x800);
  EXPECT_EQ(s.colour, 0x1234);
  EXPECT_EQ(kt::SPR_GetSpritePri(5), 4);
  EXPECT_EQ(kt::SPR_GetSpriteLayer(5), 201);

  kt::SPR_DeleteSprite(5);
  // Once deleted, the same id counts as new: default look, height 0, and a place at the end of the
  // list.
  kt::SPR_SetSprite(5, 1, 1, 2, 1);
  EXPECT_EQ(kt::Sprites[5].z, 0);
  EXPECT_EQ(kt::Sprites[5].r, 128);
  EXPECT_EQ(List(), (std::vector<int>{3, 8, 5}));
}

TEST_F(SpriteTest, DeletingKeepsTheOrderOfTheRest) {
  for (int id : {7, 2, 16895}) kt::SPR_SetSprite(id, 0, 0, 0, 1);
  kt::SPR_DeleteSprite(7);
  EXPECT_EQ(List(), (std::vector<int>{2, 16895}));
  EXPECT_EQ(kt::Sprites[7].used, 0);
  // None of these calls may disturb the list: 7 is already gone, 4 was never defined, and -1 and
  // 16896 lie outside the accepted ids, of which 16895 is the highest.
  kt::SPR_DeleteSprite(7);
  kt::SPR_DeleteSprite(4);
  kt::SPR_DeleteSprite(-1);
  kt::SPR_DeleteSprite(16896);
  kt::SPR_SetSprite(16896, 0, 0, 0, 1);
  kt::SPR_SetSpriteBright(-5, 0);
  EXPECT_EQ(List(), (std::vector<int>{2, 16895}));
}

TEST_F(SpriteTest, ParamSetsTheModeThatDrawsNothing) {
  kt::SPR_SetSprite(9, 0, 0, 0, 1);
  kt::SPR_SetSpriteParam(9, 300);
  EXPECT_EQ(kt::Sprites[9].mode, 4);
  EXPECT_EQ(kt::Sprites[9].param, 300 & 255);
  kt::SPR_SetSpriteScale(9, 2, 40, 50);
  EXPECT_EQ(kt::Sprites[9].mode, 2);
  EXPECT_EQ(kt::Sprites[9].scaledWidth, 40);
  EXPECT_EQ(kt::Sprites[9].scaledHeight, 50);
}

TEST_F(SpriteTest, ScreenBrightIsSetAndRead) {
  int r = 0, g = 0, b = 0;
  kt::SPR_GetScreenBright(&r, &g, &b);
  EXPECT_EQ(r + g + b, 3 * 128);
  kt::SPR_SetScreenBright2(10, 200, 255);
  kt::SPR_GetScreenBright(&r, &g, &b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 200);
  EXPECT_EQ(b, 255);
}

// ---------------------------------------------------------------- debug text

// "dmoji.bmp": glyph i (at x = 88 + 8i) inks index 10 at column i % 8 of row i / 8 of its cell.
kt::test::Bytes SmallFontPicture() {
  // The picture is 600 pixels wide. Glyph 33, for example, inks row 4 at x = 88 + 264 + 1 = 353.
  const int w = 88 + 8 * 64;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * 8, 0);
  for (int i = 0; i < 64; ++i) pixels[static_cast<size_t>((i / 8) * w + 88 + 8 * i + i % 8)] = 10;
  std::vector<kt::test::Rgb> palette(16, {0, 0, 0});
  palette[10] = {255, 255, 255};
  return kt::test::MakeBmp8(w, 8, pixels, palette);
}

struct SmallTextTest : SpriteTest {
  void SetUp() override {
    // The archive has to exist before the base SetUp, which starts the sprite system and loads the
    // font.
    folder.Write("grpdata.pac", kt::test::PackWriter().AddEntry("dmoji.bmp", SmallFontPicture()).Build());
    SpriteTest::SetUp();
  }
  // The glyph index drawn in each 6-pixel cell of the first row of cells, -1 for none.
  std::vector<int> Glyphs(const std::vector<uint16_t>& pixels, int cells, uint16_t ink) const {
    std::vector<int> out;
    for (int k = 0; k < cells; ++k) {
      // One inked pixel per glyph lets its place in the cell give the index back as y * 8 + x.
      // Cells are 6 wide, so this works only for indexes whose remainder modulo 8 is below 6.
      int found = -1;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x)
          if (pixels[static_cast<size_t>(y + 4) * 64 + 2 + 6 * k + x] == ink) found = y * 8 + x;
      out.push_back(found);
    }
    return out;
  }
};

TEST_F(SmallTextTest, InitAnswersWhetherTheFontLoaded) {
  EXPECT_EQ(kt::SPR_InitSpriteSystem(1, "grpdata.pac", kt::BackBuffer), 1);
  EXPECT_EQ(kt::SPR_InitSpriteSystem(1, "other.pac", kt::BackBuffer), 0);
  EXPECT_EQ(kt::SPR_InitSpriteSystem(0, nullptr, kt::BackBuffer), 0);
  std::vector<uint16_t> pixels(64 * 16, 0);
  // The failed load must not leave the earlier font in use, so nothing is drawn.
  kt::SPR_DrawSmallText(pixels.data(), 2, 4, 64, 16, "AB");
  EXPECT_EQ(pixels, std::vector<uint16_t>(64 * 16, 0));
  folder.Write("grp/DMOJI.BMP", SmallFontPicture());
  EXPECT_EQ(kt::SPR_InitSpriteSystem(0, nullptr, kt::BackBuffer), 1);
}

TEST_F(SmallTextTest, MixedCaseIsDrawnInCapitalsEverySixPixels) {
  std::vector<uint16_t> pixels(64 * 16, 0);
  const uint16_t white = kt::MakeColor(255, 255, 255);
  kt::SPR_DrawSmallText(pixels.data(), 2, 4, 64, 16, "A%c%d", 'b', 1);
  // The index is the character code less 32: 'A' gives 65 - 32 = 33, 'b' becomes 'B' and gives 34,
  // '1' gives 17.
  EXPECT_EQ(Glyphs(pixels, 4, white), (std::vector<int>{33, 34, 17, -1}));

  std::vector<uint16_t> red(64 * 16, 0);
  kt::SPR_DrawSmallTextColor(red.data(), 2, 4, 64, 16, 0xF800, "%s", "Z\x01");
  EXPECT_EQ(Glyphs(red, 2, 0xF800), (std::vector<int>{58, -1}));
  // A colour given for one draw must not stay behind in the shared palette.
  EXPECT_EQ(kt::SmallFont.palette[10], white);
}

}  // namespace
