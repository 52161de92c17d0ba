/*
 * Runs the 16-bit fills, gradients, copies, tones and cross-fades on small vectors and compares
 * the pixels with worked-out values, once in RGB565 and once in RGB555. The fixture sets up a
 * headless display in the layout under test and releases it afterwards, and its colour helpers let
 * one expectation serve both layouts. Most expected values pin down rounding, cutting at the
 * buffer edges and transparency. The last test feeds random rectangles: it compares the opaque
 * copy with a pixel loop and runs the other routines for their memory accesses.
 */
#include "engine/blit16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "engine/display.h"
#include "platform/headless/headless.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::Rect;
using platform::PixelLayout;

class Blit16Test : public ::testing::TestWithParam<PixelLayout> {
 protected:
  void SetUp() override {
    // The layout is chosen before the display is set up, so the setup already runs under it. If
    // the assertion fails, gtest skips the test body but still calls TearDown.
    platform::headless::SetPixelLayout(GetParam());
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  }
  void TearDown() override { kt::ReleaseDisplay(); }
  // As a member it exists before SetUp and outlives TearDown.
  kt::test::TempGameFolder folder_;
  bool Is565() const { return GetParam() == PixelLayout::Rgb565; }
  int GMax() const { return Is565() ? 63 : 31; }
  // Red and blue take 0 to 31, green 0 to GMax(). Nothing is masked, so a larger value spills
  // over: green 32 in 555 gives the same word as red 1.
  uint16_t Rgb(int r, int g, int b) const {
    return static_cast<uint16_t>(Is565() ? r << 11 | g << 5 | b : r << 10 | g << 5 | b);
  }
  uint16_t White() const { return Rgb(31, GMax(), 31); }
  // In 565 red is the topmost field and the shift alone isolates it. In 555 bit 15 lies above red,
  // so the mask drops it.
  int Red(uint16_t c) const { return Is565() ? c >> 11 : c >> 10 & 31; }
  // A w x h picture with one colour a row, from the given rows.
  static std::vector<uint16_t> Rows(int w, const std::vector<uint16_t>& rows) {
    std::vector<uint16_t> p;
    for (uint16_t c : rows) p.insert(p.end(), static_cast<size_t>(w), c);
    return p;
  }
};

INSTANTIATE_TEST_SUITE_P(Layouts, Blit16Test, ::testing::Values(PixelLayout::Rgb565, PixelLayout::Rgb555));

