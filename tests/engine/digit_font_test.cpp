/*
 * Checks which glyphs the number drawing puts where, and how the digit palette follows the chosen
 * colour. The font picture made here marks each glyph with one pixel of its own colour, so Drawn
 * can turn a row of the screen into text such as "5:1 15:2". The fixture sets up the display,
 * loads the font from a pack, saves its palette and prepares an empty screen. The saved palette
 * matters because choosing a colour overwrites the entries that large digits are drawn with. Font,
 * style and layout are shared state, so the tests set them before they draw.
 */
#include "engine/digit_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/temp_folder.h"

namespace {

// "Hdigit.bmp", 300x32: each glyph marks only its top-left pixel, with an index that names it.
constexpr int kSuffixMark = 26;
struct Mark {
  int x, y, index;
  const char* name;
};
// The marks use indices 26 to 30, after the large digits at 16 to 25, so no two glyphs share a
// colour.
const std::vector<Mark> kExtraMarks = {
    {144, 0, kSuffixMark, "S"}, {120, 0, 27, "E1"}, {192, 0, 28, "E3"}, {100, 20, 29, "E10"}, {170, 20, 30, "E15"}};

kt::test::Bytes DigitPicture() {
  // Index 0 fills the space around the marks. The expected strings list marks alone, so drawing
  // has to skip this index.
  std::vector<uint8_t> pixels(300 * 32, 0);
  for (int d = 0; d < 10; ++d) {
    pixels[12 * d] = static_cast<uint8_t>(16 + d);            // large digit d
    pixels[20 * 300 + 10 * d] = static_cast<uint8_t>(1 + d);  // small digit d
  }
  for (const Mark& m : kExtraMarks) pixels[m.y * 300 + m.x] = static_cast<uint8_t>(m.index);
  // The low five bits of an index go into red and the high three into green, so all 256 colours
  // stay distinct in 16 bits. The constant blue keeps them from being 0, which Drawn takes as
  // empty.
  std::vector<kt::test::Rgb> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<uint8_t>((i & 31) << 3), static_cast<uint8_t>(((i >> 5) & 7) << 5), 0x80};
  return kt::test::MakeBmp8(300, 32, pixels, palette);
}

struct DigitFontTest : ::testing::Test {
  kt::test::TempGameFolder folder;
  kt::ImageRecord screen = {};
  std::vector<uint16_t> stored;  // the palette as loaded

  void SetUp() override {
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
    folder.Write("grpdata.pac", kt::test::PackWriter().AddEntry("Hdigit.bmp", DigitPicture()).Build());
    ASSERT_EQ(kt::LoadDigitFont(), 1);
    // Saved before a test changes the colour, since Drawn identifies glyphs by the colours as
    // loaded.
    stored.assign(kt::DigitFont.picture.palette, kt::DigitFont.picture.palette + 256);
    kt::AllocImage16(200, 40, &screen);
  }
  void TearDown() override {
    kt::FreeImage(&screen);
    kt::FreeDigitFont();
    kt::ReleaseDisplay();
  }

  // The glyphs drawn on row y, as "x:name" from left to right.
  std::string Drawn(int y) const {
    std::string out;
    const uint16_t* row = kt::Pixels16(screen) + y * screen.width;
    for (int x = 0; x < screen.width; ++x) {
      if (!row[x]) continue;
      // A pixel of an unknown colour stays "?" and makes the comparison fail instead of being
      // dropped.
      std::string name = "?";
      for (int d = 0; d < 10; ++d) {
        if (row[x] == stored[16 + d]) name = std::to_string(d);
        if (row[x] == stored[1 + d]) name = "s" + std::to_string(d);
      }
      for (const Mark& m : kExtraMarks)
        if (row[x] == stored[m.index]) name = m.name;
      out += (out.empty() ? "" : " ") + std::to_string(x) + ":" + name;
    }
    return out;
  }
};

