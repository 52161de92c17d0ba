#include "menus/life_bars.h"

#include "menus/menu_window.h"

namespace kt {

uint16_t* LifeBarBuffer = nullptr;
int32_t LifeBarHpDrain[3] = {};
int32_t LifeBarSpDrain[3] = {};

// The strip is not drawn yet: only its record follows the toggles.
void ToggleLifeBars() {
  MenuWindowRecord& r = MenuWindow[kLifeBarMenu];
  r.open = r.open ? 0 : 1;
  if (r.open) {
    r.shown = 1;
    r.PRM1 = 16;
    r.PRM2 = 32;
    r.PRM3 = -48;
    r.PRM4 = 1;
  }
}

void ShowLifeBarsAtOnce() {
  MenuWindowRecord& r = MenuWindow[kLifeBarMenu];
  r.open = 1;
  r.shown = 1;
  r.PRM3 = 16;
  RedrawLifeBars();
}

void HideLifeBarsAtOnce() {
  MenuWindowRecord& r = MenuWindow[kLifeBarMenu];
  r.open = 0;
  r.shown = 0;
  r.PRM3 = -48;
}

void RedrawLifeBars() {}

void AddLifeBarDrain(int, int, int) {}

void SubLifeBarDrain(int, int, int) {}

void DrawPartyGauges(Surface*) {}

}  // namespace kt
