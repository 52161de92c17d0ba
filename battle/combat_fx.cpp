#include "battle/combat_fx.h"

namespace kt {

void LoadBattleGraphics() {}

}  // namespace kt
