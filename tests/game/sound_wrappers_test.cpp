/*
 * Drives the game's music, sound effect channels, voices and fades on a headless sound device and
 * checks what reaches its buffers. Setup writes small pattern WAV files into a temporary game
 * folder and resets the shared BgmState, SeChannelFades and switches, since these are globals that
 * outlast a test. Tests step sound time with Advance and fades with UpdateSoundFades, so the two
 * move separately. Music is identified by comparing delivered bytes with the tracks' patterns, and
 * a restart by a changed buffer serial.
 */
#include "game/sound_wrappers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sound.h"
#include "engine/stream.h"
#include "game/settings.h"
#include "platform/headless/headless.h"
#include "platform/sound.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"

namespace kt {
namespace {

using test::PatternBytes;
using test::WavFile;

// 8000 frames a second, 8-bit mono: 8 bytes a millisecond.
constexpr uint32_t kBytesPerMs = 8;

// Music piece t holds 8000 + 100 t bytes, so the open file tells the track.
uint32_t TrackBytes(int track) { return 8000 + 100 * static_cast<uint32_t>(track); }

class SoundWrappersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the framework skip the test body, so no test runs without a
    // started device.
    ASSERT_EQ(sound.started(), 1);
    BgmState = {-1, -1, {0, 0, 0}};
    for (VolumeFade& f : SeChannelFades) f = {};
    SettingsBlock.MusicSwitch = 1;
    SettingsBlock.VoiceSwitch = 1;
    for (int t : {3, 4, 5, 6, 7}) {
      char name[32];
      std::snprintf(name, sizeof name, "BGM/BGM%02d.wav", t);
      folder.Write(name, WavFile(1, 8000, 8, PatternBytes(TrackBytes(t), t)));
    }
    folder.Write("WAV/long.wav", WavFile(1, 8000, 8, PatternBytes(16000, 1)));  // 2 s
    folder.Write("WAV/short.wav", WavFile(1, 8000, 8, PatternBytes(800, 2)));   // 100 ms
    unsetenv("KT_CDROM");
  }
  void TearDown() override {
    // Runs before the members are destroyed, so the stream stops while the sound device and the
    // folder still exist.
    StopBgm();
    unsetenv("KT_CDROM");
  }
  static void Advance(uint32_t ms) { test::HeadlessSound::Advance(ms); }

  // The music track whose data the stream plays, -1 for none.
  static int PlayingTrack() {
    if (!IsBufferPlaying(StreamPlayer.buffer)) return -1;
    const auto& heard = platform::headless::SoundDelivered(StreamSerial());
    // Too little delivered to tell; 0 means playing but not identified, as against -1 for silence.
    if (heard.size() < 16) return 0;
    // Each track file was written with its number as the pattern's second argument, so the first
    // 16 delivered bytes are compared with each candidate.
    for (int t : {3, 4, 5, 6, 7})
      if (std::equal(heard.begin(), heard.begin() + 16, PatternBytes(TrackBytes(t), t).begin())) return t;
    return 0;
  }
  static uint32_t StreamSerial() {
    return StreamPlayer.buffer ? platform::headless::SoundBufferSerial(StreamPlayer.buffer) : 0;
  }
  static int SlotVolume(int slot) {
    // Starts at 1, above the top volume of 0, so a call that sets nothing cannot pass for a real
    // reading.
    int v = 1;
    GetBufferVolume(SoundSlots[slot], &v);
    return v;
  }

  test::TempGameFolder folder;
  test::HeadlessSound sound;
};

TEST_F(SoundWrappersTest, VolumesConvertToHundredthsOfADecibel) {
  EXPECT_EQ(SoundVolumeToMb(0), -10000);
  // The result fits a straight line from -10000 to 0: -10000 * 127 / 255 is -4980.39, cut to
  // -4980.
  EXPECT_EQ(SoundVolumeToMb(128), -4980);
  EXPECT_EQ(SoundVolumeToMb(255), 0);
  EXPECT_EQ(SoundVolumeToMb(-20), -10000);
  EXPECT_EQ(SoundVolumeToMb(300), 0);
  // The same on a channel's slot and on the stream.
  ASSERT_EQ(PlaySeChannel(2, "long", 1), 2);
  for (int v : {0, 128, 255}) {
    FadeSeChannel(2, v, 1);
    UpdateSoundFades();
    EXPECT_EQ(SlotVolume(2), SoundVolumeToMb(v)) << v;
  }
  PlayBgm(5, 1, 128, 0);
  int mb = 1;
  ASSERT_EQ(GetBufferVolume(StreamPlayer.buffer, &mb), 1);
  EXPECT_EQ(mb, -4980);
}

