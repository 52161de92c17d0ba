// Opens the game window on the real backend as the program's start does (the window shown, the
// display set up, windowed as the developer start or full screen, then the input devices) and
// prints what the input reaches, one line a change, to check the devices under a real display:
//   "ready mouse 1"               MouseReady once the devices are open
//   "held button1", "pressed -"   the held and pressed input records
//   "mouse pressed left"          a mouse button pressed this poll (left or right)
//   "key 2C"                      a key-down event, by the scan code of the keyboard state
//   "typed ....abc"               the last seven typed letters ('.' none yet) after a character
//                                 event reached the main window procedure
//   "launcher closed"             the launcher dialog ("launcher" mode) is gone
// Usage: input_probe [milliseconds [full|launcher]]  (10000 ms by default, windowed; ends early
// when the window is closed). With "launcher" the developer launcher opens beside the window and
// its events go to it first, as in the game's message loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/display.h"
#include "engine/input.h"
#include "engine/shell.h"
#include "game/launcher.h"
#include "platform/dialog.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

std::string Fields(const kt::InputRecord& r) {
  static const char* const names[kt::kInputFields] = {
      "up", "down", "left", "right", "button1", "button2", "button3",
      "button4", "button5", "button6", "button7", "button8", "button9", "button10"};
  std::string s;
  for (int f = 0; f < kt::kInputFields; ++f)
    if (r.field[f]) s += (s.empty() ? "" : " ") + std::string(names[f]);
  return s.empty() ? "-" : s;
}

void Say(const char* format, const char* text) {
  std::printf(format, text);
  std::fflush(stdout);
}

void Report(const char* what, const kt::InputRecord& now, kt::InputRecord* last) {
  if (std::memcmp(&now, last, sizeof now) == 0) return;
  *last = now;
  std::printf("%s %s\n", what, Fields(now).c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t limit = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 10000;
  platform::SelectBackend(platform::Backend::Sdl);
  if (!platform::CreateMainWindow("input probe", 640, 480)) return 1;
  platform::ShowMainWindow();
  kt::ScreenWidth = 640;
  kt::ScreenHeight = 480;
  kt::ScreenDepth = 16;
  kt::FullScreen = argc > 2 && std::strcmp(argv[2], "full") == 0 ? 1 : 0;
  if (!kt::SetupDisplay(platform::MainWindowHandle()) || !kt::InitInput(23)) {
    std::fprintf(stderr, "input_probe: no display or no input service\n");
    return 1;
  }
  const bool launcher = argc > 2 && std::strcmp(argv[2], "launcher") == 0;
  if (launcher) kt::OpenDebugDialog();
  std::printf("ready mouse %u\n", kt::MouseReady);
  std::fflush(stdout);
  kt::InputRecord held{}, pressed{};
  bool open = true;
  for (uint32_t start = platform::TimeMs(); open && platform::TimeMs() - start < limit;) {
    platform::Event event;
    while (open && platform::PeekEvent(&event)) {
      open = platform::GetEvent(&event) && event.kind != platform::EventKind::Close;
      if (kt::DebugDialog && platform::DialogTakesEvent(kt::DebugDialog, event)) {
        if (!kt::DebugDialog) Say("%s\n", "launcher closed");
        continue;
      }
      if (event.kind == platform::EventKind::KeyDown) {
        char code[8];
        std::snprintf(code, sizeof code, "%02X", event.code);
        Say("key %s\n", code);
      }
      if (event.kind == platform::EventKind::Char) {
        kt::MainWndProc(platform::MainWindowHandle(), event.kind, event.code, 0);
        std::string letters;
        for (int i = 0; i < 7; ++i) letters += kt::TypedLetters[i] ? kt::TypedLetters[i] : '.';
        Say("typed %s\n", letters.c_str());
      }
    }
    kt::SnapshotKeyboard();
    kt::ReadKeyboardHeld(&kt::HeldInput);
    kt::ReadKeyboardPressed(&kt::PressedInput);
    kt::PollMouse();
    Report("held", kt::HeldInput, &held);
    Report("pressed", kt::PressedInput, &pressed);
    if (kt::GetMouseButton(3)) Say("mouse pressed %s\n", "left");
    if (kt::GetMouseButton(2)) Say("mouse pressed %s\n", "right");
    platform::SleepMs(5);
  }
  kt::ShutdownInput();
  kt::ReleaseDisplay();
  platform::DestroyMainWindow();
  return 0;
}
