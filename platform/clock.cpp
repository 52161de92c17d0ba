#include "platform/clock.h"

#include "platform/backend.h"
#include "platform/internal.h"

namespace platform {

uint32_t TimeMs() { return IsHeadless() ? detail::headless::TimeMs() : detail::sdl::TimeMs(); }

void SleepMs(uint32_t ms) {
  if (IsHeadless())
    detail::headless::Sleep(ms);
  else
    detail::sdl::Sleep(ms);
}

}  // namespace platform
