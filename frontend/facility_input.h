// The facilities' mouse regions and shared input routines: the row cursor, the grid cursor, the
// keypad and the main menu page of the shops and the inn.
#pragma once
#include <cstdint>

namespace kt {

// Lays out the open type's mouse regions.
void SetFacilityHotZones();
// Clears the facility's region pages 1-5, selects page 0 and gives the menus their regions back.
void ClearFacilityHotZones();

// A vertical row cursor over the regions of hotZonePage, kept within min..max; -1 while the
// pointer is over no row. scroll (may be null) receives -9, -1, +1 or +9 for a page or line
// scroll. Answers 1 when the cursor changed.
int UpdateListCursor(int hotZonePage, int16_t* cursor, int min, int max, int* scroll = nullptr);
// A cursor over a grid of columns x rowsPerColumn cells numbered down each column.
int UpdateGridCursor(int hotZonePage, int16_t* cursor, int columns, int rowsPerColumn);
// The seven-button keypad: *pressed receives the action 1-7 under the pointer or given by a key
// (0 none). Answers 1 when an action was given this frame.
int ReadKeypad(int hotZonePage, uint8_t* pressed);
// Page 0 of the shops and the inn; answers the next step.
int UpdateFacilityMainMenu(int step);

// The keypad's action of its previous call, 0 at start.
extern int KeypadLastAction;

}  // namespace kt
