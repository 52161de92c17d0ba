#include "battle/monsters.h"

#include "techniques/techniques.h"

namespace kt {

MonsterRecord Monsters[kMonsterCount] = {};

void FreeMonsterSystem() { ResetMonsterTech(); }

}  // namespace kt
