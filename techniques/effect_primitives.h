// Line primitives drawn over the tactical view by the beam techniques, and the two helpers that
// place and colour them.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

constexpr int kEffectPrimitiveCount = 512;

enum EffectPrimitiveKind : uint8_t { kPrimitiveSolid = 0, kPrimitiveAdd = 1, kPrimitiveSub = 2 };

struct EffectPrimitiveRecord {
  uint8_t used;
  int32_t x1, y1, x2, y2;  // screen pixels
  uint8_t kind;
  uint16_t colour;
};
extern EffectPrimitiveRecord EffectPrimitive[kEffectPrimitiveCount];
// Set by every primitive set; cleared only with all of them.
extern uint32_t EffectPrimitiveLayer;

void SetEffectPrimitive(int index, int x1, int y1, int x2, int y2, uint16_t colour, int kind);
// -1 clears every record and the layer flag.
void ClearEffectPrimitive(int index);
// The tactical renderer's entry.
void DrawEffectPrimitiveLayer(Surface* surface);
void DrawEffectPrimitives(Surface* surface);
// The screen point at the centre of the monster's effect picture.
void GetMonsterPartCentre(int monster, int* x, int* y);
// Brightness 0-240 of line i of n across a beam of shape 0, 1 or 2.
int ArcIntensity(int shape, int i, int n);

}  // namespace kt
