// Status cure spells: the effect routines of spells 22, 23, 24, 25, 26, one call a frame in state 10.
#pragma once

namespace kt {

void MagicEffect0230();
void MagicEffect0240();
void MagicEffect0250();
void MagicEffect0260();
void MagicEffect0270();

}  // namespace kt
