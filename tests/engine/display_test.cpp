/*
 * Exercises the display layer on the headless platform: pixel formats, presenting by flip or by
 * window copy, clipped copies, lost surfaces and the palette table. The kt globals are shared
 * between tests, so the fixture releases the display and sets the screen settings again each time.
 * Desktop and layout settings come before SetupDisplay, which reads them; losses and busy flips
 * are injected after it, shortly before the call that has to meet them. Results are read back
 * through a lock or from the last presented frame.
 */
#include "engine/display.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::headless::FaultOp;
using platform::Result;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Reads one pixel under its own lock. lPitch counts bytes, so half of it is the row step in 16-bit
// pixels: 1280 gives 640. A failed lock is reported with EXPECT because ASSERT needs a function
// that returns void.
uint16_t Pixel(kt::Surface* s, int x, int y) {
  kt::SurfaceDesc d;
  EXPECT_EQ(kt::LockSurface(s, &d), 0);
  uint16_t v = static_cast<uint16_t*>(d.lpSurface)[y * (d.lPitch / 2) + x];
  kt::UnlockSurface(s);
  return v;
}

// Fills a surface with a pattern whose every pixel is non-zero and tells its position.
void Pattern(kt::Surface* s) {
  kt::SurfaceDesc d;
  ASSERT_EQ(kt::LockSurface(s, &d), 0);
  // On a 640-wide surface the largest value is 1 + 639 + 63 * 640 = 40960, which fits 16 bits.
  // Without the % 64 later rows would wrap and reach 0. Rows 64 apart therefore look alike.
  for (uint32_t y = 0; y < d.dwHeight; ++y)
    for (uint32_t x = 0; x < d.dwWidth; ++x)
      static_cast<uint16_t*>(d.lpSurface)[y * (d.lPitch / 2) + x] = static_cast<uint16_t>(1 + x + (y % 64) * 640);
  kt::UnlockSurface(s);
}

// Must stay the same formula as in Pattern, since the copy tests compare against it.
uint16_t PatternAt(int x, int y) { return static_cast<uint16_t>(1 + x + (y % 64) * 640); }

// Releases before as well as after, so a display left by an earlier test can't leak in. The folder
// is built before SetUp and destroyed after TearDown, so it outlives the display.
class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    kt::ReleaseDisplay();
    kt::ScreenWidth = 640;
    kt::ScreenHeight = 480;
    kt::ScreenDepth = 16;
    kt::FullScreen = 1;
  }
  void TearDown() override { kt::ReleaseDisplay(); }
  kt::test::TempGameFolder folder;
};

// Every field of the record, in its order.
std::array<int, 12> Fields(const kt::PixelFormatRecord& f) {
  // An array compares and prints as a whole in EXPECT_EQ. A field left out here would go
  // unchecked.
  return {f.blueMax,  f.greenMax,  f.redMax,  f.blueLoss, f.greenLoss, f.redLoss,
          f.blueShift, f.greenShift, f.redShift, f.redMask, f.greenMask, f.blueMask};
}

// A channel's loss is 8 minus its bits: six green bits give 2, five give 3. White is the three
// masks joined, so 555 ends at 0x7FFF with the top bit clear.
TEST_F(Display, PixelFormatOf565And555) {
  struct Case {
    platform::PixelLayout layout;
    kt::PixelFormatRecord want;
    uint16_t white;
  } cases[] = {
      {platform::PixelLayout::Rgb565, {31, 63, 31, 3, 2, 3, 0, 5, 11, 0xF800, 0x07E0, 0x001F}, 0xFFFF},
      {platform::PixelLayout::Rgb555, {31, 31, 31, 3, 3, 3, 0, 5, 10, 0x7C00, 0x03E0, 0x001F}, 0x7FFF},
  };
  for (const Case& c : cases) {
    platform::headless::SetPixelLayout(c.layout);
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
    EXPECT_EQ(Fields(kt::PixelFormat), Fields(c.want));
    EXPECT_EQ(kt::MakeColor(255, 255, 255), c.white);
    EXPECT_EQ(kt::MakeColor(255, 0, 0), c.want.redMask);
    kt::ReleaseDisplay();
  }
}

