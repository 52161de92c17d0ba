// The settings store's file, as the settings read it: a value queried into a buffer that holds
// it and into one too short for it, then one value rewritten, which writes back every line the
// store kept. The store reads and parses its file on every query, so a run queries only twice
// (LoadSettings makes ten queries of the same parse) and the inputs are kept short (fuzz/run.sh).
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
  uint32_t n = sizeof buffer;
  const int answer = kt::QueryRegValue("KeyMode", buffer, &n);
  n = 1;
  kt::QueryRegValue("KeyConfig", buffer, &n);
  kt::SetRegDword("KeyMode", answer == 0 ? buffer[0] : 3);
  return 0;
}
