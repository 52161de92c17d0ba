/*
 * Checks the palette-indexed blitters against a slow per-pixel model and against literal colours,
 * in RGB565 and RGB555. A table gives the flip, blend and key behaviour of the blitters that share
 * one signature; the random clipping test and the wide-path test run each entry and the model on
 * equal copies of a buffer and require equal results. The model borrows its blends from the
 * engine, so it verifies placement, cutting and transparency, while the arithmetic is pinned by
 * tests with written-out values. BlitWidePaths is global, so the fixture sets it before and after
 * each test.
 */
#include "engine/blit_indexed.h"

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

using Blitter = int (*)(uint16_t*, int, int, int, int, int, int, const uint8_t*, int, int, int, const uint16_t*,
                        kt::BlitKey, const Rect*);

// How a drawn source colour joins the destination: replace it, average with it, or add to or
// subtract from it with saturation.
enum class Op { Store, Half, Add, Sub };
// What kBlitOpaque does. Under Reads index 0 is drawn too; under AlwaysSkips it stays transparent
// as with other keys; under the last rule the copy draws nothing at all. The other keys tested
// just skip index 0, so the key is not compared with colours here.
enum class KeyRule { Reads, AlwaysSkips, AddDrawsNothingOpaque };

struct Member {
  const char* name;
  // Arguments in order: destination, x, y, its pitch and height, width and height to copy, source,
  // its x, y and pitch, palette, key, clip or null.
  Blitter fn;
  // Bit 0 mirrors left to right, bit 1 turns upside down; Model tests the two bits separately.
  int flip;
  Op op;
  KeyRule rule;
};

// The key rule does not follow from the operation alone: BlitIndexed and FlipHV read the key,
// while FlipH and FlipV ignore it. A row added here is picked up by the tests that loop over the
// table, so its flip, op and rule must describe the function exactly.
const Member kMembers[] = {
    {"BlitIndexed", kt::BlitIndexed, 0, Op::Store, KeyRule::Reads},
    {"FlipH", kt::BlitIndexedFlipH, 1, Op::Store, KeyRule::AlwaysSkips},
    {"FlipV", kt::BlitIndexedFlipV, 2, Op::Store, KeyRule::AlwaysSkips},
    {"FlipHV", kt::BlitIndexedFlipHV, 3, Op::Store, KeyRule::Reads},
    {"Half", kt::BlitIndexedHalf, 0, Op::Half, KeyRule::Reads},
    {"HalfFlipH", kt::BlitIndexedHalfFlipH, 1, Op::Half, KeyRule::Reads},
    {"HalfFlipV", kt::BlitIndexedHalfFlipV, 2, Op::Half, KeyRule::Reads},
    {"HalfFlipHV", kt::BlitIndexedHalfFlipHV, 3, Op::Half, KeyRule::Reads},
    {"Add", kt::BlitIndexedAdd, 0, Op::Add, KeyRule::AddDrawsNothingOpaque},
    {"AddFlipH", kt::BlitIndexedAddFlipH, 1, Op::Add, KeyRule::AddDrawsNothingOpaque},
    {"AddFlipV", kt::BlitIndexedAddFlipV, 2, Op::Add, KeyRule::AddDrawsNothingOpaque},
    {"AddFlipHV", kt::BlitIndexedAddFlipHV, 3, Op::Add, KeyRule::AddDrawsNothingOpaque},
    {"Sub", kt::BlitIndexedSub, 0, Op::Sub, KeyRule::AlwaysSkips},
    {"SubFlipH", kt::BlitIndexedSubFlipH, 1, Op::Sub, KeyRule::AlwaysSkips},
    {"SubFlipV", kt::BlitIndexedSubFlipV, 2, Op::Sub, KeyRule::AlwaysSkips},
    {"SubFlipHV", kt::BlitIndexedSubFlipHV, 3, Op::Sub, KeyRule::AlwaysSkips},
};

struct Picture {
  int w, h;
  std::vector<uint8_t> px;
  // There is no bounds check; Model tests both coordinates before it calls this.
  uint8_t at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
};

