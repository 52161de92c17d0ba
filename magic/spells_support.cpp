#include "magic/spells_support.h"

#include "magic/effect_sprites.h"

namespace kt {

// Each routine ends on its first frame.
void MagicEffect0330() { EndEffectRoutine(); }
void MagicEffect0350() { EndEffectRoutine(); }
void MagicEffect0370() { EndEffectRoutine(); }
void MagicEffect0380() { EndEffectRoutine(); }

}  // namespace kt
