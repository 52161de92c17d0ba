// Status projectile and drain spells: the effect routines of spells 27, 28, 29, 30, 31, 33, 35, one call a frame in state 10.
#pragma once

namespace kt {

void MagicEffect0280();
void MagicEffect0290();
void MagicEffect0300();
void MagicEffect0310();
void MagicEffect0320();
void MagicEffect0340();
void MagicEffect0360();

}  // namespace kt
