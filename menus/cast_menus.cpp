#include "menus/cast_menus.h"

#include "menus/menu_window.h"

namespace kt {

// Not drawn yet: the toggle refuses every opening, so the menu under it keeps the input.

int ToggleMagicMenu() {
  RefuseMenuOpening(kSpellCastMenu);
  return 1;
}

void UpdateMagicMenuFade() {}

void UpdateMagicMenuInput(const InputRecord&, const InputRecord&) {}

void DrawMagicMenu(Surface*) {}

int ToggleTechMenu() {
  RefuseMenuOpening(kTechCastMenu);
  return 1;
}

void UpdateTechMenuFade() {}

void UpdateTechMenuInput(const InputRecord&, const InputRecord&) {}

void DrawTechMenu(Surface*) {}

}  // namespace kt
