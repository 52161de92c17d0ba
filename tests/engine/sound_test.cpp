/*
 * Plays small WAV files through the engine's slot, one-shot and stream calls and checks the exact
 * bytes that reach the sound buffers. A test writes a file into a temporary game folder, loads it
 * by its game path, starts it, moves time on with Advance and compares what the buffer delivered
 * with the file's data. Slots and channels are global tables, read directly to see whether a sound
 * is held. Channels are freed by timers, so tests of one-shots also call RunChannelTimers after
 * Advance. Most lengths follow from 8000 bytes a second: 800 bytes last 100 ms.
 */
#include "engine/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/stream.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/sound.h"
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

// The record is found by the buffer's serial and grows over plays of the same buffer: stopping or
// restarting does not clear it, so two full plays of 800 bytes give 1600.
const std::vector<uint8_t>& Delivered(SoundBuffer* buffer) {
  return platform::headless::SoundDelivered(platform::headless::SoundBufferSerial(buffer));
}

// Wraps round the data with a modulo, so n need not be a whole number of passes: 2800 from 800
// bytes is three passes and a half. The data must not be empty unless n is 0.
std::vector<uint8_t> Repeat(const std::vector<uint8_t>& data, size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = data[i % data.size()];
  return out;
}

// The folder is declared before the sound system, so it is built first and destroyed last: the
// files outlive the sound that may still use them.
class SoundTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a started sound system.
  void SetUp() override { ASSERT_EQ(sound.started(), 1); }
  static void Advance(uint32_t ms) { test::HeadlessSound::Advance(ms); }
  // Writes WAV\<name>.wav and answers its game path.
  std::string WriteWav(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The file is written under a slash but answered with a backslash, so loading it also
    // exercises the engine's handling of game paths.
    folder.Write("WAV/" + name + ".wav", bytes);
    return "WAV\\" + name + ".wav";
  }
  // Delivers window timers to the channels, as the message loop does.
  void RunChannelTimers() {
    // Peeking first makes sure an event is waiting before GetEvent takes it off the queue. Events
    // that are not timers are taken and dropped; for a timer, e.code goes in as the third argument
    // of the timer procedure.
    platform::Event e;
    while (platform::PeekEvent(&e)) {
      platform::GetEvent(&e);
      if (e.kind == platform::EventKind::Timer) SoundChannelTimerProc(nullptr, 0, e.code, 0);
    }
  }
  test::TempGameFolder folder;
  test::HeadlessSound sound;
};

// 8000 frames a second, 8-bit mono: a frame a byte, 8 bytes a millisecond.
std::vector<uint8_t> Effect(size_t bytes, uint32_t seed) { return WavFile(1, 8000, 8, PatternBytes(bytes, seed)); }

