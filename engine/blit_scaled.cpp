// Scaled, rotated and shadow blitters.
#include "engine/blit_scaled.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/blit_indexed.h"

namespace kt {

namespace {

using i64 = int64_t;

// Clips first, then walks the clipped rectangle with StepScaled, rows outside and columns inside,
// handing op a destination pixel by reference and the source index for it. Returns 0 when the clip
// rejects the blit, 1 otherwise.
template <bool Mirror, typename Op>
int ScaledIndexed(uint16_t* dst, int dx, int dy, int pitch, int height, int dw, int dh, const uint8_t* src, int sx,
                  int sy, int sw, int sh, int spitch, Op op) {
  // The clip rewrites both rectangles through the pointers, so it has to come before any pointer
  // arithmetic; the step ratios below are those of the clipped sizes.
  if (!ClipScaledChecked(&sx, &sy, &sw, &sh, &dx, &dy, &dw, &dh, spitch, pitch, height)) return 0;
  StepScaled(sh, dh, [&](int i, int si) {
    uint16_t* d = dst + static_cast<i64>(dy + i) * pitch + dx;
    const uint8_t* s = src + static_cast<i64>(sy + si) * spitch + sx;
    // Mirroring turns round the destination column, not the source one, within the clipped width.
    // With sw = 2 and dw = 4, sj runs 0, 0, 1, 1 while the columns written are 3, 2, 1, 0.
    StepScaled(sw, dw, [&](int j, int sj) { op(d[Mirror ? dw - 1 - j : j], s[sj]); });
  });
  return 1;
}

// Turns a two-argument blend (palette colour, present pixel) into the per-pixel op of
// ScaledIndexed. The key is only compared with kBlitOpaque: whatever other value it has, index 0
// is the one left out.
template <bool Mirror, typename Blend>
int ScaledMember(uint16_t* dst, int dx, int dy, int pitch, int height, int dw, int dh, const uint8_t* src, int sx,
                 int sy, int sw, int sh, int spitch, const uint16_t* palette, BlitKey key, Blend blend) {
  if (key == kBlitOpaque)
    return ScaledIndexed<Mirror>(dst, dx, dy, pitch, height, dw, dh, src, sx, sy, sw, sh, spitch,
                                 [&](uint16_t& d, uint8_t i) { d = blend(palette[i], d); });
  return ScaledIndexed<Mirror>(dst, dx, dy, pitch, height, dw, dh, src, sx, sy, sw, sh, spitch,
                               [&](uint16_t& d, uint8_t i) {
                                 // Index 0 leaves the destination pixel as it was, and its palette
                                 // entry is not read.
                                 if (i != 0) d = blend(palette[i], d);
                               });
}

// Has the argument list of a blend so that plain copies can go through ScaledMember too; the
// destination colour is ignored.
constexpr auto StoreColour = [](uint32_t s, uint32_t) { return static_cast<uint16_t>(s); };

// Works backwards: for each destination pixel it finds the source point that turns onto it, so the
// result has no holes. u and v are source coordinates with 12 fraction bits, advanced by one
// addition per pixel.
template <typename Op>
int Rotated(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx, int sy,
            int spitch, uint8_t angle, const Rect* clip, Op op) {
  if (!ClipBltChecked(kFlipNone, &dx, &dy, &w, &h, &sx, &sy, spitch, pitch, height, clip)) return 0;
  // Taken after the clip, so a cut rectangle turns about its own middle and not about that of the
  // whole sprite.
  const i64 cx = w >> 1, cy = h >> 1;
  // A turn is 256 steps, so 64 further on is a quarter turn and gives the cosine. The sum is an
  // int and does not wrap at 256: the table needs entries up to index 255 + 64 = 319.
  const i64 s = SineTable[angle], c = SineTable[angle + 64];
  for (int j = 0; j < h; ++j) {
    // Chosen so that pixel (cx, cy) maps to itself: there the c and s terms cancel and u = cx *
    // 4096, v = cy * 4096. With s = 0 and c = 4096, u is i * 4096 and v is j * 4096, a straight
    // copy.
    i64 u = cx * 4096 - c * cx - s * (j - cy), v = cy * 4096 - s * cx + c * (j - cy);
    uint16_t* d = dst + static_cast<i64>(dy + j) * pitch + dx;
    for (int i = 0; i < w; ++i, u += c, v += s) {
      // The shift rounds down, so u = -1 gives -1 and is skipped below; a division would give 0
      // and smear the first column outwards.
      const i64 iu = u >> 12, iv = v >> 12;
      if (iu < 0 || iu >= w || iv < 0 || iv >= h) continue;
      op(d[i], src[(sy + iv) * spitch + sx + iu]);
    }
  }
  return 1;
}

// One shadow row: source column sx + k for k in [k0, k1) goes to row[origin + k * step] where it
// is non-zero, the range first cut to the source's own columns 0..spitch - 1.
void ShadowRow(uint16_t* row, i64 origin, int step, const uint8_t* srow, int sx, int spitch, int k0, int k1,
               uint16_t colour) {
  // Keeps srow[sx + k] inside the row even when sx is negative: with sx = -1, k starts at 1 and
  // the first byte read is srow[0]. A range that ends up empty draws nothing.
  k0 = std::max(k0, -sx), k1 = std::min(k1, spitch - sx);
  for (int k = k0; k < k1; ++k)
    if (srow[sx + k] != 0) row[origin + i64{k} * step] = colour;
}

// Clips a sprite rectangle for a shadow that fills only its lower half, each shadow row using up
// two source rows. Works on 64-bit copies and writes the results back only when it returns 1.
int ClipShadowWith(bool mirror, int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top, int right,
                   int bottom) {
  i64 DX = *dx, DY = *dy, W = *w, H = *h, SX = *sx, SY = *sy;
  if (DX + W < left || DX >= right || DY + H < top || DY >= bottom) return 0;
  // Cutting on the left drops the first source columns of a plain shadow but the last ones of a
  // mirrored shadow, so in the mirrored case a smaller W is enough and SX stays.
  if (DX < left) {
    W -= left - DX;
    if (!mirror) SX += left - DX;
    DX = left;
  }
  // The shadow starts at DY + H / 2. With DY = 0, H = 40 and top = 25, k is 5: ten source rows go,
  // H becomes 30 and DY 10, so the shadow starts at 25 and still ends at 40.
  if (DY + H / 2 < top) {
    i64 k = top - (DY + H / 2);
    H -= 2 * k, SY += 2 * k, DY = top - H / 2;
  }
  // The mirrored counterpart of the left cut: the columns lost on the right are the first source
  // columns. With DX = 90, W = 20 and right = 100, SX moves on by 10 and W becomes 10.
  if (DX + W > right) {
    if (mirror) SX += DX + W - right;
    W = right - DX;
  }
  // Losing e rows at the bottom costs 2 * e source rows. DX moves by e / 2 because the lean is one
  // pixel for two rows, and the first row still drawn would already have leaned that far.
  if (DY + H > bottom) {
    i64 e = DY + H - bottom;
    DX += e / 2, H -= 2 * e;
  }
  // Also catches rectangles that merely touch the left or top edge, which the first test lets
  // through.
  if (W < 1 || H < 1) return 0;
  *dx = static_cast<int>(DX), *dy = static_cast<int>(DY), *w = static_cast<int>(W), *h = static_cast<int>(H);
  *sx = static_cast<int>(SX), *sy = static_cast<int>(SY);
  return 1;
}

// Draws from the bottom row upwards, taking every second source row, after ClipShadowWith has cut
// the rectangle. Each row is then cut again to the clip, since the lean gives every row its own
// start.
template <bool Mirror>
int Shadow(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx, int sy,
           int spitch, uint16_t colour, const Rect* clip) {
  // Kept from before the clip: after a cut at the bottom the row position still depends on the
  // full height.
  const int h0 = h;
  const Rect r = BlitClipRect(clip, pitch, height);
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  // Moves the left limit out by w / 4 so that columns just left of the clip, which the lean can
  // carry into it, are not thrown away early; k0 and k1 restore the true edge for each row.
  const int leftEdge = clip ? r.left - w / 4 : 0;
  if (!ClipShadowWith(Mirror, &dx, &dy, &w, &h, &sx, &sy, leftEdge, r.top, r.right, r.bottom)) return 0;
  const bool topCut = dy < r.top;
  for (int i = 0; i < h / 2; ++i) {
    // The lean goes 0, 1, 1, 2, 2 and so on: one pixel right for every two rows up.
    const int shift = (i + 1) / 2;
    const i64 srow = i64{sy} + h - 1 - 2 * i;
    // With dy = 80, h0 = 40 and a bottom of 110, the clip leaves h = 20, and the second form
    // starts at 80 + 10 + 20 - 1 = 109, the last row inside. After a cut at the top dy has been
    // moved, so the rows count from dy + h instead.
    const i64 drow = topCut ? i64{dy} + h - 1 - i : i64{dy} + h / 2 + h0 / 2 - 1 - i;
    if (srow < 0 || drow < r.top || drow >= r.bottom) continue;
    const uint8_t* s = src + srow * spitch;
    uint16_t* row = dst + drow * pitch;
    const i64 start = i64{dx} + shift;  // column of source column 0 (mirrored: of the last one)
    if (!Mirror) {
      // Column k lands on start + k, so the range follows from the clip edges: start = 5 and
      // r.left = 8 give k0 = 3.
      const int k0 = static_cast<int>(std::max<i64>(0, r.left - start));
      const int k1 = static_cast<int>(std::min<i64>(w, r.right - start));
      ShadowRow(row, start, 1, s, sx, spitch, k0, k1, colour);
    } else {
      // Here column k lands on first - k, so the right edge sets the lower bound. With start = 90,
      // w = 20 and r.right = 100, first is 109 and k0 is 10, which lands on column 99.
      const i64 first = start + w - 1;  // where source column 0 goes
      const int k0 = static_cast<int>(std::max<i64>(0, first + 1 - r.right));
      const int k1 = static_cast<int>(std::min<i64>(w, first + 1 - r.left));
      ShadowRow(row, first, -1, s, sx, spitch, k0, k1, colour);
    }
  }
  return 1;
}

// The older shadows: row i of rows source row sy + h - 1 - 2i (from column sx + sxOffset) to
// destination row dy + h - i, i pixels to the right; cut to the destination.
int ShadowOld(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx, int sy,
              int spitch, uint16_t colour, int rows) {
  if (w < 1 || h < 1) return 0;
  // Leans a full pixel per row, where Shadow leans half of one, and its first row lies at dy + h,
  // just below the sprite's rectangle.
  for (int i = 0; i < rows; ++i) {
    const i64 srow = i64{sy} + h - 1 - 2 * i, drow = i64{dy} + h - i;
    if (srow < 0 || drow < 0 || drow >= height) continue;
    const i64 start = i64{dx} + i;
    // Clamping both ends to 0..w makes the range empty when a row lies wholly off one side. With
    // start = -3, the first column drawn is k = 3.
    const int k0 = static_cast<int>(std::clamp<i64>(-start, 0, w));
    const int k1 = static_cast<int>(std::clamp<i64>(pitch - start, 0, w));
    ShadowRow(dst + drow * pitch, start, 1, src + srow * spitch, sx, spitch, k0, k1, colour);
  }
  return 1;
}

}  // namespace

int BlitIndexedScaled(uint16_t* dst, int dx, int dy, int pitch, int height, int dw, int dh, const uint8_t* src, int sx,
                      int sy, int sw, int sh, int spitch, const uint16_t* palette, BlitKey key, const Rect*) {
  return ScaledMember<false>(dst, dx, dy, pitch, height, dw, dh, src, sx, sy, sw, sh, spitch, palette, key,
                             StoreColour);
}

int BlitIndexedScaledHalf(uint16_t* dst, int dx, int dy, int pitch, int height, int dw, int dh, const uint8_t* src,
                          int sx, int sy, int sw, int sh, int spitch, const uint16_t* palette, BlitKey key,
                          const Rect*) {
  // Read once per blit and captured by value, so every pixel is blended with the same mask.
  const uint32_t m = CurrentBlendMasks().half;
  return ScaledMember<false>(dst, dx, dy, pitch, height, dw, dh, src, sx, sy, sw, sh, spitch, palette, key,
                             [m](uint32_t s, uint32_t d) { return BlendHalf(s, d, m); });
}

int BlitIndexedScaledFlipH(uint16_t* dst, int dx, int dy, int pitch, int height, int dw, int dh, const uint8_t* src,
                           int sx, int sy, int sw, int sh, int spitch, const uint16_t* palette, BlitKey key,
                           const Rect*) {
  return ScaledMember<true>(dst, dx, dy, pitch, height, dw, dh, src, sx, sy, sw, sh, spitch, palette, key, StoreColour);
}

// Builds its offsets beforehand instead of using StepScaled, and paints index 0 like any other.
int BlitIndexedScaledOpaque(uint16_t* dst, int dx, int dy, int pitch, int dw, int dh, const uint8_t* src, int sx,
                            int sy, int sw, int sh, int spitch, const uint16_t* palette) {
  if (!ClipScaledChecked(&sx, &sy, &sw, &sh, &dx, &dy, &dw, &dh, spitch, pitch, INT_MAX)) return 0;
  // Offsets step by one whenever the accumulator exceeds the destination size.
  auto table = [](int sn, int dn, i64 unit) {
    // dn must not be negative, or the cast would ask for a huge vector; the tables are therefore
    // built only after the clip has accepted the blit.
    std::vector<i64> t(static_cast<size_t>(dn));
    i64 offset = 0, acc = 0;
    for (int k = 0; k < dn; ++k) {
      // The unit is multiplied in here, so row entries are byte offsets that can be added straight
      // to s0.
      t[static_cast<size_t>(k)] = std::min<i64>(offset, sn - 1) * unit;
      acc += sn;
      // The test is strict, so a step comes later than in StepScaled: 2 source columns over 4 give
      // 0, 0, 0, 1 here and 0, 0, 1, 1 there.
      if (acc > dn) ++offset, acc -= dn;
    }
    return t;
  };
  const std::vector<i64> cols = table(sw, dw, 1), rows = table(sh, dh, spitch);
  const uint8_t* s0 = src + static_cast<i64>(sy) * spitch + sx;
  for (int i = 0; i < dh; ++i) {
    uint16_t* d = dst + static_cast<i64>(dy + i) * pitch + dx;
    const uint8_t* s = s0 + rows[static_cast<size_t>(i)];
    for (int j = 0; j < dw; ++j) d[j] = palette[s[cols[static_cast<size_t>(j)]]];
  }
  return 1;
}

int BlitIndexedRotated(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                       int sy, int spitch, const uint16_t* palette, uint8_t angle, BlitKey key, const Rect* clip) {
  if (key == kBlitOpaque)
    return Rotated(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, angle, clip,
                   [palette](uint16_t& d, uint8_t i) { d = palette[i]; });
  return Rotated(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, angle, clip, [palette](uint16_t& d, uint8_t i) {
    if (i != 0) d = palette[i];
  });
}

int BlitIndexedRotatedKeyed(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src,
                            int sx, int sy, int spitch, const uint16_t* palette, uint8_t angle) {
  // Passes key 0 and no clip; index 0 stays unpainted as long as kBlitOpaque has some other value.
  return BlitIndexedRotated(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, angle, 0, nullptr);
}

int BlitShadow(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx, int sy,
               int spitch, uint16_t colour, const Rect* clip) {
  return Shadow<false>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, colour, clip);
}

