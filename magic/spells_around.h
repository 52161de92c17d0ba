// Area spells around the caster: the effect routines of spells 2, 5, 8, 11, 14, one call a frame in state 10.
#pragma once

namespace kt {

void MagicEffect0030();
void MagicEffect0060();
void MagicEffect0090();
void MagicEffect0120();
void MagicEffect0150();

// The first effect slot of first-last whose sprite is not alive, freed for a new piece; -1 none.
int TakeDeadEffectSlot(int first, int last);
// Frames 17-47 of the main phase: 32 random cells of the caster's block a frame, each unit hit
// and its cell cleared; in the sweep frame every cell left, in cell order.
void HitCasterGridAtRandom(int frame, int sweepFrame, int* flash, int effect);

}  // namespace kt
