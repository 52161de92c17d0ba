// 16-bit fills, gradients, copies and blends of 16-bit pictures and work buffers, toning,
// cross-fades, the ellipse outline and the work buffers themselves.
#pragma once
#include <cstdint>

#include "engine/blit.h"

namespace kt {

// Fills. Note the two argument orders.
int FillRectMem(uint16_t* dst, int x, int y, int pitch, int height, int w, int h, uint16_t colour);
// Mode 0 solid, 2 FillRectHalf; other modes draw nothing and answer 0.
int FillRectMode(uint16_t* dst, int x, int y, int w, int h, int pitch, int height, uint16_t colour, int mode);
int FillRectHalf(uint16_t* dst, int x, int y, int w, int h, int pitch, int height, uint16_t colour);
int SurfFillRectHalf(Surface* surface, int x, int y, int w, int h, uint16_t colour);
// Vertical gradient from the 8-bit colour 1 in the top row toward colour 2.
int FillGradient(uint16_t* dst, int x, int y, int pitch, int height, int w, int h, int r1, int g1, int b1, int r2,
                 int g2, int b2);
int FillGradientHalf(uint16_t* dst, int x, int y, int pitch, int height, int w, int h, int r1, int g1, int b1, int r2,
                     int g2, int b2);

// 16-bit copies: src pitch in pixels; key 0x10000 opaque, else pixels equal to the key skipped.
int Blit16Keyed(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx, int sy,
                int spitch, BlitKey key);
int Blit16Half(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx, int sy,
               int spitch, BlitKey key);
// Every pixel blended 50%, the key not read; answers 0.
int Blit16HalfAll(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx,
                  int sy, int spitch, uint32_t ignored, BlitKey key);
int Blit16Scaled(uint16_t* dst, int dx, int dy, int pitch, int height, int dw, int dh, const uint16_t* src, int sx,
                 int sy, int spitch, uint32_t ignored, int sw, int sh, BlitKey key);
int Blit16Sub(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx, int sy,
              int spitch);
// Each source channel times alpha / 32 (0..32) added without saturation.
int Blit16AlphaAdd(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx,
                   int sy, int spitch, int alpha, BlitKey key, const Rect* clip);
int ClipBltRect(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int pitch, int height, const Rect* clip);
// Calls op(destination pixel, source pixel) over a 16-bit copy clipped as ClipBltChecked does;
// answers 1 when something was left to visit.
template <typename Op>
int Walk16(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx, int sy,
           int spitch, const Rect* clip, Op op) {
  if (!ClipBltChecked(kFlipNone, &dx, &dy, &w, &h, &sx, &sy, spitch, pitch, height, clip)) return 0;
  for (int row = 0; row < h; ++row) {
    uint16_t* d = dst + static_cast<int64_t>(dy + row) * pitch + dx;
    const uint16_t* s = src + static_cast<int64_t>(sy + row) * spitch + sx;
    for (int k = 0; k < w; ++k) op(d[k], s[k]);
  }
  return 1;
}
// Rows shifted left by amplitude * sine of (row + frequency) (mode 0) or (row * frequency).
int BlitWave(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx, int sy,
             int spitch, uint32_t ignored, int amplitude, int frequency, int mode, BlitKey key);
// Pixel-doubled copy: mode 0 even rows, 1 odd rows from the right half, else 2x2 blocks.
int Blit16Double(uint16_t* dst, int dx, int dy, int pitch, int height, int dw, int dh, const uint16_t* src, int sx,
                 int sy, int spitch, uint32_t ignored, int sw, int sh, int mode);

// Toning and cross-fades (factors: tone 128 unchanged; cross-fade weights 0..128).
int ToneRect(uint16_t* dst, int x, int y, int pitch, int height, int w, int h, uint8_t r, uint8_t g, uint8_t b);
struct ToneRegionParams {
  uint16_t* dst;
  uint16_t dx, dy, pitch, height, w, h;
  const uint16_t* src;
  uint16_t sx, sy, spitch, sheight, w2, h2;
  uint8_t r, g, b;
  BlitKey key;
  const Rect* clip;  // not read
};
int ToneRegion(const ToneRegionParams* params);
int CrossFade16(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* src, int sx, int sy,
                int spitch, uint8_t r, uint8_t g, uint8_t b);
// Image A weighted 128 - factor, image B weighted factor.
int CrossFadeImages16(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint16_t* srcA, int ax,
                      int ay, int apitch, const uint16_t* srcB, int bx, int by, int bpitch, uint8_t r, uint8_t g,
                      uint8_t b);

// Work buffers: w * h pixels filled with the colour; the old buffer is freed first.
void AllocBuffer16(uint16_t** p, int w, int h, uint16_t colour);
void FreeBuffer16(uint16_t** p);
void DrawEllipse(uint16_t* dst, int cx, int cy, int pitch, int height, int rx, int ry, uint16_t colour);
// WinMain: the empty start-up hook.
void InitStub();

}  // namespace kt
