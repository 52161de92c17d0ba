/*
 * Tests the clipping helpers, lines, colour toning, sine table and indexed copy against results
 * worked out by hand. The clip tests and the table tests use plain numbers and buffers, while the
 * drawing and toning tests go through a fixture that sets up the display and runs each of them
 * once in the 565 and once in the 555 layout. The helpers of that fixture pack and unpack colours,
 * so one expectation serves both layouts except where green has a sixth bit. The clip rectangle is
 * shared state, so whoever changes it puts back 640 by 480.
 */
#include "engine/blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/display.h"
#include "platform/headless/headless.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::Rect;
using platform::PixelLayout;

class BlitTest : public ::testing::TestWithParam<PixelLayout> {
 protected:
  void SetUp() override {
    platform::headless::SetPixelLayout(GetParam());
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  }
  void TearDown() override {
    kt::ReleaseDisplay();
    kt::SetClipRect(0, 0, 640, 480);
  }
  kt::test::TempGameFolder folder_;
  bool Is565() const { return GetParam() == PixelLayout::Rgb565; }
  // Nothing is masked, so each channel must fit: green up to 63 in 565 but only 31 in 555, or it
  // would spill into red.
  uint16_t Rgb(int r, int g, int b) const {
    return static_cast<uint16_t>(Is565() ? r << 11 | g << 5 | b : r << 10 | g << 5 | b);
  }
  int Red(uint16_t c) const { return Is565() ? c >> 11 : c >> 10 & 31; }
  int Green(uint16_t c) const { return Is565() ? c >> 5 & 63 : c >> 5 & 31; }
  int Blue(uint16_t c) const { return c & 31; }
};

INSTANTIATE_TEST_SUITE_P(Layouts, BlitTest, ::testing::Values(PixelLayout::Rgb565, PixelLayout::Rgb555));

struct ClipCase {
  const char* what;
  int (*clip)(int*, int*, int*, int*, int*, int*, int, int, int, int);
  int dx, dy, w, h;
  Rect r;
  int answer, ndx, ndy, nw, nh, nsx, nsy;  // source origin starts at (0, 0)
};

TEST(BlitClipTest, RectangleClips) {
  // A plain copy at -5 loses its first 5 columns, so sx becomes 5 and the width 27. Mirrored, the
  // right end of the destination shows the left of the source: at 620, 12 columns pass 640, so the
  // width is 20 and sx 12, while a cut at the left leaves sx at 0. Flipped vertically, rows follow
  // the same rule. The right edge is exclusive, so dx = 640 and dx = -32 both miss. In the last
  // case the flip still stops at 640 inside a 900 wide rectangle.
  const ClipCase cases[] = {
      {"left edge", kt::ClipBlt, -5, 0, 32, 32, {0, 0, 640, 480}, 1, 0, 0, 27, 32, 5, 0},
      {"past the right", kt::ClipBlt, 640, 0, 32, 32, {0, 0, 640, 480}, 0, 640, 0, 32, 32, 0, 0},
      {"touching left", kt::ClipBlt, -32, 0, 32, 32, {0, 0, 640, 480}, 0, -32, 0, 32, 32, 0, 0},
      {"bottom right", kt::ClipBlt, 630, 470, 32, 32, {0, 0, 640, 480}, 1, 630, 470, 10, 10, 0, 0},
      {"mirrored right", kt::ClipBltFlipH, 620, 0, 32, 32, {0, 0, 640, 480}, 1, 620, 0, 20, 32, 12, 0},
      {"mirrored sprite clip", kt::ClipBltFlipH, 590, 0, 32, 32, {32, 16, 608, 464}, 1, 590, 16, 18, 16, 14, 16},
      {"mirrored left", kt::ClipBltFlipH, -4, 0, 32, 32, {0, 0, 640, 480}, 1, 0, 0, 28, 32, 0, 0},
      {"upside down below", kt::ClipBltFlipV, 0, 458, 32, 32, {0, 0, 640, 480}, 1, 0, 458, 32, 22, 0, 10},
      {"upside down above", kt::ClipBltFlipV, 0, -3, 32, 32, {0, 0, 640, 480}, 1, 0, 0, 32, 29, 0, 0},
      {"both ways", kt::ClipBltFlipHV, 630, -3, 32, 32, {0, 0, 640, 480}, 1, 630, 0, 10, 29, 22, 0},
      {"flips cap at the screen", kt::ClipBltFlipH, 630, 0, 32, 32, {0, 0, 900, 900}, 1, 630, 0, 10, 32, 22, 0},
  };
  for (const ClipCase& c : cases) {
    int dx = c.dx, dy = c.dy, w = c.w, h = c.h, sx = 0, sy = 0;
    EXPECT_EQ(c.clip(&dx, &dy, &w, &h, &sx, &sy, c.r.left, c.r.top, c.r.right, c.r.bottom), c.answer) << c.what;
    // For a rejected copy only the answer is compared.
    if (!c.answer) continue;
    EXPECT_EQ(dx, c.ndx) << c.what;
    EXPECT_EQ(dy, c.ndy) << c.what;
    EXPECT_EQ(w, c.nw) << c.what;
    EXPECT_EQ(h, c.nh) << c.what;
    EXPECT_EQ(sx, c.nsx) << c.what;
    EXPECT_EQ(sy, c.nsy) << c.what;
  }
}

