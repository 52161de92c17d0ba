// The settings store's file, as the settings read it: a value queried into a buffer that holds
// it or (by the input's first bit) one too short for it, then the value rewritten, which writes
// back every line the store kept. The store reads and parses its file on every query, so a run
// queries once (LoadSettings makes ten queries of the same parse) and the inputs are kept short
// (fuzz/run.sh).
#include <filesystem>
#include <string>

#include "engine/utils.h"
#include "fuzz/fuzz_support.h"
#include "game/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  // The store's file for the settings key, as the store itself names it.
  static const std::string file = [] {
    kt::LoadSettings();
    for (const auto& entry : std::filesystem::directory_iterator(kt::fuzz::Folder() + "/config"))
      return "config/" + entry.path().filename().string();
    return std::string("config/settings.txt");
  }();
  kt::fuzz::WriteGameFile(file, data, size);
  uint8_t buffer[8] = {};
  uint32_t n = (size > 0 && data[0] & 1) ? 1 : sizeof buffer;  // too short for a value, or not
  const int answer = kt::QueryRegValue("KeyMode", buffer, &n);
  kt::SetRegDword("KeyMode", answer == 0 ? buffer[0] : 3);
  kt::fuzz::EndRun();
  return 0;
}
