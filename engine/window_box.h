// Fills, one-pixel frames, rainbow frames and window boxes on pictures and the 640x480 screen
// memory, and colour arithmetic on colours, palettes and pixel spans.
//
// Work on 5-bit channels takes green as its upper 5 bits on a 565 display (its lowest bit is 0
// in every result).
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

// Clipped to the clip rectangle (within the record) or to the record.
void FillImageRect8(ImageRecord* image, int x, int y, int w, int h, uint8_t index, const Rect* clip);
// Modes: 0 solid, 1 50%, 2 per-channel saturating add, 4 translucent with level 0..32 the
// destination's share; others draw nothing.
void FillImageRect(ImageRecord* image, int x, int y, int w, int h, uint16_t colour, int mode, int level,
                   const Rect* clip);
void FillScreenRect(uint16_t* screen, int x, int y, int w, int h, uint16_t colour, int mode, int level,
                    const Rect* clip);
// Columns x and x + w - 1, rows y and y + h - 1.
void FrameScreenRect(uint16_t* screen, int x, int y, int w, int h, uint16_t colour, const Rect* clip);
void FrameImageRect(ImageRecord* image, int x, int y, int w, int h, uint16_t colour, const Rect* clip);
// A frame of size x size squares running once round the hues; 50 phase steps turn it once.
void DrawRainbowFrame(ImageRecord* image, int x, int y, int w, int h, int phase, int size);
void DrawRainbowFrameToScreen(uint16_t* screen, int x, int y, int w, int h, int phase, int size);
// Hue 0..191: 0 blue, 64 green, 128 red.
uint16_t HueColor16(int hue);

// The frame picture is an indexed 24x24 picture of eight 8x8 tiles; the body is a vertical
// gradient from (r1, g1, b1) to (r2, g2, b2) filled in the given FillImageRect mode.
void DrawWindowBox(ImageRecord* image, int x, int y, int w, int h, const ImageRecord* frame, int r1, int g1, int b1,
                   int r2, int g2, int b2, int mode);
// Translucent at level 0..32, with a shadow at the right and bottom.
void DrawWindowBoxAlpha(ImageRecord* image, int x, int y, int w, int h, const ImageRecord* frame, int r1, int g1,
                        int b1, int r2, int g2, int b2, int level);

// Tone factors: 128 unchanged, 0 black, 255 white, on 5-bit channels.
void ToneColorInPlace(uint16_t* colour, uint8_t r, uint8_t g, uint8_t b);
void MakeTonedPalette5(uint16_t* out, const uint16_t* in, uint8_t r, uint8_t g, uint8_t b);
// Level 0 grey (the channels' average), 32 the input colours.
void MakeGreyPalette(uint16_t* out, const uint16_t* in, int level);
void MakeInvertedPalette(uint16_t* out, const uint16_t* in);
// Level 32 the input colours, 0 the colour.
void MakeMixedPalette(uint16_t* out, const uint16_t* in, uint16_t colour, int level);
// Mode 0 set, 1 50%, 2 saturating add; others nothing.
void FillSpan16(uint16_t* pixels, int count, uint16_t colour, int mode);

}  // namespace kt
