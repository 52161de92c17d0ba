#include "game/launcher.h"

namespace kt {

uint32_t ScriptedBattlesOn = 1;

void OpenDebugDialog() {}

}  // namespace kt
