// The field mode: town and event maps.
#pragma once
#include <cstdint>

#include "engine/bmp.h"

namespace kt {

int32_t RunFieldMode();

// What the field frame runs: 0 walking, 1-4 facility or slot machine, 7 visual scene, 8 settings,
// 9 camp menu, 10 the return-to-title prompt.
void SetFieldSubState(int n);
int GetFieldSubState();

// The auto-repeat flags of up, down, left, right and buttons 1-10, in InputRecord field order.
extern uint32_t KeyRepeat[14];

// The window skin "win.bmp", the frame of every window box.
extern ImageRecord WindowSkin;
void LoadWindowSkin();
void FreeWindowSkin();

}  // namespace kt
