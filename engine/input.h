// Keyboard, mouse and joystick into the input records.
#pragma once
#include <cstdint>

namespace kt {

int InitInput(uint32_t flags);
int ShutdownInput();

}  // namespace kt
