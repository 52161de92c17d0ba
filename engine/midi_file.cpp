#include "engine/midi_file.h"

#include <algorithm>
#include <cstring>

#include "engine/music_window.h"
#include "engine/utils.h"

namespace kt {

MidiFileState MidiFile;

namespace {

constexpr uint32_t kDefaultTempo = 500000;

uint32_t Be32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// count bytes of the file at offset; false when they are not all there.
bool ReadAt(uint32_t offset, uint8_t* to, uint32_t count) {
  const MidiFileState& f = MidiFile;
  if (offset > f.size || count > f.size - offset) return false;
  if (f.memory) {
    std::memcpy(to, f.memory + offset, count);
    return true;
  }
  return platform::SeekTo(f.file, offset) && platform::ReadBytes(f.file, to, count) == count;
}

// The track's next byte, from its buffer refilled 1024 bytes at a time; false at its end.
bool NextByte(MidiTrack* t, uint8_t* b) {
  if (t->position >= t->length) return false;
  if (t->position - t->bufferStart >= t->bufferFill) {
    t->bufferStart = t->position;
    t->bufferFill = std::min(kMidiTrackBufferBytes, t->length - t->position);
    if (!ReadAt(t->offset + t->position, t->buffer, t->bufferFill)) {
      t->bufferFill = 0;
      return false;
    }
  }
  *b = t->buffer[t->position - t->bufferStart];
  ++t->position;
  return true;
}

// A variable-length number of at most four bytes.
bool ReadNumber(MidiTrack* t, uint32_t* v) {
  *v = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t b;
    if (!NextByte(t, &b)) return false;
    *v = *v << 7 | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

// Skips count bytes of data; the first few are kept.
bool ReadData(MidiTrack* t, uint32_t count, uint8_t* keep, uint32_t keepSize) {
  if (count > t->length - t->position) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t b;
    if (!NextByte(t, &b)) return false;
    if (i < keepSize) keep[i] = b;
  }
  return true;
}

// Reads the header and the track records. The file (or memory) is set; false when malformed.
bool ReadHeader() {
  MidiFileState& f = MidiFile;
  uint8_t head[14];
  if (!ReadAt(0, head, 14) || std::memcmp(head, "MThd", 4) != 0) return false;
  const uint32_t headerLength = Be32(head + 4);
  if (headerLength < 6) return false;
  f.format = Be16(head + 8);
  f.trackCount = Be16(head + 10);
  f.division = Be16(head + 12);
  if (f.trackCount == 0 || f.trackCount > kMaxMidiTracks || f.division == 0) return false;
  uint64_t at = 8 + static_cast<uint64_t>(headerLength);
  for (int n = 0; n < f.trackCount;) {
    uint8_t chunk[8];
    if (at > 0xFFFFFFFFu || !ReadAt(static_cast<uint32_t>(at), chunk, 8)) return false;
    const uint32_t length = Be32(chunk + 4);
    if (length > f.size - static_cast<int64_t>(at) - 8) return false;
    if (std::memcmp(chunk, "MTrk", 4) == 0) {
      MidiTrack& t = f.tracks[n++];
      t = MidiTrack();
      t.offset = static_cast<uint32_t>(at + 8);
      t.length = length;
    }
    at += 8 + static_cast<uint64_t>(length);  // other chunks are passed over
  }
  return true;
}

int Open() {
  MidiFileState& f = MidiFile;
  if (!ReadHeader() || RewindMidiTracks() != 0) {
    ErrorPrint("MIDI file: malformed header or tracks\n");
    CloseMidiFile();
    return 1;
  }
  f.open = true;
  return 0;
}

// The track whose next event comes first; the first track among equals. Null when all ended.
MidiTrack* FirstTrack() {
  MidiTrack* first = nullptr;
  for (int n = 0; n < MidiFile.trackCount; ++n) {
    MidiTrack* t = &MidiFile.tracks[n];
    if (!t->ended && (!first || t->tick < first->tick)) first = t;
  }
  return first;
}

}  // namespace

int OpenMidiFile(const char* file) {
  CloseMidiFile();
  MidiFile.file = file ? platform::OpenRead(file) : nullptr;
  if (!MidiFile.file) return 1;
  MidiFile.size = platform::FileSize(MidiFile.file);
  return Open();
}

int OpenMidiMemory(const uint8_t* data, size_t size) {
  CloseMidiFile();
  if (!data) return 1;
  MidiFile.memory = data;
  MidiFile.size = static_cast<int64_t>(std::min<size_t>(size, 0x7FFFFFFF));
  return Open();
}

void CloseMidiFile() {
  if (MidiFile.file) platform::CloseFile(MidiFile.file);
  MidiFile.file = nullptr;
  MidiFile.memory = nullptr;
  MidiFile.open = false;
  MidiFile.size = 0;
  MidiFile.trackCount = 0;
}

int RewindMidiTracks() {
  for (int n = 0; n < MidiFile.trackCount; ++n) {
    MidiTrack& t = MidiFile.tracks[n];
    t.position = t.bufferStart = t.bufferFill = 0;
    t.status = 0;
    t.tick = 0;
    t.ended = t.length == 0;
    t.damaged = false;
    uint32_t delta = 0;
    if (!t.ended && !ReadNumber(&t, &delta)) return 1;
    t.tick = delta;
  }
  return 0;
}

int ReadMidiEvent(MidiTrack* t, MidiEventRecord* e) {
  *e = MidiEventRecord();
  e->tick = t->tick;
  uint8_t b;
  bool ok = !t->ended && NextByte(t, &b);
  if (ok && b < 0x80) {
    // running status: the byte is the first data byte
    ok = t->status != 0;
    e->status = t->status;
    e->data1 = b;
  } else if (ok) {
    e->status = b;
    if (b < 0xF0) {
      t->status = b;
      ok = NextByte(t, &e->data1);
    }
  }
  if (ok && e->status < 0xF0) {
    const uint8_t type = e->status & 0xF0;
    if (type != 0xC0 && type != 0xD0) ok = NextByte(t, &e->data2);
    ok = ok && !((e->data1 | e->data2) & 0x80);
  } else if (ok && (e->status == 0xF0 || e->status == 0xF7)) {
    ok = ReadNumber(t, &e->length) && ReadData(t, e->length, nullptr, 0);
  } else if (ok && e->status == 0xFF) {
    ok = NextByte(t, &e->metaType) && ReadNumber(t, &e->length) && ReadData(t, e->length, e->meta, sizeof e->meta);
  } else if (ok) {
    ok = false;  // a system message has no place in a file
  }
  if (!ok) {
    t->ended = true;
    ErrorPrint("MIDI file: malformed event at byte %u of a track\n", t->position);
    return 1;
  }
  if ((e->status == 0xFF && e->metaType == 0x2F) || t->position >= t->length) {
    t->ended = true;  // its end, marked or not
    return 0;
  }
  uint32_t delta;
  if (!ReadNumber(t, &delta)) {
    t->ended = t->damaged = true;
    ErrorPrint("MIDI file: delta time past the end of a track\n");
    return 0;
  }
  t->tick += delta;
  return 0;
}

int AddMidiStreamEvent(const MidiEventRecord& e, platform::MidiBuffer* header) {
  MidiFileState& f = MidiFile;
  uint32_t word = 0, tempo = 0;
  if (e.status < 0xF0) {
    word = platform::kMidiEventShort | e.status | e.data1 << 8 | static_cast<uint32_t>(e.data2) << 16;
    if ((e.status & 0xF0) == 0xB0 && e.data1 == 7) word |= platform::kMidiEventCallback;
  } else if (e.status == 0xFF && e.metaType == 0x51 && e.length >= 3) {
    tempo = static_cast<uint32_t>(e.meta[0]) << 16 | e.meta[1] << 8 | e.meta[2];
    if (tempo == 0) return 0;  // no time a quarter note: passed over
    word = platform::kMidiEventTempo | static_cast<uint32_t>(tempo * 100ull / kMidiTempoMultiplier);
  } else {
    return 0;  // sysex and the other meta events are dropped
  }
  const uint32_t used = header->used;
  if (used + platform::kMidiStreamEventBytes > header->size) return 1;
  if (used > 0 && e.tick - f.firstTick > f.ticksPerBuffer) return 1;
  if (used == 0) f.firstTick = e.tick;
  const uint32_t delta = static_cast<uint32_t>(std::min<uint64_t>(e.tick - f.lastTick, 0xFFFFFFFFu));
  uint8_t* p = header->data + used;
  for (uint32_t v : {delta, 0u, word})
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
  header->used = used + platform::kMidiStreamEventBytes;
  f.lastTick = e.tick;
  f.passAdded = true;
  if (tempo) f.ticksPerBuffer = static_cast<uint64_t>(f.division) * 60000 / tempo;
  return 0;
}

int ConvertMidiToBuffer(int start, platform::MidiBuffer* header) {
  MidiFileState& f = MidiFile;
  if (!header || !header->data) return kMidiConvertBadFile;
  header->used = 0;
  if (!f.open) return kMidiConvertNoFile;
  if (start) {
    f.holding = false;
    f.lastTick = f.loopOffset = f.passEnd = 0;
    f.passAdded = false;
    f.ticksPerBuffer = static_cast<uint64_t>(f.division) * 60000 / kDefaultTempo;
  }
  for (;;) {
    if (!f.holding) {
      for (int n = 0; n < f.trackCount; ++n)
        if (f.tracks[n].damaged) return kMidiConvertBadFile;  // once its last good event is in
      MidiTrack* t = FirstTrack();
      if (!t) {
        // Every track has ended. A loop starts the tracks again after the song's last tick;
        // a song without a stream event or without length does not loop.
        if (!IsMusicLooping() || !f.passAdded || f.passEnd == 0) return kMidiConvertEnded;
        if (RewindMidiTracks() != 0) return kMidiConvertBadFile;
        f.loopOffset += f.passEnd;
        f.passEnd = 0;
        f.passAdded = false;
        continue;
      }
      if (ReadMidiEvent(t, &f.held) != 0) return kMidiConvertBadFile;
      f.passEnd = std::max(f.passEnd, f.held.tick);
      f.held.tick += f.loopOffset;
      f.holding = true;
    }
    if (AddMidiStreamEvent(f.held, header) != 0) return 0;
    f.holding = false;
  }
}

}  // namespace kt
