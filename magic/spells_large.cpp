#include "magic/spells_large.h"

#include "magic/effect_sprites.h"

namespace kt {

// Each routine ends on its first frame.
void MagicEffect0160() { EndEffectRoutine(); }
void MagicEffect0170() { EndEffectRoutine(); }
void MagicEffect0180() { EndEffectRoutine(); }

}  // namespace kt
