// The spell page (menu 15) and the technique page (menu 16).
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

void ToggleMagicPage();
void UpdateMagicPage();
void UpdateMagicPageInput(const InputRecord& held, const InputRecord& pressed);
void DrawMagicPage(Surface* surface);
void ToggleTechPage();
void UpdateTechPage();
void UpdateTechPageInput(const InputRecord& held, const InputRecord& pressed);
void DrawTechPage(Surface* surface);

}  // namespace kt
