// The music window in the whole game on the sample data: the disc read at start, track 2 heard,
// its fade stepped by the window's timer through the game's own message loop, and the window gone
// at the end with the CD volume full.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/music_window.h"
#include "platform/cd_audio.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"

namespace kt {
namespace {

TEST_F(SampleGame, TheSampleDiscsTrackPlaysAndFadesThroughTheGamesLoop) {
  int deviceOpen = -1, tracks = -1, volumeLater = -1, stepLater = -1;
  uint32_t start = 0, serial = 0;
  log.onStep = [&](const std::string& step) {
    if (step == "SetupGameFonts") {  // the step after the music window's creation
      deviceOpen = MusicDeviceOpen;
      tracks = CdTrackCount;
      PlayMusic(2, 0);
      FadeMusic(30, 0);
      start = platform::TimeMs();
    } else if (start && volumeLater < 0 && platform::TimeMs() - start >= 500) {
      volumeLater = MusicVolume;
      stepLater = MusicFadeStep;
      serial = platform::headless::CdVoiceSerial();
    }
  };
  EXPECT_EQ(Play("at 900 close\n"), 0);
  EXPECT_EQ(deviceOpen, 1);
  EXPECT_EQ(tracks, 2);  // track 1 is the data track
  EXPECT_EQ(volumeLater, 0);
  EXPECT_EQ(stepLater, 0);
  const std::vector<uint32_t>& volumes = platform::headless::CdVolumeLog();
  EXPECT_NE(std::find(volumes.begin(), volumes.end(), 63487u | 63487u << 16), volumes.end());
  EXPECT_NE(std::find(volumes.begin(), volumes.end(), 0u), volumes.end());
  // The mixer was given the track's own samples from its first.
  const std::vector<uint8_t> track = ReadBytes(Game("track02.wav"));
  const std::vector<uint8_t>& heard = platform::headless::SoundDelivered(serial);
  ASSERT_GT(heard.size(), 64u);
  EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 64, track.begin() + 44));
  // The end of the game destroyed the window and left the volume full.
  EXPECT_EQ(MusicWindow, nullptr);
  EXPECT_FALSE(platform::CdTrackPlaying());
  uint32_t v = 0;
  ASSERT_TRUE(platform::GetCdVolume(&v));
  EXPECT_EQ(v, platform::kCdFullVolume);
}

}  // namespace
}  // namespace kt
