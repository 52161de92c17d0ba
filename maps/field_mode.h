// The field mode: town and event maps.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

// While set the field frame does no sub-state work and draws nothing: the field map's layers
// and pictures belong to the tactical view (a scripted battle).
extern int16_t FieldHoldFlag;

// One pass of the field mode: set-up, a frame when its time has come, or teardown answering
// the next top-level mode (-1 stays).
int32_t RunFieldMode();
// 0 set-up, 1 running, 2 teardown.
void SetFieldModeState(int n);
void SetFieldFrameRate(int fps);

// Frame pacing: the next frame time (ms), the update divisor, drawn-frame counter, border
// repaints left and the frame period.
struct FieldPacingRecord {
  uint32_t next;
  uint32_t divisor;
  uint32_t drawCounter;
  uint32_t borderRepaints;
  uint32_t period;
};
extern FieldPacingRecord FieldPacing;
extern uint32_t FieldFrameCounter;
extern int FieldSurfaceMode;  // 1 video-memory work surface, 2 system-memory
extern Surface* FieldWorkSurface;

void InitFieldMode();
int32_t FieldFrame();
void GateFieldDraw();
void DrawFieldFrame();
int32_t EndFieldMode();
// The choice of the return-to-title prompt.
void RunReturnToTitlePrompt();
// The field's input poll, then the key repeat.
void ReadFieldInput();
// Once per frame after the poll: repeat on the first frame held, then after 2, 4 or 6 frames.
void UpdateKeyRepeat();
int IsMenuPressed();
void SetFieldSurfaceMode(int k);
// Shows (1) or hides (0) the life-bar display, toggling it only when it is not as wished.
void SetLifeBarsVisible(int on);

// What the field frame runs: 0 walking, 1-4 facility or slot machine, 7 visual scene, 8 settings,
// 9 camp menu, 10 the return-to-title prompt.
void SetFieldSubState(int n);
int GetFieldSubState();

// The auto-repeat flags of up, down, left, right and buttons 1-10, in InputRecord field order.
extern uint32_t KeyRepeat[14];

// The window skin "win.bmp", the frame of every window box.
extern ImageRecord WindowSkin;
void LoadWindowSkin();
void FreeWindowSkin();

}  // namespace kt
