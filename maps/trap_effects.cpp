#include "maps/trap_effects.h"

#include "battle/tactical_frame.h"

namespace kt {

TrapNumberRecord TrapNumber[kTrapNumbers] = {};
int32_t TrapNumberState = 0;

// Not built yet: a sprung trap does nothing and the party goes on.
void RunTrap() { SetSceneState(0); }
void ApplyStepDamage() {}
void ClearStepDamageTint() {}

}  // namespace kt