TEST_F(DigitFontTest, LoadingResetsTheStyleWithoutTouchingTheColours) {
  // Moves the settings away from their defaults first, so the values checked below must come from
  // loading. Colour 5 also overwrites entries that the reload has to restore.
  kt::SetNumberStyle(20, 3, 1, 5);
  ASSERT_EQ(kt::LoadDigitFont(), 1);
  EXPECT_EQ(kt::DigitFont.advance, 10);
  EXPECT_EQ(kt::DigitFont.digitCount, 8);
  EXPECT_EQ(kt::DigitFont.alignment, 0);
  EXPECT_EQ(kt::DigitFont.colour, 0);
  EXPECT_EQ(std::vector<uint16_t>(kt::DigitFont.picture.palette, kt::DigitFont.picture.palette + 256), stored);
}

struct NumberCase {
  int advance, count, alignment, style, value;
  const char* expected;
};

TEST_F(DigitFontTest, NumbersByAlignmentDigitCountAndStyle) {
  // Alignment 0 puts the last digit in the last cell: with 8 cells of 10 from x = 5 that is 5 + 7
  // * 10 = 75. Alignment 1 starts at x. Too long a value keeps its low digits. Styles 0 and 1 draw
  // large digits, 3 and 4 pad them with zeros, 2 and 5 draw small ones, 5 with padding; 1 and 4
  // add the suffix. A count of 12 draws as 10 cells.
  const std::vector<NumberCase> cases = {
      {10, 8, 0, 0, 1234, "45:1 55:2 65:3 75:4"},
      {10, 8, 1, 0, 1234, "5:1 15:2 25:3 35:4"},
      {10, 8, 0, 0, 0, "75:0"},
      {10, 8, 1, 0, 0, "5:0"},
      {10, 8, 1, 1, 0, "5:0 15:S"},
      {10, 8, 0, 1, 7, "75:7 85:S"},
      {10, 8, 0, 0, 123456789, "5:2 15:3 25:4 35:5 45:6 55:7 65:8 75:9"},
      // Shown digits that are all 0 of a value that is not 0 draw nothing; the suffix keeps its place.
      {10, 8, 0, 0, 100000000, ""},
      {10, 8, 1, 0, 100000000, ""},
      {10, 8, 0, 1, 100000000, "85:S"},
      {10, 8, 1, 1, 100000000, "5:S"},
      {10, 3, 0, 5, 5000, "5:s0 15:s0 25:s0"},
      {10, 8, 0, 0, -5, "75:0"},
      {10, 4, 1, 3, 42, "5:0 15:0 25:4 35:2"},
      {10, 4, 0, 4, 42, "5:0 15:0 25:4 35:2 45:S"},
      {10, 3, 1, 5, 7, "5:s0 15:s0 25:s7"},
      {10, 3, 0, 2, 5, "25:s5"},
      {10, 3, 1, 2, 50, "5:s5 15:s0"},
      {14, 3, 0, 0, 99, "19:9 33:9"},
      {4, 3, 0, 0, 99, "15:9 25:9"},
      {10, 12, 0, 0, 1234567890, "5:1 15:2 25:3 35:4 45:5 55:6 65:7 75:8 85:9 95:0"},
      {10, 0, 0, 4, 55, "5:S"},
      {10, 0, 0, 0, 55, ""},
      {10, 8, 0, -1, 0, "5:E1"},
      {10, 8, 0, -3, 0, "5:E3"},
      {10, 8, 0, -10, 0, "5:E10"},
      {10, 8, 0, -15, 0, "5:E15"},
      {10, 8, 0, -9, 0, ""},
      {10, 8, 0, -16, 0, ""},
      {10, 8, 0, 6, 1, ""},
  };
  for (const NumberCase& c : cases) {
    // Drawing adds to what is on the screen, so marks of the previous case have to go first.
    std::fill_n(kt::Pixels16(screen), 200 * 40, 0);
    kt::SetNumberLayout(0, 0, c.alignment);
    kt::SetNumberStyle(c.advance, c.count, 1 - c.alignment, 0);  // keeps the alignment
    kt::DrawNumber(&screen, 5, 3, c.value, c.style);
    EXPECT_EQ(Drawn(3), c.expected) << c.count << " digits, alignment " << c.alignment << ", style " << c.style
                                    << ", value " << c.value;
  }
  std::fill_n(kt::Pixels16(screen), 200 * 40, 0);
  // Here an advance of 4 is used as given, at 5, 9 and 13. The case above that passes 4 to
  // SetNumberStyle draws its digits 10 apart.
  kt::SetNumberLayout(4, 3, 1);
  kt::DrawNumber(&screen, 5, 3, 123, 0);
  EXPECT_EQ(Drawn(3), "5:1 9:2 13:3");
}

