/*
 * Plays music through the hidden music window in its three modes, CD audio, sequencer and MIDI
 * stream, and checks what reached the platform's logs. Most tests run on the headless platform
 * with its virtual clock; RunLoop and FadeTicks dispatch events as the game's loop would, because
 * fades, restarts and ends depend on them. The music state is a set of globals, reset at the start
 * of each test. MusicWindowTest uses generated track files, MidiWindowTest adds a small song, and
 * the last test runs the SDL backend and looks for sound in the mixed output.
 */
#include "engine/music_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/midi_file.h"
#include "engine/sound.h"
#include "platform/backend.h"
#include "platform/backend_interface.h"
#include "platform/cd_audio.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "tests/support/midi_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"
#include "tests/support/required_tool.h"

namespace kt {
namespace {

using platform::headless::CdPlayLog;
using platform::headless::CdVolumeLog;
using test::PatternBytes;
using test::WavFile;

// 8000 frames a second, 8-bit mono: 8 bytes a millisecond.
std::vector<uint8_t> TrackData(uint32_t ms, uint32_t seed) { return PatternBytes(ms * 8, seed); }

// Takes and dispatches what the loop has for ms milliseconds of the virtual clock, as the
// game's message loop does.
void RunLoop(uint32_t ms) {
  uint32_t end = platform::TimeMs() + ms;
  platform::Event e;
  // Subtracting first and reading the result as signed keeps the loop right when the 32-bit
  // millisecond count wraps.
  while (static_cast<int32_t>(platform::TimeMs() - end) < 0)
    if (platform::PeekEvent(&e) && platform::GetEvent(&e)) platform::DispatchEvent(e);
  platform::headless::UpdateSound();
}

// Timer ticks of the fade dispatched one at a time; the volume after each.
std::vector<int> FadeTicks(int most) {
  std::vector<int> volumes;
  platform::Event e;
  while (MusicFadeStep != 0 && static_cast<int>(volumes.size()) < most) {
    if (!platform::PeekEvent(&e) || !platform::GetEvent(&e)) continue;
    platform::DispatchEvent(e);
    // Read after the dispatch, so the value is the one this tick has set. Other events are
    // dispatched too but not counted.
    if (e.kind == platform::EventKind::Timer && e.window == MusicWindow) volumes.push_back(MusicVolume);
  }
  return volumes;
}

// The music window's state as a fresh program has it.
void ResetMusicState() {
  // The tests share these globals, so a value left over would carry into the next one.
  // MusicMaxVolume stays -1 until the first play, and the names must be empty because
  // RegisterMusicName refuses a number already set.
  MusicWindow = nullptr;
  MusicMode = MusicDeviceOpen = MusicPlaying = MusicLooping = MusicPaused = 0;
  MusicFadeStep = MusicVolume = MusicVolumeRead = MusicDevice = 0;
  MusicMaxVolume = -1;
  MidiMasterVolume = 1000;
  CdTrackCount = CdCurrentTrack = MusicNo = 0;
  MusicStartTime = 0;
  for (auto& name : MusicNames) name[0] = '\0';
}

class MusicWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sound.started(), 1);
    ResetMusicState();
  }
  void TearDown() override { DestroyMusicWindow(); }
  // A disc of 12 tracks: track 1 is data, 2 lasts 300 ms, 3-12 100 ms each.
  void WriteDisc() {
    track2 = TrackData(300, 2);
    folder.Write("track02.wav", WavFile(1, 8000, 8, track2));
    for (int n = 3; n <= 12; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "track%02d.wav", n);
      folder.Write(name, WavFile(1, 8000, 8, TrackData(100, n)));
    }
  }
  // The sound bytes handed out for the CD's own voice; compared with track2 they show that the
  // track was heard whole and once.
  const std::vector<uint8_t>& Delivered() {
    return platform::headless::SoundDelivered(platform::headless::CdVoiceSerial());
  }
  // Members are destroyed in reverse order, after TearDown has destroyed the window: the sound
  // goes before the folder that holds the track files.
  test::TempGameFolder folder;
  test::HeadlessSound sound;
  std::vector<uint8_t> track2;
};

TEST_F(MusicWindowTest, CreationReadsTheDiscOnce) {
  WriteDisc();
  ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);
  EXPECT_TRUE(platform::HiddenWindowExists(MusicWindow));
  EXPECT_EQ(MusicDeviceOpen, 1);
  // The count is the highest track number and not the number of files: the 11 files from 2 to 12
  // make 12.
  EXPECT_EQ(CdTrackCount, 12);
  // 300 ms x 75 / 1000 = 22.5, cut to 22. The table starts at track 1, so track 2 is entry 1.
  EXPECT_EQ(CdTrackLengths[1][0], 0);  // track 2: 0:00, 22 frames of 1/75 s
  EXPECT_EQ(CdTrackLengths[1][1], 0);
  EXPECT_EQ(CdTrackLengths[1][2], 22);
  EXPECT_FALSE(platform::CdDeviceOpen());  // closed again until a play
  EXPECT_EQ(MusicMaxVolume, -1);
}

