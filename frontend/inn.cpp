#include "frontend/inn.h"

#include "frontend/facility.h"
#include "frontend/facility_draw.h"

namespace kt {

// Until the inn has its pages, the visit closes at its first running frame.
int UpdateInn() {
  CloseFacilityPanels();
  return 4;
}

// Until the inn has its pages, its screen is the bare frame.
void DrawInnScreen() {
  if (BeginFacilityPage(-1, 0)) EndFacilityPage(nullptr);
}

}  // namespace kt
