// The front end's pictures: the opening, the title, the load window, the ending and the facilities.
#include "tools/sample_data/frontend.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kt::sample {

namespace {

// The plates of "shop00c.bmp", 108 x 24, each in its own colour with the word of what it heads:
// count plates down from (x, y), numbered from first, plate n in hue 20 n + hue.
struct PlateColumn {
  int x, y, first, count, hue;
  std::array<const char*, 10> words;
};
const PlateColumn kFacilityPlates[] = {
    // title plates 2-11 at (0, 24n): the item shop, the weapon, armour and accessory shops, the
    // inn's three (the town inn, the house's bedroom, a save point), the coin exchange, the race's
    // betting counter, the blacksmith
    {0, 48, 2, 10, 0, {"도구점", "무기점", "방어구점", "장신구점", "여관", "침실", "세이브", "코인교환", "레이스", "대장간"}},
    // sub-title plates 3-10 at (312, 24 (n - 3)): the buy list, the sale, the quantity, the
    // equipping, the stay, the save, the prizes, the coins
    {312, 0, 3, 8, 110, {"구입", "매각", "수량", "장비", "숙박", "SAVE", "경품교환", "코인구입"}},
};

// The words of the shops' places that are more than a colour: the keypad's seven actions (one
// more, one less, ten more, ten less, the most, one, decide), the bid pad's tall button, the pad
// labels and the owned-count plate; the bid pad's labels.
const char* PlaceWord(int n) {
  static const char* const kWords[] = {nullptr, nullptr, nullptr, nullptr, "+1", "-1", "+10", "-10",
                                       "최대", "1", "결정", "입찰", "수량", "소지"};
  if (n == 18) return "입찰가";
  return n >= 0 && n < static_cast<int>(std::size(kWords)) ? kWords[n] : nullptr;
}

// The shops' places on the sheet (x, y, w, h), as the game cuts them: the four scroll buttons,
// keypad buttons 1-7, the bid pad's tall button 5, the pad labels, the owned-count plate, the
// attack, defence and magic icons, the dash, the bid pad's labels and the arrow.
const int kShopSheetCells[][4] = {
    {108, 168, 16, 55}, {124, 168, 16, 55}, {140, 168, 16, 55}, {156, 168, 16, 55}, {108, 0, 40, 35},
    {148, 0, 40, 35},   {188, 0, 40, 35},   {228, 0, 40, 35},   {268, 0, 40, 35},   {108, 35, 40, 35},
    {148, 35, 40, 70},  {188, 35, 40, 70},  {228, 35, 80, 48},  {108, 105, 56, 20}, {164, 105, 10, 12},
    {176, 105, 10, 12}, {188, 105, 10, 12}, {200, 105, 12, 12}, {108, 224, 100, 64}, {212, 105, 8, 12},
};

constexpr int kDashCell = 17;

// "shop00c.bmp", the facility sheet: the plates, then the yes and no buttons (64 x 24) at (0, 0)
// and (0, 24), over title plates 0 and 1; the shops' places, each in its own colour with its word
// or, where it has none, its number, but the dash.
Canvas FacilitySheet() {
  Canvas c(420, 288);
  int n = 0;
  for (const auto& cell : kShopSheetCells) {
    if (n == kDashCell) {  // a sign: a white bar with its shadow on the clear ground
      c.Fill(cell[0] + 2, cell[1] + 5, 8, 2, kWhite);
      c.Fill(cell[0] + 3, cell[1] + 7, 8, 1, 1);
      c.Fill(cell[0] + 10, cell[1] + 6, 1, 1, 1);
      ++n;
      continue;
    }
    const uint8_t hue = Hue(13 * n + 5);
    c.Fill(cell[0], cell[1], cell[2], cell[3], hue);
    c.Frame(cell[0], cell[1], cell[2], cell[3], kWhite);
    if (const char* word = PlaceWord(n)) {
      Label(c, cell[0] + 3, cell[1] + 2, word, InkOn(hue));
    } else if (cell[2] >= 16 && cell[3] >= 16) {
      char number[4];
      std::snprintf(number, sizeof number, "%d", n);
      Label(c, cell[0] + 2, cell[1] + 2, number, InkOn(hue));
    }
    ++n;
  }
  for (const PlateColumn& column : kFacilityPlates)
    for (int k = 0; k < column.count; ++k) {
      const int x = column.x, y = column.y + 24 * k, n = column.first + k;
      c.Fill(x, y, 108, 24, Hue(20 * n + column.hue));
      c.Frame(x, y, 108, 24, kWhite);
      if (column.words[k]) Label(c, x + 8, y + 4, column.words[k], InkOn(Hue(20 * n + column.hue)));
    }
  // Title plate 0, the bidding shop's, shares its left 64 pixels with the yes button: its word
  // stands in the rest.
  c.Fill(0, 0, 108, 24, Hue(90));
  c.Frame(0, 0, 108, 24, kWhite);
  Label(c, 70, 4, "경매", InkOn(Hue(90)));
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
      {"open06d.bmp", KeyedShape(140, 140, 210)},         {"open07a.bmp", ScenePicture(472, 390, 100)},
      {"open07b.bmp", KeyedShape(400, 480, 120)},         {"open07c.bmp", KeyedShape(400, 480, 140)},
      {"open07d.bmp", KeyedShape(640, 540, 160)},         {"open08a.bmp", ScenePicture(640, 480, 180)},
      {"open08b.bmp", ScenePicture(480, 112, 200, 160, 112)}, {"open09a.bmp", ScenePicture(1280, 480, 5, 640, 480)},
      {"open10a.bmp", KeyedShape(440, 480, 25)},          {"open10b.bmp", KeyedShape(440, 480, 55)},
      {"open11a.bmp", KeyedShape(440, 480, 85)},          {"open11b.bmp", KeyedShape(440, 480, 115)},
      {"open12a.bmp", ScenePicture(1280, 240, 135, 640, 240)}, {"open12b.bmp", ScenePicture(1280, 240, 165, 640, 240)},
      {"open12c.bmp", KeyedShape(640, 240, 195)},         {"open12d.bmp", KeyedShape(640, 240, 225)},
      {"open13a.bmp", ScenePicture(960, 480, 20)},        {"open13b.bmp", KeyedShape(300, 480, 50)},
      {"open13c.bmp", ScenePicture(640, 480, 80)},        {"open14a.bmp", ScenePicture(960, 480, 110)},
      {"open14b.bmp", KeyedShape(300, 480, 140)},         {"open15a.bmp", ScenePicture(640, 480, 170)},
      {"open16a.bmp", ScenePicture(640, 480, 200)},       {"open17a.bmp", ScenePicture(640, 480, 230)},
      {"open18a.bmp", ScenePicture(640, 480, 30)},
      {"open19a.bmp", ScenePicture(960, 480, 70)},        {"open19b.bmp", KeyedShape(400, 480, 100)},
      {"open19c.bmp", ScenePicture(640, 480, 130)},       {"open20a.bmp", ScenePicture(960, 480, 160)},
      {"open20b.bmp", KeyedShape(300, 480, 190)},         {"open21a.bmp", ScenePicture(960, 480, 220)},
      {"open21b.bmp", KeyedShape(1280, 480, 15)},         {"open22a.bmp", ScenePicture(3840, 480, 45, 640, 480)},
      {"open23a.bmp", KeyedShape(640, 144, 75)},
  };
  for (const Entry& e : entries) pack.AddEntry(e.name, e.picture.Bmp(palette));
}