TEST_P(Blit16Test, FillsSolidAndHalf) {
  std::vector<uint16_t> dst(8 * 3, 0);
  // FillRectMode and FillRectHalf take the size to fill before the buffer's width and height.
  // Columns 1 to 5 of row 1 are elements 9 to 13.
  EXPECT_EQ(kt::FillRectMode(dst.data(), 1, 1, 5, 1, 8, 3, 7, 0), 1);
  EXPECT_EQ(dst, (std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Mode 1 answers 0 and leaves the buffer as it was.
  EXPECT_EQ(kt::FillRectMode(dst.data(), 0, 0, 8, 3, 8, 3, 9, 1), 0);
  EXPECT_EQ(std::count(dst.begin(), dst.end(), 9), 0);
  EXPECT_EQ(kt::FillRectMode(dst.data(), -4, -4, 100, 100, 8, 3, 9, 0), 1) << "cut to the buffer";
  EXPECT_EQ(std::count(dst.begin(), dst.end(), 9), 24);

  dst.assign(8 * 3, 0);
  // Ten columns from -3 end at column 6, so column 7 stays black. White over black halves each
  // channel, rounding down: 31 gives 15 and green 63 gives 31.
  EXPECT_EQ(kt::FillRectHalf(dst.data(), -3, 1, 10, 5, 8, 3, White()), 1);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(dst[x], 0);
    EXPECT_EQ(dst[8 + x], x <= 6 ? Rgb(15, Is565() ? 31 : 15, 15) : 0) << x;
  }
  EXPECT_EQ(kt::FillRectMode(dst.data(), 0, 0, 8, 1, 8, 3, White(), 2), 1);
  EXPECT_EQ(kt::FillRectHalf(dst.data(), 8, 0, 4, 4, 8, 3, White()), 0);
  // Unlike the two fills above, FillRectMem takes the buffer size before the size to fill.
  EXPECT_EQ(kt::FillRectMem(dst.data(), 2, 1, 8, 3, 100, 1, 5), 1);
  EXPECT_EQ(dst[8 + 7], 5);
  EXPECT_EQ(kt::FillRectMem(dst.data(), -2, 0, 8, 3, 2, 2, 5), 0);
}

TEST_P(Blit16Test, GradientsFallShortOfTheSecondColour) {
  std::vector<uint16_t> dst(2 * 4, 0);
  EXPECT_EQ(kt::FillGradient(dst.data(), 0, 0, 2, 4, 2, 4, 0, 0, 0, 255, 255, 255), 1);
  // These match row * 255 / 4 reduced to five bits: 0, 63, 127 and 191 shifted right by 3. The
  // divisor is the row count, so even the last row stays below 255.
  const int reds[] = {0, 7, 15, 23};
  for (int row = 0; row < 4; ++row) EXPECT_EQ(Red(dst[row * 2 + 1]), reds[row]) << row;
  // Cut at the top: the rows left keep their own colours.
  std::vector<uint16_t> cut(2 * 4, 0);
  kt::FillGradient(cut.data(), 0, -2, 2, 4, 2, 6, 0, 0, 0, 255, 255, 255);
  // The fraction counts from the uncut top edge: 2 * 255 / 6 = 85, and 85 >> 3 is 10. Counting
  // from the first visible row would start at 0.
  const int cutReds[] = {10, 15, 21, 26};  // rows 2..5 of a six-row gradient
  for (int row = 0; row < 4; ++row) EXPECT_EQ(Red(cut[row * 2]), cutReds[row]) << row;
  std::vector<uint16_t> half(2 * 4, White());
  kt::FillGradientHalf(half.data(), 0, 0, 2, 4, 2, 1, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(half[0], Rgb(15, Is565() ? 31 : 15, 15));
  EXPECT_EQ(half[2], White());
  EXPECT_EQ(kt::FillGradient(half.data(), 0, 0, 2, 4, 2, 0, 0, 0, 0, 9, 9, 9), 1) << "no rows, no division";
}

TEST_P(Blit16Test, KeyedHalfAndSubtractiveCopies) {
  const std::vector<uint16_t> src = {0, Rgb(8, 8, 8), Rgb(2, 2, 2)};
  std::vector<uint16_t> dst(3, Rgb(4, 4, 4));
  // The key is the source colour to leave out. With key 0 the black pixel keeps the destination's
  // 4s; with kBlitOpaque below, black is copied too.
  EXPECT_EQ(kt::Blit16Keyed(dst.data(), 0, 0, 3, 1, 3, 1, src.data(), 0, 0, 3, 0), 1);
  EXPECT_EQ(dst, (std::vector<uint16_t>{Rgb(4, 4, 4), Rgb(8, 8, 8), Rgb(2, 2, 2)}));
  kt::Blit16Keyed(dst.data(), 0, 0, 3, 1, 3, 1, src.data(), 0, 0, 3, kt::kBlitOpaque);
  EXPECT_EQ(dst, src);
  dst.assign(3, Rgb(4, 4, 4));
  kt::Blit16Keyed(dst.data(), 0, 0, 3, 1, 3, 1, src.data(), 0, 0, 3, Rgb(8, 8, 8));
  EXPECT_EQ(dst, (std::vector<uint16_t>{0, Rgb(4, 4, 4), Rgb(2, 2, 2)}));
  dst.assign(3, Rgb(4, 4, 4));
  kt::Blit16Half(dst.data(), 0, 0, 3, 1, 3, 1, src.data(), 0, 0, 3, 0);
  EXPECT_EQ(dst, (std::vector<uint16_t>{Rgb(4, 4, 4), Rgb(6, 6, 6), Rgb(3, 3, 3)}));
  dst.assign(3, Rgb(4, 4, 4));
  // Here black is averaged as well, (0 + 4) / 2 = 2. The answer is 0 although pixels were drawn,
  // so it does not tell whether anything changed.
  EXPECT_EQ(kt::Blit16HalfAll(dst.data(), 0, 0, 3, 1, 3, 1, src.data(), 0, 0, 3, 0, 0), 0);
  EXPECT_EQ(dst, (std::vector<uint16_t>{Rgb(2, 2, 2), Rgb(6, 6, 6), Rgb(3, 3, 3)}));
  dst.assign(3, Rgb(4, 4, 4));
  // The source is subtracted channel by channel and stops at 0: 4 - 8 gives 0, 4 - 2 gives 2.
  EXPECT_EQ(kt::Blit16Sub(dst.data(), 0, 0, 3, 1, 3, 1, src.data(), 0, 0, 3), 1);
  EXPECT_EQ(dst, (std::vector<uint16_t>{Rgb(4, 4, 4), 0, Rgb(2, 2, 2)}));
  EXPECT_EQ(kt::Blit16Sub(dst.data(), 0, 0, 3, 1, 0, 1, src.data(), 0, 0, 3), 0);
}

TEST_P(Blit16Test, AlphaAddAtZeroAndThirtyTwo) {
  const std::vector<uint16_t> src = {Rgb(31, 0, 9), Rgb(10, 4, 1), Rgb(0, 0, 31)};
  std::vector<uint16_t> dst(3, Rgb(1, 1, 1));
  kt::Blit16AlphaAdd(dst.data(), 0, 0, 3, 1, 3, 1, src.data(), 0, 0, 3, 0, kt::kBlitOpaque, nullptr);
  EXPECT_EQ(dst, (std::vector<uint16_t>(3, Rgb(1, 1, 1))));
  // Weight 32 adds the whole source. In the last pixel blue 31 + 1 carries into green, so the
  // expectation adds whole words: Rgb(1, 1, 1) + 31 equals Rgb(1, 2, 0).
  kt::Blit16AlphaAdd(dst.data(), 0, 0, 3, 1, 3, 1, src.data(), 0, 0, 3, 32, kt::kBlitOpaque, nullptr);
  // Added without saturation, each pixel on its own: red 31 + 1 wraps out of the pixel.
  EXPECT_EQ(dst, (std::vector<uint16_t>{static_cast<uint16_t>(Rgb(31, 0, 9) + Rgb(1, 1, 1)), Rgb(11, 5, 2),
                                        static_cast<uint16_t>(Rgb(1, 1, 1) + 31)}));
  dst.assign(3, 0);
  // Weight 16 adds half of each channel, rounded down: 31 gives 15 and 9 gives 4. The middle pixel
  // equals the key and is skipped.
  kt::Blit16AlphaAdd(dst.data(), 0, 0, 3, 1, 3, 1, src.data(), 0, 0, 3, 16, Rgb(10, 4, 1), nullptr);
  EXPECT_EQ(dst, (std::vector<uint16_t>{Rgb(15, 0, 4), 0, Rgb(0, 0, 15)}));
  // The right edge is exclusive, so only column 1 passes.
  const Rect clip = {1, -5, 2, 5};
  dst.assign(3, 0);
  EXPECT_EQ(kt::Blit16AlphaAdd(dst.data(), 0, 0, 3, 1, 3, 1, src.data(), 0, 0, 3, 32, kt::kBlitOpaque, &clip), 1);
  EXPECT_EQ(dst, (std::vector<uint16_t>{0, Rgb(10, 4, 1), 0}));
  // The values are changed in place. Cutting two columns on the left moves x from -2 to 0 and sx
  // from 0 to 2, so the picture does not slide; the remaining width of 8 is then cut to 3.
  int x = -2, y = 0, w = 10, h = 1, sx = 0, sy = 0;
  const Rect big = {-50, -50, 50, 50};
  EXPECT_EQ(kt::ClipBltRect(&x, &y, &w, &h, &sx, &sy, 3, 1, &big), 1) << "cut to the 3x1 destination";
  EXPECT_EQ((std::vector<int>{x, w, sx}), (std::vector<int>{0, 3, 2}));
}

TEST_P(Blit16Test, ScaledWaveAndDoubled) {
  const std::vector<uint16_t> src = {1, 2, 3, 4};  // 2x2
  std::vector<uint16_t> dst(4 * 4, 0);
  // Each source pixel covers a 2x2 block. The last argument is the key, so the block of 3 leaves
  // the zeros standing.
  EXPECT_EQ(kt::Blit16Scaled(dst.data(), 0, 0, 4, 4, 4, 4, src.data(), 0, 0, 2, 0, 2, 2, 3), 1);
  EXPECT_EQ(dst, (std::vector<uint16_t>{1, 1, 2, 2, 1, 1, 2, 2, 0, 0, 4, 4, 0, 0, 4, 4}));
  EXPECT_EQ(kt::Blit16Scaled(dst.data(), 640, 0, 4, 4, 4, 4, src.data(), 0, 0, 2, 0, 2, 2, 3), 0);
  EXPECT_EQ(kt::Blit16Scaled(dst.data(), 0, 0, 4, 4, 4, 4, src.data(), 0, 0, 2, 0, 0, 2, 3), 0);

  // Amplitude 8 at angle 64 moves every row of mode 0 eight pixels left; cut at column 0.
  std::vector<uint16_t> wide(16 * 2, 0), line(10 * 2);
  for (int k = 0; k < 20; ++k) line[k] = static_cast<uint16_t>(1 + k);
  // Row 0 starts at 4 - 8 = -4, so column 0 shows source column 4, which holds 5. The six columns
  // left end at column 5, and column 6 stays 0.
  EXPECT_EQ(kt::BlitWave(wide.data(), 4, 0, 16, 2, 10, 2, line.data(), 0, 0, 10, 0, 8, 64, 0, kt::kBlitOpaque), 1);
  EXPECT_EQ((std::vector<uint16_t>(wide.begin(), wide.begin() + 7)), (std::vector<uint16_t>{5, 6, 7, 8, 9, 10, 0}));
  // Row 1 starts at 4 - 7 = -3, so column 5 reads source column 8. A shift of 8 would give 20.
  EXPECT_EQ(wide[16 + 5], 10 + 9) << "row 1 at angle 65 moves by 7";
  EXPECT_EQ(kt::BlitWave(wide.data(), 4, 0, 16, 2, 10, 2, line.data(), 0, 0, 10, 0, -INT_MAX, 64, 1, 0), 1);

  std::vector<uint16_t> twice(4 * 4, 0);
  // Mode 2 writes each doubled row twice. Mode 0, further down, writes it once and leaves the row
  // beneath untouched.
  EXPECT_EQ(kt::Blit16Double(twice.data(), 0, 0, 4, 4, 4, 4, src.data(), 0, 0, 2, 0, 2, 2, 2), 1);
  EXPECT_EQ(twice, (std::vector<uint16_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
  twice.assign(16, 0);
  kt::Blit16Double(twice.data(), 0, 0, 4, 4, 4, 4, src.data(), 0, 0, 2, 0, 2, 2, 0);
  EXPECT_EQ(twice, (std::vector<uint16_t>{1, 1, 2, 2, 0, 0, 0, 0, 3, 3, 4, 4, 0, 0, 0, 0}));
}

TEST_P(Blit16Test, TonesAtZeroHalfAndFull) {
  // Factor 128 keeps a colour, 0 gives black and 255 gives white. The width of 5 from column 1 is
  // cut to the two columns left.
  const uint16_t mid = Rgb(16, Is565() ? 32 : 16, 16);
  struct Case {
    uint8_t f;
    uint16_t out;
  } cases[] = {{0, 0}, {128, mid}, {255, White()}};
  for (const Case& c : cases) {
    std::vector<uint16_t> dst(3 * 2, mid);
    EXPECT_EQ(kt::ToneRect(dst.data(), 1, 0, 3, 2, 5, 1, c.f, c.f, c.f), 1);
    EXPECT_EQ(dst, (std::vector<uint16_t>{mid, c.out, c.out, mid, mid, mid})) << int{c.f};
  }
  std::vector<uint16_t> odd = {static_cast<uint16_t>(White() & ~(Is565() ? 0 : 0))};
  kt::ToneRect(odd.data(), 0, 0, 1, 1, 1, 1, 128, 128, 128);
  EXPECT_EQ(odd[0], Is565() ? 0xFFDF : 0x7FFF) << "565 loses the lowest green bit";

  const std::vector<uint16_t> src = {mid, 0, mid, mid};  // 2x2
  std::vector<uint16_t> dst(2 * 2, 7);
  // Red is toned by 0, green by 128 and blue by 255. The heights of 5 exceed the two rows of
  // either picture and must be cut, or the copy would run past both vectors.
  kt::ToneRegionParams p = {dst.data(), 0, 0, 2, 2, 2, 5, src.data(), 0, 0, 2, 2, 2, 5, 0, 128, 255, 0, nullptr};
  EXPECT_EQ(kt::ToneRegion(&p), 1);
  const uint16_t toned = Rgb(0, Is565() ? 32 : 16, 31);
  EXPECT_EQ(dst, (std::vector<uint16_t>{toned, 7, toned, toned}));
  // Tone 255 lifts blue from 0 to 31, so toning is more than a multiplication.
  p.key = kt::kBlitOpaque;
  kt::ToneRegion(&p);
  EXPECT_EQ(dst[1], Rgb(0, 0, 31)) << "black toned by 255 in blue";
}

TEST_P(Blit16Test, CrossFades) {
  const std::vector<uint16_t> a = {Rgb(30, 10, 2), Rgb(0, 0, 0)}, b = {Rgb(2, 20, 30), White()};
  std::vector<uint16_t> dst(2, 5);
  EXPECT_EQ(kt::CrossFadeImages16(dst.data(), 0, 0, 2, 1, 2, 1, a.data(), 0, 0, 2, b.data(), 0, 0, 2, 0, 0, 0), 1);
  EXPECT_EQ(dst, a);
  // The weights run from 0, the first picture, to 128, the second. At 128 the 565 layout loses
  // green's lowest bit, so white becomes 0xFFDF.
  kt::CrossFadeImages16(dst.data(), 0, 0, 2, 1, 2, 1, a.data(), 0, 0, 2, b.data(), 0, 0, 2, 128, 128, 128);
  EXPECT_EQ(dst, (std::vector<uint16_t>{Rgb(2, 20, 30), static_cast<uint16_t>(Is565() ? 0xFFDF : 0x7FFF)}));
  // Weight 64 is the midpoint: red (30 + 2) / 2 = 16, green (10 + 20) / 2 = 15.
  kt::CrossFadeImages16(dst.data(), 0, 0, 2, 1, 2, 1, a.data(), 0, 0, 2, b.data(), 0, 0, 2, 64, 64, 64);
  EXPECT_EQ(dst, (std::vector<uint16_t>{Rgb(16, 15, 16), Rgb(15, Is565() ? 31 : 15, 15)}));
  // The second picture read past its right edge is cut away.
  dst.assign(2, 5);
  kt::CrossFadeImages16(dst.data(), 0, 0, 2, 1, 2, 1, a.data(), 0, 0, 2, b.data(), 1, 0, 2, 128, 128, 128);
  EXPECT_EQ(dst, (std::vector<uint16_t>{static_cast<uint16_t>(Is565() ? 0xFFDF : 0x7FFF), 5}));

  std::vector<uint16_t> over = a;
  // CrossFade16 takes the destination as the first picture, so weights of 0 change nothing.
  EXPECT_EQ(kt::CrossFade16(over.data(), 0, 0, 2, 1, 2, 1, b.data(), 0, 0, 2, 0, 0, 0), 0);
  EXPECT_EQ(over, a);
  kt::CrossFade16(over.data(), 0, 0, 2, 1, 2, 1, b.data(), 0, 0, 2, 64, 64, 64);
  EXPECT_EQ(over, (std::vector<uint16_t>{Rgb(16, 15, 16), Rgb(15, Is565() ? 31 : 15, 15)}));
  over = a;
  kt::CrossFade16(over.data(), 0, 0, 2, 1, 2, 1, b.data(), 0, 0, 2, 255, 255, 255);
  EXPECT_EQ(over[0], Rgb(2, 20, 30)) << "weights above 128 count as 128";
}

TEST_P(Blit16Test, BuffersAndEllipse) {
  uint16_t* p = nullptr;
  kt::FreeBuffer16(&p);
  EXPECT_EQ(p, nullptr);
  // AllocBuffer16 replaces what the pointer holds, so the pointer must be null or own an earlier
  // buffer. A width of 0, tried last, leaves it null.
  kt::AllocBuffer16(&p, 3, 2, 0x1234);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::count(p, p + 6, 0x1234), 6);
  kt::AllocBuffer16(&p, 5, 5, 7);  // the first buffer is freed (the leak check would see it otherwise)
  EXPECT_EQ(std::count(p, p + 25, 7), 25);
  kt::FreeBuffer16(&p);
  EXPECT_EQ(p, nullptr);
  kt::AllocBuffer16(&p, 0, 5, 7);
  EXPECT_EQ(p, nullptr);
  kt::InitStub();

  std::vector<uint16_t> dst(21 * 11, 0);
  // Radii 10 and 5 around (10, 5) just touch the four edges of the 21x11 buffer. The centre stays
  // 0 because the ellipse is an outline.
  kt::DrawEllipse(dst.data(), 10, 5, 21, 11, 10, 5, 9);
  for (auto [x, y] : {std::pair{0, 5}, {20, 5}, {10, 0}, {10, 10}}) EXPECT_EQ(dst[y * 21 + x], 9) << x << "," << y;
  EXPECT_EQ(dst[5 * 21 + 10], 0);
  kt::DrawEllipse(dst.data(), 0, 0, 21, 11, 30, 30, 9);  // mostly outside: only the part on the buffer
  kt::DrawEllipse(dst.data(), 3, 3, 21, 11, 0, 0, 4);
  EXPECT_EQ(dst[3 * 21 + 3], 4);
}

// The 16-bit copies keep to both buffers whatever rectangles they get.
TEST_P(Blit16Test, CopiesKeepToTheirBuffers) {
  constexpr int kPitch = 11, kHeight = 7;
  std::vector<uint16_t> src(6 * 5);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint16_t>(100 + i);
  std::mt19937 rng(4);
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1)); };
  for (int round = 0; round < 300; ++round) {
    const int dx = pick(-15, 15), dy = pick(-10, 10), w = pick(-1, 20), sx = pick(-8, 8), sy = pick(-6, 4);
    // The copy receives the source pitch but no source height, so the caller has to keep sy + h
    // within the 5 rows. Columns need no such limit, as the pitch of 6 bounds them.
    const int h = std::min(pick(-1, 12), 5 - sy);
    std::vector<uint16_t> dst(kPitch * kHeight, 1), want = dst;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const int X = dx + i, Y = dy + j, SX = sx + i, SY = sy + j;
        if (X >= 0 && X < kPitch && Y >= 0 && Y < kHeight && SX >= 0 && SX < 6 && SY >= 0 && SY < 5)
          want[Y * kPitch + X] = src[SY * 6 + SX];
      }
    kt::Blit16Keyed(dst.data(), dx, dy, kPitch, kHeight, w, h, src.data(), sx, sy, 6, kt::kBlitOpaque);
    ASSERT_EQ(dst, want) << round;
    // The pixels in scratch are not compared. These calls count for their memory accesses, which a
    // sanitizer can check against the exactly sized vectors.
    std::vector<uint16_t> scratch(kPitch * kHeight, 1);
    kt::Blit16Half(scratch.data(), dx, dy, kPitch, kHeight, w, h, src.data(), sx, sy, 6, 0);
    kt::Blit16Sub(scratch.data(), dx, dy, kPitch, kHeight, w, h, src.data(), sx, sy, 6);
    kt::Blit16AlphaAdd(scratch.data(), dx, dy, kPitch, kHeight, w, h, src.data(), sx, sy, 6, 20, 0, nullptr);
    kt::CrossFade16(scratch.data(), dx, dy, kPitch, kHeight, w, h, src.data(), sx, sy, 6, 9, 9, 9);
    kt::CrossFadeImages16(scratch.data(), dx, dy, kPitch, kHeight, w, h, src.data(), sx, sy, 6, src.data(), sx + 1, sy,
                          6, 9, 9, 9);
    kt::ToneRect(scratch.data(), dx, dy, kPitch, kHeight, w, h, 9, 9, 9);
    kt::FillGradient(scratch.data(), dx, dy, kPitch, kHeight, w, h, 0, 0, 0, 255, 255, 255);
    kt::BlitWave(scratch.data(), dx, dy, kPitch, kHeight, w, h, src.data(), sx, sy, 6, 0, pick(-20, 20), pick(0, 255),
                 round % 2, 0);
    kt::Blit16Double(scratch.data(), dx, dy, kPitch, kHeight, w, h, src.data(), sx, sy, 6, 0, pick(-1, 6), pick(-1, 5),
                     round % 3);
    // The source height is limited to the rows below sy; a negative sy adds none, hence the max.
    kt::Blit16Scaled(scratch.data(), dx, dy, kPitch, kHeight, w, h, src.data(), sx, sy, 6, 0, pick(-1, 6),
                     std::min(pick(-1, 5), 5 - std::max(sy, 0)), 0);
  }
}

}  // namespace
