// Status raising, escape and floor ward spells: the effect routines of spells 32, 34, 36, 37, one call a frame in state 10.
#pragma once

namespace kt {

void MagicEffect0330();
void MagicEffect0350();
void MagicEffect0370();
void MagicEffect0380();

}  // namespace kt
