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

extern uint32_t MonsterActionStarted;  // 1 while the running action has been started

// Scene states 5 (the monsters' step frame), 7 (an attacker's action) and 13 (the monster phase).
void RunMonsterActions();
// One frame of the monster's planned move; 2 when it has finished, else 0.
int StepMonsterMove(int monster);
// The action number of the monster's running action slot.
int GetRunningActionNo(int monster);
// 1 when the walking member in cell (x, y) counters (CounterState set to resume resumeState).
int CheckCounterStance(int x, int y, int resumeState);
// The graphics of the monster's running action, by its category.
void LoadActionParts(int monster);
// The animation of a monster technique, into animation data slot 32.
void LoadMonsterTechAnimation(int number);
// The camera on the monster while a monster race runs.
void FollowMonsterWithCamera(int monster);

}  // namespace kt
