// The techniques' table; the techniques' pictures join "grpdata.pac" here.
#include "tools/sample_data/techniques.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>

#include "tests/support/table_writer.h"
#include "tools/sample_data/game.h"

namespace kt::sample {

namespace {

// The party techniques' rows: each number's kind, sub-kind and special flag send it to the
// routine that has its case; ranges and areas of at most 2 steps.
constexpr int kSampleTechniques = 114;
// Every weapon type of the sample from 7 (bit 0) to 18 (bit 11); type 6 takes no technique.
constexpr int kSampleWeaponKinds = 0x0FFF;

struct TechShape {
  int kind, subKind, range, area, special, style;
};

TechShape ShapeOf(int n) {
  switch (n) {
    case 9: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 20: case 62:
      return {3, 0, 0, 0, 0, n % 3};  // on a chosen member
    case 10: case 28: case 61: case 64: case 65: case 66: case 86: case 88:
      return {4, 0, 0, 0, 0, n % 4};  // on the whole party
    case 89: return {6, 0, 0, 0, 0, 3};
    case 30: case 31: case 32: return {7, 0, 0, 0, 0, n % 3};
    case 21: case 22: case 27: return {2, 3, 1, 0, 0, 4};
    case 23: case 67: case 68: return {5, 0, 0, 0, 0, 0};
    case 63: case 80: case 81: case 82: case 83: case 84: case 85: case 87: return {2, 4, 0, 0, 0, 0};
    case 111: case 112: case 113: return {2, 4, 0, 0, 1, 0};
    default: break;
  }
  if (n >= 33 && n <= 40) return {2, 3, 2, 0, 0, 1};  // one monster, waiting for its animation
  if (n >= 72 && n <= 79) return {2, 3, 2, 1, 0, 4};  // an area of 3 x 3 steps
  if ((n >= 42 && n <= 60) || n == 69) return {2, 2, 1 + n % 2, 0, 0, 0};  // a weapon attack
  if (n == 71 || (n >= 99 && n <= 104) || (n >= 106 && n <= 109) || (n >= 90 && n <= 93)) return {2, 3, 2, 0, 1, 0};
  if ((n >= 94 && n <= 98) || n == 105 || n == 110) return {2, 3, 2, 1, 1, 0};
  return {1, 0, 0, 0, 0, n % 3};  // on the actor
}

// Each technique's name: a few of its own, the others a word of the technique's mark and a word of
// what it does; the first mark from n mod 24 on that no technique has used with that word.
const char* OwnNameOf(int n) {
  switch (n) {
    case 0: return "돌개바람";
    case 1: return "번개베기";
    case 2: return "철벽";
    case 9: return "비호";
    case 62: return "치유의　손";
    case 72: return "잠의　물결";
    case 97: return "화살　폭우";
    case 100: return "섬광　일격";
    case 111: return "모이는　빛";
    default: return nullptr;
  }
}

const char* const kMarkWords[24] = {"바람", "번개", "불꽃", "얼음", "대지", "달빛", "별빛", "그늘",
                                    "강철", "천둥", "폭풍", "새벽", "파도", "노을", "서리", "용", "범",
                                    "매", "늑대", "학", "벼락", "안개", "태양", "유성"};

// What a technique does, by its shape: its name's second word and its description.
struct TechWords {
  const char* act;
  const char* description;
};

TechWords WordsOf(const TechShape& s) {
  switch (s.kind) {
    case 1: return {"의　기세", "기를　모아　자신의　힘을　북돋운다．"};
    case 3: return {"의　손길", "동료　한　명을　골라　기운을　나누어　준다．"};
    case 4: return {"의　가호", "동료　모두를　감싸　지켜　준다．"};
    case 5: return {"의　함정", "발　밑에　함정을　놓아　다가오는　적을　막는다．"};
    case 6: return {"의　부름", "멀리　있는　동료를　곁으로　부른다．"};
    case 7: return {"의　걸음", "몸을　가볍게　하여　재빨리　움직인다．"};
    default: break;
  }
  if (s.special && s.area) return {"난무", "온　힘을　실어　넓은　곳의　적을　몰아친다．"};
  if (s.special && s.subKind == 4) return {"의　빛", "온　힘을　실어　자신의　둘레에　빛을　모은다．"};
  if (s.special) return {"일섬", "온　힘을　실어　적　하나를　단숨에　벤다．"};
  if (s.subKind == 2) return {"베기", "손에　든　무기로　앞의　적을　벤다．"};
  if (s.area) return {"폭우", "넓은　곳의　적을　한꺼번에　친다．"};
  if (s.subKind == 4) return {"파문", "자신의　둘레에　있는　적을　친다．"};
  return {"찌르기", "멀리　있는　적　하나를　노려　친다．"};
}

// The descriptions of the techniques with a name of their own.
const char* OwnDescriptionOf(int n) {
  switch (n) {
    case 0: return "몸을　돌려　둘레의　바람을　일으킨다．";
    case 1: return "번개처럼　재빠르게　적을　벤다．";
    case 2: return "몸을　굳혀　적의　공격을　막아　낸다．";
    case 9: return "동료　한　명을　골라　몸을　지켜　준다．";
    case 62: return "동료　한　명을　골라　체력을　되찾아　준다．";
    case 72: return "잠을　부르는　물결로　넓은　곳의　적을　재운다．";
    case 97: return "화살을　비처럼　쏟아　넓은　곳의　적을　친다．";
    case 100: return "눈부신　빛과　함께　적　하나를　단숨에　벤다．";
    case 111: return "자신의　둘레에　빛을　모아　가까운　적을　친다．";
    default: return nullptr;
  }
}

// The special techniques, each with an animation file for characters 0 and 2 (the members who
// use them: character 0 the slashes, bolts and strikes, character 2 the volley, the shots and the
// gathering light); character 1 has none.
constexpr int kSpecialUsers[] = {0, 2};

bool HasSpecialAnimation(int n) { return n == 71 || (n >= 90 && n <= 113); }

// The techniques with an animation of the actor ("tec%03d%1d%1d.msa" by character and weapon
// variant) and those with one on the target side ("tec%03d90.msa"), written below. The weapon
// attacks (42-60) strike with the actor's technique animation: without one they have no hit.
constexpr int kActorAnimated[] = {21, 22, 23, 27, 33, 38, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53,
                                  54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 67, 69, 70, 72, 80, 81, 82, 83, 84, 85, 86};
constexpr int kTargetAnimated[] = {23, 27, 33, 38, 41, 47, 61, 62, 63, 67, 69, 72, 80, 81, 82, 83, 84, 85, 89};

template <size_t N>
bool Listed(const int (&list)[N], int n) {
  return std::find(std::begin(list), std::end(list), n) != std::end(list);
}

void SetAnimationFlags(int n, kt::test::TechDef* d) {
  d->actorAnime = Listed(kActorAnimated, n) || HasSpecialAnimation(n) ? 1 : 0;
  d->targetAnime = Listed(kTargetAnimated, n) ? 1 : 0;
}

// "DAT\Tech.dat": techniques 0-113.
Bytes TechTable() {
  std::vector<kt::test::TechDef> techniques;
  std::set<std::string> used;
  for (int n = 0; n < kSampleTechniques; ++n)
    if (OwnNameOf(n)) used.insert(OwnNameOf(n));
  for (int n = 0; n < kSampleTechniques; ++n) {
    const TechShape s = ShapeOf(n);
    kt::test::TechDef d;
    const TechWords words = WordsOf(s);
    d.name = OwnNameOf(n) ? OwnNameOf(n) : "";
    for (int k = 0; d.name.empty() && k < 24; ++k) {
      const std::string name = std::string(kMarkWords[(n + k) % 24]) + words.act;
      if (!used.count(name)) d.name = name;
    }
    used.insert(d.name);
    d.spCost = 2 + n % 7;
    d.style = s.style;
    d.kind = s.kind;
    d.subKind = s.subKind;
    d.range = s.range;
    d.area = s.area;
    d.weaponKinds = kSampleWeaponKinds;
    d.special = s.special;
    d.description = OwnDescriptionOf(n) ? OwnDescriptionOf(n) : words.description;
    SetAnimationFlags(n, &d);
    techniques.push_back(d);
  }
  return kt::test::TechFile(techniques);
}

}  // namespace

bool WriteTechniqueTables() { return MakeFolder(g_root + "/DAT") && WriteFile("DAT/Tech.dat", TechTable()); }


// ---------------------------------------------------------------------------------------------
// The special techniques' pictures and animations.

namespace {

// "GRP001.BMP": diagonal bands of palette entries 32-63, which two colour cycles turn, behind a
// framed sword mark in the 256 x 192 part at (160, 128) that the slash shows close up.
Bytes CutInBackdrop(const std::vector<Rgb>& palette) {
  Canvas c(576, 448);
  for (int y = 0; y < 448; ++y)
    for (int x = 0; x < 576; ++x) c.Set(x, y, static_cast<uint8_t>(32 + ((x + 2 * y) / 12) % 32));
  c.Fill(160, 128, 256, 192, 1);
  c.Frame(160, 128, 256, 192, kWhite);
  c.Frame(163, 131, 250, 186, Hue(200));
  c.Disc(288, 224, 70, Hue(120));
  c.Disc(288, 224, 52, 2);
  for (int k = -60; k <= 60; ++k) {
    c.Fill(288 + k - 3, 224 - k, 7, 3, kWhite);  // the blade
    if (k > 36) c.Fill(288 + k - 8, 224 - k, 16, 3, Hue(80));  // the hilt
  }
  return c.Bmp(palette);
}

// "tec113ef.bmp": rings of light around the view's centre, added over the view (index 0 adds
// nothing).
Bytes SacrificeGlow(const std::vector<Rgb>& palette) {
  Canvas c(576, 448);
  for (int r = 200; r > 0; r -= 8) c.Disc(288, 208, r, static_cast<uint8_t>(1 + (200 - r) / 15));
  for (int k = 0; k < 12; ++k) c.Fill(0, 24 + 36 * k, 576, 4, Hue(20 + 4 * k));
  return c.Bmp(palette);
}

// Cells of 64 x 64: 0-3 the member's technique poses, 4-5 a blade or a projectile, 6-7 a burst.
Canvas SpecialCells(int hue) {
  Canvas c(64 * 8, 64);
  for (int f = 0; f < 4; ++f) {
    const int x = 64 * f;
    c.Fill(x + 24, 20, 16, 36, Hue(hue));  // the body
    c.Disc(x + 32, 14, 8, Hue(hue + 20));  // the head
    for (int k = 0; k < 24; ++k) c.Fill(x + 34 + k * (f + 1) / 4, 40 - k, 3, 3, kWhite);  // the weapon
  }
  for (int f = 0; f < 2; ++f) {
    const int x = 64 * (4 + f);
    for (int k = 0; k < 40; ++k) c.Fill(x + 12 + k, 20 + (f ? 40 - k : k) / 2, 4, 4, Hue(hue + 60 + k));
    c.Disc(x + 32, 32, 6, kWhite);
  }
  for (int f = 0; f < 2; ++f) {
    c.Disc(64 * (6 + f) + 32, 32, 14 + 10 * f, Hue(hue + 100));
    c.Disc(64 * (6 + f) + 32, 32, 6 + 6 * f, kWhite);
  }
  return c;
}

// A technique file: animation 0 the strike (its hit frames tagged), 1 the blade or projectile
// (looping), 2 the firing pose (every other frame tagged, looping), 3 a still pose; 11 the pose
// again.
Bytes SpecialAnimation(const char* image, int hits) {
  using kt::test::MsaShow;
  const CellSheet sheet = {image, 64, 64, 8, 1, 32, 56};
  std::vector<kt::test::MsaCommandDef> strike;
  for (int f = 0; f < hits; ++f) {
    strike.push_back(MsaShow(f % 4, 3));
    strike.push_back(MsaShow((f + 1) % 4, 2, 0x1001));
  }
  strike.push_back(MsaShow(3, 6));  // held at the end, which a last show of 2 ticks or more marks
  const std::vector<kt::test::MsaCommandDef> fire = {MsaShow(1, 3), MsaShow(2, 3, 0x1001), MsaShow(1, 3),
                                                     MsaShow(3, 3, 0x1001)};
  std::vector<std::vector<kt::test::MsaCommandDef>> animes = {strike, Commands(4, 2, Play::Loop, 2), fire,
                                                              Commands(3, 1, Play::Still)};
  while (animes.size() < 11) animes.push_back(Commands(0, 1, Play::Still));
  animes.push_back(Commands(3, 1, Play::Still));
  return Animation(sheet, animes);
}

}  // namespace

void AddSpecialTechniquePictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("GRP001.BMP", CutInBackdrop(palette));
  pack.AddEntry("tec113ef.bmp", SacrificeGlow(palette));
  for (int c : kSpecialUsers) {
    char image[24];
    std::snprintf(image, sizeof image, "tecsp%d.bmp", c);
    pack.AddEntry(image, SpecialCells(100 * c + 20).Bmp(palette));
    for (int n = 0; n < kSampleTechniques; ++n) {
      if (!HasSpecialAnimation(n)) continue;
      // The volley fires sixteen times; the strikes hit three times.
      const Bytes file = SpecialAnimation(image, n == 97 ? 16 : 3);
      for (int variant = 0; variant < 5; ++variant) {
        char name[24];
        std::snprintf(name, sizeof name, "tec%03d%d%d.msa", n, c, variant);
        pack.AddEntry(name, file);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The monster techniques' animations.

namespace {

const int kDirX[8] = {0, -1, -1, -1, 0, 1, 1, 1}, kDirY[8] = {1, 1, 0, -1, -1, -1, 0, 1};

// cells frames of w x h side by side, frame f drawn by draw(canvas, cell x, f).
template <typename Draw>
Canvas Frames(int w, int h, int frames, Draw draw) {
  Canvas c(w * frames, h);
  for (int f = 0; f < frames; ++f) draw(c, w * f, f);
  return c;
}

// A one-shot effect of eight cells over its target, "tec%03d90.msa" with the technique's number:
// the poison spray's mist, the call's ring, the aura's sparks and the healing light.
void AddTargetEffect(kt::test::PackWriter& pack, const std::vector<Rgb>& palette, int number, int hue, int kind) {
  char image[24], name[24];
  std::snprintf(image, sizeof image, "tec%03d90.bmp", number);
  std::snprintf(name, sizeof name, "tec%03d90.msa", number);
  const CellSheet sheet = {image, 48, 48, 8, 1, 24, 40};
  const Canvas cells = Frames(48, 48, 8, [&](Canvas& c, int x, int f) {
    switch (kind) {
      case 0:  // mist puffs that swell and thin out
        for (int k = 0; k < 5; ++k) c.Disc(x + 10 + 7 * k, 24 + (k % 2) * 6, 3 + f, f < 6 ? Hue(hue + 4 * k) : 8);
        break;
      case 1:  // a ring that widens on the ground
        for (int a = 0; a < 64; ++a) {
          const double t = a * 6.2832 / 64;
          c.Fill(x + 24 + static_cast<int>((4 + 2.6 * f) * std::cos(t)), 36 + static_cast<int>((2 + 1.3 * f) * std::sin(t)),
                 2, 2, Hue(hue + 2 * f));
        }
        break;
      default:  // sparks rising round a column of light
        c.Fill(x + 20, 40 - 4 * f, 8, 4 * f + 4, Hue(hue));
        for (int k = 0; k < 6; ++k) c.Disc(x + 6 + 7 * k, 44 - ((5 * f + 9 * k) % 40), 2, kWhite);
        break;
    }
  });
  pack.AddEntry(image, cells.Bmp(palette));
  pack.AddEntry(name, Animation(sheet, {Commands(0, 8, Play::Once, 3)}));
}

// A breath "<prefix><d>.msa" for facing d: a cone from the cell's edge behind the mouth that
// grows over six cells of 96 x 96 and fades, 69 ticks in all.
void AddBreath(kt::test::PackWriter& pack, const std::vector<Rgb>& palette, const char* prefix, int hue) {
  for (int d = 0; d < 8; ++d) {
    char image[24], name[24];
    std::snprintf(image, sizeof image, "%s%d.bmp", prefix, d);
    std::snprintf(name, sizeof name, "%s%d.msa", prefix, d);
    const int hx = 48 - 44 * kDirX[d], hy = 48 - 44 * kDirY[d];
    const CellSheet sheet = {image, 96, 96, 6, 1, hx, hy};
    const Canvas cells = Frames(96, 96, 6, [&](Canvas& c, int x, int f) {
      const int reach = 24 + 14 * std::min(f, 4);
      for (int s = 4; s <= reach; s += 3) {
        const int r = 2 + s / 6;
        c.Disc(x + hx + kDirX[d] * s * 85 / 100, hy + kDirY[d] * s * 85 / 100, r,
               f == 5 ? 9 : Hue(hue + (s * 20 / reach) + 3 * f));
      }
    });
    pack.AddEntry(image, cells.Bmp(palette));
    std::vector<kt::test::MsaCommandDef> breath;
    for (int f = 0; f < 5; ++f) breath.push_back(kt::test::MsaShow(f, 12));
    breath.push_back(kt::test::MsaShow(5, 7));
    breath.push_back(kt::test::MsaShow(5, 2));  // a last command of two ticks: its end is seen
    pack.AddEntry(name, Animation(sheet, {breath}));
  }
}

}  // namespace

void AddMonsterTechniquePictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  AddTargetEffect(pack, palette, 40, 90, 0);   // the spray
  AddTargetEffect(pack, palette, 45, 170, 1);  // the call
  AddTargetEffect(pack, palette, 46, 20, 2);   // the aura
  AddTargetEffect(pack, palette, 74, 80, 2);   // the healing light
  AddBreath(pack, palette, "brei", 130);       // ice
  AddBreath(pack, palette, "bref", 5);         // fire
  AddBreath(pack, palette, "breb", 190);       // a dark breath

  // "tec06390.msa": the falling storm's hailstones in three sizes (animations 1-3), looping.
  {
    const CellSheet sheet = {"tec06390.bmp", 16, 16, 4, 1, 8, 8};
    const Canvas cells = Frames(16, 16, 4, [](Canvas& c, int x, int f) {
      if (f == 0) return;
      c.Disc(x + 8, 8, 1 + 2 * f, Hue(135 + 5 * f));
      c.Disc(x + 7, 7, f, kWhite);
    });
    pack.AddEntry(sheet.image, cells.Bmp(palette));
    pack.AddEntry("tec06390.msa", Animation(sheet, {Commands(0, 1, Play::Still), Commands(1, 1, Play::Loop, 20),
                                                    Commands(2, 1, Play::Loop, 20), Commands(3, 1, Play::Loop, 20)}));
  }
  // "tec08190.MSA": a meteor with its tail (animation 0, looping) and its impact (1, once).
  {
    const CellSheet sheet = {"tec08190.bmp", 48, 48, 9, 1, 24, 24};
    const Canvas cells = Frames(48, 48, 9, [](Canvas& c, int x, int f) {
      if (f == 0) {
        for (int k = 0; k < 6; ++k) c.Disc(x + 24 + 3 * k, 24 - 3 * k, 7 - k, Hue(10 + 4 * k));
        c.Disc(x + 22, 26, 4, kWhite);
        return;
      }
      c.Disc(x + 24, 28, 3 + 3 * f, f < 6 ? Hue(5 + 5 * f) : 7);
      c.Disc(x + 24, 28, f, f < 5 ? kWhite : 0);
    });
    pack.AddEntry(sheet.image, cells.Bmp(palette));
    pack.AddEntry("tec08190.MSA", Animation(sheet, {Commands(0, 1, Play::Loop, 30), Commands(1, 8, Play::Once, 3)}));
  }
  // "mnst1082.msa": the swallowing maw over the user, animation 16 + facing (16-23), looping.
  {
    const CellSheet sheet = {"mnst1082.bmp", 48, 48, 2, 1, 24, 40};
    const Canvas cells = Frames(48, 48, 2, [](Canvas& c, int x, int f) {
      c.Disc(x + 24, 24, 18, Hue(215));
      c.Disc(x + 24, 24, 12 - 4 * f, 1);
      for (int k = 0; k < 6; ++k) c.Fill(x + 10 + 5 * k, 10 + 2 * f, 2, 5, kWhite);
    });
    pack.AddEntry(sheet.image, cells.Bmp(palette));
    std::vector<std::vector<kt::test::MsaCommandDef>> animes(16, Commands(0, 1, Play::Still));
    for (int d = 0; d < 8; ++d) animes.push_back(Commands(0, 2, Play::Loop, 4));
    pack.AddEntry("mnst1082.msa", Animation(sheet, animes));
  }
}

// ---------------------------------------------------------------------------------------------
// The party techniques' animations.

namespace {

// The actor's file of a technique for each member of the sample party (characters 0-3) in each
// weapon variant it may walk in:
// the member's own cells, animations 0-15 (by direction, and d + 8) of two frames of 16 ticks
// and a last command of 2 ticks (whose end is seen), 34 ticks in all: longer than every
// target-side animation, whose end a melee technique awaits while the actor's lasts. The second
// frame carries a HitCode of one hit of type 1.
void AddActorFiles(kt::test::PackWriter& pack, int number) {
  std::vector<std::array<int, 2>> members;  // character, variant
  for (int c = 0; c < 4; ++c)
    for (int v : WalkingVariants(c)) members.push_back({c, v});
  for (const auto& m : members) {
    const std::string image = MemberSheetName(m[0], m[1]);
    std::vector<std::vector<kt::test::MsaCommandDef>> animes;
    for (int a = 0; a < 16; ++a) {
      const int cell = 2 * (a % 8);
      animes.push_back(
          {kt::test::MsaShow(cell, 16), kt::test::MsaShow(cell + 1, 16, 0x1000), kt::test::MsaShow(cell + 1, 2)});
    }
    char name[24];
    std::snprintf(name, sizeof name, "tec%03d%1d%1d.msa", number, m[0], m[1]);
    pack.AddEntry(name, Animation(CellSheet{image.c_str(), 32, 48, 8, 6}, animes));
  }
}

// Patterns first .. first + frames - 1 shown once for ticks each, then the last again for 2
// ticks: a held animation's end is seen on that last command.
std::vector<kt::test::MsaCommandDef> Once(int first, int frames, int ticks) {
  std::vector<kt::test::MsaCommandDef> c;
  for (int f = 0; f < frames; ++f) c.push_back(kt::test::MsaShow(first + f, ticks));
  c.push_back(kt::test::MsaShow(first + frames - 1, 2));
  return c;
}

// A target-side file "tec%03d90.msa" over a sheet of frames w x h drawn by draw.
template <typename Draw>
void AddTargetFile(kt::test::PackWriter& pack, const std::vector<Rgb>& palette, int number, int w, int h, int frames,
                   int hotY, const std::vector<std::vector<kt::test::MsaCommandDef>>& animes, Draw draw) {
  char image[24], name[24];
  std::snprintf(image, sizeof image, "tec%03d90.bmp", number);
  std::snprintf(name, sizeof name, "tec%03d90.msa", number);
  pack.AddEntry(image, Frames(w, h, frames, draw).Bmp(palette));
  pack.AddEntry(name, Animation(CellSheet{image, w, h, frames, 1, w / 2, hotY}, animes));
}

// A light of eight frames of 3 ticks over its unit, 26 ticks in all: a column with sparks
// (kind 0), a widening ring (1), a burst of rays (2); tagFrame's command carries tag 1.
void AddLight(kt::test::PackWriter& pack, const std::vector<Rgb>& palette, int number, int hue, int kind,
              int tagFrame = -1) {
  std::vector<kt::test::MsaCommandDef> once = Once(0, 8, 3);
  if (tagFrame >= 0) once[static_cast<size_t>(tagFrame)].tag = 1;
  AddTargetFile(pack, palette, number, 48, 64, 8, 56, {once}, [&](Canvas& c, int x, int f) {
    switch (kind) {
      case 0:
        c.Fill(x + 20, 56 - 6 * f, 8, 6 * f + 4, Hue(hue + 3 * f));
        for (int k = 0; k < 6; ++k) c.Disc(x + 6 + 7 * k, 60 - ((7 * f + 11 * k) % 56), 2, kWhite);
        break;
      case 1:
        for (int a = 0; a < 64; ++a) {
          const double t = a * 6.2832 / 64;
          c.Fill(x + 24 + static_cast<int>((3 + 2.5 * f) * std::cos(t)),
                 50 + static_cast<int>((2 + 1.2 * f) * std::sin(t)), 2, 2, f < 7 ? Hue(hue + 2 * f) : 8);
        }
        break;
      default:
        for (int k = 0; k < 8; ++k) {
          const double t = k * 6.2832 / 8;
          for (int r = 2; r < 4 + 3 * f; r += 2)
            c.Fill(x + 24 + static_cast<int>(r * std::cos(t)), 36 + static_cast<int>(r * std::sin(t)), 2, 2,
                   Hue(hue + r));
        }
        c.Disc(x + 24, 36, 5 - f / 2, kWhite);
        break;
    }
  });
}

}  // namespace

void AddTechniquePictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  for (int n : kActorAnimated) AddActorFiles(pack, n);
  AddLight(pack, palette, 62, 100, 0);     // the heal and cure
  AddLight(pack, palette, 61, 60, 0);      // the party's heal, over each member
  AddLight(pack, palette, 41, 170, 1, 3);  // the call: its fourth frame brings the ally in
  AddLight(pack, palette, 27, 40, 2);      // the theft's flash
  AddLight(pack, palette, 33, 120, 2);     // the status strike
  AddLight(pack, palette, 38, 200, 1);     // the instant death's dark ring
  AddLight(pack, palette, 72, 150, 1);     // the sleeping wave
  AddLight(pack, palette, 47, 20, 1);      // the weapon style's flash over the actor
  AddLight(pack, palette, 23, 50, 2);      // a spark over each unit
  AddLight(pack, palette, 89, 220, 2);     // the dimmed screen's burst over the actor
  // 69: sparks of the ring round the actor (0, looping) and the beam's burst (1, once).
  AddTargetFile(pack, palette, 69, 32, 32, 4, 16, {Commands(0, 2, Play::Loop, 4), Once(2, 2, 4)},
                [](Canvas& c, int x, int f) {
                  if (f < 2) {
                    c.Disc(x + 16, 16, 5 + 2 * f, Hue(30 + 10 * f));
                    c.Disc(x + 16, 16, 2, kWhite);
                  } else {
                    c.Disc(x + 16, 16, 8 + 6 * (f - 2), Hue(10));
                    c.Disc(x + 16, 16, 6 + 4 * (f - 2), kWhite);
                  }
                });
  // 80: a blade of the whirl by its heading (animations 0-7, two frames looping); 83 one.
  std::vector<std::vector<kt::test::MsaCommandDef>> blades;
  for (int d = 0; d < 8; ++d) blades.push_back(Commands(2 * d, 2, Play::Loop, 3));
  AddTargetFile(pack, palette, 80, 24, 24, 16, 12, blades, [](Canvas& c, int x, int f) {
    const double t = (f / 2) * 6.2832 / 8;
    for (int r = -9; r <= 9; ++r)
      c.Fill(x + 12 + static_cast<int>(r * std::cos(t)), 12 + static_cast<int>(r * std::sin(t)), 2 + f % 2, 2,
             Hue(90 + 4 * (r + 9)));
  });
  AddTargetFile(pack, palette, 83, 24, 24, 2, 12, {Commands(0, 2, Play::Loop, 3)}, [](Canvas& c, int x, int f) {
    c.Disc(x + 12, 12, 7 - f, Hue(160));
    c.Disc(x + 12, 12, 3, kWhite);
  });
  // 82: drops of the rain in three sizes (animations 0-2, looping).
  AddTargetFile(pack, palette, 82, 16, 16, 3, 8, Run(3, 1, Play::Loop), [](Canvas& c, int x, int f) {
    c.Fill(x + 7, 2 + 2 * (2 - f), 2 + f, 6 + 2 * f, Hue(150));
  });
  // 84 and 85: an impact that bursts and fades (animation 0, once, 26 ticks).
  for (int n : {84, 85})
    AddTargetFile(pack, palette, n, 64, 64, 8, 48, {Once(0, 8, 3)}, [n](Canvas& c, int x, int f) {
      c.Disc(x + 32, 40, 4 + 3 * f, f < 6 ? Hue((n == 84 ? 200 : 0) + 5 * f) : 8);
      c.Disc(x + 32, 40, 2 + 2 * f, f < 4 ? kWhite : 0);
    });
  // 67: a spinning projectile (animation 0, looping).
  AddTargetFile(pack, palette, 67, 16, 16, 2, 8, {Commands(0, 2, Play::Loop, 2)}, [](Canvas& c, int x, int f) {
    c.Disc(x + 8, 8, 6, Hue(120));
    c.Fill(x + (f ? 2 : 7), f ? 7 : 2, f ? 12 : 2, f ? 2 : 12, kWhite);
  });
}

}  // namespace kt::sample
