#include "magic/spells_heal.h"

#include "magic/effect_sprites.h"

namespace kt {

// Each routine ends on its first frame.
void MagicEffect0190() { EndEffectRoutine(); }
void MagicEffect0200() { EndEffectRoutine(); }
void MagicEffect0210() { EndEffectRoutine(); }
void MagicEffect0220() { EndEffectRoutine(); }

}  // namespace kt
