/*
 * Loads a field map with its pictures and objects, places doors and chests, and runs the scroll,
 * background and colour fade. SetupEventMap and SetupHomeVillageMap load the sheet and then the
 * layers; objects, palette cycles and backgrounds are added on top, and FreeEventMap takes the map
 * down again. For a scripted battle ReleaseFieldRing drops the ring, SaveFieldGraphics gives the
 * pictures away and RestoreFieldGraphics brings them back, with FieldState.holdFlag set in
 * between. EventMap and MapSize are the main state these steps share.
 */
#include "maps/event_map.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/anime.h"
#include "engine/color_cycle.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "frontend/house.h"
#include "maps/dungeon_frame.h"
#include "maps/field_mode.h"
#include "maps/field_render.h"
#include "maps/field_walk.h"
#include "maps/map_file.h"

namespace kt {

EventMapState EventMap = {};
FieldScrollRecord FieldScroll = {};
MapObjectRecord MapObjects[kMapObjectCount] = {};
MapObjectRecord EventObjects[kEventObjectCount] = {};
// 0 none, 1 a parallax picture, 2 an iris. The battle view gets the value through
// SaveFieldGraphics and treats 1 and 2 alike.
uint16_t BgMode = 0;
uint16_t BgScrollFactor = 0;
uint16_t TransparentChip = 1;
uint16_t IrisDivisor = 999;
FieldFadeRecord FieldFade = {128, 128, 128, 32, 128, 128, 128, 128, 128, 128, 1, 0};

const uint8_t MapSheetTable[256] = {
    3,  5,  5,  5,  5,  5, 5, 7, 7, 5,  7, 7, 7, 10, 9,  10,  // 0-15
    9,  10, 5,  5,  10, 5, 6, 6, 11, 13, 13, 10, 4, 3, 4, 6,  // 16-31
    21, 19, 19, 22, 20, 15, 9, 7, 9, 9, 9, 9, 9, 9, 16, 8,    // 32-47
    8,  8,  12, 12, 10, 2, 6, 6, 6, 18, 8, 17, 3, 3, 4, 0,    // 48-63
    1,  3,  3,  3,  2,  3, 3, 3, 2, 3,  3, 3, 3, 3, 3, 3,     // 64-79
    3,  3,  3,  0,  0,  25, 0, 16, 3, 7, 10, 3, 3, 3, 3, 3,   // 80-95
    3,  3,  3,  3,                                            // 96-99; 100-255 sheet 0
};

namespace {

// Top-left cells of the building pieces of house rooms 0-6 on the home village map.
constexpr int kRoomPieceAt[7][2] = {{20, 108}, {84, 108}, {148, 108}, {212, 108},
                                    {20, 164}, {84, 164}, {148, 164}};

// The object animations of slot 48 and the first image they draw from.
void TakeObjectPicture(int loaded) {
  EventMap.objectPicture = {};
  std::memset(EventMap.objectPalette, 0, sizeof EventMap.objectPalette);
  if (!loaded) {
    SPR_FreeMsa(kMapObjectSlot, 1);  // a refused file must not leave the last map's objects
    return;
  }
  Graphic g = {};
  SPR_GetGraphic(&g, kMapObjectFirstGraphic);
  if (g.palette) std::memcpy(EventMap.objectPalette, g.palette, sizeof EventMap.objectPalette);
  // The pixels are borrowed from the graphics of the object slot, and the palette is the copy in
  // EventMap, so this record is cleared and not passed to FreeImage.
  EventMap.objectPicture = {g.imageWidth, g.imageHeight, g.pixels, EventMap.objectPalette};
}

// Frees the ring buffer and allocates a cleared one.
void NewRing() {
  std::free(EventMap.ring);
  EventMap.ring = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(kRingWidth) * kRingHeight, 1));
}

// A new ring and the pictures of a sheet: the tile sheet and the object animations, with the
// common event objects when asked.
void LoadSheet(int sheet, bool eventObjects) {
  NewRing();
  if (eventObjects && !SPR_LoadMsa("grpdata.pac", "grp006.MSA", kEventObjectSlot, kEventObjectFirstGraphic))
    SPR_FreeMsa(kEventObjectSlot, 1);
  char name[32];
  std::snprintf(name, sizeof name, "Fld%03d.bmp", sheet);
  LoadPackImage("mapdata.pac", name, &EventMap.tileSheet);
  std::snprintf(name, sizeof name, "Obj%03d.msa", sheet);
  TakeObjectPicture(SPR_LoadMsa("mapdata.pac", name, kMapObjectSlot, kMapObjectFirstGraphic));
}

