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

// The green pulse of a technique shown with its name.
struct TechPulseRecord {
  int32_t step;       // 0-16
  int32_t direction;  // 0 rising, 1 falling, -1 idle
  uint32_t done;      // bit 0 the animation has finished, bit 1 the pulse
};
extern TechPulseRecord TechPulse;

// Sub-units of each monster's step: a cell for every 16, the step done above 63.
extern int32_t MonsterStepCounter[32];

// The animation data slot and first graphic of a monster technique's own animation; sprite
// animation 227 plays it.
constexpr int kMonsterTechAnimeSlot = 32;
constexpr int kMonsterTechFirstGraphic = 3712;
constexpr int kMonsterTechGraphicEnd = 4192;
constexpr int kMonsterTechSprite = 227;

// Scene states 5 (the monsters' step frame), 7 (an attacker's action) and 13 (the monster phase).
void RunMonsterActions();
// One frame of the monster's planned move; 2 when it has finished, else 0.
int StepMonsterMove(int monster);

// The routines of an action-8 plan by its execution kind: 1 when the action has finished.
int RunMonsterTechKind0(int monster);
int RunMonsterAttack(int monster);
int RunMonsterRangedTech(int monster);
int RunMonsterTechKind7(int monster);
int RunMonsterTechKind8(int monster);
int ShowMonsterTechName(int monster);
// The routine of the monster's plan; 1 when it has finished.
int RunMonsterExecution(int monster);

// The action number of the monster's running action slot; -1 for an inactive monster or a slot
// outside 0-3.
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
