// The sample's digit font and debug font as the screens draw them: prices, gold, the bank's
// balance, every sign, a play time and the life bars' numbers, on a dark and on a light ground;
// the menus' level mark; and the words of the sample's plates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/bmp.h"
#include "engine/digit_font.h"
#include "engine/display.h"
#include "engine/sprite.h"
#include "platform/font.h"
#include "platform/system.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

class SampleGlyphs : public SampleGame {};

struct Box {
  int x, y, w, h;
};

// Draws the numbers and signs with the ground's top at y0; answers the boxes they fill.
std::vector<Box> DrawGlyphs(ImageRecord* page, int y0) {
  std::vector<Box> boxes;
  SetNumberStyle(12, 6, 0, 0);
  DrawNumber(page, 4, y0 + 2, 10, 1);  // a price
  boxes.push_back({52, y0 + 2, 48, 20});
  SetNumberStyle(12, 8, 0, 0);
  DrawNumber(page, 110, y0 + 2, 1234567, 1);  // the gold
  boxes.push_back({122, y0 + 2, 108, 20});
  SetNumberStyle(12, 8, 0, 11);
  DrawNumber(page, 240, y0 + 2, 25000, 4);  // the bank's balance
  boxes.push_back({240, y0 + 2, 120, 20});

  SetNumberStyle(12, 3, 0, 0);
  const int large[][2] = {{-1, 12}, {-2, 12}, {-3, 48}, {-4, 24}, {-5, 12}, {-6, 12}, {-7, 24}, {-8, 12}};
  int x = 4;
  for (const auto& g : large) {
    DrawNumber(page, x, y0 + 26, 0, g[0]);
    boxes.push_back({x, y0 + 26, g[1], 20});
    x += g[1] + 4;
  }
  const int small[][2] = {{-10, 10}, {-11, 20}, {-12, 10}, {-13, 10}, {-14, 20}, {-15, 10}};
  x += 8;
  for (const auto& g : small) {
    DrawNumber(page, x, y0 + 30, 0, g[0]);
    boxes.push_back({x, y0 + 30, g[1], 12});
    x += g[1] + 4;
  }

  // A play time as the inn's panel lays it out: 1:02:03.
  DrawNumber(page, 4, y0 + 50, 0, -3);
  DrawNumber(page, 96, y0 + 50, 1, 0);
  SetNumberLayout(12, 2, 0);
  DrawNumber(page, 130, y0 + 50, 0, -2);
  DrawNumber(page, 142, y0 + 50, 2, 3);
  DrawNumber(page, 166, y0 + 50, 0, -2);
  DrawNumber(page, 178, y0 + 50, 3, 3);
  boxes.push_back({96, y0 + 50, 106, 20});

  // A save panel's points in the small digits, and the life bars' text.
  SetNumberStyle(10, 3, 0, 3);
  DrawNumber(page, 220, y0 + 52, 42, 2);
  DrawNumber(page, 250, y0 + 52, 0, -10);
  DrawNumber(page, 260, y0 + 52, 120, 2);
  boxes.push_back({220, y0 + 52, 70, 12});
  const int pitch = page->width, height = page->height;
  SPR_DrawSmallText(Pixels16(*page), 300, y0 + 50, pitch, height, "%03d/%03d", 42, 120);
  SPR_DrawSmallText(Pixels16(*page), 300, y0 + 60, pitch, height, "%03d/%03d", 7, 35);
  boxes.push_back({300, y0 + 50, 42, 18});
  return boxes;
}

int Luma(uint16_t c) { return ((c >> 11) * 255 / 31 * 30 + (c >> 5 & 63) * 255 / 63 * 59 + (c & 31) * 255 / 31 * 11) / 100; }

