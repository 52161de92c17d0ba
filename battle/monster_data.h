// Monster data files and kinds.
#pragma once
#include <cstdint>

namespace kt {

void InitMonsters();

}  // namespace kt
