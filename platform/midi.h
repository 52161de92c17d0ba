// MIDI output: this layer has no MIDI device, so the music window's MIDI modes find none.
#pragma once

namespace platform {

// music window, sequencer mode: whether a MIDI output device exists (never here).
bool MidiOutputPresent();
// music window, stream mode: opens a MIDI stream on the device; false, no device opens.
bool OpenMidiStream(int device);

}  // namespace platform
