#include "magic/spells_cure.h"

#include "magic/effect_sprites.h"

namespace kt {

// Each routine ends on its first frame.
void MagicEffect0230() { EndEffectRoutine(); }
void MagicEffect0240() { EndEffectRoutine(); }
void MagicEffect0250() { EndEffectRoutine(); }
void MagicEffect0260() { EndEffectRoutine(); }
void MagicEffect0270() { EndEffectRoutine(); }

}  // namespace kt
