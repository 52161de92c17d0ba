/*
 * Draws small indexed pictures in code and encodes them as 8-bit BMPs, and builds the animations
 * that play the hit bursts. Each picture starts as a Sheet filled with index 0, is painted with
 * palette indices and goes to MakeBmp8 with the one shared palette. The drawing code and
 * CombatPalette must therefore agree on what each index range holds.
 */
#include "tests/support/combat_writer.h"

#include <cstdint>

#include "tests/support/msa_writer.h"

namespace kt::test {

namespace {

constexpr int kLabelColour = 160;  // + label number

struct Sheet {
  int width, height;
  std::vector<uint8_t> pixels;
  Sheet(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  // Points outside the sheet are dropped, so shapes may overhang its edges.
  void Set(int x, int y, int index) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(index);
  }
  void Fill(int x, int y, int w, int h, int index) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, index);
  }
  void Box(int x, int y, int w, int h, int border, int inside) {
    Fill(x, y, w, h, border);
    Fill(x + 2, y + 2, w - 4, h - 4, inside);
  }
};

// 3 x 5 figures, one row of three bits each (bit 2 the left column).
constexpr uint8_t kFigures[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Each set bit becomes a scale x scale block. Rows take indices 16, 19, 22, 25 and 28, so a figure
// darkens downwards and stays inside the gradient.
void Figure(Sheet& s, int x0, int y0, int digit, int scale) {
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 3; ++col)
      if (kFigures[digit][row] & (4 >> col)) s.Fill(x0 + col * scale, y0 + row * scale, scale, scale, 16 + row * 3);
}

}  // namespace

std::vector<Rgb> CombatPalette() {
  std::vector<Rgb> p(256);
  for (int i = 1; i < 16; ++i) p[i] = {uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17)};
  for (int i = 0; i < 16; ++i) {
    const uint8_t v = static_cast<uint8_t>(255 - i * 8);
    p[16 + i] = {v, v, v};
    p[32 + i] = {v, v, v};  // colour 0
  }
  const Rgb labels[] = {{255, 220, 40}, {40, 200, 255}, {255, 200, 0}, {230, 60, 60}, {200, 200, 200}, {160, 40, 220}};
  // Two entries for each label: the full colour at 160 + 2k for the border, a third of it at 161 +
  // 2k for the inside. Label 0 has 255, 220, 40 and then 85, 73, 13.
  for (int k = 0; k < 6; ++k) {
    p[kLabelColour + 2 * k] = labels[k];
    p[kLabelColour + 2 * k + 1] = {uint8_t(labels[k].r / 3), uint8_t(labels[k].g / 3), uint8_t(labels[k].b / 3)};
  }
  for (int i = 0; i < 40; ++i) p[200 + i] = {255, uint8_t(255 - i * 5), uint8_t(i * 3)};  // hit bursts
  return p;
}

Bytes BattleIconsBmp() {
  Sheet s(80, 48);
  struct Region {
    int x, y, w, h;
  };
  const Region regions[] = {{0, 0, 48, 16}, {48, 0, 16, 16}, {64, 0, 16, 16},
                            {0, 16, 36, 16}, {48, 16, 32, 16}, {0, 32, 60, 16}};
  // The order of regions must match the labels in CombatPalette, because k picks both.
  for (int k = 0; k < 6; ++k) {
    const Region& r = regions[k];
    s.Box(r.x, r.y, r.w, r.h, kLabelColour + 2 * k, kLabelColour + 2 * k + 1);
  }
  // A cross in the miss mark, an up arrow in the level-up label.
  for (int i = 0; i < 10; ++i) {
    s.Set(59 + i, 19 + i, kLabelColour + 8);
    s.Set(68 - i, 19 + i, kLabelColour + 8);
  }
  // Rows widen from 1 to 11 pixels around column 24, which makes the arrow's head point up.
  for (int i = 0; i < 6; ++i) s.Fill(24 - i, 3 + i, 2 * i + 1, 1, kLabelColour);
  return MakeBmp8(80, 48, s.pixels, CombatPalette());
}

Bytes DigitsBmp() {
  Sheet s(300, 32);
  for (int d = 0; d < 10; ++d) {
    Figure(s, 12 * d, 0, d, 3);
    Figure(s, 10 * d, 20, d, 2);
  }
  return MakeBmp8(300, 32, s.pixels, CombatPalette());
}

Bytes HitEffectSheetBmp() {
  Sheet s(256, 32);
  for (int f = 0; f < 8; ++f) {
    // The radius grows from 3 to 17. At 17 the disc is taller than the 32-pixel sheet, and Set
    // cuts off the excess.
    const int r = 3 + f * 2;
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x) {
        // Squared distance from the centre. Frames 4 to 7 leave out the middle and become rings 4
        // pixels thick. The divisor r * r + 1 keeps the index at 238 or less, within the burst
        // colours.
        const int d = x * x + y * y;
        if (d > r * r || (f > 3 && d < (r - 4) * (r - 4))) continue;
        s.Set(32 * f + 16 + x, 16 + y, 200 + (d * 39) / (r * r + 1));
      }
  }
  return MakeBmp8(256, 32, s.pixels, CombatPalette());
}

Bytes HitEffectMsa(int e, int ticks) {
  MsaWriter w;
  w.AddImage("bhit_i.bmp");
  for (int f = 0; f < 8; ++f) w.AddPattern({MsaPart(32, 32, 16, 16, 32 * f)});
  std::vector<MsaCommandDef> commands;
  // From 4 to 8 frames, repeating every five numbers: e = 4 gives 8, e = 5 gives 4 again.
  const int frames = 4 + e % 5;
  for (int f = 0; f < frames; ++f) commands.push_back(MsaShow(f % 8, ticks));
  w.AddAnime(commands);
  return w.Build();
}

}  // namespace kt::test