TEST(BlitClipTest, CheckedClipKeepsToTheBuffers) {
  // The destination is 10x10 and spitch is the width of the source picture; no source height is
  // given. Source columns outside the picture are cut together with the pixels that would show
  // them. With sx = 4, w = 8 and spitch = 8 the last four are missing: a plain copy keeps dx = 0
  // and w = 4, but a mirrored one shows them first, so dx moves to 4.
  struct Case {
    const char* what;
    int flip, dx, dy, w, h, sx, sy, spitch;
    bool clip;
    Rect r;
    int answer, ndx, ndy, nw, nh, nsx, nsy;
  } cases[] = {
      {"clip larger than the destination",
       kt::kFlipNone,
       -5,
       -5,
       20,
       20,
       0,
       0,
       20,
       true,
       {-100, -100, 500, 500},
       1,
       0,
       0,
       10,
       10,
       5,
       5},
      {"clip moved off the top", kt::kFlipNone, 2, -30, 4, 40, 0, 0, 4, true, {0, -40, 10, 8}, 1, 2, 0, 4, 8, 0, 30},
      {"source left of its picture", kt::kFlipNone, 0, 0, 8, 2, -3, 0, 8, false, {}, 1, 3, 0, 5, 2, 0, 0},
      {"source past its right edge", kt::kFlipNone, 0, 0, 8, 2, 4, 0, 8, false, {}, 1, 0, 0, 4, 2, 4, 0},
      {"source above its picture", kt::kFlipNone, 0, 0, 4, 6, 0, -2, 4, false, {}, 1, 0, 2, 4, 4, 0, 0},
      {"mirrored source past its right edge", kt::kFlipH, 0, 0, 8, 2, 4, 0, 8, false, {}, 1, 4, 0, 4, 2, 4, 0},
      {"mirrored source left of its picture", kt::kFlipH, 0, 0, 8, 2, -3, 0, 8, false, {}, 1, 0, 0, 5, 2, 0, 0},
      {"upside-down source above", kt::kFlipV, 0, 0, 4, 6, 0, -2, 4, false, {}, 1, 0, 0, 4, 4, 0, 0},
      {"wholly outside", kt::kFlipNone, 10, 0, 4, 4, 0, 0, 4, false, {}, 0, 0, 0, 0, 0, 0, 0},
      {"far away", kt::kFlipNone, INT_MIN + 10, 0, INT_MAX, 4, 0, 0, INT_MAX, false, {}, 0, 0, 0, 0, 0, 0, 0},
      {"empty clip", kt::kFlipNone, 0, 0, 4, 4, 0, 0, 4, true, {5, 5, 2, 2}, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int dx = c.dx, dy = c.dy, w = c.w, h = c.h, sx = c.sx, sy = c.sy;
    const int answer =
        kt::ClipBltChecked(c.flip, &dx, &dy, &w, &h, &sx, &sy, c.spitch, 10, 10, c.clip ? &c.r : nullptr);
    EXPECT_EQ(answer, c.answer) << c.what;
    if (!answer) continue;
    EXPECT_EQ((std::vector<int>{dx, dy, w, h, sx, sy}), (std::vector<int>{c.ndx, c.ndy, c.nw, c.nh, c.nsx, c.nsy}))
        << c.what;
  }
}

TEST(BlitClipTest, ScaledClipAgainstTheSoftClipRectangle) {
  int sx = 0, sy = 0, sw = 16, sh = 16, dx = -3, dy = 10, dw = 32, dh = 32;
  // Relies on the soft rectangle being the full 640 by 480. Three of 32 columns are cut at the
  // left, and 3 * 16 / 32 rounds down to 1, so the source loses one column while the destination
  // loses three.
  ASSERT_EQ(kt::ClipScaledBlt(&sx, &sy, &sw, &sh, &dx, &dy, &dw, &dh), 1);
  EXPECT_EQ((std::vector<int>{sx, sw, dx, dw, sy, sh, dy, dh}), (std::vector<int>{1, 15, 0, 29, 0, 16, 10, 32}));
  sx = 0, sy = 0, sw = 16, sh = 16, dx = 630, dy = 470, dw = 32, dh = 32;
  ASSERT_EQ(kt::ClipScaledBlt(&sx, &sy, &sw, &sh, &dx, &dy, &dw, &dh), 1);
  EXPECT_EQ((std::vector<int>{sw, dw, sh, dh}), (std::vector<int>{16 - 16 * 22 / 32, 10, 16 - 16 * 22 / 32, 10}));
  sx = 0, sy = 0, sw = 16, sh = 16, dx = 700, dy = 0, dw = 32, dh = 32;
  EXPECT_EQ(kt::ClipScaledBlt(&sx, &sy, &sw, &sh, &dx, &dy, &dw, &dh), 0);
  EXPECT_EQ(dx, 700) << "nothing changes when the copy is rejected";
  // The soft clip rectangle moves with SetClipRect and is cut to the destination.
  kt::SetClipRect(10, 10, 100, 100);
  // The copy covers 0 to 7 and the soft rectangle begins at 10, so they do not meet.
  sx = 0, sy = 0, sw = 8, sh = 8, dx = 0, dy = 0, dw = 8, dh = 8;
  EXPECT_EQ(kt::ClipScaledChecked(&sx, &sy, &sw, &sh, &dx, &dy, &dw, &dh, 8, 640, 480), 0);
  kt::SetClipRect(0, 0, 640, 480);
  // Each source column covers two pixels. Four missing ones leave sx = 0, sw = 4, dx = 8, dw = 8;
  // the cut at 12 then halves this to sw = 2 and dw = 4. Rows lose 4 of 16, so sh goes from 8 to
  // 6.
  sx = -4, sy = 0, sw = 8, sh = 8, dx = 0, dy = 0, dw = 16, dh = 16;
  ASSERT_EQ(kt::ClipScaledChecked(&sx, &sy, &sw, &sh, &dx, &dy, &dw, &dh, 6, 12, 12), 1);
  EXPECT_EQ((std::vector<int>{sx, sw, dx, dw, sy, sh, dy, dh}), (std::vector<int>{0, 2, 8, 4, 0, 6, 0, 12}))
      << "the four source columns left of the picture cut with eight destination columns, then the "
         "destination cut to its twelve columns and rows";
}

TEST_P(BlitTest, LinesClipToTheirDestination) {
  std::vector<uint16_t> dst(640 * 480, 0);
  // Clipping moves the ends to (5, 0) and (5, 479). The walk leaves out its first given point,
  // here the clipped one, so rows 1 to 479 are drawn.
  kt::DrawLineMem(dst.data(), 5, -10, 5, 600, 640, 480, 7);
  EXPECT_EQ(dst[5], 0) << "the end point (5, 0) is not drawn";
  for (int y = 1; y < 480; ++y) ASSERT_EQ(dst[y * 640 + 5], 7) << y;
  int x1 = 5, y1 = -10, x2 = 5, y2 = 600;
  ASSERT_EQ(kt::ClipLine(&x1, &y1, &x2, &y2, 0, 0, 640, 480), 1);
  EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{5, 0, 5, 479}));

  // A diagonal crossing two edges; every drawn pixel lies on the buffer.
  std::vector<uint16_t> small(10 * 8, 0);
  kt::DrawLineMem(small.data(), -20, -20, 30, 30, 10, 8, 9);
  for (int k = 1; k < 8; ++k) EXPECT_EQ(small[k * 10 + k], 9) << k;
  // Beside a corner without crossing it: nothing.
  std::fill(small.begin(), small.end(), 0);
  // The line's bounding box overlaps the buffer, but at y = 0 it is already at x = 13, past the 10
  // columns, so comparing boxes is not enough to reject it.
  kt::DrawLineMem(small.data(), 8, -5, 15, 2, 10, 8, 9);
  EXPECT_EQ(std::count(small.begin(), small.end(), 9), 0);
  // The ends are exactly INT_MAX columns apart, the widest span an int can hold, so multiplying it
  // by more than 1 needs a wider type.
  kt::DrawLineMem(small.data(), INT_MIN / 2, 3, INT_MAX / 2, 4, 10, 8, 9);
  EXPECT_GT(std::count(small.begin(), small.end(), 9), 0);
}