TEST_F(DigitFontTest, NumbersAreClippedToTheirPicture) {
  kt::SetNumberLayout(10, 8, 1);
  kt::SetNumberStyle(10, 8, 1, 0);
  // Digits would stand at 185, 195, 205 and so on. The screen is 200 wide, so the first two marks
  // remain and the others must not run into the next row.
  kt::DrawNumber(&screen, 185, 30, 12345678, 4);
  kt::DrawNumber(&screen, -15, -2, 12, 0);
  EXPECT_EQ(Drawn(30), "185:1 195:2");
}

TEST_F(DigitFontTest, ColourSelectionCopiesItsGradient) {
  uint16_t* palette = kt::DigitFont.picture.palette;
  // Large digits are drawn with entries 16 to 31. Colour c has its gradient at (c + 2) * 16, so
  // colour 3 copies entries 80 to 95.
  auto ink = [&] { return std::vector<uint16_t>(palette + 16, palette + 32); };
  auto gradient = [&](int c) { return std::vector<uint16_t>(palette + (c + 2) * 16, palette + (c + 3) * 16); };
  kt::SetNumberStyle(10, 8, 0, 3);
  EXPECT_EQ(ink(), gradient(3));
  const std::vector<uint16_t> three = ink();
  palette[80] = 0x1234;
  kt::SetNumberStyle(10, 8, 0, 3);
  // Choosing colour 3 again does not copy again, so the changed entry 80 does not reach the ink.
  EXPECT_EQ(ink(), three);

  kt::MakeCustomNumberColour(0, 0, 0, 255, 255, 255);
  kt::SetNumberStyle(10, 8, 0, 7);
  EXPECT_EQ(ink(), gradient(7));
  EXPECT_EQ(palette[144], 0);
  // Halfway through the 16 entries the channel is 255 * 8 / 16, rounded down to 127.
  EXPECT_EQ(palette[144 + 8], kt::MakeColor(127, 127, 127));
  kt::SetCustomColour(255, 0, 0, 255, 0, 0);
  // The new gradient is stored, but the ink still starts with the old black. Colour 7 is copied
  // again on the next choice even though it is already selected.
  EXPECT_EQ(palette[16], kt::MakeColor(0, 0, 0));
  kt::SetNumberStyle(10, 8, 0, 7);
  EXPECT_EQ(palette[16], kt::MakeColor(255, 0, 0));

  // Colour 14 would need entries 256 to 271, past the palette. It and -1 leave both the colour and
  // the ink as they were.
  kt::SetNumberStyle(10, 8, 0, 14);
  kt::SetNumberStyle(10, 8, 0, -1);
  EXPECT_EQ(kt::DigitFont.colour, 7);
  EXPECT_EQ(palette[16], kt::MakeColor(255, 0, 0));
}

// The palette has room for gradients up to colour 13, whose last entry is 255.
TEST_F(DigitFontTest, ColoursAboveTheCustomOneCopyTheirGradients) {
  uint16_t* palette = kt::DigitFont.picture.palette;
  // Distinct values show exactly which entries were copied.
  for (int i = 160; i < 256; ++i) palette[i] = static_cast<uint16_t>(0x100 + i);
  for (int c : {8, 11, 12, 13}) {
    SCOPED_TRACE(c);
    kt::SetNumberStyle(10, 8, 0, c);
    EXPECT_EQ(kt::DigitFont.colour, c);
    EXPECT_EQ(std::vector<uint16_t>(palette + 16, palette + 32),
              std::vector<uint16_t>(palette + (c + 2) * 16, palette + (c + 3) * 16));
  }
  // Colour 13 was chosen last and copies entries 240 to 255, so the last ink entry holds the value
  // of entry 255.
  EXPECT_EQ(palette[31], 0x100 + 255);
}

}  // namespace
