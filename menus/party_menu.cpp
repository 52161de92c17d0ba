#include "menus/party_menu.h"

#include "menus/menu_window.h"

namespace kt {

// Not drawn yet: the toggle refuses every opening, so the menu under it keeps the input.

void TogglePartyMenu() { RefuseMenuOpening(kPartyMenu); }

void UpdatePartyStatus() {}

void UpdatePartyMenuInput(const InputRecord&, const InputRecord&) {}

void DrawPartyMenu(Surface*) {}

void DrawMenuPartySprites(Surface*) {}

void DrawPartyDetail(Surface*) {}

void PlaceMenuPartySprites() {}

}  // namespace kt