TEST_F(MusicWindowTest, ATrackPlaysOnceToItsEndAndStaysPlaying) {
  WriteDisc();
  ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);
  uint32_t start = platform::TimeMs();
  PlayMusic(2, 0);
  EXPECT_EQ(MusicPlaying, 1);
  EXPECT_EQ(CdCurrentTrack, 2);
  EXPECT_EQ(GetMusicNo(), 2);
  EXPECT_EQ(MusicStartTime, start);
  EXPECT_EQ(MusicMaxVolume, 0xFFFF);  // read on the first play
  EXPECT_EQ(MusicVolumeRead, 1);
  // Twice the track's length, so a second play would show up in the data and the log.
  RunLoop(600);
  EXPECT_FALSE(platform::CdTrackPlaying());
  EXPECT_EQ(MusicPlaying, 1);  // no end notification asked for
  EXPECT_EQ(Delivered(), track2);
  EXPECT_EQ(CdPlayLog(), std::vector<int>{2});
  // The play time goes on counting past the end of the track until the stop.
  EXPECT_EQ(GetMusicPlayTime(), platform::TimeMs() - start);

  StopMusic();
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_EQ(GetMusicNo(), 0);
  EXPECT_EQ(GetMusicPlayTime(), 0u);
  EXPECT_FALSE(platform::CdDeviceOpen());
  EXPECT_EQ(CdVolumeLog(), std::vector<uint32_t>{0xFFFFFFFFu});  // the full volume put back
}

TEST_F(MusicWindowTest, TracksOutsideTheDiscAreIgnored) {
  WriteDisc();
  ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);
  for (int track : {13, 0, -1, 1}) {  // 1 is the data track
    SCOPED_TRACE(track);
    PlayMusic(track, 0);
    EXPECT_EQ(MusicPlaying, 0);
    EXPECT_TRUE(CdPlayLog().empty());
  }
  PlayMusic(3, 0);
  PlayMusic(13, 0);  // stops what plays first, then does nothing
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_EQ(CdPlayLog(), std::vector<int>{3});
}

TEST_F(MusicWindowTest, ALoopingTrackRestartsAtItsEnd) {
  WriteDisc();
  ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);
  PlayMusic(2, 1);
  EXPECT_EQ(IsMusicLooping(), 1);
  // 250 ms is short of the 300 ms track; the next 100 ms cross its end, and the end notification
  // starts it again.
  RunLoop(250);
  EXPECT_EQ(CdPlayLog().size(), 1u);
  uint32_t firstStart = MusicStartTime;
  RunLoop(100);
  ASSERT_EQ(CdPlayLog(), (std::vector<int>{2, 2}));
  EXPECT_GE(MusicStartTime - firstStart, 300u);
  EXPECT_TRUE(platform::CdTrackPlaying());
  // A stop's notification (aborted) does not restart it.
  StopMusic();
  RunLoop(400);
  EXPECT_EQ(CdPlayLog().size(), 2u);
  EXPECT_FALSE(platform::CdTrackPlaying());
}

TEST_F(MusicWindowTest, FadeOutStepsTheVolumeOnTheWindowsTimer) {
  WriteDisc();
  ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);
  PlayMusic(2, 1);
  // The step is (65535 + 31) / 32 = 2048. After 31 ticks 65535 - 31 x 2048 = 2047 is left, less
  // than a step, so tick 32 stops at 0.
  FadeMusic(30, 0);
  EXPECT_EQ(MusicFadeStep, -2048);
  EXPECT_EQ(IsMusicFading(), 1);
  uint32_t start = platform::TimeMs();
  std::vector<int> volumes = FadeTicks(40);
  ASSERT_EQ(volumes.size(), 32u);
  for (size_t i = 0; i + 1 < volumes.size(); ++i) EXPECT_EQ(volumes[i], 65535 - 2048 * static_cast<int>(i + 1));
  EXPECT_EQ(volumes.back(), 0);
  // 30 ms over 32 steps would be under a millisecond each; the timer runs at 10 ms instead, so the
  // fade takes 32 x 10 ms.
  EXPECT_EQ(platform::TimeMs() - start, 320u);  // the shortest period, 10 ms
  EXPECT_EQ(MusicFadeStep, 0);
  ASSERT_EQ(CdVolumeLog().size(), 32u);
  // Both channels get the same value, one in each 16-bit half: 65535 - 2048 = 63487.
  EXPECT_EQ(CdVolumeLog()[0], 63487u | 63487u << 16);
  EXPECT_EQ(CdVolumeLog().back(), 0u);
  RunLoop(100);  // the timer was killed
  EXPECT_EQ(CdVolumeLog().size(), 32u);

  StopMusic();  // the stop puts the full volume back
  EXPECT_EQ(CdVolumeLog().back(), 0xFFFFFFFFu);
  EXPECT_EQ(MusicVolume, 0xFFFF);
}

