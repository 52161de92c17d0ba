#include "maps/chests_traps.h"

#include "engine/anime.h"
#include "engine/sprite_anime.h"

namespace kt {

TreasureChestRecord TreasureChest[kTreasureChests] = {};
FloorTrapRecord FloorTrap[kFloorTraps] = {};

namespace {
constexpr int kChestSprite = 454;
constexpr int kChestAnimeSlot = 84;
}  // namespace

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
  SPR_FreeMsa(kTrapAnimeSlot, 0);
}

}  // namespace kt
