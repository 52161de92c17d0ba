#include "magic/spells_around.h"

#include "magic/effect_sprites.h"

namespace kt {

// Each routine ends on its first frame.
void MagicEffect0030() { EndEffectRoutine(); }
void MagicEffect0060() { EndEffectRoutine(); }
void MagicEffect0090() { EndEffectRoutine(); }
void MagicEffect0120() { EndEffectRoutine(); }
void MagicEffect0150() { EndEffectRoutine(); }

}  // namespace kt