TEST_F(MusicWindowTest, FadeInAtOnceIsFullAlsoDuringAFade) {
  WriteDisc();
  ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);
  PlayMusic(2, 0);
  FadeMusic(30, 0);
  FadeTicks(3);
  EXPECT_EQ(MusicVolume, 65535 - 3 * 2048);
  FadeMusic(0, 1);
  EXPECT_EQ(MusicFadeStep, 0);
  EXPECT_EQ(MusicVolume, 0xFFFF);
  EXPECT_EQ(CdVolumeLog().back(), 0xFFFFFFFFu);
  size_t writes = CdVolumeLog().size();
  RunLoop(100);
  EXPECT_EQ(CdVolumeLog().size(), writes);  // no timer left
  // Fading in from silence: a step of (65535 + 31) / 32 up.
  FadeMusic(0, 0);
  EXPECT_EQ(CdVolumeLog().back(), 0u);
  FadeMusic(500, 1);
  EXPECT_EQ(MusicFadeStep, 2048);
  // Going up, 31 steps reach 63488 and the 32nd would make 65536, so it is held at 65535.
  std::vector<int> volumes = FadeTicks(40);
  EXPECT_EQ(volumes.size(), 32u);
  EXPECT_EQ(MusicVolume, 0xFFFF);
}

TEST_F(MusicWindowTest, TheOpeningsCallsEndAtFullVolumeWithNothingPlaying) {
  WriteDisc();
  ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);
  PlayMusic(2, 0);
  FadeMusic(30, 0);
  FadeTicks(10);
  // Stopped in mid-fade: the stop has to end the fade as well as restore the volume, or the timer
  // would go on lowering it.
  StopMusic();
  FadeMusic(0, 1);
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_EQ(GetMusicNo(), 0);
  EXPECT_EQ(MusicFadeStep, 0);
  EXPECT_EQ(CdVolumeLog().back(), 0xFFFFFFFFu);
  uint32_t v = 0;
  ASSERT_TRUE(platform::GetCdVolume(&v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
}

TEST_F(MusicWindowTest, AVolumeThatCannotBeReadCountsAsFullAndIsNotWrittenBack) {
  WriteDisc();
  ASSERT_EQ(platform::SetCdVolume(0x30003000), true);  // the player's own setting
  ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);
  // Set after the window is made and before the first play, which is when the volume is read.
  platform::headless::FailCdVolumeRead(true);
  PlayMusic(2, 0);
  EXPECT_EQ(MusicMaxVolume, 0xFFFF);
  EXPECT_EQ(MusicVolumeRead, 0);
  StopMusic();
  FadeMusic(0, 1);
  PlayMusic(3, 0);
  StopMusic();
  // The one entry is the test's own write. Restoring the assumed 0xFFFF here would have replaced a
  // level of 0x3000.
  EXPECT_EQ(CdVolumeLog(), std::vector<uint32_t>{0x30003000});  // nothing written over it
  // A fade does write; undoing it puts the full volume back, audible.
  PlayMusic(2, 0);
  FadeMusic(30, 0);
  EXPECT_EQ(MusicFadeStep, -2048);
  EXPECT_EQ(FadeTicks(40).size(), 32u);
  StopMusic();
  EXPECT_EQ(CdVolumeLog().back(), 0xFFFFFFFFu);
  platform::headless::FailCdVolumeRead(false);
}

TEST_F(MusicWindowTest, DestroyStopsRestoresAndForgetsTheClass) {
  WriteDisc();
  ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);
  PlayMusic(2, 1);
  FadeMusic(30, 0);
  FadeTicks(5);
  void* window = MusicWindow;
  DestroyMusicWindow();
  EXPECT_EQ(MusicWindow, nullptr);
  EXPECT_FALSE(platform::HiddenWindowExists(window));
  EXPECT_FALSE(platform::CdTrackPlaying());
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_EQ(CdVolumeLog().back(), 0xFFFFFFFFu);
  // Registering succeeds when the name is free, so this shows that the class is gone. It is
  // removed again at once so that the CreateMusicWindow below can register its own.
  EXPECT_TRUE(platform::RegisterWindowClass("MUSIC", CdAudioWindowProc));  // the class was gone
  EXPECT_TRUE(platform::UnregisterWindowClass("MUSIC"));
  // Calls after it do nothing; a new window works again.
  PlayMusic(2, 0);
  FadeMusic(30, 0);
  EXPECT_EQ(CdPlayLog().size(), 1u);
  ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);
  PlayMusic(3, 0);
  EXPECT_EQ(CdPlayLog(), (std::vector<int>{2, 3}));
}

TEST_F(MusicWindowTest, WithoutTrackFilesEveryCallDoesNothing) {
  folder.Write("track.wav", WavFile(1, 8000, 8, TrackData(100, 1)));
  ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);  // the window is made in any case
  EXPECT_EQ(MusicDeviceOpen, 0);
  PlayMusic(2, 0);
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_EQ(GetMusicNo(), 2);  // the number is kept, as the request was made
  FadeMusic(30, 0);
  EXPECT_EQ(MusicFadeStep, 0);
  RunLoop(100);
  StopMusic();
  FadeMusic(0, 1);
  EXPECT_TRUE(CdPlayLog().empty());
  EXPECT_TRUE(CdVolumeLog().empty());
  EXPECT_EQ(platform::headless::SoundBuffersCreated(), 0u);
}

