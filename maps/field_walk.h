// Walking physics on field maps: the player's walk, collision, slopes and occlusion.
#pragma once
#include <cstdint>

namespace kt {

// One frame of the player's walk.
void UpdatePlayerWalk();
// Deletes the occlusion pieces of the last frame; unless clearOnly, builds this frame's.
void UpdateFieldOcclusion(int clearOnly);

}  // namespace kt
