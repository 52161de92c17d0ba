// The streamed music player.
#pragma once
#include <cstdint>

namespace kt {

int StopStream();
void CloseStream();

}  // namespace kt
