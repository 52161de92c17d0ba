#include "platform/midi.h"

namespace platform {

bool MidiOutputPresent() { return false; }

bool OpenMidiStream(int) { return false; }

}  // namespace platform
