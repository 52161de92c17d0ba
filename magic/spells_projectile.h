// Projectile spells: the bolts of spells 0, 3, 6, 9 and 12, one call a frame in state 10. The
// caster gathers power, the bolt flies along its facing and bursts on the first unit of the
// opposing side or on a blocking cell.
#pragma once

namespace kt {

void MagicEffect0010();
void MagicEffect0040();
void MagicEffect0070();
void MagicEffect0100();
void MagicEffect0130();

}  // namespace kt
