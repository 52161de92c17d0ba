// Large area, instant death and line spells: the effect routines of spells 15, 16, 17, one call a frame in state 10.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kLineTargetCount = 8;

// Entry i: unit + 1 on the (i + 1)-th cell from the caster along a direction, 0 none.
extern int32_t LineTargetList[kLineTargetCount];

void MagicEffect0160();
void MagicEffect0170();
void MagicEffect0180();

// Fills the line entries of count cells (1-8) along a direction from the caster.
void ScanTargetsInLine(int direction, int count);

}  // namespace kt
