// Save slots.
#pragma once
#include <cstdint>

namespace kt {

// The new-game reset of the saved state; the field request becomes map 63 at (0, 0). Answers 1.
int ResetGameState();
void ResetHouseRooms(int full);

}  // namespace kt
