#include "engine/window_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/draw_image.h"
#include "platform/headless/headless.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::PixelLayout;
using Row = std::vector<uint16_t>;

constexpr uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>((r << 11) | (g << 5) | b); }

struct Picture16 {
  Picture16(int w, int h, uint16_t fill) : pixels(static_cast<size_t>(w) * h, fill) {
    record = {w, h, reinterpret_cast<uint8_t*>(pixels.data()), nullptr};
  }
  uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * record.width + x]; }
  Row RowAt(int y, int x0, int n) const {
    const auto start = pixels.begin() + y * record.width + x0;
    return {start, start + n};
  }
  std::vector<uint16_t> pixels;
  kt::ImageRecord record;
};

class WindowBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(kt::SetupDisplay(nullptr), 1); }
  void TearDown() override {
    kt::FreeImage(&frame);
    kt::ReleaseDisplay();
  }

  // The 24x24 window skin: a dark outer ring, a light inner ring and a colour of its own in
  // each 8x8 tile; the picture's four corner pixels are index 0 (transparent).
  void LoadFrame() {
    using kt::test::Rgb;
    std::vector<Rgb> palette = {{0, 0, 0}, {24, 24, 40}, {232, 232, 248}};
    for (int t = 0; t < 9; ++t)
      palette.push_back({static_cast<uint8_t>(64 + 20 * t), static_cast<uint8_t>(200 - 16 * t), 96});
    std::vector<uint8_t> pixels(24 * 24);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const int ring = std::min(std::min(x, y), std::min(23 - x, 23 - y));
        uint8_t v = static_cast<uint8_t>(3 + (y / 8) * 3 + x / 8);
        if (ring == 0) v = 1;
        if (ring == 1) v = 2;
        if ((x == 0 || x == 23) && (y == 0 || y == 23)) v = 0;
        pixels[y * 24 + x] = v;
      }
    const auto bmp = kt::test::MakeBmp8(24, 24, pixels, palette);
    ASSERT_EQ(kt::LoadBmpFromMemory(bmp.data(), static_cast<uint32_t>(bmp.size()), &frame), 1);
  }
  uint16_t Tile(int tx, int ty) const { return frame.palette[3 + ty * 3 + tx]; }

  kt::test::TempGameFolder folder;
  kt::ImageRecord frame = {};
};

// ---------------------------------------------------------------- window boxes

TEST_F(WindowBoxTest, BoxesOfEverySizeLookAsCaptured) {
  LoadFrame();
  Picture16 page(176, 120, kt::MakeColor(40, 88, 56));
  for (int y = 0; y < 120; y += 2)  // stripes show what the boxes leave transparent
    for (int x = 0; x < 176; ++x) page.pixels[y * 176 + x] = kt::MakeColor(56, 104, 72);
  struct Box {
    int x, y, w, h, mode, level;  // level -1: the opaque box in mode
  } boxes[] = {
      {4, 4, 8, 8, 0, -1},     {16, 4, 16, 16, 0, -1},   {36, 4, 20, 16, 0, -1},  // width not a multiple of 8
      {60, 4, 24, 20, 0, -1},  // height not a multiple of 8
      {88, 4, 40, 28, 1, -1},  {132, 4, 36, 44, 2, -1},  {4, 52, 64, 40, 1, -1},
      {76, 52, 40, 32, 0, 8},  {124, 52, 40, 32, 0, 20},
  };
  for (const Box& b : boxes) {
    if (b.level < 0)
      kt::DrawWindowBox(&page.record, b.x, b.y, b.w, b.h, &frame, 0, 0, 255, 255, 255, 255, b.mode);
    else
      kt::DrawWindowBoxAlpha(&page.record, b.x, b.y, b.w, b.h, &frame, 0, 0, 255, 255, 255, 255, b.level);
  }
  EXPECT_TRUE(kt::test::MatchesStoredPicture(
      kt::test::PictureFrom16(page.pixels.data(), page.record.width, page.record.width, page.record.height),
      std::string(KT_SOURCE_DIR) + "/tests/engine/window_box_expected.png",
      std::string(KT_BINARY_DIR) + "/window_box_actual.png"));
}

