// The spell and technique cast menus (menus 12 and 13).
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

// 0 when it starts a close, else 1.
int ToggleMagicMenu();
void UpdateMagicMenuFade();
void UpdateMagicMenuInput(const InputRecord& held, const InputRecord& pressed);
void DrawMagicMenu(Surface* surface);
// 0 when it starts a close, else 1.
int ToggleTechMenu();
void UpdateTechMenuFade();
void UpdateTechMenuInput(const InputRecord& held, const InputRecord& pressed);
void DrawTechMenu(Surface* surface);

}  // namespace kt
