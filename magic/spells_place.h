// Area spells at a chosen place: the effect routines of spells 1, 4, 7, 10, 13, one call a frame in state 10.
#pragma once

namespace kt {

void MagicEffect0020();
void MagicEffect0050();
void MagicEffect0080();
void MagicEffect0110();
void MagicEffect0140();

}  // namespace kt
