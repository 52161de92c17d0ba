#include "maps/field_walk.h"

namespace kt {

// The leader does not walk yet, and no occlusion piece is made.
void UpdatePlayerWalk() {}

void UpdateFieldOcclusion(int) {}

}  // namespace kt
