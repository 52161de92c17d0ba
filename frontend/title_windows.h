// The title's system windows: the new-game and quit yes/no windows and the load window with the
// nine save slots, their 9-frame open and close slide, decisions and drawing.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "game/settings.h"

namespace kt {

struct SystemPanel {
  int32_t x, y, width, height;
  ImageRecord snapshot;  // 16-bit copy of the panel's screen area
  ImageRecord content;   // 16-bit, (width - 16) x (height - 16)
};

constexpr int kSystemPanelCount = 10;

struct SystemWindowRecord {
  int16_t active;
  int32_t frame;      // frames since the window opened
  int32_t decidedAt;  // frame of the choice, 0 none
  int16_t windowStep;  // 0 set-up, 1 running, 2 closing (settings: 2 layout choice, 3 closing)
  int16_t result;      // 1 back to the opening, 2 cancelled, 3 new game or loaded, 12 quit
  int16_t redraw;
  int16_t titleCursor;   // title item 0-3, -1 none
  int16_t windowCursor;  // option or slot, -1 none
  int16_t layoutCursor;  // settings layout choice 0-2, -1 none
  SettingsBlockRecord settings;  // the settings window's copy
  SystemPanel panels[kSystemPanelCount];
};

extern SystemWindowRecord SystemWindow;
extern const int kWindowEase[9];

// Title steps of the windows.
constexpr int kNewGameStep = 3, kLoadStep = 4, kSettingsStep = 5, kQuitStep = 6;

void OpenNewGameWindow();
void OpenLoadWindow();
void OpenQuitWindow();
// The settings window (system window kind 5), opened by the title and by F3 in the field.
void OpenSettingsWindow();
// One frame: -1 while open (or not this window's turn), 0 on the frame it has closed.
int RunNewGameWindow();
int RunLoadWindow();
int RunQuitWindow();
// A frame's choice: 0 nothing yet, 1 cancelled, 2 chosen.
int DecideNewGame();
int DecideLoadSlot();
void FreeSystemPanels();
// Panel n defined at the box, its snapshot and content pictures allocated.
void SetSystemPanel(int n, int x, int y, int w, int h);
// One frame of the common open and close animation (redrawAt8: the snapshot redraw at frame 8);
// true once the close has run its frames.
bool StepSystemWindowAnimation(bool redrawAt8);
// The record closed: page 0 active, page 1 cleared, inactive, counters and step 0, panels freed.
void CloseSystemWindow();
// A window box of "win.bmp" (slot 30).
void DrawSystemBox(uint16_t* pixels, int x, int y, int w, int h);
// The colour-cycling frame around a region of a mouse page.
void DrawSystemCursorFrame(uint16_t* pixels, int page, int index);
// After a button press the pointer goes back onto the title item.
void PointerBackToTitleItem();
// A window left without its close step (the title starting, F10-F12): closed and freed, the
// record as before any window opened.
void ResetSystemWindow();
// The frames of the open or close animation still to run; 1 while the scene behind must be
// drawn again, 9 with no window open.
int GetSystemWindowAnimLeft();
// The open window's option regions defined again (page 1, active while it runs).
void RestoreSystemWindowRegions();

// The slide index of the window's progress, 8 at the start of the slide and 0 settled.
int SystemWindowSlide();
// The title's pictures greyed and darkened behind a window.
void DrawTitleBehindWindow(uint16_t* pixels);
void DrawYesNoWindow(uint16_t* pixels);
void DrawLoadWindow(uint16_t* pixels);
// The colour of a member's HP or SP in the load window's party panel.
int SlotPointsColour(int value, int maximum);

}  // namespace kt
