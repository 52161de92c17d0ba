#include "maps/trap_effects.h"

namespace kt {

TrapNumberRecord TrapNumber[kTrapNumbers] = {};
int32_t TrapNumberState = 0;

}  // namespace kt
