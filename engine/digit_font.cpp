/*
 * Draws decimal numbers and extra symbols by cutting glyphs out of one 8-bit picture. The global
 * DigitFont holds that picture together with the current layout and colour, so a style set by one
 * caller stays in force for the next. Colour is chosen by copying a 16-entry gradient within the
 * picture's palette into the entries the glyphs use, and DrawNumber then picks the digits and
 * passes each glyph to DrawGlyph. LoadDigitFont has to come first, since the colour functions do
 * nothing without a palette.
 */
#include "engine/digit_font.h"

#include <algorithm>

#include "engine/blit_indexed.h"
#include "engine/utils.h"
#include "game/message.h"

namespace kt {

DigitFontRecord DigitFont = {10, 8, 0, 0, {}};

namespace {

struct Glyph {
  int sx, sy, w, h;
};

// Digit d lies d widths to the right: large digits fill x = 0..119 of the top row, small ones x =
// 0..99 of the row at y = 20, and the extras follow them.
constexpr Glyph kLargeDigit = {0, 0, 12, 20};
constexpr Glyph kSmallDigit = {0, 20, 10, 12};
constexpr Glyph kSuffix = {144, 0, 24, 20};

// Extra glyphs by style -1 .. -15 (-9 has none).
constexpr Glyph kExtras[15] = {
    {120, 0, 12, 20},  {132, 0, 12, 20},  {192, 0, 48, 20},  {168, 0, 24, 20},  {240, 0, 12, 20},
    {252, 0, 12, 20},  {264, 0, 24, 20},  {288, 0, 12, 20},  {0, 0, 0, 0},      {100, 20, 10, 12},
    {110, 20, 20, 12}, {130, 20, 10, 12}, {140, 20, 10, 12}, {150, 20, 20, 12}, {170, 20, 10, 12},
};

constexpr uint32_t kPowers[kMaxDigits] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// Palette entries 16..31 show the current colour; colour c keeps its gradient at (c + 2) x 16.
constexpr int kInkFirst = 16;
constexpr int kGradientSize = 16;

void CopyColour(int colour) {
  uint16_t* palette = DigitFont.picture.palette;
  if (!palette) return;
  // Colour 3, for example, copies entries 80..95 over 16..31.
  std::copy_n(palette + (colour + 2) * kGradientSize, kGradientSize, palette + kInkFirst);
}

void DrawGlyph(ImageRecord* dst, int x, int y, const Glyph& g) {
  const ImageRecord& font = DigitFont.picture;
  // The zero width catches the gap at style -9, and a glyph reaching past the right or bottom edge
  // of the picture is skipped.
  if (!font.pixels || !font.palette || g.w == 0 || g.sx + g.w > font.width || g.sy + g.h > font.height) return;
  BlitIndexed(Pixels16(*dst), x, y, dst->width, dst->height, g.w, g.h, font.pixels, g.sx, g.sy, font.width,
              font.palette, 0, nullptr);
}

}  // namespace

int LoadDigitFont() {
  FreeImage(&DigitFont.picture);
  DigitFont.advance = 10;
  DigitFont.digitCount = 8;
  DigitFont.alignment = 0;
  DigitFont.colour = 0;
  return LoadPackImage("grpdata.pac", "Hdigit.bmp", &DigitFont.picture);
}

void FreeDigitFont() { FreeImage(&DigitFont.picture); }

void SetNumberLayout(int advance, int count, int alignment) {
  DigitFont.advance = advance;
  DigitFont.digitCount = std::clamp(count, 0, kMaxDigits);
  DigitFont.alignment = alignment;
}

// The alignment is left as it is: callers that want one set it with SetNumberLayout.
void SetNumberStyle(int advance, int count, int /*alignment*/, int colour) {
  SetNumberLayout(std::max(advance, 10), count, DigitFont.alignment);
  if (colour < 0 || colour >= kNumberColours) {
    ErrorPrint("DigitFont: colour %d\n", colour);
    return;
  }
  // The custom colour is copied even when already current, because its gradient may have been
  // remade since; MakeCustomNumberColour does not touch entries 16..31 itself.
  if (colour == DigitFont.colour && colour != kCustomNumberColour) return;
  DigitFont.colour = colour;
  CopyColour(colour);
}

void MakeCustomNumberColour(int r1, int g1, int b1, int r2, int g2, int b2) {
  uint16_t* palette = DigitFont.picture.palette;
  if (!palette) return;
  const int from[3] = {r1 & 255, g1 & 255, b1 & 255}, to[3] = {r2 & 255, g2 & 255, b2 & 255};
  for (int i = 0; i < kGradientSize; ++i) {
    int c[3];
    // The blend stops one step short of the end colour: from 0 to 255, i = 8 gives 127 and i = 15
    // gives 239.
    for (int k = 0; k < 3; ++k) c[k] = (from[k] * (16 - i) + to[k] * i) / 16;
    palette[(kCustomNumberColour + 2) * kGradientSize + i] =
        static_cast<uint16_t>(((c[0] >> 3) << PixelFormat.redShift) |
                              ((c[1] >> PixelFormat.greenLoss) << PixelFormat.greenShift) | (c[2] >> 3));
  }
}

void SetCustomColour(int r1, int g1, int b1, int r2, int g2, int b2) {
  MakeCustomNumberColour(r1, g1, b1, r2, g2, b2);
  SetCustomTextColour(r1, g1, b1, r2, g2, b2);
}

void DrawNumber(ImageRecord* dst, int x, int y, int value, int style) {
  if (!dst || !dst->pixels) return;
  if (style < 0) {
    if (style >= -15) DrawGlyph(dst, x, y, kExtras[-style - 1]);
    return;
  }
  if (style > 5) return;
  const bool zeros = style >= 3;
  const bool small = style == 2 || style == 5;
  const bool suffix = style == 1 || style == 4;
  Glyph digit = small ? kSmallDigit : kLargeDigit;
  const int count = DigitFont.digitCount;
  const uint32_t v = static_cast<uint32_t>(std::max(value, 0));
  int cursor = x;
  bool met = false;
  for (int i = 0; i < count; ++i) {
    // Digits above the count are dropped: 123 with count 2 draws 23. The clamp to kMaxDigits keeps
    // the index inside kPowers.
    const int d = static_cast<int>(v / kPowers[count - 1 - i] % 10);
    met = met || d != 0;
    // Zero has no leading digit to find, so its last position is drawn explicitly.
    const bool draw = zeros || met || (i == count - 1 && v == 0);
    if (draw) {
      digit.sx = (small ? kSmallDigit.w : kLargeDigit.w) * d;
      DrawGlyph(dst, cursor, y, digit);
    }
    // For 45 with count 4, alignment 0 leaves two empty positions before the 4, while another
    // alignment puts the 4 at x.
    if (draw || zeros || DigitFont.alignment == 0) cursor += DigitFont.advance;
  }
  if (suffix) DrawGlyph(dst, cursor, y, kSuffix);
}

}  // namespace kt
