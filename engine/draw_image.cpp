/*
 * Draws rectangles of one picture into another 16-bit picture or into 640x480 screen memory, and
 * computes the screen shake. The single-tone and screen forms pass their arguments on to one
 * worker per kind of draw, which checks the records, cuts the rectangles, prepares the tone and
 * then runs a blitter or a pixel walk. Indexed sources are toned by building a new 256-entry
 * palette on the stack, 16-bit sources pixel by pixel. The shake has its own state: StartQuake
 * stores the settings, and UpdateQuake turns them into offsets and moves the phase on.
 */
#include "engine/draw_image.h"

#include <algorithm>
#include <cstddef>

#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/blit_scaled.h"
#include "engine/utils.h"
#include "engine/window_box.h"

namespace kt {

// Starts zeroed, so the mode is 0 and UpdateQuake gives offsets of 0 until StartQuake sets another
// mode.
QuakeRecord QuakeState = {};

// Offsets in pixels at 100 percent amplitude, indexed by phase & 31. The first two rows hold two
// equal periods of 16 steps, so they loop without a jump. The third swings less and less, with
// peaks 15, -13, 10, -8, 6, -4, and does not end on 0, which is why UpdateQuake stops it after one
// pass.
const int16_t QuakeWaves[3][32] = {
    {0, 4, 8, 12, 15, 12, 8, 4, 0, -4, -8, -12, -15, -12, -8, -4,
     0, 4, 8, 12, 15, 12, 8, 4, 0, -4, -8, -12, -15, -12, -8, -4},
    {0, 6, 11, 14, 15, 14, 11, 6, 0, -6, -11, -14, -15, -14, -11, -6,
     0, 6, 11, 14, 15, 14, 11, 6, 0, -6, -11, -14, -15, -14, -11, -6},
    {0, 6, 11, 14, 15, 14, 11, 6, 0, -5, -9, -12, -13, -12, -9, -5,
     0, 5, 8, 10, 8, 5, 0, -5, -8, -5, 0, 4, 6, 4, 0, -4},
};
// One period over 32 steps, half the rate of the first two rows of QuakeWaves. Mode 3 uses it
// sideways, so the two directions do not move in step.
const int16_t QuakeTrapezoid[32] = {0,  4,  8,  12,  15,  15,  15,  15,  15,  15,  15,  15,  15,  12,  8,  4,
                                    0, -4, -8, -12, -15, -15, -15, -15, -15, -15, -15, -15, -15, -12, -8, -4};

namespace {

// The width is also the screen's pitch in pixels, since the draws step rows by the picture's
// width.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// A neutral tone leaves colours as they are, so callers skip building a toned palette or take the
// untoned blitters.
bool Neutral(uint8_t r, uint8_t g, uint8_t b) { return r == 128 && g == 128 && b == 128; }
// Caps a tone where a plain cast would take its low byte: 256 gives 255 here but 0 in the unscaled
// draws.
uint8_t ToneByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// A colour moved toward white by (level - 32) / 32 (level 32..63).
uint16_t BrightenChannels(uint32_t c, uint32_t level) {
  // Callers must pass a level of at least 32, because a smaller one would wrap this unsigned
  // difference.
  const uint32_t up = level - 32;
  uint32_t out = 0;
  for (uint32_t m : {static_cast<uint32_t>(PixelFormat.redMask), static_cast<uint32_t>(PixelFormat.greenMask),
                     static_cast<uint32_t>(PixelFormat.blueMask)}) {
    // The channel is scaled in place, without shifting it down. With mask 0x1F, value 0 and level
    // 63 the sum is 0 + ((31 * 31) >> 5) = 30, so the highest level stops just short of full
    // white.
    const uint32_t v = c & m;
    // The mask drops the fraction bits that the shift leaves below the channel; without it they
    // would leak into the neighbouring colour.
    out |= (v + (((m - v) * up) >> 5)) & m;
  }
  return static_cast<uint16_t>(out);
}

// Per pixel of a clipped scaled copy: op(destination pixel, source pixel).
template <typename Pixel, typename Op>
void WalkScaled(const ImageRecord& dst, int x, int y, int w, int h, const Pixel* src, int spitch, int sx, int sy,
                int sw, int sh, Op op) {
  // The source and destination rectangles must already lie inside their pictures, because nothing
  // is checked per pixel. The outer walk pairs destination rows with source rows, the inner one
  // columns with columns.
  StepScaled(sh, h, [&](int row, int srow) {
    // Pitches count pixels, not bytes. The product is taken in ptrdiff_t so that a large picture
    // does not overflow int.
    uint16_t* d = Pixels16(dst) + static_cast<std::ptrdiff_t>(y + row) * dst.width + x;
    const Pixel* s = src + static_cast<std::ptrdiff_t>(sy + srow) * spitch + sx;
    StepScaled(sw, w, [&](int col, int scol) { op(d[col], s[scol]); });
  });
}

// Scaled draws: the source cut to its picture, then the destination to the clip rectangle (or
// the 640x480 screen) within the destination picture.
bool ClipScaledDraw(const ImageRecord& dst, const ImageRecord& src, int* x, int* y, int* w, int* h, int* sx, int* sy,
                    int* sw, int* sh, const Rect* clip) {
  // The roles are swapped here: the source is the rectangle being cut and the destination shrinks
  // in proportion. This must succeed before the second cut, which takes its proportions from the
  // sizes left by the first.
  if (!ClipScaledRect(sx, sy, sw, sh, x, y, w, h, 0, 0, src.width, src.height)) return false;
  static const Rect kScreen{0, 0, kScreenWidth, kScreenHeight};
  // Without a clip rectangle a picture larger than 640x480 is drawn only within its top left
  // 640x480 part, unlike the unscaled draws, which then use the whole picture.
  const Rect area = PictureArea(dst, clip ? clip : &kScreen);
  return ClipScaledRect(x, y, w, h, sx, sy, sw, sh, area.left, area.top, area.right - area.left,
                        area.bottom - area.top) != 0;
}

}  // namespace

ImageRecord ScreenImage(const uint16_t* screen) {
  // The record borrows the memory and frees nothing. The const is cast away because one record
  // type serves both as destination and as source; DrawScreenToImage16 only reads through it. A
  // null screen gives null pixels, which the draws refuse.
  return ImageRecord{kScreenWidth, kScreenHeight, reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(screen)), nullptr};
}

