// Picks the platform backend and the game folder, then runs the shell.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

constexpr int kBadStart = 2;

// A start that cannot go on: the reason on the terminal and in a message box.
int Refuse(const std::string& text) {
  platform::ShowMessageBoxUtf8(text.c_str(), "KESTREL TEMPEST", platform::MessageBoxKind::Error);
  return kBadStart;
}

// The working folder (or KT_GAME_DIR) must be a folder the game can read.
bool GameFolderUsable(const std::string& folder, std::string* why) {
  if (folder == ".") {
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return *why = std::strerror(errno), false;
    std::free(cwd);
  }
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return *why = std::strerror(errno), false;
  if (!S_ISDIR(st.st_mode)) return *why = "not a folder", false;
  if (access(folder.c_str(), R_OK | X_OK) != 0) return *why = std::strerror(errno), false;
  return true;
}

int Run(platform::Backend backend) {
  const char* dir = std::getenv("KT_GAME_DIR");
  std::string folder = dir && *dir ? dir : ".";
  std::string why;
  if (!GameFolderUsable(folder, &why))
    return Refuse("The game folder " + (folder == "." ? std::string("(the working folder)") : folder) +
                  " cannot be opened: " + why);
  platform::SetGameFolder(folder);
  if (backend == platform::Backend::Headless) {  // its scripted input and captures
    std::string error;
    if (!platform::headless::ConfigureFromEnvironment(&error)) return Refuse(error);
  }
  return kt::WinMain(nullptr, nullptr, nullptr, 0);
}

}  // namespace

int main() {
  const platform::Backend backend = platform::BackendFromEnvironment();
  platform::SelectBackend(backend);
  const int code = Run(backend);
  platform::ShutdownBackend();
  return code;
}
