// Event map set-up: the current field map, its pictures, animated and event objects,
// background, scroll and screen fade, and the hand-over of its graphics to a scripted battle.
#pragma once
#include <cstdint>

#include "engine/bmp.h"

namespace kt {

constexpr int kRingWidth = 608;   // 38 cells
constexpr int kRingHeight = 480;  // 30 cells
constexpr int kMapObjectCount = 288;
constexpr int kEventObjectCount = 32;
constexpr int kMapObjectSlot = 48;  // "Obj%03d.msa"
constexpr int kMapObjectFirstGraphic = 4192;
constexpr int kEventObjectSlot = 84;  // "grp006.MSA"
constexpr int kEventObjectFirstGraphic = 4832;
constexpr int kMapObjectSprite = 355;    // + sprite slot 0-63
constexpr int kEventObjectSprite = 454;  // + event object

// The field map's state; its four layers hold MapSize cells each (std::calloc blocks).
struct EventMapState {
  uint16_t* chips;
  uint16_t* objects;
  uint8_t* attributes;
  uint16_t* events;
  uint8_t* ring;  // kRingWidth x kRingHeight palette indices
  ImageRecord tileSheet;  // "Fld%03d.bmp"
  // The first image of the object animations: its pixels belong to the animation slot, its
  // palette is objectPalette (neither is freed through this record).
  ImageRecord objectPicture;
  uint16_t objectPalette[256];
  ImageRecord background;  // "bg%02d.bmp"
};
extern EventMapState EventMap;

// The view's scroll: x, y in half-cells of 8 pixels, subX, subY the pixels beyond, z in pixels.
struct FieldScrollRecord {
  int32_t x, y;
  int32_t subX, subY;
  int32_t z;
};
extern FieldScrollRecord FieldScroll;

// Animated map objects (sprite animation 355 + spriteSlot) and event objects (454 + n).
struct MapObjectRecord {
  uint16_t used;
  uint16_t shown;  // has a sprite this frame
  int16_t x, y;    // cell
  uint16_t dataSlot;
  uint16_t spriteSlot;
  uint16_t animation;
  uint16_t flags;  // end action: 3 loop, 2 hold
};
static_assert(sizeof(MapObjectRecord) == 16);
extern MapObjectRecord MapObjects[kMapObjectCount];
extern MapObjectRecord EventObjects[kEventObjectCount];

extern uint16_t BgMode;  // 0 none, 1 parallax background, 2 iris
extern uint16_t BgScrollFactor;  // sixteenths
extern uint16_t TransparentChip;
extern uint16_t IrisDivisor;

// The field's screen fade (128 each = the normal picture) and saturation (0 grey .. 32).
struct FieldFadeRecord {
  uint8_t r, g, b;
  uint8_t saturation;
  uint8_t targetR, targetG, targetB;
  uint8_t startR, startG, startB;
  uint8_t frames;  // 0: no fade running
  uint8_t step;
};
extern FieldFadeRecord FieldFade;

// The number of the tile sheet and object animations of each map.
extern const uint8_t MapSheetTable[256];

// Loads map n with its sheet: 1, -1 not a map, -2 missing (the map is then empty, 0 x 0).
int32_t SetupEventMap(int n);
int32_t SetupHomeVillageMap();
int32_t BuildHomeVillageMap();
// Copies a map file of "mapdata.pac" into the field map at cell (x, y), cells inside only.
void PasteEventMapPiece(const char* entryName, int x, int y);
void FreeEventMap();

void SetMapPaletteAnime(int slot, int first, int count, int delay, int mode);
void LoadParallaxBackground(int n, int factor, int chip);
void SetIrisBackground(int divisor);
// Scroll in pixels.
void SetFieldScroll(int px, int py, int z);

void AddDoorObject(int n, int dataSlot, int x, int y, int animation);
void SetMapObjectState(int n, int flags);
void RestartMapObjectAnime(int n);
void AddChestObject(int n, int dataSlot, int x, int y, int animation);
void SetEventObjectState(int n, int animation, int flags);

// Fades from the current colour to (r, g, b) over n frames (0 counts as 1).
void FadeToColour(int r, int g, int b, int n);
int IsFadeBusy();
void SetFieldSaturation(int level);
// Once per field frame.
void UpdateFade();

// The battle hand-over: the pictures go to the caller, which owns the tile sheet and background
// until RestoreFieldGraphics takes them back; the object picture stays the field's.
void SaveFieldGraphics(ImageRecord* tileSheet, ImageRecord* objectPicture, ImageRecord* background,
                       uint16_t* mode, uint16_t* factor, uint16_t* chip);
void ReleaseFieldRing();
void RestoreFieldGraphics();

}  // namespace kt
