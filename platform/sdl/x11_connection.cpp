// The display connection of the game's window, so that an idle wait can wake on its events.
// Apart from the rest of the backend because the system window headers define common words.
#include "platform/sdl/sdl_backend.h"

#include <SDL_syswm.h>

namespace platform::detail::sdl {

int EventConnectionFd(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) return ConnectionNumber(info.info.x11.display);
#endif
  return -1;
}

}  // namespace platform::detail::sdl
