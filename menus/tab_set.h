// The character tab set shared by the status, equipment, spell and technique pages.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

// 0 the set is closed, 1 open, 2 closing.
extern int32_t TabSetState;
void DrawMenuTabs(Surface* surface);

}  // namespace kt