// Loads one file per case into slot 5. An accepted file must also play back exactly its data
// chunk, which shows that no header, pad byte or neighbouring chunk is taken for sound.
TEST_F(SoundTest, WaveFilesLoadOrAreRefused) {
  const std::vector<uint8_t> data = PatternBytes(400, 7);
  const std::vector<uint8_t> fmt8 = WavFormatBody(1, 1, 8000, 8);
  // The plain fmt body is 16 bytes; the two zero bytes appended are the size of an empty format
  // extension.
  std::vector<uint8_t> fmt18 = fmt8;
  fmt18.insert(fmt18.end(), {0, 0});
  // Cuts 100 bytes of sound off the end while the data chunk's header still promises 400.
  std::vector<uint8_t> truncated = WavFile(1, 8000, 8, data);
  truncated.resize(truncated.size() - 100);
  std::vector<uint8_t> dataTooLong = WavFile(1, 8000, 8, data);
  // Offset 40 is the data chunk's size: 12 bytes of RIFF header, 24 of fmt chunk and the 4 letters
  // of the chunk's name come before it.
  test::PutU32(dataTooLong, 40, 100000);
  // The RIFF sizes near the end of the table work out like this: 4 + 24 counts the WAVE word and
  // the whole fmt chunk, so the data chunk starts just where the form stops and is not found. A
  // size of 100 covers the start of the data chunk but not its 400 bytes, and that is enough.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool loads;
  } cases[] = {
      {"8-bit mono", WavFile(1, 8000, 8, data), true},
      {"16-bit stereo", WavFile(2, 8000, 16, data), true},
      {"a chunk between fmt and data", RiffFile({{"fmt ", fmt8}, {"LIST", PatternBytes(30, 1)}, {"data", data}}), true},
      {"data before fmt", RiffFile({{"data", data}, {"fmt ", fmt8}}), true},
      {"an odd chunk and its pad byte", RiffFile({{"fmt ", fmt8}, {"junk", PatternBytes(5, 2)}, {"data", data}}), true},
      {"an 18-byte fmt", RiffFile({{"fmt ", fmt18}, {"data", data}}), true},
      {"ADPCM", RiffFile({{"fmt ", WavFormatBody(2, 1, 8000, 8)}, {"data", data}}), false},
      {"a 14-byte fmt", RiffFile({{"fmt ", std::vector<uint8_t>(fmt8.begin(), fmt8.begin() + 14)}, {"data", data}}), false},
      {"no fmt", RiffFile({{"data", data}}), false},
      {"no data", RiffFile({{"fmt ", fmt8}}), false},
      {"empty data", WavFile(1, 8000, 8, {}), false},
      {"truncated", truncated, false},
      {"data larger than the file", dataTooLong, false},
      // Chunks are bounded by the file, not by the RIFF size; they must start inside the form.
      {"RIFF larger than the file", RiffFile({{"fmt ", fmt8}, {"data", data}}, "WAVE", 100000), true},
      {"data running past the RIFF end", RiffFile({{"fmt ", fmt8}, {"data", data}}, "WAVE", 100), true},
      {"data after the RIFF end", RiffFile({{"fmt ", fmt8}, {"data", data}}, "WAVE", 4 + 24), false},
      {"not WAVE", RiffFile({{"fmt ", fmt8}, {"data", data}}, "AVI "), false},
      {"not RIFF", std::vector<uint8_t>(500, 'x'), false},
      {"a header only", std::vector<uint8_t>{'R', 'I', 'F', 'F', 4, 0, 0, 0}, false},
      {"no channels", RiffFile({{"fmt ", WavFormatBody(1, 0, 8000, 8)}, {"data", data}}), false},
      {"three channels", RiffFile({{"fmt ", WavFormatBody(1, 3, 8000, 8)}, {"data", data}}), false},
      {"24-bit", RiffFile({{"fmt ", WavFormatBody(1, 1, 8000, 24)}, {"data", data}}), false},
      {"block align 0", RiffFile({{"fmt ", WavFormatBody(1, 2, 8000, 16, 0)}, {"data", data}}), false},
      {"block align 3", RiffFile({{"fmt ", WavFormatBody(1, 1, 8000, 16, 3)}, {"data", data}}), false},
      {"rate 0", RiffFile({{"fmt ", WavFormatBody(1, 1, 0, 8)}, {"data", data}}), false},
      {"rate 2^32 - 1", RiffFile({{"fmt ", WavFormatBody(1, 1, 0xFFFFFFFFu, 8)}, {"data", data}}), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = WriteWav("c" + std::to_string(n++), c.file);
    ASSERT_EQ(LoadSoundSlot(5, "WAV\\159.wav"), 0);  // a missing file: the slot is empty
    ASSERT_EQ(LoadSoundSlot(5, path.c_str()), c.loads ? 1 : 0);
    EXPECT_EQ(SoundSlots[5] != nullptr, c.loads);
    if (!c.loads) continue;
    ASSERT_EQ(PlaySoundSlot(5, 0), 1);
    // Far longer than any case needs: 400 bytes last 50 ms as 8-bit mono and 12.5 ms as 16-bit
    // stereo.
    Advance(1000);
    EXPECT_EQ(Delivered(SoundSlots[5]), data);
  }
}

