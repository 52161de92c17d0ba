/*
 * Draws single Korean characters into 16-bit pixels with FreeType. DrawGlyph has SearchFace find a
 * font file through fontconfig, OpenFace open and scale it, and CodeToUnicode turn the two-byte
 * code into the character to look up. The face, its size and the converters are cached in globals
 * between calls. Asking for another face name, or calling ReleaseGlyphFace, closes them.
 */
#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <iconv.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>

#include "platform/system.h"

namespace platform {

namespace {

// Asked for when the named face is not installed: the free Gulim face.
constexpr const char* kFallbackFamily = "Baekmuk Gulim";

// An empty file means that no usable face exists for request. The library and face are opened only
// when a glyph is first drawn.
struct GlyphFace {
  std::string request;  // the KS X 1001 face name this state was set up for
  bool searched = false;
  std::string file;
  int index = 0;
  std::string family;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int dotSize = 0;
  int baseline = 0;  // rows from the cell's top to the baseline
};

GlyphFace g_face;
// iconv_open reports failure as -1, so that value marks a converter that is not available.
iconv_t g_codes[2] = {reinterpret_cast<iconv_t>(-1), reinterpret_cast<iconv_t>(-1)};
bool g_codesOpen = false;

// The file of the face fontconfig offers for family, when it is that family and not a substitute.
bool MatchFamily(FcConfig* config, const char* family, GlyphFace* out) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  // Both substitutions have to be applied to the pattern before FcFontMatch is called.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  bool found = false;
  if (match) {
    FcChar8* name = nullptr;
    // fontconfig offers its nearest font even when the family is missing, so the names are
    // compared. One font can list several family names, and a match with any of them counts.
    for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
      found = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0;
    FcChar8* file = nullptr;
    if (found && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      int index = 0;
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      // The strings belong to the match, so they are copied before it is destroyed.
      out->file = reinterpret_cast<const char*>(file);
      out->index = index;
      out->family = family;
    } else {
      found = false;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

// Looks the face up once per face name: the named family, else the fallback.
void SearchFace(const char* face) {
  std::string request = face ? face : "";
  if (g_face.searched && g_face.request == request) return;
  // Releasing clears the whole of g_face, so the new request is recorded after it. Setting
  // searched before the lookup means a failed search is remembered too and not repeated for the
  // same name.
  ReleaseGlyphFace();
  g_face.request = request;
  g_face.searched = true;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return;
  std::string wanted = KsToUtf8(request.c_str());
  if (wanted.empty() || !MatchFamily(config, wanted.c_str(), &g_face))
    MatchFamily(config, kFallbackFamily, &g_face);
  FcConfigDestroy(config);
}

// The face, opened and scaled so that ascender minus descender is the dot size.
bool OpenFace(const char* face, int dotSize) {
  SearchFace(face);
  if (g_face.file.empty()) return false;
  if (!g_face.face) {
    if (FT_Init_FreeType(&g_face.library) != 0) {
      g_face.library = nullptr;
      // Clearing the file makes later calls for this face fail at once instead of trying to open
      // it again.
      g_face.file.clear();
      return false;
    }
    if (FT_New_Face(g_face.library, g_face.file.c_str(), g_face.index, &g_face.face) != 0) {
      g_face.face = nullptr;
      g_face.file.clear();
      return false;
    }
    // 0 matches no requested size, because DrawGlyph refuses sizes below 1, so a newly opened face
    // is scaled below.
    g_face.dotSize = 0;
  }
  if (g_face.dotSize != dotSize) {
    FT_Size_RequestRec request = {};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    // FreeType counts in 64ths of a pixel, so a dot size of 16 is passed as 1024.
    request.height = static_cast<FT_Long>(dotSize) * 64;
    if (FT_Request_Size(g_face.face, &request) != 0) return false;
    g_face.dotSize = dotSize;
    // Adding 32 rounds to the nearest row: an ascender of 880 is 13.75 pixels, and 912 >> 6 gives
    // 14.
    g_face.baseline = static_cast<int>((g_face.face->size->metrics.ascender + 32) >> 6);
  }
  return true;
}

// The Unicode character of a KS X 1001 code: CP949 first, then EUC-KR; 0 when neither has it.
uint32_t CodeToUnicode(uint8_t lead, uint8_t trail) {
  if (!g_codesOpen) {
    g_codes[0] = iconv_open("UTF-32LE", "CP949");
    g_codes[1] = iconv_open("UTF-32LE", "EUC-KR");
    g_codesOpen = true;
  }
  for (iconv_t cd : g_codes) {
    if (cd == reinterpret_cast<iconv_t>(-1)) continue;
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char out[4] = {};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = sizeof in, outLeft = sizeof out;
    // Puts the converter back in its initial state, so an earlier failed conversion cannot affect
    // this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Success needs both bytes used and exactly one 4-byte character written. Two ASCII bytes
    // would make two characters, which do not fit, and so count as no character.
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) && inLeft == 0 &&
        outLeft == 0)
      return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
  }
  return 0;
}

}  // namespace

bool DrawGlyph(const char* face, int dotSize, const char* text, uint16_t* pixels, int pitchBytes,
               int width, int height) {
  // The face is opened before the text is looked at, so false reports a missing face even for an
  // empty text. Once a face is ready, whatever cannot be drawn returns true and leaves the pixels
  // alone.
  if (dotSize <= 0 || !OpenFace(face, dotSize)) return false;
  if (!text || !text[0] || !text[1] || !pixels || pitchBytes <= 0) return true;
  uint32_t character = CodeToUnicode(static_cast<uint8_t>(text[0]), static_cast<uint8_t>(text[1]));
  if (character == 0) return true;
  FT_UInt index = FT_Get_Char_Index(g_face.face, character);
  if (index == 0) return true;  // not in the face: blank rather than the missing-glyph box
  if (FT_Load_Glyph(g_face.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return true;
  const FT_GlyphSlot slot = g_face.face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return true;
  const int rows = static_cast<int>(bitmap.rows), columns = static_cast<int>(bitmap.width);
  const int pitch = std::abs(bitmap.pitch);
  // bitmap_top counts rows from the baseline up to the glyph's top: baseline 14 and bitmap_top 12
  // put the first row at 2.
  const int top = g_face.baseline - slot->bitmap_top;
  for (int r = 0; r < rows; ++r) {
    int y = top + r;
    if (y < 0 || y >= height) continue;
    // A negative pitch means the rows are stored bottom first, so they are taken in reverse.
    const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(bitmap.pitch < 0 ? rows - 1 - r : r) * pitch;
    uint16_t* out = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) +
                                                static_cast<ptrdiff_t>(y) * pitchBytes);
    for (int c = 0; c < columns; ++c) {
      int x = slot->bitmap_left + c;
      if (x < 0 || x >= width) continue;
      // Mono rows hold eight pixels a byte, highest bit first: column 10 is byte 1, mask 0x20. A
      // grey pixel counts as ink from 128 up.
      bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] & (0x80 >> (c & 7))) != 0
                                                         : row[c] >= 128;
      if (ink) out[x] = 0xFFFF;
    }
  }
  return true;
}

void ReleaseGlyphFace() {
  // The face goes before the library that owns it. Calling this with nothing open is harmless.
  if (g_face.face) FT_Done_Face(g_face.face);
  if (g_face.library) FT_Done_FreeType(g_face.library);
  g_face = GlyphFace{};
  if (g_codesOpen) {
    for (iconv_t& cd : g_codes) {
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
      cd = reinterpret_cast<iconv_t>(-1);
    }
    g_codesOpen = false;
  }
}

// Shares the cache with DrawGlyph, so asking about another name closes the face in use.
std::string GlyphFaceFamily(const char* face) {
  SearchFace(face);
  return g_face.family;
}

std::string GlyphFaceFile(const char* familyUtf8) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return "";
  // A local result keeps this lookup from disturbing the cached face.
  GlyphFace found;
  if (!familyUtf8 || !*familyUtf8 || !MatchFamily(config, familyUtf8, &found)) MatchFamily(config, kFallbackFamily, &found);
  FcConfigDestroy(config);
  return found.file;
}

}  // namespace platform
