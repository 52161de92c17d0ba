/*
 * Drives the music player through opening, playing, stopping and closing, and compares the bytes
 * that reach the output with the piece written to disk. Short pieces are held whole in a buffer,
 * while long ones go through a buffer of four chunks that a refill thread tops up from the file.
 * Most tests run on a headless mixer where Advance moves the playing time, so expected byte counts
 * follow from milliseconds. Later ones add a refill thread of its own and the SDL backend. The
 * player's state is the global StreamPlayer, which ExpectClosed inspects after a close, a shutdown
 * or a refused open.
 */
#include "engine/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <unistd.h>

#include "engine/sound.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/sound.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"
#include "tests/support/required_tool.h"

namespace kt {
namespace {

using test::PatternBytes;
using test::RiffFile;
using test::WavFile;
using test::WavFormatBody;

const std::vector<uint8_t>& Delivered(uint32_t serial) { return platform::headless::SoundDelivered(serial); }

double Seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sound.started(), 1); }
  static void Advance(uint32_t ms) { test::HeadlessSound::Advance(ms); }
  // Writes with a forward slash but answers with a backslash, so OpenStream has to map the game's
  // form of the path to the real file. Number 1 gives BGM\BGM01.wav.
  std::string WriteBgm(int number, const std::vector<uint8_t>& bytes) {
    char name[32];
    std::snprintf(name, sizeof name, "BGM%02d.wav", number);
    folder.Write(std::string("BGM/") + name, bytes);
    return std::string("BGM\\") + name;
  }
  // Opens and plays a piece; answers its buffer's serial.
  uint32_t Play(const std::string& path, int loop) {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(OpenStream(path.c_str()), 1);
    EXPECT_EQ(PlayStream(loop), 1);
    return platform::headless::SoundBufferSerial(StreamPlayer.buffer);
  }
  // The volume is left out here, as it outlives both the piece and the sound system.
  void ExpectClosed() {
    EXPECT_EQ(StreamPlayer.opened, 0u);
    EXPECT_EQ(StreamPlayer.buffer, nullptr);
    EXPECT_EQ(StreamPlayer.thread, nullptr);
    EXPECT_EQ(StreamPlayer.file, nullptr);
    EXPECT_EQ(StreamPlayer.chunkEvent, nullptr);
    EXPECT_EQ(StreamPlayer.stopEvent, nullptr);
  }
  // Declared before the sound member, so it is destroyed after it and the music files outlast the
  // player.
  test::TempGameFolder folder;
  test::HeadlessSound sound;
};

// 8000 Hz 8-bit mono: one-second chunks of 8000 bytes, a 32000-byte buffer.
constexpr uint32_t kChunk = 8000;

