#include "frontend/inn.h"

#include "frontend/facility.h"

namespace kt {

// Until the inn has its pages, the visit closes at its first running frame.
int UpdateInn() {
  CloseFacilityPanels();
  return 4;
}

}  // namespace kt
