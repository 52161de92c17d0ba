#include "maps/dungeon_frame.h"

#include <initializer_list>

#include "game/game_mode.h"

namespace kt {

MapViewPicturesRecord MapViewPictures = {};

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

void HandOverMapGraphics(ImageRecord* tileSheet, ImageRecord* objectPicture, ImageRecord* background,
                         uint16_t* mode, uint16_t* factor, uint16_t* chip) {
  MapViewPicturesRecord& v = MapViewPictures;
  if (tileSheet) *tileSheet = v.tileSheet;
  if (objectPicture) *objectPicture = v.objectPicture;
  if (background) *background = v.background;
  if (mode) *mode = v.drawMode == 3 ? 1 : 0;
  if (factor) *factor = v.bgScrollFactor;
  if (chip) *chip = v.transparentChip;
  for (ImageRecord* picture : {&v.tileSheet, &v.objectPicture, &v.background}) {
    picture->pixels = nullptr;
    picture->palette = nullptr;
  }
}

}  // namespace kt
