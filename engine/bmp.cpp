/*
 * Reads uncompressed BMP pictures of 8 or 24 bits from memory, pack entries or files and turns
 * them into top-down pixel blocks for the engine. Every loader has the display's pixel format
 * analysed, lets ParseBmp check the headers, then copies the pixels out, so the file bytes can be
 * freed at once. An 8-bit picture becomes indices plus a 16-bit palette and also replaces the
 * shared RawPalette; the 16-bit loaders produce finished colours. Pixel and palette blocks come
 * from calloc, belong to the image record and are released by FreeImage.
 */
#include "engine/bmp.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/display.h"
#include "engine/pack.h"
#include "engine/utils.h"

namespace kt {

// Blue, green, red and a fourth byte per entry, from the last 8-bit picture stored in a record.
// Kept so that ConvertRawPalette can work out the display colours again; Make16 leaves it alone.
uint8_t RawPalette[256][4] = {};

namespace {

constexpr uint32_t kFileHeaderSize = 14;
// The smallest info header accepted; longer ones pass, as the palette is located by the size
// stored in the file.
constexpr uint32_t kInfoHeaderSize = 40;

// Where the parts of a checked picture lie inside its file image.
struct BmpLayout {
  uint32_t width, height, bits;
  uint32_t stride;   // bytes from one stored row to the next (rows padded to 4 bytes)
  uint32_t colours;  // palette entries stored, at most 256
  // Both pointers lead into the caller's file image and are dead once that is freed.
  const uint8_t* palette;
  const uint8_t* rows;  // the bottom row first
};

// Returns false so that a check can report and leave in one statement; in the functions that
// return int it becomes 0.
bool Refuse(const char* name, const char* why) {
  ErrorPrint("%s: %s", name, why);
  return false;
}

// Checks every header field the readers use against the file image.
bool ParseBmp(const uint8_t* data, uint32_t size, const char* name, BmpLayout* bmp) {
  // Comes first because the reads below go up to byte 33, and because it keeps size -
  // kFileHeaderSize from wrapping.
  if (!data || size < kFileHeaderSize + kInfoHeaderSize) return Refuse(name, "shorter than a BMP header");
  uint32_t offset = ReadLe32(data, 10);
  uint32_t infoSize = ReadLe32(data, 14);
  uint32_t width = ReadLe32(data, 18);
  int32_t height = static_cast<int32_t>(ReadLe32(data, 22));
  uint32_t bits = ReadLe16(data, 28);
  uint32_t compression = ReadLe32(data, 30);
  if (infoSize < kInfoHeaderSize || infoSize > size - kFileHeaderSize) return Refuse(name, "bad header size");
  if (offset < kFileHeaderSize + infoSize || offset > size) return Refuse(name, "pixel data outside the file");
  if (bits != 8 && bits != 24) return Refuse(name, "not 8 or 24 bits per pixel");
  if (compression != 0) return Refuse(name, "compressed pixels");
  // A negative height marks rows stored from the top down, which StoredRow cannot handle.
  if (width == 0 || height <= 0) return Refuse(name, "no bottom-up rows");
  uint64_t rowBytes = uint64_t{width} * (bits / 8);
  // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so the stride is 16 while
  // rowBytes is 15. Worked in 64 bits because width * bits can exceed 32.
  uint64_t stride = (uint64_t{width} * bits + 31) / 32 * 4;
  // The last stored row needs only its pixels, so a file without the final padding is accepted.
  if (offset + stride * (static_cast<uint64_t>(height) - 1) + rowBytes > size) return Refuse(name, "rows past the end");
  // Counted from the gap between header and pixels, not from the header's own colour count. With
  // offset 1078 and infoSize 40 the gap is 1024 bytes, 256 entries.
  uint32_t colours = (offset - kFileHeaderSize - infoSize) / 4;
  bmp->width = width;
  bmp->height = static_cast<uint32_t>(height);
  bmp->bits = bits;
  bmp->stride = static_cast<uint32_t>(stride);
  bmp->colours = colours < 256 ? colours : 256;
  bmp->palette = data + kFileHeaderSize + infoSize;
  bmp->rows = data + offset;
  return true;
}

uint16_t PaletteColour(const uint8_t* bgrx) {
  // Red and blue keep 5 bits, green what greenLoss leaves. With redShift 11, greenLoss 2 and
  // greenShift 5, red 255, green 128, blue 0 gives 0xF800 | 0x0400 = 0xFC00.
  return static_cast<uint16_t>(((bgrx[2] >> 3) << PixelFormat.redShift) |
                               ((bgrx[1] >> PixelFormat.greenLoss) << PixelFormat.greenShift) | (bgrx[0] >> 3));
}

// The stored palette in a zeroed 256-entry table and as display colours.
void ReadPalette(const BmpLayout& bmp, uint8_t raw[256][4], uint16_t colours[256]) {
  // Cleared first since a file may store fewer than 256 colours; a pixel can still hold any index,
  // and the entries not stored come out as 0.
  std::memset(raw, 0, 1024);
  std::memcpy(raw, bmp.palette, 4 * bmp.colours);
  for (int i = 0; i < 256; ++i) colours[i] = PaletteColour(raw[i]);
}

// y counts from the top while the file starts at the bottom: in a picture 10 rows high, y = 0 is
// stored row 9.
const uint8_t* StoredRow(const BmpLayout& bmp, uint32_t y) { return bmp.rows + (bmp.height - 1 - y) * bmp.stride; }

// An 8-bit picture into the record: new palette and pixels, RawPalette updated.
int Fill8(const BmpLayout& bmp, ImageRecord* image) {
  auto* palette = static_cast<uint16_t*>(std::calloc(256, sizeof(uint16_t)));
  auto* pixels = static_cast<uint8_t*>(std::calloc(size_t{bmp.width} * bmp.height, 1));
  // Either block may be the one that failed, and free accepts null. The record and RawPalette are
  // still untouched here.
  if (!palette || !pixels) {
    std::free(palette);
    std::free(pixels);
    return 0;
  }
  ReadPalette(bmp, RawPalette, palette);
  // Copies only width bytes, so the padding is dropped and the rows lie next to each other.
  for (uint32_t y = 0; y < bmp.height; ++y) std::memcpy(pixels + size_t{y} * bmp.width, StoredRow(bmp, y), bmp.width);
  image->width = static_cast<int32_t>(bmp.width);
  image->height = static_cast<int32_t>(bmp.height);
  // The old pointers are overwritten, not freed, so a caller reusing a record must release it
  // first, as LoadPackImage does.
  image->pixels = pixels;
  image->palette = palette;
  return 1;
}

// A picture of either depth as a new block of 16-bit display colours.
uint16_t* Make16(const BmpLayout& bmp) {
  auto* out = static_cast<uint16_t*>(std::calloc(size_t{bmp.width} * bmp.height, sizeof(uint16_t)));
  if (!out) return nullptr;
  uint8_t raw[256][4];
  uint16_t colours[256];
  // The raw table is a local one, so loading as 16-bit colours does not change RawPalette.
  if (bmp.bits == 8) ReadPalette(bmp, raw, colours);
  for (uint32_t y = 0; y < bmp.height; ++y) {
    const uint8_t* src = StoredRow(bmp, y);
    uint16_t* dst = out + size_t{y} * bmp.width;
    if (bmp.bits == 8) {
      for (uint32_t x = 0; x < bmp.width; ++x) dst[x] = colours[src[x]];
    } else {
      // The file stores blue, green, red, while MakeColor is given red first.
      for (uint32_t x = 0; x < bmp.width; ++x, src += 3) dst[x] = MakeColor(src[2], src[1], src[0]);
    }
  }
  return out;
}

// An 8-bit file image into the record, colours through the display's current pixel format.
int Load8(const uint8_t* data, uint32_t size, const char* name, ImageRecord* image) {
  // Has to come before Fill8, whose colours depend on PixelFormat.
  AnalysePixelFormat(BackBuffer);
  BmpLayout bmp;
  if (!ParseBmp(data, size, name, &bmp)) return 0;
  if (bmp.bits != 8) return Refuse(name, "not an 8-bit picture");
  return Fill8(bmp, image);
}

void ReportLoadFailure(const char* entryName) { ErrorPrint("%s 파일　불러오기　실패", entryName); }

}  // namespace

uint32_t ReadLe32(const uint8_t* buffer, uint32_t offset) {
  const uint8_t* p = buffer + offset;
  // The top byte is widened before the shift, since a value of 128 or more would not fit a signed
  // int. Bytes 36 04 00 00 in hex give 0x436 = 1078. The caller must make sure that four bytes are
  // there.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t ReadLe16(const uint8_t* buffer, uint32_t offset) {
  return static_cast<uint16_t>(buffer[offset] | (buffer[offset + 1] << 8));
}

int LoadBmpFromMemory(const uint8_t* data, uint32_t size, ImageRecord* image) {
  return image ? Load8(data, size, "BMP", image) : 0;
}

int LoadPackBmp(const char* packPath, const char* entryName, ImageRecord* image) {
  if (!image) return 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!ReadPackEntry(packPath, entryName, &data, &size)) return 0;
  int ok = Load8(data, size, entryName, image);
  // Freed whether or not the load worked; Fill8 has copied what it needs.
  std::free(data);
  return ok;
}

