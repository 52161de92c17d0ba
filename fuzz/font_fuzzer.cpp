// Font files "dat\font%02d.dat" in memory, through LoadFont's reading step, and the glyph table's
// run-length code alone. A file that does not read makes LoadFont rebuild the font from the
// system's face, which the font tests cover. Only dot sizes 1 to 8 are asked for (the file's own
// when it is one of them, else one its header is refused for): reading does not depend on the
// size beyond the table's length, and a table of 32 dots costs each run a megabyte of glyphs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int dotSize = size <= 2 ? 8 : data[2] >= 1 && data[2] <= 8 ? data[2] : 1 + data[2] % 8;
  if (kt::ReadFontImage(1, dotSize, data, static_cast<uint32_t>(size))) {
    const kt::FontContext& ctx = kt::FontContexts[1];
    const size_t bytes = static_cast<size_t>(kt::GetFontRowBytes(ctx.size)) * ctx.size * ctx.count;
    if (bytes > 0) ctx.glyphs[0] = ctx.glyphs[bytes - 1];
  }
  kt::FreeFont(1);

  // The packed runs alone, into a table of the size the first two bytes give (up to 16 kB).
  if (size >= 2) {
    std::vector<uint8_t> table(data[0] | ((data[1] & 0x3F) << 8));
    kt::UnpackFontRle(table.data(), static_cast<uint32_t>(table.size()), data + 2, static_cast<uint32_t>(size - 2));
  }
  return 0;
}
