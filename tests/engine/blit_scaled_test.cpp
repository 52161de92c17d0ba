/*
 * Draws small numbered pictures with the scaled, rotated and shadow blitters into plain vectors
 * and compares the pixels with values worked out from their coordinates. The fixture picks the 565
 * layout, sets up the display and makes palette entry i the colour 1000 + i, so a pixel left at 0
 * was not written. The shadow tests build on it with a 32x32 sprite and get the expected clipped
 * picture by cutting down an unclipped one. Two loops with fixed seeds try positions and sizes
 * that reach past the edges.
 */
#include "engine/blit_scaled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/blit_indexed.h"
#include "engine/display.h"
#include "platform/headless/headless.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::Rect;

class BlitScaledTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::SetPixelLayout(platform::PixelLayout::Rgb565);
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
    for (int i = 0; i < 256; ++i) pal_[i] = static_cast<uint16_t>(1000 + i);
  }
  void TearDown() override { kt::ReleaseDisplay(); }
  kt::test::TempGameFolder folder_;
  uint16_t pal_[256];
};

// Source pixel values 1 + x + 10 * y, so every pixel names where it came from.
std::vector<uint8_t> Numbered(int w, int h) {
  // Widths up to 10 keep the values distinct, and starting at 1 keeps out index 0, which is
  // transparent under key 0.
  std::vector<uint8_t> p(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(1 + x + 10 * y);
  return p;
}

TEST_F(BlitScaledTest, ScaledPicksFloorOfTheRatio) {
  // Shrinking 5 columns to 3 takes columns 0, 1 and 3, and growing 3 to 7 takes 0, 0, 0, 1, 1, 2,
  // 2. The largest copies end at column 9 and row 12, so nothing is clipped.
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{2, 2, 4, 4}, {4, 4, 2, 2}, {3, 3, 7, 5}, {5, 2, 3, 9}};
  const std::vector<uint8_t> src = Numbered(5, 5);
  for (const Case& c : cases) {
    std::vector<uint16_t> dst(16 * 16, 0);
    ASSERT_EQ(kt::BlitIndexedScaled(dst.data(), 2, 3, 16, 16, c.dw, c.dh, src.data(), 0, 0, c.sw, c.sh, 5, pal_, 0), 1);
    for (int i = 0; i < c.dh; ++i)
      for (int j = 0; j < c.dw; ++j)
        ASSERT_EQ(dst[(3 + i) * 16 + 2 + j], 1000 + 1 + j * c.sw / c.dw + 10 * (i * c.sh / c.dh))
            << c.sw << "->" << c.dw << " at " << j << "," << i;
    EXPECT_EQ(std::count(dst.begin(), dst.end(), 0), 256 - c.dw * c.dh);
  }
}

TEST_F(BlitScaledTest, ScaledMembersKeyHalfAndMirror) {
  const std::vector<uint8_t> src = {0, 7};
  std::vector<uint16_t> dst(4, 0x1084);
  // 0x2108 holds red 4, green 8, blue 8 and the background 0x1084 holds 2, 4, 4, so the half blend
  // below is 3, 6, 6, which packs to 0x18C6.
  pal_[7] = 0x2108;
  kt::BlitIndexedScaled(dst.data(), 0, 0, 4, 1, 4, 1, src.data(), 0, 0, 2, 1, 2, pal_, 0, nullptr);
  EXPECT_EQ(dst, (std::vector<uint16_t>{0x1084, 0x1084, 0x2108, 0x2108}));
  kt::BlitIndexedScaled(dst.data(), 0, 0, 4, 1, 4, 1, src.data(), 0, 0, 2, 1, 2, pal_, kt::kBlitOpaque);
  EXPECT_EQ(dst[0], pal_[0]);
  dst.assign(4, 0x1084);
  kt::BlitIndexedScaledHalf(dst.data(), 0, 0, 4, 1, 4, 1, src.data(), 0, 0, 2, 1, 2, pal_, 0);
  EXPECT_EQ(dst, (std::vector<uint16_t>{0x1084, 0x1084, 0x18C6, 0x18C6}));
  dst.assign(4, 0x1084);
  kt::BlitIndexedScaledFlipH(dst.data(), 0, 0, 4, 1, 4, 1, src.data(), 0, 0, 2, 1, 2, pal_, 0);
  EXPECT_EQ(dst, (std::vector<uint16_t>{0x2108, 0x2108, 0x1084, 0x1084}));
  // The table member steps when its accumulator exceeds the destination size.
  const std::vector<uint8_t> two = {1, 2};
  // Adding 2 per pixel gives 2, 4, 6, and only 6 exceeds 4, so the step comes after the third
  // pixel. Rounding down as in the first test would give 1, 1, 2, 2.
  kt::BlitIndexedScaledOpaque(dst.data(), 0, 0, 4, 4, 1, two.data(), 0, 0, 2, 1, 2, pal_);
  EXPECT_EQ(dst, (std::vector<uint16_t>{pal_[1], pal_[1], pal_[1], pal_[2]}));
}

