#include "frontend/facility_input.h"

#include "engine/mouse.h"
#include "menus/menu_window.h"

namespace kt {

// The regions of each type come with their pages.
void SetFacilityHotZones() {}

void ClearFacilityHotZones() {
  for (int page = 1; page <= 5; ++page) ClearMouseRegionPage(page);
  SetMouseRegionPage(0);
  SetMenuHotspots();
}

}  // namespace kt