TEST_F(MusicWindowTest, ADamagedTrackDoesNotPlay) {
  std::vector<uint8_t> damaged = WavFile(1, 8000, 8, TrackData(300, 2));
  // In this header the data chunk's size is at offset 40. The track still counts, as does the
  // 7-byte file below, since the count does not depend on the contents; it is the play that
  // refuses them.
  test::PutU32(damaged, 40, 0x7FFFFFF0);  // data size past the end of the file
  folder.Write("track02.wav", damaged);
  folder.Write("track03.wav", std::vector<uint8_t>(7, 'R'));
  ASSERT_EQ(CreateMusicWindow(nullptr, 0), 1);
  EXPECT_EQ(CdTrackCount, 3);
  PlayMusic(2, 0);
  PlayMusic(3, 1);
  RunLoop(100);
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_FALSE(platform::CdDeviceOpen());
  EXPECT_TRUE(CdPlayLog().empty());
}

TEST_F(MusicWindowTest, MidiModesFindNoDevice) {
  WriteDisc();
  platform::headless::FailMidiOutput(true);
  ASSERT_EQ(RegisterMusicName(3, "MIDI\\m03.mid"), 1);
  EXPECT_EQ(RegisterMusicName(3, "MIDI\\other.mid"), 0);  // already set
  // Number 32 is past the table and 200 characters are too long for an entry.
  EXPECT_EQ(RegisterMusicName(32, "MIDI\\m32.mid"), 0);
  EXPECT_EQ(RegisterMusicName(4, std::string(200, 'a').c_str()), 0);
  // Sequencer: no MIDI output, so no window.
  EXPECT_EQ(CreateMusicWindow(nullptr, 1), 0);
  EXPECT_EQ(MusicWindow, nullptr);
  // The mode is kept although no window came of it.
  EXPECT_EQ(GetMusicMode(), 1);
  PlayMusic(3, 0);
  FadeMusic(0, 0);
  EXPECT_EQ(GetMusicNo(), 3);
  EXPECT_EQ(MusicPlaying, 0);
  // Stream: a window whose device stays closed.
  EXPECT_EQ(ChangeMusicMode(nullptr, 2), 1);
  // Unlike sequencer mode, stream mode has a window here with its device closed, so the calls
  // below have to go by the device and not by the window.
  EXPECT_EQ(IsMusicDeviceOpen(), 0);
  PlayMusic(3, 1);
  PauseMusic(1);
  FadeMusic(30, 0);
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_EQ(MusicPaused, 0);
  EXPECT_EQ(MusicFadeStep, 0);
  EXPECT_EQ(MidiMasterVolume, 1000);
  RestartMusic(3, 0);
  EXPECT_EQ(MusicPlaying, 0);
  // Back to CD audio: the disc is found again.
  EXPECT_EQ(ChangeMusicMode(nullptr, 0), 1);
  EXPECT_EQ(IsMusicDeviceOpen(), 1);
  EXPECT_EQ(CreateMusicWindow(nullptr, 3), 0);  // no such mode
  EXPECT_TRUE(CdVolumeLog().empty());
  EXPECT_TRUE(CdPlayLog().empty());
}

}  // namespace
}  // namespace kt

namespace kt {
namespace {

namespace t = test;
using platform::headless::MidiLogEntry;

uint32_t Msg(int status, int d1, int d2 = 0) { return static_cast<uint32_t>(status | d1 << 8 | d2 << 16); }
constexpr uint32_t kTempo = platform::kMidiEventTempo;

// Division 100: 5 ms a tick at the first tempo, 2.5 ms after the change at tick 40 (200 ms).
// Notes at 0, 100, 200 and 300 ms; the song's end at 300 ms.
std::vector<uint8_t> Song() {
  // The second track has events at ticks 0, 20, 40 and 80. The last falls at 200 + 40 x 2.5 = 300
  // ms, which holds only if the tempo change in the first track governs the second too. The notes
  // end by a note-on with velocity 0, written without its status byte.
  return t::MidiFile(1, 100,
                     {{t::Tempo(0, 500000), t::Tempo(40, 250000), t::EndOfTrack(0)},
                      {t::Program(0, 0, 3), t::NoteOn(0, 0, 60, 100), t::Running(20, {60, 0}),
                       t::NoteOn(20, 0, 62, 100), t::Running(40, {62, 0}), t::EndOfTrack(0)}});
}

class MidiWindowTest : public MusicWindowTest {
 protected:
  void SetUp() override {
    // The base goes first, for it clears the music names; a song registered before it would be
    // lost.
    MusicWindowTest::SetUp();
    folder.Write("MIDI/song.mid", Song());
    ASSERT_EQ(RegisterMusicName(1, "MIDI\\SONG.MID"), 1);
  }
  void Begin(int mode) {
    // A failed ASSERT here ends Begin but not the test that called it.
    ASSERT_EQ(ChangeMusicMode(nullptr, mode), 1);
    ASSERT_EQ(IsMusicDeviceOpen(), 1);
    // Log and start time are set after the mode change, so that times count from the test's first
    // play and anything sent on opening is left out.
    platform::headless::ClearMidiLog();
    start = platform::TimeMs();
  }
  // The log's short messages and tempo changes, with times from the start.
  std::vector<MidiLogEntry> Log(bool (*which)(uint32_t) = nullptr) {
    std::vector<MidiLogEntry> out;
    // Taken by value: the time is rebased on the copy, and the platform's log stays as it is.
    for (MidiLogEntry e : platform::headless::MidiLog()) {
      if (which && !which(e.event)) continue;
      e.ms -= start;
      out.push_back(e);
    }
    return out;
  }
  // The mask keeps the top byte and the message type and drops the channel, so controller messages
  // of all 16 channels pass, while an event with anything set in its top byte does not. Msg(0xB2,
  // 7, 80) is 0x5007B2; masked it is 0xB0, and its second byte is 7.
  static bool IsVolume(uint32_t e) { return (e & 0xFF0000F0u) == 0xB0 && ((e >> 8) & 0xFF) == 7; }
  std::vector<std::pair<uint32_t, uint32_t>> Times(const std::vector<MidiLogEntry>& log) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const MidiLogEntry& e : log) out.push_back({e.ms, e.event});
    return out;
  }
  uint32_t start = 0;
};