TEST_F(StreamTest, ShortPiecesPlayStaticLongOnesStream) {
  // The RIFF size decides, and four chunks are the limit. At 22050 Hz, 16-bit stereo, a chunk is
  // 22050 * 4 = 88200 bytes, so 352800 streams and 352799 does not.
  struct Case {
    uint32_t rate;
    uint16_t channels, bits;
    uint32_t riffSize, chunkSize;
    bool streamed;
  } cases[] = {{22050, 2, 16, 352799, 88200, false},
               {22050, 2, 16, 352800, 88200, true},
               {8000, 1, 8, 31999, 8000, false},
               {8000, 1, 8, 32000, 8000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, RIFF " << c.riffSize);
    // The RIFF size also counts 36 bytes that are not samples: 4 for "WAVE", 8 + 16 for the format
    // chunk and 8 for the data header.
    std::vector<uint8_t> data = PatternBytes(c.riffSize - 36, c.riffSize);  // the pad byte lies outside
    std::string path = WriteBgm(1, RiffFile({{"fmt ", WavFormatBody(1, c.channels, c.rate, c.bits)}, {"data", data}},
                                            "WAVE", c.riffSize));
    ASSERT_EQ(OpenStream(path.c_str()), 1);
    EXPECT_EQ(StreamPlayer.streaming, c.streamed ? 1u : 0u);
    if (c.streamed) {
      EXPECT_EQ(StreamPlayer.chunkSize, c.chunkSize);
      EXPECT_EQ(StreamPlayer.bufferSize, 4 * c.chunkSize);
      EXPECT_NE(StreamPlayer.file, nullptr);
    } else {
      EXPECT_EQ(StreamPlayer.file, nullptr);
    }
    ASSERT_EQ(PlayStream(0), 1);
    EXPECT_EQ(StreamPlayer.thread != nullptr, c.streamed);
    EXPECT_EQ(IsBufferPlaying(StreamPlayer.buffer), 1);
    StopStream();
    CloseStream();
    ExpectClosed();
  }
}

TEST_F(StreamTest, AStaticPieceStopsAtItsEndAndStaysOpen) {
  std::vector<uint8_t> data = PatternBytes(16000, 1);  // 2 s
  uint32_t serial = Play(WriteBgm(2, WavFile(1, 8000, 8, data)), 0);
  Advance(2001);
  EXPECT_EQ(IsBufferPlaying(StreamPlayer.buffer), 0);
  EXPECT_EQ(StreamPlayer.opened, 1u);
  EXPECT_EQ(Delivered(serial), data);
  ASSERT_EQ(PlayStream(1), 1);  // again from its start, now looping
  // 2.5 s are 20000 bytes: the whole piece of 16000 and then its first 4000 again. They are added
  // to the 16000 already recorded for this buffer.
  Advance(2500);
  std::vector<uint8_t> expected = data;
  expected.insert(expected.end(), data.begin(), data.end());
  expected.insert(expected.end(), data.begin(), data.begin() + 4000);
  EXPECT_EQ(Delivered(serial), expected);
}

// A piece that does not loop: every byte of its data in order, then only silence (the rest of
// its last chunk, at most one chunk more), then it stops by itself.
TEST_F(StreamTest, ALongPieceStreamsEveryByteOnceThenStops) {
  struct Case {
    uint32_t rate;
    uint16_t channels, bits;
    uint8_t silence;
  } cases[] = {{8000, 1, 8, 0x80}, {11025, 2, 16, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << "-bit");
    const uint32_t align = c.channels * c.bits / 8, chunk = c.rate * align;
    std::vector<uint8_t> data = PatternBytes(20 * chunk + 3000 * align, c.rate);  // 20 chunks and a bit
    uint32_t serial = Play(WriteBgm(3, WavFile(c.channels, c.rate, c.bits, data)), 0);
    ASSERT_NE(StreamPlayer.thread, nullptr);
    // The data lasts 20.375 s in the 8-bit case and about 20.27 s in the other. The player must
    // still be running at 20.3 s, and must have finished its last chunk and stopped by 21.3 s.
    Advance(20300);
    EXPECT_EQ(IsBufferPlaying(StreamPlayer.buffer), 1);
    Advance(1000);
    EXPECT_EQ(IsBufferPlaying(StreamPlayer.buffer), 0);
    EXPECT_EQ(StreamPlayer.done, 1u);
    const std::vector<uint8_t>& got = Delivered(serial);
    // Fatal, since the comparison below would otherwise read past the end of what was delivered.
    ASSERT_GE(got.size(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
    // The last chunk is filled up with silence: in the 8-bit case 8000 - 3000 = 5000 bytes. One
    // more silent chunk may be heard before the thread stops the buffer, so up to 13000 are
    // accepted.
    size_t silent = got.size() - data.size(), rest = chunk - 3000 * align;
    EXPECT_GE(silent, rest);
    EXPECT_LE(silent, rest + chunk);
    // Silence is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones.
    for (size_t i = data.size(); i < got.size(); ++i) ASSERT_EQ(got[i], c.silence) << i;
    StopStream();
    CloseStream();
    ExpectClosed();
  }
}

TEST_F(StreamTest, ALoopingPieceWrapsInsideAChunkAndStopsCleanly) {
  std::vector<uint8_t> data = PatternBytes(6 * kChunk + 2400, 9);  // 6.3 chunks
  uint32_t serial = Play(WriteBgm(4, WavFile(1, 8000, 8, data)), 1);
  Advance(30000);
  // A reference to the growing record, not a copy, so the size checks after the stop and the
  // second play see new bytes without fetching it again.
  const std::vector<uint8_t>& got = Delivered(serial);
  ASSERT_EQ(got.size(), 240000u);
  // The piece is 50400 bytes, so the first wrap falls 2400 bytes into the seventh chunk, and byte
  // 50400 must be data[0] with no silence between.
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], data[i % data.size()]) << i;
  EXPECT_EQ(IsBufferPlaying(StreamPlayer.buffer), 1);
  ASSERT_EQ(StopStream(), 1);
  EXPECT_EQ(IsBufferPlaying(StreamPlayer.buffer), 0);
  EXPECT_EQ(StreamPlayer.thread, nullptr);
  EXPECT_EQ(StreamPlayer.writeCursor, 0u);
  EXPECT_EQ(StreamPlayer.opened, 1u);
  Advance(1000);
  EXPECT_EQ(got.size(), 240000u);
  ASSERT_EQ(PlayStream(1), 1);  // rewound and prefilled: from the first byte again
  Advance(9000);
  ASSERT_EQ(got.size(), 240000u + 72000u);
  for (size_t i = 0; i < 72000; ++i) ASSERT_EQ(got[240000 + i], data[i % data.size()]) << i;
}

TEST_F(StreamTest, VolumeIsClampedAndConvertedToHundredthsOfADecibel) {
  std::string path = WriteBgm(5, WavFile(1, 8000, 8, PatternBytes(800, 1)));
  ASSERT_EQ(OpenStream(path.c_str()), 1);
  // Expected values are (255 - v) * -10000 / 255, cut toward zero: 240 gives 15 * -10000 / 255 =
  // -588. Out-of-range input is clamped to 0..255 before it is stored.
  struct Case {
    int v, stored, hundredths;
  } cases[] = {{300, 255, 0}, {255, 255, 0}, {240, 240, -588}, {128, 128, -4980}, {1, 1, -9960}, {0, 0, -10000},
               {-5, 0, -10000}};
  for (const Case& c : cases) {
    SetStreamVolume(c.v);
    EXPECT_EQ(GetStreamVolume(), c.stored) << c.v;
    // Starts at a value that no case expects, so a call that fails to write its result is noticed.
    int volume = 1;
    ASSERT_EQ(GetBufferVolume(StreamPlayer.buffer, &volume), 1);
    EXPECT_EQ(volume, c.hundredths) << c.v;
  }
  SetStreamVolume(100);
  CloseStream();
  ASSERT_EQ(OpenStream(path.c_str()), 1);  // kept across pieces and restarts of sound
  int volume = 0;
  GetBufferVolume(StreamPlayer.buffer, &volume);
  EXPECT_EQ(volume, ((255 - 100) * -10000) / 255);
  ShutdownSound();
  ASSERT_EQ(InitSound(nullptr), 1);
  EXPECT_EQ(StreamPlayer.volume, 100);
}

TEST_F(StreamTest, Volume128IsMinus49Point8DecibelsOnTheOutput) {
  // One second of a constant sample, looped: the output is then a flat level that depends on the
  // volume alone.
  std::vector<uint8_t> data(2 * 8000);
  for (size_t i = 0; i < data.size(); i += 2) test::PutU16(data, i, 20000);
  Play(WriteBgm(6, WavFile(1, 8000, 16, data)), 1);
  // Sets the volume before recording and takes the last output sample of 20 ms, so the level read
  // belongs to the new volume.
  auto level = [&](int volume) {
    SetStreamVolume(volume);
    platform::headless::RecordSoundOutput(true);
    Advance(20);
    platform::headless::RecordSoundOutput(false);
    return platform::headless::SoundOutput().back();
  };
  float full = level(255), half = level(128);
  EXPECT_NEAR(full, 20000.0f / 32768.0f, 1e-6);
  EXPECT_NEAR(20 * std::log10(half / full), -49.8, 0.01);
}

// Stopping, closing or replacing the music at any moment around the end of a piece that does not
// loop, while its refill thread is stopping it, leaves nothing behind.
TEST_F(StreamTest, StopRightAfterAPieceEndsIsSafe) {
  // 32500 bytes are just over the limit of 32000, so this piece streams. Its data ends at 4.0625 s
  // and the silent rest of the fifth chunk runs to 5 s.
  std::string first = WriteBgm(7, WavFile(1, 8000, 8, PatternBytes(4 * kChunk + 500, 1)));
  std::string second = WriteBgm(8, WavFile(1, 8000, 8, PatternBytes(5 * kChunk, 2)));
  // The sweep covers both moments in steps of 25 ms: the end of the data and the stop at the end
  // of the last chunk. Steps alternate between closing the piece and replacing it.
  for (uint32_t t = 3900; t <= 5300; t += 25) {
    SCOPED_TRACE(t);
    Play(first, 0);
    Advance(t);
    EXPECT_EQ(IsBufferPlaying(StreamPlayer.buffer), t <= 5000 ? 1 : 0);  // stops once 5 s have played
    if (t % 50 == 0) {
      StopStream();
      CloseStream();
      ExpectClosed();
    } else {
      // No StopStream or CloseStream comes first, so OpenStream itself has to dispose of the old
      // piece and its thread.
      Play(second, 1);  // the next piece replaces it
      EXPECT_EQ(IsBufferPlaying(StreamPlayer.buffer), 1);
      StopStream();
      CloseStream();
    }
  }
}

// The timed fade (nothing in the game starts it) steps the volume on its window timer.
TEST_F(StreamTest, ATimedFadeStepsTheVolumeAndEnds) {
  Play(WriteBgm(14, WavFile(1, 8000, 8, PatternBytes(800, 1))), 1);
  SetStreamVolume(200);
  FadeStream(640, 0);
  EXPECT_EQ(IsStreamFading(), 1);
  int last = 200;
  for (int i = 0; i < 800; ++i) {  // one idle pass a millisecond, timer events to the fade
    // The test takes the place of the window's message loop: it removes each waiting event and
    // passes timer codes to the fade's callback, without which the volume would not move.
    platform::Event e;
    while (platform::PeekEvent(&e)) {
      platform::GetEvent(&e);
      if (e.kind == platform::EventKind::Timer) StreamFadeTimerProc(nullptr, 0, e.code, 0);
    }
    // The volume may stay the same between timer steps but must not rise during a fade down.
    ASSERT_LE(GetStreamVolume(), last);
    last = GetStreamVolume();
  }
  EXPECT_EQ(IsStreamFading(), 0);
  EXPECT_LT(GetStreamVolume(), 10);  // the last step before the end
  FadeStream(0, 1);                  // a zero-length fade ends at its first step
  platform::Event e;
  for (int i = 0; i < 20; ++i)
    if (platform::PeekEvent(&e) && platform::GetEvent(&e) && e.kind == platform::EventKind::Timer)
      StreamFadeTimerProc(nullptr, 0, e.code, 0);
  EXPECT_EQ(IsStreamFading(), 0);
}

TEST_F(StreamTest, ShutdownClosesAPlayingStream) {
  Play(WriteBgm(9, WavFile(1, 8000, 8, PatternBytes(6 * kChunk, 3))), 1);
  SetStreamVolume(200);
  Advance(2500);
  // Shutting down in the middle of a piece must end the refill thread and release everything, yet
  // keep the volume for the next start.
  ShutdownSound();
  ExpectClosed();
  EXPECT_EQ(StreamPlayer.volume, 200);
  EXPECT_EQ(PlayStream(1), 0);
}

TEST_F(StreamTest, DamagedPiecesAreRefused) {
  std::vector<uint8_t> data = PatternBytes(5 * kChunk, 4);
  std::vector<uint8_t> truncated = WavFile(1, 8000, 8, data);
  truncated.resize(truncated.size() - 1000);
  // In order: a format body whose last argument is 0, a sample rate that overflows 32 bits when
  // multiplied by the 4 bytes of a frame, a file without a data chunk, and one whose headers
  // promise 1000 bytes more than it holds.
  std::vector<std::vector<uint8_t>> files = {
      RiffFile({{"fmt ", WavFormatBody(1, 2, 8000, 16, 0)}, {"data", data}}),
      RiffFile({{"fmt ", WavFormatBody(1, 2, 0xFFFFFFFFu, 16)}, {"data", data}}),
      RiffFile({{"fmt ", WavFormatBody(1, 1, 8000, 8)}}),
      truncated,
  };
  std::string good = WriteBgm(10, WavFile(1, 8000, 8, data));
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    // A good piece is playing when the damaged one is opened. The refused open must still close
    // it, leaving nothing for PlayStream to start.
    Play(good, 1);
    Advance(1500);
    EXPECT_EQ(OpenStream(WriteBgm(11, files[i]).c_str()), 0);
    ExpectClosed();
    EXPECT_EQ(PlayStream(1), 0);
  }
  EXPECT_EQ(OpenStream("BGM\\BGM99.wav"), 0);
}

