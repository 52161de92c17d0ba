/*
 * Holds the blitters that draw on a surface to the results of those that draw in memory. Each
 * comparison fills the work surface and a 640x480 vector with the same colour, draws the same
 * thing on both and compares every pixel, so the memory blitters serve as the reference and their
 * own rules are not tested here. The last tests cover the answers: 1 when the picture lies outside
 * the surface, 0 when the lock fails.
 */
#include "engine/blit_surface.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/blit_scaled.h"
#include "engine/display.h"
#include "platform/headless/headless.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::Rect;

class BlitSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
    surface_ = kt::SystemWorkSurface;
    // In a 565 layout 0x0841 is red 1, green 2, blue 1, so even 29 times it (29, 58, 29) does not
    // carry from one channel into the next.
    for (int i = 0; i < 256; ++i) pal_[i] = static_cast<uint16_t>(0x0841 * (i % 30));
    // Every fifth pixel is index 0, so draws with key 0 leave gaps that show the background.
    for (int i = 0; i < 64; ++i) src_[i] = static_cast<uint8_t>(i % 5 == 0 ? 0 : i);
    Fill(0x1234);
  }
  void TearDown() override { kt::ReleaseDisplay(); }

  std::vector<uint16_t> Pixels() {
    kt::SurfaceDesc d;
    // A function that returns a value cannot use ASSERT_EQ, hence EXPECT_EQ. lPitch counts bytes,
    // so rows are stepped on a byte pointer before the cast to 16-bit pixels, and the copy is
    // finished before the unlock.
    EXPECT_EQ(kt::LockSurface(surface_, &d), 0);
    std::vector<uint16_t> out;
    for (uint32_t y = 0; y < d.dwHeight; ++y) {
      const uint16_t* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch);
      out.insert(out.end(), row, row + d.dwWidth);
    }
    kt::UnlockSurface(surface_);
    return out;
  }
  void Fill(uint16_t c) { kt::FillSurfaceRect(surface_, 0, 0, 640, 480, c); }
  // The lost surface alone could be cured by a restore, so the restore is made to fail as well. A
  // test must switch that off again before it calls Pixels, which needs a working lock.
  void FailNextLock() {
    platform::headless::InjectFault(platform::headless::FaultOp::Lock, platform::Result::SurfaceLost);
    platform::headless::SetRestoreFails(true);
  }

  kt::test::TempGameFolder folder_;
  kt::Surface* surface_ = nullptr;
  uint16_t pal_[256];
  uint8_t src_[64];  // 8x8
};

TEST_F(BlitSurfaceTest, EachFormDrawsWhatItsBlitterDraws) {
  using Surf = int (*)(kt::Surface*, int, int, int, int, const uint8_t*, int, int, int, const uint16_t*, kt::BlitKey,
                       const Rect*);
  using Mem = int (*)(uint16_t*, int, int, int, int, int, int, const uint8_t*, int, int, int, const uint16_t*,
                      kt::BlitKey, const Rect*);
  const std::pair<Surf, Mem> forms[] = {
      {kt::SurfBlitIndexed, kt::BlitIndexed},
      {kt::SurfBlitIndexedAdd, kt::BlitIndexedAdd},
      {kt::SurfBlitIndexedFlipH, kt::BlitIndexedFlipH},
      {kt::SurfBlitIndexedFlipV, kt::BlitIndexedFlipV},
      {kt::SurfBlitIndexedFlipHV, kt::BlitIndexedFlipHV},
      {kt::SurfBlitIndexedHalf, kt::BlitIndexedHalf},
      {kt::SurfBlitIndexedHalfFlipH, kt::BlitIndexedHalfFlipH},
      {kt::SurfBlitIndexedHalfFlipV, kt::BlitIndexedHalfFlipV},
      {kt::SurfBlitIndexedHalfFlipHV, kt::BlitIndexedHalfFlipHV},
      {kt::SurfBlitIndexedAddFlipH, kt::BlitIndexedAddFlipH},
      {kt::SurfBlitIndexedAddFlipV, kt::BlitIndexedAddFlipV},
      {kt::SurfBlitIndexedAddFlipHV, kt::BlitIndexedAddFlipHV},
      {kt::SurfBlitIndexedSub, kt::BlitIndexedSub},
      {kt::SurfBlitIndexedSubFlipH, kt::BlitIndexedSubFlipH},
      {kt::SurfBlitIndexedSubFlipV, kt::BlitIndexedSubFlipV},
      {kt::SurfBlitIndexedSubFlipHV, kt::BlitIndexedSubFlipHV},
  };
  // At (632, 474) the 8x8 picture would reach column 639 and row 481; the clip leaves columns 632
  // to 635 and rows 474 to 477. With half of each direction cut away, a flipped form that kept the
  // wrong end of the source would differ.
  const Rect clip = {0, 0, 636, 478};
  for (auto [surf, mem] : forms) {
    Fill(0x1234);
    std::vector<uint16_t> want(640 * 480, 0x1234);
    mem(want.data(), 632, 474, 640, 480, 8, 8, src_, 0, 0, 8, pal_, 0, &clip);
    EXPECT_EQ(surf(surface_, 632, 474, 8, 8, src_, 0, 0, 8, pal_, 0, &clip), 1);
    ASSERT_EQ(Pixels(), want);
  }
}

