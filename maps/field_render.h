// The field map renderer: the ring buffer of the view, its redraws and the per-frame copy.
#pragma once
#include <cstdint>

#include "engine/display.h"
#include "maps/dungeon_view.h"

namespace kt {

// Where the view lies in the ring: (x + 16) mod 608 and (y + 16) mod 480 are the ring pixel of
// the view's top-left cell; fineX, fineY the pixels beyond it, scrolling not yet folded in.
struct FieldRingRecord {
  int32_t x, y;
  int32_t fineX, fineY;
};
extern FieldRingRecord FieldRing;
// The map palette of this frame, greyed by the saturation (the occlusion pieces draw with it).
extern uint16_t MapPalette[256];

// Repaints the whole ring for the current scroll; with reregister 1 the animated map objects
// 0-255 are found again (the doors above them stay).
void RedrawMapBuffer(int reregister);
// Folds the fine offsets into the ring position and repaints the cells that came into view.
void ScrollMapBuffer();
// Copies the ring into the view of the surface: 0 drawn, 1 nothing drawn.
int DrawFieldScreen(Surface* surface);
// Places the sprites of the animated map objects and chests near the view.
void UpdateMapObjectSprites();
// The scroll in half-cells.
void GetFieldScroll(int* x, int* y);
// Hands the four layers to the caller and forgets them.
void TakeFieldLayers(MapRecord* out);
// Sets the attribute of the cells from (x0/2, y0/2) to (x1/2, y1/2), both included, that lie in
// the map; arguments in half-cells.
void FillMapAttrRect(int x0, int y0, int x1, int y1, int value);

}  // namespace kt
