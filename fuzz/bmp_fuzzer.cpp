// BMP pictures: 8-bit ones in memory, and the 16-bit forms (8-bit and 24-bit pictures made 16-bit
// pixels), which read pack entries, from a pack of the one entry.
#include <cstdlib>

#include "engine/bmp.h"
#include "fuzz/fuzz_support.h"

namespace {

// Touches the last pixel and palette entry, so that a block smaller than its record says shows.
void Check(kt::ImageRecord* image, bool sixteen) {
  const size_t n = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
  if (image->pixels && n > 0) {
    if (sixteen)
      kt::Pixels16(*image)[0] = kt::Pixels16(*image)[n - 1];
    else
      image->pixels[0] = image->pixels[n - 1];
  }
  if (image->palette) image->palette[0] = image->palette[255];
  kt::FreeImage(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  kt::ImageRecord image = {};
  if (kt::LoadBmpFromMemory(data, static_cast<uint32_t>(size), &image)) Check(&image, false);
  kt::FreeImage(&image);

  kt::fuzz::WritePackWithEntry("f.pac", "f.bmp", data, size);
  if (kt::LoadPackImage16("f.pac", "f.bmp", &image)) Check(&image, true);
  kt::FreeImage(&image);
  kt::LoadPackImage16Any("f.pac", "f.bmp", &image);
  Check(&image, true);
  kt::fuzz::EndRun();
  return 0;
}
