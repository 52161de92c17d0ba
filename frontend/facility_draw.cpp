#include "frontend/facility_draw.h"

#include "frontend/facility.h"

namespace kt {

// Until the screens are drawn, a frame only takes the one-frame marks the pages set.
void DrawFacility(Surface*) {
  FacilityRecord& f = Facility;
  if (!f.active) return;
  f.repaint = 0;
  f.yesNoCursor = 0;
  for (FacilityPanel& p : f.panel) p.pressed = 0;
}

void BuildFacilityPanelPicture(int index) {
  if (index < 0 || index >= kFacilityPanels) return;
  FacilityPanel& p = Facility.panel[index];
  if (p.w <= 0 || p.h <= 0) return;
  AllocImage16(p.w + 4, p.h + 4, &p.picture);
}

}  // namespace kt
