// 16-bit surfaces in memory, the flip chain or window copy, and presenting frames.
#pragma once
#include <cstdint>

namespace platform {

enum class Result { Ok = 0, SurfaceLost, WasStillDrawing, Error };
enum class PixelLayout { Rgb565, Rgb555 };

struct Surface;

struct LockInfo {
  void* pixels = nullptr;
  int pitch = 0;  // bytes per row
  int width = 0;
  int height = 0;
};

// SetupDisplay: creates the primary surface (full screen: with one attached flip page).
Result OpenDisplay(bool fullScreen, int width, int height);
// ReleaseDisplay: releases the primary and its flip page; safe when nothing exists.
void CloseDisplay();
// SetupDisplay: the primary surface, or nullptr.
Surface* PrimarySurface();
// SetupDisplay: the page attached to the primary in full screen; nullptr when windowed.
Surface* FlipPageSurface();

// CreateOffscreenSurface: a zero-filled 16-bit surface with colour key 0; nullptr on failure.
Surface* CreateSurface(int width, int height);
// ReleaseDisplay: releases one surface created above.
void ReleaseSurface(Surface* surface);
int SurfaceWidth(const Surface* surface);
int SurfaceHeight(const Surface* surface);
// AnalysePixelFormat: the channel masks of a surface; false when the description cannot be read.
bool SurfaceMasks(const Surface* surface, uint32_t* red, uint32_t* green, uint32_t* blue);

// LockSurface: the whole surface; pixels and pitch valid until Unlock.
Result Lock(Surface* surface, LockInfo* info);
// UnlockSurface.
Result Unlock(Surface* surface);
// FillSurfaceRect and friends: colour fill of (left, top)-(right, bottom), clamped to the surface.
Result Fill(Surface* surface, int left, int top, int right, int bottom, uint16_t colour);
// BltFastClipped: copies a source rectangle to (dx, dy); rectangles are clamped to both
// surfaces and an empty one copies nothing. With useKey, source pixels equal to the key are skipped.
Result Copy(Surface* dst, int dx, int dy, Surface* src, int left, int top, int right, int bottom,
            bool useKey);
// SetSurfaceColorKey: the source colour key.
void SetColorKey(Surface* surface, uint16_t key);
// RestoreAllSurfaces: gives a lost surface its memory back (not its contents).
Result Restore(Surface* surface);
// PresentFrame, full screen: shows the flip page and swaps it with the primary.
Result Flip();
// PresentFrame, windowed: copies the surface to the window.
Result PresentToWindow(Surface* surface);

}  // namespace platform
