// Status raising, escape and floor ward spells: the effect routines of spells 32, 34, 36, 37,
// one call a frame in state 10; the raising and lowering of attack and defence on the caster's
// own side.
#pragma once

namespace kt {

void MagicEffect0330();
void MagicEffect0350();
void MagicEffect0370();
void MagicEffect0380();

// value 0 raises, 1 lowers, for 10 turns; unit a monster for monster casters, a walking-party
// slot otherwise.
void SetMagicStatus2(int value, int unit);
void SetMagicStatus3(int value, int unit);

}  // namespace kt
