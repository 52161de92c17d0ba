// The dungeon view's map state: the floor the view shows and the piece buffer of the floor builder.
#pragma once
#include <cstdint>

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

// The view's position: the map cell shown at its top-left.
struct DungeonViewRecord {
  uint32_t scrollX;
  uint32_t scrollY;
};
extern DungeonViewRecord DungeonView;

// The scroll in cells.
void GetViewScroll(int* x, int* y);
// Hands the floor record's four layers to the caller and forgets them.
void TakeMapLayers(uint16_t** chips, uint16_t** objects, uint8_t** attributes, uint16_t** events);
// Switches the current field map into the view for a scripted battle.
void EnterEventMapBattle();

}  // namespace kt
