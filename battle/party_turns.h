// The walking party's turns in the tactical mode.
#pragma once
#include <cstdint>

namespace kt {

// The step the player asked for: direction + 1 (0 none), turn in place only, run.
struct RequestedStepRecord {
  int32_t direction;
  uint32_t turnOnly;
  uint32_t run;
};

extern int32_t ActingMember;     // field slot acting; -1: the leader commands the whole party
extern uint32_t ActedFlags[3];   // by field slot, 1 once the member has acted this party turn
extern RequestedStepRecord RequestedStep;

// Ends the party's phase: scene state 12 (the monsters' phase), nobody acted, no acting member,
// no requested step.
void EndPartyPhase();

// 1, and scene state 30, when every active walking member has status 206 or every member of
// the roster is dying or down.
int CheckPartyWipe();

// A new party turn in that scene state: nobody acted, no acting member.
void BeginPartyTurn(int state);
// Adds the occlusion pieces over the walking members to the view's draw list.
void AddPartyToDrawList(int* count);
// Each follower's trail targets become where it stands.
void ResetFollowerTrails();

}  // namespace kt