const std::vector<std::pair<uint32_t, uint32_t>> kSongTimes = {
    {0, kTempo | 500000},   {0, Msg(0xC0, 3)},         {0, Msg(0x90, 60, 100)}, {100, Msg(0x90, 60, 0)},
    {200, kTempo | 250000}, {200, Msg(0x90, 62, 100)}, {300, Msg(0x90, 62, 0)}};

TEST_F(MidiWindowTest, TheStreamPlaysThePieceAtItsTicksAndStopsItself) {
  Begin(2);
  PlayMusic(1, 0);
  EXPECT_EQ(MusicPlaying, 1);
  EXPECT_EQ(GetMusicNo(), 1);
  // The song takes 300 ms; the rest leaves time for its end to reach the window as an event, since
  // the stop runs from the loop.
  RunLoop(400);
  EXPECT_EQ(Times(Log()), kSongTimes);
  for (const MidiLogEntry& e : Log()) EXPECT_EQ(e.device, platform::kMidiStreamDevice);
  EXPECT_EQ(MusicPlaying, 0);  // the callback's stop came through the loop
  EXPECT_EQ(MidiStreamState, MidiPlayerState::Stopped);
  EXPECT_FALSE(platform::MidiStreamIsOpen());
  EXPECT_EQ(MidiStreamBuffers[0].data, nullptr);
  // A song shorter than two buffers plays and ends the same way; the stream opens again.
  folder.Write("MIDI/short.mid", t::MidiFile(0, 100, {{t::NoteOn(3, 9, 36, 90), t::EndOfTrack(0)}}));
  platform::headless::ClearMidiLog();
  start = platform::TimeMs();
  PlayMusicFile("MIDI\\short.mid", 0);
  RunLoop(100);
  // Tick 3 at 5 ms a tick is 15 ms, and channel 9 makes the status 0x99.
  EXPECT_EQ(Times(Log()), (std::vector<std::pair<uint32_t, uint32_t>>{{15, Msg(0x99, 36, 90)}}));
  EXPECT_EQ(MusicPlaying, 0);
}

TEST_F(MidiWindowTest, ALoopingStreamStartsAgainAtTheSongsEnd) {
  Begin(2);
  PlayMusic(1, 1);
  RunLoop(650);
  std::vector<MidiLogEntry> log = Log([](uint32_t e) { return e == Msg(0x90, 60, 100); });
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].ms, 300u);  // the last tick at the second tempo: the loop keeps time
  EXPECT_EQ(MusicPlaying, 1);
  StopMusic();
  EXPECT_EQ(MusicPlaying, 0);
}

TEST_F(MidiWindowTest, PauseHoldsThePieceAndRestartGoesOn) {
  Begin(2);
  PlayMusic(1, 0);
  RunLoop(50);
  PauseMusic(1);
  EXPECT_EQ(MusicPaused, 1);
  RunLoop(500);
  // These are the three events of time 0; the end of the first note, due at 100 ms, is held back.
  EXPECT_EQ(Log().size(), 3u);
  PauseMusic(1);  // already paused: nothing
  PauseMusic(0);
  EXPECT_EQ(MusicPaused, 0);
  RunLoop(100);
  std::vector<MidiLogEntry> log = Log();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[3].ms, 600u);  // 100 ms of the piece: 50 before the pause, 50 after
}

