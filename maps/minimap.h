// The minimap in the view's lower right corner and the floor caption in its lower left.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

// mask 1 reveal-all (revealing at once when set), 2 all monsters, 4 all chests.
void SetReductionMapFlags(int mask, int value);
// Once per tick: reveals the piece the leader has entered.
void UpdateReductionMap();
void RevealReductionMap();
void DrawReductionMap(Surface* surface);
void DrawFloorName(Surface* surface);
void SetDungeonFloor(int dungeon, int floor);
// The minimap of a new floor: shown, no flags, both pictures new and empty, nothing visited.
void InitReductionMap();

}  // namespace kt
