// The hot-key frame (menu 17) that the function keys open menus in, and the settings menu (menu 9).
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

constexpr int kHotKeyWaitFrames = 17;  // the frame's dim before its target opens
constexpr int kConfigCloseFrames = 16;

// 4 items, 2 party, 9 settings inside the frame; -1 closes the frame.
void OpenHotKeyMenu(int menu);
// Opens the frame for the target (pushing itself as the current menu) or starts its close: 0.
int ToggleHotKeyFrame(int target);
void UpdateHotKeyFrame();
void ToggleConfigMenu();
void UpdateConfigMenuState();

}  // namespace kt
