// Writes the sample data set into a folder: make_sample_data FOLDER.
//
// A small data set in the game's own formats, built with the fixture writers: "grpdata.pac" with
// the pictures and animations the start-up loads and those of chests, switches, marks, the
// leader and two monsters, and the party animations of characters 0-3 in the weapon variants
// their weapons select, with a pose each, and the world map's pictures; "mapdata.pac" with two
// field maps, one dungeon's pieces and their tile sheets and objects, and the sheet of map 63,
// whose map lies loose in "data_ud";
// the tables of "DAT"; the field maps' scripts in "SCR"; short generated sounds in "WAV" and
// "BGM", and the voice clips of a disc folder "disc". The pictures are generated shapes and
// gradients. The fonts are not written: the game builds them at its first start. Save slot 0
// holds a game in progress.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <array>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "game/characters.h"
#include "maps/world_map.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/combat_writer.h"
#include "tests/support/item_writer.h"
#include "tests/support/map_writer.h"
#include "tests/support/monster_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/number_font_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/ring_pictures.h"
#include "tests/support/save_writer.h"
#include "tests/support/script_asm.h"
#include "tests/support/table_writer.h"
#include "tests/support/wav_writer.h"

namespace {

using kt::test::Bytes;
using kt::test::Rgb;

// ---------------------------------------------------------------------------------------------
// Pictures: 8-bit canvases, most over one spectrum palette.

// Index 0 black (the transparent key), 1-15 greys up to white, 16-255 a hue circle.
std::vector<Rgb> SpectrumPalette() {
  std::vector<Rgb> palette(256);
  for (int i = 1; i < 16; ++i) {
    auto v = static_cast<uint8_t>(i * 17);
    palette[i] = {v, v, v};
  }
  for (int i = 16; i < 256; ++i) {
    double h = (i - 16) * 6.0 / 240.0;
    int sector = static_cast<int>(h);
    auto up = static_cast<uint8_t>((h - sector) * 255);
    auto down = static_cast<uint8_t>(255 - up);
    switch (sector % 6) {
      case 0: palette[i] = {255, up, 0}; break;
      case 1: palette[i] = {down, 255, 0}; break;
      case 2: palette[i] = {0, 255, up}; break;
      case 3: palette[i] = {0, down, 255}; break;
      case 4: palette[i] = {up, 0, 255}; break;
      default: palette[i] = {255, 0, down}; break;
    }
  }
  return palette;
}

constexpr uint8_t kWhite = 15;

// A hue index of the spectrum palette, for a hue 0-239.
uint8_t Hue(int hue) { return static_cast<uint8_t>(16 + ((hue % 240) + 240) % 240); }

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
  // A sheet of framed cells of w x h, each with its own hue.
  void Cells(int w, int h, int hueStep) {
    int n = 0;
    for (int y = 0; y + h <= height; y += h)
      for (int x = 0; x + w <= width; x += w, ++n) {
        Gradient(x + 1, y + 1, w - 2, h - 2, n * hueStep, n * hueStep + 40);
        Frame(x, y, w, h, kWhite);
      }
  }
  Bytes Bmp(const std::vector<Rgb>& palette) const { return kt::test::MakeBmp8(width, height, pixels, palette); }
};

// A background picture: a gradient with a frame, a disc and diagonal stripes.
Canvas Backdrop(int w, int h, int hue) {
  Canvas c(w, h);
  c.Gradient(0, 0, w, h, hue, hue + 60);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x + y) % 32 < 2) c.Set(x, y, Hue(hue + 120));
  c.Disc(w / 2, h / 2, (w < h ? w : h) / 4, kWhite);
  c.Frame(0, 0, w, h, kWhite);
  return c;
}

// A solid arrow in a 24 x 24 frame pointing in one of the eight directions (0 down, then
// clockwise: 2 left, 4 up, 6 right), shifted along it by step pixels.
void Arrow(Canvas& c, int x0, int y0, int direction, int step, uint8_t index) {
  static const int dx[8] = {0, -1, -1, -1, 0, 1, 1, 1};
  static const int dy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  const double len = std::sqrt(double(dx[direction] * dx[direction] + dy[direction] * dy[direction]));
  const double ux = dx[direction] / len, uy = dy[direction] / len;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      double px = x - 11.5 - ux * (step - 2), py = y - 11.5 - uy * (step - 2);
      double along = px * ux + py * uy, across = std::fabs(-px * uy + py * ux);
      bool head = along > -2 && along < 9 && across < (9 - along) * 0.8;
      bool shaft = along >= -9 && along <= -2 && across < 2.5;
      if (head || shaft) c.Set(x0 + x, y0 + y, index);
    }
}

// The cursor picture: 24 x 24 frames (walking and running arrows by direction, pointers, marks).
Canvas CursorPicture() {
  Canvas c(288, 240);
  for (int d = 0; d < 8; ++d)
    for (int k = 0; k < 6; ++k) {
      Arrow(c, 24 * k, 24 * d, d, k, Hue(d * 30));
      Arrow(c, 144 + 24 * k, 24 * d, d, k, Hue(d * 30 + 120));
    }
  auto pointer = [&](int x0, int y0, uint8_t index) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x <= y / 2 + y / 4 && x < 12; ++x) c.Set(x0 + 4 + x, y0 + 4 + y, index);
  };
  for (int k = 0; k < 8; ++k) pointer(96 + 24 * k, 192, Hue(k * 30));
  for (int k = 0; k < 4; ++k) pointer(24 * k, 216, k % 2 ? kWhite : Hue(80));
  for (int k = 0; k < 3; ++k) {  // targeting marks: a ring with a cross
    int x0 = k == 2 ? 144 : 96 + 24 * k;
    for (int a = 0; a < 360; a += 3)
      c.Set(x0 + 12 + static_cast<int>(9 * std::cos(a * M_PI / 180)),
            216 + 12 + static_cast<int>(9 * std::sin(a * M_PI / 180)), Hue(k * 60));
    c.Fill(x0 + 11, 216 + 2, 2, 20, kWhite);
    c.Fill(x0 + 2, 216 + 11, 20, 2, kWhite);
  }
  return c;
}

// Seven segments of a w x h digit cell: top, upper left, upper right, middle, lower left,
// lower right, bottom.
void SevenSegments(Canvas& c, int x0, int y0, int w, int h, int digit, int t) {
  static const uint8_t segments[10] = {0x77, 0x24, 0x5D, 0x6D, 0x2E, 0x6B, 0x7B, 0x25, 0x7F, 0x6F};
  const uint8_t s = segments[digit];
  const int mid = (h - t) / 2;
  auto bar = [&](int x, int y, int bw, int bh) {
    for (int j = 0; j < bh; ++j)
      for (int i = 0; i < bw; ++i) c.Set(x0 + x + i, y0 + y + j, static_cast<uint8_t>(16 + 15 * (y + j) / (h - 1)));
  };
  if (s & 0x01) bar(1, 0, w - 3, t);
  if (s & 0x02) bar(0, 0, t, mid + t);
  if (s & 0x04) bar(w - 1 - t, 0, t, mid + t);
  if (s & 0x08) bar(1, mid, w - 3, t);
  if (s & 0x10) bar(0, mid, t, h - mid);
  if (s & 0x20) bar(w - 1 - t, mid, t, h - mid);
  if (s & 0x40) bar(1, h - t, w - 3, t);
}

// "Hdigit.bmp": large 12 x 20 digits in row 0, small 10 x 12 ones in row 20, extra glyphs after
// them; the glyph pixels use indices 16-31, and indices (c + 2) x 16 .. + 15 hold the gradient of
// number colour c (0-13).
Bytes DigitPicture() {
  Canvas c(300, 32);
  for (int d = 0; d < 10; ++d) {
    SevenSegments(c, 12 * d, 0, 12, 20, d, 2);
    SevenSegments(c, 10 * d, 20, 10, 12, d, 2);
  }
  const int largeExtras[][2] = {{120, 12}, {132, 12}, {144, 24}, {168, 24}, {192, 48},
                                {240, 12}, {252, 12}, {264, 24}, {288, 12}};
  for (const auto& e : largeExtras) c.Frame(e[0] + 1, 2, e[1] - 2, 16, 24);
  const int smallExtras[][2] = {{100, 10}, {110, 20}, {130, 10}, {140, 10}, {150, 20}, {170, 10}};
  for (const auto& e : smallExtras) c.Frame(e[0] + 1, 21, e[1] - 2, 10, 24);
  return c.Bmp(kt::test::NumberFontPalette());
}

// "daeth321.bmp": the countdown marks over the walking members, 24 x 24 frames side by side for
// the status values 15-18, a digit 3 to 0 on a disc around the transparent index 0.
Canvas StatusMarkSheet() {
  Canvas c(96, 24);
  for (int f = 0; f < 4; ++f) {
    c.Disc(24 * f + 12, 12, 11, Hue(120 + 30 * f));
    c.Fill(24 * f + 6, 3, 12, 18, kWhite);
    SevenSegments(c, 24 * f + 7, 4, 10, 16, 3 - f, 2);
  }
  return c;
}

// "dmoji.bmp": 8 x 8 glyphs in one row from x = 88, glyph i for the character 32 + i; palette
// entry 10 is the text colour. Each glyph shows its character's bits as a pattern in a box.
Bytes DebugFontPicture() {
  const int glyphs = 65;
  Canvas c(88 + 8 * glyphs, 8);
  for (int i = 1; i < glyphs; ++i) {
    const int x0 = 88 + 8 * i, code = 32 + i;
    c.Frame(x0, 0, 7, 7, 10);
    for (int bit = 0; bit < 7; ++bit)
      if (code & (1 << bit)) c.Fill(x0 + 1 + (bit % 3) * 2, 1 + (bit / 3) * 2, 1, 1, 10);
  }
  std::vector<Rgb> palette(16);
  palette[10] = {255, 255, 255};
  return c.Bmp(palette);
}

// "LifeBar2.bmp": the gauge frame, the HP and SP bars and their drain rows, name plates.
Canvas LifeBarPicture() {
  Canvas c(144, 128);
  c.Fill(0, 0, 140, 32, 2);
  c.Frame(0, 0, 140, 32, kWhite);
  c.Frame(2, 2, 136, 28, 8);
  c.Gradient(4, 32, 74, 17, 0, 20);    // HP bar
  c.Gradient(4, 52, 74, 17, 30, 40);   // HP drain
  c.Gradient(4, 72, 75, 10, 150, 160); // SP bar
  c.Gradient(4, 84, 75, 10, 120, 130); // SP drain
  for (int ch = 0; ch < 8; ++ch) {
    c.Fill(80, 32 + 12 * ch, 40, 12, Hue(ch * 30));
    c.Frame(80, 32 + 12 * ch, 40, 12, kWhite);
  }
  return c;
}

// The window frame's 8 x 8 tiles, each in its own hue, and in another hue the halves that close
// an edge 4 pixels short: the right halves of the top and bottom edges, the lower halves of the
// left and right ones. Each corner has a transparent 2 x 2 hole at its inner corner.
void MenuFrameTiles(Canvas& c) {
  c.Fill(0, 144, 8, 8, Hue(0));
  c.Fill(8, 144, 4, 8, Hue(20));
  c.Fill(12, 144, 4, 8, Hue(40));
  c.Fill(16, 144, 8, 8, Hue(60));
  c.Fill(0, 152, 8, 4, Hue(80));
  c.Fill(0, 156, 8, 4, Hue(100));
  c.Fill(16, 152, 8, 4, Hue(120));
  c.Fill(16, 156, 8, 4, Hue(140));
  c.Fill(0, 160, 8, 8, Hue(160));
  c.Fill(8, 160, 4, 8, Hue(180));
  c.Fill(12, 160, 4, 8, Hue(200));
  c.Fill(16, 160, 8, 8, Hue(220));
  c.Fill(6, 150, 2, 2, 0);
  c.Fill(16, 150, 2, 2, 0);
  c.Fill(6, 160, 2, 2, 0);
  c.Fill(16, 160, 2, 2, 0);
}

// "grp004.bmp": the menu sheet; the window frame tiles at (0..23, 144..167), the step piece at
// (0, 176).
Canvas MenuSheet() {
  Canvas c(256, 256);
  c.Cells(32, 16, 13);
  c.Fill(0, 144, 32, 56, 0);
  MenuFrameTiles(c);
  c.Gradient(0, 176, 32, 24, 60, 90);
  kt::test::PaintRingSheetParts(c.pixels, c.width, c.height);
  return c;
}

// "win.bmp": the window skin, eight 8 x 8 tiles of a 24 x 24 frame.
Canvas WindowSkin() {
  Canvas c(24, 24);
  c.Frame(0, 0, 24, 24, kWhite);
  c.Frame(1, 1, 22, 22, 10);
  c.Frame(2, 2, 20, 20, Hue(150));
  c.Fill(3, 3, 18, 18, 0);
  for (int k = 0; k < 4; ++k) c.Disc(k % 2 ? 19 : 4, k / 2 ? 19 : 4, 2, Hue(40));
  return c;
}

// "Botan.bmp": the key-wait cursor, two 20 x 20 frames.
Canvas KeyWaitCursor() {
  Canvas c(40, 20);
  for (int f = 0; f < 2; ++f)
    for (int y = 0; y < 12; ++y) c.Fill(20 * f + 4 + y / 2, 4 + y + f * 2, 12 - y, 1, f ? kWhite : Hue(40));
  return c;
}

// "grp005.bmp": a 4 x 4 flake at (0, 0), 2 x 2 motes at (2a, 8), splash frames 32 x 32 from
// y 32, the blinking 24 x 24 markers at (24f, 64).
Canvas ParticlePicture() {
  Canvas c(128, 96);
  c.Fill(0, 0, 4, 4, kWhite);
  for (int a = 0; a < 4; ++a) c.Fill(2 * a, 8, 2, 2, static_cast<uint8_t>(9 + 2 * a));
  for (int f = 0; f < 4; ++f)
    for (int a = 0; a < 360; a += 4)
      c.Set(32 * f + 16 + static_cast<int>((3 + 3 * f) * std::cos(a * M_PI / 180)),
            32 + 24 + static_cast<int>((1 + f) * std::sin(a * M_PI / 180)), Hue(140));
  for (int f = 0; f < 4; ++f) {
    c.Frame(24 * f + 2 + f, 64 + 2 + f, 20 - 2 * f, 20 - 2 * f, Hue(40 + 20 * f));
    c.Disc(24 * f + 12, 64 + 12, 2, kWhite);
  }
  return c;
}

// "move00.bmp", the world map: a sea of blues, an island round every place, the roads between
// neighbouring places and a white ring on each place's marker point.
Canvas WorldMapPicture() {
  Canvas c(576, 448);
  c.Gradient(0, 0, 576, 448, 150, 170);
  for (int n = 0; n < kt::kWorldMapPlaces; ++n) {
    const kt::WorldMapPlace& p = kt::WorldMapPlaces[n];
    c.Disc(p.markerX, p.markerY, 34, Hue(80));
    c.Disc(p.markerX - 6, p.markerY + 4, 22, Hue(70));
  }
  for (int n = 0; n < kt::kWorldMapPlaces; ++n) {
    const kt::WorldMapPlace& a = kt::WorldMapPlaces[n];
    for (int8_t to : a.neighbours) {
      if (to < 0 || to >= kt::kWorldMapPlaces) continue;
      const kt::WorldMapPlace& b = kt::WorldMapPlaces[to];
      const int steps = std::max(std::abs(b.markerX - a.markerX), std::abs(b.markerY - a.markerY));
      for (int k = 0; k <= steps; ++k)
        c.Fill(a.markerX + (b.markerX - a.markerX) * k / std::max(steps, 1) - 1,
               a.markerY + (b.markerY - a.markerY) * k / std::max(steps, 1) - 1, 3, 3, Hue(30));
    }
  }
  for (int n = 0; n < kt::kWorldMapPlaces; ++n) {
    const kt::WorldMapPlace& p = kt::WorldMapPlaces[n];
    c.Disc(p.markerX, p.markerY, 5, kWhite);
    c.Disc(p.markerX, p.markerY, 3, Hue(0));
  }
  return c;
}

