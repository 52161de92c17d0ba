#include "maps/dungeon_view.h"

namespace kt {

MapRecord FloorMap = {};
MapRecord PieceMap = {};
DungeonViewRecord DungeonView = {};

}  // namespace kt
