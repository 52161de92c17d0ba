#include "menus/menus.h"

#include "game/event_glue.h"
#include "game/game_mode.h"

namespace kt {

namespace {

// Open flags of the menu windows and the current menu. No menu page exists yet: only the
// life-bar display opens, and the command ring closes at its first input.
struct MenuStateRecord {
  uint8_t open[kMenuWindowCount];
  int current;  // -1 none
  int brightness;
};

MenuStateRecord MenuState = {{}, -1, 100};

}  // namespace

void LoadMenuGraphics() { MenuState = {{}, -1, 100}; }

void FreeMenuGraphics() {}

void RedrawLifeBars() {}

void AddLifeBarDrain(int, int, int) {}

void SubLifeBarDrain(int, int, int) {}

void ToggleLifeBars() { MenuState.open[kLifeBarMenu] = MenuState.open[kLifeBarMenu] ? 0 : 1; }

int IsMenuWindowOpen(int menu) {
  if (menu < 0 || menu >= kMenuWindowCount) return 0;
  return MenuState.open[menu];
}

int IsMenuActive() { return MenuState.current != -1 ? 1 : 0; }

int GetCurrentMenu() { return MenuState.current; }

void OpenMenu(int menu) {
  if (menu == 0) MenuState.current = 0;
}

void OpenHotKeyMenu(int) {}

int UpdateMenuInput(const InputRecord&, const InputRecord&) {
  if (MenuState.current == 0) {
    // Closing the command ring in the field lets the party walk again.
    MenuState.current = -1;
    if (GetGameMode() == 4) WalkLock = 0;
  }
  return 1;
}

void UpdateMenus() {}

void PlaceMenuPartySprites() {}

void UpdateLeaderArrow() {}

int GetMenuCaptureState() { return 0; }

void DrawMenus(Surface*) {}

void CloseAllMenus() { MenuState = {{}, -1, 100}; }

void DrawWindowInfo(Surface*, int) {}

}  // namespace kt
