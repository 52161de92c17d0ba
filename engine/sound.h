// Sound-effect slots and channels.
#pragma once
#include <cstdint>

namespace kt {

int InitSound(void* window);
void ShutdownSound();

}  // namespace kt
