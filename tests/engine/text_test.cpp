/*
 * Checks the drawing of Korean text with two-byte codes, from glyph bits to finished pixels. Most
 * tests install a small hand-made glyph table in a font context, draw into a zeroed 16-bit buffer
 * and compare the list of pixels that are no longer zero. Others draw on a display surface to
 * check clipping and row padding, or compare a whole line in the real font with stored pictures.
 * Font contexts and the display are global, so the fixture sets them up and releases them around
 * each test.
 */
#include "engine/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/display.h"
#include "engine/font.h"
#include "platform/font.h"
#include "platform/headless/headless.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/required_tool.h"

namespace {

// Ink and edge must differ from each other and from 0, because Buffer::Drawn takes 0 to mean an
// untouched pixel.
constexpr uint16_t kInk = 0xFFFF;
constexpr uint16_t kEdge = 0x0841;

struct Pixel {
  int x, y;
  uint16_t colour;
  bool operator==(const Pixel& o) const { return x == o.x && y == o.y && colour == o.colour; }
};

void PrintTo(const Pixel& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ":" << std::hex << p.colour << ")"; }

// A context whose glyph table is made by the test: ink pixels (column, row) per code.
void InstallGlyphs(int context, int size, const std::vector<std::tuple<int, int, int>>& inks) {
  // Frees the context's old glyphs first, since its pointer is overwritten below. The new table
  // stays with the context after this function returns.
  kt::FreeFont(context);
  const int rowBytes = kt::GetFontRowBytes(size);
  auto* table = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(rowBytes) * size * kt::kFontGlyphCount, 1));
  // Rows are packed with the leftmost pixel in the highest bit: column 9 is bit 0x40 of the row's
  // second byte. Each code needs a glyph in the table, as its offset is not checked here.
  for (const auto& [code, c, r] : inks)
    table[kt::GetGlyphOffset(size, code) + r * rowBytes + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
  kt::FontContext& ctx = kt::FontContexts[context];
  ctx.glyphs = table;
  ctx.size = size;
  ctx.count = kt::kFontGlyphCount;
  ctx.colour = kInk;
  ctx.shadowColour = kEdge;
  ctx.flags = 0;
}

