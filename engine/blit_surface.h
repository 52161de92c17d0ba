// Surface forms of the indexed blitters: lock the surface, make one blitter call on its pixels,
// unlock. They answer 1 when the lock succeeded (whatever the blitter drew), 0 when it failed.
#pragma once
#include <cstdint>

#include "engine/blit.h"

namespace kt {

// The sixteen functions from here to SurfBlitIndexedSubFlipHV share one parameter list, so a
// single function pointer type fits them all and a caller can pick one from a table. A change to
// one signature would break such use.
int SurfBlitIndexed(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                    const uint16_t* palette, BlitKey key, const Rect* clip);
// A result of 0 means the lock failed and nothing was drawn, so the caller may have to draw again
// later.
int SurfBlitIndexedAdd(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                       const uint16_t* palette, BlitKey key, const Rect* clip);
// The caller gives the same unmirrored rectangles as for SurfBlitIndexed; the surface form does
// not adjust them for the flip.
int SurfBlitIndexedFlipH(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                         const uint16_t* palette, BlitKey key, const Rect* clip);
int SurfBlitIndexedFlipV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                         const uint16_t* palette, BlitKey key, const Rect* clip);
int SurfBlitIndexedFlipHV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                          int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
// The source, palette and clip are only borrowed for the length of the call; none of them is freed
// or kept here.
int SurfBlitIndexedHalf(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                        const uint16_t* palette, BlitKey key, const Rect* clip);
int SurfBlitIndexedHalfFlipH(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                             int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int SurfBlitIndexedHalfFlipV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                             int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int SurfBlitIndexedHalfFlipHV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                              int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
// There is no combined Half and Add or Half and Sub form: each blend has its own plain, FlipH,
// FlipV and FlipHV function.
int SurfBlitIndexedAddFlipH(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                            int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int SurfBlitIndexedAddFlipV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                            int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int SurfBlitIndexedAddFlipHV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                             int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
// Each call locks and unlocks on its own. For many small sprites on one surface, locking once and
// calling the blitters directly saves the repeated locks.
int SurfBlitIndexedSub(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                       const uint16_t* palette, BlitKey key, const Rect* clip);
int SurfBlitIndexedSubFlipH(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                            int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int SurfBlitIndexedSubFlipV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                            int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
int SurfBlitIndexedSubFlipHV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                             int spitch, const uint16_t* palette, BlitKey key, const Rect* clip);
// Differs from the forms above in taking a drawn size (dw, dh) as well as a source size (sw, sh).
// The last argument may be left out, as it has no effect.
int SurfBlitIndexedScaled(Surface* surface, int dx, int dy, int dw, int dh, const uint8_t* src, int sx, int sy, int sw,
                          int sh, int spitch, const uint16_t* palette, BlitKey key, const Rect* unused = nullptr);
// The angle is cut to 8 bits.
int SurfBlitIndexedRotated(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                           int spitch, const uint16_t* palette, int angle, BlitKey key, const Rect* clip);
// The colour is cut to 16 bits.
int SurfBlitSilhouette(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                       uint32_t colour, const Rect* clip);
// The colour comes last, after a value that is only passed through; like the colour above it is
// cut to 16 bits. There is no clip to give.
int SurfBlitSilhouetteHalf(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                           int spitch, uint32_t ignored, uint32_t colour);

}  // namespace kt
