/*
 * Pins down the exact pixels of the software drawing routines, for indexed and 16-bit sources,
 * together with the clipping helpers and the screen shake. Small pictures in ordinary memory are
 * drawn onto one another and whole rows compared, so rounding, keys and overflow count to the last
 * bit. The drawing tests set up a display first, as their colours are 565 values. The shake tests
 * need no display: they start a quake in the global QuakeState and step it update by update.
 */
#include "engine/draw_image.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/display.h"
#include "tests/support/temp_folder.h"

namespace {

// 5-bit red, 6-bit green, 5-bit blue (the headless display is 565).
constexpr uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>((r << 11) | (g << 5) | b); }

// kSrc is twice kDst in each channel, so results are easy to tell apart: the average is (12, 24,
// 12), the sum (24, 48, 24), and kSrc at half tone equals kDst.
constexpr uint16_t kDst = Rgb565(8, 16, 8);    // 0x4208
constexpr uint16_t kSrc = Rgb565(16, 32, 16);  // 0x8410
constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kDarkRed = 0x8000;

// A 16-bit picture that owns its pixels, with the record pointing into the vector. Copying the
// struct or resizing pixels would leave the record pointing at the wrong memory. Rows follow each
// other without padding, so the width is also the row step.
struct Picture16 {
  Picture16(int w, int h, uint16_t fill) : pixels(static_cast<size_t>(w) * h, fill) {
    record = {w, h, reinterpret_cast<uint8_t*>(pixels.data()), nullptr};
  }
  uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * record.width + x]; }
  std::vector<uint16_t> Row(int y) const {
    return {pixels.begin() + y * record.width, pixels.begin() + (y + 1) * record.width};
  }
  std::vector<uint16_t> pixels;
  kt::ImageRecord record;
};

// An indexed picture of w * h bytes with its own 256-colour palette, black at first. Tests fill in
// colours after construction, which works because the record holds the palette's address; a copy
// of the struct would still point at the first one.
struct Indexed {
  Indexed(int w, int h, std::vector<uint8_t> indices) : pixels(std::move(indices)) {
    palette.fill(0);
    record = {w, h, pixels.data(), palette.data()};
  }
  std::vector<uint8_t> pixels;
  std::array<uint16_t, 256> palette;
  kt::ImageRecord record;
};

class DrawImageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(kt::SetupDisplay(nullptr), 1); }
  void TearDown() override { kt::ReleaseDisplay(); }
  kt::test::TempGameFolder folder;
};

using Row = std::vector<uint16_t>;

// ---------------------------------------------------------------- indexed sources

TEST_F(DrawImageTest, BlendModesOfIndexedSources) {
  // Column 2 holds index 0, which key 0 leaves out. Its colour is not black, so drawing it by
  // mistake would show.
  Indexed src(4, 1, {1, 2, 0, 1});
  src.palette[0] = 0x001F, src.palette[1] = kSrc, src.palette[2] = kRed;
  struct Case {
    int blend, tone;
    kt::BlitKey key;
    Row expected;
  } cases[] = {
      {0, 128, 0, {kSrc, kRed, kDst, kSrc}},
      {0, 128, kt::kBlitOpaque, {kSrc, kRed, 0x001F, kSrc}},
      {1, 128, 0, {Rgb565(12, 24, 12), Rgb565(23, 0, 0), kDst, Rgb565(12, 24, 12)}},  // lowest bits dropped
      {2, 128, 0, {Rgb565(24, 48, 24), kRed, kDst, Rgb565(24, 48, 24)}},            // red saturates
      // Blend 3 adds pairs: red overflows; index 0 is added too, its pair not being 0, and its
      // blue (31, or 15 toned by 64) overflows into green.
      {3, 128, 0, {Rgb565(24, 48, 24), 0x7800, Rgb565(8, 17, 7), Rgb565(24, 48, 24)}},
      {3, 64, 0, {Rgb565(16, 32, 16), kRed, Rgb565(8, 16, 23), Rgb565(16, 32, 16)}},  // half the source added
      {7, 128, 0, {kSrc, kRed, kDst, kSrc}},                                         // unknown: normal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blend " << c.blend << " tone " << c.tone << " key " << c.key);
    Picture16 dst(4, 1, kDst);
    // Column 1 draws red 31 over red 16, too much for five bits. Blend 2 stops at 31, while blend
    // 3 adds whole words: 0xF800 + 0x8000 = 0x17800, of which 0x7800 is kept.
    dst.pixels[1] = kDarkRed;
    kt::DrawImage(&dst.record, 0, 0, &src.record, 0, 0, 4, 1, c.key, c.blend, c.tone, nullptr);
    EXPECT_EQ(dst.Row(0), c.expected);
  }
}

