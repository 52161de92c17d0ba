// Random dungeon floors: the dungeon table, the floor's state and its grid of map pieces.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kt {

constexpr int kMapPartsSide = 33;
constexpr int kDungeonRecords = 48;

// One row of "DAT\Dungeon.dat".
struct DungeonRecord {
  char name[36];  // KS X 1001, NUL-terminated
  int16_t chipSet;
  int16_t objectSet;
  int16_t pieceSet;
  uint8_t unread42[2];
  uint8_t variations;
  uint8_t unread45;
  int16_t lowerExit[5];  // floor, field map, x, y, direction
  int16_t upperExit[5];
  uint8_t cycleFirst;
  uint8_t cycle0Count;
  uint8_t unread68;
  uint8_t cycle1Count;
  uint8_t unread70[2];
  int32_t upStairsObject;
  int32_t downStairsObject;
  uint8_t music;
  uint8_t showFloor;      // byte 81
  uint8_t floorDirection;  // byte 82: 0 and 2 down to floor + 1, 1 to floor - 1
  uint8_t fixedMap;        // byte 83
};
static_assert(sizeof(DungeonRecord) == 84);
static_assert(offsetof(DungeonRecord, lowerExit) == 46 && offsetof(DungeonRecord, upStairsObject) == 72);
static_assert(offsetof(DungeonRecord, showFloor) == 81);

extern DungeonRecord DungeonTable[kDungeonRecords];
extern uint32_t DungeonCount;
// The record of a dungeon, or null outside the table.
const DungeonRecord* FindDungeonRecord(int dungeon);

struct FloorStateRecord {
  int32_t dungeon;
  int32_t floor;
  int32_t variation;
  int32_t layoutDepth;
  int32_t upStairsX, upStairsY;
  int32_t downStairsX, downStairsY;
  int32_t exitMap, exitX, exitY;
  int32_t sprungTrap;
  int32_t damageFloorsOn;
  uint8_t tint[3];
  int32_t monsterMax;
};
extern FloorStateRecord FloorState;

// The exit masks of the floor's pieces [piece x][piece y], 0 a filler piece, and the grid's size.
extern uint16_t MapData64[kMapPartsSide][kMapPartsSide];
extern int32_t MapPartsWidth;
extern int32_t MapPartsHeight;

}  // namespace kt
