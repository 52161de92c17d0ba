// MIDI output: a stream device that plays queued buffers of stream events, and a sequencer that
// plays a Standard MIDI File. The real backend renders both with a General MIDI sound font
// (KT_SOUNDFONT, else the Debian package's file) into the mixer; without a sound font or a sound
// device there is no MIDI output. The headless backend plays them on the virtual clock and
// records what would have sounded.
#pragma once
#include <cstdint>

namespace platform {

// music window, sequencer mode: whether a MIDI output exists.
bool MidiOutputPresent();

// Stream events: 12 bytes, three little-endian u32: delta ticks, stream id (0), event word.
// The event word's top byte is its kind; a short message is status, data 1, data 2 in the low
// three bytes, a tempo the microseconds a quarter note.
constexpr uint32_t kMidiStreamEventBytes = 12;
constexpr uint32_t kMidiEventShort = 0x00u << 24;
constexpr uint32_t kMidiEventTempo = 0x01u << 24;
constexpr uint32_t kMidiEventNop = 0x02u << 24;
constexpr uint32_t kMidiEventCallback = 0x40000000u;  // the callback hears the event when it plays
constexpr uint32_t kMidiMaxBufferBytes = 65536;
constexpr uint32_t kMidiDefaultTempo = 500000;
constexpr uint32_t kMidiDefaultDivision = 96;
constexpr int32_t kMidiStreamDevice = 1;  // the device a headless log entry names

// A buffer of stream events the caller owns; prepared once, queued, returned by the device.
struct MidiBuffer {
  uint8_t* data = nullptr;
  uint32_t size = 0;  // bytes at data
  uint32_t used = 0;  // bytes of events, a multiple of 12
  bool prepared = false;
  bool queued = false;  // from the queueing until the device returns it
};

enum class MidiNotice { BufferDone, EventPlayed };
// Runs on the stream device's own thread: a buffer came back (played, or returned by a halt),
// or an event with the callback flag was played (event: its word).
using MidiStreamCallback = void (*)(MidiNotice notice, MidiBuffer* buffer, uint32_t event, void* user);

// StartMidiStream: opens the one stream device, paused, at the default tempo and division;
// false without MIDI output or when it is open already.
bool OpenMidiStream(MidiStreamCallback callback, void* user);
bool MidiStreamIsOpen();
// StopMidiStream: forgets every buffer still queued (no notice) and ends the device's thread.
// Not from the callback.
void CloseMidiStream();
// ticks a quarter note, or the SMPTE form (top byte -24, -25, -29 or -30 frames a second, low
// byte ticks a frame); false for 0 or a bad SMPTE form.
bool SetMidiStreamDivision(uint32_t division);
// the buffer's size within 1..kMidiMaxBufferBytes and data set; false while it is queued.
bool PrepareMidiBuffer(MidiBuffer* buffer);
bool UnprepareMidiBuffer(MidiBuffer* buffer);
// plays after the buffers queued before it; a prepared buffer not queued, used a multiple of 12.
bool QueueMidiBuffer(MidiBuffer* buffer);
// the stream's clock runs (after the open or a pause) or holds; a pause silences the notes.
bool ResumeMidiStream();
bool PauseMidiStream();
// stops and silences; the position goes back to tick 0 and every queued buffer is returned
// (BufferDone each, in order).
bool HaltMidiStream();
// WM_USER + 101 and the fades: a short message played at once on the stream's output.
bool SendMidiMessage(uint32_t message);

// The sequencer device. Its end reaches the window as a CdNotify event (the MCI notification
// the CD shares) with the code kCdNotifySuccessful, or kCdNotifyAborted when it is stopped.
constexpr int32_t kMidiSequencerDevice = 2;
// opens a Standard MIDI File of the game folder at its start; false without MIDI output, or for
// a file that is missing or malformed.
bool OpenMidiSequencer(const char* gamePath);
void CloseMidiSequencer();  // stops first
bool MidiSequencerIsOpen();
bool RewindMidiSequencer();
// plays from the position to the file's end; notifyWindow (or nullptr) hears the end.
bool PlayMidiSequencer(void* notifyWindow);
bool StopMidiSequencer();
bool MidiSequencerPlaying();
// the sequencer's volume, as the CD's auxiliary one: low word left, high word right,
// 0..0xFFFF each; full at start.
bool GetMidiVolume(uint32_t* volume);
bool SetMidiVolume(uint32_t volume);

namespace detail {
// the message loop's pump: headless, plays what is due on the virtual clock.
void PollMidi();
// the mixer, under its lock: plays what is due in the frames and adds the synthesizer's output.
void MixMidi(float* out, uint32_t frames);
// headless Reset: both devices closed, faults and logs forgotten.
void ResetMidi();
}  // namespace detail

}  // namespace platform