TEST_F(MidiWindowTest, FadesStepControllerSevenOnEveryChannel) {
  Begin(2);
  PlayMusic(1, 1);
  FadeMusic(100, 0);  // -50 of 1000 a tick of the shortest timer
  EXPECT_EQ(MusicFadeStep, -50);
  RunLoop(400);
  EXPECT_EQ(MusicFadeStep, 0);
  EXPECT_EQ(MidiMasterVolume, 0);
  std::vector<MidiLogEntry> volumes = Log(IsVolume);
  // 1000 / 50 = 20 steps, each sending one message on each of 16 channels.
  ASSERT_EQ(volumes.size(), 20u * 16);
  for (size_t i = 0; i < volumes.size(); ++i) {
    // Messages come in groups of 16, one channel after another. In the first group the master
    // volume is 950, so a channel volume of 100 becomes 100 x 950 / 1000 = 95.
    const uint32_t step = static_cast<uint32_t>(i / 16) + 1;
    EXPECT_EQ(volumes[i].event, Msg(0xB0 | static_cast<int>(i % 16), 7, static_cast<int>(100 * (1000 - 50 * step) / 1000)));
  }
  platform::headless::ClearMidiLog();
  FadeMusic(0, 1);  // at once
  volumes = Log(IsVolume);
  ASSERT_EQ(volumes.size(), 16u);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(volumes[c].event, Msg(0xB0 | c, 7, 100));
}

// A controller 7 of the file is heard by the callback and sent again scaled by the master volume.
TEST_F(MidiWindowTest, TheFilesChannelVolumeIsScaledByTheMasterVolume) {
  folder.Write("MIDI/vol.mid", t::MidiFile(0, 100, {{t::Controller(0, 2, 7, 80), t::NoteOn(100, 2, 60, 1), t::EndOfTrack(0)}}));
  Begin(2);
  FadeMusic(0, 0);
  EXPECT_EQ(MidiMasterVolume, 0);
  // The fade to 0 sends volume messages of its own; with them cleared, those seen later come from
  // the play.
  platform::headless::ClearMidiLog();
  PlayMusicFile("MIDI\\vol.mid", 0);
  RunLoop(20);
  std::vector<MidiLogEntry> volumes = Log(IsVolume);
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[0].event, Msg(0xB2, 7, 80));  // as the file has it
  EXPECT_EQ(volumes[1].event, Msg(0xB2, 7, 0));   // through the window
  // What is kept is the file's value and not the scaled one, 80 x 0 / 1000 = 0, so the channel's
  // level is not lost while the master volume is down.
  EXPECT_EQ(MidiChannelVolumes[2], 80);
}

TEST_F(MidiWindowTest, AStopGetsBothBuffersBack) {
  Begin(2);
  PlayMusic(1, 0);
  RunLoop(50);
  const uint32_t before = platform::TimeMs();
  StopMusic();
  // The buffers come back at once, so the stop does not use up its waiting time; the next test has
  // the case where they do not.
  EXPECT_LT(platform::TimeMs() - before, 5u);
  EXPECT_EQ(MidiBuffersReturned, 2);
  EXPECT_EQ(MidiStreamState, MidiPlayerState::Stopped);
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_FALSE(MidiFile.open);
  RunLoop(400);
  EXPECT_EQ(Log().size(), 3u);  // nothing after the stop
  PlayMusic(1, 0);
  EXPECT_EQ(MusicPlaying, 1);
}

TEST_F(MidiWindowTest, AStopWhoseBuffersNeverComeBackGivesUpAfterTwoSeconds) {
  Begin(2);
  PlayMusic(1, 0);
  RunLoop(50);
  platform::headless::KeepMidiBuffersOnHalt(true);
  const uint32_t before = platform::TimeMs();
  StopMusic();
  // The wait has a limit, so a device that keeps its buffers cannot hang the game. After it the
  // buffers are given up and the state is Stopped, as in a normal stop.
  EXPECT_GE(platform::TimeMs() - before, kMidiStopWaitMs);
  EXPECT_LT(platform::TimeMs() - before, kMidiStopWaitMs + 10);
  EXPECT_EQ(MidiBuffersReturned, 0);
  EXPECT_EQ(MidiStreamState, MidiPlayerState::Stopped);
  EXPECT_EQ(MidiStreamBuffers[1].data, nullptr);
  platform::headless::KeepMidiBuffersOnHalt(false);
  PlayMusic(1, 0);
  RunLoop(400);
  EXPECT_EQ(MusicPlaying, 0);
}

TEST_F(MidiWindowTest, ABadFileEndsThePlayWithoutAMessage) {
  std::vector<uint8_t> cut = Song();
  cut.resize(cut.size() - 6);
  folder.Write("MIDI/cut.mid", cut);
  // Refused by the open: the header chunk has 5 bytes where 6 are needed.
  folder.Write("MIDI/bad.mid", t::MidiChunk("MThd", {0, 0, 0, 1, 0}));
  Begin(2);
  PlayMusicFile("MIDI\\bad.mid", 0);
  EXPECT_EQ(MusicPlaying, 0);
  PlayMusicFile("MIDI\\missing.mid", 0);
  EXPECT_EQ(MusicPlaying, 0);
  // The damage comes at tick 10, after a note at tick 0, so the open succeeds and the conversion
  // fails later. The looping flag passed with it must not start the song again.
  folder.Write("MIDI/late.mid", t::MidiFile(0, 100, {{t::NoteOn(0, 0, 60, 1), t::Running(10, {0xF9})}}));
  PlayMusicFile("MIDI\\late.mid", 1);
  RunLoop(100);
  EXPECT_EQ(MusicPlaying, 0);  // the note before the damage played, then the song ended
  EXPECT_EQ(Log().size(), 1u);
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
}

