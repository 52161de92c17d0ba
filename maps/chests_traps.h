// Chests and traps of a dungeon floor: their tables, sprites and map marks.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kTreasureChests = 32;
constexpr int kFloorTraps = 16;
constexpr int kTrapAnimeSlot = 80;  // "switch.msa"
constexpr int kTrapFirstGraphic = 4704;
constexpr int kTrapSprite = 419;  // + trap

struct TreasureChestRecord {
  uint8_t state;  // 0 free, 1 closed, 2 open
  int16_t x, y;   // cell
  int16_t dx, dy;
  int16_t item;  // -1 none
  int16_t gold;  // -1 none
};

struct FloorTrapRecord {
  uint8_t state;  // 0 free, 1 set, 2 sprung
  uint8_t flag;
  int16_t x, y;
  uint8_t type;
};

extern TreasureChestRecord TreasureChest[kTreasureChests];
extern FloorTrapRecord FloorTrap[kFloorTraps];

// Every chest cleared with its sprite animation; slot 84 freed.
void ClearChests();
// Clears the chests and the chest count and loads "grp006.msa" into slot 84.
void LoadChestGraphics();
// A closed chest at cell (x, y) with its block marked 0x40: the chest index, -1 when all are used.
int AddChest(int x, int y, int item, int gold);
// A set trap at cell (x, y) with its block marked 0x80; nothing when all are used.
void AddTrap(int x, int y, int type);
uint32_t GetChestCount();
uint32_t GetTrapCount();
// Loads "switch.msa" into slot 80 after clearing the traps.
void LoadTrapGraphics();
// Every trap cleared with its sprite animation; slot 80 freed.
void ClearTraps();
// 1 and the position when chest i is in use, else 0.
int GetChestPos(int i, int* x, int* y);
// The chest whose box holds (x, y): 0 none, 1 opened now, 2 already open.
int OpenChestAt(int x, int y);
// The trap whose key is the cell key (x, y): 0 none, 1 sprung now, 2 already sprung.
int StepOnTrap(int x, int y);
// The sprung trap, -1 none.
int GetSprungTrap();

}  // namespace kt
