// The spells' tables; the spells' pictures and effect animations join "grpdata.pac" here.
#include "tools/sample_data/magic.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kt::sample {

namespace {

// "DAT\Magic.dat": the 38 spells, index = effect routine. Spells 0-17 are six element groups
// of three tiers (attribute numbers 1-6), then recovery (18-21), cures (22-26), status shots and
// the SP drain (27-31), the raisings and lowerings (32-35), the escape (36) and the floor ward.
Bytes MagicTable() {
  struct Spell {
    const char* name;
    int cost, attr, kind, target;
    const char* description;
  };
  const Spell spells[38] = {
      {"불꽃", 4, 1, 1, 2, "작은　불꽃으로　적　하나를　태운다．"},
      {"불기둥", 8, 1, 1, 3, "치솟는　불기둥으로　적을　태운다．"},
      {"화염폭풍", 16, 1, 1, 4, "거센　불길로　넓은　곳의　적을　태운다．"},
      {"얼음", 4, 2, 1, 2, "얼음　조각으로　적　하나를　찌른다．"},
      {"빙벽", 8, 2, 1, 3, "얼음　벽을　세워　적을　얼린다．"},
      {"눈보라", 16, 2, 1, 4, "눈보라로　넓은　곳의　적을　얼린다．"},
      {"번개", 4, 3, 1, 2, "번개를　내리쳐　적　하나를　친다．"},
      {"천둥", 8, 3, 1, 3, "천둥을　울려　적을　친다．"},
      {"뇌우", 16, 3, 1, 4, "뇌우를　불러　넓은　곳의　적을　친다．"},
      {"바람", 4, 4, 1, 2, "날카로운　바람으로　적　하나를　벤다．"},
      {"돌풍", 8, 4, 1, 3, "돌풍을　일으켜　적을　벤다．"},
      {"폭풍", 16, 4, 1, 4, "폭풍을　불러　넓은　곳의　적을　벤다．"},
      {"돌", 4, 5, 1, 2, "돌을　날려　적　하나를　친다．"},
      {"바위", 8, 5, 1, 3, "바위를　떨어뜨려　적을　친다．"},
      {"지진", 16, 5, 1, 4, "땅을　흔들어　넓은　곳의　적을　친다．"},
      {"섬광", 20, 6, 1, 4, "눈부신　빛으로　넓은　곳의　적을　친다．"},
      {"즉사", 24, 6, 1, 7, "적의　목숨을　단번에　거둔다．듣지　않는　적도　있다．"},
      {"광선", 20, 6, 1, 2, "빛줄기로　적　하나를　꿰뚫는다．"},
      {"치유", 5, 0, 2, 5, "동료　한　명의　체력을　되찾는다．"},
      {"전체치유", 12, 0, 2, 6, "동료　모두의　체력을　되찾는다．"},
      {"완전회복", 8, 0, 2, 5, "동료　한　명의　체력을　모두　되찾는다．"},
      {"소생", 20, 0, 2, 5, "쓰러진　동료를　되살린다．"},
      {"해독", 3, 0, 2, 5, "동료의　독을　푼다．"},
      {"마비해제", 3, 0, 2, 5, "동료의　마비를　푼다．"},
      {"각성", 3, 0, 2, 5, "잠든　동료를　깨운다．"},
      {"해동", 3, 0, 2, 5, "얼어붙은　동료를　녹인다．"},
      {"정화", 6, 0, 2, 5, "동료의　나쁜　상태를　씻어　낸다．"},
      {"침묵", 5, 7, 1, 2, "적　하나의　입을　막아　주문을　못　쓰게　한다．"},
      {"망각", 6, 8, 1, 2, "적　하나의　기억을　흐려　기술을　잊게　한다．"},
      {"혼란", 6, 7, 1, 2, "적　하나의　정신을　어지럽힌다．"},
      {"수면", 6, 8, 1, 2, "적　하나를　깊은　잠에　빠뜨린다．"},
      {"흡수", 6, 7, 1, 2, "적　하나의　마력을　빨아들인다．"},
      {"강화", 8, 0, 2, 5, "동료　한　명의　힘을　북돋운다．"},
      {"약화", 8, 8, 1, 2, "적　하나의　힘을　떨어뜨린다．"},
      {"수호", 10, 0, 2, 5, "동료　한　명의　몸을　단단히　지킨다．"},
      {"파쇄", 8, 7, 1, 2, "적　하나의　방어를　부순다．"},
      {"탈출", 12, 0, 3, 8, "던전에서　빠져나와　지상으로　돌아간다．"},
      {"결계", 10, 0, 2, 8, "결계를　쳐　층의　적을　멀리한다．"},
  };
  std::vector<Record> records;
  for (const Spell& s : spells) {
    Record r(168);
    r.Text(0x00, s.name, 18);
    r.I16(0x12, s.cost).U8(0x14, static_cast<uint32_t>(s.attr)).I32(0x18, s.kind).I32(0x1C, s.target);
    r.Text(0x25, s.description, 131);
    records.push_back(r);
  }
  return Table(records);
}

// "DAT\MgcAttr.dat": eight attribute changes, each raising its own group and lowering another.
Bytes MagicAttributeTable() {
  std::vector<Record> rows;
  for (int j = 0; j < 8; ++j) {
    Record r(16);
    r.I16(2 + 2 * (j % 6), 2);
    r.I16(2 + 2 * ((j + 3) % 6), -1);
    rows.push_back(r);
  }
  return Table(rows);
}

// "grp005.bmp": a 4 x 4 flake at (0, 0), 5 x 5 streak dots at (8, 0), (16, 0), (24, 0), 2 x 2
// motes at (2a, 8), splash frames 32 x 32 from y 32, the blinking 24 x 24 markers at (24f, 64):
// an arrow pointing down that bobs and flashes.
Canvas ParticlePicture() {
  Canvas c(128, 96);
  c.Fill(0, 0, 4, 4, kWhite);
  for (int a = 0; a < 4; ++a) c.Fill(2 * a, 8, 2, 2, static_cast<uint8_t>(9 + 2 * a));
  // The streak dots, 5 x 5 at (8, 0), (16, 0), (24, 0): brighter and fuller as they close in.
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 5; ++i) {
        const int d = std::abs(i - 2) + std::abs(j - 2);
        if (d <= 1 + k) c.Set(8 + 8 * k + i, j, static_cast<uint8_t>(kWhite - 2 * d));
      }
  for (int f = 0; f < 4; ++f)
    for (int a = 0; a < 360; a += 4)
      c.Set(32 * f + 16 + static_cast<int>((3 + 3 * f) * std::cos(a * M_PI / 180)),
            32 + 24 + static_cast<int>((1 + f) * std::sin(a * M_PI / 180)), Hue(140));
  const int steps[4] = {0, 1, 2, 1};
  const uint8_t colours[4] = {kWhite, Hue(40), Hue(30), Hue(40)};
  for (int f = 0; f < 4; ++f) {
    Arrow(c, 24 * f + 1, 65, 0, steps[f], 2);  // a dark edge below and to the right
    Arrow(c, 24 * f, 64, 0, steps[f], colours[f]);
  }
  return c;
}

