// Font files "dat\font%02d.dat" in memory, through LoadFont's reading step (the dot size taken
// from the file's third byte), and the glyph table's run-length code alone. A file that does not
// read makes LoadFont rebuild the font from the system's face, which the font tests cover.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int dotSize = size > 2 ? data[2] : 12;
  if (kt::ReadFontImage(1, dotSize, data, static_cast<uint32_t>(size))) {
    const kt::FontContext& ctx = kt::FontContexts[1];
    const size_t bytes = static_cast<size_t>(kt::GetFontRowBytes(ctx.size)) * ctx.size * ctx.count;
    if (bytes > 0) ctx.glyphs[0] = ctx.glyphs[bytes - 1];
  }
  kt::FreeFont(1);

  // The packed runs alone, into a table of the size the first two bytes give.
  if (size >= 2) {
    std::vector<uint8_t> table(data[0] | (data[1] << 8));
    kt::UnpackFontRle(table.data(), static_cast<uint32_t>(table.size()), data + 2, static_cast<uint32_t>(size - 2));
  }
  return 0;
}
