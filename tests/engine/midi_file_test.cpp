/*
 * Checks the MIDI converter by building small files in memory, turning them into buffers of stream
 * events and comparing these with lists worked out by hand. Convert does most of this: it sets the
 * looping flag, opens the bytes, calls ConvertMidiToBuffer until a nonzero answer or a cap, and
 * unpacks each buffer into pairs of delta and event word. The open has to succeed before the first
 * conversion, and that first call alone passes true. The last test does the same with a file on
 * disk.
 */
#include "engine/midi_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/music_window.h"
#include "tests/support/midi_writer.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

namespace t = test;
using Event = std::pair<uint32_t, uint32_t>;  // delta ticks, event word
using Buffer = std::vector<Event>;

constexpr uint32_t kTempo = platform::kMidiEventTempo;
constexpr uint32_t kCallback = platform::kMidiEventCallback;
// Packs a short message the way an event word holds it: status in the low byte, then the two data
// bytes. Msg(0x90, 60, 100) is 0x643C90.
uint32_t Msg(int status, int d1, int d2 = 0) { return static_cast<uint32_t>(status | d1 << 8 | d2 << 16); }

// When the open is refused, code is 1 and there are no buffers. A code of 0 means the cap was
// reached with the song still going.
struct Converted {
  std::vector<Buffer> buffers;
  int code = 0;  // the last answer
};

// Converts the file into buffers of the given size until the conversion ends, fails or has
// filled the most buffers.
Converted Convert(const std::vector<uint8_t>& file, int loop = 0, size_t most = 8, uint32_t size = 1024) {
  Converted c;
  // The converter takes looping from this global and not from an argument, so it is set before the
  // first conversion.
  MusicLooping = loop;
  if (OpenMidiMemory(file.data(), file.size()) != 0) {
    c.code = 1;
    return c;
  }
  std::vector<uint8_t> bytes(size);
  platform::MidiBuffer b;
  b.data = bytes.data();
  b.size = size;
  for (size_t i = 0; i < most; ++i) {
    c.code = ConvertMidiToBuffer(i == 0, &b);
    Buffer events;
    for (uint32_t at = 0; at < b.used; at += 12) {
      // The top byte is made unsigned before its shift by 24; as an int, a byte of 0x80 or more
      // would reach the sign bit.
      auto u32 = [&](uint32_t o) { return bytes[o] | bytes[o + 1] << 8 | bytes[o + 2] << 16 | static_cast<uint32_t>(bytes[o + 3]) << 24; };
      EXPECT_EQ(u32(at + 4), 0u);  // stream id
      events.push_back({u32(at), u32(at + 8)});
    }
    // Stored before the code is looked at, because the buffer that ends or fails the conversion
    // can still hold events.
    c.buffers.push_back(events);
    if (c.code != 0) break;
  }
  CloseMidiFile();
  MusicLooping = 0;
  return c;
}

struct Case {
  const char* name;
  std::vector<uint8_t> file;
  std::vector<Buffer> buffers;
  int code;
};

// 86 notes at tick 0: 85 fill 1020 bytes, the last one goes into the next buffer.
std::vector<uint8_t> EightySixNotes() {
  t::MidiTrack track;
  for (int i = 0; i < 86; ++i) track.push_back(t::NoteOn(0, 0, i, 1));
  track.push_back(t::EndOfTrack(0));
  return t::MidiFile(0, 1000, {track});
}

