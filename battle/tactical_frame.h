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
void SetEventBattle(int on);

// What the tactical frame updates and draws: -1 nothing, 0 the map, 99 game over.
extern int32_t DisplayMode;
void SetDisplayMode(int mode);
int GetDisplayMode();
// The map palette's tint and the sprite brightness, 128 each neutral.
void SetDungeonTint(int r, int g, int b);

}  // namespace kt
