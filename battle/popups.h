// Number popups over the units and the defeats of monsters and members.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

constexpr int kNumberPopups = 32;

struct NumberPopupRecord {
  uint32_t active;
  int32_t x, y;
  int32_t style;
  int32_t value;
};
extern NumberPopupRecord NumberPopups[kNumberPopups];

// The popup index, -1 when all are active.
int AddNumberPopup(int x, int y, int style, int value);
void ClearNumberPopups();
// Every tactical frame and every drawn frame.
void UpdateNumberPopups();
void DrawNumberPopups(Surface* surface);
void UpdateDefeats();
// 1 on the frame the member of that field slot has fallen.
int UpdateMemberDeath(int fieldSlot);

}  // namespace kt
