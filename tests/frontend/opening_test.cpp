#include "frontend/opening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/input.h"
#include "frontend/frontend.h"
#include "frontend/scene.h"
#include "game/settings.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

// A picture of w x h in two halves, left index 1 and right index 2.
test::Bytes Halves(int w, int h, test::Rgb left, test::Rgb right) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = x < w / 2 ? 1 : 2;
  return test::MakeBmp8(w, h, px, {{0, 0, 0}, left, right});
}

class OpeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::PackWriter pack;
    pack.AddEntry("vrx1.bmp", Halves(640, 480, {250, 120, 40}, {40, 120, 250}));
    pack.AddEntry("open16a.bmp", Halves(640, 480, {200, 200, 60}, {60, 200, 200}));
    pack.AddEntry("open03b.bmp", Halves(320, 200, {220, 60, 60}, {60, 220, 60}));  // smaller than cut
    folder.Write("grpdata.pac", pack.Build());
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    ASSERT_EQ(InitInput(3), 1);
    SettingsBlock.KeyMode = 3;
    SettingsBlock.KeyConfig = 0;
    ResetFrontEndScenes();
    platform::headless::SetTime(100000);
    ASSERT_EQ(RunOpeningMode(), 0);  // the set-up
    At(17);                          // step 0: the logo loaded, the clock restarted
    ASSERT_EQ(SceneState.step, 1);
  }
  void TearDown() override {
    ResetFrontEndScenes();
    platform::headless::Input() = {};
    ShutdownInput();
    ReleaseDisplay();
  }
  // One pass at elapsed ms of the scene clock (an update when the frame is due): its answer.
  int At(uint32_t ms) {
    platform::headless::SetTime(SceneState.startTime + ms);
    return RunOpeningMode();
  }
  // The timeline's updates 17 ms apart, as paced, without drawing: the elapsed time at which it
  // answers 1, 0 when it has not by end.
  static uint32_t RunUntilEnd(uint32_t end) {
    for (uint32_t t = SceneState.elapsed + 17; t < end; t += 17) {
      SceneState.elapsed = t;
      if (UpdateOpening() == 1) return t;
    }
    return 0;
  }
  void Hold(bool down) { platform::headless::Input().keys[platform::scan::Return] = down ? 0x80 : 0; }
  static int LoadedSlots() {
    int n = 0;
    for (const ImageRecord& p : SceneState.pictures) n += p.pixels != nullptr;
    return n;
  }
  std::vector<uint16_t> screen = std::vector<uint16_t>(640 * 480);
  test::TempGameFolder folder;
};

TEST_F(OpeningTest, LeftAloneTheLogoLastsFourSecondsAndTheSequence102) {
  EXPECT_EQ(LoadedSlots(), 1);
  EXPECT_EQ(At(3983), 0);
  EXPECT_EQ(SceneState.step, 1);
  EXPECT_EQ(At(4000), 0);
  EXPECT_EQ(SceneState.step, 2);
  const uint32_t before = SceneState.startTime;
  EXPECT_EQ(At(4020), 0);  // step 2's work: the clock restarted, the sequence's pictures loaded
  EXPECT_EQ(SceneState.step, 3);
  EXPECT_GT(SceneState.startTime, before);
  EXPECT_EQ(SceneState.elapsed, 0u);
  EXPECT_EQ(SceneState.brightness, 128);
  const uint32_t end = RunUntilEnd(110000);
  EXPECT_GT(end, 102000u);
  EXPECT_LE(end, 102000u + 2 * 17);  // step 26 follows on the next update
  EXPECT_EQ(LoadedSlots(), 0);
  EXPECT_EQ(SceneState.step, 0);
}

TEST_F(OpeningTest, AHeldButtonFadesTheLogoThenTheSequenceAndEndsTheOpening) {
  Hold(true);
  At(500);
  EXPECT_EQ(SceneState.fadeStart, 500u);
  At(1000);
  EXPECT_EQ(SceneState.brightness, 64);
  EXPECT_EQ(At(1500), 0);
  EXPECT_EQ(SceneState.brightness, 0);
  EXPECT_EQ(SceneState.step, 2);  // the logo cut short; the opening goes on
  EXPECT_EQ(At(1520), 0);         // the clock restarts: a press at elapsed 0 starts no fade
  EXPECT_EQ(SceneState.step, 3);
  EXPECT_EQ(SceneState.fadeStart, 0u);
  EXPECT_EQ(SceneState.brightness, 128);
  At(100);
  EXPECT_EQ(SceneState.fadeStart, 100u);
  Hold(false);
  At(300);
  Hold(true);
  At(600);  // a second press does not restart the fade
  EXPECT_EQ(SceneState.fadeStart, 100u);
  EXPECT_EQ(SceneState.brightness, 64);
  EXPECT_EQ(At(1100), 0);  // faded out: the timeline freed
  EXPECT_EQ(LoadedSlots(), 0);
  EXPECT_EQ(SceneState.step, 0);
  EXPECT_EQ(At(1120), 1);
  EXPECT_EQ(SceneState.modeState, 0);
}

TEST_F(OpeningTest, TheLeftMouseButtonInsideTheScreenSkipsToo) {
  platform::headless::Input().mouseX = 100;
  platform::headless::Input().mouseY = 100;
  platform::headless::Input().mouseLeft = true;
  platform::headless::Input().vk[platform::vk::LButton] = 0x80;
  At(200);
  EXPECT_EQ(SceneState.fadeStart, 200u);
}

// The renderer on stored pictures: the logo's halves sliding together at 500 ms, step 17's bars
// and a half-done skip of step 17.
TEST_F(OpeningTest, RendererProbes) {
  const std::string dir = std::string(KT_SOURCE_DIR) + "/tests/frontend/";
  auto check = [&](const char* name) {
    return test::MatchesStoredPicture(test::PictureFrom16(screen.data(), 640, 640, 480), dir + name,
                                      std::string(KT_BINARY_DIR) + "/actual_" + name);
  };
  SceneState.modeState = 1;
  SceneState.step = 1;
  SceneState.elapsed = 500;
  SceneState.brightness = 128;
  DrawOpening(screen.data());
  EXPECT_TRUE(check("opening_logo_500.png"));
  LoadScenePicture("open16a.bmp", 39);
  SceneState.step = 17;
  SceneState.elapsed = 68900;  // d = 80: bars of 160 above and below
  DrawOpening(screen.data());
  EXPECT_EQ(screen[159 * 640 + 10], 0);
  EXPECT_NE(screen[160 * 640 + 10], 0);
  EXPECT_NE(screen[319 * 640 + 10], 0);
  EXPECT_EQ(screen[320 * 640 + 10], 0);
  EXPECT_TRUE(check("opening_bars.png"));
  SceneState.brightness = 64;
  DrawOpening(screen.data());
  EXPECT_TRUE(check("opening_bars_half_skip.png"));
  // Step 5 cuts 640 wide from x 160 - j of a picture narrower than the cut: nothing outside it.
  LoadScenePicture("open03b.bmp", 9);
  SceneState.brightness = 128;
  SceneState.step = 5;
  SceneState.elapsed = 17000;  // the cut from x 135
  std::fill(screen.begin(), screen.end(), 0);
  DrawOpening(screen.data());
  EXPECT_NE(screen[100 * 640 + 100], 0);
  EXPECT_EQ(screen[100 * 640 + 200], 0);
  EXPECT_EQ(screen[300 * 640 + 100], 0);
}

}  // namespace
}  // namespace kt
