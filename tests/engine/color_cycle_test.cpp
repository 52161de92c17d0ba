/*
 * Checks two kinds of palette animation that advance by one update call per frame: cycles, which
 * rotate a range of colours, and fades, which scale a whole table towards target factors. A cycle
 * needs a range, copied from RawPalette when it is set, and a running mode with a target table;
 * the two can be given in either order. A fade keeps the colours its table held at registration
 * and writes scaled versions back into it. Slots are global, so the fixture clears them before
 * each test. The final tests check the scaling rule directly in both pixel layouts.
 */
#include "engine/color_cycle.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/bmp.h"
#include "engine/display.h"
#include "platform/headless/headless.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::PixelLayout;

class ColorCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
    kt::ClearColorCycles();
    for (auto& f : kt::ColorFade) f = {};
    // A filler that differs from the colours used by the cycles, so an entry that still holds it
    // was not written.
    table.fill(0x1234);
    // RawPalette entries 10..13 hold the blues 8, 16, 24, 32 (a, b, c, d below).
    for (int i = 0; i < 256; ++i) kt::RawPalette[i][0] = kt::RawPalette[i][1] = kt::RawPalette[i][2] = 0;
    // Byte 0 of a raw entry is blue. The values 8 to 32 lose their low three bits and become 1 to
    // 4.
    for (int i = 0; i < 4; ++i) kt::RawPalette[10 + i][0] = static_cast<uint8_t>(8 * (i + 1));
  }
  void TearDown() override { kt::ReleaseDisplay(); }

  // Copies four entries from first on, so first must not exceed 252.
  std::array<uint16_t, 4> Range(int first) const {
    return {table[first], table[first + 1], table[first + 2], table[first + 3]};
  }

  kt::test::TempGameFolder folder;
  std::array<uint16_t, 256> table{};
};

constexpr uint16_t a = 1, b = 2, c = 3, d = 4;  // the blues 8..32 as 565 colours

TEST_F(ColorCycleTest, ForwardAndBackwardCyclesRotateTheirRangeOneEntryAStep) {
  kt::SetColorCycleRange(0, 10, 4);
  kt::SetColorCycle(0, 1, 1, table.data());
  kt::SetColorCycleRange(1, 10, 4);
  kt::SetColorCycle(1, 0, 2, table.data() + 100);  // the range lands at 110..113 of this view
  // The first step writes the range reversed. After that, forward moves the last colour to the
  // front ({d, c, b, a} to {a, d, c, b}), and backward moves the first colour to the end ({c, b,
  // a, d}). Four entries repeat after four steps, so the fifth row equals the first.
  const std::array<uint16_t, 4> forward[] = {{d, c, b, a}, {a, d, c, b}, {b, a, d, c}, {c, b, a, d}, {d, c, b, a}};
  const std::array<uint16_t, 4> backward[] = {{d, c, b, a}, {c, b, a, d}, {b, a, d, c}, {a, d, c, b}, {d, c, b, a}};
  const uint8_t backwardPosition[] = {3, 2, 1, 0, 3};
  for (int step = 0; step < 5; ++step) {
    SCOPED_TRACE(step);
    kt::UpdateColorCycles();
    EXPECT_EQ(Range(10), forward[step]);
    EXPECT_EQ(Range(110), backward[step]);
    // The backward position counts down and wraps from 0 to 3, the last index of the range.
    EXPECT_EQ(kt::ColorCycle[1].position, backwardPosition[step]);
  }
  // The neighbours on both sides keep the filler, so the cycle stays within entries 10 to 13.
  EXPECT_EQ(table[9], 0x1234);
  EXPECT_EQ(table[14], 0x1234);

  // Stopped by a new set-up with mode 0: the range keeps its last state.
  kt::SetColorCycle(0, 1, 0, table.data());
  kt::UpdateColorCycles();
  EXPECT_EQ(Range(10), forward[4]);
}

