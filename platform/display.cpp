/*
 * Implements 16-bit surfaces as plain memory and hands finished frames to the active backend.
 * OpenDisplay makes the primary and, in full screen, a flip page; drawing goes through Lock, Fill
 * and Copy, and Flip or PresentToWindow puts the result in the primary and shows it. These
 * operations first ask the backend for an injected fault and then refuse lost surfaces. A lost
 * surface stays unusable until Restore.
 */
#include "platform/display.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "platform/backend_interface.h"

namespace platform {

struct Surface {
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes
  std::vector<uint8_t> memory;
  uint16_t key = 0;
  bool lost = false;
  bool locked = false;
};

namespace {

// Holds the surfaces that are alive. It lets a fault reach them all and lets ReleaseSurface
// recognise a pointer it has already freed.
std::set<Surface*> g_surfaces;
Surface* g_primary = nullptr;
Surface* g_flipPage = nullptr;
bool g_fullScreen = false;

using detail::DisplayOp;

// An injected fault for this operation; SurfaceLost marks every surface lost.
Result Fault(DisplayOp op) {
  // Taking the fault uses it up, but the lost marks it leaves persist, so later operations keep
  // failing until each surface is restored.
  Result r = detail::Active().TakeDisplayFault(op);
  if (r == Result::SurfaceLost)
    for (Surface* s : g_surfaces) s->lost = true;
  return r;
}

uint16_t* Row(Surface* s, int y) {
  return reinterpret_cast<uint16_t*>(s->memory.data() + static_cast<size_t>(y) * s->pitch);
}

Surface* NewSurface(int width, int height) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return nullptr;
  auto* s = new Surface;
  s->width = width;
  s->height = height;
  int padding = detail::Active().PitchPadding();
  // The padding is rounded down to an even number so that each row starts on a whole 16-bit pixel:
  // width 640 with padding 5 gives 1280 + 4 = 1284 bytes. Negative padding counts as 0.
  s->pitch = width * 2 + std::max(0, padding & ~1);
  s->memory.assign(static_cast<size_t>(s->pitch) * height, 0);
  g_surfaces.insert(s);
  return s;
}

void Show(Surface* s) { detail::Active().ShowFrame(Row(s, 0), s->pitch, s->width, s->height); }

}  // namespace

Result OpenDisplay(bool fullScreen, int width, int height) {
  CloseDisplay();
  if (detail::Active().DisplayOpenFails()) return Result::Error;
  g_fullScreen = fullScreen;
  g_primary = NewSurface(width, height);
  if (!g_primary) return Result::Error;
  if (fullScreen) {
    g_flipPage = NewSurface(width, height);
    if (!g_flipPage) return Result::Error;
  }
  return Result::Ok;
}

// Offscreen surfaces are not touched; their creator releases them.
void CloseDisplay() {
  if (g_flipPage) ReleaseSurface(g_flipPage);
  if (g_primary) ReleaseSurface(g_primary);
  g_flipPage = g_primary = nullptr;
}

Surface* PrimarySurface() { return g_primary; }
Surface* FlipPageSurface() { return g_flipPage; }

Surface* CreateSurface(int width, int height) { return NewSurface(width, height); }

void ReleaseSurface(Surface* surface) {
  // Erasing doubles as the check: null or an unregistered pointer is ignored, so a second release
  // does nothing.
  if (!surface || !g_surfaces.erase(surface)) return;
  if (surface == g_primary) g_primary = nullptr;
  if (surface == g_flipPage) g_flipPage = nullptr;
  delete surface;
}

int SurfaceWidth(const Surface* surface) { return surface ? surface->width : 0; }
int SurfaceHeight(const Surface* surface) { return surface ? surface->height : 0; }

// The masks follow the backend's pixel layout, which all surfaces share; the surface is only
// checked for null.
bool SurfaceMasks(const Surface* surface, uint32_t* red, uint32_t* green, uint32_t* blue) {
  if (!surface) return false;
  if (detail::Active().Layout() == PixelLayout::Rgb565) {
    *red = 0xF800, *green = 0x07E0, *blue = 0x001F;
  } else {
    *red = 0x7C00, *green = 0x03E0, *blue = 0x001F;
  }
  return true;
}

// Locks do not nest: a second Lock before Unlock returns Error. Flip exchanges the memory of the
// two pages, so a pixel pointer must not be kept across it.
Result Lock(Surface* surface, LockInfo* info) {
  if (!surface || !info) return Result::Error;
  if (Result r = Fault(DisplayOp::Lock); r != Result::Ok) return r;
  if (surface->lost) return Result::SurfaceLost;
  if (surface->locked) return Result::Error;
  surface->locked = true;
  info->pixels = surface->memory.data();
  info->pitch = surface->pitch;
  info->width = surface->width;
  info->height = surface->height;
  return Result::Ok;
}

