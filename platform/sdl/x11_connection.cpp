// The display connection of the game's window, so that an idle wait can wake on its events.
// Apart from the rest of the backend because the system window headers define common words.
#include "platform/sdl/sdl_backend.h"

#include <SDL_syswm.h>
#include <unistd.h>

namespace platform::detail::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
// Xlib's answer to a broken display connection. Returning would let Xlib call exit, whose
// handlers would wait on the dead connection; the process ends here and touches nothing more.
int LeaveOnLostDisplay(Display*) {
  static const char kText[] = "kestrel: the connection to the X display was lost\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kText, sizeof kText - 1);
  _exit(kDisplayLostExitCode);
}
}  // namespace
#endif

void WatchDisplayConnection() {
#if defined(SDL_VIDEO_DRIVER_X11)
  XSetIOErrorHandler(LeaveOnLostDisplay);
#endif
}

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
