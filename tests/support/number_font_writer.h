// "Hdigit.bmp" with every number colour: seven-segment digits and readable extra glyphs, for
// fixtures that draw numbers in several colours.
#pragma once
#include <vector>

#include "tests/support/bmp_writer.h"

namespace kt::test {

// The palette of a digit picture: entries (c + 2) x 16 .. + 15 the gradient of number colour c
// (0-13), each colour a hue of its own; entries 16-31, the ink, start as colour 0.
std::vector<Rgb> NumberFontPalette();

// 300 x 32: large digits 12 x 20 in row 0, small ones 10 x 12 in row 20, the extra glyphs at
// their places (the slash at (100, 20), the colon at (132, 0), the dash at (264, 0), the others
// framed); glyph pixels use indices 16-31, with NumberFontPalette.
Bytes NumberFontBmp();

}  // namespace kt::test
