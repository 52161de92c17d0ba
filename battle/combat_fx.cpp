#include "battle/combat_fx.h"

namespace kt {

void LoadBattleGraphics() {}

void FreeBattleGraphics() {}

// The battle digits are not loaded yet: nothing is drawn.
void DrawBattleNumber(Surface*, int, int, int, int) {}

}  // namespace kt
