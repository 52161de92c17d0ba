// The top-level mode machine.
#pragma once
#include <cstdint>

namespace kt {

void RunGameMode();
void ExitGame();

}  // namespace kt
