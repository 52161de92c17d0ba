// Windows BMP files for fixtures: 14-byte file header, 40-byte information header, palette,
// rows bottom-up and padded to 4 bytes.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/support/pack_writer.h"

namespace kt::test {

struct Rgb {
  uint8_t r, g, b;
};

// 8-bit picture: width x height indices (rows top-down) and the palette entries to store.
Bytes MakeBmp8(int width, int height, const std::vector<uint8_t>& pixels, const std::vector<Rgb>& palette);
// 24-bit picture: width x height colours, rows top-down.
Bytes MakeBmp24(int width, int height, const std::vector<Rgb>& pixels);

}  // namespace kt::test