class BlitIndexedTest : public ::testing::TestWithParam<PixelLayout> {
 protected:
  void SetUp() override {
    platform::headless::SetPixelLayout(GetParam());
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
    kt::BlitWidePaths = 2;
  }
  void TearDown() override {
    // The wide-path test lowers the level, and a failed assertion there leaves its loops early, so
    // the level is restored here and not in the test.
    kt::BlitWidePaths = 2;
    kt::ReleaseDisplay();
  }
  kt::test::TempGameFolder folder_;
  bool Is565() const { return GetParam() == PixelLayout::Rgb565; }
  // A colour from five-bit red and blue and green at the layout's width.
  uint16_t Rgb(int r, int g, int b) const {
    return static_cast<uint16_t>(Is565() ? r << 11 | g << 5 | b : r << 10 | g << 5 | b);
  }
  uint16_t White() const { return Is565() ? 0xFFFF : 0x7FFF; }

  // Uses the engine's own blend functions and masks, so a mistake inside them would appear on both
  // sides of a comparison with Model. The literal tests for half, add and subtract cover that
  // arithmetic.
  uint16_t Apply(Op op, uint16_t s, uint16_t d) const {
    const kt::BlendMasks m = kt::CurrentBlendMasks();
    switch (op) {
      case Op::Store:
        return s;
      case Op::Half:
        return kt::BlendHalf(s, d, m.half);
      case Op::Add:
        return kt::BlendAddSat(s, d, m.half, m.carry);
      case Op::Sub:
        return kt::BlendSubSat(s, d, m);
    }
    return d;
  }

  // What a member must leave: pixel (dx + i, dy + j) of the copy shows the source pixel of its
  // reading direction wherever the destination pixel lies in the clip and the destination and
  // the source pixel in its picture.
  void Model(const Member& m, std::vector<uint16_t>& dst, int pitch, int height, int dx, int dy, int w, int h,
             const Picture& src, int sx, int sy, const uint16_t* pal, kt::BlitKey key, const Rect* clip) const {
    // The drawable area is the destination cut by the clip. A clip whose right lies left of its
    // left makes the column range below empty, so nothing is drawn.
    Rect r = {0, 0, pitch, height};
    if (clip)
      r = {std::max(clip->left, 0), std::max(clip->top, 0), std::min(clip->right, pitch),
           std::min(clip->bottom, height)};
    if (m.rule == KeyRule::AddDrawsNothingOpaque && key == kt::kBlitOpaque) return;
    const bool opaque = m.rule == KeyRule::Reads && key == kt::kBlitOpaque;
    // Only the destination pixels inside the rectangle can change.
    const int64_t i0 = std::max<int64_t>(0, int64_t{r.left} - dx), i1 = std::min<int64_t>(w, int64_t{r.right} - dx);
    const int64_t j0 = std::max<int64_t>(0, int64_t{r.top} - dy), j1 = std::min<int64_t>(h, int64_t{r.bottom} - dy);
    for (int64_t j = j0; j < j1; ++j)
      for (int64_t i = i0; i < i1; ++i) {
        const int64_t X = dx + i, Y = dy + j;
        if (X < r.left || X >= r.right || Y < r.top || Y >= r.bottom) continue;
        // Mirroring counts from the full w and h, not from what is left after cutting. With w = 3
        // the offsets 0, 1, 2 read source columns 2, 1, 0, and cutting the left column must still
        // leave 1, 0.
        const int64_t SX = sx + ((m.flip & 1) ? w - 1 - i : i), SY = sy + ((m.flip & 2) ? h - 1 - j : j);
        if (SX < 0 || SX >= src.w || SY < 0 || SY >= src.h) continue;
        const uint8_t idx = src.at(static_cast<int>(SX), static_cast<int>(SY));
        if (idx == 0 && !opaque) continue;
        uint16_t& d = dst[static_cast<size_t>(Y * pitch + X)];
        d = Apply(m.op, pal[idx], d);
      }
  }

  std::vector<uint16_t> Palette(uint32_t seed) const {
    std::vector<uint16_t> pal(256);
    std::mt19937 rng(seed);
    // The mask keeps bit 15 clear in 555, so the palette holds only words that are valid colours
    // there.
    for (auto& c : pal) c = static_cast<uint16_t>(rng() & White());
    return pal;
  }
};

