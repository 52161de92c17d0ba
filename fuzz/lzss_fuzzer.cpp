// "IEL1" streams and bare LZSS code, in memory: a whole stream as DecodeIelBuffer takes it, and
// bare code into a bounded output. The file layer has its own target (pack).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/pack.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto* block = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  std::memcpy(block, data, size);
  // An LZSS code byte gives at most 18 / 2 bytes, a stored entry its own length.
  kt::fuzz::CapClaim(block, size, 4, static_cast<uint32_t>(9 * size + 64), kt::kMaxUnpackedSize);
  uint32_t n = 0;
  if (uint8_t* out = kt::DecodeIelBuffer(block, static_cast<uint32_t>(size), &n)) {  // frees block
    if (n > 0) out[0] = out[n - 1];
    std::free(out);
  }

  // Bare code: the first two bytes give the output's size.
  if (size >= 2) {
    const uint32_t outSize = data[0] | (data[1] << 8);
    std::vector<uint8_t> out(outSize ? outSize : 1);
    kt::DecodeIel(out.data(), data + 2, static_cast<uint32_t>(size - 2), outSize);
  }
  kt::fuzz::EndRun();
  return 0;
}