// The result may be empty or inverted when the clip lies outside the picture, for example right
// below left. Both clip functions answer 0 for such an area, so callers need no check of their
// own.
Rect PictureArea(const ImageRecord& image, const Rect* clip) {
  Rect area{0, 0, image.width, image.height};
  if (clip) {
    area.left = std::max(area.left, clip->left);
    area.top = std::max(area.top, clip->top);
    area.right = std::min(area.right, clip->right);
    area.bottom = std::min(area.bottom, clip->bottom);
  }
  return area;
}

// Works in 64 bits so that extreme coordinates cannot overflow while edges are added. With x = -5,
// w = 20 and left = 0 the result is x = 0, w = 15 and sx moved on by 5. The values are written
// back even when the answer is 0.
int ClipImageRect(int* x, int* y, int* w, int* h, int* sx, int* sy, int left, int top, int width, int height) {
  int64_t X = *x, Y = *y, W = *w, H = *h, SX = *sx, SY = *sy;
  if (X < left) W -= left - X, SX += left - X, X = left;
  if (Y < top) H -= top - Y, SY += top - Y, Y = top;
  // A cut at the right or bottom shortens the rectangle and leaves the source start alone.
  if (X + W > static_cast<int64_t>(left) + width) W = static_cast<int64_t>(left) + width - X;
  if (Y + H > static_cast<int64_t>(top) + height) H = static_cast<int64_t>(top) + height - Y;
  // A rectangle wholly outside comes out negative here: x = 700 against a width of 640 gives 640 -
  // 700 = -60, which becomes 0.
  if (W < 0) W = 0;
  if (H < 0) H = 0;
  *x = static_cast<int>(X), *y = static_cast<int>(Y), *w = static_cast<int>(W), *h = static_cast<int>(H);
  *sx = static_cast<int>(SX), *sy = static_cast<int>(SY);
  return W > 0 && H > 0;
}

