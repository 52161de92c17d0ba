/*
 * Keeps a set of font contexts, each with a bitmap glyph table, colours and style flags. LoadFont
 * reads a packed table from the font's file; if that fails, BuildFontFile renders the characters
 * through the platform, stores the table and writes the file for the next start. ReadFontImage
 * installs the same format from memory and never builds. InitFontSystem comes first, as it resets
 * the contexts and the shared face record. The functions taking a context number check it before
 * touching the array.
 */
#include "engine/font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/display.h"
#include "engine/shell.h"
#include "engine/utils.h"
#include "platform/font.h"
#include "platform/system.h"

namespace kt {

// Each context owns its glyph table, allocated with calloc and released through SetGlyphs.
FontContext FontContexts[kFontContextCount] = {};
// Shared by the contexts: installing or building a font replaces its face name, which the renderer
// and WriteFontFile then read.
LogFontRecord FontLogFont = {};

namespace {

const char kBuildFace[] = "굴림체";

// "dat\font%02d.dat": u16 count, u8 dot size, 32-byte face, u32 packed length, packed glyphs.
constexpr int kHeaderCount = 0;
constexpr int kHeaderDotSize = 2;
constexpr int kHeaderFace = 3;
constexpr int kHeaderPackedLength = 35;
// The packed glyphs start here: 2 + 1 + 32 + 4 bytes of header.
constexpr int kHeaderSize = 39;
constexpr int kFaceSize = 32;

// The builder's cell: the rendered character, white on black.
uint16_t GlyphCell[kGlyphCellHeight][kGlyphCellWidth];

// Reports the bad number itself, so callers just return.
bool ValidContext(int context) {
  if (context >= 0 && context < kFontContextCount) return true;
  ErrorPrint("폰트 번호가 잘못되었습니다: %d\n", context);
  return false;
}

void FontFilePath(int dotSize, char* path, size_t size) {
  std::snprintf(path, size, "dat\\font%02d.dat", dotSize);
}

// Rows are whole bytes: dot size 16 takes 2 * 16 = 32 bytes a glyph, dot size 12 takes 2 * 12 =
// 24.
uint32_t TableBytes(int dotSize, int count) {
  return static_cast<uint32_t>(GetFontRowBytes(dotSize)) * static_cast<uint32_t>(dotSize) *
         static_cast<uint32_t>(count);
}

void CopyFace(const char* face) {
  // Clearing first keeps the tail of a longer former name out of the file header, and copying one
  // byte less than the size leaves a terminator.
  std::memset(FontLogFont.faceName, 0, sizeof FontLogFont.faceName);
  std::strncpy(FontLogFont.faceName, face ? face : "", sizeof FontLogFont.faceName - 1);
}

// Installs a glyph table in a context, freeing the old one.
void SetGlyphs(FontContext& ctx, uint8_t* glyphs, int dotSize, int count) {
  // The context takes ownership of the new table, and pointers to the old one go stale here. A
  // null table empties the context.
  std::free(ctx.glyphs);
  ctx.glyphs = glyphs;
  ctx.size = dotSize;
  ctx.count = count;
}

// The header's fields; false when they are not a whole font of the dot size in a file of that size.
bool CheckFontHeader(const uint8_t* header, int dotSize, int64_t fileSize, int* count, int* fileDotSize,
                     uint32_t* packedLength) {
  *count = header[kHeaderCount] | (header[kHeaderCount + 1] << 8);
  *fileDotSize = header[kHeaderDotSize];
  *packedLength = header[kHeaderPackedLength] | (header[kHeaderPackedLength + 1] << 8) |
                  (header[kHeaderPackedLength + 2] << 16) |
                  (static_cast<uint32_t>(header[kHeaderPackedLength + 3]) << 24);
  // The file size must be at least the header's, which both callers test first; otherwise the
  // difference would turn negative and pass as a huge unsigned number. The fields are filled even
  // on failure, for the error report.
  return *count == kFontGlyphCount && *fileDotSize == dotSize && *packedLength > 0 &&
         *packedLength <= static_cast<uint64_t>(fileSize - kHeaderSize);
}

// Unpacks the glyphs into the context, which is unchanged when they do not fill the table.
bool InstallFont(int context, int dotSize, const uint8_t* header, const uint8_t* packed, uint32_t packedLength) {
  const uint32_t tableBytes = TableBytes(dotSize, kFontGlyphCount);
  uint8_t* glyphs = static_cast<uint8_t*>(std::calloc(tableBytes, 1));
  // The data must fill the table exactly. Nothing in the context has changed yet, so a failure
  // keeps the old font.
  if (!glyphs || UnpackFontRle(glyphs, tableBytes, packed, packedLength) != tableBytes) {
    std::free(glyphs);
    return false;
  }
  // One byte longer than the field, because a name in the file may use its 32 bytes without a
  // terminator.
  char face[kFaceSize + 1] = {};
  std::memcpy(face, header + kHeaderFace, kFaceSize);
  CopyFace(face);
  SetGlyphs(FontContexts[context], glyphs, dotSize, kFontGlyphCount);
  return true;
}

void ReportBadFont(const char* path, int count, int fileDotSize, uint32_t packedLength) {
  ErrorPrint("폰트 파일이 잘못되었습니다: %s (%d, %d, %u)\n", path, count, fileDotSize, packedLength);
}

// Reads "dat\font%02d.dat" into the context. False when the file is missing or does not hold a
// whole font of the requested dot size; the context is then unchanged.
bool ReadFontFile(int context, int dotSize, const char* path) {
  platform::File* file = platform::OpenRead(path);
  // A missing file is not reported, as it is normal before the first build; a damaged one is.
  if (!file) return false;
  const int64_t fileSize = platform::FileSize(file);
  uint8_t header[kHeaderSize];
  int count = 0, fileDotSize = 0;
  uint32_t packedLength = 0;
  // The order matters: the header is examined only once it has been read whole.
  bool good = fileSize >= kHeaderSize && platform::ReadBytes(file, header, kHeaderSize) == kHeaderSize &&
              CheckFontHeader(header, dotSize, fileSize, &count, &fileDotSize, &packedLength);
  std::vector<uint8_t> packed;
  if (good) {
    // CheckFontHeader has limited this length to what the file holds, so a damaged header cannot
    // ask for a huge buffer.
    packed.resize(packedLength);
    good = platform::ReadBytes(file, packed.data(), packedLength) == static_cast<int64_t>(packedLength);
  }
  platform::CloseFile(file);
  if (!good || !InstallFont(context, dotSize, header, packed.data(), packedLength)) {
    ReportBadFont(path, count, fileDotSize, packedLength);
    return false;
  }
  return true;
}

void PutLittle(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes the context's table; false when the file cannot be created or written whole.
bool WriteFontFile(const FontContext& ctx, int dotSize, const char* path) {
  // The folder may not exist yet when the first font is built.
  platform::CreateFolder("dat");
  platform::File* file = platform::OpenWrite(path);
  if (!file) return false;
  const uint32_t tableBytes = TableBytes(dotSize, kFontGlyphCount);
  // Sized for the worst packing, in which pairs of equal bytes grow from 2 to 3, half as much
  // again.
  std::vector<uint8_t> out(kHeaderSize + tableBytes + (tableBytes + 1) / 2);
  PutLittle(&out[kHeaderCount], kFontGlyphCount, 2);
  out[kHeaderDotSize] = static_cast<uint8_t>(dotSize);
  std::memcpy(&out[kHeaderFace], FontLogFont.faceName, kFaceSize);
  uint32_t n = PackFontRle(ctx.glyphs, tableBytes, &out[kHeaderSize]);
  PutLittle(&out[kHeaderPackedLength], n, 4);
  const int64_t total = kHeaderSize + static_cast<int64_t>(n);
  // A file cut short by a failed write is rejected by the size checks of the next ReadFontFile,
  // and LoadFont then builds it anew.
  bool written = platform::WriteBytes(file, out.data(), total) == total;
  platform::CloseFile(file);
  return written;
}

// Stores a style's colour and turns the style on; the previous colour if it was on, else -1.
int SetStyleColour(int context, uint16_t FontContext::*field, uint32_t flag, uint16_t colour) {
  if (!ValidContext(context)) return -1;
  FontContext& ctx = FontContexts[context];
  // Colours are 0..65535, so -1 cannot be mistaken for one and tells the caller that the style was
  // off.
  int old = (ctx.flags & flag) ? ctx.*field : -1;
  ctx.*field = colour;
  ctx.flags |= flag;
  return old;
}

}  // namespace

// Also frees the tables the contexts hold; on the first call they are null, which free accepts.
void InitFontSystem() {
  // The stock system font, with width 0 and the builder's face.
  FontLogFont = LogFontRecord{};
  FontLogFont.height = 16;
  FontLogFont.width = 0;
  FontLogFont.weight = 700;
  FontLogFont.charSet = 129;
  CopyFace(kBuildFace);
  for (FontContext& ctx : FontContexts) {
    SetGlyphs(ctx, nullptr, 0, 0);
    ctx.flags = 0;
  }
}

void LoadFont(int context, int dotSize) {
  if (!ValidContext(context)) return;
  // Sizes below 1 need their own test, since GetFontRowBytes answers 1 for them; it answers 0
  // above 32.
  if (dotSize < 1 || GetFontRowBytes(dotSize) == 0) {
    ErrorPrint("Font Size Error\n");
    return;
  }
  char path[32];
  FontFilePath(dotSize, path, sizeof path);
  if (ReadFontFile(context, dotSize, path)) return;
  DebugPrint("잠시 기다려주세요\n");
  // Building replaces the context's table even if no face is found, so a font loaded earlier is
  // gone after this.
  BuildFontFile(context, dotSize, kBuildFace);
  DebugPrint("폰트작성종료\n");
}

// The glyphs are unpacked into a new table, so the caller keeps the bytes and may release them
// afterwards.
int ReadFontImage(int context, int dotSize, const uint8_t* bytes, uint32_t size) {
  if (!ValidContext(context) || dotSize < 1 || GetFontRowBytes(dotSize) == 0 || !bytes) return 0;
  int count = 0, fileDotSize = 0;
  uint32_t packedLength = 0;
  if (size < kHeaderSize || !CheckFontHeader(bytes, dotSize, size, &count, &fileDotSize, &packedLength) ||
      !InstallFont(context, dotSize, bytes, bytes + kHeaderSize, packedLength)) {
    ReportBadFont("", count, fileDotSize, packedLength);
    return 0;
  }
  return 1;
}

// Colours and flags stay as they are.
void FreeFont(int context) {
  if (!ValidContext(context)) return;
  SetGlyphs(FontContexts[context], nullptr, 0, 0);
}

void FreeFonts() {
  for (int i = 0; i < kFontContextCount; ++i) FreeFont(i);
}

// Takes over size, colours and flags but not the glyph pointer or count, so a saved copy cannot
// disturb the ownership of the table.
void SetFontContext(int context, FontContext value) {
  if (!ValidContext(context)) return;
  FontContext& ctx = FontContexts[context];
  if (value.size < 1 || value.size > 64) {
    ErrorPrint("서포트 이외의 폰트입니다\n");
    return;
  }
  if (ctx.glyphs && value.size != ctx.size) {
    // The glyph table's geometry follows its dot size; another size would read past it.
    ErrorPrint("폰트 크기가 다릅니다: %d / %d\n", value.size, ctx.size);
    return;
  }
  ctx.size = value.size;
  ctx.colour = value.colour;
  ctx.gradientColour = value.gradientColour;
  ctx.shadowColour = value.shadowColour;
  ctx.spareColour = value.spareColour;
  ctx.flags = value.flags;
}

// The copy carries the context's glyph pointer without owning it: it must not be freed, and it
// goes stale when the font is replaced.
void GetFontContext(int context, FontContext* out) {
  if (!ValidContext(context) || !out) return;
  *out = FontContexts[context];
}

// Flags are left alone, so styles turned on since the save stay on.
void SetFontColors(int context, const FontContext* saved) {
  if (!ValidContext(context) || !saved) return;
  FontContext& ctx = FontContexts[context];
  ctx.colour = saved->colour;
  ctx.gradientColour = saved->gradientColour;
  ctx.shadowColour = saved->shadowColour;
  ctx.spareColour = saved->spareColour;
}

int SetFontColor(int context, uint16_t colour) {
  if (!ValidContext(context)) return -1;
  int old = FontContexts[context].colour;
  FontContexts[context].colour = colour;
  return old;
}

int SetFontShadowColor(int context, uint16_t colour) {
  return SetStyleColour(context, &FontContext::shadowColour, kFontShadow, colour);
}

int SetFontGradient(int context, uint16_t colour) {
  return SetStyleColour(context, &FontContext::gradientColour, kFontGradient, colour);
}

void SetFontDoubleSize(int context) {
  if (ValidContext(context)) FontContexts[context].flags |= kFontDouble;
}

void ClearFontFlags(int context, uint32_t mask) {
  if (ValidContext(context)) FontContexts[context].flags &= ~mask;
}

// The colour is packed through PixelFormat at the time of the call, so a later change of format
// does not reach it.
int SetFontColorRGB(int context, int r, int g, int b) { return SetFontColor(context, MakeColor(r, g, b)); }

int SetFontShadowColorRGB(int context, int r, int g, int b) {
  return SetFontShadowColor(context, MakeColor(r, g, b));
}

int SetFontGradientRGB(int context, int r, int g, int b) {
  return SetFontGradient(context, MakeColor(r, g, b));
}

// Bits rounded up to whole bytes; 0 marks a size that is not supported.
int GetFontRowBytes(int dotSize) {
  if (dotSize <= 8) return 1;
  if (dotSize <= 16) return 2;
  if (dotSize <= 24) return 3;
  if (dotSize <= 32) return 4;
  return 0;
}

int GetFontRowBytes2(int dotSize) { return GetFontRowBytes(dotSize); }

// Renders the glyphs one by one, packs them to one bit a pixel and writes the file. Answers 0 when
// no table or face could be had.
int BuildFontFile(int context, int dotSize, const char* face) {
  if (!ValidContext(context) || dotSize < 1 || dotSize > 32) return 0;
  // Must precede the rendering, because DrawGdiGlyph takes the face from FontLogFont.
  CopyFace(face);
  const int rowBytes = GetFontRowBytes2(dotSize);
  const uint32_t tableBytes = TableBytes(dotSize, kFontGlyphCount);
  uint8_t* glyphs = static_cast<uint8_t*>(std::calloc(tableBytes, 1));
  if (!glyphs) {
    ErrorPrint("폰트를 작성할 수없습니다\n");
    return 0;
  }
  FontContext& ctx = FontContexts[context];
  // Handed over before it is filled, so no later exit has to free it.
  SetGlyphs(ctx, glyphs, dotSize, kFontGlyphCount);
  bool faceFound = true;
  for (int g = 0; g < kFontGlyphCount && faceFound; ++g) {
    const int code = kFontFirstCode + g;
    // Each code is a two-byte character, high byte first.
    const char text[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
    faceFound = DrawGdiGlyph(dotSize, text) != 0;
    uint8_t* glyph = glyphs + static_cast<size_t>(g) * rowBytes * dotSize;
    // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1 of the row.
    for (int r = 0; r < dotSize; ++r)
      for (int x = 0; x < rowBytes * 8; ++x)
        if (GlyphCell[r][x] != 0) glyph[r * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  platform::ReleaseGlyphFace();
  if (!faceFound) {
    // Without a face the font stays blank, and no file is written so that a later start builds it.
    ErrorPrint("글꼴을 찾을 수 없습니다: %s\n", face ? face : "");
    return 0;
  }
  char path[32];
  FontFilePath(dotSize, path, sizeof path);
  // A failed write still answers 1, because the table in memory is complete and usable.
  if (!WriteFontFile(ctx, dotSize, path)) ErrorPrint("폰트를 작성할 수없습니다\n");
  return 1;
}

int DrawGdiGlyph(int dotSize, const char* text) {
  if (dotSize < 1 || dotSize > kGlyphCellHeight || !text) return 0;
  // Clears the former character, whose pixels would otherwise show through.
  for (int r = 0; r < dotSize; ++r)
    for (uint16_t& p : GlyphCell[r]) p = 0;
  FontLogFont.height = dotSize;
  FontLogFont.weight = 500;
  // Half of the dot size plus 3 per byte of text: at 16 dots a two-byte character gets 19 columns,
  // a single byte 9.
  int boxWidth = static_cast<int>(((dotSize + 3) * std::strlen(text)) / 2);
  if (boxWidth > kGlyphCellWidth) boxWidth = kGlyphCellWidth;
  return platform::DrawGlyph(FontLogFont.faceName, dotSize, text, &GlyphCell[0][0], sizeof GlyphCell[0],
                             boxWidth, dotSize)
             ? 1
             : 0;
}

// A lone byte is stored as it is; a run is stored as the byte twice and the number of further
// copies. Five zeros become 0, 0, 4. The limit of 255 lets that number fit a byte, so longer runs
// are split after 256.
uint32_t PackFontRle(const uint8_t* data, uint32_t n, uint8_t* packed) {
  uint32_t in = 0, out = 0;
  while (in < n) {
    const uint8_t b = data[in];
    uint32_t same = 0;
    while (same < 255 && in + 1 + same < n && data[in + 1 + same] == b) ++same;
    packed[out++] = b;
    if (same > 0) {
      packed[out++] = b;
      packed[out++] = static_cast<uint8_t>(same);
    }
    in += same + 1;
  }
  return out;
}

// Reverses PackFontRle and answers how many bytes it wrote, by which InstallFont recognises data
// that is too short.
uint32_t UnpackFontRle(uint8_t* destination, uint32_t capacity, const uint8_t* packed, uint32_t n) {
  uint32_t in = 0, out = 0;
  while (in < n && out < capacity) {
    const uint8_t b = packed[in];
    uint32_t copies = 1;
    if (in + 1 < n && packed[in + 1] == b) {
      if (in + 2 >= n) break;  // a run without its count
      copies = packed[in + 2] + 1u;
      in += 3;
    } else {
      in += 1;
    }
    // A run that would pass the end of the table is cut there.
    if (copies > capacity - out) copies = capacity - out;
    std::memset(destination + out, b, copies);
    out += copies;
  }
  return out;
}

}  // namespace kt
