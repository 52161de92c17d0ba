// The spell page (menu 15) and the technique page (menu 16): the names of what the member has
// learned under the character window.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

constexpr int kListPageW = 560, kListPageH = 260;
constexpr int kPageSpells = 38, kPageTechs = 114;
// The page window's layers (560x260) of menu 15 or 16 while it is open, null otherwise.
uint16_t* ListPageText(int menu);
uint16_t* ListPagePanel(int menu);

// The spells or techniques a character has learned, in table order, as the page lists them.
int ListPageEntries(int menu, int character, int* out, int capacity);

void ToggleMagicPage();
void UpdateMagicPage();
void DrawMagicPage(Surface* surface);
void RenderMagicPage(int compose);
void ToggleTechPage();
void UpdateTechPage();
void DrawTechPage(Surface* surface);
void RenderTechPage(int compose);
// Both pages' buffers freed (the menus closed at once).
void FreeListPages();
// The character window and the empty page window composed (a change of member).
void ShowEmptyListPage(int menu);

}  // namespace kt