// Used for copies at equal scale, where one width and height serve both rectangles.
int ClipPictureRects(int* x, int* y, int* w, int* h, int* sx, int* sy, int dl, int dt, int dw, int dh, int sl, int st,
                     int sw, int sh) {
  // The second cut can only move the destination's left and top edges inward or shorten it, so
  // what the first cut achieved still holds. With sx = -3 it gives sx = 0, x + 3 and w - 3,
  // leaving the destination's right edge in place.
  if (!ClipImageRect(x, y, w, h, sx, sy, dl, dt, dw, dh)) return 0;
  // The source rectangle clipped the same way, the destination moving with it.
  return ClipImageRect(sx, sy, w, h, x, y, sl, st, sw, sh);
}

// Moves the corner toward or away from (cx, cy) and scales the size. With cx = 320, x = 300, w =
// 40 and 150 percent, x becomes 320 - 30 = 290 and w becomes 60. Position and size are truncated
// separately, so the far edge can be a pixel off the exactly scaled one.
void ScaleRectAbout(int cx, int cy, int* x, int* y, int* w, int* h, int percent) {
  *x = static_cast<int>(cx + static_cast<int64_t>(*x - cx) * percent / 100);
  *y = static_cast<int>(cy + static_cast<int64_t>(*y - cy) * percent / 100);
  *w = static_cast<int>(static_cast<int64_t>(*w) * percent / 100);
  *h = static_cast<int>(static_cast<int64_t>(*h) * percent / 100);
}

// Cuts x, y, w, h to the area and removes the same fraction from the source. With x = -10, w = 40,
// sw = 20 and left = 0, a quarter is cut: x = 0, w = 30, sx + 5, sw = 15. When the answer is 0 the
// caller's values are untouched, unlike in ClipImageRect.
int ClipScaledRect(int* x, int* y, int* w, int* h, int* sx, int* sy, int* sw, int* sh, int left, int top, int width,
                   int height) {
  const int64_t X = *x, Y = *y, W = *w, H = *h, SW = *sw, SH = *sh;
  const int64_t right = static_cast<int64_t>(left) + width, bottom = static_cast<int64_t>(top) + height;
  // Also keeps W and H from being 0 in the divisions below.
  if (W < 1 || H < 1 || SW < 1 || SH < 1) return 0;
  if (X >= right || Y >= bottom || X + W <= left || Y + H <= top) return 0;
  int64_t nx = X, ny = Y, nw = W, nh = H, nsx = *sx, nsy = *sy, nsw = SW, nsh = SH;
  if (X < left) {
    // The source share is truncated, so a fractional source pixel at the edge is kept rather than
    // lost. Shares are taken from the original W and SW, so the left cut does not distort the
    // right one.
    const int64_t c = left - X, k = SW * c / W;
    nsx += k, nsw -= k, nx = left, nw -= c;
  }
  if (X + W > right) {
    // Measured from the original right edge, which a cut at the left has not moved.
    const int64_t e = X + W - right;
    nsw -= SW * e / W, nw -= e;
  }
  if (Y < top) {
    const int64_t c = top - Y, k = SH * c / H;
    nsy += k, nsh -= k, ny = top, nh -= c;
  }
  if (Y + H > bottom) {
    const int64_t e = Y + H - bottom;
    nsh -= SH * e / H, nh -= e;
  }
  // Catches an inverted area: with left = 100, right = 50, X = 0 and W = 200 the two cuts take 100
  // and 150, leaving -50.
  if (nw < 1 || nh < 1 || nsw < 1 || nsh < 1) return 0;
  *x = static_cast<int>(nx), *y = static_cast<int>(ny), *w = static_cast<int>(nw), *h = static_cast<int>(nh);
  *sx = static_cast<int>(nsx), *sy = static_cast<int>(nsy), *sw = static_cast<int>(nsw), *sh = static_cast<int>(nsh);
  return 1;
}

