#include "menus/equip_page.h"

#include "menus/menu_window.h"

namespace kt {

// Not drawn yet: the toggle refuses every opening, so the menu under it keeps the input.

void ToggleEquipPage() { RefuseMenuOpening(kEquipPageMenu); }

void UpdateEquipPage() {}

void UpdateEquipPageInput(const InputRecord&, const InputRecord&) {}

void DrawEquipPage(Surface*) {}

}  // namespace kt
