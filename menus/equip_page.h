// The equipment page (menu 14).
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

void ToggleEquipPage();
void UpdateEquipPage();
void UpdateEquipPageInput(const InputRecord& held, const InputRecord& pressed);
void DrawEquipPage(Surface* surface);

}  // namespace kt
