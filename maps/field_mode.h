// The field mode: town and event maps.
#pragma once
#include <cstdint>

#include "engine/bmp.h"

namespace kt {

// While set the field frame does no sub-state work and draws nothing: the field map's layers
// and pictures belong to the tactical view (a scripted battle).
extern int16_t FieldHoldFlag;

int32_t RunFieldMode();
// Shows (1) or hides (0) the life-bar display, toggling it only when it is not as wished.
void SetLifeBarsVisible(int on);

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