bool MapObjectIndex(int n, int count, const char* what) {
  if (n >= 0 && n < count) return true;
  ErrorPrint("%s: object %d out of range (0-%d)\n", what, n, count - 1);
  return false;
}

// Its shown flag and sprite slot stay as they were.
void PlaceObject(MapObjectRecord& o, int dataSlot, int x, int y, int animation, uint16_t flags) {
  o.used = 1;
  o.dataSlot = static_cast<uint16_t>(dataSlot);
  o.x = static_cast<int16_t>(x);
  o.y = static_cast<int16_t>(y);
  o.animation = static_cast<uint16_t>(animation);
  o.flags = flags;
}

}  // namespace

int32_t SetupEventMap(int n) {
  if (n < 0 || n > 255) {
    ErrorPrint("SetupEventMap: map %d out of range", n);
    // A refused number leaves an empty map rather than the last one: no layers and a size of 0.
    FreeEventMapLayers();
    MapSize = {};
    return -2;
  }
  LoadSheet(MapSheetTable[n], true);
  char name[32];
  std::snprintf(name, sizeof name, "Evt_%03d.map", n);
  return LoadEventMap(name);
}

int32_t SetupHomeVillageMap() {
  LoadSheet(3, false);
  return BuildHomeVillageMap();
}

// The base map is loaded first because the pieces overwrite cells in it; a house of level 3 gets
// both extensions. The answer speaks for the base map alone.
int32_t BuildHomeVillageMap() {
  const int32_t answer = LoadEventMap("evt_073.map");
  if (HouseRooms.houseLevel >= 2) PasteEventMapPiece("evt_073a.map", 56, 12);
  if (HouseRooms.houseLevel >= 3) PasteEventMapPiece("evt_073b.map", 164, 8);
  for (int i = 0; i < 7; ++i) {
    const HouseRoom& room = HouseRooms.rooms[i];
    if (room.kind == -1) continue;
    char name[32];
    // Level 1 of kind 0 reads home_0a.map, level 2 of kind 1 home_1b.map.
    std::snprintf(name, sizeof name, "home_%d%c.map", room.level - 1, static_cast<char>('a' + room.kind));
    PasteEventMapPiece(name, kRoomPieceAt[i][0], kRoomPieceAt[i][1]);
  }
  return answer;
}

// Replaces all four layers under the piece, cells of value 0 included. Parts beyond the map are
// dropped: at x = -2 the piece's columns 0 and 1 are skipped and column 2 lands in map column 0.
void PasteEventMapPiece(const char* entryName, int x, int y) {
  MapRecord piece = {};
  if (LoadMapFromPack("mapdata.pac", entryName, &piece) != 1) return;  // reported by the reader
  const int64_t w = MapSize.width, h = MapSize.height;
  if (EventMap.chips && EventMap.objects && EventMap.attributes && EventMap.events) {
    for (int64_t row = 0; row < piece.height; ++row) {
      const int64_t fy = int64_t{y} + row;
      if (fy < 0 || fy >= h) continue;
      for (int64_t col = 0; col < piece.width; ++col) {
        const int64_t fx = int64_t{x} + col;
        if (fx < 0 || fx >= w) continue;
        const size_t to = static_cast<size_t>(fy * w + fx), from = static_cast<size_t>(row * piece.width + col);
        EventMap.chips[to] = piece.chips[from];
        EventMap.objects[to] = piece.objects[from];
        EventMap.attributes[to] = piece.attributes[from];
        EventMap.events[to] = piece.events[from];
      }
    }
  }
  std::free(piece.chips);
  std::free(piece.objects);
  std::free(piece.attributes);
  std::free(piece.events);
}

