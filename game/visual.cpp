#include "game/visual.h"

namespace kt {

VisualStateRecord VisualState = {};

int GetVisualState() {
  if (!VisualState.open) return 0;
  return VisualState.mode == 0 ? 1 : 2;
}

// No layers exist yet: an open picture only blacks the bands around the view.
void DrawVisual(Surface* surface) {
  if (!VisualState.open || !surface) return;
  FillSurfaceRect(surface, 0, 0, 32, 480, 0);
  FillSurfaceRect(surface, 608, 0, 32, 480, 0);
  FillSurfaceRect(surface, 32, 0, 576, 16, 0);
  FillSurfaceRect(surface, 32, 464, 576, 16, 0);
}

void DebugTweakKeys() {}

}  // namespace kt