// "move01.bmp", loaded beside the world map and never drawn: the islands as a mask.
Canvas WorldMapMask() {
  Canvas c(576, 448);
  for (int n = 0; n < kt::kWorldMapPlaces; ++n)
    c.Disc(kt::WorldMapPlaces[n].markerX, kt::WorldMapPlaces[n].markerY, 34, kWhite);
  return c;
}

// A sheet of marks of w x h in a row or block, each its own hue.
Canvas MarkSheet(int width, int height, int w, int h, int hueStep) {
  Canvas c(width, height);
  c.Cells(w, h, hueStep);
  return c;
}

// ---------------------------------------------------------------------------------------------
// Animations: ".msa" files whose patterns are the cells of one picture, one part each.

// A picture of cells w x h, each a figure of its own hue on the transparent index 0.
Canvas SpriteSheet(int w, int h, int columns, int rows, int hue) {
  Canvas c(w * columns, h * rows);
  for (int n = 0; n < columns * rows; ++n) {
    const int x = w * (n % columns), y = h * (n / columns);
    const int r = (w < h ? w : h) / 4;
    c.Disc(x + w / 2, y + h - r - 1 - n % 3, r, Hue(hue + 9 * n));
    c.Disc(x + w / 2, y + h / 3, r * 2 / 3, Hue(hue + 9 * n + 120));
    c.Set(x + w / 2, y + h - 1, kWhite);
  }
  return c;
}

struct CellSheet {
  const char* image;  // pack entry name
  int w, h, columns, rows;
};

enum class Play { Still, Loop, Once };

// Patterns first .. first + frames - 1: one command that stands still; an endless repeat; or
// shown once, ending on a show of one tick so that the animation's end is seen.
std::vector<kt::test::MsaCommandDef> Commands(int first, int frames, Play play, int ticks = 6) {
  using namespace kt::test;
  if (play == Play::Still) return {MsaShow(first, 1)};
  std::vector<MsaCommandDef> c;
  if (play == Play::Loop) c.push_back(MsaRepeat(0));
  for (int f = 0; f < frames; ++f) c.push_back(MsaShow(first + f, ticks));
  c.push_back(play == Play::Loop ? MsaRepeatEnd() : MsaShow(first + frames - 1, 1));
  return c;
}

// Pattern p is cell p of the sheet, with its hot spot at the bottom centre; the extra patterns
// follow.
kt::test::Bytes Animation(const CellSheet& sheet, const std::vector<std::vector<kt::test::MsaCommandDef>>& animes,
                          const std::vector<std::vector<kt::test::MsaPartDef>>& extraPatterns = {}) {
  kt::test::MsaWriter msa;
  msa.AddImage(sheet.image);
  for (int n = 0; n < sheet.columns * sheet.rows; ++n) {
    kt::test::MsaPartDef part;
    part.width = sheet.w;
    part.height = sheet.h;
    part.hotX = sheet.w / 2;
    part.hotY = sheet.h - 1;
    part.srcX = sheet.w * (n % sheet.columns);
    part.srcY = sheet.h * (n / sheet.columns);
    msa.AddPattern({part});
  }
  for (const auto& parts : extraPatterns) msa.AddPattern(parts);
  for (const auto& commands : animes) msa.AddAnime(commands);
  return msa.Build();
}

// count animations of frames patterns each, one after the other.
std::vector<std::vector<kt::test::MsaCommandDef>> Run(int count, int frames, Play play, int firstPattern = 0) {
  std::vector<std::vector<kt::test::MsaCommandDef>> animes;
  for (int a = 0; a < count; ++a) animes.push_back(Commands(firstPattern + a * frames, frames, play));
  return animes;
}

template <typename T>
std::vector<T> Join(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Emotion mark a (0-10) bobs over two cells while it loops; a + 11 closes it: a last cell, then
// the empty pattern 8 held.
std::vector<std::vector<kt::test::MsaCommandDef>> EmotionMarks() {
  using namespace kt::test;
  std::vector<std::vector<MsaCommandDef>> animes;
  for (int a = 0; a < 11; ++a) animes.push_back(Commands(2 * (a % 4), 2, Play::Loop, 8));
  for (int a = 0; a < 11; ++a) animes.push_back({MsaShow(2 * (a % 4) + 1, 6), MsaShow(8, 4), MsaStop(0xFFFF)});
  return animes;
}

// A member's hurt and down poses by direction, patterns 32 on: two frames of 6 ticks and a
// last command of 2 ticks, so that the animation's end is seen (the hurt pose lasts until
// then; an ending of one tick is never seen).
std::vector<std::vector<kt::test::MsaCommandDef>> HurtPoses() {
  using namespace kt::test;
  std::vector<std::vector<MsaCommandDef>> animes;
  for (int d = 0; d < 8; ++d) animes.push_back({MsaShow(32 + 2 * d, 6), MsaShow(33 + 2 * d, 5), MsaShow(33 + 2 * d, 2)});
  return animes;
}

// The animations of both packs with their pictures. The start-up's own ones keep to the graphic
// runs of their slots: "System.msa" at most 312 parts, "grp003.msa" 16, "bs.msa" 264.
// The strike frame (the second pattern) of each attack animation, d and d + 8, carries a
// HitCode: one hit of type 1 at the struck unit.
std::vector<std::vector<kt::test::MsaCommandDef>> WithHitTags(std::vector<std::vector<kt::test::MsaCommandDef>> poses) {
  for (size_t a = 0; a < poses.size() && a < 16; ++a)
    if (poses[a].size() > 1) poses[a][1].tag = 0x1000;
  return poses;
}

void AddAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  struct File {
    const char* name;
    CellSheet sheet;
    std::vector<std::vector<kt::test::MsaCommandDef>> animes;
  };
  const CellSheet menu = {"System_i.bmp", 32, 32, 8, 2}, tech = {"grp003_i.bmp", 32, 32, 4, 2},
                  status = {"bs_i.bmp", 16, 16, 8, 4}, mark = {"Evmark_i.bmp", 16, 16, 8, 1},
                  member = {"char00_i.bmp", 32, 48, 8, 6};
  const File files[] = {
      {"System.msa", menu, Run(8, 2, Play::Loop)},
      {"grp003.msa", tech, Run(4, 2, Play::Loop)},
      {"bs.msa", status, Run(16, 2, Play::Loop)},
      // Standing and walking by direction, then hurt and down.
      {"char0000.msa", member, Join(Run(16, 2, Play::Loop), HurtPoses())},
      {"char000b.msa", member, Run(16, 2, Play::Loop)},
      {"char0001.msa", member, WithHitTags(Run(24, 2, Play::Once))},
  };
  for (const File& f : files) pack.AddEntry(f.name, Animation(f.sheet, f.animes));
  pack.AddEntry("Evmark.msa", Animation(mark, EmotionMarks(), {{}}));
  // each sheet's hue 37 on from the one before; the two after the status icons belong to the
  // chests and the trap switches, which have pictures of their own
  int hue = 0;
  for (const CellSheet* sheet : {&menu, &tech, &status, &mark, &member})
    pack.AddEntry(sheet->image,
                  SpriteSheet(sheet->w, sheet->h, sheet->columns, sheet->rows, hue += sheet == &mark ? 111 : 37).Bmp(palette));
}

// ---------------------------------------------------------------------------------------------
// The monster kinds' animations: "mnst%03d0.msa" the body, "mnst%03d1.msa" the melee variant,
// "mnst%03d2.msa" the spell or technique variant, over one sheet per kind of 32 x 32 cells in
// rows of eight directions: standing (two frames), walking (two frames), hurt, a flash, attack,
// the segment and the arrow.

std::vector<kt::test::MonsterKindDef> MonsterKindDefs();

constexpr int kMonsterSheetRows = 9;
enum MonsterCell { kStandCell = 0, kWalkCell = 16, kHurtCell = 32, kFlashCell = 40, kAttackCell = 48,
                   kSegmentCell = 56, kArrowCell = 64 };

// Kind n's figure in a cell, facing d: its eyes towards the direction, lifted by lift pixels;
// flat for a hurt figure, lunging for an attack.
void MonsterFigure(Canvas& c, int x, int y, int n, int d, int lift, int pose) {
  static const int kDx[8] = {0, -1, -1, -1, 0, 1, 1, 1}, kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  const uint8_t body = pose == 1 ? kWhite : Hue(n == 0 ? 80 : n == 1 ? 190 : n == 2 ? 30 : 140);
  const uint8_t dark = pose == 1 ? 10 : Hue(n == 0 ? 90 : n == 1 ? 200 : n == 2 ? 20 : 150);
  const int lunge = pose == 2 ? 5 : 0;
  const int cx = x + 16 + kDx[d] * lunge, base = y + 31 - lift + kDy[d] * lunge / 2;
  const int squash = pose == 3 ? 4 : 0;
  switch (n) {
    case 0:  // a slime: a wide blob
      c.Fill(cx - 11, base - 9 + squash, 23, 9 - squash, body);
      c.Disc(cx, base - 10 + squash, 8 - squash / 2, body);
      c.Fill(cx - 11, base - 1, 23, 1, dark);
      break;
    case 1:  // a bat: a body between two wings
      c.Disc(cx, base - 14, 5, body);
      for (int w = 0; w < 10; ++w) {
        c.Fill(cx - 6 - w, base - 18 + w / 2 - (lift & 2), 1, 6 - w / 3, dark);
        c.Fill(cx + 6 + w, base - 18 + w / 2 - (lift & 2), 1, 6 - w / 3, dark);
      }
      break;
    case 2:  // an archer: a hooded figure with a bow
      c.Fill(cx - 5, base - 18 + squash, 11, 18 - squash, body);
      c.Disc(cx, base - 22 + squash, 5, dark);
      c.Fill(cx + (kDx[d] < 0 ? -9 : 8), base - 24 + squash, 2, 16, Hue(40));
      break;
    default:  // a healer: a floating orb with a cross
      c.Disc(cx, base - 16, 9, body);
      c.Fill(cx - 1, base - 22, 3, 13, kWhite);
      c.Fill(cx - 6, base - 17, 13, 3, kWhite);
      break;
  }
  if (pose == 2) c.Fill(cx + kDx[d] * 10 - 2, base - 14 + kDy[d] * 6, 5, 5, kWhite);  // the blow
  const int ex = cx + kDx[d] * 4, ey = base - 14 + squash + kDy[d] * 3;
  c.Fill(ex - 3, ey, 2, 2, 1);
  c.Fill(ex + 2, ey, 2, 2, 1);
}

Canvas MonsterSheet(int n) {
  static const int kDx[8] = {0, -1, -1, -1, 0, 1, 1, 1}, kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  Canvas c(32 * 8, 32 * kMonsterSheetRows);
  auto at = [&](int cell, int d, int lift, int pose) { MonsterFigure(c, 32 * (cell % 8), 32 * (cell / 8), n, d, lift, pose); };
  for (int d = 0; d < 8; ++d) {
    at(kStandCell + 2 * d, d, 0, 0);
    at(kStandCell + 2 * d + 1, d, 1, 0);
    at(kWalkCell + 2 * d, d, 3, 0);
    at(kWalkCell + 2 * d + 1, d, 0, 0);
    at(kHurtCell + d, d, 0, 3);
    at(kFlashCell + d, d, 0, 1);
    at(kAttackCell + d, d, 0, 2);
    // an arrow along direction d
    const int x = 32 * ((kArrowCell + d) % 8) + 16, y = 32 * ((kArrowCell + d) / 8) + 16;
    for (int k = -8; k <= 8; ++k) c.Fill(x + kDx[d] * k - (kDx[d] == 0), y + kDy[d] * k - (kDy[d] == 0), 2, 2, Hue(40));
    c.Fill(x + kDx[d] * 8 - 1, y + kDy[d] * 8 - 1, 3, 3, kWhite);
  }
  const int sx = 32 * (kSegmentCell % 8), sy = 32 * (kSegmentCell / 8);
  c.Disc(sx + 16, sy + 24, 5, Hue(150));
  c.Disc(sx + 16, sy + 24, 2, kWhite);
  return c;
}

// The body: 0-7 standing, 8-15 walking, 16-23 hurt (a flash between two hurt frames, played once
// and ending on the hurt frame; dying holds it), 24-31 standing again, 32 the segment.
std::vector<std::vector<kt::test::MsaCommandDef>> MonsterBody() {
  using namespace kt::test;
  std::vector<std::vector<MsaCommandDef>> animes;
  for (int d = 0; d < 8; ++d) animes.push_back(Commands(kStandCell + 2 * d, 2, Play::Loop, 12));
  for (int d = 0; d < 8; ++d) animes.push_back(Commands(kWalkCell + 2 * d, 2, Play::Loop, 4));
  for (int d = 0; d < 8; ++d)
    animes.push_back({MsaShow(kHurtCell + d, 4), MsaShow(kFlashCell + d, 3), MsaShow(kHurtCell + d, 6)});
  for (int d = 0; d < 8; ++d) animes.push_back(Commands(kStandCell + 2 * d, 2, Play::Loop, 12));
  animes.push_back(Commands(kSegmentCell, 1, Play::Still));
  return animes;
}

// An attack pose per direction from animation base: wind-up, the blow, back to standing. The
// blow carries a HitCode, one hit of type 1: the melee strike, or the launch of a shot.
std::vector<std::vector<kt::test::MsaCommandDef>> MonsterAttacks(int base) {
  using namespace kt::test;
  std::vector<std::vector<MsaCommandDef>> animes;
  for (int a = 0; a < base; ++a) animes.push_back(Commands(kStandCell + 2 * (a % 8), 1, Play::Still));
  for (int d = 0; d < 8; ++d)
    animes.push_back({MsaShow(kStandCell + 2 * d + 1, 4), MsaShow(kAttackCell + d, 8, 0x1000), MsaShow(kStandCell + 2 * d, 4)});
  return animes;
}

void AddMonsterAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  const std::vector<kt::test::MonsterKindDef> kinds = MonsterKindDefs();
  for (int n = 0; n < static_cast<int>(kinds.size()); ++n) {
    char image[24], name[24];
    std::snprintf(image, sizeof image, "mnst%02d_i.bmp", n);
    const CellSheet sheet = {image, 32, 32, 8, kMonsterSheetRows};
    std::snprintf(name, sizeof name, "mnst%03d0.msa", n);
    pack.AddEntry(name, Animation(sheet, MonsterBody()));
    std::snprintf(name, sizeof name, "mnst%03d1.msa", n);
    pack.AddEntry(name, Animation(sheet, MonsterAttacks(kinds[n].attackBase[0])));
    if (kinds[n].actions[1]) {
      std::vector<std::vector<kt::test::MsaCommandDef>> animes = MonsterAttacks(kinds[n].attackBase[1]);
      if (kinds[n].projectileBase[1]) {
        animes.resize(kinds[n].projectileBase[1], Commands(kStandCell, 1, Play::Still));
        for (int d = 0; d < 8; ++d) animes.push_back(Commands(kArrowCell + d, 1, Play::Loop, 40));
      }
      std::snprintf(name, sizeof name, "mnst%03d2.msa", n);
      pack.AddEntry(name, Animation(sheet, animes));
    }
    pack.AddEntry(image, MonsterSheet(n).Bmp(palette));
  }
}

// "event001.msa", a flag on a pole: four cells of 32 x 48, the cloth waving along its length;
// animation 0 loops through them.
Canvas FlagSheet() {
  Canvas c(128, 48);
  static const int kWave[4] = {0, 1, 2, 1};
  for (int f = 0; f < 4; ++f) {
    const int x0 = 32 * f;
    c.Fill(x0 + 6, 4, 2, 43, Hue(30));
    c.Disc(x0 + 7, 4, 2, kWhite);
    for (int col = 0; col < 20; ++col) {
      const int dy = kWave[(col / 4 + f) % 4];
      c.Fill(x0 + 8 + col, 7 + dy, 1, 12, Hue(col < 10 ? 200 : 210));
      c.Set(x0 + 8 + col, 7 + dy, kWhite);
    }
  }
  return c;
}

void AddEventAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  const CellSheet sheet = {"evt001_i.bmp", 32, 48, 4, 1};
  pack.AddEntry("event001.msa", Animation(sheet, {Commands(0, 4, Play::Loop, 5)}));
  pack.AddEntry(sheet.image, FlagSheet().Bmp(palette));
}

// ---------------------------------------------------------------------------------------------
// Maps.

// A field map: walls along the border, a pond of wall cells, a slope strip, a patterned floor
// of the tile sheet's 64 chips.
kt::test::MapLayers FieldMapLayers(int w, int h) {
  kt::test::MapLayers m = kt::test::MapLayers::Blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t i = static_cast<size_t>(y) * w + x;
      bool wall = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      bool pond = (x - 34) * (x - 34) + (y - 12) * (y - 12) < 16;
      m.chips[i] = static_cast<uint16_t>(wall ? 1 : pond ? 2 : 8 + (x / 4 + y / 4) % 8);
      m.attributes[i] = wall || pond ? 0x01 : 0x00;
      if (!wall && (x == 12 || x == 13) && y >= 8 && y < 30) m.attributes[i] = 0x02;
    }
  return m;
}

Bytes FieldMap(int w, int h) { return kt::test::MakeMapFile(FieldMapLayers(w, h)); }

// Map 68's town, east of the arrival at half-cell (40, 40): the inn counter, the still object at
// cell (25, 21), which a leader walking east from the arrival runs into, and the save point, the
// animated object at cell (24, 17), which the leader then runs into walking north; both cells
// blocked. The script's examine triggers stand on them.
constexpr int kInnCounterCell[2] = {25, 21};
constexpr int kSavePointCell[2] = {24, 17};

Bytes RainTownMap() {
  kt::test::MapLayers m = FieldMapLayers(56, 48);
  for (const int* cell : {kInnCounterCell, kSavePointCell}) {
    const size_t i = static_cast<size_t>(cell[1]) * m.width + cell[0];
    m.objects[i] = static_cast<uint16_t>(cell == kInnCounterCell ? 1 : 2);
    m.attributes[i] = 0x01;
  }
  return kt::test::MakeMapFile(m);
}

// What map 63 offers the walk, around the arrival at half-cell (64, 48): west of it a wall (cell
// column 22, rows 18-31) with a gap in rows 26-27 that a leader walking west slides into; east of
// it a shaded patch and a column two cells tall (object 5) at cell (37, 26) that the leader passes
// behind; north-east a terrace reached by a slope. A unit at half-cell (x, y) stands in cell
// (x/2 + 1, y/2 + 1) but reads the event bits of cell (x/2, y/2): the chips that show the slope
// and the shade lie one cell right of and below their event bits.
void AddWalkingGrounds(kt::test::MapLayers& m) {
  const int w = m.width;
  auto at = [w](int c, int r) { return static_cast<size_t>(r) * w + c; };
  for (int r = 18; r <= 31; ++r) {
    if (r == 26 || r == 27) continue;
    m.chips[at(22, r)] = 1;
    m.attributes[at(22, r)] = 0x01;
  }
  m.objects[at(37, 26)] = 5;
  m.attributes[at(37, 26)] = 0x01;
  // The slope rises toward the north (0x01) onto the terrace (rows 18-21) and falls off its north
  // side (0x02, rising toward the south); every step on it moves the leader 8 pixels in height.
  for (int c = 38; c <= 45; ++c)
    for (int r = 16; r <= 23; ++r) {
      const uint16_t bits = r >= 22 ? 0x01 : r <= 17 ? 0x02 : 0;
      m.events[at(c, r)] = bits;
      m.chips[at(c + 1, r + 1)] = static_cast<uint16_t>(bits ? 12 : 20);
    }
  for (int c = 34; c <= 37; ++c)
    for (int r = 24; r <= 25; ++r) {
      m.events[at(c, r)] = 0x20;
      m.chips[at(c + 1, r + 1)] = 2;
    }
}

// South-west of the arrival a walled yard, cells (23, 29)-(31, 33), whose inside the leader walks
// at half-cells x 50-56, y 60-61; its door stands in the north wall at cell (29, 29), on a floor
// chip, blocked so that only the door leads in.
void AddSouthYard(kt::test::MapLayers& m) {
  for (int r = 29; r <= 33; ++r)
    for (int c = 23; c <= 31; ++c) {
      if (r != 29 && r != 33 && c != 23 && c != 31) continue;
      const size_t i = static_cast<size_t>(r) * m.width + c;
      m.chips[i] = static_cast<uint16_t>(c == 29 && r == 29 ? 26 : 1);
      m.attributes[i] = 0x01;
    }
}

// Map 63's save point: a torch (object 2) on a blocked cell east of the wall's gap, which a leader
// coming in from map 1 reaches by walking right, then up until it stops below the torch.
constexpr int kTownSavePointCell[2] = {25, 22};

void AddTownSavePoint(kt::test::MapLayers& m) {
  const size_t i = static_cast<size_t>(kTownSavePointCell[1]) * m.width + kTownSavePointCell[0];
  m.objects[i] = 2;
  m.attributes[i] = 0x01;
}

// Field map 63, where a new game arrives: 64 x 48 cells of sheet 0 (chip 1 wall, 5 water, 26-33
// a green floor in a checker of two patterns), walls two cells deep along the border and a walled
// yard in the north-west, a pond; around the middle, where the
// party is placed, the map's objects (layer values are animation numbers + 1): crates (1), two
// torches (2) and pillars taller than a cell (3), each cell blocked.
Bytes ArrivalMap() {
  const int w = 64, h = 48;
  kt::test::MapLayers m = kt::test::MapLayers::Blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t i = static_cast<size_t>(y) * w + x;
      bool wall = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      bool yard = (x >= 8 && x < 20 && (y == 8 || y == 16)) || ((x == 8 || x == 19) && y >= 8 && y <= 16 && y != 12);
      bool pond = (x - 48) * (x - 48) + (y - 34) * (y - 34) < 20;
      const int floor = 26 + (x / 2 + y / 2) % 4 + 4 * ((x / 8 + y / 8) % 2);
      m.chips[i] = static_cast<uint16_t>(wall || yard ? 1 : pond ? 5 : floor);
      m.attributes[i] = wall || yard || pond ? 0x01 : 0x00;
    }
  const struct {
    int x, y, object;
  } objects[] = {{28, 22, 1}, {29, 22, 1}, {30, 20, 2}, {36, 20, 2}, {34, 23, 3}, {38, 27, 3}, {27, 28, 1}};
  for (const auto& o : objects) {
    size_t i = static_cast<size_t>(o.y) * w + o.x;
    m.objects[i] = static_cast<uint16_t>(o.object);
    m.attributes[i] = 0x01;
  }
  AddWalkingGrounds(m);
  AddSouthYard(m);
  AddTownSavePoint(m);
  return kt::test::MakeMapFile(m);
}

// "Obj000.bmp", the picture of map 63's objects over the tile sheet's palette: a crate (0, 0),
// three torch frames from (16, 0), a pillar 16 x 40 at (64, 0), three door frames 16 x 32 from
// (80, 0), the door opening.
Canvas FieldObjectPicture() {
  Canvas c(128, 48);
  c.Fill(1, 3, 14, 12, Hue(20));
  c.Frame(1, 3, 14, 12, kWhite);
  c.Fill(2, 8, 12, 1, 8);
  for (int f = 0; f < 3; ++f) {
    c.Fill(16 * (f + 1) + 7, 6, 2, 10, 6);
    c.Disc(16 * (f + 1) + 8, 5, 2 + f % 2, Hue(30 + 10 * f));
    c.Set(16 * (f + 1) + 8, 2 - f % 2, kWhite);
  }
  c.Gradient(66, 4, 12, 34, 150, 190);
  c.Fill(64, 0, 16, 4, kWhite);
  c.Fill(64, 38, 16, 2, kWhite);
  for (int f = 0; f < 3; ++f) {
    const int x0 = 80 + 16 * f;
    c.Frame(x0, 0, 16, 32, kWhite);
    c.Fill(x0 + 1, 1, 14, 31, 0);
    const int panel = 14 - 6 * f;
    c.Gradient(x0 + 1, 1, panel, 31, 100, 120);
    c.Set(x0 + panel - 1, 16, kWhite);
  }
  return c;
}

// Object 5 of map 63 (animation 4): the pillar's picture twice, one above the other, a still
// column 16 x 80 standing on its cell.
void AddTallColumn(kt::test::MsaWriter& msa) {
  const kt::test::MsaPartDef upper = kt::test::MsaPart(16, 40, 0, 64, 64), lower = kt::test::MsaPart(16, 40, 0, 24, 64);
  msa.AddPattern({upper, lower});
  msa.AddAnime({kt::test::MsaShow(8, 1)});
}

// "Obj000.msa": 0 the crate and 2 the pillar stand still (one command); 1 the torch flickers;
// 3 the door opens once and holds.
Bytes FieldObjects() {
  using namespace kt::test;
  MsaWriter msa;
  msa.AddImage("Obj000.bmp");
  auto part = [](int srcX, int w, int h, int hotY) {
    MsaPartDef p;
    p.srcX = srcX;
    p.width = w;
    p.height = h;
    p.hotY = hotY;
    return p;
  };
  msa.AddPattern({part(0, 16, 16, 0)});
  for (int f = 0; f < 3; ++f) msa.AddPattern({part(16 * (f + 1), 16, 16, 0)});
  msa.AddPattern({part(64, 16, 40, 24)});
  for (int f = 0; f < 3; ++f) msa.AddPattern({part(80 + 16 * f, 16, 32, 16)});
  msa.AddAnime(Commands(0, 1, Play::Still));
  msa.AddAnime(Commands(1, 3, Play::Loop, 5));
  msa.AddAnime(Commands(4, 1, Play::Still));
  msa.AddAnime(Commands(5, 3, Play::Once, 4));
  AddTallColumn(msa);
  return msa.Build();
}

// "DUN_00.msa", cut from the dungeon's tile sheet: 0 and 1 the up and down stairs, 2 an animated
// object, 3 a pillar two and a half cells tall (one command of three parts: base, shaft and
// capital, anchored at its cell's top-left) and 4 a flickering torch.
constexpr int kDungeonPillar = 4;  // object-layer values
constexpr int kDungeonTorch = 5;

kt::test::Bytes DungeonObjects() {
  using kt::test::MsaPartDef;
  auto part = [](int srcX, int srcY, int h, int hotY) {
    MsaPartDef p;
    p.srcX = srcX;
    p.srcY = srcY;
    p.width = 16;
    p.height = h;
    p.hotY = hotY;
    return p;
  };
  const CellSheet sheet = {"DUN_00f.bmp", 16, 16, 16, 2};
  const int first = sheet.columns * sheet.rows;
  return Animation(sheet,
                   {Commands(8, 1, Play::Still), Commands(9, 1, Play::Still), Commands(10, 3, Play::Loop),
                    Commands(first, 1, Play::Still), Commands(first + 1, 3, Play::Loop, 4)},
                   {{part(192, 0, 16, 0), part(192, 16, 16, 16), part(208, 16, 8, 24)},
                    {part(208, 0, 16, 0)},
                    {part(224, 0, 16, 0)},
                    {part(240, 0, 16, 0)}});
}

// Pillars and torches on the inner faces of a piece's north and west walls.
void PlaceDungeonObjects(kt::test::MapLayers& m) {
  const struct {
    int x, y, object;
  } spots[] = {{8, 3, kDungeonPillar},  {20, 3, kDungeonPillar}, {44, 3, kDungeonPillar}, {56, 3, kDungeonPillar},
               {14, 3, kDungeonTorch},  {50, 3, kDungeonTorch},  {3, 12, kDungeonPillar}, {3, 50, kDungeonPillar},
               {3, 20, kDungeonTorch}};
  for (const auto& s : spots) {
    const size_t i = static_cast<size_t>(s.y) * m.width + s.x;
    if (m.attributes[i] == 0x01) m.objects[i] = static_cast<uint16_t>(s.object);
  }
}

// A dungeon piece of 64 x 64 cells for an exit mask (1 east, 2 north, 4 west, 8 south): walls in
// whole 4 x 4 blocks round the edge with a 16-cell opening on each side of the mask, a stair spot
// (0x04) at a block top-left, open floor elsewhere. Mask 0 is the solid filler.
Bytes DungeonPiece(int mask) {
  kt::test::MapLayers m = kt::test::MapLayers::Blank(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      size_t i = static_cast<size_t>(y) * 64 + x;
      bool middleX = x >= 24 && x < 40, middleY = y >= 24 && y < 40;
      bool wall = mask == 0;
      if (x < 4) wall = wall || !(mask & 4) || !middleY;
      if (x >= 60) wall = wall || !(mask & 1) || !middleY;
      if (y < 4) wall = wall || !(mask & 2) || !middleX;
      if (y >= 60) wall = wall || !(mask & 8) || !middleX;
      m.attributes[i] = wall ? 0x01 : 0x00;
      m.chips[i] = static_cast<uint16_t>(wall ? 1 : 4 + (x / 4 + y / 4) % 4);
    }
  if (mask != 0) {
    for (int spot : {16, 44}) m.attributes[static_cast<size_t>(spot) * 64 + spot] = 0x04;
    m.attributes[static_cast<size_t>(16) * 64 + 44] = 0x08;
    PlaceDungeonObjects(m);
  }
  return kt::test::MakeMapFile(m);
}

// The second variation of dungeon 0's pieces: the walls of the first, a pillar room of walls in
// the north-west quarter and a room of damage floors (event bits 0x400 and 0x800) in the
// south-east quarter, with floor blocks round both.
Bytes DungeonPieceVariation(int mask) {
  kt::test::MapLayers m = kt::test::MapLayers::Blank(64, 64);
  {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        size_t i = static_cast<size_t>(y) * 64 + x;
        bool middleX = x >= 24 && x < 40, middleY = y >= 24 && y < 40;
        bool wall = false;
        if (x < 4) wall = wall || !(mask & 4) || !middleY;
        if (x >= 60) wall = wall || !(mask & 1) || !middleY;
        if (y < 4) wall = wall || !(mask & 2) || !middleX;
        if (y >= 60) wall = wall || !(mask & 8) || !middleX;
        // two pillars of one block each beside the stair spots' row
        if ((x >= 28 && x < 32) && (y >= 8 && y < 12)) wall = true;
        if ((x >= 8 && x < 12) && (y >= 28 && y < 32)) wall = true;
        m.attributes[i] = wall ? 0x01 : 0x00;
        m.chips[i] = static_cast<uint16_t>(wall ? 1 : 8 + (x / 8 + y / 8) % 4);
        if (x >= 40 && x < 52 && y >= 40 && y < 52) {
          m.events[i] = (x / 4 + y / 4) % 2 ? 0x400 : 0x800;
          m.chips[i] = 3;
        }
      }
  }
  for (int spot : {16, 44}) m.attributes[static_cast<size_t>(16) * 64 + spot] = 0x04;
  m.attributes[static_cast<size_t>(44) * 64 + 16] = 0x08;
  PlaceDungeonObjects(m);
  return kt::test::MakeMapFile(m);
}

void AddDungeonVariationPieces(kt::test::PackWriter& pack) {
  char name[16];
  for (int mask = 1; mask <= 15; ++mask) {
    std::snprintf(name, sizeof name, "DUN_00%01x1.map", mask - 1);
    pack.AddEntry(name, DungeonPieceVariation(mask));
  }
}

// A tile sheet of 16 x 16 chips: 0 black, 1 wall, 2 water, the rest floor patterns.
Canvas TileSheet(int columns, int rows, int hue) {
  Canvas c(16 * columns, 16 * rows);
  for (int t = 1; t < columns * rows; ++t) {
    int x = 16 * (t % columns), y = 16 * (t / columns);
    c.Gradient(x, y, 16, 16, hue + t * 7, hue + t * 7 + 20);
    if (t == 1) c.Frame(x, y, 16, 16, kWhite);
    if (t >= 4) c.Set(x + t % 16, y + (t * 5) % 16, kWhite);
  }
  return c;
}

