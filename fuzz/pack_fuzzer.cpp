// Pack archives: the directory, each entry's bounds and its "IEL1" or stored data.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/pack.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  kt::fuzz::WriteGameFile("f.pac", data, size);
  // The names of the directory's first two and last records (the last entry runs to the end of
  // the file), and one the directory does not hold.
  std::vector<std::string> names = {"absent.bmp"};
  if (size >= kt::kPackHeaderSize) {
    int32_t count = 0;
    std::memcpy(&count, data + 9, 4);
    for (int64_t i : {int64_t{0}, int64_t{1}, int64_t{count} - 1}) {
      const size_t at = kt::kPackHeaderSize + 20 * static_cast<size_t>(i);
      if (i < 0 || i >= count || at + 20 > size) continue;
      const char* name = reinterpret_cast<const char*>(data + at);
      names.emplace_back(name, strnlen(name, 16));
    }
  }
  for (const std::string& name : names) {
    uint8_t* out = nullptr;
    uint32_t n = 0;
    if (kt::ReadPackEntry("f.pac", name.c_str(), &out, &n) > 0) {
      if (n > 0) out[0] = out[n - 1];  // the block holds the size it answers
      std::free(out);
    }
  }
  return 0;
}
