// 16-bit fills, blends and effects. Every member keeps to its destination and source buffers:
// rectangles are cut to (0, 0, pitch, height) and to the source's columns before drawing.
#include "engine/blit16.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/blit_indexed.h"
#include "engine/blit_scaled.h"

namespace kt {

namespace {

using i64 = int64_t;

// Calls op(pixel) over a rectangle cut to the destination.
template <typename Op>
int WalkRect(uint16_t* dst, int x, int y, int pitch, int height, int w, int h, Op op) {
  // The fills have no source, so sx and sy only satisfy the parameters of ClipBlt and are not read
  // afterwards.
  int sx = 0, sy = 0;
  if (!ClipBlt(&x, &y, &w, &h, &sx, &sy, 0, 0, pitch, height)) return 0;
  for (int row = 0; row < h; ++row) {
    // The row offset is formed in 64 bits so that row times pitch cannot overflow an int.
    uint16_t* d = dst + static_cast<i64>(y + row) * pitch + x;
    for (int k = 0; k < w; ++k) op(d[k]);
  }
  return 1;
}

// The 32-entry tone table of one factor: T[v] is the 8-bit value v * 8 toned by f.
struct ToneTable {
  // For factors 0..255 the entries stay within 0..255, which PackToned relies on.
  int v[32];
};

// Building the table once per call turns toning into one lookup per channel and pixel. Entry 16
// stands for 128: a factor of 64 gives 128 * 64 >> 7 = 64, a factor of 192 gives 128 + (127 * 64
// >> 7) = 191.
ToneTable MakeToneTable(int f) {
  ToneTable t;
  for (int i = 0; i < 32; ++i) t.v[i] = ToneChannel8(i * 8, f);
  return t;
}

// Takes 8-bit channels and drops the low bits the display cannot hold. A value above 255 would
// spill into the neighbouring channel. Blue gets no left shift because it sits at bit 0.
uint16_t PackToned(int r8, int g8, int b8) {
  const PixelFormatRecord& f = PixelFormat;
  return static_cast<uint16_t>((r8 >> 3) << f.redShift | (g8 >> f.greenLoss) << f.greenShift | b8 >> 3);
}

// Splits a pixel into five-bit channels, which are the table indices, and packs the looked-up
// values again. Green is read with five bits even on a 565 display, so its sixth bit does not
// survive, not even with the neutral factor 128.
struct Tones {
  ToneTable r, g, b;
  uint16_t operator()(uint32_t p) const {
    Channels5 c = SplitChannels5(p);
    return PackToned(r.v[c.r], g.v[c.g], b.v[c.b]);
  }
};

// Cross-fade of s (weight f per channel) and d (weight 128 - f).
struct Fade {
  // The sr, sg, sb tables weigh the first argument and dr, dg, db the second. MakeFade gives each
  // pair weights that add up to 128, so a sum is at most 248 and fits the channel; the std::min
  // calls only matter for tables with larger weights. With a weight of 32, red 31 over red 15
  // gives 62 + 90 = 152, and 152 >> 3 = 19.
  ToneTable sr, sg, sb, dr, dg, db;
  uint16_t operator()(uint32_t s, uint32_t d) const {
    const PixelFormatRecord& f = PixelFormat;
    Channels5 a = SplitChannels5(s), o = SplitChannels5(d);
    int red = std::min((sr.v[a.r] + dr.v[o.r]) >> 3, 31);
    int green = std::min((sg.v[a.g] + dg.v[o.g]) >> f.greenLoss, int{f.greenMax});
    int blue = std::min((sb.v[a.b] + db.v[o.b]) >> 3, 31);
    return static_cast<uint16_t>(red << f.redShift | green << f.greenShift | blue);
  }
};

Fade MakeFade(int r, int g, int b) {
  // Weights above 128 would give the other picture a negative weight.
  r = std::min(r, 128), g = std::min(g, 128), b = std::min(b, 128);
  // The order must follow the member order of Fade: the three weights of s first, then their
  // complements for d.
  return {MakeToneTable(r),       MakeToneTable(g),       MakeToneTable(b),
          MakeToneTable(128 - r), MakeToneTable(128 - g), MakeToneTable(128 - b)};
}

// The channels arrive as 8-bit values with 8 fraction bits. Shifting by 11 drops the fraction and
// the three low bits together: 200 is passed as 51200 and gives 25.
uint16_t GradientColour(i64 r, i64 g, i64 b) {
  const PixelFormatRecord& f = PixelFormat;
  return static_cast<uint16_t>((r >> 11) << f.redShift | ((g >> 8) >> f.greenLoss) << f.greenShift | b >> 11);
}

// Computes one colour per row and hands op that colour and the old destination pixel; what op
// returns is stored. The answer is 1 even when the clip leaves nothing to draw.
template <typename Op>
int Gradient(uint16_t* dst, int x, int y, int pitch, int height, int w, int h, int r1, int g1, int b1, int r2, int g2,
             int b2, Op op) {
  // This also keeps the divisions by h below from dividing by zero.
  if (h < 1) return 1;
  // The step per row has 8 fraction bits and is divided by h, not h - 1, so the last row stops one
  // step short of the second colour. From 0 to 255 over 4 rows the step is 16320, and the rows get
  // 0, 63, 127 and 191.
  const i64 rs = (i64{r2} - r1) * 256 / h, gs = (i64{g2} - g1) * 256 / h, bs = (i64{b2} - b1) * 256 / h;
  // Row numbers count from the unclipped top, so a rectangle hanging over the edge keeps its
  // colours in place: with y = -10 drawing starts at row 10 with the colour of row 10.
  const i64 first = std::max<i64>(0, -i64{y}), last = std::min<i64>(h, i64{height} - y);
  const int x0 = std::max(x, 0);
  const i64 x1 = std::min<i64>(i64{x} + w, pitch);
  for (i64 i = first; i < last; ++i) {
    const uint16_t c = GradientColour((i64{r1} << 8) + i * rs, (i64{g1} << 8) + i * gs, (i64{b1} << 8) + i * bs);
    uint16_t* d = dst + (y + i) * pitch;
    for (i64 k = x0; k < x1; ++k) d[k] = op(c, d[k]);
  }
  return 1;
}

}  // namespace

int FillRectMem(uint16_t* dst, int x, int y, int pitch, int height, int w, int h, uint16_t colour) {
  int sx = 0, sy = 0;
  if (!ClipBlt(&x, &y, &w, &h, &sx, &sy, 0, 0, pitch, height)) return 0;
  for (int row = 0; row < h; ++row) std::fill_n(dst + static_cast<i64>(y + row) * pitch + x, w, colour);
  return 1;
}

int FillRectMode(uint16_t* dst, int x, int y, int w, int h, int pitch, int height, uint16_t colour, int mode) {
  switch (mode) {
    case 0:
      // The answer of the fill is dropped, so mode 0 reports 1 even when the rectangle lies wholly
      // outside, while mode 2 passes on what FillRectHalf answers. The size and the pitch swap
      // places between the two signatures.
      FillRectMem(dst, x, y, pitch, height, w, h, colour);
      return 1;
    case 2:
      return FillRectHalf(dst, x, y, w, h, pitch, height, colour);
    default:
      return 0;
  }
}

int FillRectHalf(uint16_t* dst, int x, int y, int w, int h, int pitch, int height, uint16_t colour) {
  const uint32_t m = CurrentBlendMasks().half;
  // The fill colour's share is the same for every pixel, so it is masked and halved once, outside
  // the loop.
  const uint32_t half = (colour & m) >> 1;
  return WalkRect(dst, x, y, pitch, height, w, h,
                  [=](uint16_t& d) { d = static_cast<uint16_t>(((d & m) >> 1) + half); });
}

int SurfFillRectHalf(Surface* surface, int x, int y, int w, int h, uint16_t colour) {
  // The answer tells whether the lock succeeded, not whether any pixel was inside the surface.
  return DrawOnSurface(surface, false,
                       [&](uint16_t* p, int pitch, int height) { FillRectHalf(p, x, y, w, h, pitch, height, colour); });
}

int FillGradient(uint16_t* dst, int x, int y, int pitch, int height, int w, int h, int r1, int g1, int b1, int r2,
                 int g2, int b2) {
  return Gradient(dst, x, y, pitch, height, w, h, r1, g1, b1, r2, g2, b2, [](uint16_t c, uint16_t) { return c; });
}

int FillGradientHalf(uint16_t* dst, int x, int y, int pitch, int height, int w, int h, int r1, int g1, int b1, int r2,
                     int g2, int b2) {
  const uint32_t m = CurrentBlendMasks().half;
  return Gradient(dst, x, y, pitch, height, w, h, r1, g1, b1, r2, g2, b2,
                  [m](uint16_t c, uint16_t d) { return BlendHalf(c, d, m); });
}

int Blit16Keyed(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx, int sy,
                int spitch, BlitKey key) {
  // Without a key whole rows can be copied with memcpy, so source and destination rows must not
  // overlap.
  if (key == kBlitOpaque) {
    if (!ClipBltChecked(kFlipNone, &dx, &dy, &w, &h, &sx, &sy, spitch, pitch, height, nullptr)) return 0;
    for (int row = 0; row < h; ++row)
      std::memcpy(dst + static_cast<i64>(dy + row) * pitch + dx, src + static_cast<i64>(sy + row) * spitch + sx,
                  static_cast<size_t>(w) * 2);
    return 1;
  }
  return Walk16(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, nullptr, [key](uint16_t& d, uint16_t s) {
    if (s != key) d = s;
  });
}

int Blit16Half(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx, int sy,
               int spitch, BlitKey key) {
  const uint32_t m = CurrentBlendMasks().half;
  return Walk16(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, nullptr, [=](uint16_t& d, uint16_t s) {
    // A 16-bit pixel can never equal 0x10000, so the opaque key skips nothing.
    if (key == kBlitOpaque || s != key) d = BlendHalf(s, d, m);
  });
}

int Blit16HalfAll(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx,
                  int sy, int spitch, uint32_t, BlitKey) {
  const uint32_t m = CurrentBlendMasks().half;
  Walk16(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, nullptr,
         [m](uint16_t& d, uint16_t s) { d = BlendHalf(s, d, m); });
  return 0;
}

int Blit16Scaled(uint16_t* dst, int dx, int dy, int pitch, int height, int dw, int dh, const uint16_t* src, int sx,
                 int sy, int spitch, uint32_t, int sw, int sh, BlitKey key) {
  if (!ClipScaledChecked(&sx, &sy, &sw, &sh, &dx, &dy, &dw, &dh, spitch, pitch, height)) return 0;
  // Rows and columns are stepped the same way: the callback gets a destination index and the
  // source index to read for it. One source pixel is picked for each destination pixel without
  // mixing, so the key test stays exact.
  StepScaled(sh, dh, [&](int i, int si) {
    uint16_t* d = dst + static_cast<i64>(dy + i) * pitch + dx;
    const uint16_t* s = src + static_cast<i64>(sy + si) * spitch + sx;
    StepScaled(sw, dw, [&](int j, int sj) {
      if (key == kBlitOpaque || s[sj] != key) d[j] = s[sj];
    });
  });
  return 1;
}

int Blit16Sub(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx, int sy,
              int spitch) {
  // Only an empty size answers 0; a copy that is clipped away completely still answers 1.
  if (w < 1 || h < 1) return 0;
  const BlendMasks m = CurrentBlendMasks();
  Walk16(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, nullptr,
         [&m](uint16_t& d, uint16_t s) { d = BlendSubSat(s, d, m); });
  return 1;
}

int Blit16AlphaAdd(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx,
                   int sy, int spitch, int alpha, BlitKey key, const Rect* clip) {
  // ScaleColorChannels takes levels 0..32 only, so other values are brought into that range first.
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 32));
  // Pixel by pixel: an overflow stays inside its own pixel and the key is tested per pixel.
  return Walk16(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, clip, [=](uint16_t& d, uint16_t s) {
    // The sum is taken on the packed pixel, so a carry out of one channel moves into the next, and
    // the cast drops a carry out of bit 15: 0xF800 + 0x0800 is stored as 0.
    if (key == kBlitOpaque || s != key) d = static_cast<uint16_t>(d + ScaleColorChannels(s, a));
  });
}

