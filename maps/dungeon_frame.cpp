#include "maps/dungeon_frame.h"

#include "game/game_mode.h"

namespace kt {

namespace {
int ViewTint[3] = {128, 128, 128};  // r, g, b tone bytes, 128 neutral
}  // namespace

void SetMapTint(int r, int g, int b) {
  ViewTint[0] = r;
  ViewTint[1] = g;
  ViewTint[2] = b;
}

// In the field mode the colour belongs to the field fade, which keeps its own.
void SetSceneTint(int r, int g, int b) {
  if (GetGameMode() != 4) SetMapTint(r, g, b);
}

void GetMapTint(int* r, int* g, int* b) {
  if (r) *r = ViewTint[0];
  if (g) *g = ViewTint[1];
  if (b) *b = ViewTint[2];
}

void InitMapView() {}

void FreeMapView() {}

}  // namespace kt
