// The dungeon view's map state: the floor the view shows, the piece buffer of the floor builder,
// the view record, the hand-over of a field map to a scripted battle, and the monsters' path search.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

// A map in memory; the record owns its four layers (std::calloc blocks of cells elements).
struct MapRecord {
  uint32_t cells;  // width * height
  int16_t width;
  int16_t height;
  int16_t cellWidth;   // always 16
  int16_t cellHeight;  // always 16
  uint16_t* chips;
  uint16_t* objects;
  uint8_t* attributes;
  uint16_t* events;
};

extern MapRecord FloorMap;  // the map the view shows
extern MapRecord PieceMap;  // each piece file is read here before it is pasted into the floor
// Frees a record's four layers and clears their references.
void FreeMapLayers(MapRecord* map);

constexpr int kViewRingWidth = 608;   // 38 cells
constexpr int kViewRingHeight = 480;  // 30 cells
constexpr int kAnimatedMapObjects = 64;
constexpr int kAnimatedMapObjectSprite = 355;  // + record
constexpr int kMapObjectAnimeSlot = 48;
constexpr int kMinimapPieces = 33;

// An animated map object, shown as sprite animation 355 + its index.
struct AnimatedMapObject {
  uint32_t used;
  uint32_t x, y;  // cell
  uint8_t animation;  // of slot 48
};

struct DungeonViewRecord {
  int32_t scrollX;  // the map cell shown at the view's top-left
  int32_t scrollY;
  int32_t pixelX;  // -15..15: the part of a cell scrolled beyond the scroll cells
  int32_t pixelY;
  uint8_t* ring;  // kViewRingWidth x kViewRingHeight palette indices
  int32_t ringX;  // ring position of ring cell (0, 0) of the view
  int32_t ringY;
  uint32_t scrollFlags;  // of the last pixel scroll: 1 right, 2 left, 4 down, 8 up
  uint32_t cameraActive;
  int32_t cameraDx, cameraDy;
  int32_t cameraAccX, cameraAccY;
  uint32_t edgeRedraw;
  Rect viewRect;
  int32_t viewW, viewH;
  uint32_t drawMode;  // 1 plain, 3 with the field map's background
  uint8_t tintR, tintG, tintB;  // 128 neutral
  uint16_t palette[256];        // the tile sheet's colours (the occlusion pieces draw with them)
  uint16_t tintedPalette[256];  // the ring's colours this tick
  ImageRecord tileSheet;
  // After a battle hand-over the field's object picture: its pixels belong to the object
  // animations of slot 48, so the view never frees it.
  ImageRecord objectPicture;
  ImageRecord background;
  uint16_t bgScrollFactor;
  uint16_t transparentChip;
  AnimatedMapObject animObjects[kAnimatedMapObjects];
  uint32_t drawCount;  // occlusion pieces of this tick
  uint8_t* pathGrid;   // one byte per 4x4-cell block, row stride width / 4
  uint32_t pathGridSize;
  int32_t dungeon;  // row of the dungeon table, -1 none
  int32_t floor;    // -1 none
  // The minimap.
  uint8_t minimapMode;  // 0 off, 1 opaque with black transparent, 2 half-transparent
  uint8_t revealAll, allMonsters, allChests;
  ImageRecord minimap[2];  // 16-bit pictures; the first is drawn
  uint16_t visited[kMinimapPieces][kMinimapPieces];  // [piece x][piece y]
};
extern DungeonViewRecord DungeonView;

// Set by the developer launcher, read by the floor builder: when not 0 a first entry starts on the
// last floor for a floor choice of 1, else on floor 1.
extern uint32_t DungeonEntryMode;
void SetDungeonEntryMode(uint32_t v);
uint32_t GetDungeonEntryMode();
// The scroll in cells.
void GetViewScroll(int* x, int* y);
// Hands the floor's four layers to the caller and forgets them.
void TakeMapLayers(uint16_t** chips, uint16_t** objects, uint8_t** attributes, uint16_t** events);
// The piece grid: the exit mask of piece (px, py), -1 outside; its size.
int GetMapPartsNo(int px, int py);
void GetMapPartsSize(int* w, int* h);
// The first step from block (gx, gy) towards block (sx, sy): 0 down, 2 left, 4 up, 6 right, -1 none.
int FindPathStep(Surface* surface, int sx, int sy, int gx, int gy, int limit);
// The distance field from the start block: 1 when the goal was reached.
int BuildPathDistanceMap(int sx, int sy, int gx, int gy, int limit);
// Climbs the distance field from block (x, y): buffer[0..15] the steps (255 none), buffer[17] 0,
// buffer[18] the steps run; 1 when the start was reached.
int TracePathSteps(uint8_t* buffer, int x, int y, int max);
void ShowMapInfo(Surface* surface, int panel);
// Switches the current field map into the view for a scripted battle.
void EnterEventMapBattle();
// Ends a battle on the view's map.
void ResetMapActors();
// Frees everything of a dungeon floor.
void FreeDungeonMap();
// The view's state for a floor about to be built: no pixel offsets, ring offsets 16, 16, no
// scroll flags, camera scroll or edge redraw, no animated objects, an empty draw list.
void ResetViewState();

}  // namespace kt