// Limits only the destination. The source origin moves along with it, but no source size is
// passed, so the caller has to keep the source rectangle within its picture.
int ClipBltRect(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int pitch, int height, const Rect* clip) {
  const Rect r = BlitClipRect(clip, pitch, height);
  return ClipBlt(dx, dy, w, h, sx, sy, r.left, r.top, r.right, r.bottom);
}

int BlitWave(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx, int sy,
             int spitch, uint32_t, int amplitude, int frequency, int mode, BlitKey key) {
  // The clip runs on the unshifted rectangle. Columns it cuts are not brought back by the wave,
  // and y below counts from the first row that is left.
  if (!ClipBltChecked(kFlipNone, &dx, &dy, &w, &h, &sx, &sy, spitch, pitch, height, nullptr)) return 0;
  for (int y = 0; y < h; ++y) {
    // The mask wraps the angle to 0..255, also for a negative frequency, which keeps the index
    // inside SineTable.
    const int angle = static_cast<int>((mode == 0 ? i64{y} + frequency : i64{y} * frequency) & 255);
    // The table is scaled by 4096, hence the shift by 12. An amplitude of 8 moves the row 8 pixels
    // left at angle 64 and 8 pixels right at angle 192.
    const i64 shift = (i64{amplitude} * SineTable[angle]) >> 12;
    // Cut to the destination's columns in every mode.
    const i64 start = dx - shift;
    // Keeps start + k within 0..pitch - 1. With start = -5 the first five pixels are skipped; with
    // start = 630 and a pitch of 640 at most ten are drawn.
    const i64 k0 = std::max<i64>(0, -start), k1 = std::min<i64>(w, pitch - start);
    uint16_t* d = dst + static_cast<i64>(dy + y) * pitch;
    const uint16_t* s = src + static_cast<i64>(sy + y) * spitch + sx;
    for (i64 k = k0; k < k1; ++k)
      if (key == kBlitOpaque || s[k] != key) d[start + k] = s[k];
  }
  return 1;
}

