// Large area, instant death and line spells: the effect routines of spells 15, 16, 17, one call a frame in state 10.
#pragma once

namespace kt {

void MagicEffect0160();
void MagicEffect0170();
void MagicEffect0180();

}  // namespace kt
