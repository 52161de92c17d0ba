#include "battle/monster_data.h"

#include "battle/monsters.h"

namespace kt {

MonsterKindSlot MonsterKindSlots[kKindSlotCount] = {};
MonsterData KindMonsterData[5] = {};

void InitMonsters() {}

int GetKindMonsterNo(int slot) {
  return slot >= 0 && slot < kKindSlotCount ? MonsterKindSlots[slot].number : -1;
}

// The placement records are not read yet: no floor has a set.
// The kinds' graphics are not loaded yet: an NPC drawn as a monster shows nothing.
void LoadMonsterGraphics(const int32_t*) {}

void LoadFloorMonsterSet(int, int) {}

int GetMonsterNo(int monster) {
  if (monster < 0 || monster >= kMonsterCount || !Monsters[monster].active) return -1;
  return GetKindMonsterNo(Monsters[monster].kindSlot);
}

int FindKindSlot(int number) {
  for (int k = 0; k < kKindSlotCount; ++k)
    if (MonsterKindSlots[k].number == number) return k;
  return -1;
}

const MonsterData* GetMonsterKindData(int monster) {
  if (monster < 0 || monster >= kMonsterCount || !Monsters[monster].active) return nullptr;
  const int k = Monsters[monster].kindSlot;
  return k >= 0 && k < kKindSlotCount ? &KindMonsterData[k] : nullptr;
}

// No action or technique table is read yet.
int GetMonsterActionCategory(int) { return 0; }
const MonsterTech* GetMonsterTechRecord(int) { return nullptr; }
void LoadMonsterParts(int, int) {}

int IsBossBattle() { return MonsterKindSlots[0].number == kBossMonsterNumber ? 1 : 0; }

}  // namespace kt