// Delays 0 and 1 both step on every update. With delay 4 the first step comes on update 4, not on
// update 1.
TEST_F(ColorCycleTest, TheDelayCountsFramesBetweenSteps) {
  struct Case {
    int delay;
    std::vector<int> changingUpdates;  // of updates 1..12
  } cases[] = {{0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
               {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
               {4, {4, 8, 12}},
               {5, {5, 10}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.delay);
    // None of the four colours is 0, so the first step is sure to show as a change.
    table.fill(0);
    kt::SetColorCycleRange(3, 10, 4);
    kt::SetColorCycle(3, k.delay, 1, table.data());
    std::vector<int> changing;
    for (int update = 1; update <= 12; ++update) {
      const auto before = Range(10);
      kt::UpdateColorCycles();
      // The four colours differ from each other, so each rotation by one entry changes the range.
      if (Range(10) != before) changing.push_back(update);
    }
    EXPECT_EQ(changing, k.changingUpdates);
  }
}

// 300 does not fit in a byte and would be cut to 44, so a counter that narrow would step far too
// early. The loop makes 299 updates that must change nothing, and the next one steps.
TEST_F(ColorCycleTest, ADelayBeyond256FramesStillFires) {
  kt::SetColorCycleRange(0, 10, 4);
  kt::SetColorCycle(0, 300, 1, table.data());
  for (int i = 1; i < 300; ++i) kt::UpdateColorCycles();
  EXPECT_EQ(table[10], 0x1234);
  kt::UpdateColorCycles();
  EXPECT_EQ(Range(10), (std::array<uint16_t, 4>{d, c, b, a}));
}

TEST_F(ColorCycleTest, PausedAndSwappedModes) {
  kt::SetColorCycleRange(5, 10, 4);
  kt::SetColorCycle(5, 0, 1, table.data());
  kt::PauseColorCycle(5);
  // Pausing sets the top bit and keeps the mode in the low bits: 0x8000 | 1.
  EXPECT_EQ(kt::ColorCycle[5].mode, 0x8001u);
  for (int i = 0; i < 3; ++i) kt::UpdateColorCycles();
  EXPECT_EQ(table[10], 0x1234);

  // The swap returns the old mode with its pause bit and stores the new one without it, so the
  // cycle runs again.
  EXPECT_EQ(kt::SwapColorCycleMode(5, 2), 0x8001u);
  kt::UpdateColorCycles();
  EXPECT_EQ(Range(10), (std::array<uint16_t, 4>{d, c, b, a}));
  EXPECT_EQ(kt::SwapColorCycleMode(5, 0), 2u);
  kt::PauseColorCycle(5);  // a stopped slot is not paused
  EXPECT_EQ(kt::ColorCycle[5].mode, 0u);
}

TEST_F(ColorCycleTest, BadSlotsAndRangesFromScriptsChangeNothing) {
  // A copy of the whole table, so a stray write at any entry is noticed.
  const std::array<uint16_t, 256> before = table;
  kt::SetColorCycleRange(32, 10, 4);
  kt::SetColorCycleRange(-1, 10, 4);
  kt::SetColorCycle(32, 0, 1, table.data());
  kt::SetColorCycle(-5, 0, 1, table.data());
  EXPECT_EQ(kt::SwapColorCycleMode(99, 1), 0u);
  kt::PauseColorCycle(40);
  kt::LoadColorCycleTable(40, before.data());

  // 250 + 7 = 257 would reach entry 256, one past the last.
  kt::SetColorCycleRange(0, 250, 7);  // past entry 255
  kt::SetColorCycleRange(0, 10, 0);
  kt::SetColorCycleRange(0, -1, 4);
  kt::SetColorCycleRange(0, 0, 257);
  kt::SetColorCycle(0, 0, 1, table.data());  // running without a range
  kt::SetColorCycle(1, 0, 1, nullptr);       // running without a table
  // Slot 1 now has a good range and a running mode, so the missing table alone must keep the
  // updates from writing.
  kt::SetColorCycleRange(1, 10, 4);
  for (int i = 0; i < 3; ++i) kt::UpdateColorCycles();
  EXPECT_EQ(table, before);
  // The refused ranges were not stored, so slot 0 has nothing to rotate.
  EXPECT_EQ(kt::ColorCycle[0].count, 0u);

  // The whole table is a valid range.
  kt::SetColorCycleRange(2, 0, 256);
  kt::SetColorCycle(2, 0, 2, table.data());
  kt::UpdateColorCycles();
  // The first step reverses the whole table: entry 0 receives raw entry 255, which is 0, and raw
  // entry 10, the blue a, lands at 245.
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[255 - 10], a);
}

TEST_F(ColorCycleTest, TheRangeTakesTheColoursOfThePictureReadLastWhenItIsSet) {
  using kt::test::Rgb;
  const std::vector<uint8_t> pixels(4 * 2, 1);
  const std::vector<Rgb> first = {{0, 0, 0}, {248, 0, 0}}, second = {{0, 0, 0}, {0, 0, 248}};
  const auto bmpA = kt::test::MakeBmp8(4, 2, pixels, first), bmpB = kt::test::MakeBmp8(4, 2, pixels, second);
  kt::ImageRecord image = {};
  ASSERT_EQ(kt::LoadBmpFromMemory(bmpA.data(), static_cast<uint32_t>(bmpA.size()), &image), 1);
  // The red of the first picture is copied here. Neither freeing that picture nor loading the
  // second one changes what the cycle writes.
  kt::SetColorCycleRange(0, 1, 1);
  kt::FreeImage(&image);
  ASSERT_EQ(kt::LoadBmpFromMemory(bmpB.data(), static_cast<uint32_t>(bmpB.size()), &image), 1);
  kt::SetColorCycle(0, 0, 1, table.data());
  kt::UpdateColorCycles();
  EXPECT_EQ(table[1], kt::MakeColor(248, 0, 0));

  // Setting the range again picks up the blue of the second picture, while the slot keeps its
  // running mode and its table.
  kt::SetColorCycleRange(0, 1, 1);
  kt::UpdateColorCycles();
  EXPECT_EQ(table[1], kt::MakeColor(0, 0, 248));
  kt::FreeImage(&image);
}

// ---------------------------------------------------------------- colour fades and toning

// 5-bit red, 6-bit green, 5-bit blue in 565.
constexpr uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>((r << 11) | (g << 5) | b); }

