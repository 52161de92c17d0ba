/*
 * Checks the helpers that time a scene's frames, move it through its steps and draw its pictures,
 * by putting set values into the shared SceneState, calling them and reading the results back.
 * Time comes from the headless platform's settable clock, and drawing goes into the fixture's own
 * buffer of 640 x 480 16-bit pixels. The frame rate and step tests need only SceneState and run
 * without the fixture; the others run between SetupDisplay and ReleaseDisplay. SceneState outlives
 * a test, so each one first sets the fields it relies on.
 */
#include "frontend/scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/display.h"
#include "engine/draw_image.h"
#include "engine/window_box.h"
#include "platform/headless/headless.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

// The pictures are freed before the display is released. Brightness is put back to 128, the full
// value, at both ends, since a value left by Drawn would otherwise carry over into later tests.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    SceneState.brightness = 128;
    screen.assign(640 * 480, 0);
  }
  void TearDown() override {
    FreeScenePictures();
    SceneState.brightness = 128;
    ReleaseDisplay();
  }
  // A 4 x 1 picture of palette entry 1 in slot 0.
  void OnePicture(uint16_t colour) {
    ImageRecord& p = SceneState.pictures[0];
    // An earlier call may have left a picture in the slot, so it is freed before AllocImage fills
    // the record again.
    FreeImage(&p);
    AllocImage(4, 1, &p);
    p.width = 4;
    p.height = 1;
    std::memset(p.pixels, 1, 4);
    p.palette[1] = colour;
  }
  uint16_t Drawn(int blend, int tone, uint8_t brightness, uint16_t under = 0) {
    // The fill comes first so that a pixel the draw leaves alone reads back as the colour under
    // it. The picture lies at (10, 10), so index 10 * 640 + 10 is its first pixel.
    std::fill(screen.begin(), screen.end(), under);
    SceneState.brightness = brightness;
    DrawScenePicture(screen.data(), 10, 10, 0, kBlitOpaque, blend, tone);
    return screen[10 * 640 + 10];
  }
  test::TempGameFolder folder;
  std::vector<uint16_t> screen;
};

TEST(SceneFrameRate, PeriodByFramesPerSecond) {
  // The period is 1000 / fps in whole milliseconds: 61 gives 16, 15 gives 66 and 1000 gives 1.
  // Zero and negative rates get the 66 of 15 frames per second.
  const struct {
    int fps, period;
  } cases[] = {{61, 16}, {60, 16}, {15, 66}, {0, 66}, {-5, 66}, {1000, 1}};
  for (const auto& c : cases) {
    SetFrameRate(c.fps);
    EXPECT_EQ(SceneState.framePeriod, c.period) << c.fps;
  }
}

TEST(SceneSteps, AdvanceBelowAtAndWithAThresholdOfZero) {
  SceneState.step = 4;
  SceneState.stepFrames = 7;
  SceneState.stepDone = 1;
  SceneState.elapsed = 999;
  // 999 is one short of the threshold, so the step stays and its frame count goes from 7 to 8. At
  // exactly 1000 the step changes, and the frame count and the done flag start again at 0.
  AdvanceSceneStep(1000, 5);
  EXPECT_EQ(SceneState.step, 4);
  EXPECT_EQ(SceneState.stepFrames, 8);
  EXPECT_EQ(SceneState.stepDone, 1);
  SceneState.elapsed = 1000;
  AdvanceSceneStep(1000, 5);
  EXPECT_EQ(SceneState.step, 5);
  EXPECT_EQ(SceneState.stepFrames, 0);
  EXPECT_EQ(SceneState.stepDone, 0);
  SceneState.elapsed = 0;
  AdvanceSceneStep(0, 9);
  EXPECT_EQ(SceneState.step, 9);
}

TEST_F(SceneTest, PacingRunsOneUpdateOnlyPastTheNextFrameTime) {
  uint32_t next = 5000;
  SceneState.framePeriod = 16;
  SceneState.startTime = 1000;
  platform::headless::SetTime(5000);
  EXPECT_EQ(PaceSceneFrame(&next), 0);
  EXPECT_EQ(next, 5000u);
  platform::headless::SetTime(5001);
  // The new frame time is counted from the clock and not from the old one: 5001 + 16 = 5017.
  // Elapsed is 5001 - 1000 = 4001. With the clock unmoved, the next call finds nothing due.
  EXPECT_EQ(PaceSceneFrame(&next), 1);
  EXPECT_EQ(next, 5017u);
  EXPECT_EQ(SceneState.elapsed, 4001u);
  EXPECT_EQ(PaceSceneFrame(&next), 0);
}

