// What the memory blitters share: the key, the clips, the soft clip rectangle of the scaled
// blitters, tone arithmetic, the angle table, the 8-bit keyed copy and the lines.
//
// Memory blits take (dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, ...): pitches count
// pixels, rows run top-down, a clip rectangle has right and bottom exclusive and null stands for
// the whole destination. They answer 1 when something was left to draw after clipping.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

// The key argument: 0x10000 draws every source pixel; any other value skips index 0 of an
// indexed source, or the pixels equal to it of a 16-bit source.
using BlitKey = uint32_t;
constexpr BlitKey kBlitOpaque = 0x10000;

// The clip rectangle of the scaled blitters: (0, 0, 640, 480) unless SetClipRect moves it.
extern Rect SoftClipRect;

// 4096 * sin(2 * pi * i / 256) truncated; cosine(a) is entry a + 64.
extern const int16_t SineTable[320];

// Rectangle clips: in place, 1 when a non-empty rectangle is left.
int ClipBlt(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top, int right, int bottom);
int ClipBltFlipH(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top, int right, int bottom);
int ClipBltFlipV(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top, int right, int bottom);
int ClipBltFlipHV(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int left, int top, int right, int bottom);
// Against SoftClipRect.
int ClipScaledBlt(int* sx, int* sy, int* sw, int* sh, int* dx, int* dy, int* dw, int* dh);
int ClipLine(int* x1, int* y1, int* x2, int* y2, int left, int top, int right, int bottom);
void SetClipRect(int x, int y, int w, int h);

// Tone factors: 128 unchanged, 0 black, 255 white.
void MakeTonedPalette(uint16_t* dst, const uint16_t* src, uint8_t r, uint8_t g, uint8_t b);
void MakeTonedPalette2(uint16_t* dst, const uint16_t* src, uint8_t r, uint8_t g, uint8_t b);
void ToneColor(uint16_t* out, uint16_t colour, uint8_t r, uint8_t g, uint8_t b);
// Writes blue, green, red as 8-bit channels.
void ToneColorToRgb(uint8_t* out, uint16_t colour, uint8_t r, uint8_t g, uint8_t b);

int CopyIndexedKeyed(uint8_t* dst, int dx, int dy, int dpitch, int dheight, int w, int h, const uint8_t* src, int sx,
                     int sy, int spitch, BlitKey key, const Rect* clip);
void DrawLineMem(uint16_t* dst, int x1, int y1, int x2, int y2, int pitch, int height, uint16_t colour);
void DrawLineAdd(uint16_t* dst, int x1, int y1, int x2, int y2, int pitch, int height, uint16_t colour);
void DrawLineSub(uint16_t* dst, int x1, int y1, int x2, int y2, int pitch, int height, uint16_t colour);
void DrawGradientLine(uint16_t* dst, int x1, int y1, int x2, int y2, int pitch, int height, int r1, int g1, int b1,
                      int r2, int g2, int b2);
int DrawLineSurf(Surface* surface, int x1, int y1, int x2, int y2, uint16_t colour);
int DrawLineAddSurf(Surface* surface, int x1, int y1, int x2, int y2, uint16_t colour);

// Helpers of the blitters.

// The clip rectangle (or the whole destination) cut to the destination's pitch x height.
Rect BlitClipRect(const Rect* clip, int pitch, int height);
// Reading directions of a blit.
enum BlitFlip { kFlipNone = 0, kFlipH = 1, kFlipV = 2, kFlipHV = 3 };
// Cuts the source rectangle to the source's columns 0..spitch - 1 and rows from 0, then clips the
// copy with the clip of its reading direction against BlitClipRect(clip, pitch, height).
int ClipBltChecked(int flip, int* dx, int* dy, int* w, int* h, int* sx, int* sy, int spitch, int pitch, int height,
                   const Rect* clip);
// ClipScaledBlt against a given rectangle instead of SoftClipRect.
int ClipScaledTo(const Rect& rect, int* sx, int* sy, int* sw, int* sh, int* dx, int* dy, int* dw, int* dh);
// A scaled copy's source cut to the source's columns 0..spitch - 1 and rows from 0 (destination
// cut in proportion), then clipped to SoftClipRect within the destination's pitch x height.
int ClipScaledChecked(int* sx, int* sy, int* sw, int* sh, int* dx, int* dy, int* dw, int* dh, int spitch, int pitch,
                      int height);
// After a clip moved a copy's destination from (dxBefore, dyBefore), moves a second source's
// origin (tx, ty) with it and cuts the copy to that source's columns 0..tpitch - 1 and rows from 0.
int ClipSecondSource(int dxBefore, int dyBefore, int* dx, int* dy, int* w, int* h, int* sx, int* sy, int* tx, int* ty,
                     int tpitch);
// Locks a surface, calls draw(pixels, pitch in pixels, height) and unlocks it: 1 when the lock
// succeeded (LockSurface2 when lock2), else 0 with nothing drawn.
template <typename Draw>
int DrawOnSurface(Surface* surface, bool lock2, Draw draw) {
  SurfaceDesc desc;
  if ((lock2 ? LockSurface2(surface, &desc, 0) : LockSurface(surface, &desc)) != 0) return 0;
  draw(static_cast<uint16_t*>(desc.lpSurface), desc.lPitch / 2, static_cast<int>(desc.dwHeight));
  UnlockSurface(surface);
  return 1;
}
// 1 when the display's layout is 565 (green maximum 63).
inline bool Is565() { return PixelFormat.greenMax == 63; }
// The shift that reads green as five bits.
inline int GreenShift5() { return PixelFormat.greenShift + (Is565() ? 1 : 0); }
// An 8-bit channel v toned by f.
inline int ToneChannel8(int v, int f) { return f <= 128 ? (v * f) >> 7 : v + (((255 - v) * (f - 128)) >> 7); }
// A colour's channels on five bits each, green read with its top five bits; and back (on a 565
// display green's lowest bit is then 0).
struct Channels5 {
  int r, g, b;
};
inline Channels5 SplitChannels5(uint32_t colour) {
  const PixelFormatRecord& f = PixelFormat;
  return {static_cast<int>((colour & f.redMask) >> f.redShift), static_cast<int>((colour & f.greenMask) >> GreenShift5()),
          static_cast<int>(colour & f.blueMask)};
}
inline uint16_t PackChannels5(int r, int g, int b) {
  return static_cast<uint16_t>(r << PixelFormat.redShift | g << GreenShift5() | b);
}
// Every channel of a colour times level / 32 (level 0..32), truncated.
uint16_t ScaleColorChannels(uint32_t colour, uint32_t level);

}  // namespace kt
