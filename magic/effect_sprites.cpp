#include "magic/effect_sprites.h"

#include "engine/sound.h"
#include "engine/sprite_anime.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"

namespace kt {

EffectSpriteRecord EffectSprite[kEffectSpriteCount] = {};
int32_t EffectGraphicCount = 0;

void FlushEffectSprites() {
  for (int n = 0; n < kEffectSpriteCount; ++n) {
    const EffectSpriteRecord& e = EffectSprite[n];
    if (e.used) SPR_ChangeSpriteAnime2(kEffectSpriteAnime + n, e.x >> 8, e.y >> 8, e.z, e.animation);
  }
}

void EndEffectRoutine() {
  FreeEffectSprites(-1);
  SetTint(100, 100, 100);
  SetCastState(kCastResults);
  for (int s = kEffectSoundFirst; s <= kEffectSoundLast; ++s) FreeSoundSlot(s);
}

}  // namespace kt