// "title01.bmp": the title menu's four items, 288 x 40 each, the normal form at (0, 40i) and the
// highlighted one at (288, 40i), each with its word.
void AddTitlePictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("title00.bmp", Backdrop(640, 480, 140).Bmp(palette));
  static const char* const kWords[4] = {"NEW GAME", "LOAD", "SETTINGS", "QUIT"};
  Canvas items(576, 160);
  for (int i = 0; i < 4; ++i) {
    items.Fill(8, 40 * i + 6, 272, 28, Hue(60 * i));
    items.Frame(8, 40 * i + 6, 272, 28, kWhite);
    items.Fill(296, 40 * i + 4, 272, 32, Hue(60 * i + 30));
    items.Frame(296, 40 * i + 4, 272, 32, kWhite);
    items.Fill(300, 40 * i + 8, 264, 24, kWhite);
    Label(items, 24, 40 * i + 12, kWords[i], InkOn(Hue(60 * i)));
    Label(items, 312, 40 * i + 12, kWords[i], 1);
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

// The load window's portraits of characters 0-7 (four 40 x 40 frames each) and its caption, "불러오기".
// Each portrait keeps to the left 30 columns of its frame: the cards draw HP and SP from there.
void AddLoadPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  char name[16];
  for (int c = 0; c < 8; ++c) {
    Canvas p(160, 40);
    for (int f = 0; f < 4; ++f) {
      p.Fill(40 * f + 2, 2, 26, 36, Hue(30 * c));
      p.Disc(40 * f + 15, 16 + f * 2, 7, kWhite);
      p.Frame(40 * f, 0, 30, 40, kWhite);
    }
    std::snprintf(name, sizeof name, "load%02d.bmp", c);
    pack.AddEntry(name, p.Bmp(palette));
  }
  Canvas caption(88, 24);
  caption.Fill(0, 0, 88, 24, Hue(200));
  caption.Frame(0, 0, 88, 24, kWhite);
  Label(caption, 12, 4, "불러오기", InkOn(Hue(200)));
  pack.AddEntry("load08.bmp", caption.Bmp(palette));
}

