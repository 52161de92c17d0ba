#include "game/save.h"

#include <cstring>

#include "frontend/frontend.h"
#include "game/characters.h"
#include "game/event_ops.h"
#include "game/transitions.h"

namespace kt {

// The character tables read again, chapter 1 at progress 0, and the way into the first map. The
// rest of the saved state is reset with the save slots.
int ResetGameState() {
  LoadCharacterData();
  SetScenarioProgress(1, 0);
  EnterFieldMap(3, 0, 0, 63, 0, 0, 0);
  return 1;
}

void ResetHouseRooms(int full) {
  std::memset(&HouseRooms, 0, sizeof HouseRooms);
  if (full == 0) return;
  HouseRooms.rooms[0] = {0, 1};
  for (int i = 1; i < 7; ++i) HouseRooms.rooms[i] = {-1, 0};
  HouseRooms.houseLevel = 1;
}

}  // namespace kt