TEST_P(BlitTest, SteepLinesInsideAreDrawnCrossingOnesWithZeroSlopeAreNot) {
  std::vector<uint16_t> dst(640 * 480, 0);
  kt::DrawLineMem(dst.data(), 10, 0, 11, 300, 640, 480, 3);
  EXPECT_EQ(std::count(dst.begin(), dst.end(), 3), 300);
  std::fill(dst.begin(), dst.end(), 0);
  // One column in 400 rows leaves nothing once the line needs clipping, though the exactly
  // vertical line in the test above is still drawn.
  kt::DrawLineMem(dst.data(), 10, -100, 11, 300, 640, 480, 3);
  EXPECT_EQ(std::count(dst.begin(), dst.end(), 3), 0);
}

TEST_P(BlitTest, AddAndSubtractLinesSaturatePerChannel) {
  const uint16_t max = Rgb(31, Is565() ? 63 : 31, 31);
  std::vector<uint16_t> dst(4, Rgb(30, 2, 0));
  // Red 30 + 3 stops at 31 instead of carrying out of its channel, green gives 3 and blue 31. The
  // start x = 4 is outside the buffer and is clipped to 3, the point the walk leaves out.
  kt::DrawLineAdd(dst.data(), 4, 0, 0, 0, 4, 1, Rgb(3, 1, 31));
  EXPECT_EQ(dst[0], Rgb(31, 3, 31));
  EXPECT_EQ(dst[2], Rgb(31, 3, 31));
  EXPECT_EQ(dst[3], Rgb(30, 2, 0)) << "the walk stops before (x1, y1)";
  dst.assign(4, max);
  kt::DrawLineAdd(dst.data(), 4, 0, 0, 0, 4, 1, max);
  EXPECT_EQ(dst[1], max);
  dst.assign(4, Rgb(5, 5, 5));
  // Red 5 - 6 stops at 0 and borrows nothing from a neighbour; green ends at 0 and blue at 4.
  kt::DrawLineSub(dst.data(), 4, 0, 0, 0, 4, 1, Rgb(6, 5, 1));
  EXPECT_EQ(dst[2], Rgb(0, 0, 4));
}

