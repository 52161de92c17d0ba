// Unit movement on event maps: the units' scripted moves, the leader's trail and the followers.
#pragma once
#include <cstdint>

namespace kt {

// One frame of the character's scripted movement; scriptState is the event script's state.
void UpdateUnitMovement(int character, int scriptState);
// Puts back the movement the character had before it was spoken to.
void ResumeUnitMovement(int character);
// Clears the character's movement record (the unit stops for good).
void ClearUnitMovement(int character);
// The whole trail holds the leader's position at the view's centre.
void ResetLeaderTrail();
// Moves the followers along the trail; ends the lock of an event started by stepping or talking.
void UpdateFollowers();

}  // namespace kt