// "grp003.msa", the common marks of the spells' and techniques' target choice, over 64 x 64
// screen cells with the hot spot at the centre: animation 0 the range mark (a thin frame with
// corner dots), 1 the cursor mark (brackets at the corners), each flashing between two cells.
const CellSheet kMarkSheet = {"grp003_i.bmp", 64, 64, 4, 1, 32, 32};

Canvas MarkSheet() {
  Canvas c(64 * 4, 64);
  for (int f = 0; f < 2; ++f) {
    const int x = 64 * f;
    c.Frame(x + 2, 2, 60, 60, Hue(150 + 10 * f));
    for (int corner = 0; corner < 4; ++corner) c.Fill(x + 2 + 57 * (corner % 2), 2 + 57 * (corner / 2), 3, 3, kWhite);
  }
  for (int f = 0; f < 2; ++f) {
    const int x = 64 * (2 + f);
    const uint8_t ink = f ? Hue(40) : kWhite;
    for (int corner = 0; corner < 4; ++corner) {
      const int cx = x + (corner % 2 ? 63 - 16 : 0), cy = corner / 2 ? 63 - 3 : 0;
      const int vx = x + (corner % 2 ? 63 - 3 : 0), vy = corner / 2 ? 63 - 16 : 0;
      c.Fill(cx, cy, 16, 4, ink);
      c.Fill(vx, vy, 4, 16, ink);
    }
    c.Disc(x + 32, 32, 3 + f, ink);
  }
  return c;
}

// The five bolts "mag0010.msa" ... "mag0130.msa" over a sheet of 48 x 48 cells each: animation
// 0 the casting flash (3 cells, played once), 1-3 the bolts of power levels 0-2 (2 cells,
// looping), 4-6 the bursts (4 cells); every animation its own hue and labelled with its number.
// Each ends on a show of four ticks, so that its last frame is seen.
constexpr int kBoltCell = 48;
constexpr int kBoltFrames[7] = {3, 2, 2, 2, 4, 4, 4};

