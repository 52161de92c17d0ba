// The title (top-level mode 2): the intro, the four-item menu and its windows, the leaving fade,
// the idle return to the opening and the function keys.
#pragma once
#include <cstdint>

namespace kt {

constexpr uint32_t kTitleIdleMs = 53000;

// Title globals: the draw counter of the frame skipping, the function keys' last states, the
// intro's one-time clear, the pacing.
extern int32_t TitleDrawCounter;
extern int32_t TitleKeysDown[12];
extern int32_t TitleIntroCleared;
extern uint32_t TitleNextFrame;
extern int32_t TitleLeftByKey;  // F10-F12 left it in the middle: set up again on return

// Top-level mode 2, one pass: -1 while the title runs, else the next top-level mode.
int RunTitleMode();
// The opening, title and their windows back to their state at the program's start.
void ResetFrontEndScenes();
int UpdateTitle();
void UpdateTitleMenu();
void DrawTitle(uint16_t* pixels);

}  // namespace kt