TEST_F(DrawImageTest, TonesOfIndexedDrawsWorkOnFiveBitChannels) {
  // With tones of 128 the odd green 33 survives. Any other tone takes green through five bits,
  // where 33 becomes 16 and comes back as 32, so both colours give the same result. Above 128 a
  // channel moves towards 31: for blue at 192, 15 * 65 >> 7 = 7, and 16 + 7 = 23.
  Indexed src(4, 1, {1, 1, 1, 2});
  src.palette[1] = kSrc, src.palette[2] = Rgb565(16, 33, 16);  // odd green
  struct Case {
    int r, g, b;
    uint16_t one, two;
  } cases[] = {
      {128, 128, 128, kSrc, Rgb565(16, 33, 16)},       // the palette as it is
      {0, 0, 0, 0, 0},                                   // black
      {255, 255, 255, 0xFFDF, 0xFFDF},                   // white; green keeps five bits
      {64, 128, 192, Rgb565(8, 32, 23), Rgb565(8, 32, 23)},  // 16*64>>7; 16 + (15*65>>7)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
    Picture16 dst(4, 1, 0x1111);
    kt::DrawImageRgb(&dst.record, 0, 0, &src.record, 0, 0, 4, 1, 0, 0, c.r, c.g, c.b, nullptr);
    EXPECT_EQ(dst.Row(0), (Row{c.one, c.one, c.one, c.two}));
  }
}

TEST_F(DrawImageTest, WithoutAClipTheWidthIsRoundedDownToFour) {
  // One index throughout, so only the number of columns drawn can differ.
  Indexed src(8, 1, std::vector<uint8_t>(8, 1));
  src.palette[1] = kSrc;
  // As large as the destination, so passing it changes no bounds: it only turns the rounding off.
  // That is why width 7 draws 4 columns without it and 7 with it.
  const kt::Rect clip{0, 0, 16, 1};
  struct Case {
    int x, w;
    const kt::Rect* clip;
    int firstDrawn, drawn;
  } cases[] = {{0, 7, nullptr, 0, 4}, {0, 3, nullptr, 0, 0}, {0, 8, nullptr, 0, 8},
               {-2, 8, nullptr, 0, 4},  // clipped to 6, then rounded
               {14, 8, nullptr, 14, 0},  // clipped to 2
               {0, 7, &clip, 0, 7},      {14, 8, &clip, 14, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " w " << c.w << (c.clip ? " clip" : ""));
    Picture16 dst(16, 1, 0);
    kt::DrawImage(&dst.record, c.x, 0, &src.record, 0, 0, c.w, 1, 0, 0, 128, c.clip);
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(dst.at(x, 0), x >= c.firstDrawn && x < c.firstDrawn + c.drawn ? kSrc : 0) << x;
  }
}

