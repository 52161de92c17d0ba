// The sounds.
#pragma once
#include "tools/sample_data/common.h"

namespace kt::sample {

// "WAV", "BGM", the disc folder's voice clips and "track02.wav".
bool WriteSounds();

}  // namespace kt::sample
