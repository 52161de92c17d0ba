#include "battle/monsters.h"

#include "techniques/techniques.h"

namespace kt {

void FreeMonsterSystem() { ResetMonsterTech(); }

}  // namespace kt