// Worker for unscaled indexed sources: cuts the rectangles, tones the palette if needed, then lets
// blend pick the blitter. Records without pixels, or a source without a palette, draw nothing.
void DrawImageRgb(ImageRecord* dst, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h, BlitKey key,
                  int blend, int r, int g, int b, const Rect* clip) {
  if (!dst || !dst->pixels || !src || !src->pixels || !src->palette) return;
  // With no clip rectangle both pictures bound the copy here. With one, only the source is cut
  // here and the blitter receives the clip.
  if (!clip) {
    if (!ClipPictureRects(&x, &y, &w, &h, &sx, &sy, 0, 0, dst->width, dst->height, 0, 0, src->width, src->height))
      return;
    // Rounds the width down to a multiple of 4, so 30 draws 28 columns and 3 draws none. The
    // clipped path does not round here.
    w &= ~3;
    if (w == 0) return;
  } else if (!ClipImageRect(&sx, &sy, &w, &h, &x, &y, 0, 0, src->width, src->height)) {
    return;  // the blitter clips the destination; the source stays inside its picture
  }
  uint16_t* pixels = Pixels16(*dst);
  const uint8_t tr = static_cast<uint8_t>(r), tg = static_cast<uint8_t>(g), tb = static_cast<uint8_t>(b);
  // Blend 3 leaves early with the source's own palette and the red tone alone, so g and b have no
  // effect on it.
  if (blend == 3) {
    BlitIndexedAddToned(pixels, x, y, dst->width, dst->height, w, h, src->pixels, sx, sy, src->width, src->palette, tr,
                        key, clip);
    return;
  }
  uint16_t toned[256];
  const uint16_t* palette = src->palette;
  // The toned table lives on this stack frame, so it may be used only until the blit below
  // returns.
  if (!Neutral(tr, tg, tb)) {
    MakeTonedPalette5(toned, src->palette, tr, tg, tb);
    palette = toned;
  }
  switch (blend) {
    case 1:
      BlitIndexedHalf(pixels, x, y, dst->width, dst->height, w, h, src->pixels, sx, sy, src->width, palette, key, clip);
      break;
    case 2:
      BlitIndexedAdd(pixels, x, y, dst->width, dst->height, w, h, src->pixels, sx, sy, src->width, palette, key, clip);
      break;
    // Blend 0 and unlisted values alike end in the normal draw.
    default:
      BlitIndexed(pixels, x, y, dst->width, dst->height, w, h, src->pixels, sx, sy, src->width, palette, key, clip);
      break;
  }
}

// One tone for the three channels, so 128 takes the untoned path.
void DrawImage(ImageRecord* dst, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h, BlitKey key,
               int blend, int tone, const Rect* clip) {
  DrawImageRgb(dst, x, y, src, sx, sy, w, h, key, blend, tone, tone, tone, clip);
}

// The temporary record is enough because the worker uses it only during the call; a null screen is
// stopped by the worker's pixel check.
void DrawImageRgbToScreen(uint16_t* screen, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                          BlitKey key, int blend, int r, int g, int b, const Rect* clip) {
  ImageRecord dst = ScreenImage(screen);
  DrawImageRgb(&dst, x, y, src, sx, sy, w, h, key, blend, r, g, b, clip);
}

void DrawImageToScreen(uint16_t* screen, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                       BlitKey key, int blend, int tone, const Rect* clip) {
  DrawImageRgbToScreen(screen, x, y, src, sx, sy, w, h, key, blend, tone, tone, tone, clip);
}