TEST_F(DrawImageTest, SourceRectanglesStayInsideTheirPicture) {
  Indexed src(8, 2, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4});
  // Each colour equals its index, so a destination pixel tells which source pixel it came from.
  for (int i = 1; i <= 4; ++i) src.palette[i] = static_cast<uint16_t>(i);
  const kt::Rect clip{0, 0, 16, 8};
  Picture16 dst(16, 8, 0);
  // Past the right and bottom of the source: only what the picture has is drawn.
  kt::DrawImage(&dst.record, 2, 1, &src.record, 4, 1, 8, 5, 0, 0, 128, &clip);
  // Before its left: the destination moves with the cut.
  kt::DrawImage(&dst.record, 0, 4, &src.record, -2, 0, 6, 1, 0, 0, 128, &clip);
  // The source has 4 columns from x 4 and one row from y 1, so the 8 by 5 request shrinks to 4 by
  // 1 and row 2 stays empty.
  EXPECT_EQ(dst.Row(1), (Row{0, 0, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(dst.Row(2), Row(16, 0));
  // Two source columns are missing at the left, so the draw starts at x 2 and not at 0, with 4 of
  // the 6 columns left.
  EXPECT_EQ(dst.Row(4), (Row{0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // A 16-bit source likewise.
  Picture16 src16(2, 2, kSrc);
  Picture16 dst16(8, 8, 0);
  // From (1, 1) a 2 by 2 picture has a single pixel to give, whatever size is asked for.
  kt::DrawImage16(&dst16.record, 0, 0, &src16.record, 1, 1, 8, 8, kt::kBlitOpaque, 0, 128, &clip);
  EXPECT_EQ(dst16.at(0, 0), kSrc);
  EXPECT_EQ(dst16.at(1, 0), 0);
  EXPECT_EQ(dst16.at(0, 1), 0);
}

TEST_F(DrawImageTest, TranslucentDrawsByLevel) {
  Indexed src(4, 1, {1, 0, 1, 1});
  src.palette[0] = 0x1234, src.palette[1] = 0xFFFF;
  // The level is the background's share in 32nds: 0 or less draws the source plainly, 32 or more
  // draws nothing. At level 8 the toned value 186 is 23 in five bits and 46 in six; a quarter of
  // kDst adds 2 and 4, giving (25, 50, 25).
  struct Case {
    int level, r, g, b;
    uint16_t background;
    Row expected;
  } cases[] = {
      {0, 128, 128, 128, 0, {0xFFFF, 0, 0xFFFF, 0xFFFF}},  // a plain keyed draw
      {-3, 128, 128, 128, 0, {0xFFFF, 0, 0xFFFF, 0xFFFF}},
      {16, 128, 128, 128, 0, Row{0x7BEF, 0, 0x7BEF, 0x7BEF}},  // (15, 31, 15): the average
      {16, 0, 128, 128, 0, Row{0x03EF, 0, 0x03EF, 0x03EF}},
      // 8 / 32 of (8, 16, 8) plus white toned by 96 (248 * 96 >> 7 = 186)
      {8, 128, 128, 128, kDst, Row{Rgb565(25, 50, 25), kDst, Rgb565(25, 50, 25), Rgb565(25, 50, 25)}},
      {32, 128, 128, 128, kDst, Row(4, kDst)},
      {40, 128, 128, 128, kDst, Row(4, kDst)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    Picture16 dst(4, 1, c.background);
    kt::DrawImageAlphaRgb(&dst.record, 0, 0, &src.record, 0, 0, 4, 1, 0, c.level, c.r, c.g, c.b);
    EXPECT_EQ(dst.Row(0), c.expected);
  }
  // Opaque: index 0 blends too.
  Picture16 dst(4, 1, 0);
  // Column 1 is index 0 with colour 0x1234. Over black it changes the pixel only if the key is
  // really off.
  kt::DrawImageAlpha(&dst.record, 0, 0, &src.record, 0, 0, 4, 1, kt::kBlitOpaque, 16);
  EXPECT_NE(dst.at(1, 0), 0);
}

TEST_F(DrawImageTest, ScaledDrawsOfIndexedSources) {
  Indexed src(2, 2, {1, 2, 3, 0});
  for (int i = 1; i <= 3; ++i) src.palette[i] = static_cast<uint16_t>(i << 11);
  Picture16 dst(6, 6, 0);
  // Each source pixel becomes a 2 by 2 block, starting at (1, 1). The border of untouched pixels
  // shows a draw that is one too wide or too high.
  kt::DrawImageScaled(&dst.record, 1, 1, 4, 4, &src.record, 0, 0, 2, 2, 0, 0, 128, nullptr);
  EXPECT_EQ(dst.Row(0), Row(6, 0));
  EXPECT_EQ(dst.Row(1), (Row{0, 1 << 11, 1 << 11, 2 << 11, 2 << 11, 0}));
  EXPECT_EQ(dst.Row(2), dst.Row(1));
  EXPECT_EQ(dst.Row(3), (Row{0, 3 << 11, 3 << 11, 0, 0, 0}));  // index 0 keyed
  EXPECT_EQ(dst.Row(4), dst.Row(3));
  EXPECT_EQ(dst.Row(5), Row(6, 0));

  // Outside the 640x480 screen nothing is drawn, even inside a wider picture.
  Picture16 wide(700, 2, 0);
  kt::DrawImageScaled(&wide.record, 650, 0, 4, 2, &src.record, 0, 0, 2, 2, 0, 0, 128, nullptr);
  // Two source columns over 8 pixels are 4 pixels each. Only 636 to 639 lie on the screen, so the
  // second column never appears.
  kt::DrawImageScaled(&wide.record, 636, 0, 8, 2, &src.record, 0, 0, 2, 2, 0, 0, 128, nullptr);
  for (int x = 640; x < 700; ++x) ASSERT_EQ(wide.at(x, 0), 0) << x;
  EXPECT_EQ(wide.at(636, 0), 1 << 11);  // the first source column, cut to 4 wide
  EXPECT_EQ(wide.at(639, 0), 1 << 11);
  // A source rectangle past its picture is cut, the destination in proportion.
  Picture16 cut(8, 1, 0);
  // Of the four source columns asked for, only column 1 exists. A quarter of the source leaves a
  // quarter of the 8 pixels, so 2 are drawn.
  kt::DrawImageScaled(&cut.record, 0, 0, 8, 1, &src.record, 1, 0, 4, 1, 0, 0, 128, nullptr);
  EXPECT_EQ(cut.Row(0), (Row{2 << 11, 2 << 11, 0, 0, 0, 0, 0, 0}));
}

TEST_F(DrawImageTest, ScaledModesAddAndBlend) {
  Indexed src(1, 1, {1});
  // The odd green separates the paths: a plain copy keeps 33, while the toned modes 3 and 4 read
  // it as five bits and work with 32.
  src.palette[1] = Rgb565(16, 33, 16);
  // Mode 4 lays the source over the background with tone / 4 as its share in 32nds, so 64 means
  // half of each. In mode 3 the tone scales what is added, and 66 counts as 64.
  struct Case {
    int mode, tone;
    uint16_t expected;
  } cases[] = {
      {0, 128, Rgb565(16, 33, 16)},  // the palette as it is
      {0, 0, 0},
      {1, 128, Rgb565(12, 24, 12)},
      {2, 128, kDst},  // nothing
      {5, 128, kDst},
      {3, 128, Rgb565(24, 48, 24)},  // toned by 128 (green read as five bits), added
      {3, 66, Rgb565(16, 32, 16)},   // 64: half
      {4, 128, Rgb565(16, 32, 16)},  // covers
      {4, 0, kDst},
      {4, 64, Rgb565(12, 24, 12)},   // 16 / 32 of each
      {4, 255, Rgb565(16, 32, 16)},  // capped at 128
      {4, 300, Rgb565(16, 32, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " tone " << c.tone);
    Picture16 dst(2, 2, kDst);
    kt::DrawImageScaled(&dst.record, 0, 0, 2, 2, &src.record, 0, 0, 1, 1, 0, c.mode, c.tone, nullptr);
    // Row 1 exists only through the stretch from 1 to 2 rows, so checking it covers the vertical
    // scaling too.
    EXPECT_EQ(dst.Row(1), Row(2, c.expected));
  }
}

// ---------------------------------------------------------------- 16-bit sources

TEST_F(DrawImageTest, BlendModesOfSixteenBitSources) {
  constexpr uint16_t kKey = 0x001F;
  Picture16 src(5, 1, kSrc);
  // Columns 0 and 3 carry the key colour. The blend numbers don't mean the same as for indexed
  // sources: here 2 averages without looking at the key and 4 draws nothing.
  src.pixels[0] = src.pixels[3] = kKey;
  const uint16_t half = Rgb565(12, 24, 12), sum = Rgb565(24, 48, 24);
  const uint16_t keyHalf = Rgb565(4, 8, 19);  // (30 + 8) / 2 in blue
  // Blend 3 goes by the first tone: with 64, 0, 0 half of kSrc is still added to all three
  // channels. One common tone of 255 gives red 16 + 15 * 31 / 32 = 30, hence 0xF7DE, whereas the
  // per-channel rule takes blue to the full 31. That rule also copies: red stays 16 and isn't
  // averaged to 12.
  struct Case {
    int blend, r, g, b;
    Row expected;
  } cases[] = {
      {0, 128, 128, 128, {kDst, kSrc, kSrc, kDst, kSrc}},
      {1, 128, 128, 128, {kDst, half, half, kDst, half}},
      {2, 128, 128, 128, {keyHalf, half, half, keyHalf, half}},  // every pixel, key or not
      {4, 128, 128, 128, Row(5, kDst)},
      // Blend 3 adds the source at tone / 4 out of 32 to every pixel that is not the key.
      {3, 128, 128, 128, {kDst, sum, sum, kDst, sum}},
      {3, 64, 0, 0, {kDst, kSrc, kSrc, kDst, kSrc}},
      // One tone for all channels scales the copy; the blend does not count.
      {0, 64, 64, 64, {kDst, kDst, kDst, kDst, kDst}},
      {2, 64, 64, 64, {kDst, kDst, kDst, kDst, kDst}},
      {0, 255, 255, 255, {kDst, 0xF7DE, 0xF7DE, kDst, 0xF7DE}},  // c + (max - c) * 31 / 32
      {0, 0, 0, 0, {kDst, 0, 0, kDst, 0}},
      // Different tones: toned per channel with the 8-bit rule.
      {1, 128, 0, 255, {kDst, Rgb565(16, 0, 31), Rgb565(16, 0, 31), kDst, Rgb565(16, 0, 31)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blend " << c.blend << " tones " << c.r << "," << c.g << "," << c.b);
    Picture16 dst(5, 1, kDst);
    kt::DrawImage16Rgb(&dst.record, 0, 0, &src.record, 0, 0, 5, 1, kKey, c.blend, c.r, c.g, c.b, nullptr);
    EXPECT_EQ(dst.Row(0), c.expected);
  }
}

TEST_F(DrawImageTest, SixteenBitDrawsHonourTheClipRectangle) {
  Picture16 src(8, 4, kSrc);
  const kt::Rect clip{2, 1, 5, 3};
  // Over black, blend 3 at tone 128 adds the whole source to 0, so both passes share one expected
  // picture. The clip covers columns 2 to 4 and rows 1 and 2.
  for (int blend : {0, 3}) {
    Picture16 dst(8, 4, 0);
    kt::DrawImage16(&dst.record, -1, 0, &src.record, 0, 0, 8, 4, kt::kBlitOpaque, blend, 128, &clip);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dst.at(x, y), x >= 2 && x < 5 && y >= 1 && y < 3 ? kSrc : 0) << blend << ":" << x << "," << y;
  }
}

TEST_F(DrawImageTest, ScaledSixteenBitDraws) {
  Picture16 src(2, 1, kSrc);
  src.pixels[1] = 0;
  Picture16 dst(4, 1, kDst);
  kt::DrawImage16Scaled(&dst.record, 0, 0, 4, 1, &src.record, 0, 0, 2, 1, 0, 0, 128, nullptr);
  EXPECT_EQ(dst.Row(0), (Row{kSrc, kSrc, kDst, kDst}));
  // Works on the row left by the draw before, so the order matters. Half of kSrc is added to kSrc,
  // and the opaque black pixel adds nothing.
  kt::DrawImage16Scaled(&dst.record, 0, 0, 4, 1, &src.record, 0, 0, 2, 1, kt::kBlitOpaque, 3, 64, nullptr);
  EXPECT_EQ(dst.Row(0), (Row{Rgb565(24, 48, 24), Rgb565(24, 48, 24), kDst, kDst}));
  // Blend 1 draws nothing here: an average would have turned (24, 48, 24) into (20, 40, 20).
  kt::DrawImage16Scaled(&dst.record, 0, 0, 4, 1, &src.record, 0, 0, 2, 1, 0, 1, 128, nullptr);
  EXPECT_EQ(dst.Row(0), (Row{Rgb565(24, 48, 24), Rgb565(24, 48, 24), kDst, kDst}));
}

TEST_F(DrawImageTest, ScreenFormsDrawOnTheWholeScreenAndGrabIt) {
  std::vector<uint16_t> screen(640 * 480, 0);
  Indexed src(8, 1, std::vector<uint8_t>(8, 1));
  src.palette[1] = kSrc;
  kt::DrawImageToScreen(screen.data(), 634, 479, &src.record, 0, 0, 8, 1, 0, 0, 128, nullptr);
  EXPECT_EQ(screen[479 * 640 + 634], kSrc);
  EXPECT_EQ(screen[479 * 640 + 637], kSrc);
  EXPECT_EQ(screen[479 * 640 + 638], 0);  // 6 columns left, rounded to 4
  for (int i = 0; i < 10; ++i) screen[470 * 640 + 630 + i] = static_cast<uint16_t>(i + 1);
  Picture16 grab(16, 4, 0x7777);
  // Only 10 of the 16 columns lie on the screen. Unlike the indexed draw above, this 16-bit draw
  // without a clip isn't rounded to four, so all 10 arrive and column 10 keeps 0x7777.
  kt::DrawScreenToImage16(&grab.record, 0, 0, screen.data(), 630, 470, 16, 2, kt::kBlitOpaque, 0, 128, nullptr);
  EXPECT_EQ(grab.at(0, 0), 1);
  EXPECT_EQ(grab.at(9, 0), 10);
  EXPECT_EQ(grab.at(10, 0), 0x7777);
  EXPECT_EQ(grab.at(0, 1), 0);
}

TEST_F(DrawImageTest, MixingTwoPictures) {
  const std::vector<uint16_t> a(4, 0xFFFF), b(4, 0);
  // The level is the second picture's share in 32nds, held between 0 and 32: -5 acts like 0 and 40
  // like 32.
  struct Case {
    int level;
    uint16_t expected;
  } cases[] = {{0, 0xFFFF}, {32, 0}, {16, 0x7BEF}, {-5, 0xFFFF}, {40, 0}};
  for (const Case& c : cases) {
    std::vector<uint16_t> dst(4, 0x1234);
    kt::MixImages16(dst.data(), 1, 0, 4, 2, 1, a.data(), 0, 0, 4, b.data(), 0, 0, 4, c.level);
    // The mix is 2 wide from x 1, so the outer pixels must keep 0x1234.
    EXPECT_EQ(dst, (Row{0x1234, c.expected, c.expected, 0x1234})) << c.level;
  }
  std::vector<uint16_t> dst(4, 0x1234);
  // Without its second picture the mix leaves the destination alone; it doesn't fall back to the
  // first.
  kt::MixImages16(dst.data(), 0, 0, 4, 4, 1, a.data(), 0, 0, 4, nullptr, 0, 0, 4, 16);
  EXPECT_EQ(dst, Row(4, 0x1234));
}

TEST_F(DrawImageTest, MissingPicturesDrawNothing) {
  Picture16 dst(4, 1, kDst);
  Indexed src(4, 1, {1, 1, 1, 1});
  src.palette[1] = kSrc;
  // Two kinds of missing picture: a record of zeros, and one with pixels and size but no palette,
  // which an indexed draw can't do without.
  kt::ImageRecord empty = {};
  kt::ImageRecord noPalette = {4, 1, src.pixels.data(), nullptr};
  kt::DrawImage(&dst.record, 0, 0, &empty, 0, 0, 4, 1, 0, 0, 128, nullptr);
  kt::DrawImage(&dst.record, 0, 0, &noPalette, 0, 0, 4, 1, 0, 0, 128, nullptr);
  // The empty record is the destination here. There is nothing to compare afterwards; the draw
  // just has to return without writing.
  kt::DrawImage(&empty, 0, 0, &src.record, 0, 0, 4, 1, 0, 0, 128, nullptr);
  kt::DrawImageScaled(&dst.record, 0, 0, 4, 1, &noPalette, 0, 0, 4, 1, 0, 0, 128, nullptr);
  kt::DrawImageAlpha(&dst.record, 0, 0, &noPalette, 0, 0, 4, 1, 0, 8);
  kt::DrawImage16(&dst.record, 0, 0, &empty, 0, 0, 4, 1, 0, 0, 128, nullptr);
  EXPECT_EQ(dst.Row(0), Row(4, kDst));
}

// ---------------------------------------------------------------- clips

TEST_F(DrawImageTest, ClipOperations) {
  // Cutting 3 columns at the left moves x to 0 and the source to 3. The remaining 7 are cut to 5
  // at the right, and of 10 rows from y 5 only 3 lie above the exclusive bottom 8.
  int x = -3, y = 5, w = 10, h = 10, sx = 0, sy = 0;
  EXPECT_EQ(kt::ClipImageRect(&x, &y, &w, &h, &sx, &sy, 0, 0, 5, 8), 1);
  EXPECT_EQ((std::array<int, 6>{x, y, w, h, sx, sy}), (std::array<int, 6>{0, 5, 5, 3, 3, 0}));
  // The other variables carry over from the call above. With nothing left the answer is 0 and the
  // width is set to 0.
  x = 20, w = 4;
  EXPECT_EQ(kt::ClipImageRect(&x, &y, &w, &h, &sx, &sy, 0, 0, 5, 8), 0);
  EXPECT_EQ(w, 0);

  // Here the source has bounds of its own. Its start at -2 moves x to 2 and leaves 8 columns, and
  // the 6-wide source then cuts them to 6.
  x = 0, y = 0, w = 10, h = 2, sx = -2, sy = 0;
  EXPECT_EQ(kt::ClipPictureRects(&x, &y, &w, &h, &sx, &sy, 0, 0, 100, 100, 0, 0, 6, 6), 1);
  EXPECT_EQ((std::array<int, 6>{x, y, w, h, sx, sy}), (std::array<int, 6>{2, 0, 6, 2, 0, 0}));

  x = 110, y = 90, w = 20, h = 20;
  kt::ScaleRectAbout(100, 100, &x, &y, &w, &h, 150);
  EXPECT_EQ((std::array<int, 4>{x, y, w, h}), (std::array<int, 4>{115, 85, 30, 30}));
  // The offset of -3 at 50 percent is -1, which gives 99; rounding down would give 98. The size 3
  // becomes 1 in the same way.
  x = 97, y = 100, w = 3, h = 3;
  kt::ScaleRectAbout(100, 100, &x, &y, &w, &h, 50);
  EXPECT_EQ((std::array<int, 4>{x, y, w, h}), (std::array<int, 4>{99, 100, 1, 1}));  // toward zero

  // 16 source pixels over 32: a cut of 3 at the left removes 16 * 3 / 32 = 1 source pixel.
  int sw = 16, sh = 16;
  x = -3, y = 0, w = 32, h = 32, sx = 0, sy = 0;
  EXPECT_EQ(kt::ClipScaledRect(&x, &y, &w, &h, &sx, &sy, &sw, &sh, 0, 0, 640, 480), 1);
  EXPECT_EQ((std::array<int, 8>{x, y, w, h, sx, sy, sw, sh}), (std::array<int, 8>{0, 0, 29, 32, 1, 0, 15, 16}));
  // 22 of the 32 columns fall off the right edge, which takes 16 * 22 / 32 = 11 source columns and
  // leaves 5.
  x = 630, y = 0, w = 32, h = 32, sx = 0, sy = 0, sw = 16, sh = 16;
  EXPECT_EQ(kt::ClipScaledRect(&x, &y, &w, &h, &sx, &sy, &sw, &sh, 0, 0, 640, 480), 1);
  EXPECT_EQ((std::array<int, 8>{x, y, w, h, sx, sy, sw, sh}), (std::array<int, 8>{630, 0, 10, 32, 0, 0, 5, 16}));
  // The right bound is exclusive, so a rectangle that starts at 640 is already outside, and x
  // keeps its value.
  x = 640;
  EXPECT_EQ(kt::ClipScaledRect(&x, &y, &w, &h, &sx, &sy, &sw, &sh, 0, 0, 640, 480), 0);
  EXPECT_EQ(x, 640);
  x = 0, w = 0;
  EXPECT_EQ(kt::ClipScaledRect(&x, &y, &w, &h, &sx, &sy, &sw, &sh, 0, 0, 640, 480), 0);
}

// ---------------------------------------------------------------- the screen shake

struct Offsets {
  int x, y;
  // EXPECT_EQ on single offsets and on vectors of them needs this comparison; the stream operator
  // below makes failures readable.
  bool operator==(const Offsets&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Offsets& o) { return os << "(" << o.x << ", " << o.y << ")"; }

// Steps the quake and notes the offsets after each update. The position lives in QuakeState, so a
// second call goes on where the first one stopped.
std::vector<Offsets> Shake(int updates) {
  std::vector<Offsets> out;
  for (int i = 0; i < updates; ++i) {
    kt::UpdateQuake();
    out.push_back({kt::QuakeState.offsetX, kt::QuakeState.offsetY});
  }
  return out;
}

// QuakeState is global, so it is cleared before and after each test; otherwise a shake left
// running would move the next one.
class QuakeTest : public ::testing::Test {
 protected:
  void SetUp() override { kt::QuakeState = {}; }
  void TearDown() override { kt::QuakeState = {}; }
};

TEST_F(QuakeTest, BothWaysTheDecayingWavePlaysOnceThenStops) {
  // The arguments are mode, wave, speed and amplitude in percent. Mode 3 shakes both ways: the
  // wave asked for moves y, while x follows a trapezoid of its own at half strength.
  kt::StartQuake(3, 2, 1, 100);
  const int wave2[32] = {0, 6, 11, 14, 15, 14, 11, 6, 0, -5, -9, -12, -13, -12, -9, -5,
                         0, 5, 8,  10, 8,  5,  0,  -5, -8, -5, 0,  4,   6,   4,  0,  -4};
  // The trapezoid at half amplitude, truncated toward zero: 15 / 2 = 7, -15 / 2 = -7.
  const int trapezoidHalf[32] = {0, 2, 4, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 6, 4, 2,
                                 0, -2, -4, -6, -7, -7, -7, -7, -7, -7, -7, -7, -7, -6, -4, -2};
  const std::vector<Offsets> got = Shake(32);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(got[i], (Offsets{trapezoidHalf[i], wave2[i]})) << "update " << i + 1;
  // After the last of the 32 steps the mode is still 3. The stop comes with the next update, which
  // answers 0 and clears both offsets.
  EXPECT_EQ(kt::QuakeState.mode, 3);
  EXPECT_EQ(kt::UpdateQuake(), 0);
  EXPECT_EQ((Offsets{kt::QuakeState.offsetX, kt::QuakeState.offsetY}), (Offsets{0, 0}));
  EXPECT_EQ(Shake(3), std::vector<Offsets>(3, Offsets{0, 0}));
}

TEST_F(QuakeTest, HorizontalAndVerticalWavesRunUntilStopped) {
  kt::StartQuake(1, 0, 0, 50);  // speed 0 runs at 1
  EXPECT_EQ(kt::QuakeState.speed, 1);
  const std::vector<Offsets> horizontal = Shake(40);
  const int expected[16] = {0, 2, 4, 6, 7, 6, 4, 2, 0, -2, -4, -6, -7, -6, -4, -2};
  // 40 updates are two and a half rounds of the 16 steps, so the wave has to start again by
  // itself.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(horizontal[i], (Offsets{expected[i % 16], 0})) << "update " << i + 1;
  EXPECT_EQ(kt::QuakeState.mode, 1);

  kt::StartQuake(2, 1, 3, 100);
  // Speed 3 moves three steps of the wave at each update, so steps 0, 3, 6, 9, 12 and 15 are seen.
  EXPECT_EQ(Shake(6), (std::vector<Offsets>{{0, 0}, {0, 14}, {0, 11}, {0, -6}, {0, -15}, {0, -6}}));
  // While a shake runs UpdateQuake answers its mode. This one never ends by itself, unlike mode 3.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(kt::UpdateQuake(), 2);

  kt::StartQuake(0, 2, 9, 9);  // stops; the other fields stay
  EXPECT_EQ(kt::UpdateQuake(), 0);
  EXPECT_EQ((Offsets{kt::QuakeState.offsetX, kt::QuakeState.offsetY}), (Offsets{0, 0}));
  EXPECT_EQ(kt::QuakeState.wave, 1);
  EXPECT_EQ(kt::QuakeState.amplitude, 100);
}

TEST_F(QuakeTest, AWaveNumberOutOfRangeShakesWithTheFirstWave) {
  // Waves 0 to 2 are used above; these numbers lie just past either end and far out. The offsets
  // are those of wave 0, which gave 0, 2, 4, 6, 7 at half amplitude.
  for (int wave : {3, -1, 255}) {
    kt::StartQuake(2, wave, 1, 100);
    EXPECT_EQ(Shake(5), (std::vector<Offsets>{{0, 0}, {0, 4}, {0, 8}, {0, 12}, {0, 15}})) << wave;
  }
}

}  // namespace
