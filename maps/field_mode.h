// The field mode: town and event maps.
#pragma once
#include <cstdint>

namespace kt {

// While set the field frame does no sub-state work and draws nothing: the field map's layers
// and pictures belong to the tactical view (a scripted battle).
extern int16_t FieldHoldFlag;

int32_t RunFieldMode();
// Shows (1) or hides (0) the life-bar display, toggling it only when it is not as wished.
void SetLifeBarsVisible(int on);

}  // namespace kt