// Dungeon 1, a tower counted upwards: "DUN_01f.bmp" and "DUN_01.msa" cut from it, 0 the up
// and 1 the down stairs, still objects (the stairs are written after the pieces are pasted, so
// they are never animated); 15 pieces of walls two blocks thick
// with 16-cell openings and four pillar blocks round the middle, stair spots (0x04 at blocks
// (4, 4) and (12, 4), 0x08 at (4, 12)) with floor round them; "DUN_01f0.map" the solid filler.
Bytes DungeonOnePiece(int mask) {
  kt::test::MapLayers m = kt::test::MapLayers::Blank(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const size_t i = static_cast<size_t>(y) * 64 + x;
      const bool middleX = x >= 24 && x < 40, middleY = y >= 24 && y < 40;
      bool wall = mask == 0;
      if (x < 8) wall = wall || !(mask & 4) || !middleY;
      if (x >= 56) wall = wall || !(mask & 1) || !middleY;
      if (y < 8) wall = wall || !(mask & 2) || !middleX;
      if (y >= 56) wall = wall || !(mask & 8) || !middleX;
      const int bx = x / 4, by = y / 4;
      if ((bx == 6 || bx == 9) && (by == 6 || by == 9)) wall = true;
      m.attributes[i] = wall ? 0x01 : 0x00;
      m.chips[i] = static_cast<uint16_t>(wall ? 1 : 4 + (3 * bx + by) % 5);
    }
  if (mask != 0) {
    m.attributes[static_cast<size_t>(16) * 64 + 16] = 0x04;
    m.attributes[static_cast<size_t>(16) * 64 + 48] = 0x04;
    m.attributes[static_cast<size_t>(48) * 64 + 16] = 0x08;
  }
  return kt::test::MakeMapFile(m);
}

void AddDungeonOne(kt::test::PackWriter& pack, const std::vector<Rgb>& spectrum) {
  pack.AddEntry("DUN_01f.bmp", TileSheet(16, 2, 20).Bmp(spectrum));
  const CellSheet sheet = {"DUN_01f.bmp", 16, 16, 16, 2};
  pack.AddEntry("DUN_01.msa", Animation(sheet, {Commands(20, 1, Play::Still), Commands(24, 1, Play::Still)}));
  char name[16];
  for (int mask = 1; mask <= 15; ++mask) {
    std::snprintf(name, sizeof name, "DUN_01%01x0.map", mask - 1);
    pack.AddEntry(name, DungeonOnePiece(mask));
  }
  pack.AddEntry("DUN_01f0.map", DungeonOnePiece(0));
}

// "bg01.bmp", map 1's parallax background: a sky from dark to light with a few stars, larger
// than the view so that it can scroll by the map's factor.
Canvas ParallaxBackground() {
  Canvas c(640, 480);
  c.Gradient(0, 0, 640, 480, 150, 200);
  for (int k = 0; k < 40; ++k) c.Disc((k * 173) % 640, (k * 97) % 480, 1 + k % 2, kWhite);
  return c;
}

// ---------------------------------------------------------------------------------------------
// Tables: a u32 record count, then fixed-size little-endian records.

using Record = kt::test::TableRecord;

Bytes Table(const std::vector<Record>& records) { return kt::test::MakeTable(records); }

// The characters: character c starts in class c + 1 of ten; its six class slots hold that class
// first, then five others, with class levels 0-3; the slot at class level 3 is kSkilledSlot(c).
constexpr int kClasses = 10;
const char* const kCharacterNames[8] = {"아린", "도윤", "세라", "하준", "미르", "누리", "가온", "다솜"};

int SlotClass(int c, int k) { return (c + k) % kClasses + 1; }
int SlotLevel(int c, int k) { return (c + k) % 4; }
int SkilledSlot(int c) { return (3 - c % 4 + 4) % 4; }

// The two who join before the dungeon: character 1 with the spear (item 15) and character 2 with
// the bow (item 16), both weapons among their graphic variants (variant 2 each).
constexpr int kSampleSpear = 15, kSampleBow = 16;
void ArmTheDungeonParty(std::vector<kt::test::CharDef>& characters) {
  characters.at(1).equipment[0] = kSampleSpear;
  characters.at(2).equipment[0] = kSampleBow;
  characters.at(2).weaponTypes[2] = 10;
}

// "DAT\Char.dat": eight playable characters in different classes, each with level-1 statistics,
// growth, a weapon (item 1 of type 6 or item 2 of type 7, both among its graphic variants), an
// armour and six class slots.
std::vector<kt::test::CharDef> CharacterDefs() {
  std::vector<kt::test::CharDef> characters;
  const int variantTypes[5] = {6, 7, 11, 14, 9};
  for (int c = 0; c < 8; ++c) {
    kt::test::CharDef d;
    d.name = kCharacterNames[c];
    d.classNumber = c + 1;
    d.specialWeapon = c == 0 ? 1 : 0;
    d.base.level = 1;
    d.base.hp = d.base.maxHp = 60 + 5 * c;
    d.base.sp = d.base.maxSp = 20 + 3 * c;
    d.base.attackBonus = 2 + c % 3;
    d.base.defenceBonus = 1 + c % 2;
    d.base.magicBonus = c % 4;
    d.base.strength = 12 + c;
    d.base.durability = 10 + c;
    d.base.magic = 8 + c;
    d.base.tension = 50;
    d.growth.maxHp = 8;
    d.growth.maxSp = 3;
    d.growth.strength = 2;
    d.growth.durability = 2;
    d.growth.magic = 1 + c % 2;
    d.elements = {c % 3, 1, 2, 0, 1, 2, 9};
    d.equipment = {1 + c % 2, 3, c % 2 ? 4 : -1, -1};
    for (int k = 0; k < 6; ++k) d.classSlots[k] = {SlotClass(c, k), SlotLevel(c, k), 0};
    for (int v = 0; v < 5; ++v) d.weaponTypes[v] = variantTypes[(v + c) % 5];
    characters.push_back(d);
  }
  ArmTheDungeonParty(characters);
  return characters;
}

Bytes CharacterTable() { return kt::test::CharFile(CharacterDefs()); }

