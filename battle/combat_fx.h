// Combat numbers, hit effects and the combat reset.
#pragma once
#include <cstdint>

namespace kt {

void LoadBattleGraphics();

}  // namespace kt
