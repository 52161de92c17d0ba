// "MapEdit " map files: a 60-byte header and four run-length-coded layers of one value per
// 16x16 cell, read into the field map or a dungeon MapRecord; queries on the dungeon floor.
#pragma once
#include <cstddef>
#include <cstdint>

#include "maps/dungeon_view.h"

namespace kt {

struct MapFileHeader {
  char magic[8];       // "MapEdit "
  uint8_t terminator;  // 0
  uint8_t unread9[7];
  uint32_t width;   // cells
  uint32_t height;  // cells
  uint8_t unread24[4];
  uint16_t unused28;
  uint8_t unread30[6];
  uint32_t unused36;
  uint32_t layerOffset[5];  // chips (60), objects, attributes, events, end of the events
};
static_assert(sizeof(MapFileHeader) == 60);
static_assert(offsetof(MapFileHeader, width) == 16);
static_assert(offsetof(MapFileHeader, layerOffset) == 40);

// Largest width and height in cells the readers accept.
constexpr uint32_t kMaxMapSide = 4096;

// Width and height in cells of the map in use: the row stride of every cell query.
struct MapSizeRecord {
  int16_t width;
  int16_t height;
};
extern MapSizeRecord MapSize;
// The cell lies inside MapSize.
inline bool InMapSize(int x, int y) { return x >= 0 && y >= 0 && x < MapSize.width && y < MapSize.height; }

// Loads a map into the field map's layers (the old ones are freed first): 1, -1 not a map or
// damaged, -2 missing. "Evt_063.map" is read from "data_ud\", every other name from "mapdata.pac".
int32_t LoadEventMap(const char* fileName);
// The same into a MapRecord, layers taken from the offset table; on failure the record is kept.
int32_t LoadMapFromPack(const char* packName, const char* entryName, MapRecord* map);
int32_t LoadMapFromFile(const char* path, MapRecord* map);
// Frees the field map's layers.
void FreeEventMapLayers();

// Cells of FloorMap, with MapSize as its size. A cell outside it (or outside the record's cells, or
// a record without layers) reads as attribute 0x01, a wall, and event 0.
uint8_t GetMapAttr(int x, int y);
// The attribute, or 0 for a chest (0x40), a trap (0x80) and cells with bit 0x02 or 0x08.
uint8_t GetMapWallAttr(int x, int y);
int TestMapAttrAll(uint8_t mask, int x, int y);
int TestMapAttrAny(uint8_t mask, int x, int y);
uint16_t GetMapEvent(int x, int y);
int TestMapEventAll(uint16_t mask, int x, int y);
int TestMapEventAny(uint16_t mask, int x, int y);

}  // namespace kt
