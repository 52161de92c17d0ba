#include "battle/tactical_frame.h"

namespace kt {

void DungeonFrame() {}
void SetupDungeonMode() {}
void FreeDungeonMode() {}

}  // namespace kt
