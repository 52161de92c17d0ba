#include "menus/hot_key_frame.h"

#include "menus/menu_window.h"

namespace kt {

// Not drawn yet: the toggle refuses every opening, so the menu under it keeps the input.

void OpenHotKeyMenu(int) {}

void ToggleHotKeyFrame() { RefuseMenuOpening(kHotKeyFrameMenu); }

void UpdateHotKeyFrame() {}

void ToggleConfigMenu() { RefuseMenuOpening(kSettingsMenu); }

void UpdateConfigMenuState() {}

}  // namespace kt
