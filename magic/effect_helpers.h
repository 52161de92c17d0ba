// Small helpers shared by the spell effect routines: sine-table trigonometry, random draws and
// sound slots played once.
#pragma once

#include "engine/blit.h"
#include "engine/sound.h"
#include "platform/system.h"

namespace kt::effect_helpers {

inline int Cos(int a) { return SineTable[(a & 255) + 64]; }
inline int Sin(int a) { return SineTable[a & 255]; }
inline int Draw(int n) { return platform::RandomMod(n); }
inline void Once(int slot) { PlaySoundSlot(slot, 0); }
inline void OnceUnlessPlaying(int slot) {
  if (!IsSoundSlotPlaying(slot)) Once(slot);
}
// A sound that plays again over itself only with chance 1 in n.
inline void OnceOrRarely(int slot, int n) {
  if (!IsSoundSlotPlaying(slot) || Draw(n) == 0) Once(slot);
}

}  // namespace kt::effect_helpers
