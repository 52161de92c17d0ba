#include "magic/spells_status_shot.h"

#include "magic/effect_sprites.h"

namespace kt {

// Each routine ends on its first frame.
void MagicEffect0280() { EndEffectRoutine(); }
void MagicEffect0290() { EndEffectRoutine(); }
void MagicEffect0300() { EndEffectRoutine(); }
void MagicEffect0310() { EndEffectRoutine(); }
void MagicEffect0320() { EndEffectRoutine(); }
void MagicEffect0340() { EndEffectRoutine(); }
void MagicEffect0360() { EndEffectRoutine(); }

}  // namespace kt