// The ending's pictures, each named with Label. Staff 0-22: strips of 160 x 24, each in its own
// hue with "스태프" and its number on a keyed band (they are added over the backgrounds); staff
// 23, the closing title, 400 x 64 (drawn in strips of 8 from x 170); the backgrounds
// "ed01.bmp"-"ed16.bmp", each a gradient of its own hues with "배경" and its number in a box
// (plain, so that the added staff show over them); "ed99.bmp", the final picture, 128 x 48.
void AddEndingPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  char name[32];
  for (int j = 0; j < 23; ++j) {
    Canvas strip(160, 24);
    strip.Fill(2, 2, 156, 20, Hue(10 * j));
    strip.Frame(0, 0, 160, 24, kWhite);
    strip.Fill(4, 4, 100, 16, 0);
    std::snprintf(name, sizeof name, "스태프　%02d", j);
    Label(strip, 6, 4, name, kWhite);
    std::snprintf(name, sizeof name, "staff%02d.bmp", j);
    pack.AddEntry(name, strip.Bmp(palette));
  }
  Canvas title(400, 64);
  title.Gradient(0, 0, 400, 64, 150, 210);
  title.Frame(0, 0, 400, 64, kWhite);
  for (int k = 0; k < 4; ++k) title.Disc(200 + 50 * k, 32, 16, k % 2 ? kWhite : Hue(30));
  title.Fill(16, 20, 152, 24, 0);
  Label(title, 20, 24, "끝　스태프　23", kWhite);
  pack.AddEntry("staff23.bmp", title.Bmp(palette));
  for (int n = 1; n <= 16; ++n) {
    Canvas back(640, 480);
    back.Gradient(0, 0, 640, 480, 15 * (n - 1), 15 * (n - 1) + 40);
    back.Frame(0, 0, 640, 480, kWhite);
    back.Fill(40, 40, 120, 32, 0);
    back.Frame(40, 40, 120, 32, kWhite);
    std::snprintf(name, sizeof name, "배경　%02d", n);
    Label(back, 52, 48, name, kWhite);
    std::snprintf(name, sizeof name, "ed%02d.bmp", n);
    pack.AddEntry(name, back.Bmp(palette));
  }
  Canvas last(128, 48);
  last.Fill(0, 0, 128, 48, Hue(60));
  last.Frame(0, 0, 128, 48, kWhite);
  last.Fill(8, 12, 72, 24, 0);
  Label(last, 12, 16, "끝　99", kWhite);
  last.Disc(104, 24, 12, kWhite);
  pack.AddEntry("ed99.bmp", last.Bmp(palette));
}

// The slot machine's parts sheet, "slot01.bmp": the lamps off and lit, the button glyphs 0-4,
// the win and reach banners, the bonus band, the bonus text's short form, then the multiplier
// figures 2 (the end of the long form), 4 and 8.
const std::vector<SheetCells> kSlotPartCells = {
    {0, 0, 16, 16, 2, 1, 150, 50, CellStyle::Solid},
    {0, 16, 20, 24, 5, 1, 0, 24, CellStyle::Framed},
    {0, 40, 236, 32, 1, 1, 200, 0, CellStyle::Framed},
    {0, 72, 112, 32, 1, 1, 100, 0, CellStyle::Framed},
    {0, 104, 216, 32, 1, 1, 60, 0, CellStyle::Gradient},
    {0, 136, 200, 24, 1, 1, 20, 0, CellStyle::Framed},
    {200, 136, 24, 24, 3, 1, 120, 30, CellStyle::Framed},
};

