// Pictures of the item and cast menus for fixtures: the window frame's tiles and the step piece
// of the menu sheet ("grp004.bmp"), the item marks ("itmmrk.bmp"), the arrows and captions of
// "menumark.bmp" and the class plates of "cons.bmp". Each cell is filled with its own index of
// the ring test palette (RingTestPalette), so a picture shows which cell landed where.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/support/bmp_writer.h"

namespace kt::test {

// Indices of the frame tiles in the menu sheet.
constexpr uint8_t kTileTopLeft = 16, kTileTop = 46, kTileTopRight = 76, kTileLeft = 106, kTileRight = 136,
                  kTileBottomLeft = 166, kTileBottom = 196, kTileBottomRight = 226, kTileStep = 10;
// Index of item mark n (1-24) and of the class plate of class c in style 2 or 6.
inline uint8_t ItemMarkIndex(int n) { return static_cast<uint8_t>(16 + 9 * n); }
inline uint8_t ClassPlateIndex(int c, int style) { return static_cast<uint8_t>(16 + 8 * c + (style == 6 ? 4 : 0)); }
// Indices of the arrows (lit up, dim up, lit down, dim down) and the captions of menumark.bmp.
constexpr uint8_t kArrowUpLit = 20, kArrowUpDim = 3, kArrowDownLit = 140, kArrowDownDim = 5;
constexpr uint8_t kSpellCaption = 60, kTechCaption = 100, kCostCaption = 180;

// The ring sheet's parts with the frame tiles (0, 144) and the step piece (0, 176): 256x208.
Bytes PanelMenuSheetBmp();
// 24 marks of 20x20 side by side (width 480 unless given).
Bytes ItemMarksBmp(int width = 480);
Bytes MenuMarksBmp();
// Class plates of 25 classes at (64, 16c) and (144, 16c): 224x400.
Bytes ClassPlatesBmp();

}  // namespace kt::test
