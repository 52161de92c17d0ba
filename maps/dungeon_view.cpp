#include "maps/dungeon_view.h"

namespace kt {

MapRecord FloorMap = {};
MapRecord PieceMap = {};
DungeonViewRecord DungeonView = {};

void GetViewScroll(int* x, int* y) {
  if (x) *x = static_cast<int>(DungeonView.scrollX);
  if (y) *y = static_cast<int>(DungeonView.scrollY);
}

void TakeMapLayers(uint16_t** chips, uint16_t** objects, uint8_t** attributes, uint16_t** events) {
  if (chips) *chips = FloorMap.chips;
  if (objects) *objects = FloorMap.objects;
  if (attributes) *attributes = FloorMap.attributes;
  if (events) *events = FloorMap.events;
  FloorMap.chips = nullptr;
  FloorMap.objects = nullptr;
  FloorMap.attributes = nullptr;
  FloorMap.events = nullptr;
}

// The view does not take a field map over yet: the field keeps its map.
void EnterEventMapBattle() {}

}  // namespace kt
