// Healing and revival spells: the effect routines of spells 18, 19, 20, 21, one call a frame in state 10.
#pragma once

namespace kt {

void MagicEffect0190();
void MagicEffect0200();
void MagicEffect0210();
void MagicEffect0220();

}  // namespace kt
