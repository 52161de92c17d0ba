#include "engine/mouse.h"

namespace kt {

void ClearMouseRegions() {}
void LoadCursorShapes() {}
void FreeCursorShapes() {}

}  // namespace kt
