/*
 * Builds whole BMP files in memory. Both makers write the headers first, then append pixel rows
 * from the last to the first, so callers pass them top-down. The sizes in the header are computed
 * before any row exists and hold because each row is padded to the same stride.
 */
#include "tests/support/bmp_writer.h"

namespace kt::test {

namespace {

Bytes Headers(int width, int height, int bits, uint32_t colours) {
  // Rounds a row up to whole 32-bit words: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16
  // bytes, 15 of colour and one of padding.
  uint32_t stride = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
  uint32_t offset = 54 + 4 * colours;
  uint32_t imageSize = stride * static_cast<uint32_t>(height);
  Bytes out = {'B', 'M'};
  PutLe32(out, offset + imageSize);
  PutLe32(out, 0);
  PutLe32(out, offset);
  PutLe32(out, 40);
  PutLe32(out, static_cast<uint32_t>(width));
  PutLe32(out, static_cast<uint32_t>(height));
  PutLe16(out, 1);
  PutLe16(out, static_cast<uint32_t>(bits));
  PutLe32(out, 0);  // uncompressed
  PutLe32(out, imageSize);
  PutLe32(out, 2835);
  PutLe32(out, 2835);
  PutLe32(out, colours);
  PutLe32(out, 0);
  return out;
}

// Counts from the row's start, since the pixel data begins at 54 + 4 * colours, never a multiple
// of 4.
void Pad(Bytes& out, size_t rowStart) {
  while ((out.size() - rowStart) % 4) out.push_back(0);
}

}  // namespace

Bytes MakeBmp8(int width, int height, const std::vector<uint8_t>& pixels, const std::vector<Rgb>& palette) {
  Bytes out = Headers(width, height, 8, static_cast<uint32_t>(palette.size()));
  for (const Rgb& c : palette) out.insert(out.end(), {c.b, c.g, c.r, 0});
  for (int y = height - 1; y >= 0; --y) {
    size_t rowStart = out.size();
    for (int x = 0; x < width; ++x) out.push_back(pixels.at(static_cast<size_t>(y) * width + x));
    Pad(out, rowStart);
  }
  return out;
}

Bytes MakeBmp24(int width, int height, const std::vector<Rgb>& pixels) {
  Bytes out = Headers(width, height, 24, 0);
  for (int y = height - 1; y >= 0; --y) {
    size_t rowStart = out.size();
    for (int x = 0; x < width; ++x) {
      const Rgb& c = pixels.at(static_cast<size_t>(y) * width + x);
      out.insert(out.end(), {c.b, c.g, c.r});
    }
    Pad(out, rowStart);
  }
  return out;
}

}  // namespace kt::test
