#include "engine/font.h"

namespace kt {

void InitFontSystem() {}
void FreeFonts() {}

}  // namespace kt
