// The sample data's shared pieces: the palette, shapes, animation helpers, tables and writing.
#include "tools/sample_data/common.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/font.h"

namespace kt::sample {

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

extern const uint8_t kGlyphs5x7[65][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x14, 0x08, 0x3E, 0x08, 0x14}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x09, 0x01},
    {0x3E, 0x41, 0x49, 0x49, 0x7A}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x0C, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x3F, 0x40, 0x38, 0x40, 0x3F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x07, 0x08, 0x70, 0x08, 0x07}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x00},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x00, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x01, 0x02, 0x04, 0x00}};

void DropShadow(Canvas& c, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h - 1; ++y)
    for (int x = x0; x < x0 + w - 1; ++x) {
      const uint8_t ink = c.pixels[static_cast<size_t>(y) * c.width + x];
      uint8_t& below = c.pixels[static_cast<size_t>(y + 1) * c.width + x + 1];
      if (ink != 0 && ink != kShadow && below == 0) below = kShadow;
    }
}

Canvas LaidOutSheet(int width, int height, const std::vector<SheetCells>& table) {
  Canvas c(width, height);
  for (const SheetCells& b : table)
    for (int n = 0; n < b.columns * b.rows; ++n) {
      const int x = b.x + b.w * (n % b.columns), y = b.y + b.h * (n / b.columns), hue = b.hue + n * b.hueStep;
      switch (b.style) {
        case CellStyle::Framed:
          c.Gradient(x + 1, y + 1, b.w - 2, b.h - 2, hue, hue + 40);
          c.Frame(x, y, b.w, b.h, kWhite);
          break;
        case CellStyle::Gradient: c.Gradient(x, y, b.w, b.h, hue, hue + 30); break;
        case CellStyle::Solid: c.Fill(x, y, b.w, b.h, Hue(hue)); break;
        case CellStyle::Clear: c.Fill(x, y, b.w, b.h, 0); break;
      }
    }
  return c;
}

int Label(Canvas& c, int x, int y, const char* text, uint8_t index) {
  constexpr int kDots = 16, kSpace = 6;
  constexpr char kFace[] = "굴림체";  // the font builder's face
  uint16_t cell[kDots][kDots];
  const int left = x;
  for (const char* p = text; p && *p;) {
    const auto lead = static_cast<uint8_t>(p[0]);
    char code[3] = {};
    bool wide = false;
    if (lead >= 0xA1 && static_cast<uint8_t>(p[1]) >= 0xA1) {
      code[0] = p[0];
      code[1] = p[1];
      wide = true;
      p += 2;
    } else {
      if (lead > 0x20 && lead < 0x7F) {
        code[0] = static_cast<char>(0xA3);  // the full-width row
        code[1] = static_cast<char>(0x80 + lead);
      }
      ++p;
    }
    if (!code[0]) {
      x += kSpace;
      continue;
    }
    std::memset(cell, 0, sizeof cell);
    if (!platform::DrawGlyph(kFace, kDots, code, &cell[0][0], sizeof cell[0], kDots, kDots)) break;
    int first = kDots, last = -1;
    for (int j = 0; j < kDots; ++j)
      for (int i = 0; i < kDots; ++i)
        if (cell[j][i]) {
          first = std::min(first, i);
          last = std::max(last, i);
        }
    const int from = wide ? 0 : std::min(first, last + 1);
    for (int j = 0; j < kDots; ++j)
      for (int i = from; i < kDots; ++i)
        if (cell[j][i]) c.Set(x + i - from, y + j, index);
    x += wide ? kDots : last < 0 ? kSpace : last - from + 2;
  }
  return x - left;
}

uint8_t InkOn(uint8_t index) {
  const Rgb c = SpectrumPalette()[index];
  return 30 * c.r + 59 * c.g + 11 * c.b < 100 * 110 ? kWhite : 1;
}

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

// Patterns first .. first + frames - 1: one command that stands still; an endless repeat; or
// shown once, ending on a show of one tick so that the animation's end is seen.
std::vector<kt::test::MsaCommandDef> Commands(int first, int frames, Play play, int ticks) {
  using namespace kt::test;
  if (play == Play::Still) return {MsaShow(first, 1)};
  std::vector<MsaCommandDef> c;
  // A new animation's first tick steps over its first command, so the endless repeat starts
  // behind a show of no ticks: the repeat's start is then run and its end finds it.
  if (play == Play::Loop) c = {MsaShow(first, 0), MsaRepeat(0)};
  for (int f = 0; f < frames; ++f) c.push_back(MsaShow(first + f, ticks));
  c.push_back(play == Play::Loop ? MsaRepeatEnd() : MsaShow(first + frames - 1, 1));
  return c;
}

// Pattern p is cell p of the sheet, with the sheet's hot spot (the bottom centre by default); the
// extra patterns follow.
kt::test::Bytes Animation(const CellSheet& sheet, const std::vector<std::vector<kt::test::MsaCommandDef>>& animes,
                          const std::vector<std::vector<kt::test::MsaPartDef>>& extraPatterns) {
  kt::test::MsaWriter msa;
  msa.AddImage(sheet.image);
  for (int n = 0; n < sheet.columns * sheet.rows; ++n) {
    kt::test::MsaPartDef part;
    part.width = sheet.w;
    part.height = sheet.h;
    part.hotX = sheet.hotX < 0 ? sheet.w / 2 : sheet.hotX;
    part.hotY = sheet.hotY < 0 ? sheet.h - 1 : sheet.hotY;
    part.srcX = sheet.w * (n % sheet.columns);
    part.srcY = sheet.h * (n / sheet.columns);
    msa.AddPattern({part});
  }
  for (const auto& parts : extraPatterns) msa.AddPattern(parts);
  for (const auto& commands : animes) msa.AddAnime(commands);
  return msa.Build();
}

// count animations of frames patterns each, one after the other.
std::vector<std::vector<kt::test::MsaCommandDef>> Run(int count, int frames, Play play, int firstPattern) {
  std::vector<std::vector<kt::test::MsaCommandDef>> animes;
  for (int a = 0; a < count; ++a) animes.push_back(Commands(firstPattern + a * frames, frames, play));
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

// The strike frame (the second pattern) of each attack animation, d and d + 8, carries a
// HitCode: one hit of type 1 at the struck unit.
std::vector<std::vector<kt::test::MsaCommandDef>> WithHitTags(std::vector<std::vector<kt::test::MsaCommandDef>> poses) {
  for (size_t a = 0; a < poses.size() && a < 16; ++a)
    if (poses[a].size() > 1) poses[a][1].tag = 0x1000;
  return poses;
}

Bytes Table(const std::vector<Record>& records) { return kt::test::MakeTable(records); }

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

}  // namespace kt::sample
