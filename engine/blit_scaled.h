// The indexed blitters that stretch, turn or shear: scaled copies (clipped to SoftClipRect),
// copies turned about their centre, and the half-height sheared shadows of sprites.
#pragma once
#include <cstdint>

#include "engine/blit.h"

namespace kt {

// The scaled members take no clip: the trailing rectangle their callers pass is not read.
int BlitIndexedScaled(uint16_t* dst, int dx, int dy, int pitch, int height, int dw, int dh, const uint8_t* src, int sx,
                      int sy, int sw, int sh, int spitch, const uint16_t* palette, BlitKey key,
                      const Rect* unused = nullptr);
int BlitIndexedScaledHalf(uint16_t* dst, int dx, int dy, int pitch, int height, int dw, int dh, const uint8_t* src,
                          int sx, int sy, int sw, int sh, int spitch, const uint16_t* palette, BlitKey key,
                          const Rect* unused = nullptr);
int BlitIndexedScaledFlipH(uint16_t* dst, int dx, int dy, int pitch, int height, int dw, int dh, const uint8_t* src,
                           int sx, int sy, int sw, int sh, int spitch, const uint16_t* palette, BlitKey key,
                           const Rect* unused = nullptr);
// Opaque, through a column and a row table; there is no destination height, so rows end at
// SoftClipRect's bottom.
int BlitIndexedScaledOpaque(uint16_t* dst, int dx, int dy, int pitch, int dw, int dh, const uint8_t* src, int sx,
                            int sy, int sw, int sh, int spitch, const uint16_t* palette);
// Turned by angle (256 a turn) about the centre of the clipped rectangle; points that turn in
// from outside the source rectangle leave the destination as it is.
int BlitIndexedRotated(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                       int sy, int spitch, const uint16_t* palette, uint8_t angle, BlitKey key, const Rect* clip);
int BlitIndexedRotatedKeyed(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src,
                            int sx, int sy, int spitch, const uint16_t* palette, uint8_t angle);
// The silhouette squashed to half height in the lower half of the sprite, leaning right.
int BlitShadow(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx, int sy,
               int spitch, uint16_t colour, const Rect* clip);
int BlitShadowFlipH(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                    int sy, int spitch, uint16_t colour, const Rect* clip);
int BlitShadowUnclipped(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                        int sy, int spitch, uint16_t colour);
int BlitShadowUnclipped2(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                         int sy, int spitch, uint16_t colour);
int BlitShadowFlat(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                   int sy, int spitch, uint16_t colour, const Rect* clip);
int ClipShadow(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top, int right, int bottom);
int ClipShadowFlipH(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top, int right, int bottom);

// The error-accumulator stepping of the scaled copies: visit(d, s) for d = 0..dstCount - 1 with
// s = floor(d * srcCount / dstCount), no division per step.
template <typename Visit>
inline void StepScaled(int srcCount, int dstCount, Visit visit) {
  int a = 0, d = 0;
  for (int s = 0; s < srcCount; ++s) {
    while (a < dstCount) {
      visit(d++, s);
      a += srcCount;
    }
    a -= dstCount;
  }
}

}  // namespace kt
