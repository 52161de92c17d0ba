#include "engine/shell.h"

#include "game/game_mode.h"
#include "platform/window.h"

namespace kt {

void* MainWindow = nullptr;
void* AppInstance = nullptr;
uint32_t DebugLaunch = 0;
uint32_t DebugMode = 0;
char TypedLetters[8] = {};

void ToggleDebugWord(char) {}

int WinMain(void* instance, void*, const char*, int) {
  if (platform::AnotherInstanceRunning()) return 0;
  AppInstance = instance;
  platform::CreateMainWindow("KESTREL TEMPEST", 640, 480);
  platform::SetWindowMode(!platform::DeveloperStartHeld());
  platform::Event event;
  for (;;) {
    if (platform::PeekEvent(&event)) {
      if (!platform::GetEvent(&event)) return static_cast<int>(event.code);
      if (event.kind == platform::EventKind::Close) {
        ExitGame();
        platform::DestroyMainWindow();
      } else if (event.kind == platform::EventKind::Destroy) {
        platform::PostQuit(0);
      }
    } else {
      RunGameMode();
    }
  }
}

}  // namespace kt