// RIFF chunks are padded to an even length, so 401 bytes of data get one more byte behind them. A
// file that lacks just this byte is still loaded, and all 401 bytes play.
TEST_F(SoundTest, ARiffSizeCountingAMissingPadBytePlaysItsData) {
  const std::vector<uint8_t> data = PatternBytes(401, 9);
  std::vector<uint8_t> file = RiffFile({{"fmt ", WavFormatBody(1, 1, 8000, 8)}, {"data", data}});
  file.pop_back();  // the pad byte the RIFF size still counts
  // The size is little-endian. The top byte is widened to unsigned before the shift, as a value of
  // 128 or more would not fit a signed int.
  const uint32_t riffSize = file[4] | file[5] << 8 | file[6] << 16 | static_cast<uint32_t>(file[7]) << 24;
  // The header counts 4 + 24 + 8 + 401 + 1 = 438 bytes, so with its own 8 it describes 446, while
  // the file now has 445.
  ASSERT_EQ(riffSize + 8u, file.size() + 1);
  ASSERT_EQ(LoadSoundSlot(4, WriteWav("odd", file).c_str()), 1);
  ASSERT_EQ(PlaySoundSlot(4, 0), 1);
  Advance(1000);
  EXPECT_EQ(Delivered(SoundSlots[4]), data);
}

// A slot that held a good sound must not keep it when the next load is refused; otherwise a later
// play would sound the old effect.
TEST_F(SoundTest, AFailedLoadEmptiesTheSlot) {
  ASSERT_EQ(LoadSoundSlot(2, WriteWav("a", Effect(800, 1)).c_str()), 1);
  std::vector<uint8_t> bad = Effect(800, 1);
  // Byte 20 is the low byte of the format tag: 12 bytes of RIFF header and the 8 of the fmt
  // chunk's header come before it.
  bad[20] = 2;  // ADPCM
  EXPECT_EQ(LoadSoundSlot(2, WriteWav("b", bad).c_str()), 0);
  EXPECT_EQ(SoundSlots[2], nullptr);
  EXPECT_EQ(PlaySoundSlot(2, 0), 0);
}

TEST_F(SoundTest, AnEffectEndsWhenItsDataWould) {
  const std::vector<uint8_t> data = PatternBytes(800, 3);  // 100 ms
  ASSERT_EQ(LoadSoundSlot(3, WriteWav("132", WavFile(1, 8000, 8, data)).c_str()), 1);
  ASSERT_EQ(PlaySoundSlot(3, 0), 1);
  // The checks at 99 and 101 ms close in on the end at 100 ms from both sides.
  Advance(99);
  EXPECT_EQ(IsSoundSlotPlaying(3), 1);
  Advance(2);
  EXPECT_EQ(IsSoundSlotPlaying(3), 0);
  EXPECT_EQ(Delivered(SoundSlots[3]), data);
  // Both start at 1, so a play position of 0 must have been written by the call.
  uint32_t play = 1, write = 1;
  ASSERT_EQ(GetBufferPosition(SoundSlots[3], &play, &write), 1);
  EXPECT_EQ(play, 0u);  // a finished sound is back at its start
  ASSERT_EQ(PlaySoundSlot(3, 0), 1);
  // The record now holds both plays, 1600 bytes, the second one from the first byte again.
  Advance(200);
  EXPECT_EQ(Delivered(SoundSlots[3]), Repeat(data, 1600));
}

// Only a playing sound is rewound: a stopped one goes on from where it stopped.
TEST_F(SoundTest, AStoppedSlotPlaysOnFromWhereItStopped) {
  const std::vector<uint8_t> data = PatternBytes(800, 5);
  ASSERT_EQ(LoadSoundSlot(3, WriteWav("149", WavFile(1, 8000, 8, data)).c_str()), 1);
  ASSERT_EQ(PlaySoundSlot(3, 0), 1);
  Advance(50);
  ASSERT_EQ(StopSoundSlot(3), 1);
  // Time passing while the sound is stopped adds nothing: the 50 ms before the stop gave 400
  // bytes, and 400 it stays.
  Advance(20);
  ASSERT_EQ(Delivered(SoundSlots[3]).size(), 400u);
  ASSERT_EQ(PlaySoundSlot(3, 0), 1);
  // The remaining 400 bytes last 50 ms, so the sound is still on after 49 and over after 51. Both
  // parts together are the data exactly once.
  Advance(49);
  EXPECT_EQ(IsSoundSlotPlaying(3), 1);
  Advance(2);
  EXPECT_EQ(IsSoundSlotPlaying(3), 0);
  EXPECT_EQ(Delivered(SoundSlots[3]), data);
}

