// Monster action execution: the monsters' moves and actions, frame by frame, and the members'
// counter attacks they provoke.
#pragma once
#include <cstdint>

namespace kt {

// A member's counter attack waiting to run.
struct CounterStateRecord {
  uint32_t active;
  uint32_t status;     // the status that gave it (11)
  uint32_t fieldSlot;  // of the countering member
  uint32_t resumeState;
};
extern CounterStateRecord CounterState;

// Scene states 5 (the monsters' step frame), 7 (an attacker's action) and 13 (the monster phase).
void RunMonsterActions();

}  // namespace kt