Canvas SlotPartsSheet() {
  Canvas c = LaidOutSheet(272, 160, kSlotPartCells);
  c.Disc(8, 8, 5, 5);  // off: a dark lamp
  c.Disc(24, 8, 5, kWhite);
  for (int g = 0; g < 5; ++g) {
    const char digit[2] = {static_cast<char>('0' + g), 0};
    Label(c, 20 * g + 5, 20, digit, kWhite);
  }
  Label(c, 92, 48, "WIN", kWhite);
  Label(c, 30, 80, "REACH", kWhite);
  Label(c, 76, 112, "BONUS", InkOn(Hue(75)));
  Label(c, 40, 140, "BONUS GAME", kWhite);
  const char* const figures[3] = {"2", "4", "8"};
  for (int k = 0; k < 3; ++k) Label(c, 208 + 24 * k, 140, figures[k], kWhite);
  return c;
}

// The hue of slot symbol s and what a coin of the bet on it pays.
int SymbolHue(int s) { return 30 + 30 * s; }
const char* const kSymbolPays[7] = {"x5", "x10", "x20", "x50", "x100", "x500", "x1000"};

// "reel_%02d.bmp": the 96 x 72 symbol in its own colour with its number, then its pay-table icon
// (32 x 24; symbol 6's 64 x 48).
Canvas SlotSymbol(int s) {
  Canvas c(160, 72);
  const uint8_t ink = InkOn(Hue(SymbolHue(s) + 10));
  c.Gradient(0, 0, 96, 72, SymbolHue(s), SymbolHue(s) + 20);
  c.Frame(0, 0, 96, 72, kWhite);
  SevenSegments(c, 34, 14, 28, 44, s, 5);
  const char digit[2] = {static_cast<char>('0' + s), 0};
  Label(c, 6, 4, digit, ink);
  Label(c, 6, 52, kSymbolPays[s], ink);
  const int iw = s == 6 ? 64 : 32, ih = s == 6 ? 48 : 24;
  c.Fill(96, 0, iw, ih, Hue(SymbolHue(s) + 10));
  c.Frame(96, 0, iw, ih, kWhite);
  Label(c, 96 + iw / 2 - 4, ih / 2 - 8, digit, ink);
  return c;
}

// "slot00.bmp", the machine, 576 x 448: the reel windows, the pay-line lamps with the line each
// lights, the two counters, the panel's area and the pay table's payouts, each marked.
Canvas SlotMachinePicture() {
  Canvas c(576, 448);
  c.Gradient(0, 0, 576, 448, 170, 190);
  c.Frame(0, 0, 576, 448, kWhite);
  for (int r = 0; r < 3; ++r) {
    Label(c, 110, 12 + 25 * r, kSymbolPays[r], kWhite);
    Label(c, 494, 12 + 25 * r, kSymbolPays[3 + r], kWhite);
  }
  Label(c, 250, 68, kSymbolPays[6], kWhite);
  for (int reel = 0; reel < 3; ++reel) {
    const int x = 56 + 104 * reel;
    c.Frame(x - 2, 126, 100, 220, kWhite);
    const char name[7] = {'R', 'E', 'E', 'L', ' ', static_cast<char>('1' + reel), 0};
    Label(c, x + 20, 348, name, kWhite);
  }
  // Lamp k lights pay line 3, 2, 1, 4, 5 (from 1).
  static const char* const kLampLines[5] = {"L4", "L2", "L1", "L3", "L5"};
  for (int k = 0; k < 5; ++k) {
    c.Frame(374, 114 + 56 * k, 20, 20, kWhite);
    Label(c, 398, 116 + 56 * k, kLampLines[k], kWhite);
  }
  const struct {
    int y;
    const char* name;
  } counters[] = {{194, "BET"}, {272, "COINS"}};
  for (const auto& counter : counters) {
    c.Fill(450, counter.y - 2, 88, 24, 1);
    c.Frame(450, counter.y - 2, 88, 24, kWhite);
    Label(c, 452, counter.y - 20, counter.name, kWhite);
  }
  c.Fill(48, 368, 484, 76, Hue(160));
  c.Frame(48, 368, 484, 76, kWhite);
  Label(c, 460, 424, "PANEL", kWhite);
  return c;
}

