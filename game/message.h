// The message window and tagged text.
#pragma once
#include <cstdint>

namespace kt {

void InitMessageSystem();
void FreeMessageSystem();

}  // namespace kt
