#include "game/char_sprites.h"

namespace kt {

void FreePartyGraphics() {}

}  // namespace kt