// Worker for scaled indexed sources. Modes 0 and 1 go to blitters with a toned palette; modes 3
// and 4 walk the pixels here and add a palette already scaled to the source's share.
void DrawImageScaledRgb(ImageRecord* dst, int x, int y, int w, int h, const ImageRecord* src, int sx, int sy, int sw,
                        int sh, BlitKey key, int mode, int r, int g, int b, const Rect* clip) {
  if (!dst || !dst->pixels || !src || !src->pixels || !src->palette) return;
  // Unknown modes draw nothing, while DrawImageRgb treats unknown blends as normal. Number 2 has
  // no scaled form.
  if (mode == 2 || mode < 0 || mode > 4) return;
  // Clipping comes before the palette is built, so a draw that is wholly out of view costs little.
  if (!ClipScaledDraw(*dst, *src, &x, &y, &w, &h, &sx, &sy, &sw, &sh, clip)) return;
  const uint8_t tr = ToneByte(r), tg = ToneByte(g), tb = ToneByte(b);
  uint16_t* pixels = Pixels16(*dst);
  uint16_t toned[256];
  if (mode == 0 || mode == 1) {
    const uint16_t* palette = src->palette;
    if (!Neutral(tr, tg, tb)) {
      MakeTonedPalette(toned, src->palette, tr, tg, tb);
      palette = toned;
    }
    if (mode == 0)
      BlitIndexedScaled(pixels, x, y, dst->width, dst->height, w, h, src->pixels, sx, sy, sw, sh, src->width, palette,
                        key);
    else
      BlitIndexedScaledHalf(pixels, x, y, dst->width, dst->height, w, h, src->pixels, sx, sy, sw, sh, src->width,
                            palette, key);
    return;
  }
  // Modes 3 and 4 take the first tone, in steps of 4; a translucent draw never goes past 128.
  uint8_t t = static_cast<uint8_t>(tr & ~3);
  // Without the cap, 32 - t / 4 below would wrap as an unsigned number. Clearing the low two bits
  // beforehand makes t / 4 exact, so the palette and the destination use matching shares.
  if (mode == 4 && t > 128) t = 128;
  MakeTonedPalette(toned, src->palette, t, t, t);
  const bool keyed = key != kBlitOpaque;
  // The destination's share out of 32. Tone 64 gives t / 4 = 16 and keep = 16, half of each. Mode
  // 3 never reads it, so its wrapped value for tones above 128 does no harm.
  const uint32_t keep = 32u - t / 4u;
  WalkScaled(*dst, x, y, w, h, src->pixels, src->width, sx, sy, sw, sh, [&](uint16_t& d, uint8_t index) {
    // Transparency goes by palette index 0; the key's value matters only as opaque or not.
    if (keyed && index == 0) return;
    // Mode 3 keeps the destination whole and adds to it with no cap; mode 4 first shrinks it to
    // make room for the source's share.
    const uint32_t base = mode == 3 ? d : ScaleColorChannels(d, keep);
    d = static_cast<uint16_t>(base + toned[index]);
  });
}

void DrawImageScaled(ImageRecord* dst, int x, int y, int w, int h, const ImageRecord* src, int sx, int sy, int sw,
                     int sh, BlitKey key, int mode, int tone, const Rect* clip) {
  DrawImageScaledRgb(dst, x, y, w, h, src, sx, sy, sw, sh, key, mode, tone, tone, tone, clip);
}

void DrawImageScaledRgbToScreen(uint16_t* screen, int x, int y, int w, int h, const ImageRecord* src, int sx, int sy,
                                int sw, int sh, BlitKey key, int mode, int r, int g, int b, const Rect* clip) {
  ImageRecord dst = ScreenImage(screen);
  DrawImageScaledRgb(&dst, x, y, w, h, src, sx, sy, sw, sh, key, mode, r, g, b, clip);
}

void DrawImageScaledToScreen(uint16_t* screen, int x, int y, int w, int h, const ImageRecord* src, int sx, int sy,
                             int sw, int sh, BlitKey key, int mode, int tone, const Rect* clip) {
  DrawImageScaledRgbToScreen(screen, x, y, w, h, src, sx, sy, sw, sh, key, mode, tone, tone, tone, clip);
}

