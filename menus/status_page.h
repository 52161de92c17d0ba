// The status page (menu 3).
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

void ToggleStatusMenu();
void UpdateStatusMenu();
void UpdateStatusMenuInput(const InputRecord& held, const InputRecord& pressed);
void DrawStatusMenu(Surface* surface);

}  // namespace kt
