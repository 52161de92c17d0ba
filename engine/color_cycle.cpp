#include "engine/color_cycle.h"

namespace kt {

void ClearColorCycles() {}

}  // namespace kt
