// The hot-key frame (menu 17) that the function keys open menus in, and the settings menu (menu 9).
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

// 4 items, 2 party, 9 settings inside the frame; -1 closes the frame.
void OpenHotKeyMenu(int menu);
void ToggleHotKeyFrame();
void UpdateHotKeyFrame();
void ToggleConfigMenu();
void UpdateConfigMenuState();

}  // namespace kt
