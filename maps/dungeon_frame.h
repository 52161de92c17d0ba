// The dungeon view's frame, its tint, set-up and release.
#pragma once
#include <cstdint>

#include "engine/bmp.h"

namespace kt {

// The field map's pictures while a scripted battle shows the map in the view: the tile sheet,
// the object picture and the background, the view's draw mode (3 with a background, else 1),
// the background's scroll factor and the transparent chip. The object picture is borrowed from
// the field (the pixels of its object animations and its own palette copy): the view never
// frees it.
struct MapViewPicturesRecord {
  ImageRecord tileSheet;
  ImageRecord objectPicture;
  ImageRecord background;
  uint32_t drawMode;
  uint16_t bgScrollFactor;
  uint16_t transparentChip;
};
extern MapViewPicturesRecord MapViewPictures;

void SetMapTint(int r, int g, int b);
void SetSceneTint(int r, int g, int b);
void GetMapTint(int* r, int* g, int* b);
void InitMapView();
void FreeMapView();
// Hands the field map's pictures back (the references here are cleared); mode 1 when the view
// drew a background, else 0.
void HandOverMapGraphics(ImageRecord* tileSheet, ImageRecord* objectPicture, ImageRecord* background,
                         uint16_t* mode, uint16_t* factor, uint16_t* chip);

}  // namespace kt