INSTANTIATE_TEST_SUITE_P(Layouts, BlitIndexedTest, ::testing::Values(PixelLayout::Rgb565, PixelLayout::Rgb555));

// Key 0x10000 opaque versus index 0 skipped, member by member, for keys 0, 1, 0xFFFF, 0x10000.
TEST_P(BlitIndexedTest, KeyRuleOfEachMember) {
  const Picture src = {2, 1, {0, 5}};
  std::vector<uint16_t> pal(256, 0);
  // Index 0 gets a colour of its own, so drawing it is visible in the blends too: half of 6 and 20
  // is 13, not 20.
  pal[0] = Rgb(6, 6, 6);
  pal[5] = Rgb(2, 2, 2);  // even channels: the masked blends see them
  for (const Member& m : kMembers) {
    for (kt::BlitKey key : {0u, 1u, 0xFFFFu, 0x10000u}) {
      std::vector<uint16_t> dst = {Rgb(20, 20, 20), Rgb(20, 20, 20)};
      const int answer = m.fn(dst.data(), 0, 0, 2, 1, 2, 1, src.px.data(), 0, 0, 2, pal.data(), key, nullptr);
      EXPECT_EQ(answer, 1) << m.name;
      // The two-pixel source holds 0 then 5, and a mirrored member swaps them.
      const int zeroColumn = (m.flip & 1) ? 1 : 0, fiveColumn = 1 - zeroColumn;
      const bool indexZeroDrawn = key == 0x10000 && m.rule == KeyRule::Reads;
      const bool nothing = key == 0x10000 && m.rule == KeyRule::AddDrawsNothingOpaque;
      EXPECT_EQ(dst[zeroColumn] != Rgb(20, 20, 20), indexZeroDrawn) << m.name << " key " << key;
      EXPECT_EQ(dst[fiveColumn] != Rgb(20, 20, 20), !nothing) << m.name << " key " << key;
    }
  }
}