int Blit16Double(uint16_t* dst, int dx, int dy, int pitch, int height, int dw, int dh, const uint16_t* src, int sx,
                 int sy, int spitch, uint32_t, int sw, int sh, int mode) {
  if (!ClipScaledChecked(&sx, &sy, &sw, &sh, &dx, &dy, &dw, &dh, spitch, pitch, height)) return 0;
  const bool blocks = mode != 0 && mode != 1;
  // Blocks use an even number of source pixels: for dw = 10 they read 4 and fill 8 columns, while
  // the row modes read 5 and fill 10.
  const int count = blocks ? 2 * (dw / 4) : dw / 2;  // source pixels per row
  const int from = mode == 1 ? sx + dw / 2 : sx;
  // Reads stay inside the source's rows and its picture's columns.
  const int n = std::min(count, spitch - from), rows = std::min(dh / 2, sh);
  for (int i = 0; i < rows; ++i) {
    const uint16_t* s = src + static_cast<i64>(sy + i) * spitch + from;
    // Each source row owns two destination rows. Modes 0 and 1 write one of them and leave the
    // other as it was; blocks fill both. Since rows is at most dh / 2, the second row stays inside
    // the clipped height.
    uint16_t* d = dst + static_cast<i64>(dy + 2 * i + (mode == 1 ? 1 : 0)) * pitch + dx;
    for (int k = 0; k < n; ++k) {
      d[2 * k] = d[2 * k + 1] = s[k];
      if (blocks) d[pitch + 2 * k] = d[pitch + 2 * k + 1] = s[k];
    }
  }
  return 1;
}

