// The settings window (system window kind 5): effects, frame skipping, message and key speed,
// voices, music, the control mode and the key or pad layout, edited on a copy of the live
// settings and written back by OK.
#pragma once
#include <array>
#include <cstdint>

#include "engine/display.h"

namespace kt {

// Entries of the window's cursor (row x 3 + column).
constexpr int kKeyLayoutEntry = 21, kPadLayoutEntry = 22;
constexpr int kDefaultsEntry = 24, kOkEntry = 25, kCancelEntry = 26;
// Layout pictures in "config01.bmp": functions of the keyboard and of the pad, three layouts each.
constexpr int kKeyFunctionCount = 11, kPadFunctionCount = 8, kLayoutCount = 3;

struct LayoutPicture {
  int16_t row;  // function row 0-6 of the layout window
  int16_t x, y, w, h;
};
// Indexed by function x 3 + layout.
extern const std::array<LayoutPicture, kKeyFunctionCount * kLayoutCount> kKeyLayoutPictures;
extern const std::array<LayoutPicture, kPadFunctionCount * kLayoutCount> kPadLayoutPictures;

// One frame: -1 while open (or when the settings window is not the open one), 0 on the frame it
// has closed.
int RunSettingsWindow();
// One frame of the main choice: 1 when the window is to close (OK or cancel).
int EditSettings();
void SetSettingsHotZones();
// 640x480 screen memory.
void DrawSettingsWindow(uint16_t* pixels);
void DrawSettingsWindowInGame(Surface* surface);

}  // namespace kt
