// The display: the primary surface, the back buffer, three work surfaces, locks with recovery of
// lost surfaces, presenting frames, clipped copies, fills and the 16-bit pixel format.
#pragma once
#include <cstdint>

#include "platform/display.h"

namespace kt {

using Surface = platform::Surface;

// Answers of the display calls: 0 for success, otherwise one of these.
constexpr int kDdOk = 0;
constexpr int kDdErrSurfaceLost = static_cast<int>(0x887601C2u);
constexpr int kDdErrWasStillDrawing = static_cast<int>(0x8876021Cu);
constexpr int kDdErrGeneric = static_cast<int>(0x80004005u);

// Surface kinds of CreateOffscreenSurface (the same memory to us).
constexpr uint32_t kCapsOffscreen = 0x40;
constexpr uint32_t kCapsSystemOffscreen = 0x840;

// What a lock gives: the pixels and the pitch in bytes.
struct SurfaceDesc {
  uint32_t dwSize;
  uint32_t dwWidth;
  uint32_t dwHeight;
  int32_t lPitch;
  void* lpSurface;
};

struct Rect {
  int32_t left, top, right, bottom;
};

struct PixelFormatRecord {
  uint8_t blueMax, greenMax, redMax;
  uint8_t blueLoss, greenLoss, redLoss;
  uint8_t blueShift, greenShift, redShift;
  uint16_t redMask, greenMask, blueMask;
};

// The 8-bit palette's entries as the display keeps them, and as callers pass them.
struct PaletteEntry {
  uint8_t red, green, blue, flags;
};
struct RgbQuad {
  uint8_t blue, green, red, reserved;
};

// Display request (filled by WinMain) and the desktop's depth.
extern uint32_t ScreenWidth;
extern uint32_t ScreenHeight;
extern uint32_t ScreenDepth;
extern uint32_t FullScreen;
extern uint32_t DesktopDepth;

extern Surface* PrimarySurface;
extern Surface* BackBuffer;
extern Surface* VideoWorkSurface;
extern Surface* SystemWorkSurface;
extern Surface* GlyphWorkSurface;
extern PaletteEntry PaletteEntries[256];

extern PixelFormatRecord PixelFormat;

int SetupDisplay(void* window);  // 1 when the display exists, else 0
int ResetDisplay(void* window);
void ReleaseDisplay();
int RestoreAllSurfaces();
int LockSurface(Surface* surface, SurfaceDesc* desc);
int LockSurface2(Surface* surface, SurfaceDesc* desc, uint32_t extra);
int UnlockSurface(Surface* surface);
int AnalysePixelFormat(Surface* surface);
int PresentFrame(void* window, Surface* surface);
int BltFastClipped(Surface* dst, int dx, int dy, int w, int h, Surface* src, int sx, int sy, int useKey,
                   const Rect* clip);
void FillSurfaceRect(Surface* surface, int x, int y, int w, int h, uint16_t colour);
int FillSurfaceRectRgb(Surface* surface, int x, int y, int w, int h, int r, int g, int b);
void ClearSurface(Surface* surface);
Surface* CreateOffscreenSurface(int w, int h, uint32_t caps);
void SetSurfaceColorKey(Surface* surface, uint16_t key);
void SetClipperWindow(void* window);
void SetPaletteEntries(const RgbQuad* src, int first, int count);
void GetPaletteEntries(RgbQuad* dst, int first, int count);
int IsFullScreen();

// A 16-bit colour from 8-bit r, g, b through PixelFormat.
uint16_t MakeColor(int r, int g, int b);

}  // namespace kt
