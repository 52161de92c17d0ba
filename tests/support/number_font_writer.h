// "Hdigit.bmp" with every number colour: seven-segment digits and readable extra glyphs, for
// fixtures that draw numbers in several colours.
#pragma once
#include "tests/support/bmp_writer.h"

namespace kt::test {

// 300 x 32: large digits 12 x 20 in row 0, small ones 10 x 12 in row 20, the extra glyphs at
// their places (the slash at (100, 20), the colon at (132, 0), the dash at (264, 0), the others
// framed); glyph pixels use indices 16-31 and entries (c + 2) x 16 .. + 15 hold the gradient of
// number colour c, each of the fourteen colours a hue of its own.
Bytes NumberFontBmp();

}  // namespace kt::test
