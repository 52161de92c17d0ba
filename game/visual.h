// Full-screen pictures and their layers over or instead of the field view.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

// Open flag and mode (0: the picture replaces the field view, other: drawn over it).
struct VisualStateRecord {
  uint32_t open;
  uint32_t mode;
};
extern VisualStateRecord VisualState;

// 0 closed, 1 open in mode 0, 2 open in another mode.
int GetVisualState();
// Draws the open picture's layers into the view of the surface.
void DrawVisual(Surface* surface);
// The developer's layer tweaks, in the field frame's draw.
void DebugTweakKeys();

}  // namespace kt
