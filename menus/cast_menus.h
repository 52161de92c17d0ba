// The spell and technique cast menus (menus 12 and 13): the acting member's learned spells or
// techniques nine lines at a time with their SP cost and the description of the line under the
// cursor; the revive spell's choice of a fallen member.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

// Sub-states (STATE): the first drawing pending, choosing, choosing the member to revive.
constexpr int kCastMenuFirstDraw = 0;
constexpr int kCastMenuChoosing = 1;
constexpr int kCastMenuReviveChoice = 2;
// Nine lines a page; the buffers' sizes and places.
constexpr int kCastMenuLines = 9;
constexpr int kCastListWidth = 240, kCastListHeight = 240, kCastListX = 64, kCastListY = 72;
constexpr int kCastDescWidth = 544, kCastDescHeight = 132, kCastDescX = 48, kCastDescY = 320;
// Mouse-region pages of the two menus.
constexpr int kSpellMenuPage = 9;
constexpr int kTechMenuPage = 10;
// Techniques a member can have learned: 0 .. 113.
constexpr int kLearnableTechs = 114;

// 0 when it starts a close, else 1.
int ToggleMagicMenu();
void UpdateMagicMenuFade();
void UpdateMagicMenuInput(const InputRecord& held, const InputRecord& pressed);
void DrawMagicMenu(Surface* surface);
// 0 when it starts a close, else 1.
int ToggleTechMenu();
void UpdateTechMenuFade();
void UpdateTechMenuInput(const InputRecord& held, const InputRecord& pressed);
void DrawTechMenu(Surface* surface);
void DrawMagicList();
void DrawTechList();
// mode 0: the whole panel; 1: the text area only.
void DrawMagicDescription(int mode);
void DrawTechDescription(int mode);

// The spell or technique of line k of the acting member's list (from the scroll on), -1 none.
int GetCastMenuEntry(int menu, int line);

}  // namespace kt
