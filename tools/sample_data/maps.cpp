// The maps: the field maps and their tile sheets and objects, the dungeons' pieces, objects and
// table, the world map's pictures, the event flag, the dungeon's chests, trap switches and trap
// effects.
#include "tools/sample_data/maps.h"

#include <algorithm>
#include <cstdio>

#include "maps/world_map.h"
#include "tests/support/map_writer.h"
#include "tests/support/msa_writer.h"

namespace kt::sample {

namespace {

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
// behind; north-east a terrace walled on its west and east sides, reached by a slope. A unit at
// half-cell (x, y) stands in cell (x/2 + 1, y/2 + 1) but reads the event bits of cell (x/2, y/2):
// the chips that show the slope and the shade lie one cell right of and below their event bits.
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
  // Walls in cell columns 36 and 48 close its west and east sides, so that the leader at half-cells
  // x 76-90 leaves it only by the slopes; the block's chips fill the columns between them.
  for (int c = 36; c <= 46; ++c)
    for (int r = 16; r <= 23; ++r) {
      const uint16_t bits = c < 38 || c > 45 ? 0 : r >= 22 ? 0x01 : r <= 17 ? 0x02 : 0;
      m.events[at(c, r)] = bits;
      m.chips[at(c + 1, r + 1)] = static_cast<uint16_t>(r >= 22 || r <= 17 ? 12 : 20);
    }
  for (int r = 16; r <= 23; ++r)
    for (int c : {36, 48}) {
      m.chips[at(c, r)] = 1;
      m.attributes[at(c, r)] = 0x01;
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

// A slot machine's cabinet in three frames of 16 x 40 from (x0, 0): its three reels turn and
// the lamp on its top changes colour.
void AddSlotMachineCabinet(Canvas& c, int x0) {
  for (int f = 0; f < 3; ++f) {
    const int x = x0 + 16 * f;
    c.Fill(x + 1, 4, 14, 36, Hue(200));
    c.Frame(x + 1, 4, 14, 36, kWhite);
    c.Disc(x + 8, 2, 2, Hue(40 * f));
    c.Fill(x + 3, 10, 10, 10, 1);
    for (int r = 0; r < 3; ++r) c.Fill(x + 4 + 3 * r, 12 + (f + r) % 3, 2, 6, Hue(80 * ((f + r) % 3)));
    c.Fill(x + 6, 26, 4, 2, kWhite);
  }
}

// The street, field map 70 on a copy of map 63's sheet, 56 x 48 cells: walls two cells deep
// along the border, the green floor of map 63, the two slot machines (object 6), the shops'
// counters and the house's (object 1, the crate) and the door to the home village (object 4) on
// their blocked cells. The view keeps the leader's half-cells in x 36-72, y 30-66; below the
// arrival a stretch of floor before the way back to the yard.
Bytes StreetMap() {
  const int w = 56, h = 48;
  kt::test::MapLayers m = kt::test::MapLayers::Blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const bool wall = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      m.chips[i] = static_cast<uint16_t>(wall ? 1 : 26 + (x / 2 + y / 2) % 4 + 4 * ((x / 8 + y / 8) % 2));
      m.attributes[i] = wall ? 0x01 : 0x00;
    }
  auto stand = [&](const int* cell, uint16_t object) {
    const size_t i = static_cast<size_t>(cell[1]) * w + cell[0];
    m.objects[i] = object;
    m.attributes[i] = 0x01;
  };
  for (const auto& cell : kSlotMachineCells) stand(cell, 6);
  for (const auto& cell : kStreetShopCells) stand(cell, 1);
  for (int k = 0; k < 3; ++k) stand(kHouseCounterCells[k], k < 2 ? 1 : 4);
  return kt::test::MakeMapFile(m);
}

// The race course: walls two cells deep along the border around the street's floor, no
// obstacles.
Bytes RaceCourseMap() {
  const int w = 124, h = 64;
  kt::test::MapLayers m = kt::test::MapLayers::Blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const bool wall = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      m.chips[i] = static_cast<uint16_t>(wall ? 1 : 26 + (x / 2 + y / 2) % 4);
      m.attributes[i] = wall ? 0x01 : 0x00;
    }
  return kt::test::MakeMapFile(m);
}

// "Obj000.bmp", the picture of map 63's objects over the tile sheet's palette: a crate (0, 0),
// three torch frames from (16, 0), a pillar 16 x 40 at (64, 0), three door frames 16 x 32 from
// (80, 0), the door opening, and the street's slot machine, three frames 16 x 40 from (128, 0).
Canvas FieldObjectPicture() {
  Canvas c(176, 48);
  AddSlotMachineCabinet(c, 128);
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
// 3 the door opens once and holds; 5 the slot machine's reels turn.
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
  for (int f = 0; f < 3; ++f) msa.AddPattern({part(128 + 16 * f, 16, 40, 24)});
  msa.AddAnime(Commands(9, 3, Play::Loop, 8));
  return msa.Build();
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

// A dungeon's tile sheet: the chips of TileSheet in two rows of 16, over them dark grey floors
// (chips 4-11) in a checker of two greys with lighter joints, walls (chip 1) of wallHue with dark
// joints and a damage floor (chip 3) hatched in red; below the chips the up stairs (cyan) and the
// down stairs (yellow), 64 x 64 each from (0, 32) and (64, 32): steps, an arrow and a word. The
// minimap's blue, red, white and yellow stand out on such floors and walls.
constexpr int kStairsSide = 64, kStairsTop = 32;

void AddStairsPicture(Canvas& c, int x0, bool up) {
  const uint8_t hue = Hue(up ? 120 : 40), shade = Hue(up ? 130 : 30);
  c.Fill(x0, kStairsTop, kStairsSide, kStairsSide, 5);
  for (int step = 0; step < 4; ++step) {
    // up: the steps narrow toward the top (away); down: toward the bottom (into the floor)
    const int inset = 3 * (up ? 3 - step : step);
    c.Fill(x0 + 2 + inset, kStairsTop + 2 + 15 * step, kStairsSide - 4 - 2 * inset, 14, step % 2 ? shade : hue);
  }
  c.Frame(x0, kStairsTop, kStairsSide, kStairsSide, kWhite);
  // a solid arrow and, on a dark plate, the word in the stairs' colour (the darkest greys, which
  // the real-window checks take for a monster's eyes, are not used)
  Arrow(c, x0 + 20, kStairsTop + 4, up ? 4 : 0, 0, 3);
  const char* word = up ? "UP" : "DOWN";
  Canvas measure(kStairsSide, 16);
  const int width = Label(measure, 0, 0, word, 1);
  c.Fill(x0 + 2, kStairsTop + 36, kStairsSide - 4, 20, 3);
  for (int bold = 0; bold < 2; ++bold) Label(c, x0 + (kStairsSide - width) / 2 + bold, kStairsTop + 38, word, hue);
}

Canvas DungeonTileSheet(int hue, int wallHue) {
  const Canvas chips = TileSheet(16, 2, hue);
  Canvas c(256, kStairsTop + kStairsSide);
  std::copy(chips.pixels.begin(), chips.pixels.end(), c.pixels.begin());
  c.Fill(16, 0, 16, 16, Hue(wallHue));
  c.Fill(16, 0, 16, 1, Hue(wallHue + 10));
  c.Fill(16, 15, 16, 1, 3);
  c.Fill(31, 0, 1, 16, 3);
  c.Fill(16, 7, 16, 1, 3);
  c.Fill(48, 0, 16, 16, 3);
  for (int k = 0; k < 16; k += 4) c.Fill(48 + k, 0, 1, 16, Hue(0));
  for (int t = 4; t < 12; ++t) {
    const int x = 16 * t;
    c.Fill(x, 0, 16, 16, t % 2 ? 3 : 4);
    c.Fill(x, 15, 16, 1, 5);
    c.Fill(x + 15, 0, 1, 16, 5);
    c.Set(x + t % 16, (t * 5) % 16, 6);
  }
  AddStairsPicture(c, 0, true);
  AddStairsPicture(c, kStairsSide, false);
  return c;
}

// The dungeon sheet's picture: the walls' two hues darkened to a luminance of 56, between the
// black outline and the light body of the prompt line at the view's foot, so that the line reads
// where it crosses a wall.
Bytes DungeonSheetBmp(int hue, int wallHue, std::vector<Rgb> palette) {
  for (const int h : {wallHue, wallHue + 10}) {
    Rgb& e = palette[Hue(h)];
    const double k = 56.0 / (0.299 * e.r + 0.587 * e.g + 0.114 * e.b);
    e = {static_cast<uint8_t>(e.r * k), static_cast<uint8_t>(e.g * k), static_cast<uint8_t>(e.b * k)};
  }
  return DungeonTileSheet(hue, wallHue).Bmp(palette);
}

// The stairs as still objects of one part each over their 4 x 4 block: the object stands in the
// block's cell (2, 3).
std::vector<kt::test::MsaPartDef> StairsPatterns() {
  std::vector<kt::test::MsaPartDef> parts;
  for (int n = 0; n < 2; ++n) {
    kt::test::MsaPartDef p = kt::test::MsaPart(kStairsSide, kStairsSide, 32, 48, kStairsSide * n);
    p.srcY = kStairsTop;
    parts.push_back(p);
  }
  return parts;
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
  const std::vector<MsaPartDef> stairs = StairsPatterns();
  return Animation(sheet,
                   {Commands(first + 4, 1, Play::Still), Commands(first + 5, 1, Play::Still),
                    Commands(10, 3, Play::Loop), Commands(first, 1, Play::Still),
                    Commands(first + 1, 3, Play::Loop, 4)},
                   {{part(192, 0, 16, 0), part(192, 16, 16, 16), part(208, 16, 8, 24)},
                    {part(208, 0, 16, 0)},
                    {part(224, 0, 16, 0)},
                    {part(240, 0, 16, 0)},
                    {stairs[0]},
                    {stairs[1]}});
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

// Dungeon 1, a tower counted upwards: "DUN_01f.bmp" (magenta walls) and "DUN_01.msa" cut from it,
// 0 the up and 1 the down stairs, still objects (the stairs are written after the pieces are pasted, so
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
  pack.AddEntry("DUN_01f.bmp", DungeonSheetBmp(20, 200, spectrum));
  const CellSheet sheet = {"DUN_01f.bmp", 16, 16, 16, 2};
  const std::vector<kt::test::MsaPartDef> stairs = StairsPatterns();
  const int first = sheet.columns * sheet.rows;
  pack.AddEntry("DUN_01.msa", Animation(sheet, {Commands(first, 1, Play::Still), Commands(first + 1, 1, Play::Still)},
                                        {{stairs[0]}, {stairs[1]}}));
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

// The field map and arrival (half-cells, facing down) of a dungeon's lower exit.
struct LowerExit {
  int map, x, y;
};

// A random dungeon's row: the name, one number for its chip, object and piece sets, the variation
// count, the lower exit's floor and place, the upper exit's cell on field map 1 (half-cell row
// 40, facing down), the music and the floor direction; stairs objects 0 up and 1 down, the floor
// shown.
Record DungeonRow(const char* name, int set, int variations, int lastFloor, LowerExit lower, int upperX, int music,
                  int direction) {
  Record r(84);
  r.Text(0, name, 36);
  r.I16(36, set).I16(38, set).I16(40, set).U8(44, variations);
  r.I16(46, lastFloor).I16(48, lower.map).I16(50, lower.x).I16(52, lower.y).I16(54, 0);  // lower exit
  r.I16(56, 0).I16(58, 1).I16(60, upperX).I16(62, 40).I16(64, 0);          // upper exit
  r.U8(66, 240).U8(67, 0).U8(69, 0);
  r.I32(72, 0).I32(76, 1);
  r.U8(80, music).U8(81, 1).U8(82, direction).U8(83, 0);
  return r;
}

// "DAT\Dungeon.dat": dungeon 0 on sets 0, two variations, three floors down (the lower exit on
// floor 4, which comes out in the town, map 63, at the new game's arrival); dungeon 1, the tower on
// sets 1, one variation, counted upwards from floor 1 (its down stairs lead to floor - 1, so below
// floor 1 is the upper exit), the lower exit on floor 3, onto field map 1. Both upper exits lead
// out to field map 1.
Bytes DungeonTable() {
  return Table({DungeonRow("시험의　동굴", 0, 2, 4, {63, kDungeonWayOut[0], kDungeonWayOut[1]}, 40, 2, 0),
                DungeonRow("바람의　탑", 1, 1, 3, {1, 60, 40}, 20, 3, 1)});
}

// Field map 68, place 7's, on sheet 2.
void AddRainMap(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("Evt_068.map", RainTownMap());
  pack.AddEntry("Fld002.bmp", TileSheet(16, 4, 20).Bmp(palette));
  const CellSheet sheet = {"Fld002.bmp", 16, 16, 16, 4};
  pack.AddEntry("Obj002.msa", Animation(sheet, {Commands(20, 1, Play::Still), Commands(21, 2, Play::Loop)}));
}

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

// The home village: "evt_073.map", 264 x 208 cells of sheet 3 with walls two cells deep along
// the border and a floor in a checker of two patterns; "evt_073a.map" and "evt_073b.map", the
// grounds the second and third house levels add (40 x 30 cells, a framed floor of their own);
// the room pieces "home_%d%c.map" (level - 1, 'a' + kind) for every kind and level: 48 x 40
// cells of the kind's floor inside a frame of a darker chip, the counter at cell (23, 23)
// (blocked, except the lodging's bed, which the leader walks into) in the level's chip.
constexpr int kVillageW = 264, kVillageH = 208;
constexpr int kRoomPieceW = 48, kRoomPieceH = 40;

Bytes HomeVillageMap() {
  kt::test::MapLayers m = kt::test::MapLayers::Blank(kVillageW, kVillageH);
  for (int y = 0; y < kVillageH; ++y)
    for (int x = 0; x < kVillageW; ++x) {
      const size_t i = static_cast<size_t>(y) * kVillageW + x;
      const bool wall = x < 2 || y < 2 || x >= kVillageW - 2 || y >= kVillageH - 2;
      m.chips[i] = static_cast<uint16_t>(wall ? 1 : 8 + (x / 4 + y / 4) % 2);
      m.attributes[i] = wall ? 0x01 : 0x00;
    }
  return kt::test::MakeMapFile(m);
}

Bytes VillageGround(int chip) {
  kt::test::MapLayers m = kt::test::MapLayers::Blank(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) m.chips[static_cast<size_t>(y) * 40 + x] = static_cast<uint16_t>(x == 0 || y == 0 || x == 39 || y == 29 ? 3 : chip);
  return kt::test::MakeMapFile(m);
}

Bytes RoomPiece(int level, int kind) {
  kt::test::MapLayers m = kt::test::MapLayers::Blank(kRoomPieceW, kRoomPieceH);
  for (int y = 0; y < kRoomPieceH; ++y)
    for (int x = 0; x < kRoomPieceW; ++x) {
      const bool edge = x == 0 || y == 0 || x == kRoomPieceW - 1 || y == kRoomPieceH - 1;
      m.chips[static_cast<size_t>(y) * kRoomPieceW + x] = static_cast<uint16_t>(edge ? 4 : 12 + 7 * kind);
    }
  const size_t counter = static_cast<size_t>(23) * kRoomPieceW + 23;
  m.chips[counter] = static_cast<uint16_t>(5 + level);
  m.attributes[counter] = kind == 0 ? 0x00 : 0x01;
  return kt::test::MakeMapFile(m);
}

// The village is on sheet 3, the street's.
void AddHomeVillage(kt::test::PackWriter& pack) {
  pack.AddEntry("evt_073.map", HomeVillageMap());
  pack.AddEntry("evt_073a.map", VillageGround(10));
  pack.AddEntry("evt_073b.map", VillageGround(11));
  char name[16];
  for (int level = 0; level < 3; ++level)
    for (int kind = 0; kind < 7; ++kind) {
      std::snprintf(name, sizeof name, "home_%d%c.map", level, 'a' + kind);
      pack.AddEntry(name, RoomPiece(level, kind));
    }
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
  // Sheet 3, the street's (map 70): sheet 0's tile sheet and objects under its names.
  pack.AddEntry("Fld003.bmp", TileSheet(16, 4, 100).Bmp(spectrum));
  pack.AddEntry("Obj003.msa", FieldObjects());
  pack.AddEntry("Evt_070.map", StreetMap());
  // The world map's north hill (map 72, on sheet 2) and the places on map 0 (sheet 3): open
  // fields with a way back south.
  pack.AddEntry("Evt_072.map", FieldMap(48, 48));
  pack.AddEntry("Evt_000.map", FieldMap(48, 48));
  pack.AddEntry("Evt_074.map", RaceCourseMap());
  pack.AddEntry("DUN_00f.bmp", DungeonSheetBmp(180, 80, spectrum));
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
  AddHomeVillage(pack);
  return pack.Build();
}

}  // namespace

void AddWorldMapPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("move00.bmp", WorldMapPicture().Bmp(palette));
  pack.AddEntry("move01.bmp", WorldMapMask().Bmp(palette));
}

void AddEventAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  const CellSheet sheet = {"evt001_i.bmp", 32, 48, 4, 1};
  pack.AddEntry("event001.msa", Animation(sheet, {Commands(0, 4, Play::Loop, 5)}));
  pack.AddEntry(sheet.image, FlagSheet().Bmp(palette));
}

void AddDungeonFurniture(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  AddChestAnimations(pack, palette);
  AddSwitchAnimations(pack, palette);
  AddTrapEffectAnimations(pack, palette);
}

bool WriteMapFiles() {
  bool ok = WriteFile("mapdata.pac", MapPack());
  // Map 63 is read as a loose file only.
  ok = ok && MakeFolder(g_root + "/data_ud") && WriteFile("data_ud/Evt_063.map", ArrivalMap());
  ok = ok && MakeFolder(g_root + "/DAT") && WriteFile("DAT/Dungeon.dat", DungeonTable());
  return ok;
}

}  // namespace kt::sample