TEST_F(ColorCycleTest, AFadeStepsLinearlyAndReachesItsTargetExactly) {
  std::array<uint16_t, 256> source{};
  for (int i = 0; i < 256; ++i) source[i] = Rgb565(16, 32, 16);
  table = source;
  // Slot 3, id 7 and param 99, then start factors of 128, target factors 0, 128 and 255, and a
  // duration of four frames.
  ASSERT_EQ(kt::RegisterColorFade(3, 7, 99, 128, 128, 128, 0, 128, 255, 4, table.data()), 1);
  EXPECT_EQ(kt::GetColorFadeState(3), 1);
  table.fill(0);  // the fade starts from the colours the table held at registration

  // Red factors 96, 64, 32, 0; blue 159, 191, 223, 255 (8-bit rule, channels read as 5 bits).
  const uint16_t expected[] = {Rgb565(12, 32, 19), Rgb565(8, 32, 23), Rgb565(4, 32, 27), Rgb565(0, 32, 31)};
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    kt::UpdateColorFades();
    // In the first frame red is 128 * 96 >> 7 = 96, or 12 in five bits. Blue has factor 159: 128 +
    // (127 * 31 >> 7) = 158, or 19.
    EXPECT_EQ(table[0], expected[frame]);
    EXPECT_EQ(table[255], expected[frame]);
    // State 1 means running. The update that reaches the target already reports 2.
    EXPECT_EQ(kt::GetColorFadeState(3), frame < 3 ? 1 : 2);
  }
  uint16_t target[256];
  // Scaling the source directly with the target factors must give the same colour, so no rounding
  // error is left from the steps.
  kt::ScaleColorTable(source.data(), target, 0, 128, 255);
  EXPECT_EQ(table[17], target[17]);

  table.fill(0x5555);
  // This update moves the state from 2 to 0 and leaves the table alone. The id and param can still
  // be read afterwards.
  kt::UpdateColorFades();
  EXPECT_EQ(kt::GetColorFadeState(3), 0);
  EXPECT_EQ(table[0], 0x5555);
  EXPECT_EQ(kt::GetColorFade(3)->id, 7);
  EXPECT_EQ(kt::GetColorFade(3)->param, 99u);
}

// With a duration of 0 the first update goes straight to the target, and the slot still passes
// through state 2 before it returns to 0.
TEST_F(ColorCycleTest, AFadeOfNoFramesEndsInItsFirstUpdate) {
  table.fill(Rgb565(31, 63, 31));
  ASSERT_EQ(kt::RegisterColorFade(0, 0, 0, 128, 128, 128, 0, 0, 0, 0, table.data()), 1);
  kt::UpdateColorFades();
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(kt::GetColorFadeState(0), 2);
  kt::UpdateColorFades();
  EXPECT_EQ(kt::GetColorFadeState(0), 0);
}

