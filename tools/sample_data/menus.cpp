// The menus' pictures: the life bars, the menu sheet, the mark sheets and the rings' icons.
#include "tools/sample_data/menus.h"

#include "tests/support/ring_pictures.h"

namespace kt::sample {

namespace {

// "LifeBar2.bmp": the gauge frame, the HP and SP bars and their drain rows, name plates. The
// frame's cell is 140 wide, but the strip's HP and SP start 137 pixels after the frame's left
// edge, so the frame keeps to the cell's first 137 columns.
Canvas LifeBarPicture() {
  Canvas c(144, 128);
  c.Fill(0, 0, 137, 32, 2);
  c.Frame(0, 0, 137, 32, kWhite);
  c.Frame(2, 2, 133, 28, 8);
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

// The sheets' cells. The game cuts more from them than is listed (the rows that draw those cells
// join the tables as the pictures that use them come); a first block of one style lays out the
// whole sheet.
constexpr CellStyle kFramed = CellStyle::Framed, kSolid = CellStyle::Solid, kClear = CellStyle::Clear;

// "grp004.bmp", the menu sheet: cells of 32 x 16; below them the window frame's 8 x 8 tiles, each
// in its own hue, and in another hue the halves that close an edge 4 pixels short (the right
// halves of the top and bottom edges, the lower halves of the left and right ones), each corner
// with a transparent 2 x 2 hole at its inner corner; the step piece 32 x 24 at (0, 176).
const std::vector<SheetCells> kMenuSheetCells = {
    {0, 0, 32, 16, 8, 16, 0, 13, kFramed},
    {0, 144, 32, 56, 1, 1, 0, 0, kClear},
    {0, 144, 8, 8, 1, 1, 0, 0, kSolid},      // top-left
    {8, 144, 4, 8, 2, 1, 20, 20, kSolid},    // top edge
    {16, 144, 8, 8, 1, 1, 60, 0, kSolid},    // top-right
    {0, 152, 8, 4, 1, 2, 80, 20, kSolid},    // left edge
    {16, 152, 8, 4, 1, 2, 120, 20, kSolid},  // right edge
    {0, 160, 8, 8, 1, 1, 160, 0, kSolid},    // bottom-left
    {8, 160, 4, 8, 2, 1, 180, 20, kSolid},   // bottom edge
    {16, 160, 8, 8, 1, 1, 220, 0, kSolid},   // bottom-right
    {6, 150, 2, 2, 1, 1, 0, 0, kClear},
    {16, 150, 2, 2, 1, 1, 0, 0, kClear},
    {6, 160, 2, 2, 1, 1, 0, 0, kClear},
    {16, 160, 2, 2, 1, 1, 0, 0, kClear},
    {0, 176, 32, 24, 1, 1, 60, 0, CellStyle::Gradient},  // the step piece
};

// "cons.bmp": cells of 80 x 16 (class plates at (64, 16c) and (144, 16c), labels 32 x 24 from
// (0, 24), stars 16 x 16 at (0, 96) and (32, 96), level titles 64 x 16 at (0, 96 + 16 level),
// tension and element marks 16 x 16 from (320, 48) and (320, 64), the hand 34 x 20 at (0, 256));
// over them the plates of the sample's ten classes at (64, 16c) and (144, 16c), named, the
// filled and the empty star and the mastered plate at (0, 240).
const std::vector<SheetCells> kConsCells = {{0, 0, 80, 16, 5, 25, 0, 11, kFramed},
                                            {64, 0, 80, 16, 1, 10, 100, 13, kFramed},
                                            {0, 96, 16, 16, 1, 1, 40, 0, kSolid},
                                            {32, 96, 16, 16, 1, 1, 200, 0, kFramed},
                                            {0, 240, 64, 16, 1, 1, 20, 0, kSolid}};

// A labelled cell: filled in a hue, framed, the text over it.
void LabelledCell(Canvas& c, int x, int y, int w, int h, int hue, const char* text) {
  c.Fill(x, y, w, h, Hue(hue));
  c.Frame(x, y, w, h, kWhite);
  if (text && *text) Label(c, x + 1, y + (h - 16) / 2, text, InkOn(Hue(hue)));
}

// The character pages' cells of "cons.bmp": the values' labels, the tension marks 0-4, the element
// icons, the list arrow, the level titles of class levels 1-8 and the pointing hand.
void AddPageConsCells(Canvas& c) {
  static const char* const kLabels[6] = {"공", "방", "마", "힘", "체", "력"};
  for (int k = 0; k < 6; ++k) LabelledCell(c, 32 * (k / 3), 24 + 24 * (k % 3), 32, 24, 30 + 20 * k, kLabels[k]);
  LabelledCell(c, 224, 48, 96, 16, 170, "텐션");
  LabelledCell(c, 224, 64, 32, 16, 190, "EX");
  LabelledCell(c, 224, 80, 32, 16, 210, "NX");
  for (int s = 0; s < 5; ++s) {
    char digit[4];
    std::snprintf(digit, sizeof digit, "%d", s);
    LabelledCell(c, 320 + 16 * s, 48, 16, 16, 10 + 45 * s, digit);
  }
  static const int kElementHues[6] = {0, 160, 80, 25, 40, 0};
  for (int e = 0; e < 6; ++e) {
    c.Fill(320 + 16 * e, 64, 16, 16, e == 5 ? kWhite : Hue(kElementHues[e]));
    c.Disc(328 + 16 * e, 72, 4, 1);
  }
  LabelledCell(c, 16, 96, 16, 16, 120, ">");
  for (int level = 1; level <= 8; ++level) {
    char title[8];
    std::snprintf(title, sizeof title, "L%d", level);
    LabelledCell(c, 0, 96 + 16 * level, 64, 16, 60 + 15 * level, title);
  }
  LabelledCell(c, 0, 256, 34, 20, 20, "▶");
}

// The class change's cells of "cons.bmp", clear of the pages' places: its title strip at
// (224, 112), the backdrop's strip at (224, 144) and the five statistics' icons from (224, 176).
void AddClassChangeConsCells(Canvas& c) {
  LabelledCell(c, 224, 112, 160, 24, 100, "전직");
  c.Gradient(224, 144, 160, 16, 120, 150);
  static const char* const kIcons[5] = {"H", "S", "힘", "체", "마"};
  for (int i = 0; i < 5; ++i) LabelledCell(c, 224 + 16 * i, 176, 16, 16, 60 + 30 * i, kIcons[i]);
}

Canvas ConsSheet() {
  Canvas c = LaidOutSheet(416, 400, kConsCells);
  // The ten classes' names on both columns of plates.
  static const char* const kClassNames[10] = {"전사", "검사", "궁수", "마법사", "성직자",
                                              "도적", "기사", "무도가", "창술사", "현자"};
  for (int k = 0; k < 10; ++k)
    for (int x : {64, 144}) LabelledCell(c, x, 16 * k, 80, 16, 100 + 13 * k, kClassNames[k]);
  AddPageConsCells(c);
  AddClassChangeConsCells(c);
  Label(c, 4, 240, "마스터", kWhite);
  return c;
}

// "itmmrk.bmp": the item marks 20 x 20, mark n (from 1) at (20 (n - 1), 0).
const std::vector<SheetCells> kItemMarkCells = {{0, 0, 20, 20, 24, 1, 0, 10, kFramed}};

// "menumark.bmp": cells of 16 x 16 (the status icons from (64, 0), name plates 48 x 16 at
// (48c, 48), captions and the arrows 32 x 16 at (384, 32) to (416, 48)).
const std::vector<SheetCells> kMenuMarkCells = {{0, 0, 16, 16, 38, 4, 0, 7, kFramed},
                                                {64, 31, 48, 17, 1, 1, 150, 0, kFramed},   // "spells"
                                                {112, 32, 48, 16, 1, 1, 180, 0, kFramed},  // "techniques"
                                                {160, 31, 48, 17, 1, 1, 210, 0, kFramed},  // "SP"
                                                {384, 32, 32, 16, 2, 1, 40, 60, kSolid},   // lit arrows
                                                {384, 48, 32, 16, 2, 1, 10, 60, kFramed}};  // dim arrows

// The level mark at (0, 0): "LV" in light grey with its shadow on the transparent index, as tall
// as the small digits and level with them. The party cards draw the level's tens digit 10 pixels
// after the mark, so the mark keeps to the cell's first 10 columns, the L's foot two columns short
// to part it from the V.
void LevelMark(Canvas& c) {
  c.Fill(0, 0, 16, 16, 0);
  auto ink = [](int y) { return static_cast<uint8_t>(kWhite - 4 * y / 10); };
  Glyph(c, 0, 3, 'L', 1, 11, ink);
  c.Fill(3, 3, 2, 11, 0);
  Glyph(c, 4, 3, 'V', 1, 11, ink);
  DropShadow(c, 0, 0, 16, 16);
}

// The party menu's and the character pages' cells of "menumark.bmp": the level mark; the page
// tabs and the close tab, dim and lit; the member arrows; the walking, waiting and fallen marks;
// the card's corner box and the card cursor; the characters' name plates.
void AddPageMarkCells(Canvas& c) {
  LevelMark(c);
  static const char* const kTabs[5] = {"상태", "장비", "주문", "기술", "닫기"};
  for (int i = 0; i < 5; ++i)
    for (int lit = 0; lit < 2; ++lit) LabelledCell(c, 224 + 48 * i, 16 * lit, 48, 16, lit ? 40 : 140, kTabs[i]);
  LabelledCell(c, 0, 16, 32, 20, 50, "◀");
  LabelledCell(c, 32, 16, 32, 20, 50, "▶");
  LabelledCell(c, 464, 0, 48, 16, 90, "동행");
  LabelledCell(c, 464, 16, 48, 16, 180, "대기");
  LabelledCell(c, 552, 0, 48, 16, 0, "쓰러짐");
  LabelledCell(c, 512, 0, 16, 16, 200, "");
  LabelledCell(c, 528, 0, 24, 16, 40, "▶");
  static const char* const kNames[8] = {"아린", "도윤", "세라", "하준", "미르", "누리", "가온", "다솜"};
  for (int ch = 0; ch < 8; ++ch) LabelledCell(c, 48 * ch, 48, 48, 16, 40 + 60 * ch, kNames[ch]);
}

// "menumark.bmp" with the cast menus' captions and the lists' arrows labelled.
Canvas MenuMarkSheet() {
  Canvas c = LaidOutSheet(608, 64, kMenuMarkCells);
  AddPageMarkCells(c);
  Label(c, 72, 32, "주문", kWhite);
  Label(c, 120, 32, "기술", kWhite);
  Label(c, 176, 32, "SP", kWhite);
  for (int y : {32, 48}) {
    Label(c, 392, y, "▲", InkOn(Hue(y == 32 ? 40 : 10)));
    Label(c, 424, y, "▼", InkOn(Hue(y == 32 ? 100 : 70)));
  }
  return c;
}

// "grp004.bmp" with the rings' parts painted over its cells.
Canvas MenuSheet() {
  Canvas c = LaidOutSheet(256, 256, kMenuSheetCells);
  kt::test::PaintRingSheetParts(c.pixels, c.width, c.height);
  return c;
}

}  // namespace

void AddMenuSheets(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("LifeBar2.bmp", LifeBarPicture().Bmp(palette));
  pack.AddEntry("grp004.bmp", MenuSheet().Bmp(palette));
  pack.AddEntry("cons.bmp", ConsSheet().Bmp(palette));
  pack.AddEntry("itmmrk.bmp", LaidOutSheet(480, 20, kItemMarkCells).Bmp(palette));
  pack.AddEntry("menumark.bmp", MenuMarkSheet().Bmp(palette));
}

// "grp007.bmp": the icons of the command ring and the action ring with their lit forms.
void AddRingPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& spectrum) {
  Canvas c(kt::test::kRingIconsWidth, kt::test::kRingIconsHeight);
  kt::test::PaintRingIcons(c.pixels, c.width, c.height);
  pack.AddEntry("grp007.bmp", c.Bmp(spectrum));
}

}  // namespace kt::sample
