// Monster instances, positions and display.
#pragma once
#include <cstdint>

namespace kt {

void FreeMonsterSystem();

}  // namespace kt
