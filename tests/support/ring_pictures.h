// Pictures of the rings and the life bars for fixtures and the sample data: the ring icons
// ("grp007.bmp"), the highlight square and the leader arrow of the menu sheet ("grp004.bmp"),
// the cells of "LifeBar2.bmp" and a small font. Every cell has its own colour and mark, so a
// picture shows which cell landed where.
//
// The painters use the indices of a spectrum palette: 0 transparent, 1-15 greys up to white,
// 16 + h a hue h of 0-239.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/support/bmp_writer.h"

namespace kt::test {

constexpr int kRingIconsWidth = 160;
constexpr int kRingIconsHeight = 128;

// The ring icons into 8-bit pixels of width x height (at least 160x128): rows 0 and 32 the
// command ring's icons and their lit forms, rows 64 and 96 the action ring's; icon k at x 32k.
void PaintRingIcons(std::vector<uint8_t>& pixels, int width, int height);
// The highlight square (200, 32) 36x36 and the leader arrow (240, 32) 16x24 into the pixels of
// a menu sheet (at least 256x56).
void PaintRingSheetParts(std::vector<uint8_t>& pixels, int width, int height);
// The life-bar cells into pixels of at least 140x128: the gauge frame (0, 0) 140x32, the HP bar
// and drain rows (4, 32) and (4, 52) 74x17, the SP bar and drain rows (4, 72) and (4, 84) 75x10
// and the name plates 40x12 at (80, 32 + 12c).
void PaintLifeBarCells(std::vector<uint8_t>& pixels, int width, int height);

// Whole pictures over a test palette of that layout.
std::vector<Rgb> RingTestPalette();
Bytes RingIconsBmp();
Bytes RingMenuSheetBmp(int width = 256, int height = 176);
Bytes LifeBarSheetBmp(int width = 140, int height = 128);
// "dmoji.bmp": glyph i at x 88 + 8i for the character 32 + i, each a bar as high as its code
// modulo 7 plus one, in the text colour index 10.
Bytes BarFontBmp();

}  // namespace kt::test