// Worker for translucent indexed draws. It applies the tone and then the source's share to the
// palette, so the pixel loop needs one lookup, one scaling and one addition.
void DrawImageAlphaRgb(ImageRecord* dst, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                       BlitKey key, int level, int r, int g, int b) {
  if (!dst || !dst->pixels || !src || !src->pixels || !src->palette) return;
  if (!ClipPictureRects(&x, &y, &w, &h, &sx, &sy, 0, 0, dst->width, dst->height, 0, 0, src->width, src->height)) return;
  w &= ~3;
  if (w == 0) return;
  // The rectangles are already cut and the width rounded, so the second clipping in DrawImageRgb
  // changes nothing.
  if (level < 1) {
    DrawImageRgb(dst, x, y, src, sx, sy, w, h, key, 0, r, g, b, nullptr);
    return;
  }
  // At 32 the source's share is 0, and beyond it the share computed below would be negative.
  if (level >= 32) return;
  const uint8_t tr = static_cast<uint8_t>(r), tg = static_cast<uint8_t>(g), tb = static_cast<uint8_t>(b);
  uint16_t toned[256], faded[256];
  const uint16_t* palette = src->palette;
  if (!Neutral(tr, tg, tb)) {
    MakeTonedPalette(toned, src->palette, tr, tg, tb);
    palette = toned;
  }
  // The share written as a tone, where 128 is the whole: level 8 gives 24 * 4 = 96, three quarters
  // of the source, beside 8 / 32 of the destination.
  const uint8_t share = static_cast<uint8_t>((32 - level) * 4);
  MakeTonedPalette(faded, palette, share, share, share);
  const bool keyed = key != kBlitOpaque;
  uint16_t* d = Pixels16(*dst) + static_cast<std::ptrdiff_t>(y) * dst->width + x;
  const uint8_t* s = src->pixels + static_cast<std::ptrdiff_t>(sy) * src->width + sx;
  // Both pointers move by their own picture's width, not by w, to reach the same column one row
  // down.
  for (int row = 0; row < h; ++row, d += dst->width, s += src->width)
    for (int col = 0; col < w; ++col) {
      const uint8_t index = s[col];
      if (keyed && index == 0) continue;
      d[col] = static_cast<uint16_t>(ScaleColorChannels(d[col], static_cast<uint32_t>(level)) + faded[index]);
    }
}

void DrawImageAlpha(ImageRecord* dst, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h, BlitKey key,
                    int level) {
  DrawImageAlphaRgb(dst, x, y, src, sx, sy, w, h, key, level, 128, 128, 128);
}

void DrawImageAlphaRgbToScreen(uint16_t* screen, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                               BlitKey key, int level, int r, int g, int b) {
  ImageRecord dst = ScreenImage(screen);
  DrawImageAlphaRgb(&dst, x, y, src, sx, sy, w, h, key, level, r, g, b);
}

void DrawImageAlphaToScreen(uint16_t* screen, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                            BlitKey key, int level) {
  DrawImageAlphaRgbToScreen(screen, x, y, src, sx, sy, w, h, key, level, 128, 128, 128);
}

// Worker for 16-bit sources, which have no palette to tone. The order of the tests matters: blend
// 3 first, then the neutral blitters, then grey tones, and last three different tones through
// ToneRegion.
void DrawImage16Rgb(ImageRecord* dst, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h, BlitKey key,
                    int blend, int r, int g, int b, const Rect* clip) {
  if (!dst || !dst->pixels || !src || !src->pixels) return;
  // The clip is already part of this area, so the pixel walks below are given no clip of their
  // own.
  const Rect area = PictureArea(*dst, clip);
  if (!ClipPictureRects(&x, &y, &w, &h, &sx, &sy, area.left, area.top, area.right - area.left, area.bottom - area.top,
                        0, 0, src->width, src->height))
    return;
  const uint8_t tr = static_cast<uint8_t>(r), tg = static_cast<uint8_t>(g), tb = static_cast<uint8_t>(b);
  uint16_t* pixels = Pixels16(*dst);
  const uint16_t* source = Pixels16(*src);
  if (blend == 3) {
    // Red alone sets the strength: tone 64 gives level 16, adding half of the source.
    const uint32_t level = tr / 4u;
    Walk16(pixels, x, y, dst->width, dst->height, w, h, source, sx, sy, src->width, nullptr,
           [=](uint16_t& d, uint16_t s) {
             // The key is a colour here, compared with the source pixel itself; the opaque value
             // turns the comparison off.
             if (key == kBlitOpaque || s != key) d = static_cast<uint16_t>(d + ScaleColorChannels(s, level));
           });
    return;
  }
  // Blends 1 and 2 are read only for a neutral tone. With another tone, blends other than 3 give a
  // toned keyed copy.
  if (Neutral(tr, tg, tb)) {
    switch (blend) {
      case 0:
        Blit16Keyed(pixels, x, y, dst->width, dst->height, w, h, source, sx, sy, src->width, key);
        break;
      case 1:
        Blit16Half(pixels, x, y, dst->width, dst->height, w, h, source, sx, sy, src->width, key);
        break;
      case 2:
        Blit16HalfAll(pixels, x, y, dst->width, dst->height, w, h, source, sx, sy, src->width, 0, key);
        break;
      // A neutral draw with an unknown blend leaves the destination as it was.
      default:
        break;
    }
    return;
  }
  // Equal tones share one level: up to 32 darkens, above it brightens. Tone 64 gives 16, half
  // brightness; tone 192 gives 48, halfway to white.
  if (tr == tg && tg == tb) {
    const uint32_t level = tr / 4u;
    Walk16(pixels, x, y, dst->width, dst->height, w, h, source, sx, sy, src->width, nullptr,
           [=](uint16_t& d, uint16_t s) {
             if (key == kBlitOpaque || s != key)
               d = level <= 32 ? ScaleColorChannels(s, level) : BrightenChannels(s, level);
           });
    return;
  }
  ToneRegionParams params{};
  params.dst = pixels;
  // The casts to 16 bits rely on the clipping above, which leaves the coordinates non-negative and
  // inside the pictures.
  params.dx = static_cast<uint16_t>(x), params.dy = static_cast<uint16_t>(y);
  params.pitch = static_cast<uint16_t>(dst->width), params.height = static_cast<uint16_t>(dst->height);
  params.w = params.w2 = static_cast<uint16_t>(w), params.h = params.h2 = static_cast<uint16_t>(h);
  params.src = source;
  params.sx = static_cast<uint16_t>(sx), params.sy = static_cast<uint16_t>(sy);
  params.spitch = static_cast<uint16_t>(src->width), params.sheight = static_cast<uint16_t>(src->height);
  params.r = tr, params.g = tg, params.b = tb;
  params.key = key;
  params.clip = clip;
  ToneRegion(&params);
}

