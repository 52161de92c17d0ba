#include "menus/status_page.h"

#include "menus/menu_window.h"

namespace kt {

// Not drawn yet: the toggle refuses every opening, so the menu under it keeps the input.

void ToggleStatusMenu() { RefuseMenuOpening(kStatusMenu); }

void UpdateStatusMenu() {}

void UpdateStatusMenuInput(const InputRecord&, const InputRecord&) {}

void DrawStatusMenu(Surface*) {}

}  // namespace kt
