// Drawing of the open facility.
#pragma once

#include "engine/display.h"

namespace kt {

// Draws the open facility on the surface; nothing when none is open.
void DrawFacility(Surface* surface);
// Builds panel index's framed picture from the work picture at the panel's place.
void BuildFacilityPanelPicture(int index);

}  // namespace kt
