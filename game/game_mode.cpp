#include "game/game_mode.h"

namespace kt {

void RunGameMode() {}
void ExitGame() {}

}  // namespace kt