TEST_F(SoundTest, PlayingASlotAgainRestartsIt) {
  const std::vector<uint8_t> data = PatternBytes(800, 4);
  ASSERT_EQ(LoadSoundSlot(3, WriteWav("147", WavFile(1, 8000, 8, data)).c_str()), 1);
  ASSERT_EQ(PlaySoundSlot(3, 0), 1);
  Advance(50);
  ASSERT_EQ(Delivered(SoundSlots[3]).size(), 400u);
  ASSERT_EQ(PlaySoundSlot(3, 0), 1);
  // Started over at 50 ms, the sound needs its full 100 ms again. Had it merely gone on, it would
  // have ended 50 ms after the second call.
  Advance(99);
  EXPECT_EQ(IsSoundSlotPlaying(3), 1);
  Advance(2);
  // The first half from the play that was broken off, then the whole sound.
  std::vector<uint8_t> expected(data.begin(), data.begin() + 400);
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(Delivered(SoundSlots[3]), expected);
}

TEST_F(SoundTest, ALoopingSlotLoopsUntilStopped) {
  const std::vector<uint8_t> data = PatternBytes(800, 5);
  ASSERT_EQ(LoadAndPlaySoundSlot(2, WriteWav("148", WavFile(1, 8000, 8, data)).c_str(), 1), 1);
  // 350 ms are 2800 bytes: three passes of 800 and 400 bytes of the fourth, which is also the
  // position found after the stop.
  Advance(350);
  EXPECT_EQ(IsSoundSlotPlaying(2), 1);
  EXPECT_EQ(GetBufferStatus(SoundSlots[2]), kBufferPlaying | kBufferLooping);
  EXPECT_EQ(Delivered(SoundSlots[2]), Repeat(data, 2800));
  ASSERT_EQ(StopSoundSlot(2), 1);
  Advance(100);
  EXPECT_EQ(IsSoundSlotPlaying(2), 0);
  uint32_t play = 0;
  GetBufferPosition(SoundSlots[2], &play, nullptr);
  EXPECT_EQ(play, 400u);  // stopped where it was
  EXPECT_EQ(Delivered(SoundSlots[2]).size(), 2800u);
}

TEST_F(SoundTest, SlotsOutsideTheTableAnswerZero) {
  std::string path = WriteWav("e", Effect(80, 1));
  // FreeSoundSlot gives no answer to check, so for it the test is that the call returns.
  for (int slot : {-1, 16}) {
    EXPECT_EQ(LoadSoundSlot(slot, path.c_str()), 0);
    EXPECT_EQ(LoadAndPlaySoundSlot(slot, path.c_str(), 0), 0);
    EXPECT_EQ(PlaySoundSlot(slot, 0), 0);
    EXPECT_EQ(StopSoundSlot(slot), 0);
    EXPECT_EQ(SetSoundSlotPan(slot, 0), 0);
    EXPECT_EQ(SetSoundSlotVolume(slot, 0), 0);
    EXPECT_EQ(IsSoundSlotPlaying(slot), 0);
    FreeSoundSlot(slot);
  }
  // A load into a bad slot is refused before a buffer is made for it.
  EXPECT_EQ(platform::headless::SoundBuffersCreated(), 0u);
}