// "DAT\Class.dat": class numbers 0 (never used) to 10. Class 4 lowers max HP, strength and
// durability; class 8 grows max HP so fast that it reaches 999 long before level 99.
std::vector<kt::test::ClassDef> ClassDefs() {
  const kt::test::ClassDef classes[kClasses + 1] = {
      {},
      {{2, 1, 1, 1, 0}, {10, 0, 10, 5, 0}},     {{1, 2, 0, 1, 1}, {0, 10, 0, 0, 15}},
      {{3, 0, 2, 1, 0}, {5, -10, 15, 10, -5}},  {{0, 3, 0, 0, 2}, {-15, 20, -10, -5, 20}},
      {{2, 2, 1, 1, 1}, {5, 5, 5, 5, 5}},       {{1, 1, 2, 0, 1}, {0, 0, 20, 0, 0}},
      {{4, 0, 1, 2, 0}, {20, -5, 0, 15, -10}},  {{12, 1, 1, 3, 0}, {25, 0, 5, 20, 0}},
      {{1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},       {{0, 0, 0, 0, 3}, {0, 30, 0, 0, 30}},
  };
  return {std::begin(classes), std::end(classes)};
}

Bytes ClassTable() { return kt::test::ClassFile(ClassDefs()); }

// "DAT\ClssChng.dat": the class numbers of each character's six class slots.
Bytes ClassSlotTable() {
  std::vector<std::array<int, 6>> characters;
  for (int c = 0; c < 8; ++c) {
    std::array<int, 6> slots;
    for (int k = 0; k < 6; ++k) slots[k] = SlotClass(c, k);
    characters.push_back(slots);
  }
  return kt::test::ClassSlotFile(characters);
}

// "DAT\Tech.dat": three techniques (name, SP cost, style, kind, range, area, weapon mask).
Bytes TechTable() {
  const char* names[3] = {"돌개바람", "번개베기", "철벽"};
  std::vector<kt::test::TechDef> techniques;
  for (int t = 0; t < 3; ++t) {
    kt::test::TechDef d;
    d.name = names[t];
    d.spCost = 4 + 2 * t;
    d.style = 1;
    d.kind = 1 + t;
    d.description = "기술 설명";
    techniques.push_back(d);
  }
  return kt::test::TechFile(techniques);
}

// "DAT\MgcLarn.dat": five spells a character. Spell 0 is learned from the start (0x81), spell 1
// by the class level of the character's skilled slot, spell 2 at class level 6 of its starting
// class, spell 3 only by a grant (2); spell 4 cannot be learned.
std::vector<std::vector<kt::test::LearnDef>> MagicLearnRows() {
  std::vector<std::vector<kt::test::LearnDef>> rows;
  for (int c = 0; c < 8; ++c)
    rows.push_back({{0x81, c + 1, 0}, {0x01, SlotClass(c, SkilledSlot(c)), 2}, {0x01, c + 1, 5}, {0x02, c + 1, 0}, {}});
  return rows;
}

Bytes MagicLearnTable() { return kt::test::LearnFile(MagicLearnRows(), 5); }

// "DAT\TechLarn.dat": three techniques a character: the first by the skilled slot, the second
// learned from the start, the third at class level 4 of the starting class.
std::vector<std::vector<kt::test::LearnDef>> TechLearnRows() {
  std::vector<std::vector<kt::test::LearnDef>> rows;
  for (int c = 0; c < 8; ++c)
    rows.push_back({{0x01, SlotClass(c, SkilledSlot(c)), 1}, {0x81, c + 1, 0}, {0x01, c + 1, 3}});
  return rows;
}

Bytes TechLearnTable() { return kt::test::LearnFile(TechLearnRows(), 3); }

// The reach of the weapons in the tactical mode (byte 77): 1 for every melee weapon; the spear
// (type 14) reaches 2, the bow (type 10) 4.
void AddDungeonWeapons(std::vector<kt::test::ItemRow>& rows) {
  for (kt::test::ItemRow& r : rows)
    if (r.price != -1 && (r.type == 6 || r.type == 7 || r.type == 8 || (r.type >= 11 && r.type <= 13) || r.type == 16))
      r.values[2] = 1;
  struct Weapon {
    int id;
    const char* name;
    uint32_t type;
    int32_t price;
    int16_t attack;
    uint8_t reach;
    const char* description;
  };
  const Weapon weapons[] = {
      {kSampleSpear, "철창", 14, 300, 16, 2, "두 칸 앞까지 찌르는 창."},
      {kSampleBow, "짧은활", 10, 350, 12, 4, "네 칸 앞까지 쏘는 활."},
  };
  for (const Weapon& w : weapons) {
    kt::test::ItemRow& r = rows.at(static_cast<size_t>(w.id));
    r.name = w.name;
    r.type = w.type;
    r.price = w.price;
    r.attack = r.attack2 = w.attack;
    r.values[2] = w.reach;
    r.equipMask = 0xFF;
    r.rarity = 2;
    r.description = w.description;
  }
}

// "DAT\item.dat": ids 0-199, record 0 the empty item and unused ids priced -1 (missing). Ids 1-5
// are the characters' starting equipment and a herb; then more weapons of the characters'
// graphic variants (types 6-10), armour of both kinds, accessories, usable and stat items, items
// of the dungeon's floors 1-3 for the chests' lottery, and the forgeable weapon 199.
Bytes ItemTable() {
  struct Item {
    int id;
    const char* name;
    uint32_t type, use;
    int32_t price;
    int16_t attack, defence, magic;
    uint16_t critical;
    uint8_t attribute;
    uint32_t equipMask, menuFlag, floorLevel, rarity;
    uint8_t value0;  // the first of the values the menus read
    const char* description;
  };
  const Item items[] = {
      {1, "목검", 6, 0, 50, 8, 0, 0, 0, 0, 0xFF, 0, 0, 2, 0, "나무를 깎아 만든 검."},
      {2, "강철검", 7, 0, 400, 20, 0, 0, 0, 0, 0xFF, 0, 0, 1, 0, "잘 벼린 강철 검."},
      {3, "가죽옷", 19, 0, 80, 0, 6, 0, 0, 0, 0xFF, 0, 0, 3, 0, "질긴 가죽으로 지은 옷."},
      {4, "은반지", 21, 0, 300, 0, 2, 2, 0, 0, 0xFF, 0, 0, 2, 0, "마력이 깃든 은반지."},
      {5, "약초", 1, 1, 10, 0, 0, 0, 0, 0, 0, 0, 0, 4, 30, "체력을 조금 되찾는다."},
      {6, "해독초", 1, 2, 20, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, "독을 푼다."},
      {7, "마력수", 1, 3, 60, 0, 0, 0, 0, 0, 0, 0, 0, 2, 20, "마력을 조금 되찾는다."},
      {8, "힘의 열매", 2, 10, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, "힘이 영원히 오른다."},
      {9, "지혜의 열매", 2, 12, 1000, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1, "지금은 쓸 수 없다."},
      {11, "단검", 8, 0, 120, 12, 0, 0, 4, 0, 0x55, 0, 0, 2, 0, "가볍고 날랜 칼."},
      {12, "장창", 9, 0, 350, 18, 0, 0, 0, 0, 0xAA, 0, 0, 2, 0, "멀리 찌르는 창."},
      {13, "사냥활", 10, 0, 500, 15, 0, 0, 10, 2, 0x0C, 0, 0, 1, 0, "불의 힘이 깃든 활."},
      {14, "전투도끼", 8, 0, 800, 28, 0, 0, 6, 0, 0x03, 0, 0, 1, 0, "무겁고 날이 넓다."},
      {21, "사슬갑옷", 19, 0, 600, 0, 14, 0, 0, 0, 0x0F, 0, 0, 1, 0, "쇠고리를 엮은 갑옷."},
      {22, "나무방패", 20, 0, 150, 0, 5, 0, 0, 0, 0xF0, 0, 0, 2, 0, "가벼운 방패."},
      {23, "수호부적", 21, 0, 700, 0, 3, 6, 0, 0, 0x7F, 0, 0, 1, 0, "몸을 지켜 주는 부적."},
      {31, "동굴버섯", 1, 1, 5, 0, 0, 0, 0, 0, 0, 0, 1, 2, 10, "동굴에서 자라는 버섯."},
      {32, "푸른 광석", 3, 0, 200, 0, 0, 0, 0, 0, 0, 0, 2, 3, 0, "푸르게 빛나는 돌."},
      {33, "고대 동전", 3, 0, 500, 0, 0, 0, 0, 0, 0, 0, 3, 4, 0, "오래된 나라의 동전."},
      {34, "박쥐 날개", 3, 0, 30, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, "얇고 질긴 날개."},
      {35, "깊은 곳의 검", 7, 0, 2000, 32, 0, 0, 5, 0, 0xFF, 0, 6, 3, 0, "더 깊은 층에서 나온다."},
      {199, "명검", 7, 0, 5000, 35, 0, 0, 8, 0, 0xFF, 0, 0, 0, 0, "대장간에서 벼릴 수 있는 검."},
  };
  std::vector<kt::test::ItemRow> rows(200);
  for (size_t id = 1; id < rows.size(); ++id) rows[id].price = -1;
  for (const Item& it : items) {
    kt::test::ItemRow& r = rows.at(static_cast<size_t>(it.id));
    r.name = it.name;
    r.type = it.type;
    r.use = it.use;
    r.price = it.price;
    r.attack = r.attack2 = it.attack;
    r.defence = r.defence2 = it.defence;
    r.magic = it.magic;
    r.critical = it.critical;
    r.attribute = it.attribute;
    r.values[0] = it.value0;
    r.equipMask = it.equipMask;
    r.menuFlag = it.menuFlag;
    r.floorLevel = it.floorLevel;
    r.rarity = it.rarity;
    r.description = it.description;
  }
  AddDungeonWeapons(rows);
  return kt::test::ItemTableFile(rows);
}

// "tpdata00.kts": a game saved on field map 1 at the leader's start (44, 38), in chapter 1 at
// progress 4 after 1:23:45 of play: characters 0-2 at level 5, walking in that order, built as a
// join at level 5 builds them with every random growth step at its middle (+1); spells 0 and 1
// and techniques 0 and 1 learned; herbs, antidotes, mana water, a dagger, a mail and ores in the
// bag; 2,500 gold, 10,000 in the bank, 120 coins, one chest emptied and a few story flags.
Bytes SampleSave() {
  using kt::test::SaveSlotDef;
  constexpr int kLevel = 5;
  const std::vector<kt::test::CharDef> characters = CharacterDefs();
  const std::vector<kt::test::ClassDef> classes = ClassDefs();
  const auto magic = MagicLearnRows(), techs = TechLearnRows();
  SaveSlotDef d;
  for (int c = 0; c < 8; ++c) {
    d.magicLearn[c] = magic[c];
    d.techLearn[c] = techs[c];
  }
  for (int c = 0; c < 3; ++c) {
    const kt::test::CharDef& init = characters[c];
    const kt::test::ClassDef& k = classes[init.classNumber];
    kt::test::SaveRecordDef& r = d.records[c];
    r.present = 1;
    r.name = init.name;
    r.classId = init.classNumber - 1;
    r.specialWeapon = init.specialWeapon;
    r.stats = init.base;
    r.stats.level = kLevel;
    r.stats.exp = kt::BuildExpTable(kLevel - 1, kt::ExpFactors[c]);
    auto grown = [&](int base, int growth, int classGrowth) { return base + kLevel * classGrowth + (kLevel - 1) * growth; };
    r.stats.maxHp = grown(init.base.maxHp, init.growth.maxHp, k.growth[0]);
    r.stats.maxSp = grown(init.base.maxSp, init.growth.maxSp, k.growth[1]);
    r.stats.strength = grown(init.base.strength, init.growth.strength, k.growth[2]);
    r.stats.durability = grown(init.base.durability, init.growth.durability, k.growth[3]);
    r.stats.magic = grown(init.base.magic, init.growth.magic, k.growth[4]);
    r.stats.hp = r.stats.maxHp + r.stats.maxHp * k.bonus[0] / 100;
    r.stats.sp = r.stats.maxSp + r.stats.maxSp * k.bonus[1] / 100 - 3 * c;  // some SP spent
    r.equipment = init.equipment;
    for (int e = 0; e < 7; ++e) r.elements[e] = e < 6 ? init.elements[e] * 100 : init.elements[e];
    for (int s = 0; s < 6; ++s) r.classSlots[s] = {SlotClass(c, s), SlotLevel(c, s), 35 * s};
    r.fieldSlot = c;
    r.x = 44;
    r.y = 38;
    d.magicLearn[c][1].flags |= 0x80;
    d.techLearn[c][0].flags |= 0x80;
    d.roster[c] = {1, c, c};
    d.party[c] = {1, c, c};
  }
  d.rooms[0] = {0, 1};
  d.houseLevel = 1;
  d.bag = {{5, 8}, {6, 3}, {7, 2}, {11, 1}, {21, 1}, {32, 4}};
  d.chestFlags[3] = 1;
  d.scenarioVars[0] = 1;
  d.scenarioVars[1] = 4;
  d.scenarioVars[10] = 1;
  d.scenarioVars[20] = 3;
  d.gold = 2500;
  d.bank = 10000;
  d.coins = 120;
  const int forged[10] = {199, 239, 279, 319, 359, 399, 427, 428, 429, 449};
  for (int i = 0; i < 10; ++i) d.forged[i] = {forged[i], 0, 0};
  d.map = 1;
  d.playTime = ((1 * 60 + 23) * 60 + 45) * 1000;
  std::vector<std::array<int, 2>> bonus;
  for (size_t n = 1; n < classes.size(); ++n) bonus.push_back({classes[n].bonus[0], classes[n].bonus[1]});
  kt::test::DeriveSaveHeader(&d, bonus);
  return kt::test::SaveSlotFile(d);
}

// "DAT\Magic.dat": a few spells (name, cost, class, target type, description).
Bytes MagicTable() {
  struct Spell {
    const char* name;
    int cost, attr, kind, target;
  };
  const Spell spells[] = {{"불꽃", 4, 1, 1, 2}, {"불기둥", 8, 1, 1, 3}, {"화염폭풍", 16, 1, 1, 4},
                          {"치유", 5, 0, 2, 5}, {"정화", 6, 0, 2, 6}};
  std::vector<Record> records;
  for (const Spell& s : spells) {
    Record r(168);
    r.Text(0x00, s.name, 18);
    r.I16(0x12, s.cost).U8(0x14, static_cast<uint32_t>(s.attr)).I32(0x18, s.kind).I32(0x1C, s.target);
    r.Text(0x25, "마법 설명", 131);
    records.push_back(r);
  }
  return Table(records);
}

// "DAT\MgcAttr.dat": one attribute change, +1 on element group 0.
Bytes MagicAttributeTable() {
  Record r(16);
  r.I16(2, 1);
  return Table({r});
}

// The four monster kinds, numbers 1-4: the slime (AI type 1) and the bat (type 5, it flees) fight
// in melee; the archer (type 3) also shoots, technique 43; the healer (type 2), a body with
// trailing segments, heals with action 148 (spell 18). Their action slots' attack poses start at
// animation 0 of the melee variant and 8 of the spell and technique variant, the archer's
// arrows at 16.
// The balance against a level-1 party: a bat falls to one blow, a slime or an archer to two;
// a blow of theirs takes 3 to 6 of a member's 66-76 HP, so a crowd wears the party down. Any
// three level-1 kills (5-7 experience each) raise the leader a level, or two with an archer
// of level 2 (twice its 7).
std::vector<kt::test::MonsterKindDef> MonsterKindDefs() {
  struct Row {
    const char* name;
    int body, race, hp, sp, strength, durability, magic, exp, gold, growth, ai;
    std::array<int, 4> actions;
  };
  const Row rows[] = {
      {"slime", 0, 1, 24, 0, 20, 5, 1, 5, 6, 2, 1, {1, 0, 0, 0}},
      {"bat", 0, 2, 12, 0, 18, 3, 2, 6, 4, 1, 5, {1, 0, 0, 0}},
      {"archer", 0, 3, 26, 0, 22, 6, 3, 7, 12, 3, 3, {1, 43, 0, 0}},
      {"healer", 15, 4, 30, 30, 16, 6, 12, 12, 15, 5, 2, {1, 148, 0, 0}},
  };
  std::vector<kt::test::MonsterKindDef> kinds;
  for (const Row& r : rows) {
    kt::test::MonsterKindDef k;
    k.name = r.name;
    k.bodyKind = r.body;
    k.race = r.race;
    k.stats.level = 1;
    k.stats.hp = k.stats.maxHp = r.hp;
    k.stats.sp = k.stats.maxSp = r.sp;
    k.stats.strength = r.strength;
    k.stats.durability = r.durability;
    k.stats.magic = r.magic;
    k.stats.exp = r.exp;
    k.stats.gold = r.gold;
    k.growthRow = r.growth;
    k.aiType = r.ai;
    k.actions = r.actions;
    for (int a = 1; a < 4; ++a)
      if (r.actions[a]) k.attackBase[a] = 8;
    if (r.actions[1] == 43) k.projectileBase[1] = 16;
    k.affinity = {2, 2, 2, 2, 2, 2};
    kinds.push_back(k);
  }
  return kinds;
}

// "DAT\mnstr.dat": a 4-byte header, then 92-byte records addressed by number (record 0 unused).
Bytes MonsterKinds() { return kt::test::MonsterKindFile(MonsterKindDefs()); }

// "DAT\mnstr2.dat": dungeon 0's floor 1 the slime, the bat and the archer; floor 2 the healer in
// kind slot 0 (two segments), the slime and the archer.
Bytes MonsterPlacements() {
  return kt::test::MonsterPlacementFile({{0, 1, {1, 2, 3, 0, 0}, {1, 1, 2, 0, 0}}, {0, 2, {4, 1, 3, 0, 0}, {2, 2, 2, 0, 0}}});
}

// "DAT\MnstrAct.dat": action 1 melee, 43 technique, 148 spell (byte 17 of record n - 1).
Bytes MonsterActions() {
  std::vector<int> categories(148, 0);
  categories[1 - 1] = 1;
  categories[43 - 1] = 3;
  categories[148 - 1] = 2;
  return kt::test::MonsterActionFile(categories);
}

// "DAT\MnstTech.dat": techniques 40-43; 43, the archer's arrow: range 4, a plain projectile,
// technique AI kind 3, hit type 1.
Bytes MonsterTechniques() {
  std::vector<kt::test::MonsterTechDef> techs(4);
  techs[0] = {"독침", 4, 0, 0, 1, 1, 1, 0};
  techs[3] = {"화살", 4, 0, 0, 0, 1, 3, 0};
  return kt::test::MonsterTechFile(techs);
}

// A random dungeon's row: the name, one number for its chip, object and piece sets, the variation
// count, the lower exit's floor and the two exits' cells on field map 1 (half-cells, facing
// down), the music and the floor direction; stairs objects 0 up and 1 down, the floor shown.
Record DungeonRow(const char* name, int set, int variations, int lastFloor, int lowerX, int upperX, int music,
                  int direction) {
  Record r(84);
  r.Text(0, name, 36);
  r.I16(36, set).I16(38, set).I16(40, set).U8(44, variations);
  r.I16(46, lastFloor).I16(48, 1).I16(50, lowerX).I16(52, 40).I16(54, 0);  // lower exit
  r.I16(56, 0).I16(58, 1).I16(60, upperX).I16(62, 40).I16(64, 0);          // upper exit
  r.U8(66, 240).U8(67, 0).U8(69, 0);
  r.I32(72, 0).I32(76, 1);
  r.U8(80, music).U8(81, 1).U8(82, direction).U8(83, 0);
  return r;
}

// "DAT\Dungeon.dat": dungeon 0 on sets 0, two variations, three floors down (the lower exit on
// floor 4); dungeon 1, the tower on sets 1, one variation, counted upwards from floor 1 (its down
// stairs lead to floor - 1, so below floor 1 is the upper exit), the lower exit on floor 3. Both
// lead out to field map 1.
Bytes DungeonTable() {
  return Table({DungeonRow("시험의　동굴", 0, 2, 4, 40, 40, 2, 0), DungeonRow("바람의　탑", 1, 1, 3, 60, 20, 3, 1)});
}

// ---------------------------------------------------------------------------------------------
// Sounds: 8-bit mono effects and 16-bit stereo music.

Bytes Tone(double seconds, uint32_t rate, double hz, int channels, int bits) {
  const size_t frames = static_cast<size_t>(seconds * rate);
  Bytes data;
  for (size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    double fade = 1.0 - static_cast<double>(i) / frames;
    double v = 0.4 * fade * std::sin(2 * M_PI * hz * t) + 0.1 * std::sin(2 * M_PI * hz * 1.5 * t);
    for (int ch = 0; ch < channels; ++ch) {
      if (bits == 8) {
        data.push_back(static_cast<uint8_t>(128 + 127 * v));
      } else {
        auto s = static_cast<int16_t>(32767 * v * (ch ? 0.8 : 1.0));
        data.push_back(static_cast<uint8_t>(s & 0xFF));
        data.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
      }
    }
  }
  return kt::test::WavFile(static_cast<uint16_t>(channels), rate, static_cast<uint16_t>(bits), data);
}

// The effects the game names.
const char* const kEffects[] = {"001", "010b", "018", "019", "023", "024b", "030b", "041", "046", "047",
                                "058", "064", "065b", "066", "072-b", "082", "090", "093", "094", "096",
                                "097", "099", "102", "103", "104", "105", "108", "108b", "109b", "110",
                                "111", "112", "114b", "115", "116", "117", "118-b", "119", "120", "121",
                                "122", "123", "132", "168"};

// ---------------------------------------------------------------------------------------------
// Scripts.

// The way between map 63's west edge and map 1's east edge. Story variable 11 names the edge the
// party left by (1 west of map 63, 2 east of map 1) until the next map's block 0 has read it;
// story variable 130 is set once map 63's first-arrival camera pan has run (10 is the inn's night).
constexpr int kPanShownVar = 130;
constexpr int kEdgeVar = 11;

// An edge block: the variable names the edge, the screen fades to black and the other map's
// script takes over.
void LeaveByEdge(kt::test::ScriptAsm& s, int block, int edge, const char* script) {
  using namespace kt::test;
  s.Block(block)
      .Ev("SetScenarioVar", {T1(kEdgeVar), T4(edge)})
      .Ev("FadeOut", {T1(12)})
      .Ev("IsFading")
      .Ev("LoadNamedScript", {S(script)})
      .End();
}

// In a block 0, after the map's own placement: when the party came by that edge, the leader
// stands at the arrival (half-cells, on the edge's side of the map) and the screen fades in.
void ArriveByEdge(kt::test::ScriptAsm& s, int edge, int x, int y, const char* label) {
  using namespace kt::test;
  s.Ev("GetScenarioVar", {T1(kEdgeVar), B(0)})
      .IfGoto(0, kNe, edge, label)
      .Ev("SetScenarioVar", {T1(kEdgeVar), T4(0)})
      .Ev("PlacePartyLeader", {T4(x), T4(y), T4(0), T1(edge == 1 ? 2 : 6)})
      .Ev("FadeIn", {T1(12)})
      .Label(label);
}

void LeaveByTheWestEdge(kt::test::ScriptAsm& s) { LeaveByEdge(s, 4, 1, "scr_001"); }
void LeaveByTheEastEdge(kt::test::ScriptAsm& s) { LeaveByEdge(s, 3, 2, "scr_063"); }
// Map 1's east side, four steps from its east edge; map 63's west side, inside the wall's gap.
void ArriveFromTheWest(kt::test::ScriptAsm& s) { ArriveByEdge(s, 1, 52, 38, "fromMap63"); }
void ArriveFromTheEast(kt::test::ScriptAsm& s) { ArriveByEdge(s, 2, 40, 52, "fromMap1"); }

// On the first arrival only, the camera runs a loop north-east of the leader and back, and the
// script waits for it.
void PanOnTheFirstArrival(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("GetScenarioVar", {T1(kPanShownVar), B(0)})
      .IfGoto(0, kNe, 0, "panShown")
      .Ev("SetScenarioVar", {T1(kPanShownVar), T4(1)})
      .Ev("MoveCameraPath", {T1(8), S("R12,U6,L12,D6")})
      .Ev("WaitCameraMove")
      .Label("panShown");
}

// Story variable 30 is set while the party travels over the world map; the arrival on the
// destination's map places the leader at the place's arrival point and clears it.
constexpr int kWorldMapTripVar = 30;

// In block 0 after its own placement: on arrival from the world map, the place's arrival.
void WorldMapArrival(kt::test::ScriptAsm& s, int x, int y, int dir) {
  using namespace kt::test;
  s.Ev("GetScenarioVar", {T1(kWorldMapTripVar), B(40)})
      .IfGoto(40, kNe, 1, "no world map trip")
      .Ev("SetScenarioVar", {T1(kWorldMapTripVar), T4(0)})
      .Ev("PlacePartyLeader", {T4(x), T4(y), T4(0), T1(dir)})
      .Label("no world map trip");
}

// Block 2, the map's south edge: out to the world map at the map's place.
void WorldMapEdge(kt::test::ScriptAsm& s, int place) {
  using namespace kt::test;
  s.Block(2).Ev("SetScenarioVar", {T1(kWorldMapTripVar), T4(1)}).Ev("GoToWorldMap", {T1(place)}).End();
}

// The examine triggers of the save point (block 9) and the inn counter (block 10), on each object's
// cell. The save point saves; the inn offers a night and
// saving; after a night the block waits for the black, clears the night and fades the field in.
constexpr int kNightVar = 10;
constexpr int kSavePointBlock = 9, kInnBlock = 10;

void InnAndSavePointTriggers(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  const struct {
    const int* cell;
    int slot, block;
  } triggers[] = {{kSavePointCell, 0, kSavePointBlock}, {kInnCounterCell, 1, kInnBlock}};
  for (const auto& t : triggers) {
    const int x = 2 * t.cell[0], y = 2 * t.cell[1];
    s.Ev("RegisterAreaTrigger", {T1(t.slot), T4(x), T4(y), T4(0), T4(x + 1), T4(y + 1), T4(16), T1(t.block), T1(3)});
  }
}

void InnAndSavePointBlocks(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Block(kSavePointBlock).Ev("VisitFacility", {T1(3), T1(2)}).End();
  s.Block(kInnBlock)
      .Ev("VisitFacility", {T1(3), T1(0)})
      .Ev("GetScenarioVar", {T1(kNightVar), B(0)})
      .IfGoto(0, kEq, 0, "inn.left")
      .Ev("IsFading")
      .Ev("SetScenarioVar", {T1(kNightVar), T4(0)})
      .Ev("FadeIn", {T1(16)})
      .Label("inn.left")
      .End();
}

// A game loaded on the map comes from the title's black: the field fades in (at full light already
// after a walk in, it stays as it is).
void FadeInOnArrival(kt::test::ScriptAsm& s) { s.Ev("FadeIn", {kt::test::T1(16)}); }

// "SCR\scr_068.scr", the script of field map 68, place 7's: block 0 sets the map up, places the
// leader at the place's arrival when the party comes from the world map (a loaded game stays where
// it was saved) and starts the rain; the south edge leads back to the world map.
kt::test::Bytes RainScript() {
  using namespace kt::test;
  ScriptAsm s;
  s.Block(0).Ev("ChangeEventMap", {T1(68)});
  WorldMapArrival(s, 40, 40, 4);
  FadeInOnArrival(s);
  InnAndSavePointTriggers(s);
  s.Ev("SetWeather", {T1(2)}).Yield().End();
  WorldMapEdge(s, 7);
  InnAndSavePointBlocks(s);
  return s.File();
}

// Map 1's parallax background: "bg01.bmp" at half the map's scroll, showing through chip 0 and
// the pond's chip 2.
std::vector<kt::test::Operand> MapOneBackground() {
  using namespace kt::test;
  return {T1(1), T1(8), T1(2)};
}

// Map 63's water: colour cycle 0 turns the entries of chip 5's gradient that nothing else on the
// map uses (the painted pillars start at 166), one step every 4 frames.
std::vector<kt::test::Operand> WaterColourCycle() {
  using namespace kt::test;
  return {T1(0), T1(151), T1(15), T1(4), T1(1)};
}

// Characters 1 and 2 join the roster as they were (level 1 when never built) on the way down;
// a member already in the roster stays as it is.
void JoinBeforeTheDungeon(kt::test::ScriptAsm& s) {
  using kt::test::T1;
  s.Ev("JoinOrLeaveParty", {T1(1), T1(255), T1(1)}).Ev("JoinOrLeaveParty", {T1(2), T1(255), T1(1)});
}

// Map 1's second area trigger, at its top left, starts block 6: the way into dungeon 1.
void RegisterDungeonOneTrigger(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("RegisterAreaTrigger", {T1(1), T4(10), T4(10), T4(0), T4(20), T4(20), T4(16), T1(6), T1(1)});
}
void DungeonOneBlock(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Block(6).Ev("EnterDungeon", {T1(1), T1(1), T1(0)}).End();
}

// Map 1's first area trigger starts block 5, the way down into dungeon 0: a box north-east of the
// world map's arrival (38, 64), inside the half-cells the leader can stand on (the view's centre
// keeps it 36 from the west and 40 from the east side, 30 from the north and south).
void RegisterDungeonZeroTrigger(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("RegisterAreaTrigger", {T1(0), T4(40), T4(44), T4(0), T4(46), T4(50), T4(16), T1(5), T1(1)});
}

// "SCR\scr_001.scr", the script of field map 1: block 0 places the leader in the middle of the
// map and arms the area trigger that starts block 5, the way down into dungeon 0.
kt::test::Bytes FieldScript() {
  using namespace kt::test;
  ScriptAsm s;
  s.Block(0)
      .Ev("ChangeEventMap", {T1(1)})
      .Ev("LoadBgPicture", MapOneBackground())
      .Ev("PlacePartyLeader", {T4(44), T4(38), T4(0), T1(0)});
  ArriveFromTheWest(s);
  WorldMapArrival(s, 38, 64, 6);
  RegisterDungeonOneTrigger(s);
  RegisterDungeonZeroTrigger(s);
  s.Yield().End();
  s.Block(5);
  JoinBeforeTheDungeon(s);
  s.Ev("EnterDungeon", {T1(0), T1(1), T1(0)}).End();
  DungeonOneBlock(s);
  LeaveByTheEastEdge(s);
  WorldMapEdge(s, 5);
  return s.File();
}

// The story of the first arrival on map 63, once the fade in has ended and while story variable
// 20 is 0: the leader speaks (colour, a number in the digit font, an instant span, double size and
// a line break), then a narration asks where to go with two choices; the answer sets story
// variable 20 to 1 or 2 and gives its own line, and the window closes.
constexpr int kArrivalStoryVar = 20;
constexpr int kArrivalLocal = 20;

void ArrivalStory(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("IsFading")
      .Ev("GetScenarioVar", {T1(kArrivalStoryVar), B(kArrivalLocal)})
      .IfGoto(kArrivalLocal, kNe, 0, "story.told")
      .Ev("OpenMessageMember", {T1(255), T1(0), T1(0), S("아린"), T1(12)})
      .Ev("AddText", {S("<c3바람>이　<d3>일째　그치지　않아．\n<w0이번엔>　<z서약>을　지키자．")})
      .Ev("WaitText")
      .Ev("OpenNarration", {T1(1)})
      .Ev("SetNarrationText", {S("바람이　길을　묻는다．어디로　갈까？")})
      .Ev("EvAddChoice", {S("북쪽　숲으로　간다")})
      .Ev("EvAddChoice", {S("마을에　남는다")})
      .Ev("WaitChoice", {B(kArrivalLocal)})
      .IfGoto(kArrivalLocal, kEq, 1, "story.stay")
      .Ev("SetScenarioVar", {T1(kArrivalStoryVar), T4(1)})
      .Ev("SetNarrationText", {S("숲에서　<c5바람>이　부른다．")})
      .Goto("story.answered")
      .Label("story.stay")
      .Ev("SetScenarioVar", {T1(kArrivalStoryVar), T4(2)})
      .Ev("SetNarrationText", {S("마을에서　조금　더　쉬어　가기로　했다．")})
      .Label("story.answered")
      .Ev("WaitText")
      .Ev("CloseMessage")
      .Label("story.told");
}

// Story variable 80 is set once the villager's mark has been shown.
constexpr int kVillagerMarkVar = 80;

// In block 0 after the placement, before the fade in: the villager (actor 10, NPC animation slot
// 0 of "char0100.msa", a little greyed, face 50) walks a loop south-east of the arrival, off the
// ways the walks take, while no script runs; the flag (actor 20, event animation 0) flutters
// north of the arrival.
void PlaceTheVillager(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("LoadActorGraphics", {T1(0), T1(1), T1(1), B('0')})
      .Ev("TintActorGraphic", {T1(0), T1(1), T1(20)})
      .Ev("RegisterNpc", {T1(10), T1(0), T1(50), S("마을　사람"), T1(6)})
      .Ev("SetUnitPos", {T1(10), T4(80), T4(58), T4(0), T1(6)})
      .Ev("SetUnitMovePath", {T1(10), T1(5), T1(2), S("r8,u4,l8,d4")})
      .Ev("LoadActorGraphics", {T1(0), T1(3), T1(1), B('0')})
      .Ev("RegisterEventSprite", {T1(20), T1(0)})
      .Ev("SetUnitPos", {T1(20), T4(60), T4(40), T4(0), T1(0)})
      .Ev("LoadFeelMarks");
}

// On the first arrival a mark pops over the villager as the view pans, and closes after the pan.
void VillagerMarkShows(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("GetScenarioVar", {T1(kVillagerMarkVar), B(1)})
      .IfGoto(1, kNe, 0, "markUp")
      .Ev("SetFeel", {T1(0), T1(10), T2(0), T2(8), T1(1), T1(3)})
      .Label("markUp");
}

void VillagerMarkCloses(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("GetScenarioVar", {T1(kVillagerMarkVar), B(1)})
      .IfGoto(1, kNe, 0, "markShown")
      .Ev("SetScenarioVar", {T1(kVillagerMarkVar), T4(1)})
      .Ev("EndFeel", {T1(0)})
      .Label("markShown");
}

// Map 63's events, near the arrival, blocks 6-15, story variables 90-99, chest flags 90-99:
// the NPC (actor 10) talks (block 6) and, after its second answer, a picture scene (block 8) wipes
// from "visu01a.bmp" to "visu02a.bmp"; a door leads from the north into the walled yard south-west
// of the arrival and a warp point at the yard's west end back out; north of the arrival an item
// chest (the antidote, item 6) and a gold chest (300) stand south of the leader's top row, and
// west of them a warp point with an event (block 7) fades out and takes the party to map 1's east
// side.
constexpr int kTalkVar = 90;  // the NPC's last answer + 1
constexpr int kArrivalNpc = 10;

void ArrivalEvents(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("RegisterDoor", {T1(0), T2(58), T2(58), T2(0), T2(54), T2(60), T2(0), T1(3), T1(23)})
      .Ev("RegisterWarpPoint", {T1(0), T2(50), T2(58), T2(0), T2(51), T2(63), T2(16), T2(60), T2(48), T2(0), T1(1),
                                T1(255)})
      .Ev("RegisterWarpEvent", {T1(1), T2(40), T2(28), T2(0), T2(43), T2(35), T2(16), T1(1), T1(7), T1(41)})
      .Ev("RegisterChest", {T1(90), T2(54), T2(32), T2(0), T2(6)})
      .Ev("RegisterMoneyChest", {T1(91), T2(70), T2(32), T2(0), T4(300)})
      .Ev("SetTalkEvent", {T1(kArrivalNpc), T1(6)});
}

// The talk: the NPC's message with its face and name, two choices each answered with its own
// line; the second answer goes on to the picture scene.
void ArrivalTalk(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Block(6)
      .Ev("OpenMessage", {T1(kArrivalNpc), T1(0), T1(0), T1(1)})
      .Ev("AddText", {S("바람이　멎으면　무엇을　하겠나？")})
      .Ev("WaitText")
      .Ev("EvAddChoice", {S("길을　떠난다")})
      .Ev("EvAddChoice", {S("그림을　본다")})
      .Ev("WaitChoice", {B(0)})
      .Inc(0)
      .Ev("SetScenarioVar", {T1(kTalkVar), T4L(0)})
      .IfGoto(0, kEq, 2, "talk.second")
      .Ev("AddText", {S("\n그래，바람이　너를　따를　것이다．")})
      .Ev("WaitText")
      .Ev("CloseMessage")
      .End()
      .Label("talk.second")
      .Ev("AddText", {S("\n그렇다면　옛　그림을　보여　주지．")})
      .Ev("WaitText")
      .Ev("CloseMessage")
      .Goto("picture.scene");
}

// The picture scene: "visu01a.bmp" over the whole view, then the wipe to "visu02a.bmp", a
// while of it, and the field again.
void PictureScene(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Block(8)
      .Label("picture.scene")
      .Ev("EvOpenVisual", {T1(0)})
      .Ev("EvLoadVisualPicture", {T1(0), T1(1), B('a')})
      .Ev("EvLoadVisualPicture", {T1(1), T1(2), B('a')})
      .Ev("EvSetVisualPictureLayer", {T1(0), T1(0), T1(0), T1(1), T1(0)})
      .WaitFrames(20)
      .Ev("EvRunVisualEffect", {T1(0), T1(1), T1(0), T1(2)})
      .WaitFrames(30)
      .Ev("EvCloseVisual")
      .End();
}

// The warp point's event: out as by the west edge, onto map 1's east side.
void WarpToMapOne(kt::test::ScriptAsm& s) { LeaveByEdge(s, 7, 1, "scr_001"); }

void ArrivalEventBlocks(kt::test::ScriptAsm& s) {
  ArrivalTalk(s);
  WarpToMapOne(s);
  PictureScene(s);
}

// Map 63's save point: an examine trigger (area slot 0) on the torch's cell starts block 9, which
// opens the save point.
void TownSavePointTrigger(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  const int x = 2 * kTownSavePointCell[0], y = 2 * kTownSavePointCell[1];
  s.Ev("RegisterAreaTrigger", {T1(0), T4(x), T4(y), T4(0), T4(x + 1), T4(y + 1), T4(16), T1(kSavePointBlock), T1(3)});
}
void TownSavePointBlock(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Block(kSavePointBlock).Ev("VisitFacility", {T1(3), T1(2)}).End();
}

// The first arrival, a new game's, stands in the middle (half-cell 64, 48); a game loaded on the
// map stays where it was saved.
void PlaceOnTheFirstArrival(kt::test::ScriptAsm& s) {
  using namespace kt::test;
  s.Ev("GetScenarioVar", {T1(kPanShownVar), B(0)})
      .IfGoto(0, kNe, 0, "notFirst")
      .Ev("PlacePartyLeader", {T4(64), T4(48), T4(0), T1(0)})
      .Label("notFirst");
}

// "SCR\scr_063.scr", the script of map 63: block 0 sets the map up, places the party (in the
// middle on the first arrival, at the edge or the world map's arrival when it comes that way),
// turns the screen black and, a whole frame later, fades it in over 16 frames; then the first
// arrival's camera pan and its story.
kt::test::Bytes ArrivalScript() {
  using namespace kt::test;
  ScriptAsm s;
  s.Block(0).Ev("ChangeEventMap", {T1(63)}).Ev("SetMapColorCycle", WaterColourCycle());
  PlaceOnTheFirstArrival(s);
  ArriveFromTheEast(s);
  WorldMapArrival(s, 64, 48, 4);
  PlaceTheVillager(s);
  ArrivalEvents(s);
  TownSavePointTrigger(s);
  s.Ev("FadeOut", {T1(0)})
      .WaitFrames(1)
      .Ev("FadeIn", {T1(16)});
  VillagerMarkShows(s);
  PanOnTheFirstArrival(s);
  VillagerMarkCloses(s);
  s.Yield();
  ArrivalStory(s);
  s.End();
  LeaveByTheWestEdge(s);
  WorldMapEdge(s, 0);
  ArrivalEventBlocks(s);
  TownSavePointBlock(s);
  return s.File();
}

// ---------------------------------------------------------------------------------------------
// Party animations: for characters 0-3, the base and action animations of every weapon variant
// their weapons select, and a pose.

constexpr int kAnimatedCharacters = 4;

uint32_t Le32(const Bytes& b, size_t at) {
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}
int16_t Le16(const Bytes& b, size_t at) { return static_cast<int16_t>(b.at(at) | b.at(at + 1) << 8); }

// The graphic variants character c walks in, read back from the tables as written: 0 (no weapon,
// or a weapon of no variant's type) and the variant of each weapon (types 6-18) it may hold.
std::vector<int> WeaponVariants(const Bytes& characters, const Bytes& items, int c) {
  constexpr size_t kCharRecord = 164, kWeaponTypes = 152, kItemRecord = 260;
  std::vector<int> variants = {0};
  const size_t character = 4 + kCharRecord * static_cast<size_t>(c);
  for (uint32_t id = 1; id < Le32(items, 0); ++id) {
    const size_t item = 4 + kItemRecord * id;
    const uint32_t type = Le32(items, item + 20), mask = Le32(items, item + 80);
    if (static_cast<int32_t>(Le32(items, item + 28)) == -1 || type < 6 || type > 18 || !(mask >> c & 1)) continue;
    for (int v = 0; v < 5; ++v)
      if (Le16(characters, character + kWeaponTypes + 2 * v) == static_cast<int>(type)) {
        if (std::find(variants.begin(), variants.end(), v) == variants.end()) variants.push_back(v);
        break;
      }
  }
  return variants;
}

// Character 0's variant 0 keeps the leader's sheet and animations above.
bool HasOwnSheet(int c, int v) { return c != 0 || v != 0; }

std::string MemberSheetName(int c, int v) {
  char name[16];
  std::snprintf(name, sizeof name, HasOwnSheet(c, v) ? "chr%02d%d_i.bmp" : "char%02d_i.bmp", c, v);
  return name;
}

// 48 cells of 32 x 48 as the leader's: the figure in the character's hue holding the weapon of
// the variant, a blade whose colour and length the variant sets, with v + 1 marks over the head.
Canvas MemberSheet(int c, int v) {
  Canvas sheet = SpriteSheet(32, 48, 8, 6, 40 + 60 * c);
  for (int n = 0; n < 48; ++n) {
    const int x = 32 * (n % 8), y = 48 * (n / 8);
    sheet.Fill(x + 24, y + 12 + 2 * v, 3, 24 - 4 * v, Hue(130 + 45 * v));
    for (int m = 0; m <= v; ++m) sheet.Fill(x + 3 + 4 * m, y + 2, 2, 2, kWhite);
  }
  return sheet;
}

// A bow variant's action animation (weapon types 9, 10 and 18) has the eight directions of its
// projectile after the 24 poses.
std::vector<std::vector<kt::test::MsaCommandDef>> WithProjectiles(const Bytes& characters, int c, int v,
                                                                   std::vector<std::vector<kt::test::MsaCommandDef>> poses) {
  const int type = Le16(characters, 4 + 164 * static_cast<size_t>(c) + 152 + 2 * static_cast<size_t>(v));
  if (type == 9 || type == 10 || type == 18) poses = Join(poses, Run(8, 1, Play::Loop, 40));
  return poses;
}

void AddPartyAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  const Bytes characters = CharacterTable(), items = ItemTable();
  for (int c = 0; c < kAnimatedCharacters; ++c) {
    for (int v : WeaponVariants(characters, items, c)) {
      if (!HasOwnSheet(c, v)) continue;
      const std::string image = MemberSheetName(c, v);
      const CellSheet sheet = {image.c_str(), 32, 48, 8, 6};
      char name[16];
      // Standing and walking by direction, then hurt and down; the action's 24: d, d + 8, d + 16.
      std::snprintf(name, sizeof name, "char%02d%d0.msa", c, v);
      pack.AddEntry(name, Animation(sheet, Join(Run(16, 2, Play::Loop), HurtPoses())));
      std::snprintf(name, sizeof name, "char%02d%d1.msa", c, v);
      pack.AddEntry(name, Animation(sheet, WithHitTags(WithProjectiles(characters, c, v, Run(24, 2, Play::Once)))));
      pack.AddEntry(image, MemberSheet(c, v).Bmp(palette));
    }
    // The pose: twelve parts, the first four cells of the first three rows.
    const std::string image = MemberSheetName(c, 0);
    char name[16];
    std::snprintf(name, sizeof name, "char%02d09.msa", c);
    pack.AddEntry(name, Animation(CellSheet{image.c_str(), 32, 48, 4, 3}, Run(3, 4, Play::Loop)));
  }
}