// The refill thread on a thread of its own, on the headless mixer: the main thread stops, closes
// and replaces the music while the thread refills or stops it.
TEST_F(StreamTest, StoppingWhileARealRefillThreadRunsIsSafe) {
  platform::headless::SetInlineEventThreads(false);
  std::string piece = WriteBgm(12, WavFile(1, 8000, 8, PatternBytes(4 * kChunk + 500, 5)));
  // The times lie around a chunk boundary at 1 s, the end of the data at 4.0625 s and the stop at
  // 5 s, where refilling and stopping are most likely to meet.
  for (uint32_t t : {0u, 10u, 990u, 1010u, 2000u, 4050u, 4990u, 5000u, 5010u, 5100u}) {
    SCOPED_TRACE(t);
    Play(piece, 0);
    for (uint32_t at = 0; at < t; at += 10) {
      Advance(10);
      // Gives the refill thread real time to react, since advancing the mixer does not wait for
      // it.
      usleep(200);
    }
    StopStream();
    // At 0, 2000, 5000 and 5100 ms a looping piece is started and then closed without StopStream,
    // so CloseStream has to end a running thread by itself.
    if (t % 20 == 0) Play(piece, 1);
    CloseStream();
    ExpectClosed();
  }
  Play(piece, 0);
  // Plays at least 6 s, past the expected stop at 5 s, and gives a late thread up to 30 s of mixer
  // time.
  for (int i = 0; i < 3000 && (i < 600 || IsBufferPlaying(StreamPlayer.buffer)); ++i) {
    Advance(10);
    usleep(200);
  }
  EXPECT_EQ(IsBufferPlaying(StreamPlayer.buffer), 0);  // it has stopped by itself
  StopStream();
  CloseStream();
  ExpectClosed();
}

