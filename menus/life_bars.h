// The strip of life bars of the walking party (menu window 1).
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

// The 576x48 strip picture, made by RedrawLifeBars.
extern uint16_t* LifeBarBuffer;
// Drains of the walking-party slots in 1/1024 pixel.
extern int32_t LifeBarHpDrain[3];
extern int32_t LifeBarSpDrain[3];

void ToggleLifeBars();
void ShowLifeBarsAtOnce();
void HideLifeBarsAtOnce();
void RedrawLifeBars();
void AddLifeBarDrain(int fieldSlot, int hpLost, int spLost);
void SubLifeBarDrain(int fieldSlot, int hpGained, int spGained);
void DrawPartyGauges(Surface* surface);

}  // namespace kt
