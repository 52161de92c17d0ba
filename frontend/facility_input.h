// The facilities' mouse regions and shared input routines.
#pragma once

namespace kt {

// Lays out the open type's mouse regions.
void SetFacilityHotZones();
// Clears the facility's region pages 1-5, selects page 0 and gives the menus their regions back.
void ClearFacilityHotZones();

}  // namespace kt