void FreeEventMap() {
  FreeEventMapLayers();
  MapSize = {};
  std::free(EventMap.ring);
  EventMap.ring = nullptr;
  FreeImage(&EventMap.tileSheet);
  // The sprites go before the animation slots freed further down.
  for (int id = kMapObjectSprite; id < kMapObjectSprite + 64; ++id) SPR_DeleteSpriteAnime(id);
  for (int id = kEventObjectSprite; id < kEventObjectSprite + 64; ++id) SPR_DeleteSpriteAnime(id);
  for (MapObjectRecord& o : MapObjects) o.used = 0;
  for (MapObjectRecord& o : EventObjects) o.used = 0;
  SPR_FreeMsa(kMapObjectSlot, 1);
  SPR_FreeMsa(kEventObjectSlot, 1);
  EventMap.objectPicture = {};
  UpdateFieldOcclusion(1);
  for (int i = 0; i < kColorCycleSlots; ++i) SetColorCycle(i, 1, 0, nullptr);
  FreeImage(&EventMap.background);
  BgMode = 0;
  BgScrollFactor = 0;
  IrisDivisor = 999;
  FieldState.holdFlag = 0;
}

void SetMapPaletteAnime(int slot, int first, int count, int delay, int mode) {
  SetColorCycleRange(slot, first, count);
  SetColorCycle(slot, delay, mode, EventMap.tileSheet.palette);
}

void LoadParallaxBackground(int n, int factor, int chip) {
  BgScrollFactor = static_cast<uint16_t>(factor);
  BgMode = 1;
  TransparentChip = static_cast<uint16_t>(chip);
  char name[32];
  std::snprintf(name, sizeof name, "bg%02d.bmp", n);
  LoadPackImage("mapdata.pac", name, &EventMap.background);
}

void SetIrisBackground(int divisor) {
  IrisDivisor = static_cast<uint16_t>(divisor);
  BgMode = 2;
}

// Far past any map (65,535 half-cells of 8 pixels); a script's camera is held there, so the
// screen positions worked out from the scroll stay in range.
constexpr int kScrollLimit = 1 << 22;

// Splits a pixel position into half-cells of 8 pixels and a rest. 100 gives 12 and 4; the division
// truncates towards zero, so -20 gives -2 and -4. The redraw comes last because the buffer follows
// the new scroll.
void SetFieldScroll(int px, int py, int z) {
  // The limit is 4,194,304, eight times the 524,280 pixels of the widest map.
  if (px < -kScrollLimit || px > kScrollLimit || py < -kScrollLimit || py > kScrollLimit) {
    ErrorPrint("SetFieldScroll: %d,%d held at the limit %d\n", px, py, kScrollLimit);
    px = std::clamp(px, -kScrollLimit, kScrollLimit);
    py = std::clamp(py, -kScrollLimit, kScrollLimit);
  }
  FieldScroll.x = px / 8;
  FieldScroll.y = py / 8;
  FieldScroll.subX = px - 8 * FieldScroll.x;
  FieldScroll.subY = py - 8 * FieldScroll.y;
  FieldScroll.z = z;
  RedrawMapBuffer(0);
}

void AddDoorObject(int n, int dataSlot, int x, int y, int animation) {
  if (!MapObjectIndex(n, kMapObjectCount, "AddDoorObject")) return;
  PlaceObject(MapObjects[n], dataSlot, x, y, animation, kEndLoop);
}

void SetMapObjectState(int n, int flags) {
  if (MapObjectIndex(n, kMapObjectCount, "SetMapObjectState")) MapObjects[n].flags = static_cast<uint16_t>(flags);
}

void RestartMapObjectAnime(int n) {
  // Sprites are numbered by the object's sprite slot, not by n, so the object must hold a slot for
  // the right one to restart.
  if (MapObjectIndex(n, kMapObjectCount, "RestartMapObjectAnime"))
    SPR_RestartSpriteAnime(kMapObjectSprite + MapObjects[n].spriteSlot);
}

// Marks the chest's cell and the one to its left in the attribute layer; at x = 0 only the cell
// itself lies inside the map. Chests come after the map and its pieces, since a piece pasted later
// overwrites the marks.
void AddChestObject(int n, int dataSlot, int x, int y, int animation) {
  if (!MapObjectIndex(n, kEventObjectCount, "AddChestObject")) return;
  if (EventMap.attributes)
    for (int cx : {x, x - 1})
      if (cx >= 0 && cx < MapSize.width && y >= 0 && y < MapSize.height)
        EventMap.attributes[static_cast<size_t>(y) * MapSize.width + cx] = 0x01;
  PlaceObject(EventObjects[n], dataSlot, x, y, animation, kEndHold);
}

void SetEventObjectState(int n, int animation, int flags) {
  if (!MapObjectIndex(n, kEventObjectCount, "SetEventObjectState")) return;
  EventObjects[n].animation = static_cast<uint16_t>(animation);
  EventObjects[n].flags = static_cast<uint16_t>(flags);
}