TEST_P(BlitIndexedTest, MirroredAndUpsideDown) {
  const Picture src = {3, 2, {1, 2, 3, 4, 5, 6}};
  std::vector<uint16_t> pal(256);
  for (int i = 0; i < 256; ++i) pal[i] = static_cast<uint16_t>(100 + i);
  struct Case {
    Blitter fn;
    std::vector<int> rows;
  } cases[] = {
      {kt::BlitIndexed, {1, 2, 3, 4, 5, 6}},
      {kt::BlitIndexedFlipH, {3, 2, 1, 6, 5, 4}},
      {kt::BlitIndexedFlipV, {4, 5, 6, 1, 2, 3}},
      {kt::BlitIndexedFlipHV, {6, 5, 4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> dst(5 * 4, 0);
    // A 3x2 copy at (1, 1) inside a 5x4 buffer leaves a border, so a copy that starts too early
    // would touch element 0.
    ASSERT_EQ(c.fn(dst.data(), 1, 1, 5, 4, 3, 2, src.px.data(), 0, 0, 3, pal.data(), 0, nullptr), 1);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(dst[(y + 1) * 5 + x + 1], 100 + c.rows[y * 3 + x]);
    EXPECT_EQ(dst[0], 0);
  }
}

TEST_P(BlitIndexedTest, UpsideDownCutAtTheTopDrawsTheLowerRows) {
  Picture src = {1, 10, {}};
  for (int y = 0; y < 10; ++y) src.px.push_back(static_cast<uint8_t>(1 + y));
  std::vector<uint16_t> pal(256);
  for (int i = 0; i < 256; ++i) pal[i] = static_cast<uint16_t>(i);
  std::vector<uint16_t> dst(1 * 20, 0);
  const Rect clip = {0, 8, 1, 20};  // the top three rows of a copy at y = 5 lie above it
  ASSERT_EQ(kt::BlitIndexedFlipV(dst.data(), 0, 5, 1, 20, 1, 10, src.px.data(), 0, 0, 1, pal.data(), 0, &clip), 1);
  // Upside down, row 5 would show the last source value, 10. The clip removes rows 5 to 7 and with
  // them 10, 9 and 8, so row 8 shows 7. Cutting the source before turning it would give other
  // values.
  for (int row = 0; row < 10; ++row) EXPECT_EQ(dst[5 + row], row < 3 ? 0 : 10 - row) << row;
}

TEST_P(BlitIndexedTest, HalfOfWhiteOverBlackDropsEachLowestBit) {
  const Picture src = {1, 1, {7}};
  std::vector<uint16_t> pal(256, 0);
  pal[7] = White();
  std::vector<uint16_t> dst(1, 0);
  kt::BlitIndexedHalf(dst.data(), 0, 0, 1, 1, 1, 1, src.px.data(), 0, 0, 1, pal.data(), 0, nullptr);
  EXPECT_EQ(dst[0], Rgb(15, Is565() ? 31 : 15, 15));
}

TEST_P(BlitIndexedTest, SaturatingAddAndSubtractOnChannelEdges) {
  struct Case {
    uint16_t s, d, add;
  };
  // These values pin the exact bits of the saturating add. The lowest bit of each channel is left
  // out, so blue 31 + 1 gives 30 (0x001E). An overflowing channel also sets the bit above it: blue
  // 31 + 16 gives 0x003F, which is blue 31 plus green's lowest bit. In 555 red's overflow lands in
  // bit 15, as in 0xFC00.
  const std::vector<Case> adds =
      Is565() ? std::vector<Case>{{0xF800, 0x8000, 0xF800}, {0x001F, 0x0010, 0x003F}, {0x0010, 0x0008, 0x0018},
                                  {0x001F, 0x0001, 0x001E}, {0x07E0, 0x0400, 0x0FC0}, {0xFFFF, 0xFFFF, 0xFFFF}}
              : std::vector<Case>{{0x7C00, 0x4000, 0xFC00}, {0x001F, 0x0010, 0x003F}, {0x0010, 0x0008, 0x0018},
                                  {0x001F, 0x0001, 0x001E}, {0x03E0, 0x0200, 0x07E0}, {0x7FFF, 0x7FFF, 0xFFFF}};
  std::vector<uint16_t> pal(256, 0);
  const Picture src = {1, 1, {9}};
  for (const Case& c : adds) {
    pal[9] = c.s;
    std::vector<uint16_t> dst = {c.d};
    kt::BlitIndexedAdd(dst.data(), 0, 0, 1, 1, 1, 1, src.px.data(), 0, 0, 1, pal.data(), 0, nullptr);
    EXPECT_EQ(dst[0], c.add) << std::hex << c.s << " + " << c.d;
  }
  struct SubCase {
    uint16_t s, d, out;
  };
  // s is taken from d, and each channel stops at 0 without borrowing from its neighbour: red 30 -
  // 31 gives 0 while green and blue keep their 5.
  const std::vector<SubCase> subs = {
      {Rgb(0, 2, 2), Rgb(1, 1, 1), Rgb(1, 0, 0)},
      {Rgb(1, 2, 2), White(), Rgb(30, Is565() ? 61 : 29, 29)},
      {Rgb(31, 0, 0), Rgb(30, 5, 5), Rgb(0, 5, 5)},
  };
  for (const SubCase& c : subs) {
    pal[9] = c.s;
    std::vector<uint16_t> dst = {c.d};
    kt::BlitIndexedSub(dst.data(), 0, 0, 1, 1, 1, 1, src.px.data(), 0, 0, 1, pal.data(), 0, nullptr);
    EXPECT_EQ(dst[0], c.out) << std::hex << c.d << " - " << c.s;
  }
  if (Is565()) {
    // The first case again as raw 565 words: 0x0821 is Rgb(1, 1, 1), 0x0042 is Rgb(0, 2, 2), and
    // 0x0800 is the red that remains.
    pal[9] = 0x0042;
    std::vector<uint16_t> dst = {0x0821};
    kt::BlitIndexedSub(dst.data(), 0, 0, 1, 1, 1, 1, src.px.data(), 0, 0, 1, pal.data(), 0, nullptr);
    EXPECT_EQ(dst[0], 0x0800);
  }
}

TEST_P(BlitIndexedTest, TonedAtZeroHalfAndFull) {
  const Picture src = {2, 1, {0, 4}};
  std::vector<uint16_t> pal(256, 0);
  pal[4] = Rgb(16, Is565() ? 32 : 16, 16);  // 8-bit channels of 128
  struct Case {
    uint8_t tone;
    uint16_t out;
  } cases[] = {{0, 0}, {128, Rgb(16, Is565() ? 32 : 16, 16)}, {255, Rgb(31, Is565() ? 63 : 31, 31)}};
  for (const Case& c : cases) {
    std::vector<uint16_t> dst = {1, 1};
    // This call has no key argument, and index 0 is skipped at each of the three tones. Tone 0
    // gives black, 128 keeps the colour and 255 gives white.
    ASSERT_EQ(kt::BlitIndexedToned(dst.data(), 0, 0, 2, 1, 2, 1, src.px.data(), 0, 0, 2, c.tone, pal.data()), 1);
    EXPECT_EQ(dst[0], 1) << "index 0 stays transparent";
    EXPECT_EQ(dst[1], c.out) << int{c.tone};
  }
}

TEST_P(BlitIndexedTest, AddTonedAddsPairsAsOneValue) {
  std::vector<uint16_t> pal(256, 0);
  pal[0] = Rgb(1, 0, 0);  // index 0 is not black: only the pair rule keeps a pixel out
  pal[1] = Rgb(1, 0, 0);
  pal[2] = Rgb(0, 0, 3);
  pal[3] = Rgb(0, 2, 0);  // even: the 565 toning keeps green's lowest bit clear
  // Takes dst by value and returns the changed copy, so the calls below do not affect one another.
  // The width comes from px, so dst needs at least as many pixels. The default tone of 128 leaves
  // these palette colours as they are.
  auto add = [&](std::vector<uint16_t> dst, const std::vector<uint8_t>& px, kt::BlitKey key, uint8_t tone = 128) {
    const int w = static_cast<int>(px.size());
    EXPECT_EQ(kt::BlitIndexedAddToned(dst.data(), 0, 0, w, 1, w, 1, px.data(), 0, 0, w, pal.data(), tone, key,
                                      nullptr),
              1);
    return dst;
  };
  using Row = std::vector<uint16_t>;
  // The first pixel's red overflows: 565 carries it into the second pixel's blue (4 + 3 + 1);
  // 555 keeps it in its own top bit. Index 0 at the odd last column is added alone.
  const Row carried = add({Rgb(31, 0, 0), Rgb(0, 0, 4), Rgb(0, 0, 1)}, {1, 2, 0}, 0);
  // Two neighbouring pixels are added as one 32-bit number with the first in the low half. In 565
  // red 31 + 1 therefore carries out of bit 15 into bit 0 of the second pixel; in 555 it stops in
  // bit 15 of its own pixel.
  if (Is565()) {
    EXPECT_EQ(carried, (Row{0x0000, Rgb(0, 0, 8), Rgb(1, 0, 1)}));
  } else {
    EXPECT_EQ(carried, (Row{0x8000, Rgb(0, 0, 7), Rgb(1, 0, 1)}));
  }
  // Green 63 (565) or 31 (555) plus 2 carries into red inside the pixel.
  const uint16_t greenFull = Is565() ? Rgb(0, 63, 0) : Rgb(0, 31, 0);
  // Green 63 + 2 = 65 is one step of red plus green 1; in 555, 31 + 2 = 33 gives the same split.
  EXPECT_EQ(add({greenFull, 0}, {3, 3}, 0), (Row{Rgb(1, 1, 0), Rgb(0, 2, 0)}));
  // With key 0 a pair of index 0 is added when its colours are not both 0.
  EXPECT_EQ(add({Rgb(0, 0, 5), Rgb(0, 0, 6)}, {0, 0}, 0), (Row{Rgb(1, 0, 5), Rgb(1, 0, 6)}));
  // Toned to 0 the pair is both 0 and left alone (the same as adding nothing).
  EXPECT_EQ(add({Rgb(0, 0, 5), Rgb(0, 0, 6)}, {1, 2}, 0, 0), (Row{Rgb(0, 0, 5), Rgb(0, 0, 6)}));
  // A pair whose value (second << 16 | first) equals the key is skipped; the other order is not.
  const kt::BlitKey pairKey = uint32_t{Rgb(0, 0, 3)} << 16 | Rgb(1, 0, 0);
  // In 565 the key is 0x00030800: blue 3 of the second pixel in the high half, red 1 of the first
  // in the low half. The first pair matches and stays 0, while the swapped pair is added.
  EXPECT_EQ(add({0, 0, 0, 0}, {1, 2, 2, 1}, pairKey), (Row{0, 0, Rgb(0, 0, 3), Rgb(1, 0, 0)}));
  // A lone last pixel is compared with the key as one colour; opaque adds everything.
  EXPECT_EQ(add({0, 0, 7}, {2, 2, 1}, Rgb(1, 0, 0)), (Row{Rgb(0, 0, 3), Rgb(0, 0, 3), 7}));
  EXPECT_EQ(add({0, 0, 7}, {2, 2, 1}, kt::kBlitOpaque), (Row{Rgb(0, 0, 3), Rgb(0, 0, 3), static_cast<uint16_t>(Rgb(1, 0, 0) + 7)}));
  EXPECT_EQ(add({0, 0}, {1, 2}, kt::kBlitOpaque, 0), (Row{0, 0}));
}

TEST_P(BlitIndexedTest, AddTonedPairsStartAtTheClippedColumn) {
  std::vector<uint16_t> pal(256, 0);
  pal[1] = Rgb(31, 0, 0);
  pal[2] = Rgb(0, 0, 1);
  const Picture src = {4, 1, {2, 1, 2, 2}};
  // Drawn at x = -1: pairs are columns (0, 1) of the destination from source columns 1 and 2.
  std::vector<uint16_t> dst = {Rgb(1, 0, 0), 0, 0};
  // The left column is cut, so source columns 1 and 2 form the first pair and column 3 is left
  // alone. The red overflow shows the pairing: in 565 it raises the second pixel's blue from 1 to
  // 2. Pairs formed before cutting would separate columns 1 and 2 and leave that blue at 1.
  kt::BlitIndexedAddToned(dst.data(), -1, 0, 3, 1, 4, 1, src.px.data(), 0, 0, 4, pal.data(), 128, 0, nullptr);
  if (Is565()) {
    EXPECT_EQ(dst, (std::vector<uint16_t>{0x0000, Rgb(0, 0, 2), Rgb(0, 0, 1)}));
  } else {
    EXPECT_EQ(dst, (std::vector<uint16_t>{0x8000, Rgb(0, 0, 1), Rgb(0, 0, 1)}));
  }
}

TEST_P(BlitIndexedTest, SilhouettesKeyedFullAndMasked) {
  const Picture src = {3, 1, {0, 8, 9}};
  std::vector<uint16_t> pal(256, 0);
  pal[8] = Rgb(2, 2, 2), pal[9] = Rgb(3, 3, 3);
  std::vector<uint16_t> dst(3, Rgb(4, 4, 4));
  // Indices other than 0 are drawn in the one colour given, so no palette is passed.
  kt::BlitSilhouette(dst.data(), 0, 0, 3, 1, 3, 1, src.px.data(), 0, 0, 3, Rgb(10, 0, 0), nullptr);
  EXPECT_EQ(dst, (std::vector<uint16_t>{Rgb(4, 4, 4), Rgb(10, 0, 0), Rgb(10, 0, 0)}));
  dst.assign(3, Rgb(4, 4, 4));
  // Half of the silhouette colour and half of the destination: red (8 + 4) / 2 = 6, green and blue
  // (0 + 4) / 2 = 2.
  kt::BlitSilhouetteHalf(dst.data(), 0, 0, 3, 1, 3, 1, src.px.data(), 0, 0, 3, 0, Rgb(8, 0, 0));
  EXPECT_EQ(dst, (std::vector<uint16_t>{Rgb(4, 4, 4), Rgb(6, 2, 2), Rgb(6, 2, 2)}));
  dst.assign(3, 1);
  kt::BlitIndexedKeyed(dst.data(), 0, 0, 3, 1, 3, 1, src.px.data(), 0, 0, 3, pal.data(), nullptr);
  EXPECT_EQ(dst, (std::vector<uint16_t>{1, pal[8], pal[9]}));
  // The full-size source is read where the destination is written.
  const Picture full = {4, 1, {0, 0, 8, 9}};
  dst.assign(4, 1);
  // No source position is passed: destination column 2 reads source column 2, which holds 8. The
  // width of 5 is cut to the two columns left.
  kt::BlitIndexedFull(dst.data(), 2, 0, 4, 1, 5, 1, full.px.data(), pal.data(), kt::kBlitOpaque);
  EXPECT_EQ(dst, (std::vector<uint16_t>{1, 1, pal[8], pal[9]}));
  // Index 0 shows the second source's corresponding pixel through the second palette.
  const Picture second = {4, 1, {1, 2, 3, 4}};
  std::vector<uint16_t> pal2(256);
  for (int i = 0; i < 256; ++i) pal2[i] = static_cast<uint16_t>(50 + i);
  dst.assign(3, 1);
  // The second source has its own position and pitch. It starts at column 1, so under the first
  // pixel lies index 2, and 50 + 2 = 52.
  kt::BlitIndexedMasked(dst.data(), 0, 0, 3, 1, 3, 1, src.px.data(), second.px.data(), 0, 0, 3, pal.data(), 1, 0, 4,
                        pal2.data());
  EXPECT_EQ(dst, (std::vector<uint16_t>{52, pal[8], pal[9]}));
}

TEST_P(BlitIndexedTest, PartlyOutsideAtTheTopLeft) {
  Picture src = {16, 16, std::vector<uint8_t>(256)};
  for (int i = 0; i < 256; ++i) src.px[i] = static_cast<uint8_t>(i);
  std::vector<uint16_t> pal(256);
  for (int i = 0; i < 256; ++i) pal[i] = static_cast<uint16_t>(1000 + i);
  std::vector<uint16_t> dst(640 * 480, 0);
  // Cutting four rows and columns puts source pixel (4, 4) at the origin: index 4 * 16 + 4 = 68.
  // Twelve columns and rows remain, so column 12 and row 12 stay 0.
  ASSERT_EQ(kt::BlitIndexed(dst.data(), -4, -4, 640, 480, 16, 16, src.px.data(), 0, 0, 16, pal.data(), 0, nullptr), 1);
  EXPECT_EQ(dst[0], 1000 + 4 * 16 + 4);
  EXPECT_EQ(dst[11 * 640 + 11], 1000 + 15 * 16 + 15);
  EXPECT_EQ(dst[12], 0);
  EXPECT_EQ(dst[12 * 640], 0);
  // Column 640 is the first one outside, so nothing is drawn and the answer is 0.
  EXPECT_EQ(kt::BlitIndexed(dst.data(), 640, 0, 640, 480, 16, 16, src.px.data(), 0, 0, 16, pal.data(), 0, nullptr), 0);
}

// Every member against the model, over rectangles partly outside each side, wholly outside,
// clip rectangles larger than the destination and source rectangles past their picture; the
// buffers are exactly their size, so any stray access shows under the sanitizers.
TEST_P(BlitIndexedTest, ClippingMatchesTheModel) {
  constexpr int kPitch = 23, kHeight = 17;
  Picture src = {13, 9, std::vector<uint8_t>(13 * 9)};
  std::mt19937 rng(7);
  // At least a quarter of the pixels are index 0, so transparent and drawn pixels mix within a
  // row.
  for (auto& p : src.px) p = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng() % 256);
  const std::vector<uint16_t> pal = Palette(3);
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1)); };
  for (int round = 0; round < 400; ++round) {
    int dx = pick(-20, 30), dy = pick(-15, 25), w = pick(-1, 20), sx = pick(-6, 16), sy = pick(-6, 8);
    // The blitters get the source pitch but not its height, so sy + h must stay within the
    // picture. Positions left of, above or right of the picture are allowed and have to be cut.
    int h = std::min(pick(-1, 14), src.h - sy);
    // The exclusive right edge becomes -1073741824 + 1073741823 = -1, so the copy lies wholly left
    // of the destination. Position arithmetic on such values must not overflow.
    if (round % 50 == 0) dx = INT_MIN / 2, w = INT_MAX / 2;
    // The edges are drawn independently, so some clips are empty or reversed and must let nothing
    // through.
    Rect clip = {pick(-10, 25), pick(-10, 20), pick(-5, 40), pick(-5, 40)};
    const Rect* clipArg = round % 3 == 0 ? nullptr : &clip;
    const kt::BlitKey key = round % 2 ? kt::kBlitOpaque : 0;
    for (const Member& m : kMembers) {
      std::vector<uint16_t> got(kPitch * kHeight);
      // A varied background makes a stray write or a blend with the wrong destination pixel show
      // up. Both buffers start out equal, and the whole of them is compared, including pixels
      // outside the rectangle.
      for (size_t i = 0; i < got.size(); ++i) got[i] = static_cast<uint16_t>(i * 37 & White());
      std::vector<uint16_t> want = got;
      m.fn(got.data(), dx, dy, kPitch, kHeight, w, h, src.px.data(), sx, sy, src.w, pal.data(), key, clipArg);
      Model(m, want, kPitch, kHeight, dx, dy, w, h, src, sx, sy, pal.data(), key, clipArg);
      ASSERT_EQ(got, want) << m.name << " round " << round << " at (" << dx << ", " << dy << ") " << w << "x" << h
                           << " from (" << sx << ", " << sy << ")";
    }
  }
}