void DrawImage16(ImageRecord* dst, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h, BlitKey key,
                 int blend, int tone, const Rect* clip) {
  DrawImage16Rgb(dst, x, y, src, sx, sy, w, h, key, blend, tone, tone, tone, clip);
}

void DrawImage16RgbToScreen(uint16_t* screen, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                            BlitKey key, int blend, int r, int g, int b, const Rect* clip) {
  ImageRecord dst = ScreenImage(screen);
  DrawImage16Rgb(&dst, x, y, src, sx, sy, w, h, key, blend, r, g, b, clip);
}

void DrawImage16ToScreen(uint16_t* screen, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                         BlitKey key, int blend, int tone, const Rect* clip) {
  DrawImage16RgbToScreen(screen, x, y, src, sx, sy, w, h, key, blend, tone, tone, tone, clip);
}

// Worker for scaled 16-bit sources. Mode 0 is a keyed copy that ignores the tone; mode 3 adds the
// source scaled by it.
void DrawImage16Scaled(ImageRecord* dst, int x, int y, int w, int h, const ImageRecord* src, int sx, int sy, int sw,
                       int sh, BlitKey key, int mode, int tone, const Rect* clip) {
  if (!dst || !dst->pixels || !src || !src->pixels) return;
  if (mode != 0 && mode != 3) return;
  if (!ClipScaledDraw(*dst, *src, &x, &y, &w, &h, &sx, &sy, &sw, &sh, clip)) return;
  if (mode == 0) {
    Blit16Scaled(Pixels16(*dst), x, y, dst->width, dst->height, w, h, Pixels16(*src), sx, sy, src->width, 0, sw, sh,
                 key);
    return;
  }
  // Capped before dividing, so a tone of 300 gives level 63.
  const uint32_t level = ToneByte(tone) / 4u;
  WalkScaled(*dst, x, y, w, h, Pixels16(*src), src->width, sx, sy, sw, sh, [&](uint16_t& d, uint16_t s) {
    if (key == kBlitOpaque || s != key) d = static_cast<uint16_t>(d + ScaleColorChannels(s, level));
  });
}

void DrawImage16ScaledToScreen(uint16_t* screen, int x, int y, int w, int h, const ImageRecord* src, int sx, int sy,
                               int sw, int sh, BlitKey key, int mode, int tone, const Rect* clip) {
  ImageRecord dst = ScreenImage(screen);
  DrawImage16Scaled(&dst, x, y, w, h, src, sx, sy, sw, sh, key, mode, tone, clip);
}