// ---------------------------------------------------------------------------------------------
// Writing.

std::string g_root;

bool MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  std::perror(path.c_str());
  return false;
}

bool WriteFile(const std::string& relative, const Bytes& bytes) {
  const std::string path = g_root + "/" + relative;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "make_sample_data: %s could not be written\n", path.c_str());
  return ok;
}

// ---------------------------------------------------------------------------------------------
// The message window's faces and the choice boxes' sounds.

// "face%02d%c.bmp": a portrait of 208 x 212 whose centre is the point the window scales the face
// about: a hue backdrop, shoulders and a head; the leader is face 0, the villager face 50.
Canvas Portrait(int hue, uint8_t hair) {
  Canvas c(208, 212);
  c.Gradient(0, 0, 208, 212, hue, hue + 30);
  c.Disc(104, 250, 100, Hue(hue + 120));
  c.Disc(104, 96, 52, 12);
  c.Fill(52, 40, 104, 28, hair);
  c.Disc(84, 96, 6, 1);
  c.Disc(124, 96, 6, 1);
  c.Fill(92, 124, 24, 4, Hue(0));
  c.Frame(0, 0, 208, 212, kWhite);
  return c;
}

void AddFaces(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("face000.bmp", Portrait(150, Hue(20)).Bmp(palette));
  pack.AddEntry("face500.bmp", Portrait(60, Hue(200)).Bmp(palette));
}

