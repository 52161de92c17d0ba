#include "magic/spells_place.h"

#include "magic/effect_sprites.h"

namespace kt {

// Each routine ends on its first frame.
void MagicEffect0020() { EndEffectRoutine(); }
void MagicEffect0050() { EndEffectRoutine(); }
void MagicEffect0080() { EndEffectRoutine(); }
void MagicEffect0110() { EndEffectRoutine(); }
void MagicEffect0140() { EndEffectRoutine(); }

}  // namespace kt
