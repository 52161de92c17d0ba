#include "magic/spells_projectile.h"

#include "magic/effect_sprites.h"

namespace kt {

// Each routine ends on its first frame.
void MagicEffect0010() { EndEffectRoutine(); }
void MagicEffect0040() { EndEffectRoutine(); }
void MagicEffect0070() { EndEffectRoutine(); }
void MagicEffect0100() { EndEffectRoutine(); }
void MagicEffect0130() { EndEffectRoutine(); }

}  // namespace kt