// The source rectangle is cut to the 640x480 screen on the way through DrawImage16.
void DrawScreenToImage16(ImageRecord* dst, int x, int y, const uint16_t* screen, int sx, int sy, int w, int h,
                         BlitKey key, int blend, int tone, const Rect* clip) {
  if (!screen) return;
  const ImageRecord src = ScreenImage(screen);
  DrawImage16(dst, x, y, &src, sx, sy, w, h, key, blend, tone, clip);
}

// Does no clipping: the three rectangles must lie inside their buffers, and the pitches count
// pixels. Both sources are read before a pixel is written, so dst may be one of them at the same
// position and pitch. At level 8, a counts 24 / 32 and b 8 / 32.
void MixImages16(uint16_t* dst, int x, int y, int pitch, int w, int h, const uint16_t* a, int ax, int ay, int apitch,
                 const uint16_t* b, int bx, int by, int bpitch, int level) {
  if (!dst || !a || !b) return;
  // Keeps 32 - l from wrapping below zero.
  const uint32_t l = static_cast<uint32_t>(std::clamp(level, 0, 32));
  for (int row = 0; row < h; ++row) {
    uint16_t* d = dst + static_cast<std::ptrdiff_t>(y + row) * pitch + x;
    const uint16_t* pa = a + static_cast<std::ptrdiff_t>(ay + row) * apitch + ax;
    const uint16_t* pb = b + static_cast<std::ptrdiff_t>(by + row) * bpitch + bx;
    for (int col = 0; col < w; ++col)
      d[col] = static_cast<uint16_t>(ScaleColorChannels(pa[col], 32 - l) + ScaleColorChannels(pb[col], l));
  }
}

// Mode 0 only switches the shake off; the offsets keep their last values until the next
// UpdateQuake clears them. Other modes restart the wave from its first step.
void StartQuake(int mode, int wave, int speed, int amplitude) {
  QuakeState.mode = static_cast<int16_t>(mode);
  if (mode == 0) return;
  if (wave < 0 || wave > 2) {
    ErrorPrint("지진 파형 번호가 잘못되었습니다: %d\n", wave);
    wave = 0;
  }
  QuakeState.phase = 0;
  QuakeState.wave = static_cast<int16_t>(wave);
  // A speed of at least 1 keeps the phase moving, without which the decaying wave would never
  // reach its end. The upper bound is what int16_t holds.
  QuakeState.speed = static_cast<int16_t>(std::clamp(speed, 1, 32767));
  QuakeState.amplitude = static_cast<int16_t>(amplitude);
}

// Takes the offsets from the current phase and advances it afterwards, so the first call after
// StartQuake gives 0. With wave 0, amplitude 200 and phase 4 the offset is 15 * 200 / 100 = 30.
int UpdateQuake() {
  QuakeRecord& q = QuakeState;
  // Ends the decaying wave before the offsets are worked out, so the same call already gives 0 and
  // answers mode 0.
  if (q.wave == 2 && q.phase >= 32) q.mode = 0, q.phase = 0;
  const int16_t* wave = QuakeWaves[q.wave >= 0 && q.wave <= 2 ? q.wave : 0];
  // Waves 0 and 1 let the phase grow without a reset. The mask keeps the index in 0..31 even after
  // it wraps negative, and 65536 is a multiple of 32, so the wave continues unbroken.
  const int i = q.phase & 31;
  int ox = 0, oy = 0;
  switch (q.mode) {
    case 1:
      ox = wave[i] * q.amplitude / 100;
      break;
    case 2:
      oy = wave[i] * q.amplitude / 100;
      break;
    case 3:
      // Dividing by 200 makes the sideways part half as strong: at amplitude 100 it peaks at 7
      // against 15 vertically.
      ox = QuakeTrapezoid[i] * q.amplitude / 200;
      oy = wave[i] * q.amplitude / 100;
      break;
    default:
      break;
  }
  q.offsetX = static_cast<int16_t>(ox);
  q.offsetY = static_cast<int16_t>(oy);
  q.phase = static_cast<int16_t>(q.phase + q.speed);
  return q.mode;
}

}  // namespace kt
