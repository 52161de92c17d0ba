#include "maps/chests_traps.h"

#include "engine/anime.h"
#include "engine/sprite_anime.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_renderer.h"
#include "maps/map_file.h"

namespace kt {

TreasureChestRecord TreasureChest[kTreasureChests] = {};
FloorTrapRecord FloorTrap[kFloorTraps] = {};

namespace {
constexpr int kChestSprite = 454;
constexpr int kChestAnimeSlot = 84;
constexpr int kChestFirstGraphic = 4832;
uint32_t ChestCount = 0;
uint32_t TrapCount = 0;

// The 16 attribute cells of the 4x4 block whose standing cell is (x, y).
void MarkBlock(int x, int y, uint8_t mark) {
  if (!FloorMap.attributes) return;
  for (int r = y - 3; r <= y; ++r)
    for (int c = x - 2; c <= x + 1; ++c) {
      if (c < 0 || r < 0 || c >= FloorMap.width || r >= FloorMap.height) continue;
      const size_t i = static_cast<size_t>(r) * FloorMap.width + c;
      if (i < FloorMap.cells) FloorMap.attributes[i] = mark;
    }
}
}  // namespace

void LoadChestGraphics() {
  ClearChests();
  ChestCount = 0;
  SPR_LoadMsa("grpdata.pac", "grp006.msa", kChestAnimeSlot, kChestFirstGraphic);
}

int AddChest(int x, int y, int item, int gold) {
  for (int i = 0; i < kTreasureChests; ++i) {
    TreasureChestRecord& c = TreasureChest[i];
    if (c.state != 0) continue;
    c = {1, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, static_cast<int16_t>(item),
         static_cast<int16_t>(gold)};
    MarkBlock(x, y, 0x40);
    ++ChestCount;
    return i;
  }
  return -1;
}

void AddTrap(int x, int y, int type) {
  for (int i = 0; i < kFloorTraps; ++i) {
    FloorTrapRecord& t = FloorTrap[i];
    if (t.state != 0) continue;
    t = {1, 1, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint8_t>(type)};
    MarkBlock(x, y, 0x80);
    ++TrapCount;
    return;
  }
}

uint32_t GetChestCount() { return ChestCount; }
uint32_t GetTrapCount() { return TrapCount; }

void ClearChests() {
  for (int i = 0; i < kTreasureChests; ++i) {
    TreasureChest[i].state = 0;
    TreasureChest[i].item = 0;
    TreasureChest[i].gold = 0;
    SPR_DeleteSpriteAnime(kChestSprite + i);
  }
  SPR_FreeMsa(kChestAnimeSlot, 0);
}

void LoadTrapGraphics() {
  ClearTraps();
  SPR_LoadMsa("grpdata.pac", "switch.msa", kTrapAnimeSlot, kTrapFirstGraphic, kTrapFirstGraphic + 32);
}

void ClearTraps() {
  for (int i = 0; i < kFloorTraps; ++i) {
    if (FloorTrap[i].state == 0) continue;
    FloorTrap[i] = {};
    SPR_DeleteSpriteAnime(kTrapSprite + i);
  }
  TrapCount = 0;
  SPR_FreeMsa(kTrapAnimeSlot, 0);
}

int GetChestPos(int i, int* x, int* y) {
  if (i < 0 || i >= kTreasureChests || TreasureChest[i].state == 0) return 0;
  if (x) *x = TreasureChest[i].x;
  if (y) *y = TreasureChest[i].y;
  return 1;
}

// The chest is marked open; its opening sequence is not built yet.
int OpenChestAt(int x, int y) {
  const int n = FindMapObjectAt(0, x, y);
  if (n <= 0) return 0;
  TreasureChestRecord& c = TreasureChest[n - 1];
  if (c.state != 1) return 2;
  c.state = 2;
  SPR_SetSpriteAnimeNo(kChestSprite + n - 1, 1, 2);
  return 1;
}

int StepOnTrap(int x, int y) {
  for (int i = 0; i < kFloorTraps; ++i) {
    const FloorTrapRecord& t = FloorTrap[i];
    if (t.state == 0 || (t.x & ~3) != (x & ~3) || ((t.y - 1) & ~3) != (y & ~3)) continue;
    if (t.state != 1) return 2;
    FloorTrap[i].state = 2;
    FloorState.sprungTrap = i;
    SPR_SetSpriteAnimeNo(kTrapSprite + i, 1, 1);
    return 1;
  }
  return 0;
}

int GetSprungTrap() { return FloorState.sprungTrap; }

}  // namespace kt