struct Buffer {
  int width, height;
  std::vector<uint16_t> pixels;
  Buffer(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  std::vector<Pixel> Drawn() const {
    std::vector<Pixel> out;
    // Scans row by row, so expected lists have to be in that order too: by y, then by x.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (uint16_t v = pixels[static_cast<size_t>(y) * width + x]) out.push_back({x, y, v});
    return out;
  }
};

std::vector<Pixel> Draw(int w, int h, int x, int y, const char* text, int context = 0) {
  Buffer b(w, h);
  // The text goes through "%s", so a percent sign in it would not be taken as a format.
  kt::DrawFontText(b.pixels.data(), x, y, w, h, context, "%s", text);
  return b.Drawn();
}

struct TextFixture : ::testing::Test {
  kt::test::TempGameFolder folder;
  void SetUp() override {
    kt::InitFontSystem();
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  }
  void TearDown() override {
    kt::FreeFonts();
    kt::ReleaseDisplay();
  }
};

// ---------------------------------------------------------------- styles and layout

TEST_F(TextFixture, EachStyleDrawsItsPixels) {
  // The literals must reach the program as two-byte codes, 가 as 0xB0A1; encoded as UTF-8 it would
  // be three bytes and fill other slots.
  InstallGlyphs(0, 12, {{0xB0A1, 0, 0}});
  const auto I = [](int x, int y) { return Pixel{x, y, kInk}; };
  const auto E = [](int x, int y) { return Pixel{x, y, kEdge}; };
  // One ink pixel at (10, 10) shows each style's offsets. The plain shadow lies at (+1, +1), but
  // with an outline it moves to (+1, +2). Double size turns each pixel into a 2 x 2 block and
  // doubles the distances. The gradient case shows plain ink because row 0 has the first colour.
  struct Case {
    uint32_t flags;
    std::vector<Pixel> pixels;  // in row order
  } cases[] = {
      {0, {I(10, 10)}},
      {kt::kFontGradient, {I(10, 10)}},
      {kt::kFontShadow, {I(10, 10), E(11, 11)}},
      {kt::kFontOutline, {E(10, 9), E(9, 10), I(10, 10), E(11, 10), E(10, 11)}},
      {kt::kFontOutline | kt::kFontShadow, {E(10, 9), E(9, 10), I(10, 10), E(11, 10), E(10, 11), E(11, 12)}},
      {kt::kFontDouble, {I(10, 10), I(11, 10), I(10, 11), I(11, 11)}},
      {kt::kFontDouble | kt::kFontShadow,
       {I(10, 10), I(11, 10), I(10, 11), I(11, 11), E(12, 12), E(13, 12), E(12, 13), E(13, 13)}},
      {kt::kFontDouble | kt::kFontOutline,
       {E(10, 8), E(11, 8), E(10, 9), E(11, 9), E(8, 10), E(9, 10), I(10, 10), I(11, 10), E(12, 10), E(13, 10),
        E(8, 11), E(9, 11), I(10, 11), I(11, 11), E(12, 11), E(13, 11), E(10, 12), E(11, 12), E(10, 13),
        E(11, 13)}},
      {16, {}},
      {kt::kFontShadow | 16, {}},
  };
  for (const Case& c : cases) {
    kt::FontContexts[0].flags = c.flags;
    EXPECT_EQ(Draw(64, 48, 10, 10, "가"), c.pixels) << "flags " << c.flags;
  }
}

TEST_F(TextFixture, LaterInkCoversAnEarlierShadow) {
  InstallGlyphs(0, 12, {{0xB0A1, 0, 0}, {0xB0A1, 1, 1}});
  kt::FontContexts[0].flags = kt::kFontShadow;
  // The first pixel's shadow would fall on (11, 11), where the second pixel has ink, and the ink
  // must win.
  EXPECT_EQ(Draw(64, 48, 10, 10, "가"),
            (std::vector<Pixel>{{10, 10, kInk}, {11, 11, kInk}, {12, 12, kEdge}}));
}

TEST_F(TextFixture, CellsAdvanceByTheDotSizeOrTwiceIt) {
  // 가 (0xB0A1) and 나 (0xB3AA), each with ink in its first and last row.
  InstallGlyphs(0, 20, {{0xB0A1, 0, 0}, {0xB0A1, 0, 19}, {0xB3AA, 0, 0}, {0xB3AA, 19, 19}});
  // The second cell starts 20 to the right, so its pixel at column 19 lands at 100 + 20 + 19 =
  // 139.
  EXPECT_EQ(Draw(640, 480, 100, 50, "가나"),
            (std::vector<Pixel>{{100, 50, kInk}, {120, 50, kInk}, {100, 69, kInk}, {139, 69, kInk}}));
  kt::SetFontDoubleSize(0);
  std::vector<Pixel> doubled = Draw(640, 480, 100, 50, "가나");
  // Four ink pixels become 2 x 2 blocks, 16 in all. The second cell now starts at 140, and its
  // last pixel is at 140 + 2 * 19 + 1 = 179.
  ASSERT_EQ(doubled.size(), 16u);
  EXPECT_EQ(doubled.front(), (Pixel{100, 50, kInk}));
  EXPECT_EQ(doubled[2], (Pixel{140, 50, kInk}));
  EXPECT_EQ(doubled.back(), (Pixel{179, 89, kInk}));
}

TEST_F(TextFixture, TwoBytesASlotWithSpacesAndCodesWithoutGlyphs) {
  InstallGlyphs(0, 12, {{0xB0A1, 0, 0}, {0xA1B0, 1, 0}, {0xA1A1, 2, 0}});
  // In the second case the bytes pair up as 20 B0, A1 B0 and a lone A1. The first pair starts with
  // a space and draws the blank glyph, the second is code 0xA1B0 with ink at 10 + 12 + 1 = 23, and
  // the last byte is dropped.
  struct Case {
    const char* what;
    const char* text;
    std::vector<Pixel> pixels;
  } cases[] = {
      {"two spaces are one blank cell", "  가", {{12, 0, kInk}, {22, 0, kInk}}},
      {"one space shifts the following slots by a byte", " 가가", {{12, 0, kInk}, {23, 0, kInk}}},
      {"a code past the table advances", "\xC9\xA1가", {{22, 0, kInk}}},
      {"a code below the table advances", "AB가", {{22, 0, kInk}}},
      {"an odd last byte is not drawn", "가\xB0", {{10, 0, kInk}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Draw(64, 16, 10, 0, c.text), c.pixels) << c.what;
  // The fixture's blank glyph 0xA1A1 was given ink at column 2 to show which glyph a space draws.
}

TEST_F(TextFixture, AContextWithoutGlyphsDrawsNothing) {
  EXPECT_TRUE(Draw(64, 16, 0, 0, "가").empty());
  kt::FontContext value = {};
  value.size = 12;
  value.colour = kInk;
  // Size and colour are set but the glyph pointer is null, so a context must not count as loaded
  // because of its size.
  kt::SetFontContext(1, value);
  EXPECT_TRUE(Draw(64, 16, 0, 0, "가", 1).empty());
  EXPECT_TRUE(Draw(64, 16, 0, 0, "가", 3).empty());
}

TEST_F(TextFixture, DoubleSizeRemovesTheShadowOfAnOutlinedTextForGood) {
  InstallGlyphs(0, 12, {{0xB0A1, 0, 0}});
  kt::FontContexts[0].flags = kt::kFontShadow | kt::kFontOutline | kt::kFontDouble;
  // Drawn for its side effect: the draw itself clears the shadow flag in the stored context.
  Draw(64, 48, 10, 10, "가");
  EXPECT_EQ(kt::FontContexts[0].flags, kt::kFontOutline | kt::kFontDouble);
  kt::ClearFontFlags(0, kt::kFontDouble);
  // Ink and four outline pixels make 5; a returning shadow would make it 6.
  EXPECT_EQ(Draw(64, 48, 10, 10, "가").size(), 5u) << "the outline alone";
}

TEST_F(TextFixture, FormatsPrintfStyleAndCutsAt255Bytes) {
  // At size 1 each drawn glyph is a single pixel, so the number of pixels is the number of glyphs.
  InstallGlyphs(0, 1, {{0xB0A1, 0, 0}});
  std::string text;
  for (int i = 0; i < 200; ++i) text += "가";
  // 400 bytes are cut to 255, which hold 127 whole pairs; the odd byte left over is not drawn.
  EXPECT_EQ(Draw(400, 4, 0, 0, text.c_str()).size(), 127u);
  Buffer b(64, 4);
  // Two %c conversions together form the second glyph, and the single digit at the end is a lone
  // byte that draws nothing.
  kt::DrawFontText(b.pixels.data(), 0, 0, 64, 4, 0, "%s%c%c%d", "가", 0xB0, 0xA1, 7);
  EXPECT_EQ(b.Drawn(), (std::vector<Pixel>{{0, 0, kInk}, {1, 0, kInk}}));
}

TEST_F(TextFixture, GradientRowsRunTowardTheSecondColour) {
  for (auto layout : {platform::PixelLayout::Rgb565, platform::PixelLayout::Rgb555}) {
    // The display is released and set up again so that it takes on the pixel layout chosen in
    // between.
    kt::ReleaseDisplay();
    platform::headless::SetPixelLayout(layout);
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
    InstallGlyphs(0, 20, {});
    kt::FontContexts[0].colour = kt::MakeColor(255, 255, 255);
    kt::SetFontGradient(0, 0);
    kt::MakeFontRowColors(0);
    const uint16_t* rows = kt::FontContexts[0].rowColours;
    const bool is565 = layout == platform::PixelLayout::Rgb565;
    EXPECT_EQ(rows[0], is565 ? 0xFFFF : 0x7FFF);
    // The last row is 19/20 of the way and does not quite reach the second colour, 0. Green in 565
    // goes from 63 to 63 - 63 * 19 / 20 = 4 in whole numbers, and a 5-bit channel from 31 to 2.
    EXPECT_EQ(rows[19], is565 ? (2 << 11 | 4 << 5 | 2) : (2 << 10 | 2 << 5 | 2));
    kt::ClearFontFlags(0, kt::kFontGradient);
    kt::MakeFontRowColors(0);
    // Without the gradient flag the rows have to be made again, and all take the first colour; the
    // old gradient must not linger.
    EXPECT_EQ(rows[19], rows[0]);
  }
}

// ---------------------------------------------------------------- clipping

TEST_F(TextFixture, TextRunningPastEveryEdgeIsClipped) {
  // Every pixel of the 12 x 12 cell and the columns past it hold ink.
  std::vector<std::tuple<int, int, int>> inks;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 16; ++c) inks.emplace_back(0xB0A1, c, r);
  InstallGlyphs(0, 12, inks);
  constexpr int W = 40, H = 30, M = 40;
  const int places[][2] = {{-7, -9}, {0, 0}, {W - 30, H - 8}, {-20, H - 5}, {W - 3, -11}};
  for (uint32_t flags : {0u, kt::kFontShadow, kt::kFontOutline | kt::kFontShadow, kt::kFontDouble | kt::kFontShadow,
                         kt::kFontDouble | kt::kFontOutline}) {
    for (const auto& p : places) {
      kt::FontContexts[0].flags = flags;
      // The large buffer has a margin of 40 on each side and serves as the reference: its middle
      // shows the text as it looks when the small buffer's edges do not cut it.
      Buffer small(W, H), large(W + 2 * M, H + 2 * M);
      kt::DrawFontText(small.pixels.data(), p[0], p[1], W, H, 0, "%s", "가가가가");
      kt::DrawFontText(large.pixels.data(), p[0] + M, p[1] + M, large.width, large.height, 0, "%s", "가가가가");
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          ASSERT_EQ(small.pixels[y * W + x], large.pixels[(y + M) * large.width + x + M])
              << "flags " << flags << " at " << p[0] << "," << p[1] << " pixel " << x << "," << y;
    }
  }
}

TEST_F(TextFixture, SurfaceTextIsClippedToTheSurfaceNotItsPitch) {
  kt::ReleaseDisplay();
  // Padding makes each row longer in memory than the 640 visible pixels, so clipping to the pitch
  // instead of the width becomes visible.
  platform::headless::SetPitchPadding(64);
  ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  std::vector<std::tuple<int, int, int>> inks;
  // Ink fills 24 columns, wider than the 20-dot cell, and these extra columns are drawn too.
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 24; ++c) inks.emplace_back(0xB0A1, c, r);
  InstallGlyphs(0, 20, inks);
  kt::FontContexts[0].flags = kt::kFontOutline | kt::kFontShadow;
  kt::Surface* s = kt::SystemWorkSurface;
  kt::DrawFontTextSurface(s, 630, 470, 0, "%s", "가가");
  kt::DrawFontTextSurface(s, -15, -15, 0, "%s", "가");
  kt::SurfaceDesc d;
  ASSERT_EQ(kt::LockSurface(s, &d), 0);
  ASSERT_GT(d.lPitch, 1280);
  // The pitch is in bytes and a pixel takes two, hence the halving.
  const auto at = [&](int x, int y) { return static_cast<const uint16_t*>(d.lpSurface)[y * (d.lPitch / 2) + x]; };
  EXPECT_EQ(at(639, 479), kInk);
  EXPECT_EQ(at(630, 470), kInk);
  EXPECT_EQ(at(629, 470), kEdge);
  EXPECT_EQ(at(0, 0), kInk);
  // Ink of the text at -15 ends at (8, 4), and the outline does not reach diagonally. This pixel
  // is the shadow of (8, 3), shifted by (+1, +2).
  EXPECT_EQ(at(9, 5), kEdge);
  for (int y = 0; y < 480; ++y)
    for (int x = 640; x < d.lPitch / 2; ++x) ASSERT_EQ(at(x, y), 0) << "padding " << x << "," << y;
  kt::UnlockSurface(s);
}

// ---------------------------------------------------------------- pictures of the real font

// The top-left w x h pixels of a surface as 8-bit RGB.
kt::test::RgbPicture Capture(kt::Surface* surface, int w, int h) {
  kt::SurfaceDesc d;
  // A failed lock gives an empty picture and skips the unlock.
  if (kt::LockSurface(surface, &d) != 0) return {};
  kt::test::RgbPicture p = kt::test::PictureFrom16(static_cast<const uint16_t*>(d.lpSurface), d.lPitch / 2, w, h);
  kt::UnlockSurface(surface);
  return p;
}

TEST_F(TextFixture, AKoreanLineLooksAsExpectedInEveryStyle) {
  // The stored pictures show this one face, so a substitute font could not match them.
  if (platform::GlyphFaceFamily("굴림체") != "Baekmuk Gulim")
    KT_MISSING_TOOL("the Baekmuk Gulim face (fonts-baekmuk)");
  kt::LoadFont(0, 20);
  // Spaces and full stops are full-width, two bytes each, so the pairs stay aligned.
  const char* line = "미사용　영역입니다．새로　저장할　수　있습니다．";
  // The line has 24 slots of 20 dots: 8 + 480 + 8 gives the width of 496. Doubled it would need
  // 960, so that picture ends at the surface's 640.
  struct Case {
    const char* name;
    uint32_t flags;
    int width, height;
  } cases[] = {
      {"plain", 0, 496, 36},
      {"shadow", kt::kFontShadow, 496, 36},
      {"outline", kt::kFontOutline | kt::kFontGradient, 496, 36},
      {"double", kt::kFontDouble | kt::kFontShadow, 640, 56},  // runs past the right edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kt::Surface* s = kt::SystemWorkSurface;
    // Repainted for each style, otherwise the previous line would show through.
    kt::FillSurfaceRectRgb(s, 0, 0, 640, 480, 16, 40, 72);
    kt::FontContext& ctx = kt::FontContexts[0];
    ctx.colour = kt::MakeColor(255, 255, 255);
    ctx.gradientColour = kt::MakeColor(255, 200, 64);
    ctx.shadowColour = kt::MakeColor(0, 0, 0);
    ctx.flags = c.flags;
    kt::DrawFontTextSurface(s, 8, 8, 0, "%s", line);
    EXPECT_TRUE(kt::test::MatchesStoredPicture(
        Capture(s, c.width, c.height),
        std::string(KT_SOURCE_DIR) + "/tests/engine/text_expected_" + c.name + ".png",
        std::string(KT_BINARY_DIR) + "/text_actual_" + c.name + ".png"));
  }
}

}  // namespace
