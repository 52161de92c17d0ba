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
static_assert(offsetof(DungeonRecord, chipSet) == 36 && offsetof(DungeonRecord, pieceSet) == 40);
static_assert(offsetof(DungeonRecord, variations) == 44 && offsetof(DungeonRecord, upperExit) == 56);
static_assert(offsetof(DungeonRecord, cycleFirst) == 66 && offsetof(DungeonRecord, cycle1Count) == 69);
static_assert(offsetof(DungeonRecord, downStairsObject) == 76 && offsetof(DungeonRecord, music) == 80);
static_assert(offsetof(DungeonRecord, floorDirection) == 82 && offsetof(DungeonRecord, fixedMap) == 83);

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

// The exit masks of the generated layout around the centre (16, 16), [x][y]: 1 east, 2 north,
// 4 west, 8 south; 0 no piece.
extern uint16_t LayoutGrid[kMapPartsSide][kMapPartsSide];

struct MapRecord;

// travel 0 first entry, 1 by the down stairs, 2 by the up stairs. 1 a floor was built, 0 the party
// left through the lower exit, 2 through the upper exit.
int EnterDungeonFloor(int travel);
void LeaveDungeon();
void GenerateDungeonLayout(int depth, int* minX, int* minY, int* maxX, int* maxY);
void GrowLayoutCell(int mask, int cameFrom, int cx, int cy, int depth);
// Reads and pastes the box's pieces: the number of box cells.
int BuildMapFromPieces(int minX, int minY, int maxX, int maxY, int dungeon, int variation);
void AllocDungeonMap(int w, int h);
// The piece's four layers into the floor at (x, y), clipped to the floor.
void PasteMapPiece(int x, int y, const MapRecord* piece);
// side 0 top, 1 bottom, 2 left, 3 right.
void PasteBorderStrip(int x, int y, const MapRecord* filler, int side);
// 1 when both stairs were placed.
int SetStairs();
// The next index to probe: state -1 a fresh probe, 2 the next one; 0 when back at the start.
int NextProbe(int* state, int n, uint8_t* cur, uint8_t* start, uint8_t* tried);
// Places the party below the stairs of the way in; the leader's cell - (2, 3).
void PlacePartyAtStairs(int direction, int aux, int travel, int* x, int* y);
void SetTreasures(int count);
void SetTraps(int count);

}  // namespace kt
