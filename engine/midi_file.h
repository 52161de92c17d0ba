// Standard MIDI Files for the music window's stream mode: the tracks are read 1024 bytes at a
// time and merged by tick into buffers of 12-byte stream events.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/midi.h"
#include "platform/system.h"

namespace kt {

constexpr uint32_t kMidiTrackBufferBytes = 1024;
constexpr int kMaxMidiTracks = 64;
constexpr uint32_t kMidiTempoMultiplier = 100;  // percent: the tempo unchanged
// ConvertMidiToBuffer's answers besides 0.
constexpr int kMidiConvertNoFile = -101;
constexpr int kMidiConvertBadFile = -102;  // malformed or unreadable
constexpr int kMidiConvertEnded = -103;    // the song has ended and does not loop

struct MidiTrack {
  uint32_t offset = 0;    // of its data in the file
  uint32_t length = 0;
  uint32_t position = 0;  // bytes of the track read
  uint32_t bufferStart = 0;  // the track position of buffer[0]
  uint32_t bufferFill = 0;
  uint8_t buffer[kMidiTrackBufferBytes] = {};
  uint64_t tick = 0;   // absolute tick of its next event
  uint8_t status = 0;  // running status; 0 none yet
  bool ended = false;
  bool damaged = false;  // ended by a delta time that could not be read
};

// One event as read: a channel message, or sysex (0xF0, 0xF7) or meta (0xFF) with its length.
struct MidiEventRecord {
  uint64_t tick = 0;
  uint8_t status = 0;
  uint8_t data1 = 0, data2 = 0;
  uint8_t metaType = 0;
  uint32_t length = 0;
  uint8_t meta[3] = {};  // the first data bytes of a meta event
};

struct MidiFileState {
  bool open = false;
  platform::File* file = nullptr;
  const uint8_t* memory = nullptr;  // or the file in memory
  int64_t size = 0;
  uint16_t format = 0, trackCount = 0, division = 0;
  MidiTrack tracks[kMaxMidiTracks];
  // the conversion
  bool holding = false;  // held back from a full buffer
  MidiEventRecord held;
  uint64_t lastTick = 0;     // of the last stream event
  uint64_t firstTick = 0;    // of the buffer's first event
  uint64_t loopOffset = 0;   // ticks of the passes before this one
  uint64_t passEnd = 0;      // the last tick read in this pass
  bool passAdded = false;    // this pass gave a stream event
  uint64_t ticksPerBuffer = 0;
};
extern MidiFileState MidiFile;

// 0, or 1 when the file is missing or malformed (nothing stays open then).
int OpenMidiFile(const char* file);
// the same over a file in memory (kept by the caller while open).
int OpenMidiMemory(const uint8_t* data, size_t size);
void CloseMidiFile();
// every track back at its start with its first delta time read; 0 or 1.
int RewindMidiTracks();
// the track's next event, then its next delta time; 0 or 1 when the event is malformed. A
// delta time past the track's end leaves the track ended and damaged.
int ReadMidiEvent(MidiTrack* track, MidiEventRecord* event);
// fills the buffer with the next events (start: from the song's start): 0, kMidiConvertEnded
// or another negative error; the buffer holds what was converted in every case.
int ConvertMidiToBuffer(int start, platform::MidiBuffer* header);
// one event into the buffer; 1 when the buffer is full (the event not added), else 0.
int AddMidiStreamEvent(const MidiEventRecord& event, platform::MidiBuffer* header);

}  // namespace kt
