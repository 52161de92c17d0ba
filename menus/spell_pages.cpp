#include "menus/spell_pages.h"

#include "menus/menu_window.h"

namespace kt {

// Not drawn yet: the toggle refuses every opening, so the menu under it keeps the input.

void ToggleMagicPage() { RefuseMenuOpening(kSpellPageMenu); }

void UpdateMagicPage() {}

void UpdateMagicPageInput(const InputRecord&, const InputRecord&) {}

void DrawMagicPage(Surface*) {}

void ToggleTechPage() { RefuseMenuOpening(kTechPageMenu); }

void UpdateTechPage() {}

void UpdateTechPageInput(const InputRecord&, const InputRecord&) {}

void DrawTechPage(Surface*) {}

}  // namespace kt
