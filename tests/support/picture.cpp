/*
 * Turns drawn 16-bit pixels into 8-bit RGB and checks them against PNG files. PictureFrom16
 * produces tightly packed rows of three bytes per pixel, the same layout that ReadPng and WritePng
 * exchange with libpng. MatchesStoredPicture reads the stored picture and, depending on the
 * environment, either compares it with the drawn one or replaces it. Brightness gives a coarse
 * measure for tests that need no exact picture.
 */
#include "tests/support/picture.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

#include "engine/display.h"

namespace kt::test {

RgbPicture PictureFrom16(const uint16_t* pixels, int pitch, int width, int height) {
  RgbPicture p;
  p.width = width, p.height = height;
  const PixelFormatRecord& f = PixelFormat;
  // Scales a channel so that its maximum becomes 255: 16 of 31 gives 131. A channel with a maximum
  // of 0 yields 0 instead of dividing by zero.
  const auto expand = [](int v, int max) { return static_cast<uint8_t>(max ? v * 255 / max : 0); };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint16_t v = pixels[static_cast<size_t>(y) * pitch + x];
      p.rgb.push_back(expand((v & f.redMask) >> f.redShift, f.redMax));
      p.rgb.push_back(expand((v & f.greenMask) >> f.greenShift, f.greenMax));
      p.rgb.push_back(expand((v & f.blueMask) >> f.blueShift, f.blueMax));
    }
  return p;
}

// The rectangle must lie inside the picture and must not be empty, since its area is the divisor.
// Results run from 0 for black to 765 for white.
int Brightness(const RgbPicture& p, int x0, int y0, int x1, int y1) {
  long sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
      sum += p.rgb[i] + p.rgb[i + 1] + p.rgb[i + 2];
    }
  return static_cast<int>(sum / ((x1 - x0) * (y1 - y0)));
}

bool ReadPng(const std::string& path, RgbPicture* out) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set after the header is read and before the size is computed: it makes libpng convert to RGB,
  // and PNG_IMAGE_SIZE depends on it.
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width), out->height = static_cast<int>(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  bool ok = png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

bool WritePng(const std::string& path, const RgbPicture& picture) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

::testing::AssertionResult MatchesStoredPicture(const RgbPicture& actual, const std::string& expectedPath,
                                                const std::string& actualPath) {
  RgbPicture expected;
  const bool stored = ReadPng(expectedPath, &expected);
  // Only the variable's presence counts, whatever its value.
  if (std::getenv("KT_UPDATE_PICTURES")) {
    // A picture that still matches is left as it is, so that only real changes are re-stored.
    if (stored && expected.width == actual.width && expected.height == actual.height && expected.rgb == actual.rgb)
      return ::testing::AssertionSuccess();
    if (!WritePng(expectedPath, actual)) return ::testing::AssertionFailure() << "cannot write " << expectedPath;
    return ::testing::AssertionSuccess();
  }
  if (!stored) return ::testing::AssertionFailure() << "cannot read " << expectedPath;
  if (expected.width != actual.width || expected.height != actual.height)
    return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", stored "
                                         << expected.width << "x" << expected.height;
  size_t differing = 0;
  // Steps by whole pixels, so a pixel wrong in all three channels counts once. The size check
  // above keeps i within the expected picture.
  for (size_t i = 0; i < actual.rgb.size(); i += 3)
    differing += std::memcmp(&actual.rgb[i], &expected.rgb[i], 3) != 0;
  if (differing == 0) return ::testing::AssertionSuccess();
  WritePng(actualPath, actual);
  return ::testing::AssertionFailure() << differing << " pixels differ from " << expectedPath
                                       << "; the picture drawn is " << actualPath;
}

}  // namespace kt::test
