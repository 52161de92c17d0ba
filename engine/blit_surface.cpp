// Surface forms of the indexed blitters.
#include "engine/blit_surface.h"

#include "engine/blit_indexed.h"
#include "engine/blit_scaled.h"

namespace kt {

// The pattern for the forms below: the caller gives no pitch or height, as both come from the
// locked surface. The lambda captures the arguments by reference, so it has to run before this
// function returns.
int SurfBlitIndexed(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                    const uint16_t* palette, BlitKey key, const Rect* clip) {
  // The lambda returns nothing: the blitter's own 0 or 1 is dropped, and a blit that was clipped
  // away cannot be told from one that drew.
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    // Pitch and height go in between dy and w. All of these are plain ints, so the compiler would
    // not notice two of them swapped.
    BlitIndexed(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedAdd(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                       const uint16_t* palette, BlitKey key, const Rect* clip) {
  // Same arguments in the same order as SurfBlitIndexed; the blitter named inside the lambda is
  // the only difference, so a change to the shared parameter list has to be made in every form.
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedAdd(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedFlipH(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                         const uint16_t* palette, BlitKey key, const Rect* clip) {
  // The coordinates go through unchanged. Nothing is mirrored or moved here, so dx and sx mean
  // whatever they mean to the blitter.
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedFlipH(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedFlipV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                         const uint16_t* palette, BlitKey key, const Rect* clip) {
  // Has the same signature as the FlipH form, so a call to the wrong one still compiles.
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedFlipV(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedFlipHV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                          int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedFlipHV(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedHalf(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                        const uint16_t* palette, BlitKey key, const Rect* clip) {
  // Nothing about the blend is passed along; the surface form adds no strength or mask of its own.
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedHalf(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedHalfFlipH(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                             int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedHalfFlipH(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedHalfFlipV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                             int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedHalfFlipV(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedHalfFlipHV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                              int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  // Calls one blitter for both flips instead of chaining two, so the surface is locked once and
  // the pixels are drawn in one go.
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedHalfFlipHV(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedAddFlipH(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                            int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  // The clip pointer is handed on as it came, null included; what null means is for the blitter to
  // decide.
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedAddFlipH(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedAddFlipV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                            int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedAddFlipV(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedAddFlipHV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                             int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedAddFlipHV(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedSub(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                       const uint16_t* palette, BlitKey key, const Rect* clip) {
  // The palette is passed by pointer and not copied here, so it must stay valid until the call
  // returns.
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedSub(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedSubFlipH(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                            int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedSubFlipH(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedSubFlipV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                            int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedSubFlipV(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

int SurfBlitIndexedSubFlipHV(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                             int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  // The last of the sixteen forms with the same parameter list; the ones below differ in their
  // arguments.
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    BlitIndexedSubFlipHV(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
  });
}

// Takes two sizes: dw by dh is drawn from sw by sh of the source. The blitter wants the drawn size
// before src and the source size after sy, the same order as here.
int SurfBlitIndexedScaled(Surface* surface, int dx, int dy, int dw, int dh, const uint8_t* src, int sx, int sy, int sw,
                          int sh, int spitch, const uint16_t* palette, BlitKey key, const Rect* unused) {
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    // The rectangle is passed on only to match the signature: BlitIndexedScaled leaves that
    // parameter unnamed and does not read it. Limiting the drawing has to be done through the clip
    // that ClipScaledChecked applies.
    BlitIndexedScaled(p, dx, dy, pitch, height, dw, dh, src, sx, sy, sw, sh, spitch, palette, key, unused);
  });
}

int SurfBlitIndexedRotated(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                           int spitch, const uint16_t* palette, int angle, BlitKey key, const Rect* clip) {
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    // The cast wraps round a full turn of 256, so out-of-range angles still work: 256 becomes 0,
    // and -64 becomes 192, three quarters of a turn.
    BlitIndexedRotated(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, static_cast<uint8_t>(angle), key,
                       clip);
  });
}

// Takes one colour instead of a palette and a key, so the source bytes are not looked up in a
// table passed from here.
int SurfBlitSilhouette(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy, int spitch,
                       uint32_t colour, const Rect* clip) {
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    // The cast keeps the low 16 bits: 0x12345 is drawn as 0x2345. The colour must already be in
    // the destination's 16-bit form, as no conversion happens here.
    BlitSilhouette(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, static_cast<uint16_t>(colour), clip);
  });
}

// Has no clip parameter, unlike SurfBlitSilhouette, and has two neighbouring 32-bit arguments of
// which the second is the colour. Passing the colour first compiles but sends it to the wrong
// place.
int SurfBlitSilhouetteHalf(Surface* surface, int dx, int dy, int w, int h, const uint8_t* src, int sx, int sy,
                           int spitch, uint32_t ignored, uint32_t colour) {
  return DrawOnSurface(surface, false, [&](uint16_t* p, int pitch, int height) {
    // The first value goes on at full width, while the colour is cut to its low 16 bits.
    BlitSilhouetteHalf(p, dx, dy, pitch, height, w, h, src, sx, sy, spitch, ignored, static_cast<uint16_t>(colour));
  });
}

}  // namespace kt
