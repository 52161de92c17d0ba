// Mouse regions and the software cursor.
#pragma once
#include <cstdint>

namespace kt {

void ClearMouseRegions();
void LoadCursorShapes();
void FreeCursorShapes();

}  // namespace kt