TEST_P(BlitTest, GradientLineSpreadsOverItsPixels) {
  std::vector<uint16_t> dst(640 * 480, 0);
  kt::DrawGradientLine(dst.data(), 100, 50, 104, 50, 640, 480, 0, 0, 0, 255, 255, 255);
  // Four steps from 0 to 255 give 0, 63, 127 and 191 rounded down. Dropping three bits gives the
  // reds 0, 7, 15, 23, and dropping two gives the 565 greens. Full white belongs to the undrawn
  // end point.
  const int reds[] = {0, 7, 15, 23};
  const int greens565[] = {0, 15, 31, 47};
  for (int k = 0; k < 4; ++k) {
    const uint16_t p = dst[50 * 640 + 100 + k];
    EXPECT_EQ(Red(p), reds[k]) << k;
    EXPECT_EQ(Green(p), Is565() ? greens565[k] : reds[k]) << k;
  }
  EXPECT_EQ(dst[50 * 640 + 104], 0);
  // Vertical: colour 1 at the top end whichever way it was given.
  kt::DrawGradientLine(dst.data(), 7, 20, 7, 10, 640, 480, 255, 0, 0, 0, 0, 0);
  EXPECT_EQ(Red(dst[10 * 640 + 7]), 31);
  EXPECT_EQ(dst[20 * 640 + 7], 0);
}

