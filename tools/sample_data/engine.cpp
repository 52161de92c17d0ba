// The engine's pictures: the cursors, the digit and debug fonts, the countdown marks, particles,
// the key-wait cursor, the window skins, and the animations the start-up loads.
#include "tools/sample_data/engine.h"

#include <cmath>
#include <utility>

#include "tests/support/msa_writer.h"
#include "tests/support/number_font_writer.h"

namespace kt::sample {

namespace {

// The cursor picture: 24 x 24 frames (walking and running arrows by direction, pointers, marks).
Canvas CursorPicture() {
  Canvas c(288, 240);
  for (int d = 0; d < 8; ++d)
    for (int k = 0; k < 6; ++k) {
      Arrow(c, 24 * k, 24 * d, d, k, Hue(d * 30));
      Arrow(c, 144 + 24 * k, 24 * d, d, k, Hue(d * 30 + 120));
    }
  auto pointer = [&](int x0, int y0, uint8_t index) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x <= y / 2 + y / 4 && x < 12; ++x) c.Set(x0 + 4 + x, y0 + 4 + y, index);
  };
  for (int k = 0; k < 8; ++k) pointer(96 + 24 * k, 192, Hue(k * 30));
  for (int k = 0; k < 4; ++k) pointer(24 * k, 216, k % 2 ? kWhite : Hue(80));
  for (int k = 0; k < 3; ++k) {  // targeting marks: a ring with a cross
    int x0 = k == 2 ? 144 : 96 + 24 * k;
    for (int a = 0; a < 360; a += 3)
      c.Set(x0 + 12 + static_cast<int>(9 * std::cos(a * M_PI / 180)),
            216 + 12 + static_cast<int>(9 * std::sin(a * M_PI / 180)), Hue(k * 60));
    c.Fill(x0 + 11, 216 + 2, 2, 20, kWhite);
    c.Fill(x0 + 2, 216 + 11, 20, 2, kWhite);
  }
  return c;
}

// "Hdigit.bmp": large 12 x 20 digits in row 0, small 10 x 12 ones in row 20, the signs after
// them; the glyph pixels use indices 16-31 from top to bottom of the glyph, and indices
// (c + 2) x 16 .. + 15 hold the gradient of number colour c (0-13). The glyphs stand 19 and 11
// rows tall and 11 and 7 wide, the column and row after each holding their shadow. The shops
// draw the small digits 8 pixels apart, so they keep to the first 8 columns of their cells.
Bytes DigitPicture() {
  Canvas c(300, 32);
  for (int d = 0; d < 10; ++d) {
    SevenSegments(c, 12 * d, 0, 12, 19, d, 2);
    SevenSegments(c, 10 * d, 20, 8, 11, d, 2);
  }
  auto large = [](int y) { return static_cast<uint8_t>(16 + 15 * y / 18); };
  auto small = [](int y) { return static_cast<uint8_t>(16 + 15 * y / 10); };
  // The large signs: a word's letters 12 pixels apart.
  const struct {
    int x;
    const char* text;
  } words[] = {{120, "+"}, {132, ":"}, {145, "G"}, {168, "%"}, {192, "TIME"}, {240, "-"}, {252, "."}, {288, "X"}};
  for (const auto& w : words)
    for (int k = 0; w.text[k]; ++k) Glyph(c, w.x + 12 * k, 0, w.text[k], 2, 19, large);
  for (int y = 8; y < 11; ++y) c.Fill(265, y, 20, 1, large(y));  // the long dash
  // The small signs: the slash steep enough to keep clear of the digits on both sides (the
  // character pages draw it 7 pixels after the value's last digit and the maximum 9 pixels after
  // it, so it and its shadow keep to columns 3-8 of its cell), the brackets at the right of their
  // cells (the digits before the closing one run into its left).
  for (int y = 0; y < 11; ++y) c.Fill(100 + 6 - y * 3 / 10, 20 + y, 2, 1, small(y));
  Glyph(c, 111, 20, 'L', 1, 11, small);
  Glyph(c, 117, 20, 'V', 1, 11, small);
  Glyph(c, 133, 20, '(', 1, 11, small);
  Glyph(c, 144, 20, ')', 1, 11, small);
  Glyph(c, 151, 20, 'E', 1, 11, small);
  Glyph(c, 157, 20, 'X', 1, 11, small);
  Glyph(c, 170, 20, '+', 1, 11, small);
  DropShadow(c, 0, 0, 300, 20);
  DropShadow(c, 0, 20, 300, 12);
  return c.Bmp(kt::test::NumberFontPalette());
}

// "daeth321.bmp": the countdown marks over the walking members, 24 x 24 frames side by side for
// the status values 15-18, a digit 3 to 0 on a disc around the transparent index 0.
Canvas StatusMarkSheet() {
  Canvas c(96, 24);
  for (int f = 0; f < 4; ++f) {
    c.Disc(24 * f + 12, 12, 11, Hue(120 + 30 * f));
    c.Fill(24 * f + 6, 3, 12, 18, kWhite);
    SevenSegments(c, 24 * f + 7, 4, 10, 16, 3 - f, 2);
  }
  return c;
}

