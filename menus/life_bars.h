// The strip of life bars of the walking party (menu window 1): per walking member a gauge frame,
// an HP bar, an SP bar, a name plate and the numbers. A loss turns into a drain segment that
// holds and then shrinks; the strip slides in from above and out again.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

// The 576x48 strip picture, drawn at x 32; pixels of the key colour (8, 8, 8) are transparent.
constexpr int kLifeBarStripWidth = 576;
constexpr int kLifeBarStripHeight = 48;
constexpr int kLifeBarStripX = 32;
// The strip's y while it is in place and while it is hidden above the screen.
constexpr int kLifeBarShownY = 16;
constexpr int kLifeBarHiddenY = -48;
// Full bars in pixels, and in the drains' 1/1024 pixel.
constexpr int kHpBarWidth = 74;
constexpr int kSpBarWidth = 75;
constexpr int kHpDrainFull = kHpBarWidth * 1024;
constexpr int kSpDrainFull = kSpBarWidth * 1024;
// Frames a new HP drain segment holds before it shrinks.
constexpr int kLifeBarDrainHold = 16;

// The strip picture, made by RedrawLifeBars (null before the first).
extern uint16_t* LifeBarBuffer;
// Drains of the walking-party slots in 1/1024 pixel.
extern int32_t LifeBarHpDrain[3];
extern int32_t LifeBarSpDrain[3];
// Frames since the last damage or redraw.
extern int32_t LifeBarDrainFrames;

// The key colour of the strip in the display's format.
uint16_t LifeBarKeyColour();

void ToggleLifeBars();
void ShowLifeBarsAtOnce();
void HideLifeBarsAtOnce();
void RedrawLifeBars();
void AddLifeBarDrain(int fieldSlot, int hpLost, int spLost);
void SubLifeBarDrain(int fieldSlot, int hpGained, int spGained);
void DrawPartyGauges(Surface* surface);

}  // namespace kt
