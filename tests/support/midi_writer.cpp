/*
 * Builds Standard MIDI Files in memory from the inside out. The event functions return a delta
 * time with the event's raw bytes, TrackBody strings these together, and MidiChunk wraps a body
 * with its id and length. MidiFile joins the header chunk and the track chunks. Nothing checks the
 * order or meaning of the events, so a test can store invalid ones.
 */
#include "tests/support/midi_writer.h"

namespace kt::test {

namespace {

// Puts the status byte in front of the data, with the channel in its low four bits: status 0x90 on
// channel 3 gives 0x93, and channel 17 wraps to 1.
MidiEvent Channel(uint32_t delta, int status, int channel, std::vector<uint8_t> data) {
  data.insert(data.begin(), static_cast<uint8_t>(status | (channel & 0x0F)));
  return {delta, data};
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

}  // namespace

MidiEvent NoteOn(uint32_t delta, int channel, int key, int velocity) {
  return Channel(delta, 0x90, channel, {static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)});
}
MidiEvent NoteOff(uint32_t delta, int channel, int key) {
  return Channel(delta, 0x80, channel, {static_cast<uint8_t>(key), 0x40});
}
MidiEvent Controller(uint32_t delta, int channel, int controller, int value) {
  return Channel(delta, 0xB0, channel, {static_cast<uint8_t>(controller), static_cast<uint8_t>(value)});
}
MidiEvent Program(uint32_t delta, int channel, int program) {
  return Channel(delta, 0xC0, channel, {static_cast<uint8_t>(program)});
}
MidiEvent Pressure(uint32_t delta, int channel, int value) {
  return Channel(delta, 0xD0, channel, {static_cast<uint8_t>(value)});
}
// Must follow a channel event in the same track, because meta and sysex events cancel running
// status.
MidiEvent Running(uint32_t delta, std::vector<uint8_t> data) { return {delta, std::move(data)}; }

// The tempo is three bytes, high byte first: 500000 is stored as 07 A1 20, and bits above the 24th
// are dropped.
MidiEvent Tempo(uint32_t delta, uint32_t us) {
  return Meta(delta, 0x51, {static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)});
}

MidiEvent Meta(uint32_t delta, uint8_t type, const std::vector<uint8_t>& data) {
  MidiEvent e{delta, {0xFF, type}};
  Append(e.bytes, VarLen(static_cast<uint32_t>(data.size())));
  Append(e.bytes, data);
  return e;
}

MidiEvent Sysex(uint32_t delta, const std::vector<uint8_t>& data) {
  MidiEvent e{delta, {0xF0}};
  Append(e.bytes, VarLen(static_cast<uint32_t>(data.size())));
  Append(e.bytes, data);
  return e;
}

MidiEvent EndOfTrack(uint32_t delta) { return Meta(delta, 0x2F, {}); }

std::vector<uint8_t> VarLen(uint32_t v) {
  // Starts with the low seven bits and puts higher groups in front: 200 gives 48, then 81 before
  // it, so 81 48. Zero still yields one byte.
  std::vector<uint8_t> out{static_cast<uint8_t>(v & 0x7F)};
  while (v >>= 7) out.insert(out.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
  return out;
}

std::vector<uint8_t> MidiChunk(const std::string& id, const std::vector<uint8_t>& body, int64_t lengthField) {
  std::vector<uint8_t> out(id.begin(), id.end());
  // A short id is padded with spaces and a long one cut, so the length starts at byte 4 either
  // way.
  out.resize(4, ' ');
  // Only the stated length changes; the body is still written whole.
  const uint32_t n = lengthField < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(lengthField);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
  Append(out, body);
  return out;
}

// Adds no end marker, so the caller puts EndOfTrack last where the track needs one.
std::vector<uint8_t> TrackBody(const MidiTrack& track) {
  std::vector<uint8_t> body;
  for (const MidiEvent& e : track) {
    Append(body, VarLen(e.delta));
    Append(body, e.bytes);
  }
  return body;
}

std::vector<uint8_t> HeaderBody(uint16_t format, uint16_t tracks, uint16_t division) {
  return {static_cast<uint8_t>(format >> 8), static_cast<uint8_t>(format), static_cast<uint8_t>(tracks >> 8),
          static_cast<uint8_t>(tracks), static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)};
}

std::vector<uint8_t> MidiFile(uint16_t format, uint16_t division, const std::vector<MidiTrack>& tracks) {
  std::vector<uint8_t> out = MidiChunk("MThd", HeaderBody(format, static_cast<uint16_t>(tracks.size()), division));
  for (const MidiTrack& t : tracks) Append(out, MidiChunk("MTrk", TrackBody(t)));
  return out;
}

}  // namespace kt::test