// A labelled cell of a settings picture: a frame in its hue and the word.
void SettingsCell(Canvas& c, int x, int y, int w, const char* word, int hue) {
  c.Fill(x + 1, y + 1, w - 2, 22, Hue(hue));
  c.Frame(x, y, w, 24, kWhite);
  Label(c, x + 4, y + 4, word, InkOn(Hue(hue)));
}

// "config00.bmp": the settings window's caption, row labels, choice labels, layout names and
// buttons, where the window cuts them. Columns 236-237 of row 144 belong to both the second
// layout name and "OFF", so both cells leave them empty.
Canvas SettingsLabels() {
  Canvas c(288, 216);
  static const char* const kRows[8] = {"EFFECTS", "FRAME SKIP", "MESSAGES", "KEY SPEED",
                                       "VOICES",  "MUSIC",      "CONTROL",  "LAYOUT"};
  for (int k = 0; k < 8; ++k) SettingsCell(c, 0, 24 * k, 144, kRows[k], 20 * k);
  SettingsCell(c, 144, 0, 144, "SETTINGS", 200);
  SettingsCell(c, 144, 24, 72, "FASTEST", 100);
  SettingsCell(c, 216, 24, 72, "FASTER", 110);
  SettingsCell(c, 144, 48, 96, "KEYBOARD", 160);
  SettingsCell(c, 144, 72, 96, "KEYS", 170);
  SettingsCell(c, 144, 96, 96, "JOYPAD", 180);
  SettingsCell(c, 240, 48, 48, "FAST", 120);
  SettingsCell(c, 240, 72, 48, "STD", 130);
  SettingsCell(c, 240, 96, 48, "SLOW", 140);
  static const char* const kLayouts[3] = {"TYPE A", "TYPE B", "TYPE C"};
  for (int k = 0; k < 3; ++k) SettingsCell(c, 144, 120 + 24 * k, 92, kLayouts[k], 60 + 20 * k);
  SettingsCell(c, 240, 120, 48, "ON", 40);
  SettingsCell(c, 238, 144, 50, "OFF", 0);
  SettingsCell(c, 0, 192, 96, "DEFAULTS", 220);
  SettingsCell(c, 144, 192, 48, "OK", 230);
  SettingsCell(c, 192, 192, 96, "CANCEL", 10);
  return c;
}

// "config01.bmp": the layout window's seven function names and two headings in 240 x 24 frames,
// then a 32 x 24 key cell per keyboard function and layout from x 240 and a 48 x 24 button cell
// per pad function and layout from x 336 (function f on row f, layout l in column l). The keys
// are the first of each function in the three key presets; the buttons are the pad buttons that
// the pad layouts route to each function.
Canvas SettingsLayouts() {
  Canvas c(480, 264);
  static const char* const kFunctions[7] = {"MOVE", "DECIDE", "CANCEL", "BUTTON 3", "BUTTON 4", "MENU", "BUTTON 7 8"};
  for (int k = 0; k < 7; ++k) Label(c, 4, 24 * k + 4, kFunctions[k], kWhite);
  SettingsCell(c, 0, 192, 240, "KEYBOARD LAYOUT", 160);
  SettingsCell(c, 0, 216, 240, "JOYPAD LAYOUT", 180);
  // Up, down, left, right, then buttons 1-4, 6, 7 and 8.
  static const char* const kKeys[11][3] = {
      {"8", "W", "8"}, {"2", "Z", "2"}, {"4", "A", "4"}, {"6", "S", "6"}, {"Z", "1", "Z"},   {"X", "2", "X"},
      {"C", "3", "C"}, {"CT", "4", "A"}, {"SP", "6", "D"}, {"A", "7", "SP"}, {"S", "8", "CT"},
  };
  for (int f = 0; f < 11; ++f)
    for (int l = 0; l < 3; ++l) SettingsCell(c, 240 + 32 * l, 24 * f, 32, kKeys[f][l], 30 * l + 5 * f);
  static const char* const kButtons[8][3] = {
      {"PAD", "PAD", "PAD"}, {"B1", "B3", "B1"}, {"B2", "B2", "B2"}, {"B3", "B1", "B6"},
      {"B4", "B6", "B3"},    {"B6", "B4", "B4"}, {"B7", "B7", "B7"}, {"B8", "B8", "B8"},
  };
  for (int f = 0; f < 8; ++f)
    for (int l = 0; l < 3; ++l) SettingsCell(c, 336 + 48 * l, 24 * f, 48, kButtons[f][l], 90 + 30 * l + 5 * f);
  return c;
}

