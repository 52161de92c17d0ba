// Picks the platform backend and runs the shell.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/shell.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"

int main() {
  platform::SelectBackend(platform::BackendFromEnvironment());
  if (const char* dir = std::getenv("KT_GAME_DIR"); dir && *dir) platform::SetGameFolder(dir);
  if (platform::IsHeadless()) {
    if (const char* script = std::getenv("KT_INPUT_SCRIPT"); script && *script) {
      std::string error;
      if (!platform::headless::LoadInputScript(script, &error)) {
        std::fprintf(stderr, "kestrel: %s\n", error.c_str());
        return 2;
      }
    }
  }
  return kt::WinMain(nullptr, nullptr, nullptr, 0);
}
