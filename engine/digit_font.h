// Numbers drawn from the digit glyphs of "Hdigit.bmp": the number style (advance, digit count,
// alignment, colour) and DrawNumber.
#pragma once
#include <cstdint>

#include "engine/bmp.h"

namespace kt {

constexpr int kMaxDigits = 10;
constexpr int kCustomNumberColour = 7;
// Colours 0..13: colour c's gradient fills palette entries (c + 2) x 16 .. (c + 2) x 16 + 15.
constexpr int kNumberColours = 14;

struct DigitFontRecord {
  int32_t advance;     // pixels from one digit position to the next
  int32_t digitCount;  // 0..10
  int32_t alignment;   // 0: right-aligned in digitCount positions; other: left-aligned
  int32_t colour;      // 0..13
  ImageRecord picture;
};

extern DigitFontRecord DigitFont;

int LoadDigitFont();
void FreeDigitFont();
void SetNumberStyle(int advance, int count, int alignment, int colour);
void SetNumberLayout(int advance, int count, int alignment);
void MakeCustomNumberColour(int r1, int g1, int b1, int r2, int g2, int b2);
void SetCustomColour(int r1, int g1, int b1, int r2, int g2, int b2);
// Styles 0-5: large, large with the suffix, small; the same three with leading zeros.
// Styles -1..-8 and -10..-15: one extra glyph at (x, y).
void DrawNumber(ImageRecord* destination, int x, int y, int value, int style);

}  // namespace kt
