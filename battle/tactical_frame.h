// The tactical mode's frame and scene states.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

struct InputRecord;

extern uint32_t TacticalScene;    // scene state 0-33, also the turn phase
extern uint32_t EventBattleFlag;  // 1 while an event map runs a scripted battle
// What the frame updates and draws: -1 stopped, 0 the map, 1 menus over a frozen picture, 4 and
// 5 a special technique's layouts, 7 the return-to-title prompt, 99 the game-over picture.
extern int32_t DisplayMode;
extern uint32_t MonsterRaceFlag;
extern uint32_t RaceRoundCount;
extern int32_t RaceWinnerMonster;  // monster index, -1 none
extern uint32_t PendingFloorChange;  // 17 up, 18 down, 0 none

// Pacing: milliseconds between ticks and the next tick's time (kNoTick before the first).
constexpr uint32_t kNoTick = 0xFFFFFFFF;
extern uint32_t FrameInterval;
extern uint32_t NextTickTime;
// A tick is drawn when the counter equals FrameSkip + 1; raised after every tick.
extern int32_t FrameSkipCounter;
struct FrameMeterRecord {
  uint32_t frames;
  uint32_t start;
  uint32_t framesPerSecond;
};
extern FrameMeterRecord FrameMeter;

// 1 video-memory, 2 system-memory work surface; both draw into the system-memory one.
extern uint32_t BackBufferMode;
extern Surface* WorkSurface;
// The scaled present of special techniques: destination then source rectangle.
struct ViewZoomRecord {
  uint32_t on;
  int32_t dx, dy, dw, dh;
  int32_t sx, sy, sw, sh;
};
extern ViewZoomRecord ViewZoom;

// The records the controls read, pointed at HeldInput and PressedInput by the set-up.
extern InputRecord* TacticalHeld;
extern InputRecord* TacticalPressed;
// Set while the floor fade-out has hidden the life bars.
extern uint32_t LifeBarLatch;
// -1 idle; 0 while the return-to-title prompt has closed and the decide buttons are still down.
extern int32_t TitlePromptLatch;
// "daeth321.bmp": the countdown marks, 24x24 frames side by side.
extern ImageRecord StatusMarkPicture;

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
// The surface of BackBufferMode 1 or 2, none otherwise.
Surface* GetBackBufferSurface();
// Speeds 0-4: 5, 16, 30, 50 or 66 ms between ticks.
void SetFrameSpeed(int speed);
void SetViewZoom(int on);
void SetViewZoomRect(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh);

// The tick's steps, in their order.
void SelectBackBuffer();
void PollDungeonInput();
void HandleDungeonKeys();
// 1 (and the monster phase) when no walking member can act or a race runs.
int CheckHelplessParty();
void CountRaceRound();
// The scene handlers until one ends the tick, then the display update, the end of a party step
// and the replacement check.
void RunSceneState();
void UpdateDisplayMode();
void RenderFrame();
void DrawByDisplayMode();

// Scene states 21 (enter the floor), 22 (fade out), 23 (fade in) and 29 (control to the player).
void EnterFloorScene();
void FadeOutScene();
void FadeInScene();
void ResumeControl();

}  // namespace kt
