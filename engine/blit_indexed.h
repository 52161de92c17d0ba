// The indexed blitters: 8-bit palette-index sources drawn, blended, added, subtracted or drawn as
// silhouettes into 16-bit pixel memory, plain, mirrored, upside down or both.
#pragma once
#include <cstdint>

#include "engine/blit.h"

namespace kt {

// Blend constants of the display's layout.
struct BlendMasks {
  uint32_t half;   // clears the lowest bit of each channel
  uint32_t carry;  // the bits the channels overflow into when two halves are added
  uint32_t red, green, blue;
};
BlendMasks CurrentBlendMasks();

inline uint16_t BlendHalf(uint32_t s, uint32_t d, uint32_t half) {
  return static_cast<uint16_t>(((s & half) + (d & half)) >> 1);
}
inline uint16_t BlendAddSat(uint32_t s, uint32_t d, uint32_t half, uint32_t carry) {
  const uint32_t sum = (s & half) + (d & half), o = sum & carry;
  return static_cast<uint16_t>((o - (o >> 5)) | sum);
}
inline uint32_t SubChannel(uint32_t s, uint32_t d, uint32_t mask) {
  const uint32_t a = d & mask, b = s & mask;
  return a > b ? a - b : 0;
}
inline uint16_t BlendSubSat(uint32_t s, uint32_t d, const BlendMasks& m) {
  return static_cast<uint16_t>(SubChannel(s, d, m.red) | SubChannel(s, d, m.green) | SubChannel(s, d, m.blue));
}

// Which wide paths BlitIndexed may take: 2 all (64-index byte permutes where the processor has
// them, else two-index colour pairs for large opaque copies), 1 colour pairs only, 0 none. The
// results are the same; tests and benchmarks lower it to compare.
extern int BlitWidePaths;

int BlitIndexed(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx, int sy,
                int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
// The source is an 8-bit picture of the destination's size, read at (dx, dy) with its pitch.
int BlitIndexedFull(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src,
                    const uint16_t* palette, BlitKey key);
int BlitIndexedKeyed(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                     int sy, int spitch, const uint16_t* palette, const Rect* clip);
int BlitIndexedToned(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                     int sy, int spitch, uint8_t tone, const uint16_t* palette);
// Index 0 shows the second source's pixel through palette2.
int BlitIndexedMasked(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src,
                      const uint8_t* src2, int sx, int sy, int spitch, const uint16_t* palette, int s2x, int s2y,
                      int s2pitch, const uint16_t* palette2);
int BlitIndexedFlipH(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                     int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int BlitIndexedFlipV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                     int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int BlitIndexedFlipHV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                      int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int BlitIndexedHalf(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                    int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int BlitIndexedHalfFlipH(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                         int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int BlitIndexedHalfFlipV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                         int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int BlitIndexedHalfFlipHV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src,
                          int sx, int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int BlitIndexedAdd(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                   int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int BlitIndexedAddFlipH(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                        int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int BlitIndexedAddFlipV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                        int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int BlitIndexedAddFlipHV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                         int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
// The palette toned by one factor, added without saturation.
int BlitIndexedAddToned(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                        int sy, int spitch, const uint16_t* palette, uint8_t tone, BlitKey key, const Rect* clip);
int BlitIndexedSub(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                   int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int BlitIndexedSubFlipH(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                        int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int BlitIndexedSubFlipV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                        int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int BlitIndexedSubFlipHV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                         int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
// Every non-zero source pixel in one colour.
int BlitSilhouette(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                   int sy, int spitch, uint16_t colour, const Rect* clip);
int BlitSilhouetteHalf(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                       int sy, int spitch, uint32_t ignored, uint16_t colour);

}  // namespace kt