// The real backend (SDL's dummy driver): the mixer's own thread, real time, a real refill thread.
TEST_F(StreamTest, ThePieceEndsAndStopsOnTheRealBackend) {
  // The fixture started sound on the headless backend, so it is shut down before the backend
  // changes. The driver variable has to be set before SDL opens its audio.
  ShutdownSound();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::SelectBackend(platform::Backend::Sdl);
  if (!InitSound(nullptr)) {
    // Headless is selected again before leaving, because the choice of backend is global and
    // outlasts this test.
    platform::SelectBackend(platform::Backend::Headless);
    KT_MISSING_TOOL("the SDL dummy audio driver");
  }
  // 32800 bytes, enough to stream, last 4.1 s; the lower bound on the measured time below comes
  // from this.
  std::string piece = WriteBgm(13, WavFile(1, 8000, 8, PatternBytes(4 * kChunk + 800, 6)));
  double start = Seconds();
  ASSERT_EQ(OpenStream(piece.c_str()), 1);
  ASSERT_EQ(PlayStream(0), 1);
  int v = 0;
  // The 20 s limit keeps the test from hanging if the piece does not stop.
  while (IsBufferPlaying(StreamPlayer.buffer) && Seconds() - start < 20) {
    SetStreamVolume(v++ % 256);  // the main thread's one change while the thread runs
    usleep(5000);
  }
  double seconds = Seconds() - start;
  EXPECT_EQ(IsBufferPlaying(StreamPlayer.buffer), 0);
  EXPECT_GE(seconds, 4.1);  // every byte of the data was heard first
  StopStream();
  CloseStream();
  ExpectClosed();
  ShutdownSound();
  platform::SelectBackend(platform::Backend::Headless);
}

