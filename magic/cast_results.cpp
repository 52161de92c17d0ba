#include "magic/cast_results.h"

#include "magic/magic_cast.h"

namespace kt {

MagicNumberRecord MagicNumber[kMagicNumberCount] = {};
MagicGainRecord MagicGain[kMagicNumberCount] = {};

void UpdateMagicNumbers() {
  if (MagicCast.active && MagicCast.state == kCastResults) SetCastState(kCastFinished);
}

void UpdateMagicGains() {}

}  // namespace kt
