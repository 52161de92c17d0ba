/*
 * Checks the beam brightness function against a table, then draws lines from the effect primitive
 * table onto a 16 x 16 off-screen surface and reads the raw 16-bit pixels back. The surface cases
 * share one path: Make builds and fills the surface, SetEffectPrimitive fills table entries, a
 * draw call renders them and Pixels copies the result out. The table and its layer flag are
 * global, so the fixture clears them before and after each test. Pixel (x, y) is found at y *
 * pitch + x, with pitch counted in pixels.
 */
#include "techniques/effect_primitives.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/display.h"
#include "platform/display.h"
#include "platform/headless/headless.h"
#include "tests/support/temp_folder.h"

namespace kt::test {
namespace {

TEST(ArcIntensity, TheThreeBeamProfiles) {
  struct Case {
    int shape, i, n, value;
  };
  const Case cases[] = {
      {1, 0, 0, 240}, {2, 0, 0, 240}, {0, 0, 0, 0},    {1, 0, 1, 240}, {2, 0, 1, 240}, {0, 0, 1, 0},
      {1, 0, 8, 60},  {1, 4, 8, 240}, {1, 7, 8, 60},   {1, 2, 8, 180}, {1, 5, 8, 180},
      {0, 0, 8, 0},   {0, 2, 8, 0},   {0, 3, 8, 120},  {0, 4, 8, 240}, {0, 5, 8, 120}, {0, 6, 8, 0},
      {2, 0, 8, 120}, {2, 1, 8, 240}, {2, 7, 8, 120},  {2, 6, 8, 240}, {3, 4, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shape " << c.shape << " line " << c.i << " of " << c.n);
    EXPECT_EQ(ArcIntensity(c.shape, c.i, c.n), c.value);
  }
}

// A 16 x 16 surface (rows padded where a case asks) of one colour.
class PrimitiveLayer : public ::testing::Test {
 protected:
  void SetUp() override { ClearEffectPrimitive(-1); }
  void TearDown() override {
    ClearEffectPrimitive(-1);
    Release();
  }
  // Works with nothing made yet and may run twice, because the pointer is nulled after its
  // release. The padding goes back to 0 so that it cannot leak into the next test.
  void Release() {
    if (surface) platform::ReleaseSurface(surface);
    surface = nullptr;
    ReleaseDisplay();
    platform::headless::SetPitchPadding(0);
  }
  // Starts from Release, so a test may call it again for another fill. The padding must be set
  // after that call, which resets it, and before the surface is created.
  void Make(uint16_t fill, int padding = 0) {
    Release();
    platform::headless::SetPitchPadding(padding);
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    surface = CreateOffscreenSurface(16, 16, kCapsSystemOffscreen);
    ASSERT_NE(surface, nullptr);
    SurfaceDesc d;
    ASSERT_EQ(LockSurface(surface, &d), 0);
    pitch = d.lPitch / 2;
    auto* p = static_cast<uint16_t*>(d.lpSurface);
    // The fill covers the padding pixels too, so a test can check that they stayed untouched.
    for (int i = 0; i < pitch * 16; ++i) p[i] = fill;
    UnlockSurface(surface);
  }
  std::vector<uint16_t> Pixels() {
    SurfaceDesc d;
    if (LockSurface(surface, &d) != 0) return {};
    auto* p = static_cast<const uint16_t*>(d.lpSurface);
    std::vector<uint16_t> out(p, p + (d.lPitch / 2) * 16);
    UnlockSurface(surface);
    return out;
  }

  TempGameFolder folder;
  Surface* surface = nullptr;
  int pitch = 0;
};

TEST_F(PrimitiveLayer, ALineOffTheSurfaceIsClippedNotDropped) {
  Make(0);
  SetEffectPrimitive(3, -20, 5, 40, 5, 0xFFFF, kPrimitiveSolid);
  // Crosses the first line at (4, 5). Entry 7 is drawn after entry 3, so the crossing shows
  // 0x1234.
  SetEffectPrimitive(7, 4, -30, 4, 30, 0x1234, kPrimitiveSolid);
  DrawEffectPrimitiveLayer(surface);
  const std::vector<uint16_t> p = Pixels();
  // The line routine leaves a line's (clipped) start open.
  for (int x = 1; x < 16; ++x) EXPECT_EQ(p[5 * pitch + x], x == 4 ? 0x1234 : 0xFFFF) << x;
  for (int y = 1; y < 16; ++y) EXPECT_EQ(p[y * pitch + 4], 0x1234) << y;
  EXPECT_EQ(p[6 * pitch + 5], 0);
}

TEST_F(PrimitiveLayer, AdditiveOnWhiteAndSubtractiveOnBlackLeaveThePixels) {
  Make(0);
  const uint16_t white = MakeColor(255, 255, 255);
  for (uint16_t fill : {white, uint16_t{0}}) {
    SCOPED_TRACE(fill);
    Make(fill);
    ClearEffectPrimitive(-1);
    // Both results must saturate: a channel that wrapped would change the pixels.
    SetEffectPrimitive(0, 0, 8, 15, 8, MakeColor(200, 100, 50), fill ? kPrimitiveAdd : kPrimitiveSub);
    DrawEffectPrimitives(surface);
    for (uint16_t v : Pixels()) ASSERT_EQ(v, fill);
  }
}

TEST_F(PrimitiveLayer, AddAndSubtractPerChannel) {
  Make(0);  // the display's pixel format first, for MakeColor
  Make(MakeColor(80, 80, 80));
  SetEffectPrimitive(0, 0, 1, 15, 1, MakeColor(200, 0, 40), kPrimitiveAdd);
  SetEffectPrimitive(1, 0, 2, 15, 2, MakeColor(200, 0, 40), kPrimitiveSub);
  SetEffectPrimitive(2, 0, 3, 15, 3, 0xFFFF, 9);  // an unknown kind draws nothing
  DrawEffectPrimitives(surface);
  const std::vector<uint16_t> p = Pixels();
  // Added: 80 + 200 stops at 255, 80 + 0 stays, 80 + 40 is 120. Subtracted below: 80 - 200 stops
  // at 0, then 80 and 40.
  EXPECT_EQ(p[1 * pitch + 8], MakeColor(255, 80, 120));
  EXPECT_EQ(p[2 * pitch + 8], MakeColor(0, 80, 40));
  EXPECT_EQ(p[3 * pitch + 8], MakeColor(80, 80, 80));
}

// With padded rows the line runs into the padding at most and never into the next row.
TEST_F(PrimitiveLayer, WithPitchPaddingNoLineLeavesItsRow) {
  Make(0, 8);
  // Eight bytes of padding are four 16-bit pixels, so a row is 16 + 4 = 20.
  ASSERT_EQ(pitch, 20);
  SetEffectPrimitive(0, 0, 7, 100, 7, 0xFFFF, kPrimitiveSolid);
  DrawEffectPrimitives(surface);
  const std::vector<uint16_t> p = Pixels();
  for (int y = 0; y < 16; ++y)
    for (int x = 1; x < pitch; ++x) ASSERT_EQ(p[y * pitch + x], y == 7 ? 0xFFFF : 0) << x << "," << y;
}

TEST_F(PrimitiveLayer, OnlyTheWholeClearDropsTheLayer) {
  Make(0);
  EXPECT_EQ(EffectPrimitiveLayer, 0u);
  SetEffectPrimitive(511, 0, 0, 15, 0, 0xFFFF, kPrimitiveSolid);
  EXPECT_EQ(EffectPrimitiveLayer, 1u);
  ClearEffectPrimitive(511);
  EXPECT_EQ(EffectPrimitive[511].used, 0);
  EXPECT_EQ(EffectPrimitiveLayer, 1u);
  SetEffectPrimitive(512, 0, 0, 15, 0, 0xFFFF, kPrimitiveSolid);  // outside the table: nothing
  SetEffectPrimitive(-2, 0, 0, 15, 0, 0xFFFF, kPrimitiveSolid);
  DrawEffectPrimitives(surface);
  for (uint16_t v : Pixels()) ASSERT_EQ(v, 0);
  ClearEffectPrimitive(-1);
  EXPECT_EQ(EffectPrimitiveLayer, 0u);
}

}  // namespace
}  // namespace kt::test
