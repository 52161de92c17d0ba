// The plain attack techniques: strikes on the chosen monsters, and weapon attacks of the
// tactical combat with a technique's own reach and element.
#pragma once

namespace kt {

void RunMeleeTech();
void RunTechSubKind2();

}  // namespace kt