TEST_F(Display, WindowedRequestOnA32BitDesktopRunsFullScreen) {
  platform::headless::SetDesktopDepth(32);
  kt::FullScreen = 0;
  ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  ASSERT_EQ(platform::headless::MessageBoxLog().size(), 1u);
  // The spaces and full stops in this text are full-width characters and the comparison is exact,
  // so replacing them with ASCII breaks the test.
  EXPECT_EQ(platform::headless::MessageBoxLog()[0],
            Utf8(u8"정보|오버랩모드에서는　실행할　수　없습니다．\n풀스크린모드에서　실행합니다．"));
  EXPECT_EQ(platform::headless::MessageBoxKinds()[0], platform::MessageBoxKind::Information);
  EXPECT_EQ(kt::FullScreen, 1u);
  EXPECT_EQ(kt::DesktopDepth, 32u);
  EXPECT_EQ(kt::BackBuffer, platform::FlipPageSurface());
}

TEST_F(Display, WindowedStartCopiesTheBackBufferToTheWindow) {
  kt::FullScreen = 0;
  ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
  ASSERT_NE(kt::BackBuffer, nullptr);
  EXPECT_EQ(platform::FlipPageSurface(), nullptr);
  // Frames are counted from here, because set-up may present some of its own.
  int frames = platform::headless::PresentedFrames();
  kt::FillSurfaceRect(kt::BackBuffer, 0, 0, 640, 480, 0x1234);
  EXPECT_EQ(kt::PresentFrame(nullptr, kt::BackBuffer), 0);
  EXPECT_EQ(platform::headless::PresentedFrames(), frames + 1);
  // This index is the bottom right pixel, so the copy has to reach the last row and column.
  EXPECT_EQ(platform::headless::LastFrame()[640 * 479 + 639], 0x1234);
  EXPECT_EQ(Pixel(kt::BackBuffer, 5, 5), 0x1234);  // the back buffer keeps its picture
}

// A flip exchanges two pages, so a picture returns to the back buffer after two presents: 0x00AA
// is shown with black behind it, then 0x00BB with 0x00AA behind it.
TEST_F(Display, BothPagesBlackAfterSetUpAndFlipSwaps) {
  ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  EXPECT_EQ(platform::headless::PresentedFrames(), 1);
  for (uint16_t p : platform::headless::LastFrame()) ASSERT_EQ(p, 0);
  EXPECT_EQ(Pixel(kt::BackBuffer, 320, 240), 0);

  kt::FillSurfaceRect(kt::BackBuffer, 0, 0, 640, 480, 0x00AA);
  ASSERT_EQ(kt::PresentFrame(nullptr, kt::BackBuffer), 0);
  EXPECT_EQ(platform::headless::LastFrame()[1000], 0x00AA);
  EXPECT_EQ(Pixel(kt::BackBuffer, 320, 240), 0);  // the older page

  kt::FillSurfaceRect(kt::BackBuffer, 0, 0, 640, 480, 0x00BB);
  ASSERT_EQ(kt::PresentFrame(nullptr, kt::BackBuffer), 0);
  EXPECT_EQ(platform::headless::LastFrame()[1000], 0x00BB);
  EXPECT_EQ(Pixel(kt::BackBuffer, 320, 240), 0x00AA);
}

// A busy flip isn't waited for: the caller gets the error and the frame count stays. The fault is
// spent by that call, so the same picture goes out with the next one.
TEST_F(Display, FlipStillDrawingDropsTheFrame) {
  ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  kt::FillSurfaceRect(kt::BackBuffer, 0, 0, 640, 480, 0x0F0F);
  int frames = platform::headless::PresentedFrames();
  platform::headless::InjectFault(FaultOp::Flip, Result::WasStillDrawing);
  EXPECT_EQ(kt::PresentFrame(nullptr, kt::BackBuffer), kt::kDdErrWasStillDrawing);
  EXPECT_EQ(platform::headless::PresentedFrames(), frames);
  EXPECT_EQ(Pixel(kt::BackBuffer, 1, 1), 0x0F0F);  // no swap
  EXPECT_EQ(kt::PresentFrame(nullptr, kt::BackBuffer), 0);
  EXPECT_EQ(platform::headless::PresentedFrames(), frames + 1);
}