// The party's own facilities. The house plans "home1.bmp"-"home3.bmp" (500 x 224): a ground of
// the level's hue with the level's rooms, each a 24 x 24 square (light grey) at the place of its
// mouse region, numbered; "home4.bmp": the kind plates 64 x 16 at (0, 16 (kind + 1)) with the
// empty plate at (0, 0), the three fixed labels from (0, 128) (the third's other form at
// (0, 160)), the level plates 80 x 20 at (64, 20 level); the carpenter "face140.bmp".
constexpr int kPlanSquares[7][2] = {{114, 122}, {89, 122}, {120, 57}, {278, 64}, {338, 64}, {346, 150}, {371, 150}};

Canvas HousePlan(int level) {
  Canvas c(500, 224);
  c.Gradient(0, 0, 500, 224, 150 + 20 * level, 170 + 20 * level);
  c.Frame(0, 0, 500, 224, kWhite);
  char word[16];
  std::snprintf(word, sizeof word, "집%d", level);
  Label(c, 200, 190, word, kWhite);
  const int rooms = 1 + 2 * level;
  for (int r = 0; r < rooms; ++r) {
    c.Fill(kPlanSquares[r][0], kPlanSquares[r][1], 24, 24, 12);
    c.Frame(kPlanSquares[r][0], kPlanSquares[r][1], 24, 24, kWhite);
    SevenSegments(c, kPlanSquares[r][0] + 7, kPlanSquares[r][1] + 4, 10, 16, r, 2);
  }
  return c;
}

Canvas HousePlates() {
  Canvas c(144, 192);
  static const char* const kKinds[12] = {"빈방", "숙박", "카지노", "도구", "무기", "방어", "장신", "대장",
                                         "부엌", "창고", "뜰", "뜰"};
  for (int k = 0; k < 12; ++k) {
    const uint8_t hue = Hue(20 * k);
    c.Fill(0, 16 * k, 64, 16, hue);
    c.Frame(0, 16 * k, 64, 16, kWhite);
    Label(c, 2, 16 * k, kKinds[k], InkOn(hue));
  }
  // The plan lays a kind plate over a level plate 18 pixels right and 3 lower, so a level plate
  // shows its level in its left 18 pixels; an empty room's (level 0) shows none.
  for (int l = 0; l < 4; ++l) {
    const uint8_t hue = Hue(130 + 30 * l);
    c.Fill(64, 20 * l, 80, 20, hue);
    c.Frame(64, 20 * l, 80, 20, kWhite);
    if (l == 0) continue;
    char word[8];
    std::snprintf(word, sizeof word, "%d", l);
    Canvas measure(16, 16);
    const int ink = Label(measure, 0, 0, word, 1) - 1;  // the advance is a column wider
    Label(c, 64 + (18 - ink) / 2, 20 * l + 2, word, InkOn(hue));
  }
  return c;
}

// "shop60c0.bmp", the class change's backdrop (54 x 100, its own palette): bands of entries
// 16-31, a ramp from red to blue that the screen turns, over a base of entry 32 (yellow);
// "shop60c2.bmp", the strip under the face (232 x 10).
Bytes ClassChangeBackdrop(const std::vector<Rgb>& spectrum) {
  Canvas c(54, 100, 32);
  for (int y = 0; y < 96; ++y) c.Fill(2, y + 2, 50, 1, static_cast<uint8_t>(16 + y / 6));
  c.Frame(0, 0, 54, 100, kWhite);
  std::vector<Rgb> palette = spectrum;
  for (int i = 0; i < 16; ++i) palette[16 + i] = {static_cast<uint8_t>(255 - 16 * i), 40, static_cast<uint8_t>(16 * i)};
  palette[32] = {240, 220, 0};
  return c.Bmp(palette);
}

// A member's face "face%d0.bmp" (characters 1-7; character 0's is the message window's): a
// keyed head and shoulders in the character's hue with the character's number, in the top-left
// 168 x 124 of the picture, which is all the class change leaves it beside its statistics.
Canvas MemberFace(int character) {
  Canvas c(208, 212);
  const uint8_t hue = Hue(30 * character + 15);
  c.Fill(14, 88, 140, 36, hue);
  c.Disc(84, 50, 40, Hue(30 * character + 45));
  char word[8];
  std::snprintf(word, sizeof word, "%d", character);
  Label(c, 80, 100, word, InkOn(hue));
  return c;
}