// In the sysex case the dropped events leave their time behind: 10 + 5 + 5 gives the note-off a
// delta of 20. With division 96 a buffer spans 96 x 60,000 / 500,000 = 11 whole ticks, so the note
// 11 ticks after the first still fits and the one 12 ticks after it opens the next buffer.
TEST(MidiFileTest, ConversionAgainstHandMadeStreams) {
  Buffer full;
  for (int i = 0; i < 85; ++i) full.push_back({0, Msg(0x90, i, 1)});
  // Division 1000 lets a buffer cover 120 ticks at the first tempo (1000 x 60,000 / 500,000).
  std::vector<Case> cases = {
      {"format 0, running status, one data byte for program change and channel pressure",
       t::MidiFile(0, 1000,
                   {{t::Program(0, 0, 5), t::NoteOn(0, 0, 60, 100), t::Running(10, {60, 0}), t::Pressure(5, 0, 30),
                     t::Controller(5, 0, 7, 90), t::Controller(0, 0, 10, 64), t::EndOfTrack(0)}}),
       {{{0, Msg(0xC0, 5)},
         {0, Msg(0x90, 60, 100)},
         {10, Msg(0x90, 60, 0)},
         {5, Msg(0xD0, 30)},
         {5, Msg(0xB0, 7, 90) | kCallback},
         {0, Msg(0xB0, 10, 64)}}},
       kMidiConvertEnded},
      {"sysex and other meta events dropped, their time kept",
       t::MidiFile(0, 1000,
                   {{t::NoteOn(0, 0, 60, 100), t::Sysex(10, {0x7E, 0xF7}), t::Meta(5, 0x03, {'a', 'b'}),
                     t::NoteOff(5, 0, 60), t::EndOfTrack(0)}}),
       {{{0, Msg(0x90, 60, 100)}, {20, Msg(0x80, 60, 0x40)}}},
       kMidiConvertEnded},
      {"set tempo as a tempo event; a tempo of 0 passed over",
       t::MidiFile(0, 1000, {{t::Tempo(0, 250000), t::Tempo(0, 0), t::NoteOn(200, 0, 60, 1), t::EndOfTrack(0)}}),
       {{{0, kTempo | 250000}, {200, Msg(0x90, 60, 1)}}},  // 240 ticks a buffer at the new tempo
       kMidiConvertEnded},
      {"format 1 merged by tick, the first track first at equal ticks; an empty track",
       t::MidiFile(1, 1000,
                   {{t::Tempo(0, 500000), t::NoteOn(20, 0, 60, 1), t::EndOfTrack(0)},
                    {t::NoteOn(0, 1, 61, 1), t::NoteOn(20, 1, 62, 1), t::EndOfTrack(0)},
                    {}}),
       {{{0, kTempo | 500000}, {0, Msg(0x91, 61, 1)}, {20, Msg(0x90, 60, 1)}, {0, Msg(0x91, 62, 1)}}},
       kMidiConvertEnded},
      {"a track without its end-of-track event ends with its data",
       t::MidiFile(0, 1000, {{t::NoteOn(3, 0, 60, 1)}}),
       {{{3, Msg(0x90, 60, 1)}}},
       kMidiConvertEnded},
      {"a buffer covers at most division x 60,000 / tempo ticks from its first event",
       t::MidiFile(0, 96, {{t::NoteOn(5, 0, 1, 1), t::NoteOn(11, 0, 2, 1), t::NoteOn(1, 0, 3, 1), t::EndOfTrack(0)}}),
       {{{5, Msg(0x90, 1, 1)}, {11, Msg(0x90, 2, 1)}}, {{1, Msg(0x90, 3, 1)}}},
       kMidiConvertEnded},
      {"the 1024-byte boundary", EightySixNotes(), {full, {{0, Msg(0x90, 85, 1)}}}, kMidiConvertEnded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Converted got = Convert(c.file);
    EXPECT_EQ(got.buffers, c.buffers);
    EXPECT_EQ(got.code, c.code);
  }
}

// A looping song goes on after its last tick (its end-of-track), keeping the rest before it.
TEST(MidiFileTest, ALoopingSongStartsAgainAfterItsEnd) {
  // One pass lasts 10 + 30 = 40 ticks. The note that starts the next pass comes 30 ticks after the
  // note-off, which is the wait the end-of-track carries.
  std::vector<uint8_t> file = t::MidiFile(0, 1000, {{t::NoteOn(0, 0, 60, 1), t::NoteOff(10, 0, 60), t::EndOfTrack(30)}});
  // A looping song does not end by itself, so the cap of two buffers stops it with code 0.
  Converted got = Convert(file, 1, 2);
  ASSERT_EQ(got.buffers.size(), 2u);
  EXPECT_EQ(got.code, 0);
  Buffer first = {{0, Msg(0x90, 60, 1)},  {10, Msg(0x80, 60, 0x40)}, {30, Msg(0x90, 60, 1)},
                  {10, Msg(0x80, 60, 0x40)}, {30, Msg(0x90, 60, 1)},  {10, Msg(0x80, 60, 0x40)},
                  {30, Msg(0x90, 60, 1)}};  // tick 120: the span allowed
  EXPECT_EQ(got.buffers[0], first);
  // Tick 130 lies past the first buffer's span of 120, and its delta still counts from the last
  // event of that buffer.
  EXPECT_EQ(got.buffers[1].front(), Event(10, Msg(0x80, 60, 0x40)));
  // Without any event to play, or without length, a song does not loop.
  EXPECT_EQ(Convert(t::MidiFile(0, 96, {{t::Meta(10, 1, {'x'}), t::EndOfTrack(0)}}), 1).code, kMidiConvertEnded);
  // Note and end are both at tick 0; repeating a pass of no length would not move time forward.
  EXPECT_EQ(Convert(t::MidiFile(0, 96, {{t::NoteOn(0, 0, 1, 1), t::EndOfTrack(0)}}), 1).code, kMidiConvertEnded);
}

TEST(MidiFileTest, DamagedFilesEndTheSong) {
  const std::vector<uint8_t> good = t::MidiFile(0, 96, {{t::NoteOn(0, 0, 60, 100), t::EndOfTrack(10)}});
  std::vector<uint8_t> longTrack = good;
  longTrack[21] += 1;  // the track's length one past the file
  std::vector<uint8_t> varlen = t::MidiFile(0, 96, {{t::NoteOn(0, 0, 60, 100), t::NoteOn(0x81, 0, 61, 1)}});
  varlen.resize(varlen.size() - 4);  // the last delta time's first byte says more follows
  // The low byte of the track length is at offset 21, after the 14-byte header chunk, four letters
  // and three length bytes. It is lowered along with the cut, so the open accepts the file and the
  // damage shows only in the conversion.
  varlen[21] -= 4;
  std::vector<uint8_t> meta = t::MidiFile(0, 96, {{t::NoteOn(0, 0, 60, 100), t::Meta(0, 1, {'a', 'b', 'c'})}});
  // Three bytes of text are announced and one is left.
  meta[21] -= 2;
  meta.resize(meta.size() - 2);  // the text's length past the track
  struct Bad {
    const char* name;
    std::vector<uint8_t> file;
    int open;  // 1: the open refuses it
  } cases[] = {
      {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 10), 1},
      {"header length under 6", t::MidiChunk("MThd", {0, 0, 0, 1, 0}), 1},
      {"no track", t::MidiChunk("MThd", t::HeaderBody(0, 0, 96)), 1},
      {"more tracks than the table", t::MidiChunk("MThd", t::HeaderBody(1, kMaxMidiTracks + 1, 96)), 1},
      {"fewer tracks than the count", t::MidiChunk("MThd", t::HeaderBody(1, 2, 96)), 1},
      {"division 0", t::MidiFile(0, 0, {{t::EndOfTrack(0)}}), 1},
      {"a track length past the file", longTrack, 1},
      {"a data byte with no running status", t::MidiFile(0, 96, {{t::Running(0, {60, 100})}}), 0},
      {"a status byte for data", t::MidiFile(0, 96, {{t::Running(0, {0x90, 0x90, 1})}}), 0},
      {"a system message in a track", t::MidiFile(0, 96, {{t::Running(0, {0xF8})}}), 0},
      {"a variable length past the track", varlen, 0},
      {"meta data past the track", meta, 0},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    Converted got = Convert(c.file);
    if (c.open) {
      EXPECT_EQ(got.code, 1);
      EXPECT_FALSE(MidiFile.open);
    } else {
      EXPECT_EQ(got.code, kMidiConvertBadFile);
      ASSERT_EQ(got.buffers.size(), 1u);
    }
  }
  // The events before the damage still play.
  EXPECT_EQ(Convert(varlen).buffers[0], (Buffer{{0, Msg(0x90, 60, 100)}}));
}