// Starts from the present colour, so a fade that cuts into another goes on without a jump. A
// length of 0 becomes 1; the count is held in one byte, so 255 is the longest.
void FadeToColour(int r, int g, int b, int n) {
  FieldFade.startR = FieldFade.r;
  FieldFade.startG = FieldFade.g;
  FieldFade.startB = FieldFade.b;
  FieldFade.targetR = static_cast<uint8_t>(r);
  FieldFade.targetG = static_cast<uint8_t>(g);
  FieldFade.targetB = static_cast<uint8_t>(b);
  FieldFade.frames = static_cast<uint8_t>(n == 0 ? 1 : n);
  FieldFade.step = 0;
}

// Goes by the colours, not the frame count: a fade to the present colour is not busy, and another
// stays busy until UpdateFade has brought it to the target.
int IsFadeBusy() {
  const FieldFadeRecord& f = FieldFade;
  return f.r != f.targetR || f.g != f.targetG || f.b != f.targetB ? 1 : 0;
}

void SetFieldSaturation(int level) { FieldFade.saturation = static_cast<uint8_t>(level); }

// Advances the fade by one step per call. Steps count from 0, so the first call repeats the start
// colour and the target is set by the call after the last step: 128 to 0 in 4 frames gives 128,
// 96, 64, 32 and then 0.
void UpdateFade() {
  FieldFadeRecord& f = FieldFade;
  if (f.frames == 0) {
    f.r = f.targetR;
    f.g = f.targetG;
    f.b = f.targetB;
    SPR_SetScreenBright2(f.targetR, f.targetG, f.targetB);
    SetMapTint(f.r, f.g, f.b);
    return;
  }
  const int n = f.frames, k = f.step;
  f.r = static_cast<uint8_t>((f.targetR * k + f.startR * (n - k)) / n);
  f.g = static_cast<uint8_t>((f.targetG * k + f.startG * (n - k)) / n);
  f.b = static_cast<uint8_t>((f.targetB * k + f.startB * (n - k)) / n);
  SetMapTint(f.r, f.g, f.b);
  if (++f.step >= f.frames) {
    f.step = 0;
    f.frames = 0;
  }
  SPR_SetScreenBright2(f.r, f.g, f.b);
}

// Moves the pictures out: the records are copied and the field's pointers cleared, so that
// FreeEventMap cannot free the same pixels. The object picture's palette still points into
// EventMap, so loading another sheet changes it.
void SaveFieldGraphics(ImageRecord* tileSheet, ImageRecord* objectPicture, ImageRecord* background,
                       uint16_t* mode, uint16_t* factor, uint16_t* chip) {
  if (tileSheet) *tileSheet = EventMap.tileSheet;
  if (objectPicture) *objectPicture = EventMap.objectPicture;
  if (background) *background = EventMap.background;
  if (mode) *mode = BgMode;
  if (factor) *factor = BgScrollFactor;
  if (chip) *chip = TransparentChip;
  for (ImageRecord* picture : {&EventMap.tileSheet, &EventMap.objectPicture, &EventMap.background}) {
    picture->pixels = nullptr;
    picture->palette = nullptr;
  }
}

// Leaves the layers, the pictures and the object slot's graphics in place for the battle view to
// take over. holdFlag stays 1 until RestoreFieldGraphics or FreeEventMap resets it.
void ReleaseFieldRing() {
  for (int id = kMapObjectSprite; id < kMapObjectSprite + 64; ++id) SPR_DeleteSpriteAnime(id);
  for (int i = 0; i < 256; ++i) MapObjects[i].used = 0;
  UpdateFieldOcclusion(1);
  std::free(EventMap.ring);
  EventMap.ring = nullptr;
  FieldState.holdFlag = 1;
}

// BgMode and IrisDivisor never left the field, so the view's answer (1 for any background)
// does not replace them: an iris map comes back as an iris map.
void RestoreFieldGraphics() {
  // The ring must exist and the tile sheet must be back before the redraw; the hold ends last,
  // once the field is complete again.
  NewRing();
  uint16_t hadBackground = 0;
  HandOverMapGraphics(&EventMap.tileSheet, &EventMap.objectPicture, &EventMap.background, &hadBackground,
                      &BgScrollFactor, &TransparentChip);
  RedrawMapBuffer(1);
  FieldState.holdFlag = 0;
}

}  // namespace kt
