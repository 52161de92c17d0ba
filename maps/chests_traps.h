// Chests and traps of a dungeon floor: their tables, sprites and map marks, the lookups of the
// controls and the step end, and the chest-opening sequence.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kTreasureChests = 32;
constexpr int kFloorTraps = 16;
constexpr int kChestSprite = 454;  // + chest
constexpr int kChestAnimeSlot = 84;  // "grp006.msa"
constexpr int kChestFirstGraphic = 4832;
constexpr int kChestGraphicEnd = 5040;
constexpr int kTrapAnimeSlot = 80;  // "switch.msa"
constexpr int kTrapFirstGraphic = 4704;
constexpr int kTrapGraphicEnd = 4736;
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
// A closed chest at cell (x, y) with its sprite animation and its block marked 0x40: the chest
// index, -1 when all are used.
int AddChest(int x, int y, int item, int gold);
// A set trap of type 0-7 at cell (x, y) with its sprite animation and its block marked 0x80;
// nothing when all are used.
void AddTrap(int x, int y, int type);
uint32_t GetChestCount();
uint32_t GetTrapCount();
// Loads "switch.msa" into slot 80 after clearing the traps.
void LoadTrapGraphics();
// Every trap cleared with its sprite animation; slot 80 freed.
void ClearTraps();

// 1 and the cell when chest i is in use, else 0.
int GetChestPos(int i, int* x, int* y);
// The chest whose box holds cell (x, y): index + 1, 0 none.
int FindChestAt(int x, int y);
// 0 no chest there, 1 opened now (its opening sequence is to run), 2 already open.
int OpenChestAt(int x, int y);
// Scene state 19: one step of the chest opening a tick; scene state 0 at its end.
void RunChestOpening();
// The chest being opened: 0 after clearing, -1 after an opening.
int GetOpeningChest();
// The set or sprung trap whose key (x, y - 1 rounded down to 4) is the key of (x, y): index + 1,
// 0 none.
int FindTrapAt(int x, int y);
// 0 no trap there, 1 sprung now, 2 already sprung.
int StepOnTrap(int x, int y);
// The sprung trap's index, -1 none.
int GetSprungTrap();
// The 16 attribute cells of the 4x4 block whose standing cell is (x, y) (cells off the floor
// are left alone).
void SetBlockAttributes(int x, int y, uint8_t mark);
// Shows or hides the sprite animation of chest or trap i, or of all in use for -1.
void SetChestSpritesVisible(int i, int show);
void SetTrapSpritesVisible(int i, int show);

}  // namespace kt
