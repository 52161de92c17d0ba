// The front end's pictures: the opening, the title, the load window and the facilities.
#include "tools/sample_data/frontend.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kt::sample {

namespace {

// The plates of "shop00c.bmp", 108 x 24, each in its own colour with its number and, on those of
// the facilities the sample has, the facility's word: count plates down from (x, y), numbered
// from first, plate n in hue 20 n + hue.
struct PlateColumn {
  int x, y, first, count, hue;
  std::array<const char*, 10> words;
};
const PlateColumn kFacilityPlates[] = {
    // title plates 2-11 at (0, 24n); the inn's 6-8: the town inn, the house's bedroom, a save point
    {0, 48, 2, 10, 0, {nullptr, nullptr, nullptr, nullptr, "여관", "침실", "세이브"}},
    // sub-title plates 3-10 at (312, 24 (n - 3)); the inn's 7 the stay, 8 the save
    {312, 0, 3, 8, 110, {nullptr, nullptr, nullptr, nullptr, "숙박", "SAVE"}},
};

// "shop00c.bmp", the facility sheet: the plates, then the yes and no buttons (64 x 24) at (0, 0)
// and (0, 24), over title plates 0 and 1.
Canvas FacilitySheet() {
  Canvas c(420, 288);
  for (const PlateColumn& column : kFacilityPlates)
    for (int k = 0; k < column.count; ++k) {
      const int x = column.x, y = column.y + 24 * k, n = column.first + k;
      c.Fill(x, y, 108, 24, Hue(20 * n + column.hue));
      c.Frame(x, y, 108, 24, kWhite);
      c.Fill(x + 4, y + 4, 24, 16, kWhite);
      if (n >= 10) SevenSegments(c, x + 5, y + 5, 10, 14, n / 10, 2);
      SevenSegments(c, x + 16, y + 5, 10, 14, n % 10, 2);
      if (column.words[k]) Label(c, x + 31, y + 4, column.words[k], InkOn(Hue(20 * n + column.hue)));
    }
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
      {"open06d.bmp", KeyedShape(140, 140, 210)},         {"open18a.bmp", ScenePicture(640, 480, 30)},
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

}  // namespace

void AddFrontEndPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  AddOpeningPictures(pack, palette);
  AddTitlePictures(pack, palette);
  AddLoadPictures(pack, palette);
  pack.AddEntry("config00.bmp", SettingsLabels().Bmp(palette));
  pack.AddEntry("config01.bmp", SettingsLayouts().Bmp(palette));
}

void AddFacilityPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("shop00c.bmp", FacilitySheet().Bmp(palette));
}

}  // namespace kt::sample
