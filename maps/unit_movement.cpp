#include "maps/unit_movement.h"

#include "game/event_glue.h"

namespace kt {

// No unit has a movement record yet: nothing moves.
void UpdateUnitMovement(int, int) {}

void ResumeUnitMovement(int) {}

void ClearUnitMovement(int) {}

void ResetLeaderTrail() {}

void UpdateFollowers() {
  if (WalkLock == 2) WalkLock = 0;
}

}  // namespace kt
