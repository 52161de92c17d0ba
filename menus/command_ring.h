// The command ring (menu 0), the dungeon action ring (menu 11) and the arrow over the acting
// member. Five 32x32 slots around the ring centre: 0 left, 1 above, 2 right, 3 below, 4 centre.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

struct InputRecord;

constexpr int kRingSlots = 5;
constexpr int kRingCentreSlot = 4;
constexpr int kRingRadius = 192;
// Mouse-region pages of the two rings.
constexpr int kCommandRingPage = 1;
constexpr int kActionRingPage = 8;

// Shared ring state: the slot pointed at (0-4, -1 while leaving), the slot the highlight has
// reached, and the highlight's top-left corner.
extern int32_t RingCursor;
extern int32_t RingSettledSlot;
extern int32_t RingHighlightX, RingHighlightY;

// The ring icons ("grp007.bmp"), loaded while the command ring is open.
extern ImageRecord RingIconPicture;

// The arrow over the acting member: shown flag and bob phase 0-15.
extern int32_t LeaderArrowVisible;
extern int32_t LeaderArrowPhase;
extern const int8_t LeaderArrowBob[16];

// The ring centre: the acting member's screen position (walking-party slot 0 when none acts)
// plus (48, 32).
void GetRingCentre(int* x, int* y);
// Top-left corner of a slot's icon.
void GetRingSlotPos(int slot, int* x, int* y);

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
