// The tactical mode's frame and scene states.
#pragma once
#include <cstdint>

namespace kt {

void DungeonFrame();
void SetupDungeonMode();
void FreeDungeonMode();

}  // namespace kt