TEST_F(ColorCycleTest, FadesRefuseBadAndRunningSlots) {
  EXPECT_EQ(kt::RegisterColorFade(16, 0, 0, 0, 0, 0, 0, 0, 0, 1, table.data()), 0);
  EXPECT_EQ(kt::RegisterColorFade(-1, 0, 0, 0, 0, 0, 0, 0, 0, 1, table.data()), 0);
  EXPECT_EQ(kt::GetColorFadeState(16), 0);
  EXPECT_EQ(kt::GetColorFade(16), nullptr);
  ASSERT_EQ(kt::RegisterColorFade(1, 5, 0, 128, 128, 128, 0, 0, 0, 10, table.data()), 1);
  // A running fade holds its slot: the second registration fails and leaves the id and duration of
  // the first in place.
  EXPECT_EQ(kt::RegisterColorFade(1, 6, 0, 128, 128, 128, 255, 255, 255, 2, table.data()), 0);
  EXPECT_EQ(kt::GetColorFade(1)->id, 5);
  EXPECT_EQ(kt::GetColorFade(1)->duration, 10u);

  // A fade without a table only counts its frames; a finished one may be registered again.
  ASSERT_EQ(kt::RegisterColorFade(2, 0, 0, 0, 0, 0, 255, 255, 255, 1, nullptr), 1);
  kt::UpdateColorFades();
  EXPECT_EQ(kt::GetColorFadeState(2), 2);
  // State 2 is enough for a new registration; the update that would bring it back to 0 is not
  // needed.
  EXPECT_EQ(kt::RegisterColorFade(2, 0, 0, 0, 0, 0, 255, 255, 255, 1, nullptr), 1);
}

class ColorTableTone : public ::testing::TestWithParam<PixelLayout> {
 protected:
  void SetUp() override {
    platform::headless::SetPixelLayout(GetParam());
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  }
  void TearDown() override { kt::ReleaseDisplay(); }
  kt::test::TempGameFolder folder;
};

INSTANTIATE_TEST_SUITE_P(Layouts, ColorTableTone, ::testing::Values(PixelLayout::Rgb565, PixelLayout::Rgb555),
                         [](const auto& info) { return info.param == PixelLayout::Rgb565 ? "565" : "555"; });

TEST_P(ColorTableTone, Tone128KeepsColoursZeroMakesBlackAnd255White) {
  const bool is565 = GetParam() == PixelLayout::Rgb565;
  const uint16_t white = is565 ? 0xFFFF : 0x7FFF;
  // Channels 8-bit (5-bit value x 8) r 16 -> 128, g 1 (lowest bit on 565) and b 31 -> 248.
  const uint16_t in = is565 ? Rgb565(16, 1, 31) : static_cast<uint16_t>((16 << 10) | (1 << 5) | 31);
  uint16_t colours[256], out[256];
  // Entry 0 keeps the mixed colour, entry 1 becomes black and entry 2 white, so the checks cover
  // both ends of the range.
  for (uint16_t& v : colours) v = in;
  colours[1] = 0;
  colours[2] = white;

  kt::ScaleColorTable(colours, out, 128, 128, 128);
  EXPECT_EQ(out[0], is565 ? Rgb565(16, 0, 31) : in);  // 565 reads green with its top five bits
  // White loses the lowest of its six green bits even at tone 128: 0xFFFF - 0x0020 = 0xFFDF. In
  // 555 green has five bits and nothing is lost.
  EXPECT_EQ(out[2], is565 ? 0xFFDF : white);
  kt::ScaleColorTable(colours, out, 0, 0, 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 0);
  kt::ScaleColorTable(colours, out, 255, 255, 255);
  // 0 -> 0 + (255 * 127 >> 7) = 253, 128 -> 254, 248 -> 254: the channels' maxima.
  EXPECT_EQ(out[1], white);
  EXPECT_EQ(out[0], white);
  EXPECT_EQ(out[2], white);
  kt::ScaleColorTable(colours, out, 64, 128, 192);
  // r 128 * 64 >> 7 = 64 -> 8; b 248 + (7 * 64 >> 7) = 251 -> 31.
  EXPECT_EQ(out[0], is565 ? Rgb565(8, 0, 31) : static_cast<uint16_t>((8 << 10) | (1 << 5) | 31));
}

}  // namespace
