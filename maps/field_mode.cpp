#include "maps/field_mode.h"

#include "menus/menus.h"

namespace kt {

int16_t FieldHoldFlag = 0;

int32_t RunFieldMode() { return -1; }

void SetLifeBarsVisible(int on) {
  if (IsMenuWindowOpen(kLifeBarMenu) != (on != 0 ? 1 : 0)) ToggleLifeBars();
}

}  // namespace kt