TEST_F(SoundWrappersTest, PlayBgmFollowsItsModesAndTheMusicSwitch) {
  // One call and the state expected after it. The fields from number to mode serve 'P' only;
  // restarted tells whether the stream must have a new buffer.
  struct Step {
    char call;  // P play, S stop, 0 / 1 the music switch
    int number, loop, volume, mode;
    int current, remembered, track, volumeAfter;
    bool restarted;
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"the same track again changes nothing, not even the volume",
       {{'P', 5, 1, 240, 0, 5, -1, 5, 240, true}, {'P', 5, 1, 200, 0, 5, -1, 5, 240, false}}},
      {"after a stop mode 2 plays nothing",
       {{'P', 3, 1, 240, 1, 3, 3, 3, 240, true},
        {'S', 0, 0, 0, 0, -1, 3, -1, 240, false},
        {'P', 4, 1, 240, 2, -1, 3, -1, 240, false}}},
      {"mode 2 while another track plays switches back",
       {{'P', 3, 1, 240, 1, 3, 3, 3, 240, true},
        {'P', 4, 1, 200, 0, 4, 3, 4, 200, true},
        {'P', 9, 1, 230, 2, 3, 3, 3, 230, true}}},
      {"mode 2 of the track that plays changes nothing",
       {{'P', 3, 1, 240, 1, 3, 3, 3, 240, true}, {'P', 6, 1, 100, 2, 3, 3, 3, 240, false}}},
      {"mode 0 neither remembers nor replays",
       {{'P', 3, 1, 240, 1, 3, 3, 3, 240, true}, {'P', 7, 0, 240, 0, 7, 3, 7, 240, true}}},
      {"with music off mode 1 only remembers; switched on, mode 2 plays it",
       {{'P', 4, 1, 240, 0, 4, -1, 4, 240, true},
        {'0', 0, 0, 0, 0, 4, -1, 4, 240, false},
        {'P', 6, 1, 240, 1, 4, 6, 4, 240, false},
        {'P', 5, 1, 240, 0, 4, 6, 4, 240, false},
        {'1', 0, 0, 0, 0, 4, 6, 4, 240, false},
        {'P', 0, 1, 240, 2, 6, 6, 6, 240, true}}},
      {"with music off and none current nothing plays",
       {{'0', 0, 0, 0, 0, -1, -1, -1, 255, false}, {'P', 6, 1, 240, 1, -1, 6, -1, 255, false}}},
      {"a track without its file is current and silent", {{'P', 42, 1, 240, 0, 42, -1, -1, 240, false}}},
  };
  // Mode 1 plays and remembers, mode 2 goes by the remembered track and ignores the number: the
  // step {'P', 9, 1, 230, 2} returns to track 3 at volume 230.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one device, so each starts from silence at volume 255 with nothing
    // remembered. The 255 is what the case with music off and none current expects to find
    // unchanged.
    StopBgm();
    SetStreamVolume(255);
    BgmState = {-1, -1, {0, 0, 0}};
    SettingsBlock.MusicSwitch = 1;
    for (size_t k = 0; k < c.steps.size(); ++k) {
      const Step& s = c.steps[k];
      SCOPED_TRACE(k);
      const uint32_t serial = StreamSerial();
      switch (s.call) {
        case 'P': PlayBgm(s.number, s.loop, s.volume, s.mode); break;
        case 'S': StopBgm(); break;
        default: SettingsBlock.MusicSwitch = s.call == '1'; break;
      }
      // 5 ms deliver 40 bytes, enough for the 16 that PlayingTrack compares.
      Advance(5);
      EXPECT_EQ(BgmState.current, s.current);
      EXPECT_EQ(BgmState.remembered, s.remembered);
      EXPECT_EQ(PlayingTrack(), s.track);
      EXPECT_EQ(GetStreamVolume(), s.volumeAfter);
      if (s.track != -1) {
        EXPECT_EQ(StreamSerial() != serial, s.restarted);
      }
    }
  }
}

TEST_F(SoundWrappersTest, TheLoopFlagReachesTheStream) {
  PlayBgm(5, 1, 240, 0);
  EXPECT_TRUE(platform::SoundBufferLooping(StreamPlayer.buffer));
  PlayBgm(6, 0, 240, 0);
  EXPECT_FALSE(platform::SoundBufferLooping(StreamPlayer.buffer));
  // Track 6 holds 8600 bytes, or 1075 ms at 8 bytes a millisecond; the extra 50 ms carry the clock
  // past its end.
  Advance(1000 + 100 * 6 / 8 + 50);
  EXPECT_EQ(PlayingTrack(), -1);  // played once
}

