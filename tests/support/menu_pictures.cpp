/*
 * Paints test pictures as blocks of flat palette indices on a background of index 0. Each function
 * fills a Paint of fixed layout and converts it with the ring test palette.
 */
#include "tests/support/menu_pictures.h"

#include "tests/support/ring_pictures.h"

namespace kt::test {

namespace {

struct Paint {
  int width, height;
  std::vector<uint8_t> pixels;
  Paint(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  // Clips at the right and bottom edges only, so x and y must not be negative.
  void Fill(int x, int y, int w, int h, uint8_t index) {
    for (int j = y; j < y + h && j < height; ++j)
      for (int i = x; i < x + w && i < width; ++i) pixels[static_cast<size_t>(j) * width + i] = index;
  }
  // A cell with a one-pixel darker rim, so neighbouring copies of a tile stay apart.
  void Cell(int x, int y, int w, int h, uint8_t index) {
    // The body goes first because the rim, the top and bottom rows in index 2, is painted over it.
    Fill(x, y, w, h, index);
    Fill(x, y, w, 1, 2);
    Fill(x, y + h - 1, w, 1, 2);
  }
  Bytes Bmp() const { return MakeBmp8(width, height, pixels, RingTestPalette()); }
};

}  // namespace

Bytes PanelMenuSheetBmp() {
  Paint p(256, 208);
  // The ring parts come first, so the tiles below win wherever they overlap. The frame's middle
  // cell at (8, 152) gets no tile of its own.
  PaintRingSheetParts(p.pixels, p.width, p.height);
  p.Fill(0, 144, 8, 8, kTileTopLeft);
  p.Fill(8, 144, 8, 8, kTileTop);
  p.Fill(16, 144, 8, 8, kTileTopRight);
  p.Fill(0, 152, 8, 8, kTileLeft);
  p.Fill(16, 152, 8, 8, kTileRight);
  p.Fill(0, 160, 8, 8, kTileBottomLeft);
  p.Fill(8, 160, 8, 8, kTileBottom);
  p.Fill(16, 160, 8, 8, kTileBottomRight);
  p.Fill(0, 176, 32, 24, kTileStep);
  return p.Bmp();
}

Bytes ItemMarksBmp(int width) {
  Paint p(width, 20);
  // A narrower picture just loses the later marks to clipping: width 100 keeps marks 1 to 5.
  for (int n = 1; n <= 24; ++n) p.Cell(20 * (n - 1), 0, 20, 20, ItemMarkIndex(n));
  return p.Bmp();
}

Bytes MenuMarksBmp() {
  Paint p(528, 64);
  p.Cell(64, 31, 48, 17, kSpellCaption);
  p.Cell(112, 32, 48, 16, kTechCaption);
  p.Cell(160, 31, 48, 17, kCostCaption);
  p.Cell(384, 32, 32, 16, kArrowUpLit);
  p.Cell(384, 48, 32, 16, kArrowUpDim);
  p.Cell(416, 32, 32, 16, kArrowDownLit);
  p.Cell(416, 48, 32, 16, kArrowDownDim);
  return p.Bmp();
}

Bytes ClassPlatesBmp() {
  Paint p(224, 400);
  for (int c = 0; c < 25; ++c) {
    // Two plates a row, their indices 4 apart: class 24 gets 208 and 212.
    p.Cell(64, 16 * c, 80, 16, ClassPlateIndex(c, 2));
    p.Cell(144, 16 * c, 80, 16, ClassPlateIndex(c, 6));
  }
  return p.Bmp();
}

}  // namespace kt::test