// Unlike a busy flip, a lost one is dealt with inside PresentFrame, which answers 0 and counts
// exactly one frame.
TEST_F(Display, LostFlipIsRestoredAndFlippedAgain) {
  ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  int frames = platform::headless::PresentedFrames();
  platform::headless::InjectFault(FaultOp::Flip, Result::SurfaceLost);
  EXPECT_EQ(kt::PresentFrame(nullptr, kt::BackBuffer), 0);
  EXPECT_EQ(platform::headless::PresentedFrames(), frames + 1);
}

TEST_F(Display, BltFastClippedClipsToTheRectangle) {
  ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  kt::Surface* src = kt::SystemWorkSurface;
  kt::Surface* dst = kt::VideoWorkSurface;
  Pattern(src);
  // Right and bottom are exclusive. In "partly left", x 20 is 12 columns short of 32, so the width
  // falls from 50 to 38 and the source starts at 12.
  const kt::Rect view{32, 16, 608, 464};
  struct Case {
    const char* what;
    int dx, dy, w, h, sx, sy, useKey;
    const kt::Rect* clip;
    int ex, ey, ew, eh, esx, esy;  // the rectangle drawn and its source origin
  } cases[] = {
      {"inside", 100, 100, 30, 20, 5, 6, 0, &view, 100, 100, 30, 20, 5, 6},
      {"partly left", 20, 100, 50, 10, 0, 0, 0, &view, 32, 100, 38, 10, 12, 0},
      {"partly above", 100, 10, 10, 20, 0, 0, 0, &view, 100, 16, 10, 14, 0, 6},
      {"partly right and below", 600, 460, 20, 20, 0, 0, 0, &view, 600, 460, 8, 4, 0, 0},
      {"wholly outside", 700, 100, 10, 10, 0, 0, 0, &view, 0, 0, 0, 0, 0, 0},
      {"wholly above", 100, -40, 10, 10, 0, 0, 0, &view, 0, 0, 0, 0, 0, 0},
      {"touching the right edge", 608, 100, 10, 10, 0, 0, 0, &view, 0, 0, 0, 0, 0, 0},
      {"touching the left edge", 22, 100, 10, 10, 0, 0, 0, &view, 0, 0, 0, 0, 0, 0},
      {"whole surface without a clip", -5, -3, 20, 10, 0, 0, 0, nullptr, 0, 0, 15, 7, 5, 3},
      {"source running off its surface", 100, 100, 40, 10, 620, 0, 0, &view, 100, 100, 20, 10, 620, 0},
  };
  for (const Case& c : cases) {
    // Pattern has no zero pixel, so on a cleared target both a missing and a stray pixel show.
    kt::ClearSurface(dst);
    EXPECT_EQ(kt::BltFastClipped(dst, c.dx, c.dy, c.w, c.h, src, c.sx, c.sy, c.useKey, c.clip), 0) << c.what;
    kt::SurfaceDesc d;
    ASSERT_EQ(kt::LockSurface(dst, &d), 0);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        // With an empty expected rectangle this is false everywhere, so the target must stay zero
        // although the call still answers 0.
        bool inside = x >= c.ex && x < c.ex + c.ew && y >= c.ey && y < c.ey + c.eh;
        uint16_t want = inside ? PatternAt(c.esx + x - c.ex, c.esy + y - c.ey) : 0;
        wrong += static_cast<uint16_t*>(d.lpSurface)[y * (d.lPitch / 2) + x] != want;
      }
    kt::UnlockSurface(dst);
    EXPECT_EQ(wrong, 0) << c.what;
  }
}

