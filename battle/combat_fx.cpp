#include "battle/combat_fx.h"

namespace kt {

namespace {
uint32_t CombatResets = 0;
}  // namespace

void LoadBattleGraphics() { ResetCombat(); }

void FreeBattleGraphics() {}

// No hit sequences or damage totals exist yet: the reset is only counted.
void ResetCombat() { ++CombatResets; }

uint32_t GetCombatResetCount() { return CombatResets; }

// The battle digits are not loaded yet: nothing is drawn.
void DrawBattleNumber(Surface*, int, int, int, int) {}

void DrawCombatNumbers(Surface*) {}

}  // namespace kt
