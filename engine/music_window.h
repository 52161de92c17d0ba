// The music window: CD audio and MIDI.
#pragma once
#include <cstdint>

namespace kt {

int CreateMusicWindow(void* owner, int mode);
void DestroyMusicWindow();

}  // namespace kt
