/*
 * Checks music played from track files, and the hidden windows that are told about it, on a
 * headless platform with a virtual clock. Recorder is the procedure of the window class and stores
 * each message in g_heard; a play that was given a window reports its end there as a CdNotify
 * event, which comes in through the event loop that RunLoop turns. The first fixture covers
 * making, messaging and destroying such windows. The second plays short WAV files from a temporary
 * folder and reads the delivered sound back from the headless device.
 */
#include "platform/cd_audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"

namespace {

using platform::Event;
using platform::EventKind;
using platform::UserMessage;
using kt::test::PatternBytes;
using kt::test::RiffFile;
using kt::test::WavFile;
using kt::test::WavFormatBody;

struct Heard {
  void* window;
  EventKind message;
  uint32_t wParam;
  intptr_t lParam;
};
std::vector<Heard> g_heard;
intptr_t g_createAnswer = 0;

intptr_t Recorder(void* window, EventKind message, uint32_t wParam, intptr_t lParam) {
  g_heard.push_back({window, message, wParam, lParam});
  // An answer of -1 to Create refuses the window. 42 answers everything else, so a test can tell
  // that SendWindowMessage hands back the procedure's own result and not a default 0.
  return message == EventKind::Create ? g_createAnswer : 42;
}

// Takes and dispatches whatever the loop has for ms milliseconds of the virtual clock.
void RunLoop(uint32_t ms) {
  uint32_t end = platform::TimeMs() + ms;
  Event e;
  // The signed difference finds the end even if the millisecond counter wraps: with end at 0x10
  // and the time at 0xFFFFFFF5 it is -27, so the loop goes on.
  while (static_cast<int32_t>(platform::TimeMs() - end) < 0) {
    if (platform::PeekEvent(&e) && platform::GetEvent(&e)) platform::DispatchEvent(e);
  }
}

std::vector<Heard> HeardOf(EventKind kind) {
  std::vector<Heard> out;
  for (const Heard& h : g_heard)
    if (h.message == kind) out.push_back(h);
  return out;
}

class HiddenWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heard.clear();
    g_createAnswer = 0;
    ASSERT_TRUE(platform::RegisterWindowClass("MUSIC", Recorder));
  }
  kt::test::TempGameFolder folder;
};

TEST_F(HiddenWindows, HearCreateAndSentMessagesAtOnce) {
  EXPECT_EQ(platform::CreateHiddenWindow("nothing", nullptr), nullptr);
  void* w = platform::CreateHiddenWindow("music", nullptr);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].message, EventKind::Create);
  EXPECT_EQ(platform::SendWindowMessage(w, UserMessage(2), 1, 77), 42);
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[1].message, UserMessage(2));
  EXPECT_EQ(g_heard[1].wParam, 1u);
  EXPECT_EQ(g_heard[1].lParam, 77);
  EXPECT_FALSE(platform::MainWindowExists());  // never shown, not the main window

  EXPECT_FALSE(platform::UnregisterWindowClass("MUSIC"));  // a window of it exists
  ASSERT_TRUE(platform::DestroyHiddenWindow(w));
  EXPECT_EQ(g_heard.back().message, EventKind::Destroy);
  EXPECT_FALSE(platform::HiddenWindowExists(w));
  EXPECT_EQ(platform::SendWindowMessage(w, UserMessage(0), 0, 0), 0);
  EXPECT_FALSE(platform::DestroyHiddenWindow(w));
  EXPECT_TRUE(platform::UnregisterWindowClass("music"));
  EXPECT_FALSE(platform::UnregisterWindowClass("music"));
  EXPECT_EQ(platform::CreateHiddenWindow("MUSIC", nullptr), nullptr);
}