TEST_F(MidiWindowTest, WithoutAStreamDeviceNothingPlays) {
  platform::headless::FailNextMidiStreamOpen();
  ASSERT_EQ(ChangeMusicMode(nullptr, 2), 1);
  EXPECT_EQ(IsMusicDeviceOpen(), 0);
  PlayMusic(1, 0);
  EXPECT_EQ(MusicPlaying, 0);
}

TEST_F(MidiWindowTest, TheSequencerPlaysTheFileAndItsEndStopsIt) {
  Begin(1);
  PlayMusic(1, 0);
  EXPECT_EQ(MusicPlaying, 1);
  RunLoop(400);
  EXPECT_EQ(Times(Log()), kSongTimes);
  for (const MidiLogEntry& e : Log()) EXPECT_EQ(e.device, platform::kMidiSequencerDevice);
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_FALSE(platform::MidiSequencerIsOpen());
}

TEST_F(MidiWindowTest, TheSequencersEndLoopsALoopingPiece) {
  Begin(1);
  PlayMusic(1, 1);
  RunLoop(450);
  std::vector<MidiLogEntry> log = Log([](uint32_t e) { return e == Msg(0x90, 60, 100); });
  ASSERT_EQ(log.size(), 2u);
  EXPECT_GE(log[1].ms, 300u);
  // The sequencer restarts through an end message in the loop, which may cost a millisecond or
  // two; the stream's repeat is converted into its buffers and lands on 300 exactly.
  EXPECT_LE(log[1].ms, 302u);
  EXPECT_EQ(MusicPlaying, 1);
  // A restart sets the start time anew, so the play time counts from the latest pass.
  EXPECT_EQ(MusicStartTime, start + log[1].ms);
  // The fade steps the sequencer's volume.
  FadeMusic(30, 0);
  RunLoop(500);
  std::vector<uint32_t> volumes = platform::headless::MidiVolumeLog();
  ASSERT_EQ(volumes.size(), 32u);
  EXPECT_EQ(volumes.back(), 0u);
  StopMusic();
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_FALSE(platform::MidiSequencerPlaying());
}