TEST_F(BlitScaledTest, ScaledKeepsToTheScreenAndTheBuffers) {
  const std::vector<uint8_t> src = Numbered(8, 8);
  std::vector<uint16_t> screen(640 * 480, 0);
  EXPECT_EQ(kt::BlitIndexedScaled(screen.data(), 700, 10, 640, 480, 16, 16, src.data(), 0, 0, 8, 8, 8, pal_, 0), 0);
  EXPECT_EQ(kt::BlitIndexedScaled(screen.data(), -40, -40, 640, 480, 16, 16, src.data(), 0, 0, 8, 8, 8, pal_, 0), 0);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), 640 * 480);
  // A buffer smaller than the screen: rows and columns past it are not written.
  std::vector<uint16_t> small(10 * 6, 0);
  ASSERT_EQ(kt::BlitIndexedScaled(small.data(), 4, 2, 10, 6, 16, 16, src.data(), 0, 0, 8, 8, 8, pal_, 0), 1);
  EXPECT_EQ(small[2 * 10 + 4], pal_[1]);
  // Pixel (9, 5) is 5 columns and 3 rows into the copy and shows source column 5 * 8 / 16 = 2 of
  // row 3 * 8 / 16 = 1, so cutting the copy leaves its scale alone.
  EXPECT_EQ(small[5 * 10 + 9], pal_[1 + 2 + 10 * 1]);
  // A source rectangle past its picture is cut with the destination in proportion.
  small.assign(small.size(), 0);
  // Only columns 6 and 7 of the four exist; at two pixels each they fill four pixels and the fifth
  // stays 0.
  ASSERT_EQ(kt::BlitIndexedScaled(small.data(), 0, 0, 10, 6, 8, 2, src.data(), 6, 0, 4, 1, 8, pal_, 0), 1);
  EXPECT_EQ((std::vector<uint16_t>(small.begin(), small.begin() + 5)),
            (std::vector<uint16_t>{pal_[7], pal_[7], pal_[8], pal_[8], 0}));
  int count = 0;
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1)); };
    // The call gets a row length but no picture height, so the source height is capped at 8 - sy
    // to stay inside the 64 bytes. sy is drawn first because that cap needs it and the evaluation
    // order of call arguments is not fixed.
    const int sy = pick(-4, 7);
    count += kt::BlitIndexedScaled(small.data(), pick(-30, 20), pick(-30, 20), 10, 6, pick(-2, 40), pick(-2, 40),
                                   src.data(), pick(-6, 10), sy, pick(-2, 12), std::min(pick(-2, 12), 8 - sy), 8, pal_,
                                   round % 2 ? 0 : kt::kBlitOpaque);
  }
  EXPECT_GT(count, 0);
}

TEST_F(BlitScaledTest, RotatedAtZeroAndAQuarterTurn) {
  const std::vector<uint8_t> src = Numbered(5, 5);
  std::vector<uint16_t> dst(5 * 5, 0);
  ASSERT_EQ(kt::BlitIndexedRotated(dst.data(), 0, 0, 5, 5, 5, 5, src.data(), 0, 0, 5, pal_, 0, 0, nullptr), 1);
  for (int k = 0; k < 25; ++k) EXPECT_EQ(dst[k], 1000 + src[k]) << k;
  // A quarter turn about (2, 2): destination (i, j) shows source column 4 - j of row i.
  ASSERT_EQ(kt::BlitIndexedRotatedKeyed(dst.data(), 0, 0, 5, 5, 5, 5, src.data(), 0, 0, 5, pal_, 64), 1);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dst[j * 5 + i], 1000 + 1 + (4 - j) + 10 * i) << i << "," << j;
  // Points that turn in from outside the source rectangle leave the destination as it is.
  std::vector<uint16_t> wide(8 * 4, 0);
  // The corner is about 4 columns from the centre; a quarter turn makes that 4 rows, past the 2 on
  // either side. The temporary picture lives until the end of the statement, so the pointer holds
  // for the call.
  kt::BlitIndexedRotated(wide.data(), 0, 0, 8, 4, 8, 4, Numbered(8, 4).data(), 0, 0, 8, pal_, 64, 0, nullptr);
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(kt::BlitIndexedRotated(wide.data(), 9, 0, 8, 4, 8, 4, src.data(), 0, 0, 5, pal_, 32, 0, nullptr), 0);
}

// A 32x32 sprite whose pixels are all drawn: column c holds 1 + c, so a row shows its shift.
class ShadowTest : public BlitScaledTest {
 protected:
  std::vector<uint8_t> sprite_ = std::vector<uint8_t>(32 * 32);
  void SetUp() override {
    BlitScaledTest::SetUp();
    // Only the left pixel of the bottom row is index 0. Drawn pixels all get one shadow colour, so
    // this gap is what tells a mirrored shadow from a plain one.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) sprite_[y * 32 + x] = static_cast<uint8_t>(y == 31 && x == 0 ? 0 : 1 + x);
  }
  std::vector<uint16_t> Draw(bool mirrored, const Rect* clip, int dx = 100, int dy = 100) {
    std::vector<uint16_t> dst(200 * 150, 0);
    (mirrored ? kt::BlitShadowFlipH : kt::BlitShadow)(dst.data(), dx, dy, 200, 150, 32, 32, sprite_.data(), 0, 0, 32,
                                                      0x1234, clip);
    return dst;
  }
  // Taking p by value leaves the caller's buffer whole. Right and bottom are exclusive, and an
  // inverted rectangle clears everything.
  static std::vector<uint16_t> Within(std::vector<uint16_t> p, const Rect& r) {
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x)
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) p[y * 200 + x] = 0;
    return p;
  }
};

