// The menus' pictures: the life bars, the menu sheet, the mark sheets and the rings' icons.
#include "tools/sample_data/menus.h"

#include "tests/support/ring_pictures.h"

namespace kt::sample {

namespace {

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

}  // namespace

void AddMenuSheets(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("LifeBar2.bmp", LifeBarPicture().Bmp(palette));
  pack.AddEntry("grp004.bmp", MenuSheet().Bmp(palette));
  pack.AddEntry("cons.bmp", MarkSheet(400, 400, 80, 16, 11).Bmp(palette));
  pack.AddEntry("itmmrk.bmp", MarkSheet(480, 20, 20, 20, 10).Bmp(palette));
  pack.AddEntry("menumark.bmp", MarkSheet(528, 64, 16, 16, 7).Bmp(palette));
}

// "grp007.bmp": the icons of the command ring and the action ring with their lit forms.
void AddRingPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& spectrum) {
  Canvas c(kt::test::kRingIconsWidth, kt::test::kRingIconsHeight);
  kt::test::PaintRingIcons(c.pixels, c.width, c.height);
  pack.AddEntry("grp007.bmp", c.Bmp(spectrum));
}

}  // namespace kt::sample
