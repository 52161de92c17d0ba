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
// Reads "DAT\\Dungeon.dat" into DungeonTable (at most 48 records): 1 read, 0 missing or damaged.
int LoadDungeonTable();
// The map palette's tint and the sprite brightness, 128 each neutral.
void SetDungeonTint(int r, int g, int b);

// What the frame shows: 0 field, 1 menus over a frozen picture, 4 technique cut-in, 5 cut-in with
// the full-view picture (refused in the boss battle).
void SetDisplayMode(int mode);
int GetDisplayMode();

int IsMonsterRace();
// A floor change waiting for the fade-out: 17 up, 18 down, 0 none.
void SetPendingFloorChange(int state);
int GetPendingFloorChange();
// 0 the player may command, 1 a menu is active, 2 a party technique runs, 3 a spell cast runs.
int GetControlBusy();
void SetBackBufferMode(int mode);
void SetViewZoom(int on);
void SetViewZoomRect(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh);

}  // namespace kt