struct BoltFile {
  const char* file;
  const char* image;
  int hue;
};
const BoltFile kBoltFiles[5] = {
    {"mag0010.msa", "mag0010i.bmp", 0},
    {"mag0040.msa", "mag0040i.bmp", 140},
    {"mag0070.msa", "mag0070i.bmp", 70},
    {"mag0100.msa", "mag0100i.bmp", 40},
    {"mag0130.msa", "mag0130i.bmp", 190},
};

Canvas BoltSheet(int hue) {
  Canvas c(kBoltCell * 7, kBoltCell * 3);
  int cell = 0;
  for (int a = 0; a < 7; ++a) {
    const uint8_t ink = Hue(hue + 7 * a);
    for (int f = 0; f < kBoltFrames[a]; ++f, ++cell) {
      const int x = kBoltCell * (cell % 7), y = kBoltCell * (cell / 7), cx = x + 24, cy = y + 24;
      if (a == 0) {
        c.Disc(cx, cy, 6 + 6 * f, ink);
        c.Disc(cx, cy, 3 + 3 * f, kWhite);
      } else if (a <= 3) {
        for (int t = 0; t < 4; ++t) c.Disc(cx - 4 * t + 2 * f, cy, 4 + 2 * a - t, Hue(hue + 7 * a + 4 * t));
        c.Disc(cx + 2 * f, cy, 2 + a, kWhite);
      } else {
        const int r = 8 + 5 * f;
        c.Disc(cx, cy, r, ink);
        c.Disc(cx, cy, r - 3 - f, 0);
      }
      char number[2] = {static_cast<char>('0' + a), 0};
      Label(c, x + 2, y + 2, number, InkOn(ink));
    }
  }
  return c;
}

std::vector<std::vector<kt::test::MsaCommandDef>> BoltAnimes() {
  using kt::test::MsaShow;
  std::vector<std::vector<kt::test::MsaCommandDef>> animes;
  int first = 0;
  for (int a = 0; a < 7; ++a) {
    std::vector<kt::test::MsaCommandDef> c;
    for (int f = 0; f < kBoltFrames[a]; ++f) c.push_back(MsaShow(first + f, 4));
    animes.push_back(c);
    first += kBoltFrames[a];
  }
  return animes;
}


// The files of spells 18-37, "mag0190.msa" ... "mag0380.msa": animation 0 at the caster (3
// cells), 1 on the target (4 cells) and 2 the burst of a shot (4 cells), each shown four ticks
// and labelled with the animation's number, every file its own hue.
constexpr int kSpellFileFrames[3] = {3, 4, 4};

Canvas SpellFileSheet(int hue) {
  Canvas c(kBoltCell * 4, kBoltCell * 3);
  for (int a = 0; a < 3; ++a) {
    const uint8_t ink = Hue(hue + 9 * a);
    for (int f = 0; f < kSpellFileFrames[a]; ++f) {
      const int x = kBoltCell * f, y = kBoltCell * a, cx = x + 24, cy = y + 24;
      if (a == 1) {
        c.Disc(cx, cy, 8 + 4 * f, ink);
        c.Disc(cx, cy, 5 + 3 * f, 0);
      } else {
        c.Disc(cx, cy, 5 + 4 * f, ink);
        c.Disc(cx, cy, 2 + 2 * f, kWhite);
      }
      char number[2] = {static_cast<char>('0' + a), 0};
      Label(c, x + 2, y + 2, number, InkOn(ink));
    }
  }
  return c;
}

void AddSpellFiles(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  using kt::test::MsaShow;
  std::vector<std::vector<kt::test::MsaCommandDef>> animes;
  for (int a = 0; a < 3; ++a) {
    std::vector<kt::test::MsaCommandDef> c;
    for (int f = 0; f < kSpellFileFrames[a]; ++f) c.push_back(MsaShow(4 * a + f, 4));
    animes.push_back(c);
  }
  for (int spell = 18; spell <= 37; ++spell) {
    char file[16], image[16];
    std::snprintf(file, sizeof file, "mag%04d.msa", (spell + 1) * 10);
    std::snprintf(image, sizeof image, "mag%04di.bmp", (spell + 1) * 10);
    const CellSheet sheet = {image, kBoltCell, kBoltCell, 4, 3, 24, 24};
    pack.AddEntry(image, SpellFileSheet(11 * (spell - 18)).Bmp(palette));
    pack.AddEntry(file, Animation(sheet, animes));
  }
}