// Volume and pan in hundredths of a decibel, measured on the mixed output of a constant signal.
TEST_F(SoundTest, VolumeAndPanAttenuateTheMixedOutput) {
  // 800 frames of 16-bit mono. A constant 16384 of 32768 makes each output sample 0.5 before
  // attenuation, so the level can be read off a single frame.
  std::vector<uint8_t> data(2 * 800);
  for (size_t i = 0; i < data.size(); i += 2) test::PutU16(data, i, 16384);  // half of full scale
  ASSERT_EQ(LoadSoundSlot(1, WriteWav("dc", WavFile(1, 8000, 16, data)).c_str()), 1);
  // Volume lowers both sides, and pan lowers one more: a negative pan the right, a positive one
  // the left. Volume -1000 with pan 1000 gives 10 + 10 = 20 dB down on the left and 10 on the
  // right.
  struct Case {
    int volume, pan;
    double leftDb, rightDb;
  } cases[] = {{0, 0, 0, 0},         {-600, 0, -6, -6},      {-4980, 0, -49.8, -49.8},
               {0, -2000, 0, -20},   {0, 3000, -30, 0},      {-1000, 1000, -20, -10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
    ASSERT_EQ(SetSoundSlotVolume(1, c.volume), 1);
    ASSERT_EQ(SetSoundSlotPan(1, c.pan), 1);
    // Looped, because the signal lasts 100 ms and has to go on sounding through the silence check
    // after the cases.
    ASSERT_EQ(PlaySoundSlot(1, 1), 1);
    platform::headless::RecordSoundOutput(true);
    Advance(10);
    platform::headless::RecordSoundOutput(false);
    const std::vector<float>& out = platform::headless::SoundOutput();
    ASSERT_GE(out.size(), 2u);
    // Output samples alternate left and right, so the last two are the final frame. Volume -600
    // leaves about 0.2506, and 20 * log10(0.2506 / 0.5) is about -6.
    EXPECT_NEAR(20 * std::log10(out[out.size() - 2] / 0.5), c.leftDb, 0.01);
    EXPECT_NEAR(20 * std::log10(out[out.size() - 1] / 0.5), c.rightDb, 0.01);
  }
  EXPECT_EQ(SetSoundSlotVolume(1, -10000), 1);
  platform::headless::RecordSoundOutput(true);
  Advance(10);
  EXPECT_EQ(platform::headless::SoundOutput().back(), 0.0f);  // -10000 is silence
  EXPECT_EQ(SetSoundSlotVolume(1, 1), 0);                     // louder than full is refused
  EXPECT_EQ(SetSoundSlotPan(1, 10001), 0);
  // The refused value of 1 must not have replaced the volume accepted before it.
  int volume = 0;
  EXPECT_EQ(GetBufferVolume(SoundSlots[1], &volume), 1);
  EXPECT_EQ(volume, -10000);
}

// Channel 0 is kept for the looping sound and one-shots share channels 1 to 15. The test follows
// the choice of channel from an empty table to a full one.
TEST_F(SoundTest, OneShotsPlayOnTheFirstIdleChannel) {
  std::string shortOne = WriteWav("s", Effect(800, 1));   // 100 ms
  std::string longOne = WriteWav("l", Effect(40000, 2));  // 5 s
  ASSERT_EQ(PlaySoundOnce(shortOne.c_str(), 0, 0), 1);
  ASSERT_EQ(PlaySoundOnce(longOne.c_str(), 0, 0), 1);
  ASSERT_EQ(PlaySoundOnce(longOne.c_str(), 0, 0), 1);
  EXPECT_EQ(SoundChannels[0], nullptr);
  for (int ch = 1; ch <= 3; ++ch) EXPECT_NE(SoundChannels[ch], nullptr) << ch;
  // A channel's age goes up as later sounds start: after three starts the first stands at 3 and
  // the newest at 1.
  EXPECT_EQ(SoundChannelAges[1], 3u);
  EXPECT_EQ(SoundChannelAges[3], 1u);
  Advance(1000);
  RunChannelTimers();  // the finished sound's timer frees its channel
  EXPECT_EQ(SoundChannels[1], nullptr);
  EXPECT_EQ(SoundChannelAges[1], 0u);
  EXPECT_NE(SoundChannels[2], nullptr);
  // The short sound has ended and its channel is the lowest idle one, while channels 2 and 3 still
  // play their 5 seconds.
  EXPECT_EQ(PickSoundChannel(), 1);
  ASSERT_EQ(PlaySoundOnce(longOne.c_str(), 0, 0), 1);
  EXPECT_NE(SoundChannels[1], nullptr);
  // Channels 1 to 3 are busy, and 12 more sounds fill 4 to 15. Channel 1 was taken again after 2
  // and 3, so channel 2 now holds the oldest sound.
  for (int i = 0; i < 12; ++i) ASSERT_EQ(PlaySoundOnce(longOne.c_str(), 0, 0), 1);
  EXPECT_EQ(PickSoundChannel(), 2);  // all 15 busy: the one started first
  ASSERT_EQ(PlaySoundOnce(shortOne.c_str(), 1, -600), 1);  // looping: channel 0
  ASSERT_NE(SoundChannels[0], nullptr);
  // Twenty times the length of the looping sound: neither its end nor a timer may free channel 0,
  // which StopLoopChannel does at once.
  Advance(2000);
  RunChannelTimers();
  EXPECT_EQ(IsBufferPlaying(SoundChannels[0]), 1);
  StopLoopChannel();
  EXPECT_EQ(SoundChannels[0], nullptr);
}

TEST_F(SoundTest, WithoutADeviceEverySoundCallDoesNothing) {
  // The fixture has already started sound with a working device, so it is shut down before the
  // failing start.
  ShutdownSound();
  platform::headless::FailSoundDevice(true);
  EXPECT_EQ(InitSound(nullptr), 0);
  EXPECT_EQ(DirectSoundObject, nullptr);
  std::string path = WriteWav("e", Effect(800, 1));
  // The stream's file exists, so the 0 from OpenStream is due to the absent device and not to a
  // missing file.
  folder.Write("BGM/BGM01.wav", Effect(40000, 1));
  EXPECT_EQ(LoadSoundSlot(0, path.c_str()), 0);
  EXPECT_EQ(LoadAndPlaySoundSlot(0, path.c_str(), 1), 0);
  EXPECT_EQ(PlaySoundSlot(0, 0), 0);
  EXPECT_EQ(IsSoundSlotPlaying(0), 0);
  EXPECT_EQ(PlaySoundOnce(path.c_str(), 0, 0), 0);
  EXPECT_EQ(LoadWave(path.c_str()), nullptr);
  EXPECT_EQ(OpenStream("BGM\\BGM01.wav"), 0);
  EXPECT_EQ(PlayStream(1), 0);
  SetStreamVolume(128);
  EXPECT_EQ(StopStream(), 0);
  CloseStream();
  EXPECT_EQ(StreamPlayer.opened, 0u);
  EXPECT_EQ(StreamPlayer.file, nullptr);
  EXPECT_EQ(platform::headless::SoundBuffersCreated(), 0u);
  // Shutting down has to be possible after a start that failed, too.
  ShutdownSound();
}

TEST_F(SoundTest, WithoutASoundDriverTheRealBackendIsSilent) {
  ShutdownSound();
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // Copied at once, because the pointer from getenv need not stay valid when setenv changes the
  // variable.
  std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  platform::SelectBackend(platform::Backend::Sdl);
  EXPECT_EQ(InitSound(nullptr), 0);
  EXPECT_EQ(LoadSoundSlot(0, WriteWav("e", Effect(800, 1)).c_str()), 0);
  ShutdownSound();
  // The chosen backend and the environment belong to the whole process, so both are put back for
  // later tests. The checks above are EXPECTs, so a failure among them still gets here.
  platform::SelectBackend(platform::Backend::Headless);
  if (old)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

// Files from an independent writer play exactly their data, and damaged copies are refused.
TEST_F(SoundTest, SoxFilesPlay) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) KT_MISSING_TOOL("sox");
  struct Case {
    int bits, channels;
  } cases[] = {{8, 1}, {8, 2}, {16, 1}, {16, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << "-bit, " << c.channels << " channels");
    std::string name = "sox" + std::to_string(c.bits) + "_" + std::to_string(c.channels);
    std::string wav = folder.path() + "/WAV/" + name + ".wav";
    std::string raw = folder.path() + "/" + name + ".raw";
    // sox writes into WAV by itself and not through the folder object, so a file is put there
    // first to have the directory in place.
    folder.Write("WAV/.keep", std::string());
    // The first run makes a quarter second of a 440 Hz tone as WAV; the second, run only if the
    // first succeeds, turns that file into headerless samples, the bytes the engine is expected to
    // deliver.
    std::string make = "sox -n -r 11025 -b " + std::to_string(c.bits) + " -c " + std::to_string(c.channels) + " '" +
                       wav + "' synth 0.25 sine 440 >/dev/null 2>&1 && sox '" + wav + "' -t raw '" + raw + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::vector<uint8_t> expected = folder.Read(name + ".raw");
    ASSERT_FALSE(expected.empty());
    std::string path = "WAV\\" + name + ".wav";
    ASSERT_EQ(LoadAndPlaySoundSlot(4, path.c_str(), 0), 1);
    Advance(300);
    EXPECT_EQ(IsSoundSlotPlaying(4), 0);
    EXPECT_EQ(Delivered(SoundSlots[4]), expected);
    std::vector<uint8_t> cut = folder.Read("WAV/" + name + ".wav");
    // Half a file still carries the header with the full data size, so the load must fail.
    cut.resize(cut.size() / 2);
    EXPECT_EQ(LoadSoundSlot(4, WriteWav(name + "_cut", cut).c_str()), 0);
  }
}

}  // namespace
}  // namespace kt
