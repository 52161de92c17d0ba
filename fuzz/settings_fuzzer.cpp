// The settings store's file: read into the ten settings, queried into short buffers, rewritten.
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
  kt::LoadSettings();
  for (uint32_t capacity : {0u, 1u, 4u, 64u}) {
    uint8_t buffer[64] = {};
    uint32_t n = capacity;
    kt::QueryRegValue("KeyMode", buffer, &n);
    kt::QueryRegValue("", buffer, &n);
  }
  kt::SaveSettings();
  return 0;
}