int ToneRect(uint16_t* dst, int x, int y, int pitch, int height, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  const Tones tones = {MakeToneTable(r), MakeToneTable(g), MakeToneTable(b)};
  return WalkRect(dst, x, y, pitch, height, w, h, [&tones](uint16_t& d) { d = tones(d); });
}

int ToneRegion(const ToneRegionParams* p) {
  const Tones tones = {MakeToneTable(p->r), MakeToneTable(p->g), MakeToneTable(p->b)};
  // Both rectangles are kept inside their pictures.
  const int h = std::min<int>(std::min(p->h, p->h2), p->sheight - p->sy);
  const BlitKey key = p->key;
  return Walk16(p->dst, p->dx, p->dy, p->pitch, p->height, std::min(p->w, p->w2), h, p->src, p->sx, p->sy, p->spitch,
                nullptr, [&](uint16_t& d, uint16_t s) {
                  // The key is compared with the source pixel before toning, and the toned source
                  // replaces the destination without blending.
                  if (key == kBlitOpaque || s != key) d = tones(s);
                });
}

int CrossFade16(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx, int sy,
                int spitch, uint8_t r, uint8_t g, uint8_t b) {
  // Zero weights would keep the destination, so nothing is drawn; this also spares its green the
  // reduction to five bits.
  if (r == 0 && g == 0 && b == 0) return 0;
  const Fade fade = MakeFade(r, g, b);
  return Walk16(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, nullptr,
                [&fade](uint16_t& d, uint16_t s) { d = fade(s, d); });
}

