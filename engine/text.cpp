/*
 * Turns a printf-style format into a line of glyph pixels on a 16-bit target. Both entry points
 * format into a local buffer and hand it to DrawTextLine, which refreshes the context's row
 * colours and picks one renderer from its flags. The renderers share ForEachInk, which walks the
 * set bits of the glyph bitmaps, and they write through Put, which clips. They read rowColours
 * without computing it, so a direct caller must run MakeFontRowColors first. The font contexts and
 * PixelFormat are shared state, not copied per call.
 */
#include "engine/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/utils.h"

namespace kt {

namespace {

constexpr int kTextBytes = 256;  // the formatted text holds at most 255 bytes

// The range test comes before the casts to size_t, which would turn a negative coordinate into a
// huge index. Renderers can therefore pass positions off any edge.
void Put(const GlyphTarget& t, int px, int py, uint16_t colour) {
  if (px >= 0 && px < t.width && py >= 0 && py < t.height)
    t.pixels[static_cast<size_t>(py) * static_cast<size_t>(t.pitch) + static_cast<size_t>(px)] = colour;
}

// Each of the four pixels is clipped by itself, so a block straddling an edge is drawn in part.
void PutBlock(const GlyphTarget& t, int px, int py, uint16_t colour) {
  Put(t, px, py, colour);
  Put(t, px + 1, py, colour);
  Put(t, px, py + 1, colour);
  Put(t, px + 1, py + 1, colour);
}

// The glyph of character slot (first, second), or nullptr for a code without one. A slot that
// begins with an ASCII space draws the blank glyph 0xA1A1.
const uint8_t* SlotGlyph(const FontContext& ctx, uint8_t first, uint8_t second) {
  // A leading space still consumes the byte after it, because text is always taken in pairs. An
  // ASCII pair such as "AB" gives 0x4142, below the first code, and has no glyph.
  const int code = first == 0x20 ? kFontFirstCode : first * 256 + second;
  const int g = code - kFontFirstCode;
  if (code < kFontFirstCode || code > kFontLastCode || g >= ctx.count || !ctx.glyphs) return nullptr;
  return ctx.glyphs + GetGlyphOffset(ctx.size, code);
}

// Calls visit(px, py, row) for every ink pixel of the text, glyph by glyph, row by row, left to
// right; (px, py) is the pixel's place at the given scale.
template <typename Visit>
void ForEachInk(const FontContext& ctx, int x, int y, const uint8_t* text, int n, int scale, Visit visit) {
  const int rowBytes = GetFontRowBytes(ctx.size);
  // The advance sits in the loop header, so a slot without a glyph still leaves an empty cell.
  for (int i = 0; i < n; ++i, x += ctx.size * scale) {
    const uint8_t* glyph = SlotGlyph(ctx, text[2 * i], text[2 * i + 1]);
    if (!glyph) continue;
    for (int r = 0; r < ctx.size; ++r) {
      const uint8_t* row = glyph + r * rowBytes;
      for (int c = 0; c < rowBytes * 8; ++c)
        if (row[c >> 3] & (0x80 >> (c & 7))) visit(x + c * scale, y + r * scale, r);
    }
  }
}

void DrawTextLine(const GlyphTarget& target, int x, int y, int context, const char* text) {
  if (context < 0 || context >= kFontContextCount) {
    ErrorPrint("폰트 번호가 잘못되었습니다: %d\n", context);
    return;
  }
  FontContext& ctx = FontContexts[context];
  if (!ctx.glyphs || GetFontRowBytes(ctx.size) == 0 || !target.pixels || target.width <= 0 ||
      target.height <= 0)
    return;
  MakeFontRowColors(context);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  // Whole pairs only: an odd last byte is dropped, and the longest text of 255 bytes gives 127
  // slots. The bytes are read as unsigned so that codes above 0x7F do not turn negative.
  const int n = static_cast<int>(std::strlen(text) / 2);
  if (!(ctx.flags & kFontDouble)) {
    // The gradient bit is masked out because it only affects the row colours, which are already
    // computed. Flags outside these combinations draw nothing.
    switch (ctx.flags & ~kFontGradient) {
      case 0: DrawGlyphs(target, x, y, &ctx, bytes, n); break;
      case kFontShadow: DrawGlyphsShadow(target, x, y, &ctx, bytes, n); break;
      case kFontOutline: DrawGlyphsOutline(target, x, y, &ctx, bytes, n); break;
      case kFontOutline | kFontShadow: DrawGlyphsOutlineShadow(target, x, y, &ctx, bytes, n); break;
      default: break;
    }
    return;
  }
  // Double size has no combined style, so the outline wins. The flag is cleared in the shared
  // context itself, not in a copy.
  if ((ctx.flags & (kFontOutline | kFontShadow)) == (kFontOutline | kFontShadow)) ctx.flags &= ~kFontShadow;
  if (ctx.flags & kFontOutline)
    DrawGlyphsDoubleOutline(target, x, y, &ctx, bytes, n);
  else if (ctx.flags & kFontShadow)
    DrawGlyphsDoubleShadow(target, x, y, &ctx, bytes, n);
  else
    DrawGlyphsDouble(target, x, y, &ctx, bytes, n);
}

// The outline styles: the neighbours of every ink pixel (and the shadow, when asked) first, then
// the ink over them.
void DrawOutlined(const GlyphTarget& t, int x, int y, const FontContext& ctx, const uint8_t* text, int n,
                  int scale, bool shadow) {
  const uint16_t edge = ctx.shadowColour;
  // The edges need a full pass of their own: the left and upper neighbours of one pixel may be ink
  // visited earlier, which a single pass would paint over. At scale 2 the offsets are 2, one
  // enlarged dot.
  ForEachInk(ctx, x, y, text, n, scale, [&](int px, int py, int) {
    if (scale == 1) {
      Put(t, px - 1, py, edge);
      Put(t, px + 1, py, edge);
      Put(t, px, py - 1, edge);
      Put(t, px, py + 1, edge);
      if (shadow) Put(t, px + 1, py + 2, edge);
    } else {
      PutBlock(t, px - 2, py, edge);
      PutBlock(t, px + 2, py, edge);
      PutBlock(t, px, py - 2, edge);
      PutBlock(t, px, py + 2, edge);
    }
  });
  ForEachInk(ctx, x, y, text, n, scale, [&](int px, int py, int r) {
    if (scale == 1)
      Put(t, px, py, ctx.rowColours[r]);
    else
      PutBlock(t, px, py, ctx.rowColours[r]);
  });
}

}  // namespace

void DrawFontText(uint16_t* pixels, int x, int y, int pitch, int height, int context, const char* format,
                  ...) {
  char text[kTextBytes] = {};
  va_list args;
  va_start(args, format);
  if (format) std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  DrawTextLine(GlyphTarget{pixels, pitch, pitch, height}, x, y, context, text);
}

void DrawFontTextSurface(Surface* surface, int x, int y, int context, const char* format, ...) {
  char text[kTextBytes] = {};
  va_list args;
  va_start(args, format);
  if (format) std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SurfaceDesc desc;
  if (LockSurface(surface, &desc) != 0) return;
  const int pitch = desc.lPitch / 2;
  // Rows are stepped by pitch, but clipping uses the smaller of the two, keeping text out of any
  // padding at the row's end.
  const int width = static_cast<int>(desc.dwWidth) < pitch ? static_cast<int>(desc.dwWidth) : pitch;
  DrawTextLine(GlyphTarget{static_cast<uint16_t*>(desc.lpSurface), pitch, width, static_cast<int>(desc.dwHeight)},
               x, y, context, text);
  UnlockSurface(surface);
}

void MakeFontRowColors(int context) {
  if (context < 0 || context >= kFontContextCount) return;
  FontContext& ctx = FontContexts[context];
  const int rows = ctx.size < 0 ? 0 : (ctx.size > 480 ? 480 : ctx.size);
  if (!(ctx.flags & kFontGradient)) {
    for (int r = 0; r < rows; ++r) ctx.rowColours[r] = ctx.colour;
    return;
  }
  const PixelFormatRecord& pf = PixelFormat;
  const uint16_t masks[3] = {pf.redMask, pf.greenMask, pf.blueMask};
  const int shifts[3] = {pf.redShift, pf.greenShift, pf.blueShift};
  // Each colour field is interpolated separately, so no carry crosses into its neighbour. Dividing
  // by size rather than size - 1 stops just short of the end colour: from 0 to 31 over 16 rows,
  // row 8 gets 15 and row 15 gets 29. Size 0 never reaches the division, since rows is then 0.
  for (int r = 0; r < rows; ++r) {
    uint32_t colour = 0;
    for (int f = 0; f < 3; ++f) {
      const int start = (ctx.colour & masks[f]) >> shifts[f];
      const int end = (ctx.gradientColour & masks[f]) >> shifts[f];
      colour |= static_cast<uint32_t>(start + ((end - start) * r) / ctx.size) << shifts[f];
    }
    ctx.rowColours[r] = static_cast<uint16_t>(colour);
  }
}

// Glyphs lie back to back in code order. With 2 bytes per row and 16 rows each takes 32 bytes, so
// the fourth code starts at byte 96.
int GetGlyphOffset(int dotSize, int code) { return (code - kFontFirstCode) * GetFontRowBytes(dotSize) * dotSize; }

void DrawGlyphs(const GlyphTarget& target, int x, int y, const FontContext* context, const uint8_t* text, int n) {
  ForEachInk(*context, x, y, text, n, 1,
             [&](int px, int py, int r) { Put(target, px, py, context->rowColours[r]); });
}

void DrawGlyphsShadow(const GlyphTarget& target, int x, int y, const FontContext* context, const uint8_t* text,
                      int n) {
  // One pass is enough here: the shadow falls down and to the right, on a pixel not yet visited,
  // so any ink there is drawn later and covers it.
  ForEachInk(*context, x, y, text, n, 1, [&](int px, int py, int r) {
    Put(target, px + 1, py + 1, context->shadowColour);
    Put(target, px, py, context->rowColours[r]);
  });
}

void DrawGlyphsOutline(const GlyphTarget& target, int x, int y, const FontContext* context, const uint8_t* text,
                       int n) {
  DrawOutlined(target, x, y, *context, text, n, 1, false);
}

void DrawGlyphsOutlineShadow(const GlyphTarget& target, int x, int y, const FontContext* context,
                             const uint8_t* text, int n) {
  DrawOutlined(target, x, y, *context, text, n, 1, true);
}

void DrawGlyphsDouble(const GlyphTarget& target, int x, int y, const FontContext* context, const uint8_t* text,
                      int n) {
  ForEachInk(*context, x, y, text, n, 2,
             [&](int px, int py, int r) { PutBlock(target, px, py, context->rowColours[r]); });
}

void DrawGlyphsDoubleShadow(const GlyphTarget& target, int x, int y, const FontContext* context,
                            const uint8_t* text, int n) {
  // The shadow block starts 2 pixels on and never overlaps its own ink block; ink of later dots
  // covers it as in the single-size style.
  ForEachInk(*context, x, y, text, n, 2, [&](int px, int py, int r) {
    PutBlock(target, px, py, context->rowColours[r]);
    PutBlock(target, px + 2, py + 2, context->shadowColour);
  });
}

void DrawGlyphsDoubleOutline(const GlyphTarget& target, int x, int y, const FontContext* context,
                             const uint8_t* text, int n) {
  DrawOutlined(target, x, y, *context, text, n, 2, false);
}

}  // namespace kt
