// 8-bit RGB pictures of drawn pixels, PNG files, and comparison with a stored expected picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kt::test {

struct RgbPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// 16-bit pixels (pitch in pixels) in the current PixelFormat as 8-bit RGB.
RgbPicture PictureFrom16(const uint16_t* pixels, int pitch, int width, int height);
bool ReadPng(const std::string& path, RgbPicture* out);
// The mean over the rectangle [x0, x1) x [y0, y1) of each pixel's red + green + blue.
int Brightness(const RgbPicture& p, int x0, int y0, int x1, int y1);
bool WritePng(const std::string& path, const RgbPicture& picture);

// Compares with the PNG at expectedPath; with KT_UPDATE_PICTURES set, rewrites it instead.
// On a difference the drawn picture is written to actualPath.
::testing::AssertionResult MatchesStoredPicture(const RgbPicture& actual, const std::string& expectedPath,
                                                const std::string& actualPath);

}  // namespace kt::test
