#include "game/save.h"

#include <cstring>

#include "frontend/frontend.h"

namespace kt {

void ResetHouseRooms(int full) {
  std::memset(&HouseRooms, 0, sizeof HouseRooms);
  if (full == 0) return;
  HouseRooms.rooms[0] = {0, 1};
  for (int i = 1; i < 7; ++i) HouseRooms.rooms[i] = {-1, 0};
  HouseRooms.houseLevel = 1;
}

}  // namespace kt
