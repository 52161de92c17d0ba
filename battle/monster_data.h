// Monster data files and kinds.
#pragma once
#include <cstdint>

#include "engine/bmp.h"

namespace kt {

constexpr int kKindSlotCount = 5;
constexpr int kBossMonsterNumber = 138;

// One of the five loaded monster kinds.
struct MonsterKindSlot {
  int32_t number;   // -1 or 0 empty
  int32_t variant;  // loaded action variant, -1 none
  ImageRecord picture;
};
extern MonsterKindSlot MonsterKindSlots[kKindSlotCount];

void InitMonsters();
// 1 when kind slot 0 holds the boss.
int IsBossBattle();
// The monster number in a kind slot, -1 outside the slots.
int GetKindMonsterNo(int slot);
// Loads the five monster kinds (numbers above 0; 0 none) into the kind slots.
void LoadMonsterGraphics(const int32_t numbers[kKindSlotCount]);
// Loads the monster kinds of a dungeon floor's placement record; none, nothing.
void LoadFloorMonsterSet(int dungeon, int floor);

}  // namespace kt
