// Opens the game window on the real backend and prints the held and pressed input records each
// time they change, one line a change ("held button1", "pressed -"), to check the key mapping.
// Usage: input_probe [milliseconds]  (10000 by default; ends early when the window is closed)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/input.h"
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
  platform::SetWindowMode(false);
  if (!kt::InitInput(7)) {
    std::fprintf(stderr, "input_probe: no input service\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  kt::InputRecord held{}, pressed{};
  bool open = true;
  for (uint32_t start = platform::TimeMs(); open && platform::TimeMs() - start < limit;) {
    platform::Event event;
    while (open && platform::PeekEvent(&event))
      open = platform::GetEvent(&event) && event.kind != platform::EventKind::Close;
    kt::SnapshotKeyboard();
    kt::ReadKeyboardHeld(&kt::HeldInput);
    kt::ReadKeyboardPressed(&kt::PressedInput);
    kt::PollMouse();
    Report("held", kt::HeldInput, &held);
    Report("pressed", kt::PressedInput, &pressed);
    platform::SleepMs(5);
  }
  kt::ShutdownInput();
  platform::DestroyMainWindow();
  return 0;
}
