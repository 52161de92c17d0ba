// The techniques that strike many units at once without a choice: the area attacks around the
// actor and the grid of members and monsters.
#pragma once

namespace kt {

void RunAreaTech();
void RunTechKind5();
void FreeAreaParticles();

}  // namespace kt