TEST_F(HiddenWindows, ARefusedCreateMakesNoWindow) {
  g_createAnswer = -1;
  EXPECT_EQ(platform::CreateHiddenWindow("MUSIC", nullptr), nullptr);
  ASSERT_EQ(g_heard.size(), 1u);  // Create only, no Destroy
  // This succeeds only if the refused window is really gone, since a class that still has a window
  // cannot be unregistered.
  EXPECT_TRUE(platform::UnregisterWindowClass("MUSIC"));
}

TEST_F(HiddenWindows, TimerEventsGoToTheirWindowsProcedureAndEndWithIt) {
  ASSERT_TRUE(platform::CreateMainWindow("t", 640, 480));
  void* w = platform::CreateHiddenWindow("MUSIC", nullptr);
  ASSERT_NE(w, nullptr);
  platform::SetWindowTimer(w, 0, 0);  // raised to 10 ms
  platform::SetTimer(0, 10);          // the main window's timer of the same id
  // Ticks at 10, 20 and so on up to 90 fit into 95 ms, which makes nine. The main window's timer
  // has the same id and period, so if its events reached Recorder as well there would be 18.
  RunLoop(95);
  std::vector<Heard> ticks = HeardOf(EventKind::Timer);
  EXPECT_EQ(ticks.size(), 9u);
  for (const Heard& h : ticks) {
    EXPECT_EQ(h.window, w);
    EXPECT_EQ(h.wParam, 0u);
  }
  platform::KillTimer(0);
  // A tick still queued goes with the window; its timer too.
  platform::PostWindowEvent(w, EventKind::CdNotify, 1, 1);
  ASSERT_TRUE(platform::DestroyHiddenWindow(w));
  // Cleared after the destroy, because the Destroy message is itself heard. In the 50 ms that
  // follow, a surviving timer would tick five times and the posted CdNotify would show up too.
  g_heard.clear();
  RunLoop(50);
  EXPECT_TRUE(g_heard.empty());
  platform::DestroyMainWindow();
}

// 8000 frames a second, 8-bit mono: 8 bytes a millisecond.
std::vector<uint8_t> Track(size_t bytes, uint32_t seed) { return WavFile(1, 8000, 8, PatternBytes(bytes, seed)); }

// Opens the sound device and a window for the notices, but leaves opening the CD device to each
// test, because the track files have to be in the folder before that.
class CdAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::ResetSound();
    ASSERT_TRUE(platform::OpenSoundDevice());
    g_heard.clear();
    g_createAnswer = 0;
    ASSERT_TRUE(platform::RegisterWindowClass("MUSIC", Recorder));
    window = platform::CreateHiddenWindow("MUSIC", nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    platform::CloseCdDevice();
    platform::CloseSoundDevice();
    platform::headless::ResetSound();
  }
  kt::test::TempGameFolder folder;
  void* window = nullptr;
};

TEST_F(CdAudio, NoTrackFileNoDevice) {
  folder.Write("track.wav", Track(100, 1));
  folder.Write("track51.wav", Track(100, 1));
  EXPECT_FALSE(platform::OpenCdDevice());
  EXPECT_FALSE(platform::CdDeviceOpen());
  EXPECT_EQ(platform::CdTrackCount(), 0);
  EXPECT_FALSE(platform::PlayCdTrack(1, nullptr));
  EXPECT_FALSE(platform::StopCdTrack());
}