int LoadPackImage(const char* packPath, const char* entryName, ImageRecord* image) {
  if (!image) return 0;
  // Done before loading, so after a failure the record has null pointers and not the previous
  // picture; its width and height keep their old values.
  FreeImage(image);
  int ok = LoadPackBmp(packPath, entryName, image);
  if (!ok) ReportLoadFailure(entryName);
  return ok;
}

int LoadPackImage16(const char* packPath, const char* entryName, ImageRecord* image) {
  if (!image) return 0;
  // Only the pixels are replaced; a palette in the record stays as it is.
  std::free(image->pixels);
  image->pixels = nullptr;
  // The picture is loaded as 8-bit into a temporary record and then looked up pixel by pixel, so
  // 24-bit files are refused and RawPalette changes as a side effect.
  ImageRecord indexed = {};
  if (!LoadPackBmp(packPath, entryName, &indexed)) {
    ReportLoadFailure(entryName);
    return 0;
  }
  size_t n = size_t{static_cast<uint32_t>(indexed.width)} * static_cast<uint32_t>(indexed.height);
  auto* pixels = static_cast<uint16_t*>(std::calloc(n, sizeof(uint16_t)));
  if (pixels)
    for (size_t i = 0; i < n; ++i) pixels[i] = indexed.palette[indexed.pixels[i]];
  else
    ReportLoadFailure(entryName);
  // Set even when the allocation failed, so callers should go by the result or by the pixels
  // pointer.
  image->width = indexed.width;
  image->height = indexed.height;
  image->pixels = reinterpret_cast<uint8_t*>(pixels);
  FreeImage(&indexed);
  return pixels ? 1 : 0;
}

