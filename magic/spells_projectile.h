// Projectile spells: the effect routines of spells 0, 3, 6, 9, 12, one call a frame in state 10.
#pragma once

namespace kt {

void MagicEffect0010();
void MagicEffect0040();
void MagicEffect0070();
void MagicEffect0100();
void MagicEffect0130();

}  // namespace kt
