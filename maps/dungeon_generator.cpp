#include "maps/dungeon_generator.h"

namespace kt {

DungeonRecord DungeonTable[kDungeonRecords] = {};
uint32_t DungeonCount = 0;

FloorStateRecord FloorState = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, {128, 128, 128}, 32};

uint16_t MapData64[kMapPartsSide][kMapPartsSide] = {};
int32_t MapPartsWidth = 0;
int32_t MapPartsHeight = 0;

const DungeonRecord* FindDungeonRecord(int dungeon) {
  if (dungeon < 0 || dungeon >= kDungeonRecords || static_cast<uint32_t>(dungeon) >= DungeonCount) return nullptr;
  return &DungeonTable[dungeon];
}

}  // namespace kt