TEST_F(Display, BltFastClippedWithTheKeySkipsColourZero) {
  ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  kt::Surface* src = kt::SystemWorkSurface;
  kt::Surface* dst = kt::VideoWorkSurface;
  // The source row becomes 0x0101, 0, 0, 0x0101. With the key the two zeros leave 0x7777 standing;
  // without it the same copy writes them.
  kt::FillSurfaceRect(src, 0, 0, 4, 1, 0x0101);
  kt::FillSurfaceRect(src, 1, 0, 2, 1, 0);
  kt::FillSurfaceRect(dst, 0, 0, 640, 480, 0x7777);
  EXPECT_EQ(kt::BltFastClipped(dst, 10, 10, 4, 1, src, 0, 0, 1, nullptr), 0);
  EXPECT_EQ(Pixel(dst, 10, 10), 0x0101);
  EXPECT_EQ(Pixel(dst, 11, 10), 0x7777);
  EXPECT_EQ(Pixel(dst, 12, 10), 0x7777);
  EXPECT_EQ(Pixel(dst, 13, 10), 0x0101);
  EXPECT_EQ(kt::BltFastClipped(dst, 10, 10, 4, 1, src, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(Pixel(dst, 11, 10), 0);
}

// The surfaces are restored and 0 is answered, but the pixel reads kPoison and not 0x2222: the
// area stays undrawn until something draws it again.
TEST_F(Display, LostCopyRestoresAndIsNotRepeated) {
  ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  kt::FillSurfaceRect(kt::SystemWorkSurface, 0, 0, 640, 480, 0x2222);
  platform::headless::InjectFault(FaultOp::Copy, Result::SurfaceLost);
  EXPECT_EQ(kt::BltFastClipped(kt::BackBuffer, 0, 0, 8, 8, kt::SystemWorkSurface, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(Pixel(kt::BackBuffer, 0, 0), platform::headless::kPoison);
}

TEST_F(Display, LostSurfaceDuringALockIsRestoredThenLocked) {
  ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  kt::FillSurfaceRect(kt::BackBuffer, 0, 0, 640, 480, 0x3333);
  platform::headless::InjectFault(FaultOp::Lock, Result::SurfaceLost);
  kt::SurfaceDesc d;
  ASSERT_EQ(kt::LockSurface(kt::BackBuffer, &d), 0);
  ASSERT_NE(d.lpSurface, nullptr);
  EXPECT_EQ(d.lPitch, 1280);
  // Restoring gives the memory back, not the picture: every surface was restored.
  EXPECT_EQ(static_cast<uint16_t*>(d.lpSurface)[0], platform::headless::kPoison);
  kt::UnlockSurface(kt::BackBuffer);
  for (kt::Surface* s : {kt::PrimarySurface, kt::VideoWorkSurface, kt::SystemWorkSurface, kt::GlyphWorkSurface})
    EXPECT_EQ(Pixel(s, 7, 7), platform::headless::kPoison);
}

TEST_F(Display, FailingRestoreIsAnsweredToTheCaller) {
  ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  platform::headless::InjectFault(FaultOp::Lock, Result::SurfaceLost);
  // The surfaces stay lost while restoring fails, so the fill further down fails too without a
  // second fault.
  platform::headless::SetRestoreFails(true);
  kt::SurfaceDesc d;
  EXPECT_NE(kt::LockSurface(kt::BackBuffer, &d), 0);
  EXPECT_EQ(d.lpSurface, nullptr);
  EXPECT_NE(kt::FillSurfaceRectRgb(kt::BackBuffer, 0, 0, 4, 4, 255, 0, 0), 0);
  // Once restoring works again, the next lock recovers.
  platform::headless::SetRestoreFails(false);
  EXPECT_EQ(kt::LockSurface(kt::BackBuffer, &d), 0);
  kt::UnlockSurface(kt::BackBuffer);
}

TEST_F(Display, SurfaceThatStaysLostEndsTheRetries) {
  ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  // A surface outside the display's five is not brought back by restoring them.
  kt::Surface* extra = kt::CreateOffscreenSurface(32, 32, kt::kCapsSystemOffscreen);
  ASSERT_NE(extra, nullptr);
  platform::headless::InjectFault(FaultOp::Fill, Result::SurfaceLost);
  // The fill recovers because the back buffer is one of the five. The same loss also took the
  // extra surface, which stays lost.
  EXPECT_EQ(kt::FillSurfaceRectRgb(kt::BackBuffer, 0, 0, 4, 4, 0, 0, 0), 0);
  kt::SurfaceDesc d;
  // Restoring the five succeeds without helping this surface, so the lock must give up with the
  // error instead of trying for ever.
  EXPECT_EQ(kt::LockSurface(extra, &d), kt::kDdErrSurfaceLost);
  platform::ReleaseSurface(extra);
}

TEST_F(Display, PitchPaddingIsHonoured) {
  platform::headless::SetPitchPadding(64);
  ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
  kt::SurfaceDesc d;
  ASSERT_EQ(kt::LockSurface(kt::SystemWorkSurface, &d), 0);
  EXPECT_EQ(d.lPitch, 1280 + 64);
  kt::UnlockSurface(kt::SystemWorkSurface);
  // Asks for columns 630 to 649, of which ten fit. The other ten would be 20 bytes of padding,
  // which the loop below checks in row 1.
  EXPECT_EQ(kt::FillSurfaceRectRgb(kt::SystemWorkSurface, 630, 1, 20, 2, 255, 255, 255), 0);
  Pattern(kt::VideoWorkSurface);
  // Rows are 1344 bytes apart. A copy stepping by 1280 on one side would slip 32 pixels a row, and
  // the check at (600, 300) would find another value.
  EXPECT_EQ(kt::BltFastClipped(kt::BackBuffer, 0, 0, 640, 480, kt::VideoWorkSurface, 0, 0, 0, nullptr), 0);
  ASSERT_EQ(kt::LockSurface(kt::SystemWorkSurface, &d), 0);
  const uint8_t* bytes = static_cast<const uint8_t*>(d.lpSurface);
  auto at = [&](int x, int y) { return reinterpret_cast<const uint16_t*>(bytes + y * d.lPitch)[x]; };
  EXPECT_EQ(at(629, 1), 0);
  EXPECT_EQ(at(630, 1), 0xFFFF);
  EXPECT_EQ(at(639, 2), 0xFFFF);
  EXPECT_EQ(at(630, 3), 0);
  for (int i = 1280; i < 1280 + 64; ++i) EXPECT_EQ(bytes[d.lPitch + i], 0) << "padding byte " << i;
  kt::UnlockSurface(kt::SystemWorkSurface);
  EXPECT_EQ(Pixel(kt::BackBuffer, 600, 300), PatternAt(600, 300));
}

// A failed set-up has to leave the pointers null, because the release here and the one in TearDown
// both run after it.
TEST_F(Display, SetUpThatFailsLeavesNothing) {
  platform::headless::FailDisplayOpen(true);
  EXPECT_EQ(kt::SetupDisplay(nullptr), 0);
  EXPECT_EQ(kt::BackBuffer, nullptr);
  EXPECT_EQ(kt::PrimarySurface, nullptr);
  kt::ReleaseDisplay();  // safe when nothing exists
}

TEST_F(Display, PaletteEntriesKeepTheStaticColoursUnreserved) {
  std::vector<kt::RgbQuad> in(256);
  // The order is blue, green, red, reserved: entry 100 is 100, 155, 49 and 9. The 9 shows that the
  // reserved byte isn't carried through, as it reads back as 0.
  for (int i = 0; i < 256; ++i) in[i] = kt::RgbQuad{uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x55), 9};
  kt::SetPaletteEntries(in.data(), 0, 256);
  EXPECT_EQ(kt::PaletteEntries[9].flags, 0);
  EXPECT_EQ(kt::PaletteEntries[10].flags, 5);
  EXPECT_EQ(kt::PaletteEntries[245].flags, 5);
  EXPECT_EQ(kt::PaletteEntries[246].flags, 0);
  EXPECT_EQ(kt::PaletteEntries[100].red, 100 ^ 0x55);
  std::vector<kt::RgbQuad> out(4);
  kt::GetPaletteEntries(out.data(), 100, 4);
  EXPECT_EQ(out[0].blue, 100);
  EXPECT_EQ(out[0].green, 155);
  EXPECT_EQ(out[0].reserved, 0);
  // in[0] goes to entry 250, so only in[0] to in[5] fit, and entry 255 takes blue 5 in place of
  // 255.
  kt::SetPaletteEntries(in.data(), 250, 10);  // entries past the table are left out
  EXPECT_EQ(kt::PaletteEntries[255].blue, 5);
}

}  // namespace
