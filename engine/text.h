// Text drawing: printf-style lines of two-byte KS X 1001 codes through a font context.
#pragma once
#include <cstdint>

#include "engine/display.h"
#include "engine/font.h"

namespace kt {

// Draws one line into 16-bit pixels whose rows are pitch pixels apart; (x, y) is the first cell's
// top-left. Every pixel is clipped to pitch x height. The text is cut at 255 bytes.
void DrawFontText(uint16_t* pixels, int x, int y, int pitch, int height, int context, const char* format,
                  ...) __attribute__((format(printf, 7, 8)));
// The same onto a locked surface, clipped to its width and height; nothing when the lock fails.
void DrawFontTextSurface(Surface* surface, int x, int y, int context, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void MakeFontRowColors(int context);
int GetGlyphOffset(int dotSize, int code);

// Where the renderers draw: every write is clipped to width x height.
struct GlyphTarget {
  uint16_t* pixels;
  int pitch;  // pixels between rows
  int width;
  int height;
};

// The glyph renderers, one per style: n character slots of text with the first cell at (x, y).
void DrawGlyphs(const GlyphTarget& target, int x, int y, const FontContext* context, const uint8_t* text, int n);
void DrawGlyphsShadow(const GlyphTarget& target, int x, int y, const FontContext* context, const uint8_t* text,
                      int n);
void DrawGlyphsOutline(const GlyphTarget& target, int x, int y, const FontContext* context, const uint8_t* text,
                       int n);
void DrawGlyphsOutlineShadow(const GlyphTarget& target, int x, int y, const FontContext* context,
                             const uint8_t* text, int n);
void DrawGlyphsDouble(const GlyphTarget& target, int x, int y, const FontContext* context, const uint8_t* text,
                      int n);
void DrawGlyphsDoubleShadow(const GlyphTarget& target, int x, int y, const FontContext* context,
                            const uint8_t* text, int n);
void DrawGlyphsDoubleOutline(const GlyphTarget& target, int x, int y, const FontContext* context,
                             const uint8_t* text, int n);

}  // namespace kt
