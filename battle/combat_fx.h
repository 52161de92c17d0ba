// Combat numbers, hit effects and the combat reset.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

void LoadBattleGraphics();
void FreeBattleGraphics();
// A number in the digit style (0 damage, 1 HP gain, 3 SP gain), -1 the miss mark.
void DrawBattleNumber(Surface* surface, int x, int y, int style, int value);

}  // namespace kt
