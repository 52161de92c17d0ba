// Picture drawing: rectangles of ImageRecord pictures copied, blended, toned and scaled into
// 16-bit pictures or the locked 640x480 screen memory; and the screen shake.
//
// Blends of indexed sources: 0 normal, 1 50%, 2 saturating add, 3 plain add. 16-bit sources: 0
// keyed copy, 1 50% of the keyed pixels, 2 50% of every pixel, 3 add of the source scaled by
// tone / 4 / 32. Tones: 128 unchanged, 0 black, 255 white.
#pragma once
#include <cstdint>

#include "engine/blit.h"
#include "engine/bmp.h"

namespace kt {

// The screen shake; its offsets are added by the field renderers.
struct QuakeRecord {
  int16_t mode;  // 0 off, 1 horizontal, 2 vertical, 3 both
  int16_t wave;  // 0 triangle, 1 rounded, 2 decaying (plays once)
  int16_t speed;
  int16_t amplitude;  // percent
  int16_t phase;
  int16_t offsetX;
  int16_t offsetY;
};
extern QuakeRecord QuakeState;
extern const int16_t QuakeWaves[3][32];
extern const int16_t QuakeTrapezoid[32];

// Clips; each changes the values it points to and answers 1 when something is left.
// The rectangle cut to (left, top, width, height), the source moved by what is cut at the left and top.
int ClipImageRect(int* x, int* y, int* w, int* h, int* sx, int* sy, int left, int top, int width, int height);
// The same against the destination rectangle, then against the source rectangle.
int ClipPictureRects(int* x, int* y, int* w, int* h, int* sx, int* sy, int dl, int dt, int dw, int dh, int sl, int st,
                     int sw, int sh);
void ScaleRectAbout(int cx, int cy, int* x, int* y, int* w, int* h, int percent);
// A scaled blit's destination clipped, the source cut in proportion.
int ClipScaledRect(int* x, int* y, int* w, int* h, int* sx, int* sy, int* sw, int* sh, int left, int top, int width,
                   int height);

// Indexed sources. Tones outside 0..255 count by their low byte, except in the scaled draws,
// which cap them at 255.
void DrawImageRgb(ImageRecord* dst, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h, BlitKey key,
                  int blend, int r, int g, int b, const Rect* clip);
void DrawImage(ImageRecord* dst, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h, BlitKey key,
               int blend, int tone, const Rect* clip);
void DrawImageRgbToScreen(uint16_t* screen, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                          BlitKey key, int blend, int r, int g, int b, const Rect* clip);
void DrawImageToScreen(uint16_t* screen, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                       BlitKey key, int blend, int tone, const Rect* clip);

// Modes: 0 keyed, 1 50%, 3 plain add at tone / 4, 4 translucent at tone / 4 out of 32.
void DrawImageScaledRgb(ImageRecord* dst, int x, int y, int w, int h, const ImageRecord* src, int sx, int sy, int sw,
                        int sh, BlitKey key, int mode, int r, int g, int b, const Rect* clip);
void DrawImageScaled(ImageRecord* dst, int x, int y, int w, int h, const ImageRecord* src, int sx, int sy, int sw,
                     int sh, BlitKey key, int mode, int tone, const Rect* clip);
void DrawImageScaledRgbToScreen(uint16_t* screen, int x, int y, int w, int h, const ImageRecord* src, int sx, int sy,
                                int sw, int sh, BlitKey key, int mode, int r, int g, int b, const Rect* clip);
void DrawImageScaledToScreen(uint16_t* screen, int x, int y, int w, int h, const ImageRecord* src, int sx, int sy,
                             int sw, int sh, BlitKey key, int mode, int tone, const Rect* clip);

// Translucent: level 0..32 is the destination's share (0 a plain keyed draw, 32 nothing).
void DrawImageAlphaRgb(ImageRecord* dst, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                       BlitKey key, int level, int r, int g, int b);
void DrawImageAlpha(ImageRecord* dst, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h, BlitKey key,
                    int level);
void DrawImageAlphaRgbToScreen(uint16_t* screen, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                               BlitKey key, int level, int r, int g, int b);
void DrawImageAlphaToScreen(uint16_t* screen, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                            BlitKey key, int level);

// 16-bit sources.
void DrawImage16Rgb(ImageRecord* dst, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h, BlitKey key,
                    int blend, int r, int g, int b, const Rect* clip);
void DrawImage16(ImageRecord* dst, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h, BlitKey key,
                 int blend, int tone, const Rect* clip);
void DrawImage16RgbToScreen(uint16_t* screen, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                            BlitKey key, int blend, int r, int g, int b, const Rect* clip);
void DrawImage16ToScreen(uint16_t* screen, int x, int y, const ImageRecord* src, int sx, int sy, int w, int h,
                         BlitKey key, int blend, int tone, const Rect* clip);
// Modes: 0 keyed, 3 plain add at tone / 4 out of 32.
void DrawImage16Scaled(ImageRecord* dst, int x, int y, int w, int h, const ImageRecord* src, int sx, int sy, int sw,
                       int sh, BlitKey key, int mode, int tone, const Rect* clip);
void DrawImage16ScaledToScreen(uint16_t* screen, int x, int y, int w, int h, const ImageRecord* src, int sx, int sy,
                               int sw, int sh, BlitKey key, int mode, int tone, const Rect* clip);
// DrawImage16 with the 640x480 screen memory as the source.
void DrawScreenToImage16(ImageRecord* dst, int x, int y, const uint16_t* screen, int sx, int sy, int w, int h,
                         BlitKey key, int blend, int tone, const Rect* clip);
// dst = A x (32 - level) / 32 + B x level / 32 per channel.
void MixImages16(uint16_t* dst, int x, int y, int pitch, int w, int h, const uint16_t* a, int ax, int ay, int apitch,
                 const uint16_t* b, int bx, int by, int bpitch, int level);

// Helpers of the picture draws and fills.
// The 640x480 screen memory as a 16-bit picture.
ImageRecord ScreenImage(const uint16_t* screen);
// The clip rectangle cut to the picture, or the whole picture.
Rect PictureArea(const ImageRecord& image, const Rect* clip);

void StartQuake(int mode, int wave, int speed, int amplitude);
// Once per field frame: the new offsets; answers the mode.
int UpdateQuake();

}  // namespace kt