TEST_F(SampleGlyphs, NumbersAndSignsAreReadable) {
  ASSERT_EQ(SetupDisplay(nullptr), 1);
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(folder.path());
  ASSERT_EQ(LoadDigitFont(), 1);
  FreeImage(&SmallFont);
  ASSERT_EQ(LoadPackBmp("grpdata.pac", "dmoji.bmp", &SmallFont), 1);

  const int w = 360, h = 152;
  std::vector<uint16_t> pixels(static_cast<size_t>(w) * h, MakeColor(24, 32, 72));
  for (size_t i = static_cast<size_t>(w) * h / 2; i < pixels.size(); ++i) pixels[i] = MakeColor(232, 224, 200);
  ImageRecord page = {w, h, reinterpret_cast<uint8_t*>(pixels.data()), nullptr};
  DrawGlyphs(&page, 0);
  // On the light ground every number and sign has dark pixels beside its light ones.
  for (const Box& b : DrawGlyphs(&page, h / 2)) {
    int darkest = 255, lightest = 0;
    for (int y = b.y; y < b.y + b.h; ++y)
      for (int x = b.x; x < b.x + b.w; ++x) {
        const uint16_t c = pixels[static_cast<size_t>(y) * w + x];
        if (c == MakeColor(232, 224, 200)) continue;
        darkest = std::min(darkest, Luma(c));
        lightest = std::max(lightest, Luma(c));
      }
    EXPECT_LT(darkest, 64) << "at " << b.x << ", " << b.y;
    EXPECT_GT(lightest, 150) << "at " << b.x << ", " << b.y;
  }
  EXPECT_TRUE(test::MatchesStoredPicture(test::PictureFrom16(pixels.data(), w, w, h),
                                         std::string(KT_SOURCE_DIR) + "/tests/e2e/sample_glyphs.png",
                                         kBuild + "/sample_glyphs_actual.png"));

  FreeDigitFont();
  FreeImage(&SmallFont);
  platform::SetGameFolder(game0);
  ReleaseDisplay();
}

// The life bars' HP and SP over a bright field, the town's green: no light pixel of the text
// stands beside the field at its left, its right or below, so the white digits read.
TEST_F(SampleGlyphs, LifeBarNumbersAreEdgedInDarkOverABrightField) {
  ASSERT_EQ(SetupDisplay(nullptr), 1);
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(folder.path());
  FreeImage(&SmallFont);
  ASSERT_EQ(LoadPackBmp("grpdata.pac", "dmoji.bmp", &SmallFont), 1);
  const int w = 64, h = 24;
  const uint16_t field = MakeColor(96, 240, 64);
  std::vector<uint16_t> pixels(static_cast<size_t>(w) * h, field);
  SPR_DrawSmallText(pixels.data(), 4, 2, w, h, "%03d/%03d", 68, 888);
  SPR_DrawSmallText(pixels.data(), 4, 12, w, h, "%03d/%03d", 21, 147);
  int light = 0, bare = 0;
  for (int y = 0; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      const uint16_t c = pixels[static_cast<size_t>(y) * w + x];
      if (c == field || Luma(c) <= 150) continue;
      ++light;
      if (pixels[static_cast<size_t>(y) * w + x - 1] == field || pixels[static_cast<size_t>(y) * w + x + 1] == field ||
          pixels[static_cast<size_t>(y + 1) * w + x] == field)
        ++bare;
    }
  EXPECT_GE(light, 100);
  EXPECT_EQ(bare, 0) << "light pixels beside the field";
  FreeImage(&SmallFont);
  platform::SetGameFolder(game0);
  ReleaseDisplay();
}

// The party card's and the character pages' level mark, "menumark.bmp" cell (0, 0): a glyph in
// light ink with a dark shadow on the transparent index, not a filled box, and clear of the
// level's tens digit 10 pixels to its right.
TEST_F(SampleGlyphs, LevelMarkIsAShadowedGlyph) {
  ASSERT_EQ(SetupDisplay(nullptr), 1);
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(folder.path());
  ImageRecord marks = {};
  ASSERT_EQ(LoadPackImage("grpdata.pac", "menumark.bmp", &marks), 1);
  ASSERT_GE(marks.width, 16);
  ASSERT_GE(marks.height, 16);
  auto index = [&](int x, int y) { return marks.pixels[static_cast<size_t>(y) * marks.width + x]; };
  int light = 0, dark = 0, clear = 0, right = 0, bare = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (index(x, y) == 0) {
        ++clear;
        continue;
      }
      if (x > 9) ++right;
      const int luma = Luma(marks.palette[index(x, y)]);
      if (luma < 64) ++dark;
      if (luma > 150) {
        ++light;
        // Its shadow or more ink at its lower right.
        if (x == 15 || y == 15 || index(x + 1, y + 1) == 0) ++bare;
      }
    }
  EXPECT_EQ(right, 0) << "ink right of column 9";
  EXPECT_EQ(bare, 0) << "light pixels with nothing at their lower right";
  EXPECT_GE(light, 12);
  EXPECT_GE(dark, 12);
  EXPECT_GE(clear, 128);
  FreeImage(&marks);
  platform::SetGameFolder(game0);
  ReleaseDisplay();
}