TEST_F(SceneTest, BrightnessScalesTheToneAndBlendFourFadesInsteadOfDarkening) {
  const uint16_t white = MakeColor(255, 255, 255), grey = MakeColor(96, 160, 64);
  OnePicture(white);
  // Brightness 64 at tone 128 draws like tone 64 at full brightness.
  EXPECT_EQ(Drawn(0, 128, 64), Drawn(0, 64, 128));
  EXPECT_NE(Drawn(0, 64, 128), white);
  // Blend 4: opaque at 128 / 128, nothing at brightness 0, half and half at tone 64.
  EXPECT_EQ(Drawn(4, 128, 128, grey), white);
  EXPECT_EQ(Drawn(4, 200, 128, grey), white);  // above 128 still opaque
  EXPECT_EQ(Drawn(4, 128, 0, grey), grey);
  std::vector<uint16_t> half(640 * 480, grey);
  DrawImageAlphaToScreen(half.data(), 10, 10, &SceneState.pictures[0], 0, 0, 4, 1, kBlitOpaque, 16);
  EXPECT_EQ(Drawn(4, 64, 128, grey), half[10 * 640 + 10]);
  EXPECT_NE(half[10 * 640 + 10], grey);
  EXPECT_NE(half[10 * 640 + 10], white);
}

TEST_F(SceneTest, GreyAndInvertedDrawLeavesThePaletteAsItWas) {
  OnePicture(MakeColor(248, 0, 0));
  ImageRecord& p = SceneState.pictures[0];
  std::vector<uint16_t> before(p.palette, p.palette + 256);
  uint16_t grey[256], inverted[256];
  // The expected colour is built in the same order as the draw, grey first and then inverted. The
  // draw has to work on a copy, as the picture's own palette is compared afterwards.
  MakeGreyPalette(grey, p.palette, 0);
  MakeInvertedPalette(inverted, grey);
  DrawScenePictureRect(screen.data(), 20, 30, 0, 0, 4, 1, 0, kBlitOpaque, 0, 128, 0, 1);
  EXPECT_EQ(screen[30 * 640 + 20], inverted[1]);
  EXPECT_NE(inverted[1], before[1]);
  EXPECT_EQ(std::vector<uint16_t>(p.palette, p.palette + 256), before);
}

TEST_F(SceneTest, ClearsAndFramesStayInsideTheirPictures) {
  std::fill(screen.begin(), screen.end(), 0x1234);
  ClearScreenRect(screen.data(), 0, 0, -1, 10);
  EXPECT_EQ(screen[0], 0x1234);
  ClearScreenRect(screen.data(), 600, 470, 100, 100);  // cut at the screen's edge
  EXPECT_EQ(screen[479 * 640 + 639], 0);
  EXPECT_EQ(screen[469 * 640 + 639], 0x1234);
  ClearScreenRect(screen.data(), 0, 0, 640, 480);
  EXPECT_EQ(screen[320 * 640 + 200], 0);
  // A frame beyond a small picture, and slots out of range, draw nothing.
  OnePicture(MakeColor(255, 255, 255));
  SetScenePictureParams(0, 0, 4, 1);
  DrawScenePictureFrame(screen.data(), 0, 0, 0, kBlitOpaque, 0, 128, 3);
  DrawScenePictureFrame(screen.data(), 0, 0, 0, kBlitOpaque, 0, 128, -1);
  DrawScenePicture(screen.data(), 0, 0, 64, kBlitOpaque, 0, 128);
  DrawScenePicture(screen.data(), 0, 0, -1, kBlitOpaque, 0, 128);
  // The source rectangle starts at x 160 and asks for 640 x 480 from a picture of 4 x 1, so none
  // of it lies inside the picture.
  DrawScenePictureRect(screen.data(), 0, 0, 160, 0, 640, 480, 0, kBlitOpaque, 0, 128, 32, 0);
  EXPECT_EQ(screen[0], 0);
  FreeScenePictures();
  FreeScenePictures();  // slots never loaded or already freed
  EXPECT_EQ(SceneState.pictures[0].pixels, nullptr);
}

}  // namespace
}  // namespace kt
