// KT_INPUT_SCRIPT files, in memory: parsed, then every line run at once by the message loop's pump.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/headless/headless.h"
#include "platform/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  // Captures go to a folder that does not exist: each would otherwise write a 640x480 picture,
  // which costs a run most of its time, under a name of the input's.
  static bool once = (platform::headless::SetCaptureDir(kt::fuzz::Folder() + "/no-captures"), true);
  (void)once;
  std::string error;
  if (platform::headless::ParseInputScript(std::string(reinterpret_cast<const char*>(data), size), &error)) {
    platform::headless::AdvanceTime(0x7FFFFFFF);
    platform::Event event;
    while (platform::PeekEvent(&event)) platform::GetEvent(&event);
  }
  platform::headless::ParseInputScript("", nullptr);
  kt::fuzz::EndRun();
  return 0;
}