TEST_F(SoundWrappersTest, TheMusicFadeStepsOnceAnUpdateAndLandsOnItsTarget) {
  PlayBgm(5, 1, 240, 0);
  FadeBgm(100, 3);
  EXPECT_EQ(GetBgmFadeCount(), 3);
  std::vector<int> volumes, counts;
  for (int k = 0; k < 4; ++k) {
    UpdateSoundFades();
    volumes.push_back(GetStreamVolume());
    counts.push_back(GetBgmFadeCount());
    int mb = 1;
    GetBufferVolume(StreamPlayer.buffer, &mb);
    EXPECT_EQ(mb, SoundVolumeToMb(GetStreamVolume()));
  }
  // From 240 to 100 is 140: a third, 46.67, is cut to 46 and gives 194. The later steps are 47
  // each, so the fade ends exactly on 100; a fixed 46 would stop at 102.
  EXPECT_EQ(volumes, (std::vector<int>{194, 147, 100, 100}));
  EXPECT_EQ(counts, (std::vector<int>{2, 1, 0, 0}));

  PlayBgm(6, 1, 240, 0);
  FadeBgm(0, 30);
  for (int k = 1; k <= 30; ++k) {
    UpdateSoundFades();
    ASSERT_EQ(GetStreamVolume(), 240 - 8 * k) << k;
    ASSERT_EQ(GetBgmFadeCount(), 30 - k) << k;
  }
  EXPECT_EQ(BgmState.fade.volume, 0);

  // No steps: the target at once. A fade to the volume it has ends at the next update.
  FadeBgm(50, 0);
  UpdateSoundFades();
  EXPECT_EQ(GetStreamVolume(), 50);
  FadeBgm(50, 5);
  EXPECT_EQ(GetBgmFadeCount(), 5);
  UpdateSoundFades();
  EXPECT_EQ(GetBgmFadeCount(), 0);
  EXPECT_EQ(GetStreamVolume(), 50);
}

TEST_F(SoundWrappersTest, ChannelsFadeOnTheirSlots) {
  ASSERT_EQ(PlaySeChannel(3, "long", 0), 3);
  EXPECT_EQ(SeChannelFades[3].volume, 255);
  EXPECT_EQ(SeChannelFades[3].target, 255);
  // Slot volumes are hundredths of a decibel, so 0 is full volume, not silence.
  EXPECT_EQ(SlotVolume(3), 0);
  ASSERT_EQ(PlaySeChannel(9, "long", 0), 9);
  FadeSeChannel(3, 0, 4);
  FadeSeChannel(9, 128, 2);
  std::vector<int> three, nine;
  for (int k = 0; k < 5; ++k) {
    UpdateSoundFades();
    three.push_back(SeChannelFades[3].volume);
    nine.push_back(SeChannelFades[9].volume);
    EXPECT_EQ(SlotVolume(3), SoundVolumeToMb(SeChannelFades[3].volume));
    EXPECT_EQ(SlotVolume(9), SoundVolumeToMb(SeChannelFades[9].volume));
  }
  // 255 / 4 is cut to 63, giving 192, and the remaining steps are 64 each. Channel 9 gets to 128
  // in two, 63 and 64, then holds.
  EXPECT_EQ(three, (std::vector<int>{192, 128, 64, 0, 0}));
  EXPECT_EQ(nine, (std::vector<int>{192, 128, 128, 128, 128}));
  EXPECT_EQ(GetSeFadeCount(3), 0);
  // Playing again starts at full volume without a fade.
  ASSERT_EQ(PlaySeChannel(3, "short", 0), 3);
  EXPECT_EQ(SeChannelFades[3].volume, 255);
  EXPECT_EQ(SlotVolume(3), 0);
}

TEST_F(SoundWrappersTest, PlaySeTakesTheFirstIdleChannelOrChannelZero) {
  for (int c = 0; c < 5; ++c) EXPECT_EQ(PlaySe("long"), c);
  EXPECT_EQ(PlaySe("long"), 5);
  // Channels 6 to 15 are filled by number; only channel 7 gets the 100 ms clip, so it can fall
  // idle before the long ones.
  for (int c = 6; c < 16; ++c) ASSERT_EQ(PlaySeChannel(c, c == 7 ? "short" : "long", 0), c);
  for (int c = 0; c < 16; ++c) ASSERT_EQ(IsSeChannelPlaying(c), 1) << c;
  EXPECT_EQ(PlaySe("short"), 0);  // all busy: channel 0's sound is replaced
  EXPECT_EQ(IsSeChannelPlaying(0), 1);
  Advance(150);  // the short ones on 0 and 7 have ended; channel 0 no longer holds the long one
  EXPECT_EQ(IsSeChannelPlaying(0), 0);
  EXPECT_EQ(IsSeChannelPlaying(7), 0);
  EXPECT_EQ(PlaySe("long"), 0);
  EXPECT_EQ(PlaySe("long"), 7);
  StopSeChannel(12);
  // Stopping empties the slot, so the channel counts as idle at once.
  EXPECT_EQ(SoundSlots[12], nullptr);
  EXPECT_EQ(IsSeChannelPlaying(12), 0);
  EXPECT_EQ(PlaySe("long"), 12);
}