int BlitShadowFlipH(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                    int sy, int spitch, uint16_t colour, const Rect* clip) {
  return Shadow<true>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, colour, clip);
}

int BlitShadowUnclipped(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                        int sy, int spitch, uint16_t colour) {
  return ShadowOld(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, colour, h / 2);
}

int BlitShadowUnclipped2(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                         int sy, int spitch, uint16_t colour) {
  // Reads one column further left than BlitShadowUnclipped and draws one row fewer. For sx = 0 the
  // column becomes -1, which ShadowRow cuts away.
  return ShadowOld(dst, dx, dy, pitch, height, w, h, src, sx - 1, sy, spitch, colour, h / 2 - 1);
}

int BlitShadowFlat(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                   int sy, int spitch, uint16_t colour, const Rect* clip) {
  if (!ClipBltChecked(kFlipNone, &dx, &dy, &w, &h, &sx, &sy, spitch, pitch, height, clip)) return 0;
  // Rows start from a byte offset of the destination; each next row one lower, one further left.
  const i64 start = ((2 * i64{dy} + h + 8) * pitch + 2 * i64{dx} + 3 * i64{w} / 2 - 16) / 2;
  const i64 size = i64{pitch} * height;
  for (int i = 0; i < h / 3; ++i) {
    // Takes every third source row from the top down, so this shadow is not turned upside down as
    // it is squashed.
    const uint8_t* s = src + (i64{sy} + 3 * i) * spitch + sx;
    const i64 rowStart = start + i64{i} * (pitch - 1);
    for (int k = 0; k < w; ++k) {
      const i64 at = rowStart + k;
      // The clip above dealt with the sprite's rectangle, but the shadow lands elsewhere, so each
      // pixel is tested again, against the whole buffer.
      if (s[k] != 0 && at >= 0 && at < size) dst[at] = colour;
    }
  }
  return 1;
}

int ClipShadow(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top, int right, int bottom) {
  // The mirror flag decides which side's cut moves sx: the left one here, the right one in
  // ClipShadowFlipH.
  return ClipShadowWith(false, dx, dy, w, h, sx, sy, left, top, right, bottom);
}

int ClipShadowFlipH(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top, int right, int bottom) {
  return ClipShadowWith(true, dx, dy, w, h, sx, sy, left, top, right, bottom);
}

}  // namespace kt
