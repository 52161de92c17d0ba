// Clips, tone arithmetic, the angle table, the 8-bit keyed copy and the lines.
#include "engine/blit.h"

#include <algorithm>
#include <cstring>

#include "engine/utils.h"

namespace kt {

// Cuts copy, stretch and line coordinates down to what can be drawn, then writes lines and keyed
// 8-bit copies into memory and does the colour arithmetic for tones. The clips take pointers to
// the caller's numbers, work on 64-bit copies and write back only when something is left,
// answering 1 for that and 0 for nothing to draw. The checked variants first trim to the source
// image and then to the destination. Lines go through ClipLine before any pixel is touched.
// SoftClipRect is shared state: SetClipRect replaces it and the scaled clips read it, while the
// plain copies and lines take their bounds as arguments.
Rect SoftClipRect = {0, 0, 640, 480};

// A full turn is 256 steps and the amplitude is 4096. The 64 entries past the turn repeat its
// first quarter, so a cosine can be read as SineTable[a + 64] for a in 0..255 without wrapping: a
// = 0 gives entry 64, which is 4096.
const int16_t SineTable[320] = {
    0,     100,   200,   301,   401,   501,   601,   700,   799,   897,   995,   1092,  1189,  1284,  1379,  1474,
    1567,  1659,  1751,  1841,  1930,  2018,  2105,  2191,  2275,  2358,  2439,  2519,  2598,  2675,  2750,  2824,
    2896,  2966,  3034,  3101,  3166,  3229,  3289,  3348,  3405,  3460,  3513,  3563,  3612,  3658,  3702,  3744,
    3784,  3821,  3856,  3889,  3919,  3947,  3973,  3996,  4017,  4035,  4051,  4065,  4076,  4084,  4091,  4094,
    4096,  4094,  4091,  4084,  4076,  4065,  4051,  4035,  4017,  3996,  3973,  3947,  3919,  3889,  3856,  3821,
    3784,  3744,  3702,  3658,  3612,  3563,  3513,  3460,  3405,  3348,  3289,  3229,  3166,  3101,  3034,  2966,
    2896,  2824,  2750,  2675,  2598,  2519,  2439,  2358,  2275,  2191,  2105,  2018,  1930,  1841,  1751,  1659,
    1567,  1474,  1379,  1284,  1189,  1092,  995,   897,   799,   700,   601,   501,   401,   301,   200,   100,
    0,     -100,  -200,  -301,  -401,  -501,  -601,  -700,  -799,  -897,  -995,  -1092, -1189, -1284, -1379, -1474,
    -1567, -1659, -1751, -1841, -1930, -2018, -2105, -2191, -2275, -2358, -2439, -2519, -2598, -2675, -2750, -2824,
    -2896, -2966, -3034, -3101, -3166, -3229, -3289, -3348, -3405, -3460, -3513, -3563, -3612, -3658, -3702, -3744,
    -3784, -3821, -3856, -3889, -3919, -3947, -3973, -3996, -4017, -4035, -4051, -4065, -4076, -4084, -4091, -4094,
    -4096, -4094, -4091, -4084, -4076, -4065, -4051, -4035, -4017, -3996, -3973, -3947, -3919, -3889, -3856, -3821,
    -3784, -3744, -3702, -3658, -3612, -3563, -3513, -3460, -3405, -3348, -3289, -3229, -3166, -3101, -3034, -2966,
    -2896, -2824, -2750, -2675, -2598, -2519, -2439, -2358, -2275, -2191, -2105, -2018, -1930, -1841, -1751, -1659,
    -1567, -1474, -1379, -1284, -1189, -1092, -995,  -897,  -799,  -700,  -601,  -501,  -401,  -301,  -200,  -100,
    0,     100,   200,   301,   401,   501,   601,   700,   799,   897,   995,   1092,  1189,  1284,  1379,  1474,
    1567,  1659,  1751,  1841,  1930,  2018,  2105,  2191,  2275,  2358,  2439,  2519,  2598,  2675,  2750,  2824,
    2896,  2966,  3034,  3101,  3166,  3229,  3289,  3348,  3405,  3460,  3513,  3563,  3612,  3658,  3702,  3744,
    3784,  3821,  3856,  3889,  3919,  3947,  3973,  3996,  4017,  4035,  4051,  4065,  4076,  4084,  4091,  4094,
};

namespace {

using i64 = int64_t;

// Narrows the 64-bit results back to int. An empty size is refused before the first write, so on 0
// the caller's values stay as they were.
int Store(int* dx, int* dy, int* w, int* h, int* sx, int* sy, i64 DX, i64 DY, i64 W, i64 H, i64 SX, i64 SY) {
  if (W < 1 || H < 1) return 0;
  *dx = static_cast<int>(DX), *dy = static_cast<int>(DY), *w = static_cast<int>(W), *h = static_cast<int>(H);
  *sx = static_cast<int>(SX), *sy = static_cast<int>(SY);
  return 1;
}

// The flipped clips: which side moves the source origin depends on the reading direction.
int ClipFlipped(bool mirror, bool upsideDown, int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top,
                int right, int bottom) {
  // The right and bottom edges are also capped at 640 and 480 here, which ClipBlt does not do.
  const i64 R = std::min(right, 640), B = std::min(bottom, 480);
  i64 DX = *dx, DY = *dy, W = *w, H = *h, SX = *sx, SY = *sy;
  if (DX + W < left || DX >= R || DY + H < top || DY >= B) return 0;
  // A mirrored row shows the source's right end at the left of the destination, so a cut on the
  // left only shortens it. With dx = -10, w = 32, sx = 0 and left = 0, w becomes 22 and dx 0; sx
  // stays 0 when mirrored and becomes 10 when not.
  if (DX < left) {
    W -= left - DX;
    if (!mirror) SX += left - DX;
    DX = left;
  }
  if (DY < top) {
    H -= top - DY;
    if (!upsideDown) SY += top - DY;
    DY = top;
  }
  // The opposite case: what hangs over on the right is the source's left end in a mirrored row, so
  // sx moves past it.
  if (DX + W > R) {
    i64 e = DX + W - R;
    if (mirror) SX += e;
    W -= e;
  }
  if (DY + H > B) {
    i64 e = DY + H - B;
    if (upsideDown) SY += e;
    H -= e;
  }
  return Store(dx, dy, w, h, sx, sy, DX, DY, W, H, SX, SY);
}

// One axis of a scaled clip: s, sn the source origin and size, d, dn the destination's.
bool ClipScaledAxis(i64 lo, i64 hi, i64* s, i64* sn, i64* d, i64* dn) {
  // Both cuts are computed from the sizes and position on entry, so the left cut does not disturb
  // the right one. Source 0 size 64 on destination -32 size 128, clipped to 0..64: the left cut of
  // 32 takes 16 source pixels, the right cut of 32 takes 16 more, leaving source 16 size 32 on
  // destination 0 size 64.
  const i64 S = *sn, D = *dn, d0 = *d;
  if (d0 < lo) {
    i64 cut = lo - d0, k = S * cut / D;
    *s += k;
    *sn -= k;
    *d = lo;
    *dn -= cut;
  }
  if (d0 + D > hi) {
    i64 e = d0 + D - hi;
    *sn -= S * e / D;
    *dn -= e;
  }
  // Division rounds the source cut down, but either size can still reach zero, for instance when
  // the destination only touches the edge.
  return *sn > 0 && *dn > 0;
}

// Channel layout of the lines and gradients.
struct Channels {
  int r, g, b;
};

// Red is shifted down without a mask and blue is masked without a shift, so this relies on red
// being the topmost channel and blue the lowest.
Channels Split(uint32_t p) {
  const PixelFormatRecord& f = PixelFormat;
  return {static_cast<int>(p >> f.redShift), static_cast<int>((p & f.greenMask) >> f.greenShift),
          static_cast<int>(p & f.blueMask)};
}

// Nothing is masked here: a channel beyond its range would run into its neighbour, so callers
// limit the values first.
uint16_t Pack(Channels c) {
  const PixelFormatRecord& f = PixelFormat;
  return static_cast<uint16_t>(c.r << f.redShift | c.g << f.greenShift | c.b);
}

// Walks a clipped line from (x2, y2) toward (x1, y1), max(|dx|, |dy|) pixels.
template <typename Plot>
void WalkLine(int x1, int y1, int x2, int y2, Plot plot) {
  // The longer axis advances on each pixel and e collects the shorter one, stepping it when a
  // whole unit is reached. From (0, 0) toward (4, 2) this plots (0, 0), (1, 0), (2, 1), (3, 1).
  // The end point (x1, y1) itself is not plotted, and a line of zero length plots nothing.
  int dx = x1 - x2, dy = y1 - y2;
  int stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
  int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  int x = x2, y = y2, e = 0;
  if (ax < ay) {
    for (int n = 0; n < ay; ++n) {
      plot(x, y, n);
      y += stepY;
      e += ax;
      if (e >= ay) x += stepX, e -= ay;
    }
  } else {
    for (int n = 0; n < ax; ++n) {
      plot(x, y, n);
      x += stepX;
      e += ay;
      if (e >= ax) y += stepY, e -= ax;
    }
  }
}

template <typename Op>
void DrawLineWith(uint16_t* dst, int x1, int y1, int x2, int y2, int pitch, int height, Op op) {
  // The pitch counts pixels and doubles as the width of the clip, so a line cannot run over into
  // the next row.
  if (!ClipLine(&x1, &y1, &x2, &y2, 0, 0, pitch, height)) return;
  WalkLine(x1, y1, x2, y2, [&](int x, int y, int) { op(dst[static_cast<i64>(y) * pitch + x]); });
}

}  // namespace

int ClipBlt(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top, int right, int bottom) {
  i64 DX = *dx, DY = *dy, W = *w, H = *h, SX = *sx, SY = *sy;
  if (DX + W < left || DX >= right || DY + H < top || DY >= bottom) return 0;
  // DX has to change last, because the cut is measured from its old value; the same goes for DY
  // below.
  if (DX < left) W -= left - DX, SX += left - DX, DX = left;
  if (DY < top) H -= top - DY, SY += top - DY, DY = top;
  if (DX + W > right) W = right - DX;
  if (DY + H > bottom) H = bottom - DY;
  return Store(dx, dy, w, h, sx, sy, DX, DY, W, H, SX, SY);
}

int ClipBltFlipH(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top, int right, int bottom) {
  return ClipFlipped(true, false, dx, dy, w, h, sx, sy, left, top, right, bottom);
}

int ClipBltFlipV(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top, int right, int bottom) {
  return ClipFlipped(false, true, dx, dy, w, h, sx, sy, left, top, right, bottom);
}

int ClipBltFlipHV(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top, int right, int bottom) {
  return ClipFlipped(true, true, dx, dy, w, h, sx, sy, left, top, right, bottom);
}

int ClipScaledTo(const Rect& rect, int* sx, int* sy, int* sw, int* sh, int* dx, int* dy, int* dw, int* dh) {
  i64 SX = *sx, SY = *sy, SW = *sw, SH = *sh, DX = *dx, DY = *dy, DW = *dw, DH = *dh;
  // Besides skipping what lies outside, this keeps a destination size of zero away from the
  // division in ClipScaledAxis: such a rectangle either returns here or needs no cut.
  if (DX > rect.right || DY > rect.bottom || DX + DW < rect.left || DY + DH < rect.top) return 0;
  if (!ClipScaledAxis(rect.left, rect.right, &SX, &SW, &DX, &DW)) return 0;
  if (!ClipScaledAxis(rect.top, rect.bottom, &SY, &SH, &DY, &DH)) return 0;
  *sx = static_cast<int>(SX), *sy = static_cast<int>(SY), *sw = static_cast<int>(SW), *sh = static_cast<int>(SH);
  *dx = static_cast<int>(DX), *dy = static_cast<int>(DY), *dw = static_cast<int>(DW), *dh = static_cast<int>(DH);
  return 1;
}

int ClipScaledBlt(int* sx, int* sy, int* sw, int* sh, int* dx, int* dy, int* dw, int* dh) {
  return ClipScaledTo(SoftClipRect, sx, sy, sw, sh, dx, dy, dw, dh);
}

int ClipScaledChecked(int* sx, int* sy, int* sw, int* sh, int* dx, int* dy, int* dw, int* dh, int spitch, int pitch,
                      int height) {
  // Everything up to the final assignment works on copies, so a refusal at any stage leaves the
  // caller's rectangle unchanged.
  i64 SX = *sx, SY = *sy, SW = *sw, SH = *sh, DX = *dx, DY = *dy, DW = *dw, DH = *dh;
  if (SW < 1 || SH < 1 || DW < 1 || DH < 1) return 0;
  // The source's own edges, as a clip in source space with the destination cut in proportion.
  if (!ClipScaledAxis(0, spitch, &DX, &DW, &SX, &SW)) return 0;
  // Only the top is trimmed: passing SY + SH as the upper bound makes the far cut do nothing. No
  // source height is passed in, so the caller must make sure the last source row exists.
  if (SY < 0 && !ClipScaledAxis(0, SY + SH, &DY, &DH, &SY, &SH)) return 0;
  // Keeps the destination position within the range of int before the narrowing below.
  if (DX < -(i64{1} << 30) || DX > (i64{1} << 30) || DY < -(i64{1} << 30) || DY > (i64{1} << 30)) return 0;
  int nsx = static_cast<int>(SX), nsy = static_cast<int>(SY), nsw = static_cast<int>(SW), nsh = static_cast<int>(SH);
  int ndx = static_cast<int>(DX), ndy = static_cast<int>(DY), ndw = static_cast<int>(DW), ndh = static_cast<int>(DH);
  Rect within = SoftClipRect;
  // SoftClipRect may reach outside this buffer, so it is intersected with the buffer's own bounds
  // before it is used.
  within.left = std::max(within.left, 0), within.top = std::max(within.top, 0);
  within.right = std::min(within.right, pitch), within.bottom = std::min(within.bottom, height);
  if (within.right <= within.left || within.bottom <= within.top) return 0;
  if (!ClipScaledTo(within, &nsx, &nsy, &nsw, &nsh, &ndx, &ndy, &ndw, &ndh)) return 0;
  *sx = nsx, *sy = nsy, *sw = nsw, *sh = nsh, *dx = ndx, *dy = ndy, *dw = ndw, *dh = ndh;
  return 1;
}

int ClipLine(int* x1, int* y1, int* x2, int* y2, int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return 0;
  i64 X1 = *x1, Y1 = *y1, X2 = *x2, Y2 = *y2;
  // right and bottom are exclusive, while a line's end points are pixels that get compared and
  // clamped, hence the last valid column and row.
  const i64 lastX = i64{right} - 1, lastY = i64{bottom} - 1;
  if ((X1 < left && X2 < left) || (X1 > lastX && X2 > lastX) || (Y1 < top && Y2 < top) || (Y1 > lastY && Y2 > lastY))
    return 0;
  auto inside = [&](i64 x, i64 y) { return x >= left && x <= lastX && y >= top && y <= lastY; };
  // Upright and level lines are clamped directly. A level line would otherwise divide by zero in
  // the slope, and the test above has already dropped those lying wholly outside.
  if (X1 == X2) {
    Y1 = std::clamp<i64>(Y1, top, lastY), Y2 = std::clamp<i64>(Y2, top, lastY);
  } else if (Y1 == Y2) {
    X1 = std::clamp<i64>(X1, left, lastX), X2 = std::clamp<i64>(X2, left, lastX);
  } else if (!inside(X1, Y1) || !inside(X2, Y2)) {
    // Columns per row in 1/256 units. Less than one column in 256 rows rounds to 0, as 1 column
    // over 300 rows does; toColumn could not divide by that, so the line is reported and not
    // drawn.
    const i64 s = (X1 - X2) * 256 / (Y1 - Y2);
    if (s == 0) {
      ErrorPrint("０나눗셈\n");
      return 0;
    }
    // Slides a point along the line to the nearest column edge. For (-10, 0) to (30, 20) the slope
    // is 512, so the first point moves 10 columns and 10 * 256 / 512 = 5 rows, to (0, 5). y is
    // changed first because it needs the old x.
    auto toColumn = [&](i64* x, i64* y) {
      i64 edge = *x < left ? left : *x > lastX ? lastX : *x;
      if (edge != *x) *y += (edge - *x) * 256 / s, *x = edge;
    };
    auto toRow = [&](i64* x, i64* y) {
      i64 edge = *y < top ? top : *y > lastY ? lastY : *y;
      if (edge != *y) *x += (edge - *y) * s / 256, *y = edge;
    };
    // Columns go first, then rows work on the moved points. The row step may push x out again,
    // which is why both points are tested once more.
    toColumn(&X1, &Y1), toColumn(&X2, &Y2);
    toRow(&X1, &Y1), toRow(&X2, &Y2);
    // A line that passes beside a corner ends up outside: nothing of it is drawn.
    if (!inside(X1, Y1) || !inside(X2, Y2)) return 0;
  }
  *x1 = static_cast<int>(X1), *y1 = static_cast<int>(Y1), *x2 = static_cast<int>(X2), *y2 = static_cast<int>(Y2);
  return 1;
}

// Takes a position and size but stores edges, with right and bottom exclusive. Nothing is limited
// to a buffer here.
void SetClipRect(int x, int y, int w, int h) { SoftClipRect = {x, y, x + w, y + h}; }

void MakeTonedPalette(uint16_t* dst, const uint16_t* src, uint8_t r, uint8_t g, uint8_t b) {
  const PixelFormatRecord& f = PixelFormat;
  for (int i = 0; i < 256; ++i) {
    // Each entry is read in full before its result is stored, so dst and src may be the same
    // palette. The five-bit channels are widened to eight for the tone, then cut to the depth of
    // the display format; green uses greenLoss because its depth follows that format.
    const Channels5 c = SplitChannels5(src[i]);
    const int red = ToneChannel8(c.r << 3, r), green = ToneChannel8(c.g << 3, g), blue = ToneChannel8(c.b << 3, b);
    dst[i] = static_cast<uint16_t>((red >> 3) << f.redShift | (green >> f.greenLoss) << f.greenShift | blue >> 3);
  }
}

void MakeTonedPalette2(uint16_t* dst, const uint16_t* src, uint8_t r, uint8_t g, uint8_t b) {
  MakeTonedPalette(dst, src, r, g, b);
}

namespace {

// A factor of 128 leaves the channel alone, lower ones darken toward 0 and higher ones brighten
// toward 31. For v = 16, f = 64 gives 8, f = 192 gives 23 and f = 255 gives 31; subtracting 127
// rather than 128 is what lets 255 reach the full 31.
int ToneChannel5(int v, int f) { return f <= 128 ? (v * f) >> 7 : v + (((31 - v) * (f - 127)) >> 7); }

// A colour's five-bit channels, toned.
Channels5 ToneChannels5(uint16_t colour, uint8_t r, uint8_t g, uint8_t b) {
  const Channels5 c = SplitChannels5(colour);
  return {ToneChannel5(c.r, r), ToneChannel5(c.g, g), ToneChannel5(c.b, b)};
}

}  // namespace

void ToneColor(uint16_t* out, uint16_t colour, uint8_t r, uint8_t g, uint8_t b) {
  const Channels5 c = ToneChannels5(colour, r, g, b);
  *out = PackChannels5(c.r, c.g, c.b);
}

void ToneColorToRgb(uint8_t* out, uint16_t colour, uint8_t r, uint8_t g, uint8_t b) {
  const Channels5 c = ToneChannels5(colour, r, g, b);
  // The three bytes are stored blue first and red last, despite the function's name.
  out[0] = static_cast<uint8_t>(c.b << PixelFormat.blueLoss);
  out[1] = static_cast<uint8_t>(c.g << 3);
  out[2] = static_cast<uint8_t>(c.r << PixelFormat.redLoss);
}

// Scales each channel in place by level / 32, so 32 keeps the colour and a blue of 20 at level 16
// becomes 10. The mask drops fraction bits that fall into the channel below; above 32 a channel
// that overflows loses its top bits instead of stopping at the maximum.
uint16_t ScaleColorChannels(uint32_t colour, uint32_t level) {
  uint32_t out = 0;
  for (uint32_t m : {uint32_t{PixelFormat.redMask}, uint32_t{PixelFormat.greenMask}, uint32_t{PixelFormat.blueMask}})
    out |= (((colour & m) * level) >> 5) & m;
  return static_cast<uint16_t>(out);
}

// A null clip means the whole buffer. The result may be empty or inverted when the clip lies
// outside, so callers have to test it.
Rect BlitClipRect(const Rect* clip, int pitch, int height) {
  Rect r = {0, 0, pitch, height};
  if (clip) {
    r.left = std::max(clip->left, 0), r.top = std::max(clip->top, 0);
    r.right = std::min(clip->right, pitch), r.bottom = std::min(clip->bottom, height);
  }
  return r;
}

int ClipBltChecked(int flip, int* dx, int* dy, int* w, int* h, int* sx, int* sy, int spitch, int pitch, int height,
                   const Rect* clip) {
  i64 DX = *dx, DY = *dy, W = *w, H = *h, SX = *sx, SY = *sy;
  const bool mirror = flip & kFlipH, upsideDown = flip & kFlipV;
  // Source columns left of the image are dropped, and the destination moves with them unless
  // mirrored. With sx = -4, w = 20 and dx = 100, w becomes 16 and dx 104; mirrored, the missing
  // columns were at the right end, so dx stays 100.
  if (SX < 0) {
    W += SX;
    if (!mirror) DX -= SX;
    SX = 0;
  }
  if (SX + W > spitch) {
    i64 e = SX + W - spitch;
    W -= e;
    if (mirror) DX += e;
  }
  // Only rows above the image can be cut, since the source's height is not known here; the caller
  // answers for sy + h.
  if (SY < 0) {
    H += SY;
    if (!upsideDown) DY -= SY;
    SY = 0;
  }
  constexpr i64 kFar = i64{1} << 30;
  // The limit on the position makes the conversions to int below exact.
  if (W < 1 || H < 1 || DX < -kFar || DX > kFar || DY < -kFar || DY > kFar) return 0;
  const Rect r = BlitClipRect(clip, pitch, height);
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  int ndx = static_cast<int>(DX), ndy = static_cast<int>(DY), nw = static_cast<int>(W), nh = static_cast<int>(H);
  int nsx = static_cast<int>(SX), nsy = static_cast<int>(SY);
  int ok = 0;
  switch (flip) {
    case kFlipNone:
      ok = ClipBlt(&ndx, &ndy, &nw, &nh, &nsx, &nsy, r.left, r.top, r.right, r.bottom);
      break;
    case kFlipH:
      ok = ClipBltFlipH(&ndx, &ndy, &nw, &nh, &nsx, &nsy, r.left, r.top, r.right, r.bottom);
      break;
    case kFlipV:
      ok = ClipBltFlipV(&ndx, &ndy, &nw, &nh, &nsx, &nsy, r.left, r.top, r.right, r.bottom);
      break;
    default:
      ok = ClipBltFlipHV(&ndx, &ndy, &nw, &nh, &nsx, &nsy, r.left, r.top, r.right, r.bottom);
      break;
  }
  if (!ok) return 0;
  *dx = ndx, *dy = ndy, *w = nw, *h = nh, *sx = nsx, *sy = nsy;
  return 1;
}

int ClipSecondSource(int dxBefore, int dyBefore, int* dx, int* dy, int* w, int* h, int* sx, int* sy, int* tx, int* ty,
                     int tpitch) {
  // The first clip has moved dx and dy, so the second source moves by the same distance: dx going
  // from -10 to 0 takes tx from 5 to 15.
  i64 TX = i64{*tx} + *dx - dxBefore, TY = i64{*ty} + *dy - dyBefore, W = *w, H = *h;
  i64 cutX = TX < 0 ? -TX : 0, cutY = TY < 0 ? -TY : 0;
  // What the second image lacks on the left or top is cut from all three rectangles alike.
  // Advancing sx and sy together with dx and dy fits an unflipped copy.
  TX += cutX, TY += cutY, W -= cutX, H -= cutY;
  if (TX + W > tpitch) W = tpitch - TX;
  if (W < 1 || H < 1) return 0;
  *dx += static_cast<int>(cutX), *sx += static_cast<int>(cutX), *dy += static_cast<int>(cutY);
  *sy += static_cast<int>(cutY), *w = static_cast<int>(W), *h = static_cast<int>(H);
  *tx = static_cast<int>(TX), *ty = static_cast<int>(TY);
  return 1;
}

int CopyIndexedKeyed(uint8_t* dst, int dx, int dy, int dpitch, int dheight, int w, int h, const uint8_t* src, int sx,
                     int sy, int spitch, BlitKey key, const Rect* clip) {
  if (!ClipBltChecked(kFlipNone, &dx, &dy, &w, &h, &sx, &sy, spitch, dpitch, dheight, clip)) return 0;
  uint8_t* d = dst + static_cast<i64>(dy) * dpitch + dx;
  const uint8_t* s = src + static_cast<i64>(sy) * spitch + sx;
  for (int row = 0; row < h; ++row, d += dpitch, s += spitch) {
    // An opaque copy takes whole rows, index 0 included, and needs rows that do not overlap in
    // memory. With another key, index 0 leaves the destination pixel as it was.
    if (key == kBlitOpaque) {
      std::memcpy(d, s, static_cast<size_t>(w));
    } else {
      for (int k = 0; k < w; ++k)
        if (s[k] != 0) d[k] = s[k];
    }
  }
  return 1;
}

void DrawLineMem(uint16_t* dst, int x1, int y1, int x2, int y2, int pitch, int height, uint16_t colour) {
  DrawLineWith(dst, x1, y1, x2, y2, pitch, height, [colour](uint16_t& p) { p = colour; });
}

void DrawLineAdd(uint16_t* dst, int x1, int y1, int x2, int y2, int pitch, int height, uint16_t colour) {
  const Channels c = Split(colour);
  DrawLineWith(dst, x1, y1, x2, y2, pitch, height, [c](uint16_t& p) {
    const PixelFormatRecord& f = PixelFormat;
    Channels d = Split(p);
    // Each sum stops at the channel's maximum; without that, 20 + 20 in a five-bit channel would
    // carry into the one above when packed.
    p = Pack({std::min(c.r + d.r, int{f.redMax}), std::min(c.g + d.g, int{f.greenMax}),
              std::min(c.b + d.b, int{f.blueMax})});
  });
}

void DrawLineSub(uint16_t* dst, int x1, int y1, int x2, int y2, int pitch, int height, uint16_t colour) {
  const Channels c = Split(colour);
  DrawLineWith(dst, x1, y1, x2, y2, pitch, height, [c](uint16_t& p) {
    Channels d = Split(p);
    // Stops at 0, since a negative channel would set the bits of the others in Pack.
    p = Pack({d.r > c.r ? d.r - c.r : 0, d.g > c.g ? d.g - c.g : 0, d.b > c.b ? d.b - c.b : 0});
  });
}

void DrawGradientLine(uint16_t* dst, int x1, int y1, int x2, int y2, int pitch, int height, int r1, int g1, int b1,
                      int r2, int g2, int b2) {
  if (!ClipLine(&x1, &y1, &x2, &y2, 0, 0, pitch, height)) return;
  const int ax = x1 > x2 ? x1 - x2 : x2 - x1, ay = y1 > y2 ? y1 - y2 : y2 - y1;
  const int n = std::max(ax, ay);
  // A line clipped to a single point draws nothing, and the steps below divide by n.
  if (n == 0) return;
  const PixelFormatRecord& f = PixelFormat;
  int r = r1 << 8, g = g1 << 8, b = b1 << 8;
  // Channels run in 8.8 fixed point, and n is the length after clipping, so the gradient spans the
  // visible part only. From 0 to 255 over 100 pixels the step is 652 and the last pixel gets 252,
  // just short of the second colour.
  const int rs = (r2 - r1) * 256 / n, gs = (g2 - g1) * 256 / n, bs = (b2 - b1) * 256 / n;
  // The colour advances with each call, so the order of plotting sets its direction: the first
  // colour lands on the smaller coordinate of upright and level lines, and on the (x2, y2) end of
  // slanted ones.
  auto plot = [&](int x, int y, int) {
    dst[static_cast<i64>(y) * pitch + x] =
        static_cast<uint16_t>((r >> 11) << f.redShift | ((g >> 8) >> f.greenLoss) << f.greenShift | b >> 11);
    r += rs, g += gs, b += bs;
  };
  if (x1 == x2) {
    for (int y = std::min(y1, y2), k = 0; k < n; ++k) plot(x1, y + k, k);
  } else if (y1 == y2) {
    for (int x = std::min(x1, x2), k = 0; k < n; ++k) plot(x + k, y1, k);
  } else {
    WalkLine(x1, y1, x2, y2, plot);
  }
}

// The pitch handed to the lambda is used as a count of 16-bit pixels. The lambda returns nothing,
// so the answer cannot tell whether the line was clipped away.
int DrawLineSurf(Surface* surface, int x1, int y1, int x2, int y2, uint16_t colour) {
  return DrawOnSurface(surface, true, [&](uint16_t* p, int pitch, int height) {
    DrawLineMem(p, x1, y1, x2, y2, pitch, height, colour);
  });
}

int DrawLineAddSurf(Surface* surface, int x1, int y1, int x2, int y2, uint16_t colour) {
  return DrawOnSurface(surface, true, [&](uint16_t* p, int pitch, int height) {
    DrawLineAdd(p, x1, y1, x2, y2, pitch, height, colour);
  });
}

}  // namespace kt
