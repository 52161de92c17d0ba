#include "engine/sprite.h"

namespace kt {

int SPR_InitSpriteSystem(int, const char*, int) { return 1; }
void SPR_FreeSpriteSystem() {}

}  // namespace kt
