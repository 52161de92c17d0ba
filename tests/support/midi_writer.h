// Standard MIDI Files for tests, fuzz seeds and the sample data: tracks of events as they are
// stored (a channel event without its status byte uses running status), and damaged variants
// from raw chunks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kt::test {

struct MidiEvent {
  uint32_t delta = 0;
  std::vector<uint8_t> bytes;  // the event after its delta time
};
using MidiTrack = std::vector<MidiEvent>;

MidiEvent NoteOn(uint32_t delta, int channel, int key, int velocity);
MidiEvent NoteOff(uint32_t delta, int channel, int key);
MidiEvent Controller(uint32_t delta, int channel, int controller, int value);
MidiEvent Program(uint32_t delta, int channel, int program);
MidiEvent Pressure(uint32_t delta, int channel, int value);  // channel pressure
// data bytes alone: the track's last status again
MidiEvent Running(uint32_t delta, std::vector<uint8_t> data);
MidiEvent Tempo(uint32_t delta, uint32_t microsecondsPerQuarter);
MidiEvent Meta(uint32_t delta, uint8_t type, const std::vector<uint8_t>& data);
MidiEvent Sysex(uint32_t delta, const std::vector<uint8_t>& data);  // F0, length, data
MidiEvent EndOfTrack(uint32_t delta);

// a variable-length number: seven bits a byte, the high bit set on all but the last
std::vector<uint8_t> VarLen(uint32_t v);
// a chunk: four characters, the big-endian length (lengthField when not negative), the body
std::vector<uint8_t> MidiChunk(const std::string& id, const std::vector<uint8_t>& body, int64_t lengthField = -1);
std::vector<uint8_t> TrackBody(const MidiTrack& track);
std::vector<uint8_t> HeaderBody(uint16_t format, uint16_t tracks, uint16_t division);
// "MThd" with the format, the track count and the division, then one "MTrk" per track.
std::vector<uint8_t> MidiFile(uint16_t format, uint16_t division, const std::vector<MidiTrack>& tracks);

}  // namespace kt::test
