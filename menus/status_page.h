// The status page (menu 3): the member's combat values, experience, tension, element values and
// class slots under the character window, sliding in from and out to the four sides.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

void ToggleStatusMenu();
void UpdateStatusMenu();
void UpdateStatusMenuInput(const InputRecord& held, const InputRecord& pressed);
void DrawStatusMenu(Surface* surface);
void DrawStatsPage(int compose);
void DrawClassWindow(int compose);
// The page's windows empty and framed, composed over the whole screen (a change of member).
void ShowEmptyStatusWindows();

// The tension mark 0-4 of a tension value.
int TensionMark(int tension);
// The stacked bar's length of an element value (negative counts 0).
int ElementBarLength(int value);

}  // namespace kt
