// Milliseconds and sleeping.
#pragma once
#include <cstdint>

namespace platform {

// all pacing: milliseconds since an arbitrary start, never 0 at start, wraps at 2^32.
uint32_t TimeMs();
// F9 spell-effect wait and bounded waits: sleeps (headless: advances the virtual clock).
void SleepMs(uint32_t ms);

}  // namespace platform