TEST_F(CdAudio, TheDiscIsTheTrackFiles) {
  // 1.5 s and 15 frames of 1/75 s; track 1 is the data track; names ignore case.
  folder.Write("TRACK02.WAV", Track(8000 * 3 / 2 + 8000 * 15 / 75, 2));
  folder.Write("track04.wav", Track(8000 * 61, 3));
  ASSERT_TRUE(platform::OpenCdDevice());
  // The count is the highest track number, not the number of files. Track 3 has no file and track
  // 1 is the data track, yet both are known, with a length of 0.
  EXPECT_EQ(platform::CdTrackCount(), 4);
  // Track 2 has 12000 + 1600 = 13600 bytes, which is 1.7 s; 0.7 s is 52.5 frames, rounded down to
  // 52. Track 4 has 61 s, so 1 minute and 1 second.
  struct Case {
    int track;
    bool known;
    int minutes, seconds, frames;
  } cases[] = {{0, false, 0, 0, 0}, {1, true, 0, 0, 0}, {2, true, 0, 1, 52},
               {3, true, 0, 0, 0},  {4, true, 1, 1, 0}, {5, false, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    platform::CdTime t;
    ASSERT_EQ(platform::CdTrackLength(c.track, &t), c.known);
    if (!c.known) continue;
    EXPECT_EQ(t.minutes, c.minutes);
    EXPECT_EQ(t.seconds, c.seconds);
    EXPECT_EQ(t.frames, c.frames);
  }
  EXPECT_FALSE(platform::PlayCdTrack(1, nullptr));  // data tracks do not play
  EXPECT_FALSE(platform::PlayCdTrack(3, nullptr));
  platform::CloseCdDevice();
  EXPECT_EQ(platform::CdTrackCount(), 0);
}

TEST_F(CdAudio, ATrackPlaysOnceThroughTheMixerAndNotifiesItsEnd) {
  const std::vector<uint8_t> data = PatternBytes(800, 3);  // 100 ms
  folder.Write("track02.wav", WavFile(1, 8000, 8, data));
  ASSERT_TRUE(platform::OpenCdDevice());
  ASSERT_TRUE(platform::PlayCdTrack(2, window));
  EXPECT_TRUE(platform::CdTrackPlaying());
  // 800 bytes last 100 ms, so after 99 the track must still play and have reported nothing. The
  // delivered bytes are later compared with the whole of data, which shows that nothing was cut or
  // repeated.
  RunLoop(99);
  EXPECT_TRUE(platform::CdTrackPlaying());
  EXPECT_TRUE(HeardOf(EventKind::CdNotify).empty());
  RunLoop(50);
  EXPECT_FALSE(platform::CdTrackPlaying());
  std::vector<Heard> notes = HeardOf(EventKind::CdNotify);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].window, window);
  EXPECT_EQ(notes[0].wParam, platform::kCdNotifySuccessful);
  platform::headless::UpdateSound();
  EXPECT_EQ(platform::headless::SoundDelivered(platform::headless::CdVoiceSerial()), data);
  EXPECT_EQ(platform::headless::CdPlayLog(), std::vector<int>{2});
}

TEST_F(CdAudio, StopAndReplacementAreNotifiedAsSuch) {
  folder.Write("track02.wav", Track(800, 4));
  folder.Write("track03.wav", Track(800, 5));
  ASSERT_TRUE(platform::OpenCdDevice());
  ASSERT_TRUE(platform::PlayCdTrack(2, window));
  // A new play may start while another runs. The replaced one is reported as superseded, the
  // stopped one as aborted, and the last play has no window, so just two notices arrive, in this
  // order.
  ASSERT_TRUE(platform::PlayCdTrack(3, window));
  RunLoop(20);
  ASSERT_TRUE(platform::StopCdTrack());
  EXPECT_FALSE(platform::CdTrackPlaying());
  ASSERT_TRUE(platform::PlayCdTrack(2, nullptr));  // no notification asked for
  RunLoop(200);
  std::vector<Heard> notes = HeardOf(EventKind::CdNotify);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].wParam, platform::kCdNotifySuperseded);
  EXPECT_EQ(notes[1].wParam, platform::kCdNotifyAborted);
  platform::headless::UpdateSound();
  // The replaced and stopped plays were cut short: 20 ms of track 3.
  EXPECT_EQ(platform::headless::SoundDelivered(platform::headless::CdVoiceSerial()).size(), 800u);
}

