// Pack archives: the directory, each entry's bounds and its "IEL1" or stored data, read through
// the file layer (opening, seeking and reading a game file). The file layer's own target.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/pack.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  std::vector<uint8_t> pack(data, data + size);
  // The names of the directory's first two and last records (the last entry runs to the end of
  // the file), and one the directory does not hold. The sizes those entries claim are lowered
  // to what the file can fill (an LZSS code byte gives at most 9 bytes).
  std::vector<std::string> names = {"absent.bmp"};
  if (size >= kt::kPackHeaderSize) {
    int32_t count = 0;
    std::memcpy(&count, data + 9, 4);
    for (int64_t i : {int64_t{0}, int64_t{1}, int64_t{count} - 1}) {
      const size_t at = kt::kPackHeaderSize + 20 * static_cast<size_t>(i);
      if (i < 0 || i >= count || at + 20 > size) continue;
      const char* name = reinterpret_cast<const char*>(data + at);
      names.emplace_back(name, strnlen(name, 16));
      uint32_t offset = 0;
      std::memcpy(&offset, data + at + 16, 4);
      kt::fuzz::CapClaim(pack.data(), size, size_t{offset} + 8, static_cast<uint32_t>(9 * size + 64),
                         kt::kMaxUnpackedSize);
    }
  }
  kt::fuzz::WriteGameFile("f.pac", pack.data(), pack.size());
  for (const std::string& name : names) {
    uint8_t* out = nullptr;
    uint32_t n = 0;
    if (kt::ReadPackEntry("f.pac", name.c_str(), &out, &n) > 0) {
      if (n > 0) out[0] = out[n - 1];  // the block holds the size it answers
      std::free(out);
    }
  }
  kt::fuzz::EndRun();
  return 0;
}
