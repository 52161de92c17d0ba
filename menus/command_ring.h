// The command ring (menu 0), the dungeon action ring (menu 11) and the arrow over the acting
// member.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

// Shared ring state: the slot pointed at (0-4, -1 while leaving), the slot the highlight has
// reached, and the highlight's top-left corner.
extern int32_t RingCursor;
extern int32_t RingSettledSlot;
extern int32_t RingHighlightX, RingHighlightY;

void ToggleCommandRing();
void UpdateCommandRing();
void UpdateCommandRingInput(const InputRecord& held, const InputRecord& pressed);
void DrawCommandRing(Surface* surface);

// 0 when it starts a close, else 1.
int ToggleSubCommandRing();
void UpdateSubCommandRing();
void UpdateSubCommandRingInput(const InputRecord& held, const InputRecord& pressed);
void DrawSubCommandRing(Surface* surface);

void UpdateLeaderArrow();
void DrawLeaderArrow(Surface* surface);

}  // namespace kt
