/*
 * Owns the screen surfaces and wraps the platform layer's drawing calls in integer result codes,
 * where 0 means success. SetupDisplay opens the display, fills the global surface pointers and has
 * AnalysePixelFormat derive PixelFormat from the back buffer; MakeColor depends on that result.
 * Locks, unlocks, RGB fills and presents go through WithRetry, which restores lost surfaces
 * between attempts. FullScreen decides whether the back buffer is the flip page or a surface of
 * its own, and so how a frame is presented and what ReleaseDisplay must free.
 */
#include "engine/display.h"

#include <initializer_list>

#include "engine/shell.h"
#include "engine/utils.h"
#include "platform/window.h"

namespace kt {

PixelFormatRecord PixelFormat = {};

uint32_t ScreenWidth = 640;
uint32_t ScreenHeight = 480;
uint32_t ScreenDepth = 16;
uint32_t FullScreen = 1;
uint32_t DesktopDepth = 0;

Surface* PrimarySurface = nullptr;
Surface* BackBuffer = nullptr;
Surface* VideoWorkSurface = nullptr;
Surface* SystemWorkSurface = nullptr;
Surface* GlyphWorkSurface = nullptr;
PaletteEntry PaletteEntries[256] = {};

namespace {

bool g_displayExists = false;
// Attempts in a row of a lock, unlock, fill or present before its error is answered. A lost
// surface counts too: one that restoring does not bring back must not hold the game for ever.
constexpr int kRetries = 8;

int Code(platform::Result r) {
  switch (r) {
    case platform::Result::Ok: return kDdOk;
    case platform::Result::SurfaceLost: return kDdErrSurfaceLost;
    case platform::Result::WasStillDrawing: return kDdErrWasStillDrawing;
    default: return kDdErrGeneric;
  }
}

// The retry loop of locks, unlocks, fills and presents; a flip that is still drawing is
// answered at once when stillDrawingEnds is set.
template <typename Call>
int WithRetry(Call call, bool stillDrawingEnds = false) {
  int r = kDdOk;
  for (int attempt = 0; attempt < kRetries; ++attempt) {
    r = Code(call());
    if (r == kDdOk) return 0;
    if (r == kDdErrWasStillDrawing && stillDrawingEnds) return r;
    if (r == kDdErrSurfaceLost) {
      int restored = RestoreAllSurfaces();
      if (restored != 0) return restored;
    }
  }
  return r;
}

int ShiftOf(uint32_t mask) {
  // A zero mask has no set bit, so the loop below would never end. For 0x07E0 the answer is 5.
  if (mask == 0) return 0;
  int s = 0;
  while (!(mask & 1)) mask >>= 1, ++s;
  return s;
}

void ReleaseSurfacePtr(Surface*& s) {
  if (s) platform::ReleaseSurface(s);
  s = nullptr;
}

}  // namespace

int SetupDisplay(void* window) {
  // Makes a repeated setup possible: the surfaces of the previous one go before new ones are made.
  ReleaseDisplay();
  DesktopDepth = static_cast<uint32_t>(GetDesktopDepth(nullptr));
  // A window shares the desktop's depth, so a differing ScreenDepth forces full screen, and
  // FullScreen keeps that value for everything that reads it later.
  if (FullScreen == 0 && ScreenDepth != DesktopDepth) {
    platform::ShowMessageBox("오버랩모드에서는　실행할　수　없습니다．\n풀스크린모드에서　실행합니다．", "정보",
                             platform::MessageBoxKind::Information);
    FullScreen = 1;
  }
  if (platform::OpenDisplay(FullScreen != 0, ScreenWidth, ScreenHeight) != platform::Result::Ok) {
    platform::CloseDisplay();
    return 0;
  }
  // Set before the surfaces are made, so that ReleaseDisplay also cleans up after a setup that
  // stops halfway.
  g_displayExists = true;
  PrimarySurface = platform::PrimarySurface();
  int w = static_cast<int>(ScreenWidth), h = static_cast<int>(ScreenHeight);
  if (FullScreen == 0) {
    SetClipperWindow(window);
    BackBuffer = CreateOffscreenSurface(w, h, kCapsSystemOffscreen);
    VideoWorkSurface = CreateOffscreenSurface(w, h, kCapsOffscreen);
    SystemWorkSurface = CreateOffscreenSurface(w, h, kCapsSystemOffscreen);
    GlyphWorkSurface = CreateOffscreenSurface(w, h, kCapsSystemOffscreen);
    platform::SetWindowMode(false);
  } else {
    platform::SetWindowMode(true);
    SetSurfaceColorKey(PrimarySurface, 0);
    BackBuffer = platform::FlipPageSurface();
    if (!BackBuffer) return 0;
    VideoWorkSurface = CreateOffscreenSurface(w, h, kCapsOffscreen);
    SystemWorkSurface = CreateOffscreenSurface(w, h, kCapsSystemOffscreen);
    GlyphWorkSurface = CreateOffscreenSurface(w, h, kCapsSystemOffscreen);
    // Both pages of the flip chain start black.
    ClearSurface(BackBuffer);
    PresentFrame(window, BackBuffer);
    ClearSurface(BackBuffer);
  }
  // No 8-bit display here: its palette cannot be made.
  if (ScreenDepth == 8) return 0;
  // Needs the back buffer from either branch above, as the channel masks are read from it.
  if (ScreenDepth == 16 && AnalysePixelFormat(BackBuffer) != 1) {
    ReleaseDisplay();
    return 0;
  }
  return 1;
}

int ResetDisplay(void* window) {
  SetupDisplay(window);
  return 0;
}

void ReleaseDisplay() {
  if (!g_displayExists) return;
  ReleaseSurfacePtr(SystemWorkSurface);
  ReleaseSurfacePtr(VideoWorkSurface);
  ReleaseSurfacePtr(GlyphWorkSurface);
  // The flip page comes from the platform display and is only forgotten here; a windowed back
  // buffer was created by SetupDisplay and must be released. The comparison has to run before
  // CloseDisplay.
  if (BackBuffer != platform::FlipPageSurface()) ReleaseSurfacePtr(BackBuffer);
  BackBuffer = nullptr;
  PrimarySurface = nullptr;
  platform::CloseDisplay();
  g_displayExists = false;
}

int RestoreAllSurfaces() {
  // The screen pages come first, and a failure there ends the call. The work surfaces below are
  // all tried and their codes are OR-ed, so a nonzero result means that at least one failed but
  // need not equal a single error code. Nothing is redrawn here.
  for (Surface* s : {PrimarySurface, BackBuffer}) {
    if (!s) continue;
    int r = Code(platform::Restore(s));
    if (r != 0) return r;
  }
  int all = 0;
  for (Surface* s : {GlyphWorkSurface, VideoWorkSurface, SystemWorkSurface})
    if (s) all |= Code(platform::Restore(s));
  return all;
}

int LockSurface(Surface* surface, SurfaceDesc* desc) {
  if (!surface || !desc) return kDdErrGeneric;
  *desc = SurfaceDesc{};
  desc->dwSize = 124;
  platform::LockInfo info;
  int r = WithRetry([&] { return platform::Lock(surface, &info); });
  if (r == 0) {
    desc->lpSurface = info.pixels;
    desc->lPitch = info.pitch;
    desc->dwWidth = static_cast<uint32_t>(info.width);
    desc->dwHeight = static_cast<uint32_t>(info.height);
  }
  return r;
}

// The third argument is ignored, so both lock functions behave alike.
int LockSurface2(Surface* surface, SurfaceDesc* desc, uint32_t) { return LockSurface(surface, desc); }

int UnlockSurface(Surface* surface) {
  if (!surface) return kDdErrGeneric;
  return WithRetry([&] { return platform::Unlock(surface); });
}

// Answers 1 without touching PixelFormat when the depth is not 16, and 0 when the masks cannot be
// read.
int AnalysePixelFormat(Surface* surface) {
  if (ScreenDepth != 16) return 1;
  uint32_t masks[3];
  if (!platform::SurfaceMasks(surface, &masks[0], &masks[1], &masks[2])) return 0;
  uint8_t shift[3], max[3], loss[3];
  for (int i = 0; i < 3; ++i) {
    shift[i] = static_cast<uint8_t>(ShiftOf(masks[i]));
    max[i] = static_cast<uint8_t>(masks[i] >> shift[i]);
    // The loss is the number of low bits dropped from an 8-bit component: a maximum of 31 means 5
    // bits and a loss of 3, anything else is taken as 6 bits and a loss of 2.
    loss[i] = max[i] == 31 ? 3 : 2;
  }
  PixelFormat.redShift = shift[0], PixelFormat.greenShift = shift[1], PixelFormat.blueShift = shift[2];
  PixelFormat.redMax = max[0], PixelFormat.greenMax = max[1], PixelFormat.blueMax = max[2];
  PixelFormat.redLoss = loss[0], PixelFormat.greenLoss = loss[1], PixelFormat.blueLoss = loss[2];
  // The masks are rebuilt from the shifts, which relies on red lying above green and green above
  // blue at bit 0. Shifts 11 and 5 give blue 0x001F, green 0x07E0 and red 0xF800.
  PixelFormat.blueMask = static_cast<uint16_t>(0xFFFF & ((1u << PixelFormat.greenShift) - 1));
  PixelFormat.greenMask =
      static_cast<uint16_t>(((1u << PixelFormat.redShift) - 1) & ~static_cast<uint32_t>(PixelFormat.blueMask));
  uint16_t red = static_cast<uint16_t>(~(PixelFormat.greenMask | PixelFormat.blueMask));
  // With 5-bit green the top bit belongs to no channel: shifts 10 and 5 leave 0xFC00 for red, cut
  // to 0x7C00.
  if (PixelFormat.greenLoss == 3) red &= 0x7FFF;
  PixelFormat.redMask = red;
  return 1;
}

int PresentFrame(void* window, Surface* surface) {
  // Full screen flips the pages and ignores the surface argument, so the frame must already be in
  // the back buffer. A flip still in progress is answered at once instead of being retried.
  if (FullScreen != 0) return WithRetry([] { return platform::Flip(); }, true);
  SetClipperWindow(window);
  return WithRetry([&] { return platform::PresentToWindow(surface); });
}

int BltFastClipped(Surface* dst, int dx, int dy, int w, int h, Surface* src, int sx, int sy, int useKey,
                   const Rect* clip) {
  if (!dst || !src) return kDdErrGeneric;
  // A given clip is used as it is and not cut to the destination's size, so the caller must keep
  // it inside.
  Rect c = clip ? *clip : Rect{0, 0, platform::SurfaceWidth(dst), platform::SurfaceHeight(dst)};
  if (dx + w < c.left || dx > c.right || dy + h < c.top || dy > c.bottom) return 0;
  // Cutting the left or top edge moves the source start by the same amount: dx = -5, w = 20 and
  // clip.left = 0 become dx = 0, w = 15 and sx + 5.
  if (dx < c.left) w -= c.left - dx, sx += c.left - dx, dx = c.left;
  if (dy < c.top) h -= c.top - dy, sy += c.top - dy, dy = c.top;
  if (dx + w > c.right) w = c.right - dx;
  if (dy + h > c.bottom) h = c.bottom - dy;
  if (w <= 0 || h <= 0) return 0;  // an empty rectangle copies nothing
  // Repeats for as long as the copy is still drawing, without the limit of WithRetry. After a lost
  // surface the answer is that of the restore, and the copy is not repeated.
  for (;;) {
    int r = Code(platform::Copy(dst, dx, dy, src, sx, sy, sx + w, sy + h, useKey != 0));
    if (r == kDdOk) return 0;
    if (r == kDdErrSurfaceLost) return RestoreAllSurfaces();
    if (r != kDdErrWasStillDrawing) return r;
  }
}

void FillSurfaceRect(Surface* surface, int x, int y, int w, int h, uint16_t colour) {
  // A single attempt whose result is dropped; FillSurfaceRectRgb retries and reports.
  if (surface) platform::Fill(surface, x, y, x + w, y + h, colour);
}

uint16_t MakeColor(int r, int g, int b) {
  // Components are expected in 0..255 and are not clamped. With 5-6-5 bits, (255, 128, 0) gives 31
  // << 11 | 32 << 5 = 0xFC00. Blue is not shifted, as it starts at bit 0.
  return static_cast<uint16_t>(((r >> PixelFormat.redLoss) << PixelFormat.redShift) |
                               ((g >> PixelFormat.greenLoss) << PixelFormat.greenShift) |
                               (b >> PixelFormat.blueLoss));
}

int FillSurfaceRectRgb(Surface* surface, int x, int y, int w, int h, int r, int g, int b) {
  if (!surface) return kDdErrGeneric;
  uint16_t colour = MakeColor(r, g, b);
  return WithRetry([&] { return platform::Fill(surface, x, y, x + w, y + h, colour); });
}

void ClearSurface(Surface* surface) {
  if (surface) platform::Fill(surface, 0, 0, platform::SurfaceWidth(surface), platform::SurfaceHeight(surface), 0);
}

// The capability argument is ignored, so system and video work surfaces are created the same way.
// Fill and colour key are both 0, so untouched areas stay transparent in a keyed copy.
Surface* CreateOffscreenSurface(int w, int h, uint32_t) {
  Surface* s = platform::CreateSurface(w, h);
  if (!s) {
    ErrorPrint("서페스　작성　실패");
    return nullptr;
  }
  ClearSurface(s);
  SetSurfaceColorKey(s, 0);
  return s;
}

void SetSurfaceColorKey(Surface* surface, uint16_t key) { platform::SetColorKey(surface, key); }

// The window copy is always clipped to the window here.
void SetClipperWindow(void*) {}

void SetPaletteEntries(const RgbQuad* src, int first, int count) {
  if (!src) return;
  for (int i = 0; i < count; ++i) {
    int n = first + i;
    // Entries outside the table are skipped while the source index keeps pace: with first = -2,
    // src[2] lands in entry 0.
    if (n < 0 || n > 255) continue;
    PaletteEntries[n] = PaletteEntry{src[i].red, src[i].green, src[i].blue,
                                     static_cast<uint8_t>(n < 10 || n > 245 ? 0 : 5)};
  }
}

void GetPaletteEntries(RgbQuad* dst, int first, int count) {
  if (!dst) return;
  for (int i = 0; i < count; ++i) {
    int n = first + i;
    // Skipped positions leave their dst element unchanged.
    if (n < 0 || n > 255) continue;
    dst[i] = RgbQuad{PaletteEntries[n].blue, PaletteEntries[n].green, PaletteEntries[n].red, 0};
  }
}

int IsFullScreen() { return static_cast<int>(FullScreen); }

}  // namespace kt
