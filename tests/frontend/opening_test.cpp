#include "frontend/opening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/input.h"
#include "engine/music_window.h"
#include "frontend/title.h"
#include "frontend/scene.h"
#include "game/settings.h"
#include "platform/cd_audio.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/window.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"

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

// The opening over a disc whose track 2 lasts 300 ms, with the music window of a fresh program.
class OpeningMusicTest : public OpeningTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(sound.started(), 1);
    track = test::PatternBytes(300 * 8, 2);  // 8000 frames a second, 8-bit mono
    folder.Write("track02.wav", test::WavFile(1, 8000, 8, track));
    MusicMaxVolume = -1;
    MusicVolumeRead = 0;
    ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);
    ASSERT_EQ(MusicDeviceOpen, 1);
    OpeningTest::SetUp();
  }
  void TearDown() override {
    DestroyMusicWindow();
    OpeningTest::TearDown();
  }
  // The game loop until done() or for at most ms milliseconds: a pass of the opening every
  // millisecond, each followed by the window events due. The music volume after each of the fade
  // timer's ticks is kept in fadeVolumes. Answers 1 once the opening has answered 1.
  template <typename Done>
  int LoopUntil(Done done, uint32_t ms) {
    for (uint32_t i = 0; i < ms && !done(); ++i) {
      platform::headless::SetTime(platform::TimeMs() + 1);
      const int answer = RunOpeningMode();
      platform::Event e;
      while (platform::PeekEvent(&e) && platform::GetEvent(&e)) {
        platform::DispatchEvent(e);
        if (e.kind == platform::EventKind::Timer && e.window == MusicWindow) fadeVolumes.push_back(MusicVolume);
      }
      if (answer == 1) return 1;
    }
    platform::headless::UpdateSound();
    return 0;
  }
  int Loop(uint32_t ms) {
    return LoopUntil([] { return false; }, ms);
  }
  test::HeadlessSound sound;
  std::vector<uint8_t> track;
  std::vector<int> fadeVolumes;
};

TEST_F(OpeningMusicTest, LeftAloneTrack2StartsOnceWithTheSequenceAndIsHeard) {
  At(3983);
  EXPECT_TRUE(platform::headless::CdPlayLog().empty());  // the logo is silent
  At(4000);
  At(4020);
  ASSERT_EQ(SceneState.step, 3);
  EXPECT_EQ(platform::headless::CdPlayLog(), std::vector<int>{2});
  EXPECT_EQ(GetMusicNo(), 2);
  // Played to its end and past it: heard from its first sample, not started again.
  Loop(500);
  const std::vector<uint8_t>& heard = platform::headless::SoundDelivered(platform::headless::CdVoiceSerial());
  ASSERT_GT(heard.size(), 64u);
  EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 64, track.begin()));
  EXPECT_FALSE(platform::CdTrackPlaying());
  EXPECT_EQ(platform::headless::CdPlayLog().size(), 1u);
  EXPECT_EQ(MusicPlaying, 1);
  EXPECT_TRUE(platform::headless::CdVolumeLog().empty());
}

TEST_F(OpeningMusicTest, SkippingTheLogoLeavesTheMusicAloneSkippingTheSequenceFadesItOut) {
  Hold(true);
  LoopUntil([] { return SceneState.step == 3; }, 1200);
  Hold(false);
  // The logo faded out; the sequence began with its track, and the button still held at its
  // elapsed 0 faded neither the pictures nor the music.
  ASSERT_EQ(SceneState.step, 3);
  EXPECT_EQ(SceneState.fadeStart, 0u);
  EXPECT_EQ(MusicFadeStep, 0);
  EXPECT_EQ(platform::headless::CdPlayLog(), std::vector<int>{2});
  EXPECT_TRUE(fadeVolumes.empty());
  EXPECT_TRUE(platform::headless::CdVolumeLog().empty());
  Loop(100);
  Hold(true);
  LoopUntil([] { return SceneState.fadeStart != 0; }, 40);
  ASSERT_NE(SceneState.fadeStart, 0u);
  EXPECT_EQ(MusicFadeStep, -2048);
  const uint32_t fadeFrom = platform::TimeMs();
  ASSERT_EQ(Loop(1200), 1);
  EXPECT_GE(platform::TimeMs() - fadeFrom, 1000u);
  // 2048 down on every 10 ms tick, silent on the 32nd; then the timer is gone.
  ASSERT_EQ(fadeVolumes.size(), 32u);
  for (size_t i = 0; i + 1 < fadeVolumes.size(); ++i)
    EXPECT_EQ(fadeVolumes[i], 65535 - 2048 * static_cast<int>(i + 1)) << i;
  EXPECT_EQ(fadeVolumes.back(), 0);
  const std::vector<uint32_t>& volumes = platform::headless::CdVolumeLog();
  // The end of the opening stopped the track, which puts the full volume back, and restored the
  // volume at once.
  ASSERT_EQ(volumes.size(), 34u);
  EXPECT_EQ(volumes[31], 0u);
  EXPECT_EQ(volumes[32], 0xFFFFFFFFu);
  EXPECT_EQ(volumes[33], 0xFFFFFFFFu);
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_EQ(GetMusicNo(), 0);
  EXPECT_FALSE(platform::CdTrackPlaying());
  EXPECT_EQ(MusicVolume, 0xFFFF);
  EXPECT_EQ(SceneState.modeState, 0);
  EXPECT_EQ(LoadedSlots(), 0);
}

TEST_F(OpeningTest, WithoutTrackFilesTheOpeningRunsSilentToItsSkip) {
  ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);
  EXPECT_EQ(MusicDeviceOpen, 0);
  At(4000);
  At(4020);
  EXPECT_EQ(SceneState.step, 3);
  Hold(true);
  At(4100);
  EXPECT_EQ(At(5200), 0);
  EXPECT_EQ(At(5220), 1);
  EXPECT_TRUE(platform::headless::CdPlayLog().empty());
  EXPECT_TRUE(platform::headless::CdVolumeLog().empty());
  EXPECT_EQ(GetMusicNo(), 0);
  DestroyMusicWindow();
}

}  // namespace
}  // namespace kt