TEST_F(SoundWrappersTest, ChannelsOutsideTheSixteenAndOverlongNamesAreRefused) {
  // A refused call must not create a buffer either; the count is compared again below.
  const uint32_t created = platform::headless::SoundBuffersCreated();
  for (int c : {-1, 16, 255, -100000, 100000}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(PlaySeChannel(c, "long", 0), -1);
    FadeSeChannel(c, 0, 10);
    EXPECT_EQ(GetSeFadeCount(c), 0);
    EXPECT_EQ(IsSeChannelPlaying(c), 0);
    StopSeChannel(c);
    EXPECT_EQ(PlayVoice(c, "cv", "vo001"), 0);
  }
  EXPECT_EQ(PlaySeChannel(1, std::string(300, 'a').c_str(), 0), -1);
  EXPECT_EQ(PlaySeChannel(1, nullptr, 0), -1);
  EXPECT_EQ(platform::headless::SoundBuffersCreated(), created);
  for (const VolumeFade& f : SeChannelFades) EXPECT_EQ(f.steps, 0);
  // The longest name a host file can have still fits.
  const std::string longest(251, 'b');
  // 251 characters and the 4 of .wav make 255, the usual limit for a file name.
  folder.Write("WAV/" + longest + ".wav", WavFile(1, 8000, 8, PatternBytes(80, 3)));
  EXPECT_EQ(PlaySeChannel(1, longest.c_str(), 0), 1);
  EXPECT_EQ(IsSeChannelPlaying(1), 1);
}

TEST_F(SoundWrappersTest, VoicesComeFromTheDiscRootsWhileTheSwitchIsOn) {
  const std::vector<uint8_t> clip = PatternBytes(4000, 77);
  // The first root has a cv folder without vo001, the second has the folder in capitals. The
  // search must therefore go on past the first root and ignore case in the folder name.
  folder.Write("discB/CV/vo001.wav", WavFile(1, 8000, 8, clip));
  folder.Write("discA/cv/vo002.wav", WavFile(1, 8000, 8, PatternBytes(4000, 78)));
  const std::string roots = folder.path() + "/discA:" + folder.path() + "/discB";

  EXPECT_EQ(PlayVoice(0, "cv", "vo001"), 0);  // no disc
  EXPECT_EQ(SoundSlots[0], nullptr);
  setenv("KT_CDROM", roots.c_str(), 1);
  SettingsBlock.VoiceSwitch = 0;
  EXPECT_EQ(PlayVoice(0, "cv", "vo001"), 0);
  EXPECT_EQ(SoundSlots[0], nullptr);
  SettingsBlock.VoiceSwitch = 1;
  EXPECT_EQ(PlayVoice(0, "cv", "vo003"), 0);  // on no disc
  EXPECT_EQ(SoundSlots[0], nullptr);

  ASSERT_EQ(PlaySeChannel(0, "long", 0), 0);
  // A sound and a running fade are left on channel 0 so that the voice has something to replace
  // and a fade to clear.
  FadeSeChannel(0, 10, 5);
  EXPECT_EQ(PlayVoice(0, "cv", "vo001"), 1);  // only on the second root
  EXPECT_EQ(IsSeChannelPlaying(0), 1);
  EXPECT_FALSE(platform::SoundBufferLooping(SoundSlots[0]));
  EXPECT_EQ(SeChannelFades[0].volume, 255);
  EXPECT_EQ(SeChannelFades[0].steps, 0);
  EXPECT_EQ(SlotVolume(0), 0);
  Advance(100);
  const auto& heard = platform::headless::SoundDelivered(platform::headless::SoundBufferSerial(SoundSlots[0]));
  // 100 ms at 8 bytes are 800; the assertion also guards the comparison below from reading past
  // the delivered data.
  ASSERT_GE(heard.size(), 100 * kBytesPerMs);
  EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 100 * kBytesPerMs, clip.begin()));
  Advance(500);
  EXPECT_EQ(IsSeChannelPlaying(0), 0);  // half a second of clip, played once
}

}  // namespace
}  // namespace kt
