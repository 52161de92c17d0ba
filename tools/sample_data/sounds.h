// The sounds.
#pragma once
#include "tools/sample_data/common.h"

namespace kt::sample {

// "WAV", "BGM", the disc folder's voice clips, "track02.wav" and "MIDI".
bool WriteSounds();

}  // namespace kt::sample
