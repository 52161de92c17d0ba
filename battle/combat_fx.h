// Combat numbers, hit effects and the combat reset.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

void LoadBattleGraphics();
void FreeBattleGraphics();
// Clears the hit sequences, the damage shown and the attack's targets; counted for the tests.
void ResetCombat();
uint32_t GetCombatResetCount();
// A number in the digit style (0 damage, 1 HP gain, 3 SP gain), -1 the miss mark.
void DrawBattleNumber(Surface* surface, int x, int y, int style, int value);
// Every drawn tactical frame: the damage totals over the units.
void DrawCombatNumbers(Surface* surface);

}  // namespace kt
