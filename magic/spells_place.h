// Area spells at a chosen place: the effect routines of spells 1, 4, 7, 10, 13, one call a frame in state 10.
#pragma once

namespace kt {

void MagicEffect0020();
void MagicEffect0050();
void MagicEffect0080();
void MagicEffect0110();
void MagicEffect0140();

// A piece in an effect slot with priority and layer 255 and a play mode (0 keeps the default);
// none when its bank holds no such animation.
void SetEffectPiece(int slot, int x, int y, int z, int bank, int animation, int mode);
// Within phase frames first-last, moves a slot in use by dx, dy pixels and dz.
void SetEffectMoveZ(int first, int last, int slot, int dx, int dy, int dz);

// The screen position of a unit of the cast's opposing side: a monster for the party's casts,
// the character in a walking-party slot for the monsters'. 0 when there is none.
int GetCastUnitScreenPos(int unit, int* x, int* y);
// The hit of a grid cell's unit (cell value unit + 1): its number and a flash with the next
// flash number, which wraps at 16. 0 for an empty cell.
int HitGridUnit(int value, int* flash, int effect);

}  // namespace kt
