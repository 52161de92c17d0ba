#include "battle/monster_data.h"

namespace kt {

MonsterKindSlot MonsterKindSlots[kKindSlotCount] = {};

void InitMonsters() {}

int IsBossBattle() { return MonsterKindSlots[0].number == kBossMonsterNumber ? 1 : 0; }

}  // namespace kt
