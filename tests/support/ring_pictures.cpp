/*
 * Paints test pictures as 8-bit palette indices and wraps them as BMP files. The three Paint
 * functions draw through a Painter into a buffer the caller owns, so they can add their cells to a
 * larger sheet. The Bmp functions for the rings and life bars start from a buffer of zeros, call
 * the matching painter and pass the pixels to MakeBmp8 with RingTestPalette, whose layout HueIndex
 * relies on. BarFontBmp draws its glyphs directly and uses a small palette of its own.
 */
#include "tests/support/ring_pictures.h"

namespace kt::test {

namespace {

constexpr uint8_t kWhiteIndex = 15;
constexpr uint8_t kDarkIndex = 3;

// Wraps a hue of any sign into 0-239: -10 becomes 230, index 246. The largest index is 255, so the
// cast loses nothing.
uint8_t HueIndex(int hue) { return static_cast<uint8_t>(16 + ((hue % 240) + 240) % 240); }

struct Painter {
  std::vector<uint8_t>& pixels;
  int width, height;

  // Clips to the picture, so shapes may cross an edge. width is also the row length of the buffer.
  void Set(int x, int y, uint8_t index) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = index;
  }
  void Fill(int x, int y, int w, int h, uint8_t index) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, index);
  }
  void Frame(int x, int y, int w, int h, int t, uint8_t index) {
    Fill(x, y, w, t, index);
    Fill(x, y + h - t, w, t, index);
    Fill(x, y, t, h, index);
    Fill(x + w - t, y, t, h, index);
  }
};

}  // namespace

void PaintRingIcons(std::vector<uint8_t>& pixels, int width, int height) {
  Painter p{pixels, width, height};
  for (int row = 0; row < 4; ++row) {
    const bool lit = row % 2 == 1;
    // Action icons start 120 further round the hues. The steps of 22 give 0-88 and 120-208, so the
    // two rings share no hue.
    const bool action = row >= 2;
    for (int k = 0; k < 5; ++k) {
      const int x0 = 32 * k, y0 = 32 * row;
      // A disc of the icon's hue; the corners stay transparent.
      const uint8_t colour = HueIndex((action ? 120 : 0) + 22 * k);
      for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i) {
          // Doubled coordinates put the centre between pixels without fractions. In row 15, i = 0
          // gives 961 + 1, just outside, and i = 1 gives 841 + 1, inside.
          const int dx = 2 * i - 31, dy = 2 * j - 31;
          if (dx * dx + dy * dy <= 31 * 31) p.Set(x0 + i, y0 + j, colour);
        }
      if (lit) p.Frame(x0 + 6, y0 + 6, 20, 20, 2, kWhiteIndex);
      // The slot's mark: k + 1 bars, white on the command ring's icons, dark on the action ring's.
      for (int b = 0; b <= k; ++b) p.Fill(x0 + 9 + 3 * b, y0 + 11, 2, 10, action ? kDarkIndex : kWhiteIndex);
    }
  }
}

void PaintRingSheetParts(std::vector<uint8_t>& pixels, int width, int height) {
  Painter p{pixels, width, height};
  // Clears the cell first, so that whatever the sheet held there does not show inside the frame.
  p.Fill(200, 32, 36, 36, 0);
  p.Frame(200, 32, 36, 36, 3, HueIndex(40));
  // Drawn over the middle of the 3-pixel frame, leaving a line of hue on either side of the white.
  p.Frame(201, 33, 34, 34, 1, kWhiteIndex);
  p.Fill(240, 32, 16, 24, 0);
  // An arrow pointing down: a shaft and a head.
  p.Fill(245, 32, 6, 12, HueIndex(0));
  // The head narrows by one pixel a row, from 16 at x 240 to a white tip of 5 at x 245.
  for (int j = 0; j < 12; ++j) p.Fill(240 + j / 2, 44 + j, 16 - j, 1, j == 11 ? kWhiteIndex : HueIndex(0));
}

void PaintLifeBarCells(std::vector<uint8_t>& pixels, int width, int height) {
  Painter p{pixels, width, height};
  p.Fill(0, 0, 140, 32, 0);
  p.Frame(0, 0, 140, 32, 2, kWhiteIndex);
  // Two columns wide with a thickness of 1, so the frame is a solid divider. It is drawn after the
  // white border and covers it at both ends.
  p.Frame(36, 0, 2, 32, 1, 8);
  p.Fill(4, 32, 74, 17, HueIndex(80));   // HP bar
  p.Fill(4, 32, 74, 2, HueIndex(70));
  p.Fill(4, 52, 74, 17, HueIndex(0));    // HP drain
  p.Fill(4, 72, 75, 10, HueIndex(160));  // SP bar
  p.Fill(4, 84, 75, 10, HueIndex(40));   // SP drain
  // The eight plates fill rows 32 to 127, and their hues end at 235, short of wrapping.
  for (int c = 0; c < 8; ++c) {
    p.Fill(80, 32 + 12 * c, 40, 12, HueIndex(200 + 5 * c));
    for (int b = 0; b <= c; ++b) p.Fill(82 + 4 * b, 34 + 12 * c, 2, 8, kWhiteIndex);
  }
}

std::vector<Rgb> RingTestPalette() {
  std::vector<Rgb> palette(256);
  for (int i = 1; i < 16; ++i) {
    const auto v = static_cast<uint8_t>(i * 17);
    palette[i] = {v, v, v};
  }
  // Six bands of hues, each from one primary or secondary colour toward the next.
  const Rgb corners[7] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255},
                          {0, 0, 255}, {255, 0, 255}, {255, 0, 0}};
  for (int h = 0; h < 240; ++h) {
    // Hue 50 lies in band 1 with t = 10, a quarter of the way from yellow to green: (191, 255, 0).
    // The repeated red at the end of corners gives band 5 its second colour.
    const int band = h / 40, t = h % 40;
    const Rgb& a = corners[band];
    const Rgb& b = corners[band + 1];
    auto mix = [t](uint8_t u, uint8_t v) { return static_cast<uint8_t>((u * (40 - t) + v * t) / 40); };
    palette[16 + h] = {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
  }
  return palette;
}

Bytes RingIconsBmp() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kRingIconsWidth) * kRingIconsHeight, 0);
  PaintRingIcons(pixels, kRingIconsWidth, kRingIconsHeight);
  return MakeBmp8(kRingIconsWidth, kRingIconsHeight, pixels, RingTestPalette());
}

Bytes RingMenuSheetBmp(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0);
  PaintRingSheetParts(pixels, width, height);
  return MakeBmp8(width, height, pixels, RingTestPalette());
}

Bytes LifeBarSheetBmp(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0);
  PaintLifeBarCells(pixels, width, height);
  return MakeBmp8(width, height, pixels, RingTestPalette());
}

Bytes BarFontBmp() {
  const int glyphs = 65, w = 88 + 8 * glyphs;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * 8, 0);
  // Glyph 0, the space, stays blank. 'A' is glyph 33, 65 % 7 + 1 = 3 rows high, at x 352 to 356;
  // the other three columns separate it from the next.
  for (int i = 1; i < glyphs; ++i) {
    const int tall = (32 + i) % 7 + 1;
    for (int y = 8 - tall; y < 8; ++y)
      for (int x = 88 + 8 * i; x < 88 + 8 * i + 5; ++x) pixels[static_cast<size_t>(y) * w + x] = 10;
  }
  std::vector<Rgb> palette(16);
  palette[10] = {255, 255, 255};
  return MakeBmp8(w, 8, pixels, palette);
}

}  // namespace kt::test
