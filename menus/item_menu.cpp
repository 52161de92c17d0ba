#include "menus/item_menu.h"

#include "menus/menu_window.h"

namespace kt {

// Not drawn yet: the toggle refuses every opening, so the menu under it keeps the input.

void ToggleItemMenu() { RefuseMenuOpening(kItemMenu); }

void UpdateItemMenu() {}

void UpdateItemMenuInput(const InputRecord&, const InputRecord&) {}

void DrawItemMenu(Surface*) {}

void UpdateItemList() {}

void UpdateItemSelect() {}

void DrawDungeonPrompt() {}

}  // namespace kt