Result Unlock(Surface* surface) {
  if (!surface) return Result::Error;
  // A fault or a lost surface returns before the flag is cleared, so the surface stays locked
  // until a later Unlock succeeds or Restore resets it.
  if (Result r = Fault(DisplayOp::Unlock); r != Result::Ok) return r;
  if (surface->lost) return Result::SurfaceLost;
  surface->locked = false;
  return Result::Ok;
}

Result Fill(Surface* surface, int left, int top, int right, int bottom, uint16_t colour) {
  if (!surface) return Result::Error;
  if (Result r = Fault(DisplayOp::Fill); r != Result::Ok) return r;
  if (surface->lost) return Result::SurfaceLost;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, surface->width);
  bottom = std::min(bottom, surface->height);
  for (int y = top; y < bottom; ++y) std::fill(Row(surface, y) + left, Row(surface, y) + right, colour);
  return Result::Ok;
}

Result Copy(Surface* dst, int dx, int dy, Surface* src, int left, int top, int right, int bottom,
            bool useKey) {
  if (!dst || !src) return Result::Error;
  if (Result r = Fault(DisplayOp::Copy); r != Result::Ok) return r;
  if (dst->lost || src->lost) return Result::SurfaceLost;
  // Clamp the source rectangle to the source, then the destination rectangle to the destination.
  if (left < 0) dx -= left, left = 0;
  // Cutting the source's left or top edge moves the destination by the same amount, so the
  // remaining pixels land where they would have. With left -10, right 100 and dx 600 onto a 640
  // wide surface, dx becomes 610, left 0, and the width is min(100, 30) = 30.
  if (top < 0) dy -= top, top = 0;
  right = std::min(right, src->width);
  bottom = std::min(bottom, src->height);
  if (dx < 0) left -= dx, dx = 0;
  if (dy < 0) top -= dy, dy = 0;
  int w = std::min(right - left, dst->width - dx);
  int h = std::min(bottom - top, dst->height - dy);
  if (w <= 0 || h <= 0) return Result::Ok;
  // Within one surface the rows are taken in the order that reads each before it is written,
  // and a keyed row goes through a copy of itself.
  const bool same = dst == src;
  // Moving down within one surface starts at the last row: copying rows 0-9 to 2-11 writes row 11
  // from row 9 first, before row 9 is overwritten from row 7.
  const bool upward = same && dy > top;
  thread_local std::vector<uint16_t> staged;
  for (int k = 0; k < h; ++k) {
    const int y = upward ? h - 1 - k : k;
    uint16_t* out = Row(dst, dy + y) + dx;
    const uint16_t* in = Row(src, top + y) + left;
    if (!useKey) {
      // memmove, because source and destination can overlap within a row of the same surface.
      std::memmove(out, in, static_cast<size_t>(w) * 2);
      continue;
    }
    // The pixel loop runs left to right, so a shift to the right would otherwise read pixels it
    // has just written.
    if (same) {
      staged.assign(in, in + w);
      in = staged.data();
    }
    for (int x = 0; x < w; ++x)
      if (in[x] != src->key) out[x] = in[x];
  }
  return Result::Ok;
}

void SetColorKey(Surface* surface, uint16_t key) {
  if (surface) surface->key = key;
}

// Also drops any lock held when the surface was lost. The pixels are set to a fixed value, so
// callers must draw their contents again.
Result Restore(Surface* surface) {
  if (!surface) return Result::Error;
  if (!surface->lost) return Result::Ok;
  if (detail::Active().RestoreFails()) return Result::Error;
  surface->lost = false;
  surface->locked = false;
  for (int y = 0; y < surface->height; ++y)
    std::fill(Row(surface, y), Row(surface, y) + surface->width, detail::kRestoredPixel);
  return Result::Ok;
}

Result Flip() {
  if (!g_primary || !g_flipPage) return Result::Error;
  if (Result r = Fault(DisplayOp::Flip); r != Result::Ok) return r;
  if (g_primary->lost || g_flipPage->lost) return Result::SurfaceLost;
  // Only the buffers change places. The Surface pointers stay valid, and the flip page afterwards
  // holds the frame shown before.
  std::swap(g_primary->memory, g_flipPage->memory);
  Show(g_primary);
  return Result::Ok;
}

Result PresentToWindow(Surface* surface) {
  if (!g_primary || !surface) return Result::Error;
  if (Result r = Fault(DisplayOp::Flip); r != Result::Ok) return r;
  if (g_primary->lost || surface->lost) return Result::SurfaceLost;
  int w = std::min(surface->width, g_primary->width);
  int h = std::min(surface->height, g_primary->height);
  // Copied row by row because the pitches may differ. When the surface is smaller, the rest of the
  // primary keeps its old pixels.
  for (int y = 0; y < h; ++y) std::memcpy(Row(g_primary, y), Row(surface, y), w * 2);
  Show(g_primary);
  return Result::Ok;
}

}  // namespace platform