void LoadPackImage16Any(const char* packPath, const char* entryName, ImageRecord* image) {
  if (!image) return;
  std::free(image->pixels);
  image->pixels = nullptr;
  uint16_t* pixels = nullptr;
  // Takes both depths and returns nothing: a failure shows as null pixels, with the old width and
  // height left in place.
  if (LoadPackBmp16(packPath, entryName, &pixels, &image->width, &image->height))
    image->pixels = reinterpret_cast<uint8_t*>(pixels);
  else
    ReportLoadFailure(entryName);
}

int LoadPackBmp16(const char* packPath, const char* entryName, uint16_t** pixels, int32_t* width,
                  int32_t* height) {
  if (!pixels || !width || !height) return 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!ReadPackEntry(packPath, entryName, &data, &size)) return 0;
  AnalysePixelFormat(BackBuffer);
  BmpLayout bmp;
  uint16_t* out = ParseBmp(data, size, entryName, &bmp) ? Make16(bmp) : nullptr;
  // Can be freed before the test because Make16 made its own block; from here on only the width
  // and height of bmp are used.
  std::free(data);
  if (!out) return 0;
  *pixels = out;
  *width = static_cast<int32_t>(bmp.width);
  *height = static_cast<int32_t>(bmp.height);
  return 1;
}

int LoadBmpFile(const char* path, ImageRecord* image) {
  if (!path || !image || AnalysePixelFormat(BackBuffer) != 1) return 0;
  uint32_t size = 0;
  uint8_t* data = ReadIelFile(path, &size);
  // Second try one directory up: "a.bmp" is looked for as "..\a.bmp".
  if (!data) data = ReadIelFile(("..\\" + std::string(path)).c_str(), &size);
  if (!data) return 0;
  int ok = Load8(data, size, path, image);
  std::free(data);
  return ok;
}

void AllocImage16(int32_t width, int32_t height, ImageRecord* image) {
  if (!image) return;
  std::free(image->pixels);
  image->pixels = nullptr;
  // If either side is zero or negative both become 0 and no block is allocated.
  if (width <= 0 || height <= 0) width = height = 0;
  image->width = width;
  image->height = height;
  if (width > 0) image->pixels = static_cast<uint8_t*>(std::calloc(size_t{uint32_t(width)} * uint32_t(height), 2));
}

void AllocImage(int32_t width, int32_t height, ImageRecord* image) {
  if (!image) return;
  FreeImage(image);
  // The record has already been emptied here. Its width and height are not written in this
  // function, unlike in AllocImage16.
  if (width <= 0 || height <= 0) return;
  image->pixels = static_cast<uint8_t*>(std::calloc(size_t{uint32_t(width)} * uint32_t(height), 1));
  image->palette = static_cast<uint16_t*>(std::calloc(256, sizeof(uint16_t)));
}

void FreeImage(ImageRecord* image) {
  if (!image) return;
  std::free(image->pixels);
  std::free(image->palette);
  // Cleared so that a second call, or a later load that frees first, does not free the same block
  // twice. The record itself is not freed.
  image->pixels = nullptr;
  image->palette = nullptr;
}

void ConvertRawPalette(uint16_t* out, int first, int count) {
  if (!out) return;
  for (int k = 0; k < count; ++k) {
    int i = first + k;
    // Slots whose index falls outside the table are left as they were: with first = -2 and count =
    // 4, out[0] and out[1] are untouched and out[2] gets entry 0.
    if (i >= 0 && i < 256) out[k] = PaletteColour(RawPalette[i]);
  }
}

}  // namespace kt