TEST(MidiFileTest, TheFileIsReadFromTheGameFolderInPieces) {
  test::TempGameFolder folder;
  t::MidiTrack track;
  for (int i = 0; i < 400; ++i) track.push_back(t::NoteOn(1, 0, i % 128, 1));  // 4 bytes each
  track.push_back(t::EndOfTrack(0));
  // Division 0x7FFF gives a span of 3,932 ticks, far more than the 400 used, so the buffers end by
  // size: four of 85 events and one of 60.
  std::vector<uint8_t> file = t::MidiFile(0, 0x7FFF, {track});
  folder.Write("MIDI/long.mid", file);
  MusicLooping = 0;
  // The path differs from the written one in case and separator, so the open has to find the file
  // regardless of both.
  ASSERT_EQ(OpenMidiFile("MIDI\\LONG.MID"), 0);
  std::vector<uint8_t> bytes(1024);
  platform::MidiBuffer b;
  b.data = bytes.data();
  b.size = 1024;
  int n = 0, code = 0;
  for (int i = 0; code == 0 && i < 10; ++i) {
    code = ConvertMidiToBuffer(i == 0, &b);
    n += b.used / 12;
  }
  EXPECT_EQ(code, kMidiConvertEnded);
  EXPECT_EQ(n, 400);
  CloseMidiFile();
  EXPECT_EQ(OpenMidiFile("MIDI\\missing.mid"), 1);
}

}  // namespace
}  // namespace kt