TEST_F(WindowBoxTest, TilesSitAtTheEdgesAndTheBodyIsAGradient) {
  LoadFrame();
  const uint16_t background = 0x1234;
  Picture16 page(40, 24, background);
  kt::DrawWindowBox(&page.record, 2, 3, 20, 16, &frame, 0, 64, 255, 255, 128, 0, 0);
  // Edge tiles run under the corners, so the corner tile's transparent pixel shows the edge.
  EXPECT_EQ(page.at(2, 3), frame.palette[1]);
  EXPECT_EQ(page.at(13, 3), frame.palette[1]);  // the second top edge tile
  EXPECT_EQ(page.at(21, 3), frame.palette[1]);  // the right corner at x + w - 8 = 14
  EXPECT_EQ(page.at(20, 4), frame.palette[2]);
  EXPECT_EQ(page.at(22, 4), background);
  EXPECT_EQ(page.at(5, 5), Tile(0, 0));
  EXPECT_EQ(page.at(19, 6), Tile(2, 0));
  EXPECT_EQ(page.at(4, 16), Tile(0, 2));  // the bottom corners at y + h - 8 = 11
  EXPECT_EQ(page.at(19, 16), Tile(2, 2));
  EXPECT_EQ(page.at(12, 15), Tile(1, 2));
  // Body rows y + 4 .. y + 11, 12 wide from x + 4: (i * c2 + (8 - i) * c1) / 8, over the tiles.
  for (int i = 0; i < 8; ++i) {
    const uint16_t colour = kt::MakeColor(i * 255 / 8, (i * 128 + (8 - i) * 64) / 8, (8 - i) * 255 / 8);
    EXPECT_EQ(page.RowAt(7 + i, 6, 12), Row(12, colour)) << i;
    EXPECT_EQ(page.at(5, 7 + i), i < 4 ? Tile(0, 0) : Tile(0, 2)) << i;
    EXPECT_EQ(page.at(18, 7 + i), i < 4 ? Tile(2, 0) : Tile(2, 2)) << i;
  }
  EXPECT_EQ(page.RowAt(15, 6, 12)[6], Tile(1, 2));
}

TEST_F(WindowBoxTest, TheTranslucentBoxCastsAShadow) {
  LoadFrame();
  const uint16_t background = kt::MakeColor(248, 248, 248);
  Picture16 page(40, 32, background);
  kt::DrawWindowBoxAlpha(&page.record, 0, 0, 24, 16, &frame, 0, 0, 0, 0, 0, 0, 16);
  // Fills at level 16 / 2 + 16 = 24: 24 / 32 of white plus (32 >> 3, 32 >> 2, 32 >> 3) toned by 32.
  const uint16_t shadow = Rgb565(23 + 1, 46 + 2, 23 + 1);
  EXPECT_EQ(page.at(24, 4), shadow);
  EXPECT_EQ(page.at(27, 19), shadow);
  EXPECT_EQ(page.at(24, 3), background);
  EXPECT_EQ(page.at(28, 4), background);
  EXPECT_EQ(page.at(4, 16), shadow);
  EXPECT_EQ(page.at(3, 16), background);
  // Tiles at level 16: half the destination plus half the tile colour. At (1, 1) the top edge,
  // the left edge and the corner are drawn over each other.
  auto half = [](uint16_t d, uint16_t s) {
    return static_cast<uint16_t>(kt::ScaleColorChannels(d, 16) + kt::ScaleColorChannels(s, 16));
  };
  EXPECT_EQ(page.at(1, 1), half(half(half(background, frame.palette[2]), frame.palette[2]), frame.palette[2]));
  // The black body at level 24 over the bottom edge tile.
  EXPECT_EQ(page.at(10, 8), kt::ScaleColorChannels(half(background, Tile(1, 2)), 24));
}

TEST_F(WindowBoxTest, AMissingFramePictureLeavesOnlyTheBody) {
  Picture16 page(16, 16, 0);
  kt::ImageRecord none = {};
  kt::DrawWindowBox(&page.record, 0, 0, 16, 16, &none, 255, 255, 255, 255, 255, 255, 0);
  EXPECT_EQ(page.at(0, 0), 0);
  EXPECT_EQ(page.at(4, 4), kt::MakeColor(255, 255, 255));
  kt::DrawWindowBox(&page.record, 0, 0, 16, 8, &none, 0, 0, 0, 0, 0, 0, 0);  // no body rows
  kt::DrawWindowBox(nullptr, 0, 0, 16, 16, &none, 0, 0, 0, 0, 0, 0, 0);
}

