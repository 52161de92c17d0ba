// The sprite table and the debug text.
#pragma once
#include <cstdint>

namespace kt {

int SPR_InitSpriteSystem(int flags, const char* pack, int reserved);
void SPR_FreeSpriteSystem();

}  // namespace kt
