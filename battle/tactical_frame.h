// The tactical mode's frame and scene states.
#pragma once
#include <cstdint>

namespace kt {

extern uint32_t TacticalScene;    // scene state 0-33, also the turn phase
extern uint32_t EventBattleFlag;  // 1 while an event map runs a scripted battle

void DungeonFrame();
void SetupDungeonMode();
void FreeDungeonMode();

// Answers the previous state.
int SetSceneState(int state);
int GetSceneState();
int IsEventBattle();
void SetEventBattle(int flag);

}  // namespace kt
