// The dungeon view's frame, its tint, set-up and release.
#pragma once
#include <cstdint>

namespace kt {

void SetMapTint(int r, int g, int b);
void SetSceneTint(int r, int g, int b);
void GetMapTint(int* r, int* g, int* b);
void InitMapView();
void FreeMapView();

}  // namespace kt
