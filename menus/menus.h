// The menu window system and the life-bar display as the rest of the game sees them.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

constexpr int kMenuWindowCount = 24;
constexpr int kLifeBarMenu = 1;  // the life-bar display's menu window

void LoadMenuGraphics();
void FreeMenuGraphics();

// Life bars of the walking party.
void RedrawLifeBars();
void AddLifeBarDrain(int fieldSlot, int hpLost, int spLost);
void SubLifeBarDrain(int fieldSlot, int hpGained, int spGained);
void ToggleLifeBars();

// Menus.
int IsMenuWindowOpen(int menu);
int IsMenuActive();
int GetCurrentMenu();
void OpenMenu(int menu);
void OpenHotKeyMenu(int menu);
int UpdateMenuInput(const InputRecord& held, const InputRecord& pressed);
void UpdateMenus();
void PlaceMenuPartySprites();
void UpdateLeaderArrow();
int GetMenuCaptureState();
void DrawMenus(Surface* surface);
void CloseAllMenus();
void DrawWindowInfo(Surface* surface, int panelSlot);

}  // namespace kt
