// The effect sprites of the running spell: 128 slots shown as sprite animations 227 and up,
// steered in 24.8 fixed point, and the effect banks their animations load into.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kEffectSpriteCount = 128;
constexpr int kEffectSpriteAnime = 227;  // + slot
constexpr int kEffectBankCount = 16;
constexpr int kEffectBankSlot = 32;        // + bank: animation data slots 32-47
constexpr int kEffectFirstGraphic = 3712;  // the banks' GraphicTable entries from here
constexpr int kEffectSoundFirst = 5;       // sound slots 5-15 belong to the routine
constexpr int kEffectSoundLast = 15;

struct EffectSpriteRecord {
  uint32_t used;
  int32_t x, y;  // screen pixels x 256
  int32_t z;     // pixels
  int32_t animation;
};

extern EffectSpriteRecord EffectSprite[kEffectSpriteCount];
// GraphicTable entries the banks of this cast have taken.
extern int32_t EffectGraphicCount;

// Once a frame after the effect routine: every slot in use shows at its position.
void FlushEffectSprites();
// How every effect routine ends: its sprites freed, the tint neutral, the results requested,
// its sounds freed.
void EndEffectRoutine();

}  // namespace kt
