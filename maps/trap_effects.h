// Trap effects and damage floors: the numbers a sprung trap shows over the members.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kTrapNumbers = 6;

struct TrapNumberRecord {
  uint8_t kind;  // 0 free, 1 damage, 2 HP gain, 4 SP gain
  int32_t x, y;  // screen
  int32_t bounce;
  int32_t amount;  // -1 a missed damage
  int32_t frame;
};

extern TrapNumberRecord TrapNumber[kTrapNumbers];
// 0 none, 1 recorded, 2 bouncing, 3 waiting for dying members.
extern int32_t TrapNumberState;

// The damage floors under the walking members: 1 when one was hurt.
int CheckDamageFloors();

}  // namespace kt
