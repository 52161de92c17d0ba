// The front end and the towns as the rest of the game sees them: the opening, title and ending
// modes, the settings window, town facilities, the slot machine and the house.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/display.h"
#include "frontend/coins_race.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/slot_draw.h"
#include "frontend/slot_machine.h"

namespace kt {

// Top-level modes 1, 2 and 11.
int RunOpeningMode();
int RunTitleMode();
int RunEndingMode();
// The opening, title and their windows back to their state at the program's start.
void ResetFrontEndScenes();

// The settings window in the field.
void OpenSettingsWindow();
int RunSettingsWindow();
int GetSystemWindowAnimLeft();
void DrawSettingsWindowInGame(Surface* surface);

int CountEquippedItem(int item);

// The party's house: 7 rooms, then the house level.
struct HouseRoom {
  int16_t kind;   // -1 no room, 0 empty, 1-6 the room kind
  int16_t level;  // 1-3
};
struct HouseRoomsRecord {
  HouseRoom rooms[7];
  uint16_t houseLevel;
};
static_assert(sizeof(HouseRoomsRecord) == 30);
static_assert(offsetof(HouseRoomsRecord, houseLevel) == 28);
extern HouseRoomsRecord HouseRooms;


}  // namespace kt
