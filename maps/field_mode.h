// The field mode: town and event maps.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

// The field's state, cleared whole at every field set-up.
struct FieldStateRecord {
  // The auto-repeat flags of up, down, left, right and buttons 1-10, in InputRecord field order.
  uint32_t KeyRepeat[14];
  // While set the field frame does no sub-state work and draws nothing: the field map's layers
  // and pictures belong to the tactical view (a scripted battle).
  int16_t holdFlag;
  // 0 the player may walk; 1 a warp, door, chest or the camp menu holds the party; 2 an event
  // started by stepping or talking, until the followers have been updated once.
  int16_t WalkLock;
  uint32_t frameCounter;
  // The frame-rate meter: frames per second, recomputed when more than 1000 ms have passed.
  uint32_t framesPerSecond;
  uint32_t framePeriod;  // ms, 1000 / fps
  // Set together with a TransitionRequest: the field then leaves.
  uint32_t FieldExitFlag;
  // "win.bmp", the frame of every window box.
  ImageRecord windowSkin;
  // A frame-rate panel and five map overlays; nothing sets them.
  uint32_t debugSwitches[6];
};
extern FieldStateRecord FieldState;

// One pass of the field mode: set-up, a frame when its time has come, or teardown answering
// the next top-level mode (-1 stays).
int32_t RunFieldMode();
// 0 set-up, 1 running, 2 teardown.
void SetFieldModeState(int n);
void SetFieldFrameRate(int fps);

// Frame pacing: the next frame time (ms), the update divisor, drawn-frame counter and border
// repaints left.
struct FieldPacingRecord {
  uint32_t next;
  uint32_t divisor;
  uint32_t drawCounter;
  uint32_t borderRepaints;
};
extern FieldPacingRecord FieldPacing;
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
// The decide, cancel, menu and any-button tests on this frame's pressed record (and the mouse
// inside 640x480 in keyboard-and-mouse mode and on the title).
int IsDecidePressed();
int IsCancelPressed();
int IsMenuPressed();
int IsAnyButtonPressed();
// When the settings window is confirmed: saves them, music on or off, cursor and key layout.
void ApplySettings();
void SetFieldSurfaceMode(int k);
// Shows (1) or hides (0) the life-bar display, toggling it only when it is not as wished.
void SetLifeBarsVisible(int on);

// What the field frame runs: 0 walking, 1-4 facility or slot machine, 7 visual scene, 8 settings,
// 9 camp menu, 10 the return-to-title prompt.
extern uint32_t FieldSubState;
void SetFieldSubState(int n);
int GetFieldSubState();

// The window skin "win.bmp" into FieldState.windowSkin.
void LoadWindowSkin();
void FreeWindowSkin();
// A (w + 4) x (h + 4) picture holding the source's area at (x, y) (mode 0) or (x + 32, y + 16)
// (mode 1) under a w x h window box.
void CreateWindowPanel(ImageRecord* panel, int x, int y, int w, int h, const ImageRecord* source, int mode);

// Pure magenta and pure green in the display's format, built at set-up for the facility and
// slot-machine screens.
extern uint16_t FacilityMagenta;
extern uint16_t FacilityGreen;

}  // namespace kt