TEST(SyncEventTest, WaitsAndBoundedJoins) {
  platform::SyncEvent* a = platform::CreateSyncEvent();
  platform::SyncEvent* b = platform::CreateSyncEvent();
  platform::SyncEvent* both[2] = {a, b};
  EXPECT_EQ(platform::WaitSyncEvents(both, 2, 10), platform::kWaitTimeout);
  platform::SetSyncEvent(b);
  platform::SetSyncEvent(a);
  // b was set first, yet a is answered first: the position in the array decides, not the order of
  // setting. Taking an event resets it, so the third wait finds nothing.
  EXPECT_EQ(platform::WaitSyncEvents(both, 2, 0), 0);  // the lowest first, each reset once taken
  EXPECT_EQ(platform::WaitSyncEvents(both, 2, 0), 1);
  EXPECT_EQ(platform::WaitSyncEvents(both, 2, 0), platform::kWaitTimeout);
  platform::SyncEvent* null[1] = {nullptr};
  EXPECT_EQ(platform::WaitSyncEvents(null, 1, 0), platform::kWaitFailed);
  // The thread reads the array through the pointer it is given, so the array and event a must live
  // until the join succeeds.
  platform::Thread* t = platform::StartThread(
      [](void* e) { platform::WaitSyncEvents(static_cast<platform::SyncEvent**>(e), 1, platform::kWaitForever); },
      &both[0]);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(platform::JoinThread(t, 20));  // still waiting: the handle stays valid
  platform::SetSyncEvent(a);
  EXPECT_TRUE(platform::JoinThread(t, platform::kWaitForever));
  platform::CloseSyncEvent(a);
  platform::CloseSyncEvent(b);
}

}  // namespace
}  // namespace kt
