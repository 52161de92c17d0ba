// Font files "dat\font%02d.dat" (the dot size taken from the file's third byte) and the glyph
// table's run-length code.
#include <cstdio>
#include <vector>

#include "engine/font.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  static bool once = (kt::InitFontSystem(), true);
  (void)once;
  const int dotSize = size > 2 ? data[2] : 12;
  char name[32];
  std::snprintf(name, sizeof name, "DAT/font%02d.dat", dotSize);
  kt::fuzz::WriteGameFile(name, data, size);
  kt::LoadFont(1, dotSize);  // a file that does not read is rebuilt, without a face: blank
  const kt::FontContext& ctx = kt::FontContexts[1];
  if (ctx.glyphs && ctx.size > 0) {
    const size_t bytes = static_cast<size_t>(kt::GetFontRowBytes(ctx.size)) * ctx.size * ctx.count;
    if (bytes > 0) ctx.glyphs[0] = ctx.glyphs[bytes - 1];
  }
  kt::FreeFont(1);
  std::remove((kt::fuzz::Folder() + "/" + name).c_str());

  // The packed runs alone, into a table of the size the first two bytes give.
  if (size >= 2) {
    std::vector<uint8_t> table(data[0] | (data[1] << 8));
    kt::UnpackFontRle(table.data(), static_cast<uint32_t>(table.size()), data + 2, static_cast<uint32_t>(size - 2));
  }
  return 0;
}