int CrossFadeImages16(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* srcA, int ax,
                      int ay, int apitch, const uint16_t* srcB, int bx, int by, int bpitch, uint8_t r, uint8_t g,
                      uint8_t b) {
  if (r == 0 && g == 0 && b == 0)
    return Blit16Keyed(dst, dx, dy, pitch, height, w, h, srcA, ax, ay, apitch, kBlitOpaque);
  // The origin from before the first clip is needed to move image B by the same amount: if dx goes
  // from -3 to 0, bx must advance by 3. The second clip may cut further, and it then adjusts image
  // A as well.
  const int dx0 = dx, dy0 = dy;
  if (!ClipBltChecked(kFlipNone, &dx, &dy, &w, &h, &ax, &ay, apitch, pitch, height, nullptr)) return 0;
  if (!ClipSecondSource(dx0, dy0, &dx, &dy, &w, &h, &ax, &ay, &bx, &by, bpitch)) return 0;
  const Fade fade = MakeFade(r, g, b);
  for (int row = 0; row < h; ++row) {
    uint16_t* d = dst + static_cast<i64>(dy + row) * pitch + dx;
    const uint16_t* a = srcA + static_cast<i64>(ay + row) * apitch + ax;
    const uint16_t* s = srcB + static_cast<i64>(by + row) * bpitch + bx;
    for (int k = 0; k < w; ++k) d[k] = fade(s[k], a[k]);
  }
  return 1;
}

// The pointer must be null or hold a buffer from an earlier call, because it is freed first. After
// an empty size or a failed allocation it is null, so callers have to check it.
void AllocBuffer16(uint16_t** p, int w, int h, uint16_t colour) {
  FreeBuffer16(p);
  if (w < 1 || h < 1) return;
  // The product is taken in size_t so that large sizes do not overflow an int.
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  *p = static_cast<uint16_t*>(std::calloc(n, sizeof(uint16_t)));
  if (*p) std::fill_n(*p, n, colour);
}

void FreeBuffer16(uint16_t** p) {
  // A null buffer is accepted, and as the pointer is cleared after freeing, a second call does
  // nothing. The address p itself must be valid.
  if (!*p) return;
  std::free(*p);
  *p = nullptr;
}

// Walks one eighth of a circle with the larger radius and squeezes one axis to the smaller radius.
// Negative radii draw nothing, and two zero radii give a single point.
void DrawEllipse(uint16_t* dst, int cx, int cy, int pitch, int height, int rx, int ry, uint16_t colour) {
  const int R = std::max(rx, ry), r = std::min(rx, ry);
  if (R < 0 || r < 0) return;
  // The ratio of the radii with 10 fraction bits: rx = 40 and ry = 20 give 512, so 40 is squeezed
  // to 20. The test for R == 0 avoids a division by zero.
  const i64 k = R == 0 ? 1024 : (i64{r} << 10) / R;
  auto plot = [&](i64 x, i64 y) {
    // Every point is tested on its own, so the ellipse may lie partly or wholly outside the
    // destination.
    if (x >= 0 && x < pitch && y >= 0 && y < height) dst[y * pitch + x] = colour;
  };
  i64 x = R, y = 0, e = R;
  while (y <= x) {
    // The pair (a, b) is the walked point with its short axis scaled, and (c, d) is the same point
    // mirrored across the diagonal. Four sign combinations of each cover the whole outline.
    const i64 a = x, b = y * k >> 10, c = y, d = x * k >> 10;
    if (rx > ry) {
      plot(cx + a, cy + b), plot(cx - a, cy + b), plot(cx + a, cy - b), plot(cx - a, cy - b);
      plot(cx + c, cy + d), plot(cx - c, cy + d), plot(cx + c, cy - d), plot(cx - c, cy - d);
    } else {
      plot(cx + b, cy + a), plot(cx - b, cy + a), plot(cx + b, cy - a), plot(cx - b, cy - a);
      plot(cx + d, cy + c), plot(cx - d, cy + c), plot(cx + d, cy - c), plot(cx - d, cy - c);
    }
    // The running error e decides without a square root when x steps inward. With R = 10, x stays
    // 10 for y = 0..4; the next step takes e from 2 to -5, so x becomes 9 and e becomes 13. The
    // correction must use x before it is decremented.
    e -= 2 * y - 1;
    y += 1;
    if (e < 0) e += 2 * x - 2, x -= 1;
  }
}

void InitStub() {}

}  // namespace kt
