// The inn and the save points (facility type 3): variant 0 the town inn, 1 the bedroom of the
// party's house, 2 and above a save point.
#pragma once
#include <cstdint>

#include "game/save.h"

namespace kt {

// The town inn's price of a night.
constexpr int kInnNightGold = 30;

// The inn's logic in the facility's running step, by page: 0 the main menu, 1 the stay, 2 the
// slot list, 3 the save's confirmation. Answers the next step (5 stay, 4 panels change).
int UpdateInn();
int UpdateInnStay();
int UpdateInnSlotList();
int UpdateInnSave();
// The type's screen.
void DrawInnScreen();

// What the screen shows. The header of the party panel: the slot under the save cursor, the
// running game when the cursor is on no slot or on the stay's page, null for an empty slot.
const SaveHeader* InnShownHeader();
// The play time of the play-time panel in ms: 0 for an empty slot.
uint32_t InnShownPlayTime();
// The colour of a member's HP or SP: 3 at the maximum, 2 at 0, 8 below a fifth, else 5.
int InnPointsColour(int value, int maximum);
// The title plate: 6 the town inn, 7 the bedroom, 8 every save point.
int InnTitlePlate();
// The line of panel 4 for the page; slot texts are cut to size.
void InnLine(char* buffer, size_t size);
// The cure mode of a stay, -1 for no recovery.
int InnCureMode();

}  // namespace kt
