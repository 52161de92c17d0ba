/*
 * Draws a digit picture from rectangles and builds the palette that colours it. Every shape ends
 * in Ink, which picks the palette index from the row within the glyph, so a glyph's parts share
 * one vertical gradient. NumberFontBmp places the shapes and NumberFontPalette supplies the
 * colours, and the two must agree that ink is 16 to 31.
 */
#include "tests/support/number_font_writer.h"

#include <cstdint>
#include <vector>

namespace kt::test {

namespace {

constexpr int kWidth = 300, kHeight = 32;

struct Glyphs {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight, 0);
  // Ink at (x, y) in a glyph of height h whose top is y0: the gradient runs down the glyph.
  void Ink(int x, int y, int y0, int h) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    // The top row gets 16 and the bottom row 31; row 10 of a 20-row glyph gets 16 + 150 / 19 = 23.
    // h must be at least 2, or this divides by zero.
    pixels[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(16 + 15 * (y - y0) / (h - 1));
  }
  // y0 and glyphH describe the whole glyph, not the bar, and serve only the shading.
  void Bar(int x, int y, int w, int h, int y0, int glyphH) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Ink(i, j, y0, glyphH);
  }
  // Segments: bit 0 top, 1 upper left, 2 upper right, 3 middle, 4 lower left, 5 lower right, 6 bottom.
  void Digit(int x0, int y0, int w, int h, int d) {
    static const uint8_t segments[10] = {0x77, 0x24, 0x5D, 0x6D, 0x2E, 0x6B, 0x7B, 0x25, 0x7F, 0x6F};
    // d must be 0 to 9, as it indexes the table directly.
    const uint8_t s = segments[d];
    // The middle bar starts here: row 9 of 20, or row 5 of 12. The upper and lower side bars both
    // cover its two rows, so the strokes join. The last column of the cell stays empty and keeps
    // digits apart.
    const int mid = (h - 2) / 2;
    if (s & 0x01) Bar(x0 + 1, y0, w - 3, 2, y0, h);
    if (s & 0x02) Bar(x0, y0, 2, mid + 2, y0, h);
    if (s & 0x04) Bar(x0 + w - 3, y0, 2, mid + 2, y0, h);
    if (s & 0x08) Bar(x0 + 1, y0 + mid, w - 3, 2, y0, h);
    if (s & 0x10) Bar(x0, y0 + mid, 2, h - mid, y0, h);
    if (s & 0x20) Bar(x0 + w - 3, y0 + mid, 2, h - mid, y0, h);
    if (s & 0x40) Bar(x0 + 1, y0 + h - 2, w - 3, 2, y0, h);
  }
  // The box lies one pixel inside its cell, so frames in adjoining cells do not touch.
  void Frame(int x0, int y0, int w, int h) {
    Bar(x0 + 1, y0 + 1, w - 2, 1, y0, h);
    Bar(x0 + 1, y0 + h - 2, w - 2, 1, y0, h);
    Bar(x0 + 1, y0 + 1, 1, h - 2, y0, h);
    Bar(x0 + w - 2, y0 + 1, 1, h - 2, y0, h);
  }
};

}  // namespace

std::vector<Rgb> NumberFontPalette() {
  std::vector<Rgb> palette(256);
  const Rgb ends[14][2] = {{{255, 255, 255}, {128, 128, 128}}, {{255, 255, 0}, {160, 64, 0}},
                           {{255, 96, 96}, {128, 0, 0}},       {{96, 255, 96}, {0, 96, 0}},
                           {{96, 160, 255}, {0, 0, 128}},      {{255, 160, 255}, {96, 0, 96}},
                           {{160, 255, 255}, {0, 96, 96}},     {{240, 0, 240}, {255, 255, 255}},
                           {{255, 128, 0}, {96, 32, 0}},       {{255, 255, 160}, {96, 96, 0}},
                           {{255, 200, 96}, {160, 96, 0}},     {{192, 128, 255}, {48, 0, 96}},
                           {{128, 255, 192}, {0, 80, 48}},     {{255, 96, 192}, {80, 0, 48}}};
  // Step 0 gives a and step 15 gives b exactly; from 255 to 128, step 5 gives 3190 / 15 = 212.
  auto mix = [](uint8_t a, uint8_t b, int i) { return static_cast<uint8_t>((a * (15 - i) + b * i) / 15); };
  for (int c = 0; c < 14; ++c)
    for (int i = 0; i < 16; ++i)
      palette[(c + 2) * 16 + i] = {mix(ends[c][0].r, ends[c][1].r, i), mix(ends[c][0].g, ends[c][1].g, i),
                                   mix(ends[c][0].b, ends[c][1].b, i)};
  // Has to follow the loop, which fills entries 32 to 47 that are copied here.
  for (int i = 0; i < 16; ++i) palette[16 + i] = palette[32 + i];  // the ink starts as colour 0
  return palette;
}

Bytes NumberFontBmp() {
  Glyphs g;
  for (int d = 0; d < 10; ++d) {
    g.Digit(12 * d, 0, 12, 20, d);
    g.Digit(10 * d, 20, 10, 12, d);
  }
  // The slash leans left going down, from x = 107 in its top row to 101 in its bottom row.
  for (int y = 0; y < 12; ++y) g.Bar(107 - y * 6 / 11, 20 + y, 2, 1, 20, 12);  // slash
  g.Bar(137, 5, 2, 2, 0, 20);                                                  // colon
  g.Bar(137, 13, 2, 2, 0, 20);
  // Rows 9 and 10, level with the middle bar of the large digits.
  g.Bar(267, 9, 18, 2, 0, 20);  // dash
  // Pairs of x and width. The cells at 132 and 264 are left out because the colon and the dash are
  // drawn there.
  const int large[][2] = {{120, 12}, {144, 24}, {168, 24}, {192, 48}, {240, 12}, {252, 12}, {288, 12}};
  for (const auto& e : large) g.Frame(e[0], 0, e[1], 20);
  const int small[][2] = {{110, 20}, {130, 10}, {140, 10}, {150, 20}, {170, 10}};
  for (const auto& e : small) g.Frame(e[0], 20, e[1], 12);

  return MakeBmp8(kWidth, kHeight, g.pixels, NumberFontPalette());
}

}  // namespace kt::test
