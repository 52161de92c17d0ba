// Bitmap font files and the three font contexts.
#pragma once
#include <cstdint>

namespace kt {

// Glyphs cover the two-byte codes 0xA1A1..0xC8FE, one glyph per 16-bit value.
constexpr int kFontFirstCode = 0xA1A1;
constexpr int kFontLastCode = 0xC8FE;
constexpr int kFontGlyphCount = kFontLastCode - kFontFirstCode + 1;  // 10078
constexpr int kFontContextCount = 3;

// Style flags.
constexpr uint32_t kFontShadow = 1;
constexpr uint32_t kFontGradient = 2;
constexpr uint32_t kFontOutline = 4;
constexpr uint32_t kFontDouble = 8;

struct FontContext {
  int32_t size;             // dot size: glyph rows and advance in pixels; 0 = no font
  int32_t count;            // glyphs in the table
  uint16_t colour;          // text colour; the top row's colour with the gradient
  uint16_t gradientColour;  // the colour the gradient runs toward
  uint16_t shadowColour;    // shadow and outline
  uint16_t spareColour;
  uint32_t flags;
  uint8_t* glyphs;  // size rows of GetFontRowBytes(size) bytes per glyph, bit 7 leftmost
  uint16_t rowColours[480];
};

// The font the builder renders with.
struct LogFontRecord {
  int32_t height;  // cell height in pixels
  int32_t width;   // 0: the face's own proportions
  int32_t weight;
  uint8_t charSet;
  char faceName[32];  // KS X 1001, zero-terminated
};

extern FontContext FontContexts[kFontContextCount];
extern LogFontRecord FontLogFont;

void InitFontSystem();
void LoadFont(int context, int dotSize);
// LoadFont's reading step on a font file's bytes already in memory: 1 when they hold a whole font
// of the dot size (the context then holds it), else 0 with the context unchanged; nothing is built.
int ReadFontImage(int context, int dotSize, const uint8_t* bytes, uint32_t size);
void FreeFont(int context);
void FreeFonts();
void SetFontContext(int context, FontContext value);
void GetFontContext(int context, FontContext* out);
void SetFontColors(int context, const FontContext* saved);
int SetFontColor(int context, uint16_t colour);
int SetFontShadowColor(int context, uint16_t colour);
int SetFontGradient(int context, uint16_t colour);
void SetFontDoubleSize(int context);
void ClearFontFlags(int context, uint32_t mask);
int SetFontColorRGB(int context, int r, int g, int b);
int SetFontShadowColorRGB(int context, int r, int g, int b);
int SetFontGradientRGB(int context, int r, int g, int b);
int GetFontRowBytes(int dotSize);
int GetFontRowBytes2(int dotSize);

// The builder's steps. BuildFontFile answers 1 when the glyphs were rendered (whether or not the
// file could be written).
int BuildFontFile(int context, int dotSize, const char* face);
// Renders one character (KS X 1001 text) white on black into the builder's cell of 128 x 32
// pixels; 0 when no face can be found.
constexpr int kGlyphCellWidth = 128;
constexpr int kGlyphCellHeight = 32;
int DrawGdiGlyph(int dotSize, const char* text);
// Packs n bytes; packed must hold n + (n + 1) / 2 bytes. Answers the packed length.
uint32_t PackFontRle(const uint8_t* data, uint32_t n, uint8_t* packed);
// Unpacks n packed bytes into at most capacity bytes; answers the bytes written. Stops at the
// destination's end and at a run that lacks its count byte.
uint32_t UnpackFontRle(uint8_t* destination, uint32_t capacity, const uint8_t* packed, uint32_t n);

}  // namespace kt
