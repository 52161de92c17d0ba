// What a cast leaves when its effect is over: the bouncing numbers of its hits and the
// experience and gold of the monsters it removed.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kMagicNumberCount = 32;

struct MagicNumberRecord {
  uint8_t used;
  uint8_t style;  // 0 damage, 1 heal, 2 SP loss, 3 SP gain
  uint8_t finished;
  int32_t unit;  // character index or monster index, -1 none
  uint8_t side;  // 0 travels left, 1 right
  int32_t x, y;
  int32_t height;
  int32_t value;
  int32_t frame;
};

// One entry per monster index.
struct MagicGainRecord {
  uint8_t used;
  uint8_t stage;  // 0 experience rising, 1 gold rising, 2 done
  int32_t gold;
  int32_t exp;
  int32_t rise;
};

extern MagicNumberRecord MagicNumber[kMagicNumberCount];
extern MagicGainRecord MagicGain[kMagicNumberCount];

// The numbers and casualties of state 12; for now state 12 ends at once.
void UpdateMagicNumbers();
// The gains of state 13.
void UpdateMagicGains();

}  // namespace kt