// "dmoji.bmp": 8 x 8 glyphs in one row from x = 88, glyph i for the character 32 + i (the space
// to the back quote); palette entry 10 is the text colour. Each glyph is 5 x 7 from column 1 of
// its cell, edged in black at its left, its right and below, so that the life bars' white numbers
// read over a bright field as over a dark one.
Bytes DebugFontPicture() {
  const int glyphs = 65;
  Canvas c(88 + 8 * glyphs, 8);
  for (int i = 0; i < glyphs; ++i) Glyph(c, 88 + 8 * i + 1, 0, static_cast<char>(' ' + i), 1, 7, [](int) { return uint8_t{10}; });
  for (int y = 0; y < 8; ++y)
    for (int x = 88; x < c.width; ++x) {
      if (c.pixels[static_cast<size_t>(y) * c.width + x] != 10) continue;
      for (int dy = 0; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int ex = x + dx, ey = y + dy;
          if (ey >= 8 || ex < 88 || ex >= c.width) continue;
          uint8_t& edge = c.pixels[static_cast<size_t>(ey) * c.width + ex];
          if (edge == 0) edge = kShadow;
        }
    }
  std::vector<Rgb> palette(16);
  palette[10] = {255, 255, 255};
  return c.Bmp(palette);
}

// "win.bmp": the window skin, eight 8 x 8 tiles of a 24 x 24 frame.
Canvas WindowSkin() {
  Canvas c(24, 24);
  c.Frame(0, 0, 24, 24, kWhite);
  c.Frame(1, 1, 22, 22, 10);
  c.Frame(2, 2, 20, 20, Hue(150));
  c.Fill(3, 3, 18, 18, 0);
  for (int k = 0; k < 4; ++k) c.Disc(k % 2 ? 19 : 4, k / 2 ? 19 : 4, 2, Hue(40));
  return c;
}

// "Botan.bmp": the key-wait cursor, two 20 x 20 frames.
Canvas KeyWaitCursor() {
  Canvas c(40, 20);
  for (int f = 0; f < 2; ++f)
    for (int y = 0; y < 12; ++y) c.Fill(20 * f + 4 + y / 2, 4 + y + f * 2, 12 - y, 1, f ? kWhite : Hue(40));
  return c;
}

// Emotion mark a (0-10) bobs over two cells while it loops; a + 11 closes it: a last cell, then
// the empty pattern 8 held.
std::vector<std::vector<kt::test::MsaCommandDef>> EmotionMarks() {
  using namespace kt::test;
  std::vector<std::vector<MsaCommandDef>> animes;
  for (int a = 0; a < 11; ++a) animes.push_back(Commands(2 * (a % 4), 2, Play::Loop, 8));
  for (int a = 0; a < 11; ++a) animes.push_back({MsaShow(2 * (a % 4) + 1, 6), MsaShow(8, 4), MsaStop(0xFFFF)});
  return animes;
}

}  // namespace

void AddSystemPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("dmoji.bmp", DebugFontPicture());
  pack.AddEntry("point.bmp", CursorPicture().Bmp(palette));
  pack.AddEntry("Hdigit.bmp", DigitPicture());
  pack.AddEntry("daeth321.bmp", StatusMarkSheet().Bmp(palette));
}

void AddWindowPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("Botan.bmp", KeyWaitCursor().Bmp(palette));
  pack.AddEntry("win.bmp", WindowSkin().Bmp(palette));
  pack.AddEntry("win01.bmp", Backdrop(544, 132, 150).Bmp(palette));
}

// The start-up's animations with their pictures; they keep to the graphic runs of their slots: "System.msa" at most 312 parts, "bs.msa" 264.
void AddStartUpAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  struct File {
    const char* name;
    CellSheet sheet;
    std::vector<std::vector<kt::test::MsaCommandDef>> animes;
  };
  const CellSheet menu = {"System_i.bmp", 32, 32, 8, 2}, status = {"bs_i.bmp", 16, 16, 8, 4}, mark = {"Evmark_i.bmp", 16, 16, 8, 1},
                  member = {"char00_i.bmp", 32, 48, 8, 6};
  const File files[] = {
      {"System.msa", menu, Run(8, 2, Play::Loop)},
      {"bs.msa", status, Run(16, 2, Play::Loop)},
      // Standing and walking by direction, then hurt and down.
      {"char0000.msa", member, Join(Run(16, 2, Play::Loop), HurtPoses())},
      {"char000b.msa", member, Run(16, 2, Play::Loop)},
      {"char0001.msa", member, WithHitTags(Run(24, 2, Play::Once))},
  };
  for (const File& f : files) pack.AddEntry(f.name, Animation(f.sheet, f.animes));
  pack.AddEntry("Evmark.msa", Animation(mark, EmotionMarks(), {{}}));
  // each sheet's hue 37 on from the one before (the common marks' hue 74 left out); the two after
  // the status icons belong to the chests and the trap switches, which have pictures of their own
  const std::pair<const CellSheet*, int> sheets[] = {{&menu, 37}, {&status, 111}, {&mark, 222}, {&member, 259}};
  for (const auto& [sheet, hue] : sheets)
    pack.AddEntry(sheet->image, SpriteSheet(sheet->w, sheet->h, sheet->columns, sheet->rows, hue).Bmp(palette));
}

}  // namespace kt::sample