// The ink of a text as the sample's writer lays it out from (0, 0): full-width characters 16
// dots apart, the others trimmed to their ink and a column apart; mask[y][x], as wide as the
// text's advance.
std::vector<std::vector<bool>> TextInk(const char* text) {
  constexpr int kDots = 16, kSpace = 6;
  std::vector<std::vector<bool>> mask(kDots);
  int x = 0;
  for (const char* p = text; *p;) {
    const auto lead = static_cast<uint8_t>(p[0]);
    const bool wide = lead >= 0xA1 && static_cast<uint8_t>(p[1]) >= 0xA1;
    const char code[3] = {wide ? p[0] : static_cast<char>(0xA3), wide ? p[1] : static_cast<char>(0x80 + lead), 0};
    p += wide ? 2 : 1;
    if (!wide && (lead <= 0x20 || lead >= 0x7F)) {
      x += kSpace;
      continue;
    }
    uint16_t cell[kDots][kDots] = {};
    if (!platform::DrawGlyph("굴림체", kDots, code, &cell[0][0], sizeof cell[0], kDots, kDots)) break;
    int first = kDots, last = -1;
    for (int j = 0; j < kDots; ++j)
      for (int i = 0; i < kDots; ++i)
        if (cell[j][i]) first = std::min(first, i), last = std::max(last, i);
    const int from = wide ? 0 : std::min(first, last + 1);
    for (auto& row : mask) row.resize(static_cast<size_t>(x + kDots), false);
    for (int j = 0; j < kDots; ++j)
      for (int i = from; i < kDots; ++i)
        if (cell[j][i]) mask[j][static_cast<size_t>(x + i - from)] = true;
    x += wide ? kDots : last < 0 ? kSpace : last - from + 2;
  }
  for (auto& row : mask) row.resize(static_cast<size_t>(x), false);  // as wide as the text's advance
  return mask;
}

struct Plate {
  const char* picture;
  int x, y, w, h;
  const char* words;
};

// The pixels of a plate that differ from its ground (its commonest index), inside
// its frame, against the words' ink at the best offset: the count of pixels that differ.
int PlateMisses(const ImageRecord& sheet, const Plate& p) {
  auto index = [&](int x, int y) { return sheet.pixels[static_cast<size_t>(y) * sheet.width + x]; };
  std::vector<std::vector<bool>> ink(static_cast<size_t>(p.h), std::vector<bool>(static_cast<size_t>(p.w), false));
  int counts[256] = {};
  for (int y = 1; y < p.h - 1; ++y)
    for (int x = 1; x < p.w - 1; ++x) ++counts[index(p.x + x, p.y + y)];
  const int ground = static_cast<int>(std::max_element(std::begin(counts), std::end(counts)) - std::begin(counts));
  for (int y = 1; y < p.h - 1; ++y)
    for (int x = 1; x < p.w - 1; ++x) ink[y][x] = index(p.x + x, p.y + y) != ground;
  const std::vector<std::vector<bool>> words = TextInk(p.words);
  const int wordsW = static_cast<int>(words[0].size()), wordsH = static_cast<int>(words.size());
  int best = p.w * p.h;
  for (int oy = -4; oy <= p.h - wordsH + 4; ++oy)
    for (int ox = -4; ox <= p.w - wordsW + 4; ++ox) {
      int misses = 0;
      for (int y = 1; y < p.h - 1; ++y)
        for (int x = 1; x < p.w - 1; ++x) {
          const int wx = x - ox, wy = y - oy;
          const bool want = wx >= 0 && wy >= 0 && wx < wordsW && wy < wordsH && words[wy][wx];
          misses += want != ink[y][x];
        }
      best = std::min(best, misses);
    }
  return best;
}