TEST_F(CdAudio, FilesTheWavChecksRefuseDoNotPlay) {
  const std::vector<uint8_t> data = PatternBytes(400, 7);
  std::vector<uint8_t> dataTooLong = WavFile(1, 8000, 8, data);
  // In a plain WAV file the length of the data chunk stands at offset 40; here it claims 100000
  // bytes where 400 follow. The cut to 30 bytes below ends the file inside its format chunk.
  kt::test::PutU32(dataTooLong, 40, 100000);
  std::vector<uint8_t> truncatedHeader = WavFile(1, 8000, 8, data);
  truncatedHeader.resize(30);
  const std::vector<uint8_t> damaged[] = {
      std::vector<uint8_t>(500, 'x'),
      RiffFile({{"fmt ", WavFormatBody(2, 1, 8000, 8)}, {"data", data}}),  // not PCM
      RiffFile({{"fmt ", WavFormatBody(1, 3, 8000, 8)}, {"data", data}}),
      RiffFile({{"fmt ", WavFormatBody(1, 1, 0, 8)}, {"data", data}}),
      RiffFile({{"data", data}}),
      WavFile(1, 8000, 8, {}),
      dataTooLong,
      truncatedHeader,
  };
  // A damaged file still makes a track: the device opens and the length is known as zero, and only
  // playing is refused. The device is closed in each round so that the next file is met by a new
  // open.
  for (const auto& file : damaged) {
    folder.Write("track02.wav", file);
    ASSERT_TRUE(platform::OpenCdDevice());
    platform::CdTime t;
    ASSERT_TRUE(platform::CdTrackLength(2, &t));
    EXPECT_EQ(t.minutes + t.seconds + t.frames, 0);
    EXPECT_FALSE(platform::PlayCdTrack(2, window));
    platform::CloseCdDevice();
  }
}

TEST_F(CdAudio, TheVolumeSetsTheVoicesGainAndItsReadCanFail) {
  std::vector<uint8_t> half;  // 16-bit samples at half scale
  // Little-endian 0x4000 is 16384 of 32768, so 0.5. The 800 samples last 100 ms, longer than the
  // 50 ms that are recorded.
  for (int i = 0; i < 800; ++i) half.insert(half.end(), {0x00, 0x40});
  folder.Write("track02.wav", WavFile(1, 8000, 16, half));
  uint32_t v = 0;
  ASSERT_TRUE(platform::GetCdVolume(&v));
  EXPECT_EQ(v, platform::kCdFullVolume);
  ASSERT_TRUE(platform::SetCdVolume(0x8000FFFF));  // left full, right at half
  ASSERT_TRUE(platform::OpenCdDevice());
  platform::headless::RecordSoundOutput(true);
  ASSERT_TRUE(platform::PlayCdTrack(2, nullptr));
  platform::headless::AdvanceTime(50);
  platform::headless::RecordSoundOutput(false);
  const std::vector<float>& out = platform::headless::SoundOutput();
  ASSERT_GE(out.size(), 2000u);
  // Output samples alternate left and right: full volume keeps 0.5 in the even one, and half
  // volume makes 0.25 in the odd one.
  EXPECT_NEAR(out[1000], 0.5f, 0.01f);
  EXPECT_NEAR(out[1001], 0.25f, 0.01f);

  // Failing reads leave the stored volume alone, so 0x8000FFFF is read again once they are
  // switched off. The log holds the one value that was set; reads add nothing to it.
  platform::headless::FailCdVolumeRead(true);
  EXPECT_FALSE(platform::GetCdVolume(&v));
  platform::headless::FailCdVolumeRead(false);
  ASSERT_TRUE(platform::GetCdVolume(&v));
  EXPECT_EQ(v, 0x8000FFFFu);
  EXPECT_EQ(platform::headless::CdVolumeLog(), std::vector<uint32_t>{0x8000FFFFu});
  platform::headless::Reset();
  ASSERT_TRUE(platform::GetCdVolume(&v));
  EXPECT_EQ(v, platform::kCdFullVolume);
  EXPECT_TRUE(platform::headless::CdVolumeLog().empty());
  EXPECT_FALSE(platform::CdDeviceOpen());
}

}  // namespace
