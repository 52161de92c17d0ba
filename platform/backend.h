// Which backend the platform layer runs on: a real SDL window, or the headless test backend.
#pragma once

namespace platform {

enum class Backend { Sdl, Headless };

// main: picks the backend from KT_BACKEND ("headless" or anything else for SDL).
Backend BackendFromEnvironment();
// main and tests: selects the backend before any other platform call.
void SelectBackend(Backend backend);
// main: once the shell has returned, the active backend's devices stop.
void ShutdownBackend();

}  // namespace platform
