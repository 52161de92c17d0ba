// The front end and the towns as the rest of the game sees them: the opening, title and ending
// modes, the settings window, town facilities, the slot machine and the house.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/display.h"
#include "frontend/coins_race.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/house.h"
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



}  // namespace kt
