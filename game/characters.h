// Character data files and the character records.
#pragma once
#include <cstdint>

namespace kt {

void LoadCharacterData();

}  // namespace kt
