#include "battle/monster_data.h"

namespace kt {

MonsterKindSlot MonsterKindSlots[kKindSlotCount] = {};

void InitMonsters() {}

int GetKindMonsterNo(int slot) {
  return slot >= 0 && slot < kKindSlotCount ? MonsterKindSlots[slot].number : -1;
}

// The placement records are not read yet: no floor has a set.
// The kinds' graphics are not loaded yet: an NPC drawn as a monster shows nothing.
void LoadMonsterGraphics(const int32_t*) {}

void LoadFloorMonsterSet(int, int) {}

int IsBossBattle() { return MonsterKindSlots[0].number == kBossMonsterNumber ? 1 : 0; }

}  // namespace kt
