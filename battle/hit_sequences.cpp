#include "battle/hit_sequences.h"

namespace kt {

namespace {
int32_t HitSide = 0;
int32_t HitAttacker = -1;
int32_t EffectFrame = 0;
}  // namespace

void BeginHitSequence(int side, int attacker) {
  HitSide = side;
  HitAttacker = attacker;
  EffectFrame = 0;
}

int NextEffectFrame() { return ++EffectFrame; }

int GetEffectFrame() { return EffectFrame; }

// No sequence is spawned yet: a hit asked for is dropped.
void SpawnHits(int, int) {}

// Without sequences nothing finishes.
int UpdateHitSequences() { return 0; }

}  // namespace kt
