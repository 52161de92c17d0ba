#include "game/characters.h"

namespace kt {

void LoadCharacterData() {}

}  // namespace kt
