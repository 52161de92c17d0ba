// The dungeon view's frame: its tint and size, the tinted copy of the ring into the view window,
// the overlays, the chest and trap sprites, the view's set-up and release, and the hand-back of
// the map graphics to the field.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

int GetDungeonNo();
int GetDungeonFloor();
void MoveViewTo(int x, int y);
// The size drawn of the 576 x 448 window, in multiples of 8.
void SetViewSize(int w, int h);
void SetMapTint(int r, int g, int b);
// In the field mode the field fade's current colour, in every other mode the view's tint.
void SetSceneTint(int r, int g, int b);
void GetMapTint(int* r, int* g, int* b);
// Once per tick: the untinted and the tinted copy of the tile sheet's palette.
void ApplyMapTint();
// Copies the ring through the tinted palette into the view window of the surface.
void PresentMapView(Surface* surface);
// Weather, minimap, trap numbers and floor caption.
void DrawMapOverlays(Surface* surface);
void PlaceChestAndTrapSprites();
void InitMapView();
// The battle hand-over's view at scroll (x, y): new ring and path grid, minimap, traps, tints.
void SetupMapView(int x, int y);
// Hands the field map's pictures back (the references here are cleared); mode 1 when the view
// drew a background, else 0.
void HandOverMapGraphics(ImageRecord* tileSheet, ImageRecord* objectPicture, ImageRecord* background,
                         uint16_t* mode, uint16_t* factor, uint16_t* chip);
void FreeMapView();
void SetMapDrawMode(uint32_t mode);
uint32_t GetMapDrawMode();

}  // namespace kt
