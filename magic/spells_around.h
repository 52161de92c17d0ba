// Area spells around the caster: the effect routines of spells 2, 5, 8, 11, 14, one call a frame in state 10.
#pragma once

namespace kt {

void MagicEffect0030();
void MagicEffect0060();
void MagicEffect0090();
void MagicEffect0120();
void MagicEffect0150();

}  // namespace kt
