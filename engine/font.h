// Bitmap font files and the three font contexts.
#pragma once
#include <cstdint>

namespace kt {

void InitFontSystem();
void FreeFonts();

}  // namespace kt