// The picture scene's two full-screen pictures, 640 x 480: a sky over hills and the same at dusk.
void AddVisualPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  for (int n = 1; n <= 2; ++n) {
    Canvas c(640, 480);
    c.Gradient(0, 0, 640, 300, n == 1 ? 150 : 10, n == 1 ? 170 : 40);
    c.Fill(0, 300, 640, 180, Hue(n == 1 ? 80 : 60));
    for (int k = 0; k < 5; ++k) c.Disc(64 + 128 * k, 320, 60 + 10 * (k % 2), Hue(n == 1 ? 90 : 70));
    c.Disc(n == 1 ? 480 : 160, 120, 40, n == 1 ? kWhite : Hue(20));
    c.Frame(0, 0, 640, 480, kWhite);
    char name[16];
    std::snprintf(name, sizeof name, "visu%02da.bmp", n);
    pack.AddEntry(name, c.Bmp(palette));
  }
}

// "147" when the choice changes, "148" when a box is clicked.
bool WriteChoiceSounds() {
  return WriteFile("WAV/147.wav", Tone(0.08, 11025, 880, 1, 8)) &&
         WriteFile("WAV/148.wav", Tone(0.15, 11025, 660, 1, 8));
}

// The menus' "149" for a cancel or a refusal and "028" for a refused facility or an empty save
// slot.
bool WriteInterfaceSounds() {
  return WriteFile("WAV/149.wav", Tone(0.12, 11025, 440, 1, 8)) &&
         WriteFile("WAV/028.wav", Tone(0.2, 11025, 220, 1, 8));
}

// The inn's "092" for a night's rest.
bool WriteInnSound() { return WriteFile("WAV/092.wav", Tone(0.6, 11025, 392, 1, 8)); }

// "shop00c.bmp", the facility sheet: the yes and no buttons (64 x 24) at (0, 0) and (0, 24), over
// title plates 0 and 1; title plates 2-11 (108 x 24) at (0, 24n) and sub-title plates 3-10 at
// (312, 24 (n - 3)), each in its own colour with its number.
Canvas FacilitySheet() {
  Canvas c(420, 288);
  auto plate = [&c](int x, int y, int n, int hue) {
    c.Fill(x, y, 108, 24, Hue(hue));
    c.Frame(x, y, 108, 24, kWhite);
    c.Fill(x + 4, y + 4, 24, 16, kWhite);
    if (n >= 10) SevenSegments(c, x + 5, y + 5, 10, 14, n / 10, 2);
    SevenSegments(c, x + 16, y + 5, 10, 14, n % 10, 2);
  };
  for (int n = 2; n <= 11; ++n) plate(0, 24 * n, n, 20 * n);
  for (int n = 3; n <= 10; ++n) plate(312, 24 * (n - 3), n, 20 * n + 110);
  c.Fill(0, 0, 64, 24, Hue(90));
  c.Frame(0, 0, 64, 24, kWhite);
  c.Disc(32, 12, 7, kWhite);
  c.Fill(0, 24, 64, 24, Hue(0));
  c.Frame(0, 24, 64, 24, kWhite);
  for (int i = -7; i <= 7; ++i) {
    c.Set(32 + i, 36 + i, kWhite);
    c.Set(32 + i, 36 - i, kWhite);
  }
  return c;
}

void AddFacilityPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("shop00c.bmp", FacilitySheet().Bmp(palette));
}

void AddWorldMapPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("move00.bmp", WorldMapPicture().Bmp(palette));
  pack.AddEntry("move01.bmp", WorldMapMask().Bmp(palette));
}

// Field map 68, place 7's, on sheet 2.
void AddRainMap(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("Evt_068.map", RainTownMap());
  pack.AddEntry("Fld002.bmp", TileSheet(16, 4, 20).Bmp(palette));
  const CellSheet sheet = {"Fld002.bmp", 16, 16, 16, 4};
  pack.AddEntry("Obj002.msa", Animation(sheet, {Commands(20, 1, Play::Still), Commands(21, 2, Play::Loop)}));
}

// ---------------------------------------------------------------------------------------------
// The opening, title and load-window pictures.

// A scene picture: flat bands of one hue range with a frame and a numbered disc per frame of
// its strip (frames of fw x fh side by side).
Canvas ScenePicture(int w, int h, int hue, int fw = 0, int fh = 0) {
  Canvas c(w, h);
  if (fw <= 0) fw = w;
  if (fh <= 0) fh = h;
  for (int x0 = 0, n = 0; x0 + fw <= w; x0 += fw, ++n) {
    for (int band = 0; band < 4; ++band)
      c.Fill(x0, band * fh / 4, fw, fh / 4 + 1, Hue(hue + n * 30 + band * 8));
    c.Disc(x0 + fw / 2, fh / 2, std::min(fw, fh) / 5, static_cast<uint8_t>(kWhite - (n % 4) * 3));
    c.Frame(x0, 0, fw, fh, kWhite);
  }
  return c;
}

// A keyed picture: index 0 around a coloured shape.
Canvas KeyedShape(int w, int h, int hue) {
  Canvas c(w, h);
  c.Fill(w / 8, h / 8, w * 3 / 4, h * 3 / 4, Hue(hue));
  c.Disc(w / 2, h / 2, std::min(w, h) / 4, Hue(hue + 100));
  c.Frame(w / 8, h / 8, w * 3 / 4, h * 3 / 4, kWhite);
  return c;
}

void AddOpeningPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  Canvas logo(640, 480);
  logo.Fill(160, 200, 320, 80, Hue(40));
  logo.Frame(160, 200, 320, 80, kWhite);
  logo.Disc(320, 240, 30, kWhite);
  pack.AddEntry("vrx1.bmp", logo.Bmp(palette));
  struct Entry {
    const char* name;
    Canvas picture;
  };
  const Entry entries[] = {
      {"open01a.bmp", ScenePicture(640, 480, 0)},         {"open01b.bmp", KeyedShape(640, 200, 20)},
      {"open01c.bmp", KeyedShape(480, 180, 60)},          {"open01d.bmp", KeyedShape(260, 160, 90)},
      {"open02a.bmp", KeyedShape(220, 300, 120)},         {"open02b.bmp", ScenePicture(480, 120, 140, 160, 120)},
      {"open02c.bmp", ScenePicture(800, 480, 160)},       {"open02d.bmp", KeyedShape(300, 140, 180)},
      {"open03a.bmp", ScenePicture(3840, 480, 200, 640, 480)}, {"open03b.bmp", ScenePicture(800, 480, 220)},
      {"open04a.bmp", ScenePicture(216, 72, 10, 72, 72)}, {"open04b.bmp", ScenePicture(408, 248, 50, 204, 248)},
      {"open04c.bmp", ScenePicture(512, 312, 80, 128, 312)}, {"open04d.bmp", ScenePicture(640, 480, 110)},
      {"open05a.bmp", ScenePicture(1920, 480, 130, 640, 480)}, {"open06a.bmp", KeyedShape(640, 400, 150)},
      {"open06b.bmp", KeyedShape(640, 100, 170)},         {"open06c.bmp", KeyedShape(640, 444, 190)},
      {"open06d.bmp", KeyedShape(140, 140, 210)},         {"open18a.bmp", ScenePicture(640, 480, 30)},
      {"open19a.bmp", ScenePicture(960, 480, 70)},        {"open19b.bmp", KeyedShape(400, 480, 100)},
      {"open19c.bmp", ScenePicture(640, 480, 130)},       {"open20a.bmp", ScenePicture(960, 480, 160)},
      {"open20b.bmp", KeyedShape(300, 480, 190)},         {"open21a.bmp", ScenePicture(960, 480, 220)},
      {"open21b.bmp", KeyedShape(1280, 480, 15)},         {"open22a.bmp", ScenePicture(3840, 480, 45, 640, 480)},
      {"open23a.bmp", KeyedShape(640, 144, 75)},
  };
  for (const Entry& e : entries) pack.AddEntry(e.name, e.picture.Bmp(palette));
}

void AddTitlePictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("title00.bmp", Backdrop(640, 480, 140).Bmp(palette));
  Canvas items(576, 160);
  for (int i = 0; i < 4; ++i) {
    items.Fill(8, 40 * i + 6, 272, 28, Hue(60 * i));
    items.Frame(8, 40 * i + 6, 272, 28, kWhite);
    items.Fill(296, 40 * i + 4, 272, 32, Hue(60 * i + 30));
    items.Frame(296, 40 * i + 4, 272, 32, kWhite);
    items.Fill(300, 40 * i + 8, 264, 24, kWhite);
  }
  pack.AddEntry("title01.bmp", items.Bmp(palette));
  Canvas logo(500, 320);
  logo.Fill(20, 40, 460, 160, Hue(10));
  logo.Frame(20, 40, 460, 160, kWhite);
  logo.Disc(250, 120, 50, kWhite);
  logo.Fill(210, 270, 280, 40, Hue(180));
  logo.Disc(100, 290, 28, Hue(40));
  pack.AddEntry("title02.bmp", logo.Bmp(palette));
}

// The load window's portraits of characters 0-7 (four 40 x 40 frames each) and its caption.
void AddLoadPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  char name[16];
  for (int c = 0; c < 8; ++c) {
    Canvas p(160, 40);
    for (int f = 0; f < 4; ++f) {
      p.Fill(40 * f + 2, 2, 36, 36, Hue(30 * c));
      p.Disc(40 * f + 20, 16 + f * 2, 8, kWhite);
      p.Frame(40 * f, 0, 40, 40, kWhite);
    }
    std::snprintf(name, sizeof name, "load%02d.bmp", c);
    pack.AddEntry(name, p.Bmp(palette));
  }
  Canvas caption(88, 24);
  caption.Fill(0, 0, 88, 24, Hue(200));
  caption.Frame(0, 0, 88, 24, kWhite);
  pack.AddEntry("load08.bmp", caption.Bmp(palette));
}

void AddFrontEndPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  AddOpeningPictures(pack, palette);
  AddTitlePictures(pack, palette);
  AddLoadPictures(pack, palette);
}

// "grp007.bmp": the icons of the command ring and the action ring with their lit forms.
void AddRingPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& spectrum) {
  Canvas c(kt::test::kRingIconsWidth, kt::test::kRingIconsHeight);
  kt::test::PaintRingIcons(c.pixels, c.width, c.height);
  pack.AddEntry("grp007.bmp", c.Bmp(spectrum));
}