TEST_P(BlitTest, TonedPaletteAtZeroHalfAndFull) {
  std::vector<uint16_t> src(256), dst(256);
  for (int i = 0; i < 256; ++i) src[i] = static_cast<uint16_t>(i * 257 & (Is565() ? 0xFFFF : 0x7FFF));
  kt::MakeTonedPalette(dst.data(), src.data(), 128, 128, 128);
  // A tone of 128 leaves a colour as it is, except that 565 green loses its lowest bit.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(dst[i], Is565() ? src[i] & ~0x20 : src[i]) << i;
  kt::MakeTonedPalette(dst.data(), src.data(), 0, 0, 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(dst[i], 0) << i;
  // An 8-bit channel 248 at 64 gives 124 (15 packed); 0 at 255 gives 253 (31 packed).
  src[0] = Rgb(31, 0, 0);
  kt::MakeTonedPalette(dst.data(), src.data(), 64, 255, 255);
  EXPECT_EQ(dst[0], Rgb(15, Is565() ? 63 : 31, 31));
  kt::MakeTonedPalette2(dst.data(), src.data(), 64, 255, 255);
  EXPECT_EQ(dst[0], Rgb(15, Is565() ? 63 : 31, 31));
}

TEST_P(BlitTest, ToneColorOnFiveBitChannels) {
  const int gmax = Is565() ? 63 : 31;
  // Green is toned with five bits in both layouts: 63 counts as 31 and returns as 62 in 565. At
  // 64, 31 becomes 15, stored as green 30. Tones of 129 and 130 lift black by too little to reach
  // the first step.
  struct Case {
    uint16_t in;
    uint8_t r, g, b;
    uint16_t out;
  } cases[] = {
      {Rgb(0, 0, 0), 255, 255, 255, Rgb(31, Is565() ? 62 : 31, 31)},
      {Rgb(0, 0, 0), 129, 130, 129, Rgb(0, 0, 0)},
      {Rgb(31, gmax, 31), 64, 64, 64, Rgb(15, Is565() ? 30 : 15, 15)},
      {Rgb(31, gmax, 31), 128, 128, 128, Rgb(31, Is565() ? 62 : 31, 31)},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a call that writes nothing fails.
    uint16_t out = 1;
    kt::ToneColor(&out, c.in, c.r, c.g, c.b);
    EXPECT_EQ(out, c.out) << std::hex << c.in;
  }
  uint8_t rgb[3];
  kt::ToneColorToRgb(rgb, Rgb(0, gmax, 0), 128, 128, 128);
  EXPECT_EQ((std::vector<int>{rgb[0], rgb[1], rgb[2]}), (std::vector<int>{0, 248, 0}));
  // The bytes come out blue, green, red: blue 16 gives 16 * 8 = 128 in the first and red 31 gives
  // 248 in the last.
  kt::ToneColorToRgb(rgb, Rgb(31, 0, 16), 128, 128, 128);
  EXPECT_EQ((std::vector<int>{rgb[0], rgb[1], rgb[2]}), (std::vector<int>{128, 0, 248}));
}

TEST(BlitSineTest, AllEntriesAndCosine) {
  // A turn has 256 steps, and 64 more entries let the cosine read SineTable[a + 64] up to a = 255
  // without wrapping. Values are cut towards zero, so entry 1 is 100 and entry 129 is -100, where
  // rounding down would give -101.
  for (int i = 0; i < 320; ++i) {
    const long double v = 4096.0L * std::sin(2.0L * 3.14159265358979323846264338327950288L * i / 256.0L);
    ASSERT_EQ(kt::SineTable[i], static_cast<int>(std::trunc(v))) << i;
  }
  for (int a = 0; a < 256; ++a) {
    const long double c = 4096.0L * std::cos(2.0L * 3.14159265358979323846264338327950288L * a / 256.0L);
    ASSERT_EQ(kt::SineTable[a + 64], static_cast<int>(std::trunc(c))) << a;
  }
  const std::pair<int, int> spots[] = {{0, 0},     {1, 100},   {2, 200}, {3, 301},     {32, 2896},
                                       {64, 4096}, {96, 2896}, {128, 0}, {192, -4096}, {319, 4094}};
  for (auto [i, v] : spots) EXPECT_EQ(kt::SineTable[i], v) << i;
}

TEST(BlitCopyTest, IndexedKeyedCopy) {
  const std::vector<uint8_t> src = {1, 0, 2, 3, 0, 4};  // 3x2
  std::vector<uint8_t> dst(4 * 3, 9);
  ASSERT_EQ(kt::CopyIndexedKeyed(dst.data(), 1, 1, 4, 3, 3, 2, src.data(), 0, 0, 3, 0, nullptr), 1);
  EXPECT_EQ(dst, (std::vector<uint8_t>{9, 9, 9, 9, 9, 1, 9, 2, 9, 3, 9, 4}));
  // Drawn over the keyed result without a refill: the two 9s that index 0 had left showing now
  // become 0.
  ASSERT_EQ(kt::CopyIndexedKeyed(dst.data(), 1, 1, 4, 3, 3, 2, src.data(), 0, 0, 3, kt::kBlitOpaque, nullptr), 1);
  EXPECT_EQ(dst, (std::vector<uint8_t>{9, 9, 9, 9, 9, 1, 0, 2, 9, 3, 0, 4}));
  const Rect clip = {-50, -50, 50, 2};  // larger than the destination at the sides, ends at row 2
  std::fill(dst.begin(), dst.end(), 9);
  // Source row 0 falls above the buffer, so row 1 (3, 0, 4) lands on row 0 from column 2, and its
  // third pixel is cut at the right edge.
  ASSERT_EQ(kt::CopyIndexedKeyed(dst.data(), 2, -1, 4, 3, 3, 2, src.data(), 0, 0, 3, kt::kBlitOpaque, &clip), 1);
  EXPECT_EQ(dst, (std::vector<uint8_t>{9, 9, 3, 0, 9, 9, 9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(kt::CopyIndexedKeyed(dst.data(), 4, 0, 4, 3, 3, 2, src.data(), 0, 0, 3, 0, nullptr), 0);
}

}  // namespace