TEST_F(BlitSurfaceTest, OtherFormsDrawWhatTheirBlittersDraw) {
  const std::function<void(uint16_t*, int, int)> mems[] = {
      [&](uint16_t* p, int pitch, int h) {
        kt::BlitIndexedScaled(p, 630, 2, pitch, h, 16, 16, src_, 0, 0, 8, 8, 8, pal_, 0);
      },
      [&](uint16_t* p, int pitch, int h) {
        kt::BlitIndexedRotated(p, 3, 3, pitch, h, 8, 8, src_, 0, 0, 8, pal_, 32, 0, nullptr);
      },
      [&](uint16_t* p, int pitch, int h) {
        kt::BlitSilhouette(p, -3, 3, pitch, h, 8, 8, src_, 0, 0, 8, 0x00FF, nullptr);
      },
      [&](uint16_t* p, int pitch, int h) { kt::BlitSilhouetteHalf(p, 5, 3, pitch, h, 8, 8, src_, 0, 0, 8, 0, 0xFFFF); },
      [&](uint16_t* p, int pitch, int h) { kt::FillRectHalf(p, 600, 470, 60, 60, pitch, h, 0xF800); },
      [&](uint16_t* p, int pitch, int h) { kt::DrawLineMem(p, 0, 0, 700, 300, pitch, h, 0x07E0); },
      [&](uint16_t* p, int pitch, int h) { kt::DrawLineAdd(p, 0, 0, 700, 300, pitch, h, 0x07E0); },
  };
  // Entry k must match entry k of mems, as the loop pairs them by index. Some arguments differ on
  // purpose: angle 256 + 32 must draw like 32, a full turn being 256 steps, and the colours
  // 0x100FF and 0x1FFFF must act as their low 16 bits, 0x00FF and 0xFFFF.
  const std::function<int()> surfs[] = {
      [&] { return kt::SurfBlitIndexedScaled(surface_, 630, 2, 16, 16, src_, 0, 0, 8, 8, 8, pal_, 0, nullptr); },
      [&] { return kt::SurfBlitIndexedRotated(surface_, 3, 3, 8, 8, src_, 0, 0, 8, pal_, 256 + 32, 0, nullptr); },
      [&] { return kt::SurfBlitSilhouette(surface_, -3, 3, 8, 8, src_, 0, 0, 8, 0x100FF, nullptr); },
      [&] { return kt::SurfBlitSilhouetteHalf(surface_, 5, 3, 8, 8, src_, 0, 0, 8, 0, 0x1FFFF); },
      [&] { return kt::SurfFillRectHalf(surface_, 600, 470, 60, 60, 0xF800); },
      [&] { return kt::DrawLineSurf(surface_, 0, 0, 700, 300, 0x07E0); },
      [&] { return kt::DrawLineAddSurf(surface_, 0, 0, 700, 300, 0x07E0); },
  };
  for (size_t k = 0; k < std::size(surfs); ++k) {
    Fill(0x1234);
    std::vector<uint16_t> want(640 * 480, 0x1234);
    mems[k](want.data(), 640, 480);
    EXPECT_EQ(surfs[k](), 1) << k;
    ASSERT_EQ(Pixels(), want) << k;
  }
}

TEST_F(BlitSurfaceTest, WhollyOutsideStillAnswersOne) {
  // BlitIndexedScaled answers 0 for a copy that misses its buffer; the surface form answers 1, so
  // its result does not tell whether anything was drawn.
  EXPECT_EQ(kt::SurfBlitIndexed(surface_, 700, 10, 8, 8, src_, 0, 0, 8, pal_, kt::kBlitOpaque, nullptr), 1);
  EXPECT_EQ(Pixels(), std::vector<uint16_t>(640 * 480, 0x1234));
}

// A lost surface whose restore fails: the lock fails and the form draws nothing (the surface
// itself comes back filled with the poison colour, not with the picture).
TEST_F(BlitSurfaceTest, FailedLockDrawsNothing) {
  auto untouched = [&] {
    for (uint16_t p : Pixels())
      if (p != 0x1234 && p != platform::headless::kPoison) return false;
    return true;
  };
  FailNextLock();
  EXPECT_EQ(kt::SurfBlitIndexed(surface_, 0, 0, 8, 8, src_, 0, 0, 8, pal_, kt::kBlitOpaque, nullptr), 0);
  // The check that follows locks the surface itself, so restoring has to work again first.
  platform::headless::SetRestoreFails(false);
  EXPECT_TRUE(untouched());
  // Removes the poison colour, so the next three forms start from a known picture.
  Fill(0x1234);
  FailNextLock();
  EXPECT_EQ(kt::SurfFillRectHalf(surface_, 0, 0, 8, 8, 0), 0);
  FailNextLock();
  EXPECT_EQ(kt::DrawLineSurf(surface_, 0, 0, 8, 8, 0), 0);
  FailNextLock();
  EXPECT_EQ(kt::SurfBlitIndexedScaled(surface_, 0, 0, 8, 8, src_, 0, 0, 8, 8, 8, pal_, 0, nullptr), 0);
  platform::headless::SetRestoreFails(false);
  EXPECT_TRUE(untouched());
}

}  // namespace
