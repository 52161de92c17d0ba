/*
 * Forwards reading the time and sleeping to whichever backend is active.
 */
#include "platform/clock.h"

#include "platform/backend_interface.h"

namespace platform {

uint32_t TimeMs() { return detail::Active().TimeMs(); }

void SleepMs(uint32_t ms) { detail::Active().Sleep(ms); }

}  // namespace platform