// The wide paths (64-index permutes for every member that does not mirror, colour pairs for
// large opaque copies) give the per-pixel result at every width and reading order, also after
// the palette changed between two copies.
TEST_P(BlitIndexedTest, WidePathsMatchThePixelLoop) {
  constexpr int kW = 260, kH = 160;
  Picture src = {kW, kH, std::vector<uint8_t>(kW * kH)};
  std::mt19937 rng(11);
  for (auto& p : src.px) p = static_cast<uint8_t>(rng() % 5 == 0 ? 0 : rng() % 256);
  for (uint32_t paletteSeed : {1u, 2u}) {
    const std::vector<uint16_t> pal = Palette(paletteSeed);
    for (const Member& m : kMembers) {
      for (int level : {2, 1, 0}) {
        // Level 1 is run for BlitIndexed alone; the other members are compared at levels 2 and 0.
        if (level == 1 && m.fn != kt::BlitIndexed) continue;
        kt::BlitWidePaths = level;
        // The widths include 16, 32 and 64 with neighbours on both sides of the last two, so full
        // blocks, short remainders and rows below one block all occur.
        for (int w : {1, 2, 3, 13, 16, 31, 32, 33, 63, 64, 65, 127, 200, 257}) {
          for (kt::BlitKey key : {0u, 0x10000u}) {
            // BlitIndexed gets 159 rows from width 127 up, at least 127 * 159 = 20193 pixels, to
            // reach the path for large copies. The other cases need just 7 rows.
            const int h = w > 100 && m.fn == kt::BlitIndexed ? kH - 1 : 7;  // source rows 1..h
            std::vector<uint16_t> got(static_cast<size_t>(kW * (h + 1)));
            for (size_t i = 0; i < got.size(); ++i) got[i] = static_cast<uint16_t>(i * 2654435761u >> 16 & White());
            std::vector<uint16_t> want = got;
            // The copy starts at destination column 1 and source column 2, so rows do not begin at
            // the start of either buffer. The widest one still fits: 2 + 257 = 259 of 260 source
            // columns.
            m.fn(got.data(), 1, 0, kW, h + 1, w, h, src.px.data(), 2, 1, kW, pal.data(), key, nullptr);
            Model(m, want, kW, h + 1, 1, 0, w, h, src, 2, 1, pal.data(), key, nullptr);
            ASSERT_EQ(got, want) << m.name << " level " << level << " width " << w << " key " << key;
          }
        }
      }
    }
  }
}

}  // namespace
