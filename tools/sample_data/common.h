// The pieces every module of the sample data builder shares: the spectrum palette, 8-bit
// canvases and shapes, sheets of animation cells, table records, and the writing of files
// under the sample folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/bmp_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/table_writer.h"

namespace kt::sample {

using kt::test::Bytes;
using kt::test::Rgb;

// ---------------------------------------------------------------------------------------------
// Pictures: 8-bit canvases, most over one spectrum palette.

// Index 0 black (the transparent key), 1-15 greys up to white, 16-255 a hue circle.
std::vector<Rgb> SpectrumPalette();

constexpr uint8_t kWhite = 15;

// A hue index of the spectrum palette, for a hue 0-239.
inline uint8_t Hue(int hue) { return static_cast<uint8_t>(16 + ((hue % 240) + 240) % 240); }

struct Canvas {
  int width, height;
  std::vector<uint8_t> pixels;

  Canvas(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

  void Set(int x, int y, uint8_t index) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = index;
  }
  void Fill(int x, int y, int w, int h, uint8_t index) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, index);
  }
  void Frame(int x, int y, int w, int h, uint8_t index) {
    Fill(x, y, w, 1, index);
    Fill(x, y + h - 1, w, 1, index);
    Fill(x, y, 1, h, index);
    Fill(x + w - 1, y, 1, h, index);
  }
  // Top to bottom through hues from hue0 to hue1.
  void Gradient(int x, int y, int w, int h, int hue0, int hue1) {
    for (int j = 0; j < h; ++j) Fill(x, y + j, w, 1, Hue(hue0 + (hue1 - hue0) * j / (h > 1 ? h - 1 : 1)));
  }
  void Disc(int cx, int cy, int r, uint8_t index) {
    for (int j = -r; j <= r; ++j)
      for (int i = -r; i <= r; ++i)
        if (i * i + j * j <= r * r) Set(cx + i, cy + j, index);
  }
  Bytes Bmp(const std::vector<Rgb>& palette) const { return kt::test::MakeBmp8(width, height, pixels, palette); }
};

// A background picture: a gradient with a frame, a disc and diagonal stripes.
Canvas Backdrop(int w, int h, int hue);

// A solid arrow in a 24 x 24 frame pointing in one of the eight directions (0 down, then
// clockwise: 2 left, 4 up, 6 right), shifted along it by step pixels.
void Arrow(Canvas& c, int x0, int y0, int direction, int step, uint8_t index);

// Seven segments of a w x h digit cell: top, upper left, upper right, middle, lower left,
// lower right, bottom.
void SevenSegments(Canvas& c, int x0, int y0, int w, int h, int digit, int t);

// 5 x 7 glyphs of the characters from the space to the back quote, five columns each, bit 0
// the top row.
extern const uint8_t kGlyphs5x7[65][5];

constexpr uint8_t kShadow = 1;  // black in the fonts' palettes, the darkest grey in the spectrum

// The 5 x 7 glyph of ch at (x0, y0): each column sx pixels wide, the seven rows stretched over
// h rows, each pixel in the index ink (row within the h rows).
template <typename Ink>
void Glyph(Canvas& c, int x0, int y0, char ch, int sx, int h, Ink ink) {
  if (ch < ' ' || ch > '`') return;
  const uint8_t* columns = kGlyphs5x7[ch - ' '];
  for (int y = 0; y < h; ++y)
    for (int col = 0; col < 5; ++col)
      if (columns[col] >> (y * 7 / h) & 1) c.Fill(x0 + col * sx, y0 + y, sx, 1, ink(y));
}

// Every ink pixel of the w x h box casts a black pixel at its lower right where nothing is
// drawn, so that a glyph reads on a light ground as on a dark one.
void DropShadow(Canvas& c, int x0, int y0, int w, int h);

// A block of cells of a picture sheet, as the game cuts them: columns x rows cells of w x h from
// (x, y), cell n (row by row) in hue + n x hueStep, drawn in one style.
enum class CellStyle {
  Framed,    // a gradient over 40 hues inside a white frame
  Gradient,  // a gradient over 30 hues, top to bottom
  Solid,     // one hue
  Clear,     // the transparent index 0
};
struct SheetCells {
  int x, y, w, h, columns, rows, hue, hueStep;
  CellStyle style;
};

// A sheet of width x height laid out from its table, block after block.
Canvas LaidOutSheet(int width, int height, const std::vector<SheetCells>& table);

// A short text (KS X 1001, ASCII as its full-width forms) in index, its cells' top-left at (x, y),
// drawn in the face and the 16-dot size the game's font builder renders with. Korean characters
// advance 16 pixels, ASCII ones their own width, a space 6. Nothing is drawn when no face is
// found. Answers the text's width.
int Label(Canvas& c, int x, int y, const char* text, uint8_t index);
// The index a label stands out in over the spectrum palette's index: dark grey on light colours,
// white on dark ones.
uint8_t InkOn(uint8_t index);

// ---------------------------------------------------------------------------------------------
// Animations: ".msa" files whose patterns are the cells of one picture, one part each.

// A picture of cells w x h, each a figure of its own hue on the transparent index 0.
Canvas SpriteSheet(int w, int h, int columns, int rows, int hue);

struct CellSheet {
  const char* image;  // pack entry name
  int w, h, columns, rows;
  int hotX = -1, hotY = -1;  // the cells' hot spot; the bottom centre when -1
};

enum class Play { Still, Loop, Once };

// Patterns first .. first + frames - 1: one command that stands still; an endless repeat; or
// shown once, ending on a show of one tick so that the animation's end is seen.
std::vector<kt::test::MsaCommandDef> Commands(int first, int frames, Play play, int ticks = 6);

// Pattern p is cell p of the sheet, with the sheet's hot spot (the bottom centre by default); the
// extra patterns follow.
kt::test::Bytes Animation(const CellSheet& sheet, const std::vector<std::vector<kt::test::MsaCommandDef>>& animes,
                          const std::vector<std::vector<kt::test::MsaPartDef>>& extraPatterns = {});

// count animations of frames patterns each, one after the other.
std::vector<std::vector<kt::test::MsaCommandDef>> Run(int count, int frames, Play play, int firstPattern = 0);

template <typename T>
std::vector<T> Join(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A member's hurt and down poses by direction, patterns 32 on.
std::vector<std::vector<kt::test::MsaCommandDef>> HurtPoses();

// The strike frame (the second pattern) of each attack animation, d and d + 8, carries a
// HitCode: one hit of type 1 at the struck unit.
std::vector<std::vector<kt::test::MsaCommandDef>> WithHitTags(std::vector<std::vector<kt::test::MsaCommandDef>> poses);

// ---------------------------------------------------------------------------------------------
// Tables: a u32 record count, then fixed-size little-endian records.

using Record = kt::test::TableRecord;

Bytes Table(const std::vector<Record>& records);

// ---------------------------------------------------------------------------------------------
// Writing under the sample folder.

extern std::string g_root;

bool MakeFolder(const std::string& path);
// relative to g_root
bool WriteFile(const std::string& relative, const Bytes& bytes);

}  // namespace kt::sample