// Each plate of the sample's pictures reads the words a player expects there, in ink on its
// ground: the class plates of both styles name their classes, the facilities' title and
// sub-title plates their facilities and pages (the bidding shop's beside the yes button that
// shares its plate), the keypads' buttons and labels their actions and values, the load
// window's caption the loading, the house's level plates their levels.
TEST_F(SampleGlyphs, PlatesReadTheirWords) {
  static const char* const kClassNames[10] = {"전사", "검사", "궁수", "마법사", "성직자",
                                              "도적", "기사", "무도가", "창술사", "현자"};
  std::vector<Plate> plates;
  for (int k = 0; k < 10; ++k)
    for (int x : {64, 144}) plates.push_back({"cons.bmp", x, 16 * k, 80, 16, kClassNames[k]});
  // Title plates 2-11 at (0, 24 n), sub-title plates 3-10 at (312, 24 (n - 3)).
  static const char* const kTitles[10] = {"도구점", "무기점", "방어구점", "장신구점", "여관",
                                          "침실",   "세이브", "코인교환", "레이스",   "대장간"};
  for (int n = 2; n <= 11; ++n) plates.push_back({"shop00c.bmp", 0, 24 * n, 108, 24, kTitles[n - 2]});
  static const char* const kSubtitles[8] = {"구입", "매각", "수량", "장비", "숙박", "SAVE", "경품교환", "코인구입"};
  for (int n = 3; n <= 10; ++n) plates.push_back({"shop00c.bmp", 312, 24 * (n - 3), 108, 24, kSubtitles[n - 3]});
  // The trade pads' actions 1-7, the bid pad's tall button, the pad's labels, the owned count,
  // the bid pad's labels.
  static const char* const kKeys[7] = {"+1", "-1", "+10", "-10", "최대", "1", "결정"};
  static const int kKeyPlaces[7][4] = {{108, 0, 40, 35},  {148, 0, 40, 35},  {188, 0, 40, 35}, {228, 0, 40, 35},
                                       {268, 0, 40, 35},  {108, 35, 40, 35}, {148, 35, 40, 70}};
  for (int a = 0; a < 7; ++a)
    plates.push_back({"shop00c.bmp", kKeyPlaces[a][0], kKeyPlaces[a][1], kKeyPlaces[a][2], kKeyPlaces[a][3], kKeys[a]});
  plates.push_back({"shop00c.bmp", 188, 35, 40, 70, "입찰"});
  plates.push_back({"shop00c.bmp", 228, 35, 70, 48, "수량"});
  plates.push_back({"shop00c.bmp", 108, 105, 56, 20, "소지"});
  plates.push_back({"shop00c.bmp", 108, 224, 70, 64, "입찰가"});
  plates.push_back({"load08.bmp", 0, 0, 88, 24, "불러오기"});
  // The bidding shop's title plate 0, right of the yes button that covers its left 64 pixels.
  plates.push_back({"shop00c.bmp", 64, 0, 44, 24, "경매"});
  // The house's level plates 1-3 (80 x 20 at (64, 20 level)) where the floor plan leaves them
  // seen: left of the kind plate laid 18 pixels right and 3 lower.
  for (int level = 1; level <= 3; ++level) {
    static const char* const kLevels[3] = {"1", "2", "3"};
    plates.push_back({"home4.bmp", 64, 20 * level, 18, 20, kLevels[level - 1]});
  }

  ASSERT_EQ(SetupDisplay(nullptr), 1);
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(folder.path());
  ImageRecord sheet = {};
  std::string loaded;
  for (const Plate& p : plates) {
    if (loaded != p.picture) {
      FreeImage(&sheet);
      ASSERT_EQ(LoadPackImage("grpdata.pac", p.picture, &sheet), 1) << p.picture;
      loaded = p.picture;
    }
    ASSERT_LE(p.x + p.w, sheet.width) << p.picture;
    ASSERT_LE(p.y + p.h, sheet.height) << p.picture;
    ASSERT_GT(TextInk(p.words)[0].size(), 0u);
    // A glyph's ink differs from another's in far more than a few pixels.
    EXPECT_LE(PlateMisses(sheet, p), 4) << p.picture << " at " << p.x << ", " << p.y;
  }
  FreeImage(&sheet);
  platform::SetGameFolder(game0);
  ReleaseDisplay();
}

}  // namespace
}  // namespace kt
