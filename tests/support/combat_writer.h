// The combat pictures and animations for fixtures and the sample data: the sheet of combat
// labels, a digit picture, and the hit-effect animations.
#pragma once
#include <string>
#include <vector>

#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"

namespace kt::test {

// The palette of both pictures: 0 the key, 1-15 greys, 16-31 the digits' gradient (white),
// 32-159 the digit font's colours 0-7 (colour 0 white to grey), then the labels' colours.
std::vector<Rgb> CombatPalette();
// "btlicn.BMP", 80 x 48: level-up label (0, 0, 48, 16), experience icon (48, 0), gold icon
// (64, 0), damage label (0, 16, 36, 16), miss mark (48, 16, 32, 16), instant-kill label
// (0, 32, 60, 16); each an opaque box with a border of its own colour.
Bytes BattleIconsBmp();
// "Hdigit.bmp", 300 x 32: large digits 12 x 20 in row 0, small ones 10 x 12 in row 20, drawn as
// blocky figures of the gradient indices 16-31 from their cell's top-left corner.
Bytes DigitsBmp();
// "bhit%02d.msa" number e: animation 0 a burst of frames of the sheet image, ticks each, the
// burst growing with e; its sheet "bhit_i.bmp" (8 cells of 32 x 32) from HitEffectSheetBmp.
Bytes HitEffectMsa(int e, int ticks);
Bytes HitEffectSheetBmp();

}  // namespace kt::test