TEST_F(ShadowTest, HalfHeightLeaningRight) {
  const std::vector<uint16_t> dst = Draw(false, nullptr);
  for (int y = 0; y < 150; ++y) {
    const int n = static_cast<int>(std::count(dst.begin() + y * 200, dst.begin() + y * 200 + 200, 0x1234));
    if (y < 116 || y > 131) {
      EXPECT_EQ(n, 0) << y;
      continue;
    }
    // Rows count up from the bottom: y = 131 has shift 0 and y = 116 has i = 15 and shift 8. At y
    // = 120, i is 11 and the shift 6, so columns 106 to 137 are drawn.
    const int i = 131 - y, shift = (i + 1) / 2;
    EXPECT_EQ(n, i == 0 ? 31 : 32) << y;  // the bottom row has its transparent corner
    EXPECT_EQ(dst[y * 200 + 100 + shift + 31], 0x1234) << y;
    EXPECT_EQ(dst[y * 200 + 100 + shift + 32], 0) << y;
  }
  EXPECT_EQ(dst[116 * 200 + 108], 0x1234) << "top row shifted by 8";
  EXPECT_EQ(dst[131 * 200 + 100], 0) << "index 0 stays transparent";
}

TEST_F(ShadowTest, ClippedShadowIsTheUnclippedOneCutToTheRectangle) {
  for (bool mirrored : {false, true}) {
    const std::vector<uint16_t> whole = Draw(mirrored, nullptr);
    const Rect clips[] = {{0, 110, 200, 150}, {0, 120, 200, 150},   {0, 0, 200, 120},    {110, 0, 200, 150},
                          {0, 0, 120, 150},   {105, 118, 125, 150}, {-50, -50, 500, 500}};
    for (const Rect& c : clips)
      EXPECT_EQ(Draw(mirrored, &c), Within(whole, c))
          << (mirrored ? "mirrored " : "") << c.left << "," << c.top << "," << c.right << "," << c.bottom;
  }
  // The mirrored shadow is the shadow of the mirrored sprite.
  const std::vector<uint16_t> mirrored = Draw(true, nullptr);
  // The sprite is reversed only after the mirrored shadow was taken. Equality means mirroring
  // flips the picture but not the lean, which stays to the right.
  for (int y = 0; y < 32; ++y) std::reverse(sprite_.begin() + y * 32, sprite_.begin() + y * 32 + 32);
  EXPECT_EQ(mirrored, Draw(false, nullptr));
}

TEST_F(ShadowTest, ShadowsKeepToTheBuffer) {
  std::mt19937 rng(9);
  for (int round = 0; round < 300; ++round) {
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1)); };
    Rect clip = {pick(-40, 150), pick(-40, 150), pick(-40, 260), pick(-40, 200)};
    const int dx = pick(-60, 220), dy = pick(-60, 170);
    for (bool mirrored : {false, true}) {
      const std::vector<uint16_t> got = Draw(mirrored, round % 4 ? &clip : nullptr, dx, dy);
      // Right and bottom may lie past the buffer here, since Within visits only its 200 by 150
      // pixels.
      const Rect inside = round % 4 ? Rect{std::max(clip.left, 0), std::max(clip.top, 0), clip.right, clip.bottom}
                                    : Rect{0, 0, 200, 150};
      ASSERT_EQ(got, Within(got, inside)) << "round " << round;
    }
  }
  std::vector<uint16_t> dst(40 * 40, 0);
  for (auto fn : {kt::BlitShadowUnclipped, kt::BlitShadowUnclipped2}) {
    fn(dst.data(), 30, 30, 40, 40, 32, 32, sprite_.data(), 0, 0, 32, 0x1234);
    fn(dst.data(), -20, -10, 40, 40, 32, 32, sprite_.data(), 0, 0, 32, 0x1234);
  }
  // Column 0 shows sprite column 0 - (-20) = 20, which is drawn. BlitShadow ends one row higher,
  // on the sprite's own last row.
  EXPECT_EQ(dst[22 * 40], 0x1234) << "row 0 of the second copy lands one below the sprite (-10 + 32), unshifted";
  EXPECT_EQ(dst[23 * 40], 0);
  const Rect clip = {0, 0, 40, 40};
  EXPECT_EQ(kt::BlitShadowFlat(dst.data(), 30, 30, 40, 40, 32, 32, sprite_.data(), 0, 0, 32, 0x1234, &clip), 1);
}

}  // namespace
