// Save slots.
#pragma once
#include <cstdint>

namespace kt {

void ResetHouseRooms(int full);

}  // namespace kt