// ---------------------------------------------------------------- fills and frames

TEST_F(WindowBoxTest, FillModes) {
  const uint16_t pixel = Rgb565(20, 10, 1), colour = Rgb565(16, 32, 1);
  struct Case {
    int mode, level;
    uint16_t expected;
  } cases[] = {
      {0, 0, colour},
      {1, 0, Rgb565(18, 21, 0)},  // halves without their lowest bits
      {2, 0, Rgb565(31, 42, 2)},  // exact per channel, capped
      {3, 0, pixel},
      {5, 0, pixel},
      {4, 0, colour},
      {4, -2, colour},
      {4, 16, Rgb565(18, 21, 0)},
      {4, 32, pixel},
      {4, 40, pixel},
      {4, 8, Rgb565(17, 26, 0)},  // pixel x 8 / 32 plus the colour toned by 96 on 5-bit channels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level);
    Picture16 page(4, 2, pixel);
    kt::FillImageRect(&page.record, 1, 0, 2, 1, colour, c.mode, c.level, nullptr);
    EXPECT_EQ(page.RowAt(0, 0, 4), (Row{pixel, c.expected, c.expected, pixel}));
    EXPECT_EQ(page.RowAt(1, 0, 4), Row(4, pixel));
  }
}

TEST_F(WindowBoxTest, FillsClipToTheRectangleWithinThePicture) {
  Picture16 page(8, 8, 0);
  const kt::Rect clip{-10, 2, 100, 4};  // reaches outside the picture
  kt::FillImageRect(&page.record, -5, -5, 100, 100, 7, 0, 0, &clip);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(page.RowAt(y, 0, 8), Row(8, y >= 2 && y < 4 ? 7 : 0)) << y;

  std::vector<uint8_t> indices(6 * 4, 9);
  kt::ImageRecord image8 = {6, 4, indices.data(), nullptr};
  kt::FillImageRect8(&image8, 4, 1, 5, 9, 3, nullptr);
  kt::FillImageRect8(&image8, 0, 0, 2, 2, 5, &clip);
  EXPECT_EQ(indices, (std::vector<uint8_t>{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 3, 3, 9, 9, 9, 9, 3, 3, 9, 9, 9, 9, 3, 3}));
}

TEST_F(WindowBoxTest, OnePixelFramesOnTheScreen) {
  std::vector<uint16_t> screen(640 * 480, 0);
  kt::FrameScreenRect(screen.data(), 10, 20, 5, 4, 9, nullptr);
  auto at = [&](int x, int y) { return screen[y * 640 + x]; };
  for (int x = 10; x < 15; ++x) EXPECT_EQ(at(x, 20) + at(x, 23), 18) << x;
  for (int y = 20; y < 24; ++y) EXPECT_EQ(at(10, y) + at(14, y), 18) << y;
  EXPECT_EQ(at(11, 21) + at(13, 22) + at(15, 20) + at(10, 24), 0);
  // Cut by the clip rectangle and by the screen.
  const kt::Rect clip{0, 0, 12, 480};
  kt::FrameScreenRect(screen.data(), 8, 100, 10, 3, 5, &clip);
  kt::FrameScreenRect(screen.data(), 636, 476, 10, 10, 6, nullptr);
  EXPECT_EQ(at(11, 100), 5);
  EXPECT_EQ(at(12, 100), 0);
  EXPECT_EQ(at(17, 101), 0);
  EXPECT_EQ(at(639, 476), 6);
  EXPECT_EQ(at(636, 479), 6);
  EXPECT_EQ(at(637, 477), 0);
}

