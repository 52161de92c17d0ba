// Colour cycles and colour fades.
#pragma once
#include <cstdint>

namespace kt {

void ClearColorCycles();

}  // namespace kt
