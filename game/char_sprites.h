// Character sprites.
#pragma once
#include <cstdint>

namespace kt {

void FreePartyGraphics();

}  // namespace kt