// The files of the area, instant-death and line spells, with the animations their routines
// play: each animation a ring of its own hue over 32 x 32 cells, three shows of four ticks,
// labelled with its number. One picture a file keeps the three banks of spells 2 and 15 in the
// banks' range.
constexpr int kAreaCell = 32;
constexpr int kAreaFrames = 3;

struct AreaFile {
  const char* file;
  const char* image;
  int animes;
  int hue;
};
const AreaFile kAreaFiles[] = {
    {"mag0020.msa", "mag0020i.bmp", 3, 10},  {"mag0030.msa", "mag0030i.bmp", 3, 20},
    {"mag0031.msa", "mag0031i.bmp", 2, 30},  {"mag0050.msa", "mag0050i.bmp", 9, 150},
    {"mag0060.msa", "mag0060i.bmp", 6, 160}, {"mag0080.msa", "mag0080i.bmp", 3, 80},
    {"mag0090.msa", "mag0090i.bmp", 4, 90},  {"mag0110.msa", "mag0110i.bmp", 9, 45},
    {"mag0120.msa", "mag0120i.bmp", 5, 50},  {"mag0140.msa", "mag0140i.bmp", 1, 200},
    {"mag0141.msa", "mag0141i.bmp", 1, 205}, {"mag0142.msa", "mag0142i.bmp", 1, 210},
    {"mag0150.msa", "mag0150i.bmp", 3, 220}, {"mag0160.msa", "mag0160i.bmp", 2, 0},
    {"mag0161.msa", "mag0161i.bmp", 1, 100}, {"mag0170.msa", "mag0170i.bmp", 4, 120},
    {"mag0180.msa", "mag0180i.bmp", 21, 230},
};

Canvas AreaSheet(const AreaFile& f) {
  Canvas c(kAreaCell * kAreaFrames, kAreaCell * f.animes);
  for (int a = 0; a < f.animes; ++a) {
    const uint8_t ink = Hue(f.hue + 5 * a);
    for (int k = 0; k < kAreaFrames; ++k) {
      const int x = kAreaCell * k, y = kAreaCell * a, cx = x + 16, cy = y + 16;
      c.Disc(cx, cy, 6 + 4 * k, ink);
      c.Disc(cx, cy, 2 + 3 * k, k == 0 ? kWhite : 0);
      char number[12] = {};
      std::snprintf(number, sizeof number, "%d", a);
      Label(c, x + 1, y + 1, number, InkOn(ink));
    }
  }
  return c;
}

std::vector<std::vector<kt::test::MsaCommandDef>> AreaAnimes(int count) {
  std::vector<std::vector<kt::test::MsaCommandDef>> animes;
  for (int a = 0; a < count; ++a) {
    std::vector<kt::test::MsaCommandDef> c;
    for (int k = 0; k < kAreaFrames; ++k) c.push_back(kt::test::MsaShow(kAreaFrames * a + k, 4));
    animes.push_back(c);
  }
  return animes;
}

}  // namespace

bool WriteMagicTables() {
  bool ok = MakeFolder(g_root + "/DAT");
  ok = ok && WriteFile("DAT/Magic.dat", MagicTable());
  ok = ok && WriteFile("DAT/MgcAttr.dat", MagicAttributeTable());
  return ok;
}

void AddMagicPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("grp005.bmp", ParticlePicture().Bmp(palette));
  pack.AddEntry(kMarkSheet.image, MarkSheet().Bmp(palette));
  pack.AddEntry("grp003.msa", Animation(kMarkSheet, Run(2, 2, Play::Loop)));
  for (const BoltFile& b : kBoltFiles) {
    const CellSheet sheet = {b.image, kBoltCell, kBoltCell, 7, 3, 24, 24};
    pack.AddEntry(b.image, BoltSheet(b.hue).Bmp(palette));
    pack.AddEntry(b.file, Animation(sheet, BoltAnimes()));
  }
  AddSpellFiles(pack, palette);
  for (const AreaFile& f : kAreaFiles) {
    const CellSheet sheet = {f.image, kAreaCell, kAreaCell, kAreaFrames, f.animes, 16, 16};
    pack.AddEntry(f.image, AreaSheet(f).Bmp(palette));
    pack.AddEntry(f.file, Animation(sheet, AreaAnimes(f.animes)));
  }
}

}  // namespace kt::sample
