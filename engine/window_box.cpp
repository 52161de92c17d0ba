/*
 * Paints rectangles, frames and gradient window boxes into 16-bit pictures and computes colours
 * and 256-entry palettes. Most drawing ends in FillImageRect, which clips the rectangle and picks
 * the blend by mode; frames, rainbow squares, box bodies and shadows are all built from its calls.
 * The screen variants wrap the screen memory in a temporary ImageRecord and take the same path. A
 * window box is drawn in two passes, border tiles first and body rows over them, so the order of
 * the calls shows in the picture.
 */
#include "engine/window_box.h"

#include <algorithm>
#include <cstddef>

#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/draw_image.h"
#include "engine/utils.h"

namespace kt {

namespace {

// A fill rectangle clipped to the clip rectangle within the record, or to the record.
bool ClipFill(const ImageRecord& image, int* x, int* y, int* w, int* h, const Rect* clip) {
  // Rewrites x, y, w and h in place, so callers must go on with the changed values. False means
  // nothing is left to draw.
  const Rect area = PictureArea(image, clip);
  if (area.right <= area.left || area.bottom <= area.top) return false;
  int sx = 0, sy = 0;
  return ClipImageRect(x, y, w, h, &sx, &sy, area.left, area.top, area.right - area.left, area.bottom - area.top) != 0;
}

template <typename Op>
void ForEachPixel(const ImageRecord& image, int x, int y, int w, int h, Op op) {
  uint16_t* row = Pixels16(image) + static_cast<std::ptrdiff_t>(y) * image.width + x;
  for (int j = 0; j < h; ++j, row += image.width)
    for (int i = 0; i < w; ++i) row[i] = op(row[i]);
}

// Each channel the exact sum of the two, held at the channel's maximum.
uint16_t AddChannelsSaturated(uint32_t p, uint32_t colour) {
  // Each channel is added in its own bit position, in 32 bits so that a carry out of the top
  // channel isn't lost. For a 5-bit blue, 20 + 15 = 35 exceeds the mask and becomes 31 rather than
  // spilling into green.
  uint32_t out = 0;
  for (uint32_t m : {uint32_t{PixelFormat.redMask}, uint32_t{PixelFormat.greenMask}, uint32_t{PixelFormat.blueMask}})
    out |= std::min<uint32_t>((p & m) + (colour & m), m);
  return static_cast<uint16_t>(out);
}

}  // namespace

// For pictures with one byte per pixel; index is stored as it is, without any blending.
void FillImageRect8(ImageRecord* image, int x, int y, int w, int h, uint8_t index, const Rect* clip) {
  if (!image || !image->pixels || !ClipFill(*image, &x, &y, &w, &h, clip)) return;
  uint8_t* row = image->pixels + static_cast<std::ptrdiff_t>(y) * image->width + x;
  for (int j = 0; j < h; ++j, row += image->width) std::fill(row, row + w, index);
}

void FillImageRect(ImageRecord* image, int x, int y, int w, int h, uint16_t colour, int mode, int level,
                   const Rect* clip) {
  if (!image || !image->pixels || !ClipFill(*image, &x, &y, &w, &h, clip)) return;
  uint16_t* pixels = Pixels16(*image);
  switch (mode) {
    case 0:
      FillRectMode(pixels, x, y, w, h, image->width, image->height, colour, 0);
      break;
    case 1:
      FillRectHalf(pixels, x, y, w, h, image->width, image->height, colour);
      break;
    case 2:
      ForEachPixel(*image, x, y, w, h, [colour](uint16_t p) { return AddChannelsSaturated(p, colour); });
      break;
    case 4:
      // At 0 or below the destination has no share left, so the fill is solid. From 32 up none of
      // the branches applies and the picture stays as it is.
      if (level <= 0) {
        FillRectMode(pixels, x, y, w, h, image->width, image->height, colour, 0);
      } else if (level == 16) {
        FillRectMode(pixels, x, y, w, h, image->width, image->height, colour, 2);
      } else if (level < 32) {
        uint16_t toned = colour;
        // A tone factor of 128 means unchanged, so each of the 32 parts is worth 4. Level 8 gives
        // the colour 96 / 128, that is 24 parts, and the destination keeps the other 8. The colour
        // is toned once before the loop, leaving one scale and one addition per pixel.
        const uint8_t share = static_cast<uint8_t>((32 - level) * 4);
        ToneColorInPlace(&toned, share, share, share);
        const uint32_t keep = static_cast<uint32_t>(level);
        ForEachPixel(*image, x, y, w, h,
                     [&](uint16_t p) { return static_cast<uint16_t>(ScaleColorChannels(p, keep) + toned); });
      }
      break;
    default:
      break;
  }
}

void FillScreenRect(uint16_t* screen, int x, int y, int w, int h, uint16_t colour, int mode, int level,
                    const Rect* clip) {
  ImageRecord image = ScreenImage(screen);
  FillImageRect(&image, x, y, w, h, colour, mode, level, clip);
}

// Each side is clipped by itself, so a frame reaching outside loses that side instead of having it
// moved to the edge. Corner pixels are filled twice, which doesn't show because the fill is solid.
void FrameImageRect(ImageRecord* image, int x, int y, int w, int h, uint16_t colour, const Rect* clip) {
  FillImageRect(image, x, y, 1, h, colour, 0, 0, clip);
  FillImageRect(image, x + w - 1, y, 1, h, colour, 0, 0, clip);
  FillImageRect(image, x, y, w, 1, colour, 0, 0, clip);
  FillImageRect(image, x, y + h - 1, w, 1, colour, 0, 0, clip);
}

void FrameScreenRect(uint16_t* screen, int x, int y, int w, int h, uint16_t colour, const Rect* clip) {
  ImageRecord image = ScreenImage(screen);
  FrameImageRect(&image, x, y, w, h, colour, clip);
}

// The three channels read one ramp at offsets of a third of the circle. Hue 32 takes ramp(32) = 0
// for red, ramp(96) = 255 for green and ramp(160) = 248 for blue, a cyan. WrapMod lets hue be any
// int, negative ones included.
uint16_t HueColor16(int hue) {
  auto ramp = [](int p) {
    if (p < 64) return 0;
    if (p < 96) return (p - 64) * 8;
    if (p < 160) return 255;
    return (191 - p) * 8;
  };
  const int h = WrapMod(hue, 192);
  return MakeColor(ramp(h), ramp((h + 64) % 192), ramp((h + 128) % 192));
}

void DrawRainbowFrame(ImageRecord* image, int x, int y, int w, int h, int phase, int size) {
  if (w < 1 || h < 1) return;
  const int n = size < 2 ? 1 : size;
  const int64_t period = static_cast<int64_t>(w) + h - 2;
  if (period < 1) return;  // a 1x1 frame has no hue steps
  // A phase of 50 moves k on by exactly one period and so shows the same picture as phase 0. 64
  // bits keep the product from overflowing.
  int64_t k = static_cast<int64_t>(phase) * period / 50;
  auto square = [&](int sx, int sy) {
    // The second remainder brings a negative k, from a negative phase, back into 0 to period - 1;
    // the hue passed on is then within 0 to 191.
    const int64_t step = ((k % period) + period) % period;
    FillImageRect(image, sx, sy, n, n, HueColor16(static_cast<int>(step * 192 / period)), 0, 0, nullptr);
    ++k;
  };
  // The sides run clockwise and each stops before its far corner, which the next side starts with.
  // k goes up by one per square across all four loops, so their order keeps the hues continuous.
  for (int i = 0; i <= w - n - 1; i += n) square(x + i, y);
  for (int j = 0; j <= h - n - 1; j += n) square(x + w - n, y + j);
  for (int i = w - n; i >= n; i -= n) square(x + i, y + h - n);
  for (int j = h - n; j >= n; j -= n) square(x, y + j);
}

void DrawRainbowFrameToScreen(uint16_t* screen, int x, int y, int w, int h, int phase, int size) {
  ImageRecord image = ScreenImage(screen);
  DrawRainbowFrame(&image, x, y, w, h, phase, size);
}

namespace {

// The tiles of a window box, each drawn by draw(frame x, frame y, x, y).
template <typename DrawTile>
void DrawBoxTiles(int x, int y, int w, int h, DrawTile draw) {
  // Edge tiles go first because the corners below cover their ends. With w = 50 six tiles reach 48
  // pixels, and the right corner at x + 42 closes the remaining gap.
  for (int i = 0; i < w / 8; ++i) {
    draw(8, 0, x + 8 * i, y);
    draw(8, 16, x + 8 * i, y + h - 8);
  }
  for (int j = 0; j < h / 8; ++j) {
    draw(16, 8, x + w - 8, y + 8 * j);
    draw(0, 8, x, y + 8 * j);
  }
  draw(0, 0, x, y);
  draw(16, 0, x + w - 8, y);
  draw(0, 16, x, y + h - 8);
  draw(16, 16, x + w - 8, y + h - 8);
}

// The body rows of a window box: fill(row y, colour) for rows y + 4 .. y + h - 5.
template <typename FillRow>
void FillBoxBody(int y, int h, int r1, int g1, int b1, int r2, int g2, int b2, FillRow fill) {
  // With h of 8 or less the loop doesn't run, so n is never a zero divisor.
  const int n = h - 8;
  for (int i = 0; i < n; ++i) {
    // The second colour is approached but not reached: from 0 to 100 over 4 rows gives 0, 25, 50,
    // 75.
    const int r = (i * r2 + (n - i) * r1) / n, g = (i * g2 + (n - i) * g1) / n, b = (i * b2 + (n - i) * b1) / n;
    fill(y + 4 + i, MakeColor(r, g, b));
  }
}

}  // namespace

void DrawWindowBox(ImageRecord* image, int x, int y, int w, int h, const ImageRecord* frame, int r1, int g1, int b1,
                   int r2, int g2, int b2, int mode) {
  if (!image || !image->pixels) return;
  DrawBoxTiles(x, y, w, h, [&](int fx, int fy, int dx, int dy) {
    DrawImage(image, dx, dy, frame, fx, fy, 8, 8, 0, 0, 128, nullptr);
  });
  // The body starts 4 pixels inside the box while the tiles are 8 wide, so it paints over their
  // inner half and must follow them. Level 32 matters to mode 4 only, where it makes the fill draw
  // nothing.
  FillBoxBody(y, h, r1, g1, b1, r2, g2, b2,
              [&](int row, uint16_t colour) { FillImageRect(image, x + 4, row, w - 8, 1, colour, mode, 32, nullptr); });
}

void DrawWindowBoxAlpha(ImageRecord* image, int x, int y, int w, int h, const ImageRecord* frame, int r1, int g1,
                        int b1, int r2, int g2, int b2, int level) {
  if (!image || !image->pixels) return;
  DrawBoxTiles(x, y, w, h, [&](int fx, int fy, int dx, int dy) {
    DrawImageAlpha(image, dx, dy, frame, fx, fy, 8, 8, 0, level);
  });
  // Maps level 0..32 to 16..32, so the body and shadow leave at least half of what lies beneath:
  // level 8 gives 20. At 32 neither is drawn.
  const int fill = level / 2 + 16;
  FillBoxBody(y, h, r1, g1, b1, r2, g2, b2,
              [&](int row, uint16_t colour) { FillImageRect(image, x + 4, row, w - 8, 1, colour, 4, fill, nullptr); });
  const uint16_t shadow = MakeColor(32, 32, 32);
  // The right strip includes the lower right corner and the bottom strip ends just before it, so
  // the two don't overlap and no pixel is darkened twice.
  FillImageRect(image, x + w, y + 4, 4, h, shadow, 4, fill, nullptr);
  FillImageRect(image, x + 4, y + h, w - 4, 4, shadow, 4, fill, nullptr);
}

void ToneColorInPlace(uint16_t* colour, uint8_t r, uint8_t g, uint8_t b) {
  if (colour) ToneColor(colour, *colour, r, g, b);
}

// Both tables must hold 256 colours, as for the other palette functions here.
void MakeTonedPalette5(uint16_t* out, const uint16_t* in, uint8_t r, uint8_t g, uint8_t b) {
  if (!out || !in) return;
  for (int i = 0; i < 256; ++i) ToneColor(&out[i], in[i], r, g, b);
}

// Level 16 turns the channels (30, 15, 0), whose average is 15, into (22, 15, 7). Each entry is
// read before it is written, so out may be the same table as in.
void MakeGreyPalette(uint16_t* out, const uint16_t* in, int level) {
  if (!out || !in) return;
  const int l = std::clamp(level, 0, 32);
  for (int i = 0; i < 256; ++i) {
    const Channels5 c = SplitChannels5(in[i]);
    const int grey = (c.r + c.g + c.b) / 3;
    auto mix = [&](int v) { return ((32 - l) * grey + l * v) >> 5; };
    out[i] = PackChannels5(mix(c.r), mix(c.g), mix(c.b));
  }
}

// Applied twice it restores the 5-bit channels.
void MakeInvertedPalette(uint16_t* out, const uint16_t* in) {
  if (!out || !in) return;
  for (int i = 0; i < 256; ++i) {
    const Channels5 c = SplitChannels5(in[i]);
    out[i] = PackChannels5(31 - c.r, 31 - c.g, 31 - c.b);
  }
}

void MakeMixedPalette(uint16_t* out, const uint16_t* in, uint16_t colour, int level) {
  if (!out || !in) return;
  // The clamp keeps both weights between 0 and 32, so no channel leaves 0 to 31. At level 8 a
  // channel of 31 mixed with 0 gives 248 >> 5 = 7.
  const int l = std::clamp(level, 0, 32);
  const Channels5 k = SplitChannels5(colour);
  for (int i = 0; i < 256; ++i) {
    const Channels5 c = SplitChannels5(in[i]);
    out[i] = PackChannels5((c.r * l + k.r * (32 - l)) >> 5, (c.g * l + k.g * (32 - l)) >> 5, (c.b * l + k.b * (32 - l)) >> 5);
  }
}

// Doesn't clip: the caller vouches for count pixels from the pointer on.
void FillSpan16(uint16_t* pixels, int count, uint16_t colour, int mode) {
  if (!pixels || count < 1) return;
  const uint32_t half = CurrentBlendMasks().half;
  for (int i = 0; i < count; ++i) {
    uint16_t& p = pixels[i];
    switch (mode) {
      case 0:
        p = colour;
        break;
      case 1:
        p = BlendHalf(colour, p, half);
        break;
      case 2:
        p = AddChannelsSaturated(p, colour);
        break;
      default:
        return;
    }
  }
}

}  // namespace kt
