// The developer launcher.
#pragma once
#include <cstdint>

namespace kt {

// 0 makes every scripted map battle finish at once; 1 at start.
extern uint32_t ScriptedBattlesOn;

void OpenDebugDialog();

}  // namespace kt