// The keepers of the house's rooms (kinds 1-6), "char%02d0%c.msa" over one sheet of 32 x 48
// cells: standing and walking by direction.
void AddRoomKeepers(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  const CellSheet keeper = {"keeper_i.bmp", 32, 48, 8, 6};
  const std::pair<int, char> files[6] = {{53, '0'}, {23, 'a'}, {21, 'a'}, {22, 'a'}, {24, 'a'}, {97, '0'}};
  char name[16];
  for (const auto& [number, letter] : files) {
    std::snprintf(name, sizeof name, "char%02d0%c.msa", number, letter);
    pack.AddEntry(name, Animation(keeper, Run(16, 2, Play::Loop)));
  }
  pack.AddEntry(keeper.image, SpriteSheet(keeper.w, keeper.h, keeper.columns, keeper.rows, 170).Bmp(palette));
}

void AddPartyFacilityPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  AddRoomKeepers(pack, palette);
  char name[16];
  for (int level = 1; level <= 3; ++level) {
    std::snprintf(name, sizeof name, "home%d.bmp", level);
    pack.AddEntry(name, HousePlan(level).Bmp(palette));
  }
  pack.AddEntry("home4.bmp", HousePlates().Bmp(palette));
  Canvas carpenter = KeyedShape(160, 160, 140);
  Label(carpenter, 56, 120, "목수", kWhite);
  pack.AddEntry("face140.bmp", carpenter.Bmp(palette));
  pack.AddEntry("shop60c0.bmp", ClassChangeBackdrop(palette));
  Canvas strip(232, 10);
  strip.Gradient(0, 0, 232, 10, 100, 130);
  pack.AddEntry("shop60c2.bmp", strip.Bmp(palette));
  for (int c = 1; c < 8; ++c) {
    std::snprintf(name, sizeof name, "face%02d0.bmp", c);
    pack.AddEntry(name, MemberFace(c).Bmp(palette));
  }
}

}  // namespace

void AddFrontEndPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  AddOpeningPictures(pack, palette);
  AddTitlePictures(pack, palette);
  AddLoadPictures(pack, palette);
  AddEndingPictures(pack, palette);
  pack.AddEntry("config00.bmp", SettingsLabels().Bmp(palette));
  pack.AddEntry("config01.bmp", SettingsLayouts().Bmp(palette));
}

void AddFacilityPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("shop00c.bmp", FacilitySheet().Bmp(palette));
  // The shop pictures of the item shop and the weapon, armour and accessory shops; the faces of
  // their keepers and of the banker.
  pack.AddEntry("shop00b.bmp", ScenePicture(576, 448, 30).Bmp(palette));
  for (int k = 0; k < 3; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "shop1%db.bmp", k);
    pack.AddEntry(name, ScenePicture(576, 448, 90 + 50 * k).Bmp(palette));
  }
  const int faces[] = {200, 210, 220, 230, 240};
  for (int f : faces) {
    char name[16];
    std::snprintf(name, sizeof name, "face%d.bmp", f);
    pack.AddEntry(name, KeyedShape(160, 160, f - 190).Bmp(palette));
  }
  // The keepers of the shops' other variants.
  for (int f : {21, 22, 23, 24}) {
    char name[16];
    std::snprintf(name, sizeof name, "face%da.bmp", f);
    pack.AddEntry(name, KeyedShape(160, 160, 10 * f - 170).Bmp(palette));
  }
  Canvas banker = KeyedShape(160, 160, 160);
  Label(banker, 48, 120, "은행원", kWhite);
  pack.AddEntry("face150.bmp", banker.Bmp(palette));
  AddPartyFacilityPictures(pack, palette);
}

void AddSlotMachinePictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("slot00.bmp", SlotMachinePicture().Bmp(palette));
  pack.AddEntry("slot01.bmp", SlotPartsSheet().Bmp(palette));
  char name[16];
  for (int s = 0; s < 7; ++s) {
    std::snprintf(name, sizeof name, "reel_%02d.bmp", s);
    pack.AddEntry(name, SlotSymbol(s).Bmp(palette));
  }
}

}  // namespace kt::sample
