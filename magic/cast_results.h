// What a cast leaves when its effect is over: the bouncing numbers of its hits, the fading of
// the monsters it struck down and the experience and gold they leave; and the magic
// subsystem's set-up, release and draw entry.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

constexpr int kMagicNumberCount = 32;
constexpr int kMagicGainCount = 32;  // one per monster index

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

struct MagicGainRecord {
  uint8_t used;
  uint8_t stage;  // 0 experience rising, 1 gold rising, 2 done
  int32_t gold;
  int32_t exp;
  int32_t rise;  // 0-32
  int32_t x, y;  // where the monster stood when it was removed
};

extern MagicNumberRecord MagicNumber[kMagicNumberCount];
extern MagicGainRecord MagicGain[kMagicGainCount];
// "grp005.bmp": the blinking markers and the streak dots.
extern ImageRecord MagicMarkerPicture;

void InitMagic();
void FreeMagic();
// Once a frame while a cast is active: markers, streaks, numbers, gains, prompt.
void DrawMagic(Surface* surface);
// Moves the numbers and ends state 12.
void UpdateMagicNumbers();
void GetMagicNumberPos(int unit, int number, int* x, int* y);
// The hurt poses and fading deaths of state 12: 1 when state 12 runs and all are done.
int UpdateCastCasualties();
// The work of state 13.
void UpdateMagicGains();
void DrawMagicNumbers(Surface* surface);
void DrawMagicGains(Surface* surface);

}  // namespace kt
