// BMP pictures: in memory, as pack entries (8-bit, 16-bit and either depth) and as loose files.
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
  if (kt::LoadPackImage("f.pac", "f.bmp", &image)) Check(&image, false);
  kt::FreeImage(&image);
  if (kt::LoadPackImage16("f.pac", "f.bmp", &image)) Check(&image, true);
  kt::FreeImage(&image);
  kt::LoadPackImage16Any("f.pac", "f.bmp", &image);
  Check(&image, true);
  uint16_t* pixels = nullptr;
  int32_t width = 0, height = 0;
  if (kt::LoadPackBmp16("f.pac", "f.bmp", &pixels, &width, &height)) {
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (n > 0) pixels[0] = pixels[n - 1];
    std::free(pixels);
  }

  kt::fuzz::WriteGameFile("f.bmp", data, size);
  if (kt::LoadBmpFile("f.bmp", &image)) Check(&image, false);
  kt::FreeImage(&image);
  return 0;
}