// The combat labels' sheet and the twelve hit effects with their sheet.
// "gameover.bmp": the 320 x 48 banner of the game over, "GAME OVER" in blocky letters on a
// gradient. "mnst1372.msa": the countdown's end over its victim, animation 3 a dark pillar that
// rises over eight 48 x 64 cells and is gone; animations 0-2 a still cell.
void AddSceneSequencePictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  static const uint8_t kLetters[][7] = {
      {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},  // G
      {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // A
      {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},  // M
      {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
      {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // O
      {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},  // V
      {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}};  // R
  const int word[] = {0, 1, 2, 3, -1, 4, 5, 3, 6};
  Canvas banner(320, 48);
  banner.Gradient(0, 0, 320, 48, 0, 30);
  banner.Frame(0, 0, 320, 48, kWhite);
  int x = 52;
  for (int l : word) {
    if (l >= 0)
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (kLetters[l][row] & (0x10 >> col)) banner.Fill(x + 4 * col, 10 + 4 * row, 4, 4, kWhite);
    x += 24;
  }
  pack.AddEntry("gameover.bmp", banner.Bmp(palette));

  const CellSheet pillar = {"mnst1372.bmp", 48, 64, 8, 1};
  Canvas cells(48 * 8, 64);
  for (int f = 0; f < 8; ++f) {
    const int h = 8 * (f + 1);
    cells.Gradient(48 * f + 12, 64 - h, 24, h, 170, 200);
    cells.Disc(48 * f + 24, 64 - h, 8, Hue(200 + 5 * f));
  }
  pack.AddEntry(pillar.image, cells.Bmp(palette));
  pack.AddEntry("mnst1372.msa", Animation(pillar, Join(Run(3, 1, Play::Still), {Commands(0, 8, Play::Once, 3)})));
}

void AddCombatPictures(kt::test::PackWriter& pack) {
  pack.AddEntry("btlicn.BMP", kt::test::BattleIconsBmp());
  pack.AddEntry("bhit_i.bmp", kt::test::HitEffectSheetBmp());
  for (int e = 0; e < 12; ++e) {
    char name[16];
    std::snprintf(name, sizeof name, "bhit%02d.msa", e);
    pack.AddEntry(name, kt::test::HitEffectMsa(e, 2));
  }
}

// ---------------------------------------------------------------------------------------------
// The dungeon's chests, trap switches and trap effects.

// One row of cells of a sheet, each its own pattern of one part with the same hot spot.
kt::test::MsaWriter CellRow(const char* image, int w, int h, int cells, int hotX, int hotY) {
  kt::test::MsaWriter msa;
  msa.AddImage(image);
  for (int n = 0; n < cells; ++n) msa.AddPattern({kt::test::MsaPart(w, h, hotX, hotY, w * n)});
  return msa;
}

// "grp006.msa": a chest of 40 x 36 centred on its block; 0 closed, 1 the lid rising over three
// cells and held open, 2 open.
void AddChestAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  const int w = 40, h = 36;
  Canvas c(4 * w, h);
  const uint8_t wood = Hue(12), dark = Hue(8), band = 6, gold = Hue(38);
  for (int n = 0; n < 4; ++n) {
    const int x = n * w;
    // the body with its bands and lock
    c.Fill(x + 4, 16, 32, 18, wood);
    c.Frame(x + 4, 16, 32, 18, dark);
    c.Fill(x + 10, 16, 2, 18, band);
    c.Fill(x + 28, 16, 2, 18, band);
    // the lid: closed over the body, then rising and showing the dark inside with a glint
    const int lift = n * 4;
    if (n > 0) {
      c.Fill(x + 5, 14 - lift / 2, 30, 3 + lift / 2, 3);
      c.Disc(x + 20, 15 - lift / 3, 1 + n, gold);
    }
    c.Fill(x + 4, 6 - lift, 32, 10 - (n == 3 ? 4 : 0), wood);
    c.Frame(x + 4, 6 - lift, 32, 10 - (n == 3 ? 4 : 0), dark);
    c.Fill(x + 10, 6 - lift, 2, 10 - (n == 3 ? 4 : 0), band);
    c.Fill(x + 28, 6 - lift, 2, 10 - (n == 3 ? 4 : 0), band);
    if (n == 0) c.Fill(x + 18, 13, 4, 6, gold);
  }
  pack.AddEntry("grp006_i.bmp", c.Bmp(palette));
  using kt::test::MsaShow;
  kt::test::MsaWriter msa = CellRow("grp006_i.bmp", w, h, 4, w / 2, h / 2);
  msa.AddAnime({MsaShow(0, 1)});
  msa.AddAnime({MsaShow(1, 4), MsaShow(2, 4), MsaShow(3, 4), MsaShow(3, 1)});
  msa.AddAnime({MsaShow(3, 1)});
  pack.AddEntry("grp006.msa", msa.Build());
}

// "switch.msa": a pressure plate of 32 x 24 in the middle of its block (the sprite stands 48
// pixels above the trap's cell); 0 set, 1 pressed and flashing, played once.
void AddSwitchAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  const int w = 32, h = 24;
  Canvas c(4 * w, h);
  for (int n = 0; n < 4; ++n) {
    const int x = n * w;
    c.Fill(x + 2, 2, 28, 20, n == 0 ? 7 : 9);
    c.Frame(x + 2, 2, 28, 20, 4);
    c.Frame(x + 6, 6, 20, 12, n == 0 ? 5 : Hue(30 + 5 * n));
    if (n > 0) c.Disc(x + 16, 12, 2 * n, Hue(10 * n));
  }
  pack.AddEntry("switch_i.bmp", c.Bmp(palette));
  using kt::test::MsaShow;
  kt::test::MsaWriter msa = CellRow("switch_i.bmp", w, h, 4, w / 2, -(64 - h) / 2 - 16);
  msa.AddAnime({MsaShow(0, 1)});
  msa.AddAnime({MsaShow(1, 3), MsaShow(2, 3), MsaShow(3, 3), MsaShow(3, 2)});
  pack.AddEntry("switch.msa", msa.Build());
}

// "trap%02d.msa", effect + grade, for every effect and grade the trap tables reach: six frames
// of 48 x 64 over the member (its feet at the bottom), the last shown to the end; the spikes
// (09) and the element damage (11-14) strike on their third frame, which carries a hit tag.
void AddTrapEffectAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  const int w = 48, h = 64, frames = 6;
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 21, 22}) {
    const bool spikes = n == 9, element = n >= 11 && n <= 14, gas = n >= 16 && n <= 19;
    const int grade = n <= 3 ? n : n <= 6 ? n - 4 : element ? n - 11 : gas ? n - 16 : 0;
    const int hue = n <= 3 ? 80 : n <= 6 ? 160 : n == 7 ? 120 : n == 8 ? 40 : spikes ? 0 : n == 10 ? 200
                    : element ? 10 : gas ? 60 : n == 21 ? 0 : 130;
    Canvas c(frames * w, h);
    for (int f = 0; f < frames; ++f) {
      const int x = f * w;
      if (spikes) {
        // grey spikes rising from the floor, highest on the strike frame
        const int top = f < 2 ? 56 - 10 * f : f == 2 ? 24 : 24 + 8 * (f - 2);
        for (int k = 0; k < 5; ++k)
          for (int y = top; y < h; ++y) c.Fill(x + 4 + 9 * k + (y - top) / 6, y, 4 - (y - top) / 12 > 0 ? 4 - (y - top) / 12 : 1, 1, 12);
      } else if (element) {
        // flames, larger for a higher grade, bursting on the strike frame
        const int r = 6 + 2 * grade + (f == 2 ? 8 : f > 2 ? 4 : 2 * f);
        c.Disc(x + 24, 48 - f * 2, r, Hue(hue + 8 * f));
        c.Disc(x + 24, 48 - f * 2, r / 2, Hue(40));
      } else if (gas) {
        // clouds spreading over the member
        for (int k = 0; k < 3 + grade; ++k) c.Disc(x + 8 + (k * 13 + f * 3) % 32, 56 - 8 * f + (k * 7) % 12, 4 + f, Hue(hue + 20 * k));
      } else if (n == 10) {
        // a ring closing round the feet
        const int r = 22 - 3 * f;
        c.Disc(x + 24, 56, r, Hue(hue));
        c.Disc(x + 24, 56, r > 3 ? r - 3 : 0, 0);
      } else {
        // rising sparkles: more of them for a higher grade
        for (int k = 0; k < 3 + 2 * grade; ++k)
          c.Disc(x + 6 + (k * 11) % 36, 60 - ((k * 9 + f * 10) % 56), 2, k % 2 ? kWhite : Hue(hue + 10 * k));
      }
    }
    char image[16], name[16];
    std::snprintf(image, sizeof image, "trap%02d_i.bmp", n);
    std::snprintf(name, sizeof name, "trap%02d.msa", n);
    pack.AddEntry(image, c.Bmp(palette));
    using kt::test::MsaShow;
    kt::test::MsaWriter msa = CellRow(image, w, h, frames, w / 2, h - 1);
    std::vector<kt::test::MsaCommandDef> commands;
    for (int f = 0; f < frames; ++f) {
      if (f == 2 && (spikes || element)) {
        commands.push_back(MsaShow(f, 1, 0x1000));
        commands.push_back(MsaShow(f, 3));
      } else {
        commands.push_back(MsaShow(f, f == frames - 1 ? 6 : 4));
      }
    }
    msa.AddAnime(commands);
    pack.AddEntry(name, msa.Build());
  }
}

Bytes GraphicsPack() {
  const std::vector<Rgb> spectrum = SpectrumPalette();
  kt::test::PackWriter pack;
  pack.AddEntry("dmoji.bmp", DebugFontPicture());
  pack.AddEntry("point.bmp", CursorPicture().Bmp(spectrum));
  pack.AddEntry("Hdigit.bmp", DigitPicture());
  pack.AddEntry("daeth321.bmp", StatusMarkSheet().Bmp(spectrum));
  pack.AddEntry("LifeBar2.bmp", LifeBarPicture().Bmp(spectrum));
  pack.AddEntry("grp004.bmp", MenuSheet().Bmp(spectrum));
  pack.AddEntry("cons.bmp", MarkSheet(400, 400, 80, 16, 11).Bmp(spectrum));
  pack.AddEntry("itmmrk.bmp", MarkSheet(480, 20, 20, 20, 10).Bmp(spectrum));
  pack.AddEntry("menumark.bmp", MarkSheet(528, 64, 16, 16, 7).Bmp(spectrum));
  pack.AddEntry("grp005.bmp", ParticlePicture().Bmp(spectrum));
  pack.AddEntry("Botan.bmp", KeyWaitCursor().Bmp(spectrum));
  pack.AddEntry("win.bmp", WindowSkin().Bmp(spectrum));
  pack.AddEntry("win01.bmp", Backdrop(544, 132, 150).Bmp(spectrum));
  AddWorldMapPictures(pack, spectrum);
  AddPartyAnimations(pack, spectrum);
  AddAnimations(pack, spectrum);
  AddMonsterAnimations(pack, spectrum);
  AddEventAnimations(pack, spectrum);
  AddFaces(pack, spectrum);
  AddVisualPictures(pack, spectrum);
  AddFrontEndPictures(pack, spectrum);
  AddRingPictures(pack, spectrum);
  AddCombatPictures(pack);
  AddFacilityPictures(pack, spectrum);
  AddSceneSequencePictures(pack, spectrum);
  AddChestAnimations(pack, spectrum);
  AddSwitchAnimations(pack, spectrum);
  AddTrapEffectAnimations(pack, spectrum);
  return pack.Build();
}

Bytes MapPack() {
  const std::vector<Rgb> spectrum = SpectrumPalette();
  kt::test::PackWriter pack;
  pack.AddEntry("Evt_001.map", FieldMap(48, 48));
  AddRainMap(pack, spectrum);
  pack.AddEntry("Fld005.bmp", TileSheet(16, 4, 60).Bmp(spectrum));
  pack.AddEntry("bg01.bmp", ParallaxBackground().Bmp(spectrum));
  // Sheet 0, map 63's: the tile sheet and the objects' picture share one palette.
  pack.AddEntry("Fld000.bmp", TileSheet(16, 4, 100).Bmp(spectrum));
  pack.AddEntry("Obj000.bmp", FieldObjectPicture().Bmp(spectrum));
  pack.AddEntry("Obj000.msa", FieldObjects());
  pack.AddEntry("DUN_00f.bmp", TileSheet(16, 2, 180).Bmp(spectrum));
  char name[16];
  for (int mask = 1; mask <= 15; ++mask) {
    std::snprintf(name, sizeof name, "DUN_00%01x0.map", mask - 1);
    pack.AddEntry(name, DungeonPiece(mask));
  }
  pack.AddEntry("DUN_00f0.map", DungeonPiece(0));
  AddDungeonVariationPieces(pack);
  // Map objects cut from the tile sheets, sharing their palettes: still objects have one command,
  // animated ones more. The dungeon's 0 and 1 are its up and down stairs.
  const CellSheet field = {"Fld005.bmp", 16, 16, 16, 4};
  pack.AddEntry("Obj005.msa", Animation(field, {Commands(20, 1, Play::Still), Commands(21, 2, Play::Loop)}));
  pack.AddEntry("DUN_00.msa", DungeonObjects());
  AddDungeonOne(pack, spectrum);
  return pack.Build();
}

bool WriteTables() {
  bool ok = MakeFolder(g_root + "/DAT");
  ok = ok && WriteFile("DAT/Char.dat", CharacterTable());
  ok = ok && WriteFile("DAT/Class.dat", ClassTable());
  ok = ok && WriteFile("DAT/ClssChng.dat", ClassSlotTable());
  ok = ok && WriteFile("DAT/Tech.dat", TechTable());
  ok = ok && WriteFile("DAT/MgcLarn.dat", MagicLearnTable());
  ok = ok && WriteFile("DAT/TechLarn.dat", TechLearnTable());
  ok = ok && WriteFile("DAT/item.dat", ItemTable());
  ok = ok && WriteFile("DAT/Magic.dat", MagicTable());
  ok = ok && WriteFile("DAT/MgcAttr.dat", MagicAttributeTable());
  ok = ok && WriteFile("DAT/mnstr.dat", MonsterKinds());
  ok = ok && WriteFile("DAT/mnstr2.dat", MonsterPlacements());
  ok = ok && WriteFile("DAT/MnstrAct.dat", MonsterActions());
  ok = ok && WriteFile("DAT/MnstTech.dat", MonsterTechniques());
  ok = ok && WriteFile("DAT/Dungeon.dat", DungeonTable());
  return ok;
}

bool WriteSounds() {
  bool ok = MakeFolder(g_root + "/WAV") && MakeFolder(g_root + "/BGM");
  int n = 0;
  for (const char* name : kEffects)
    ok = ok && WriteFile(std::string("WAV/") + name + ".wav", Tone(0.15, 11025, 330 + 40 * n++, 1, 8));
  // Pieces 1-3 play from one buffer; 4 and 5 are longer than the stream's four seconds.
  for (int piece = 1; piece <= 5; ++piece) {
    char name[32];
    std::snprintf(name, sizeof name, "BGM/BGM%02d.wav", piece);
    ok = ok && WriteFile(name, Tone(piece <= 3 ? 1.5 : 5.0, 22050, 220.0 * piece / 2 + 110, 2, 16));
  }
  return ok;
}

// The game disc's voice clips "cv\vo%s.wav" in the folder "disc", which the run command names in
// KT_CDROM.
bool WriteDisc() {
  bool ok = MakeFolder(g_root + "/disc") && MakeFolder(g_root + "/disc/cv");
  const char* const clips[] = {"001", "002", "003"};
  int n = 0;
  for (const char* clip : clips)
    ok = ok && WriteFile(std::string("disc/cv/vo") + clip + ".wav", Tone(0.5, 11025, 440 + 110 * n++, 1, 16));
  return ok;
}

// The CD's audio: track 2, which the opening plays, as "track02.wav" in the game folder (track 1,
// the data track, has no file). A few seconds, so the sample stays small.
bool WriteCdTrack() { return WriteFile("track02.wav", Tone(4.0, 22050, 262, 2, 16)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_data FOLDER\n");
    return 2;
  }
  g_root = argv[1];
  bool ok = MakeFolder(g_root);
  ok = ok && WriteFile("grpdata.pac", GraphicsPack());
  ok = ok && WriteFile("mapdata.pac", MapPack());
  ok = ok && WriteTables();
  ok = ok && WriteSounds();
  ok = ok && WriteDisc();
  ok = ok && WriteChoiceSounds();
  ok = ok && WriteCdTrack();
  ok = ok && WriteInterfaceSounds();
  ok = ok && WriteInnSound();
  ok = ok && MakeFolder(g_root + "/SCR") && WriteFile("SCR/scr_001.scr", FieldScript());
  // Map 63 is read as a loose file only.
  ok = ok && MakeFolder(g_root + "/data_ud") && WriteFile("data_ud/Evt_063.map", ArrivalMap());
  ok = ok && WriteFile("SCR/scr_063.scr", ArrivalScript());
  ok = ok && WriteFile("SCR/scr_068.scr", RainScript());
  ok = ok && WriteFile("tpdata00.kts", SampleSave());
  return ok ? 0 : 1;
}