TEST_F(WindowBoxTest, RainbowFramesRunOnceRoundTheHues) {
  // 4x3 in 1x1 squares: P = 5 hue steps; ten squares clockwise from the top-left.
  const int order[10][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
  for (int size : {0, 1}) {
    for (int phase : {0, 25}) {
      SCOPED_TRACE(testing::Message() << "size " << size << " phase " << phase);
      Picture16 page(6, 5, 0x0001);
      kt::DrawRainbowFrame(&page.record, 1, 1, 4, 3, phase, size);
      for (int k = 0; k < 10; ++k) {
        const int step = (k + phase * 5 / 50) % 5;
        EXPECT_EQ(page.at(1 + order[k][0], 1 + order[k][1]), kt::HueColor16(step * 192 / 5)) << k;
      }
      EXPECT_EQ(page.RowAt(2, 2, 2), Row(2, 0x0001));
    }
  }
  // Squares of 2 on an 8x6 frame: corners and every second pixel along the edges.
  Picture16 big(8, 6, 0);
  kt::DrawRainbowFrame(&big.record, 0, 0, 8, 6, 0, 2);
  const int period = 12;
  EXPECT_EQ(big.at(1, 1), kt::HueColor16(0));
  EXPECT_EQ(big.at(2, 0), kt::HueColor16(1 * 192 / period));
  EXPECT_EQ(big.at(7, 5), kt::HueColor16(5 * 192 / period));  // the first square of the bottom edge
  EXPECT_EQ(big.at(0, 5), kt::HueColor16(8 * 192 / period));  // the first square of the left edge
  EXPECT_EQ(big.at(3, 3), 0);

  Picture16 tiny(4, 4, 0x0001);
  kt::DrawRainbowFrame(&tiny.record, 0, 0, 0, 3, 0, 1);
  kt::DrawRainbowFrame(&tiny.record, 0, 0, 1, 1, 7, 1);  // no hue steps: nothing
  EXPECT_EQ(tiny.pixels, Row(16, 0x0001));
  std::vector<uint16_t> screen(640 * 480, 0);
  kt::DrawRainbowFrameToScreen(screen.data(), 630, 470, 20, 20, 0, 4);
  EXPECT_EQ(screen[470 * 640 + 630], kt::HueColor16(0));
}

TEST_F(WindowBoxTest, HueColours) {
  EXPECT_EQ(kt::HueColor16(0), kt::MakeColor(0, 0, 255));
  EXPECT_EQ(kt::HueColor16(64), kt::MakeColor(0, 255, 0));
  EXPECT_EQ(kt::HueColor16(128), kt::MakeColor(255, 0, 0));
  EXPECT_EQ(kt::HueColor16(96), kt::MakeColor(255, 248, 0));
  EXPECT_EQ(kt::HueColor16(160), kt::MakeColor(248, 0, 255));
  EXPECT_EQ(kt::HueColor16(72), kt::MakeColor(64, 255, 0));
}

// ---------------------------------------------------------------- palette maths

class PaletteMaths : public ::testing::TestWithParam<PixelLayout> {
 protected:
  void SetUp() override {
    platform::headless::SetPixelLayout(GetParam());
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  }
  void TearDown() override { kt::ReleaseDisplay(); }
  bool Is565() const { return GetParam() == PixelLayout::Rgb565; }
  // From 5-bit channels.
  uint16_t Colour(int r, int g, int b) const {
    return Is565() ? static_cast<uint16_t>((r << 11) | (g << 6) | b) : static_cast<uint16_t>((r << 10) | (g << 5) | b);
  }
  kt::test::TempGameFolder folder;
};

INSTANTIATE_TEST_SUITE_P(Layouts, PaletteMaths, ::testing::Values(PixelLayout::Rgb565, PixelLayout::Rgb555),
                         [](const auto& info) { return info.param == PixelLayout::Rgb565 ? "565" : "555"; });

TEST_P(PaletteMaths, TonedPalettesOnFiveBitChannels) {
  uint16_t in[256], out[256];
  const int top = Is565() ? 0xFFFF : 0x7FFF;
  for (int i = 0; i < 256; ++i) in[i] = static_cast<uint16_t>((i * 257) & top);
  in[1] = Colour(16, 16, 16) | (Is565() ? 0x20 : 0);  // 565: the lowest green bit set
  kt::MakeTonedPalette5(out, in, 128, 128, 128);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(out[i], Is565() ? (in[i] & ~0x20) : in[i]) << i;
  kt::MakeTonedPalette5(out, in, 0, 0, 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(out[i], 0) << i;
  kt::MakeTonedPalette5(out, in, 255, 255, 255);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(out[i], Colour(31, 31, 31)) << i;
  kt::MakeTonedPalette5(out, in, 64, 129, 192);
  EXPECT_EQ(out[1], Colour(8, 16, 23));  // 16 x 64 >> 7; 16 + (15 x 2 >> 7); 16 + (15 x 65 >> 7)

  struct Case {
    int channel, tone, expected;
  } cases[] = {{31, 64, 15}, {0, 255, 31}, {0, 129, 0}, {0, 130, 0}, {16, 192, 23}, {31, 128, 31}};
  for (const Case& c : cases) {
    uint16_t v = Colour(c.channel, c.channel, c.channel);
    kt::ToneColorInPlace(&v, static_cast<uint8_t>(c.tone), static_cast<uint8_t>(c.tone), static_cast<uint8_t>(c.tone));
    EXPECT_EQ(v, Colour(c.expected, c.expected, c.expected)) << c.channel << " x " << c.tone;
  }
  kt::MakeTonedPalette5(nullptr, in, 0, 0, 0);
  kt::ToneColorInPlace(nullptr, 0, 0, 0);
}

TEST_P(PaletteMaths, GreyInvertedAndMixedPalettes) {
  uint16_t in[256], out[256];
  const int top = Is565() ? 0xFFFF : 0x7FFF;
  for (int i = 0; i < 256; ++i) in[i] = static_cast<uint16_t>((i * 131) & top);
  in[0] = Colour(30, 0, 0);
  in[1] = Colour(0, 31, 10) | (Is565() ? 0x20 : 0);
  kt::MakeGreyPalette(out, in, 32);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(out[i], Is565() ? (in[i] & ~0x20) : in[i]) << i;
  kt::MakeGreyPalette(out, in, 0);
  EXPECT_EQ(out[0], Colour(10, 10, 10));
  EXPECT_EQ(out[1], Colour(13, 13, 13));
  kt::MakeGreyPalette(out, in, 16);
  EXPECT_EQ(out[0], Colour(20, 5, 5));

  kt::MakeInvertedPalette(out, in);
  EXPECT_EQ(out[0], Colour(1, 31, 31));
  EXPECT_EQ(out[1], Colour(31, 0, 21));

  kt::MakeMixedPalette(out, in, Colour(0, 0, 31), 32);
  EXPECT_EQ(out[0], in[0]);
  kt::MakeMixedPalette(out, in, Colour(0, 0, 31), 0);
  EXPECT_EQ(out[0], Colour(0, 0, 31));
  kt::MakeMixedPalette(out, in, Colour(0, 0, 31), 16);
  EXPECT_EQ(out[0], Colour(15, 0, 15));
}

TEST_F(WindowBoxTest, SpanFills) {
  struct Case {
    int mode;
    uint16_t pixel, colour, expected;
  } cases[] = {
      {0, 0x1234, 0x4321, 0x4321},
      {1, 0xFFFF, 0x0000, Rgb565(15, 31, 15)},
      // Mode 2: the exact sum per channel, held at the channel's maximum.
      {2, 0x0010, 0x001F, 0x001F},
      {2, 0x8000, 0xF800, 0xF800},
      {2, Rgb565(1, 2, 3), Rgb565(4, 5, 6), Rgb565(5, 7, 9)},
      {2, Rgb565(20, 40, 1), Rgb565(20, 40, 1), Rgb565(31, 63, 2)},
      {2, 0x0000, 0x0821, 0x0821},  // a pixel of 0 takes the colour as it is
      {2, 0x0821, 0x0000, 0x0821},  // a colour of 0 leaves the pixel
      {3, 0x1234, 0x4321, 0x1234},
  };
  for (const Case& c : cases) {
    Row span(3, c.pixel);
    kt::FillSpan16(span.data(), 2, c.colour, c.mode);
    EXPECT_EQ(span, (Row{c.expected, c.expected, c.pixel})) << c.mode << " " << c.pixel << " " << c.colour;
  }
}

}  // namespace