// The CD's and the sequencer's commands answer 0 or their error; an error's text is fetched and
// shown nowhere.
TEST_F(MusicWindowTest, TheDeviceCommandsAnswerTheirError) {
  WriteDisc();
  folder.Write("MIDI/song.mid", Song());
  constexpr int kCd = kCdAudioDevice, kSeq = platform::kMidiSequencerDevice;
  constexpr uint32_t kRefused = kMciErrorRefused, kUnsupported = kMciErrorUnsupported;
  struct Step {
    const char* what;
    int device;
    MciCommand command;
    uint32_t flags;
    int track;
    const char* file;
    uint32_t error;
  };
  // The rows run in order on the same devices, so each relies on the state the earlier ones left:
  // commands to a closed device come first, then an open, the commands that need it, and the
  // close. A row put in between has to keep that state.
  const Step steps[] = {
      {"cd play while closed", kCd, MciCommand::Play, 0, 2, nullptr, kRefused},
      {"cd track count while closed", kCd, MciCommand::Status, kMciStatusTracks, 0, nullptr, kRefused},
      {"cd close while closed", kCd, MciCommand::Close, 0, 0, nullptr, kRefused},
      {"cd seek", kCd, MciCommand::Seek, 0, 0, nullptr, kUnsupported},
      {"cd open", kCd, MciCommand::Open, 0, 0, nullptr, 0},
      {"cd status without an item", kCd, MciCommand::Status, 0, 0, nullptr, kUnsupported},
      {"cd track count", kCd, MciCommand::Status, kMciStatusTracks, 0, nullptr, 0},
      {"cd length of track 2", kCd, MciCommand::Status, kMciStatusLength, 2, nullptr, 0},
      {"cd length of track 13", kCd, MciCommand::Status, kMciStatusLength, 13, nullptr, kRefused},
      {"cd play the data track", kCd, MciCommand::Play, kMciNotify, 1, nullptr, kRefused},
      {"cd play track 2", kCd, MciCommand::Play, 0, 2, nullptr, 0},
      {"cd stop", kCd, MciCommand::Stop, 0, 0, nullptr, 0},
      {"cd close", kCd, MciCommand::Close, 0, 0, nullptr, 0},
      {"sequencer open without a file", kSeq, MciCommand::Open, 0, 0, nullptr, kRefused},
      {"sequencer open a missing file", kSeq, MciCommand::Open, 0, 0, "MIDI\\none.mid", kRefused},
      {"sequencer seek while closed", kSeq, MciCommand::Seek, 0, 0, nullptr, kRefused},
      {"sequencer close while closed", kSeq, MciCommand::Close, 0, 0, nullptr, kRefused},
      {"sequencer open", kSeq, MciCommand::Open, 0, 0, "MIDI\\SONG.MID", 0},
      {"sequencer status", kSeq, MciCommand::Status, kMciStatusTracks, 0, nullptr, kUnsupported},
      {"sequencer seek", kSeq, MciCommand::Seek, 0, 0, nullptr, 0},
      {"sequencer play", kSeq, MciCommand::Play, 0, 0, nullptr, 0},
      {"sequencer stop", kSeq, MciCommand::Stop, 0, 0, nullptr, 0},
      {"sequencer close", kSeq, MciCommand::Close, 0, 0, nullptr, 0},
      {"another device", 7, MciCommand::Open, 0, 0, nullptr, kUnsupported},
  };
  testing::internal::CaptureStderr();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    MciParameters p;
    p.track = step.track;
    p.file = step.file;
    EXPECT_EQ(SendMciCommand(step.device, step.command, step.flags, &p), step.error);
    if (step.command == MciCommand::Status && step.error == 0) {
      if (step.flags == kMciStatusTracks) {
        EXPECT_EQ(p.value, 12u);
      } else {
        EXPECT_EQ(p.length.seconds * 75 + p.length.frames, 22);  // 300 ms
      }
    }
    // Picked by the row's text: a renamed row would lose this check without a failure.
    if (std::strcmp(step.what, "cd play track 2") == 0) {
      EXPECT_TRUE(platform::CdTrackPlaying());
    }
    if (std::strcmp(step.what, "sequencer play") == 0) {
      EXPECT_TRUE(platform::MidiSequencerPlaying());
    }
  }
  EXPECT_EQ(SendMciCommand(kCd, MciCommand::Stop, 0, nullptr), kRefused);  // no parameters
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(platform::CdDeviceOpen());
  EXPECT_FALSE(platform::MidiSequencerIsOpen());
  // The texts: one for each error, cut to the buffer; none for success or an unknown error.
  char refused[64], unsupported[64], cut[8] = "xxxxxxx";
  EXPECT_EQ(GetMciErrorText(kRefused, refused, sizeof refused), 1);
  EXPECT_EQ(GetMciErrorText(kUnsupported, unsupported, sizeof unsupported), 1);
  EXPECT_STRNE(refused, "");
  EXPECT_STRNE(unsupported, "");
  EXPECT_STRNE(refused, unsupported);
  EXPECT_EQ(GetMciErrorText(kRefused, cut, sizeof cut), 1);
  // Eight bytes leave room for 7 characters and the terminator.
  EXPECT_EQ(std::string(cut), std::string(refused).substr(0, 7));
  // Success has no text; the buffer is emptied, so the text of the earlier call cannot be taken
  // for a new one.
  EXPECT_EQ(GetMciErrorText(0, cut, sizeof cut), 0);
  EXPECT_STREQ(cut, "");
  EXPECT_EQ(GetMciErrorText(99, cut, sizeof cut), 0);
}

// The real backend (SDL's dummy driver): the stream mode under the sound font renders the piece
// into the mixer, read here from the mixer's own output.
TEST(RealMidiWindowTest, APieceSoundsInTheMixersOutput) {
  test::TempGameFolder folder;
  folder.Write("MIDI/song.mid", Song());
  // Has to be set before InitSound, as SDL reads it when its audio starts.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::SelectBackend(platform::Backend::Sdl);
  ResetMusicState();
  if (!InitSound(nullptr)) {
    // The backend is a global choice, so it goes back to headless for the tests that follow, also
    // when this one is given up.
    platform::SelectBackend(platform::Backend::Headless);
    KT_MISSING_TOOL("the SDL dummy audio driver");
  }
  ASSERT_EQ(CreateMusicWindow(nullptr, 2), 1);
  if (!IsMusicDeviceOpen()) {
    DestroyMusicWindow();
    ShutdownSound();
    platform::SelectBackend(platform::Backend::Headless);
    KT_MISSING_TOOL("the sound font /usr/share/sounds/sf2/TimGM6mb.sf2 (or the one KT_SOUNDFONT names)");
  }
  PlayMusicFile("MIDI\\song.mid", 0);
  ASSERT_EQ(MusicPlaying, 1);
  // Left and right alternate, two floats a frame.
  std::vector<float> out(2 * 8192, 0.0f);
  // The audio driver's own thread may call the mixer too, so MixFrames runs under the lock.
  platform::detail::sound::Lock();
  platform::detail::sound::MixFrames(out.data(), 8192);
  platform::detail::sound::Unlock();
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  // A peak is enough, for the exact samples depend on the sound font; silence would leave it at 0.
  EXPECT_GT(peak, 0.01f);
  StopMusic();
  EXPECT_EQ(MusicPlaying, 0);
  EXPECT_EQ(MidiStreamState, MidiPlayerState::Stopped);
  DestroyMusicWindow();
  ShutdownSound();
  platform::SelectBackend(platform::Backend::Headless);
}

}  // namespace
}  // namespace kt
