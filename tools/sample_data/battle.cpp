// The monsters' tables and animations, the combat labels and hit effects, the game over banner
// and the countdown's end.
//
// The monster kinds' animations: "mnst%03d0.msa" the body, "mnst%03d1.msa" the melee variant,
// "mnst%03d2.msa" the spell or technique variant, over one sheet per kind of 32 x 32 cells in
// rows of eight directions: standing (two frames), walking (two frames), hurt, a flash, attack,
// the segment and the arrow.
#include "tools/sample_data/battle.h"

#include <array>
#include <cstdio>

#include "tests/support/combat_writer.h"
#include "tests/support/monster_writer.h"
#include "tests/support/msa_writer.h"

namespace kt::sample {

namespace {

// The four monster kinds, numbers 1-4: the slime (AI type 1) and the bat (type 5, it flees) fight
// in melee; the archer (type 3) also shoots, technique 43; the healer (type 2), a body with
// trailing segments, heals with action 148 (spell 18). Their action slots' attack poses start at
// animation 0 of the melee variant and 8 of the spell and technique variant, the archer's
// arrows at 16.
// The balance against a level-1 party: a bat falls to one blow, a slime or an archer to two;
// a blow of theirs takes 3 to 6 of a member's 66-76 HP, so a crowd wears the party down. Any
// three level-1 kills (5-7 experience each) raise the leader a level, or two with an archer
// of level 2 (twice its 7). Their element affinities spread over 1-6, each kind strong and weak
// in elements of its own.
std::vector<kt::test::MonsterKindDef> MonsterKindDefs() {
  struct Row {
    const char* name;
    int body, race, hp, sp, strength, durability, magic, exp, gold, growth, ai;
    std::array<int, 4> actions;
    std::array<int, 6> affinity;  // bytes 78-83, 1-6 each
  };
  const Row rows[] = {
      {"slime", 0, 1, 24, 0, 20, 5, 1, 5, 6, 2, 1, {1, 0, 0, 0}, {1, 2, 3, 4, 5, 6}},
      {"bat", 0, 2, 12, 0, 18, 3, 2, 6, 4, 1, 5, {1, 0, 0, 0}, {6, 5, 4, 3, 2, 1}},
      {"archer", 0, 3, 26, 0, 22, 6, 3, 7, 12, 3, 3, {1, 43, 0, 0}, {3, 4, 5, 6, 1, 2}},
      {"healer", 15, 4, 30, 30, 16, 6, 12, 12, 15, 5, 2, {1, 148, 0, 0}, {4, 3, 6, 5, 2, 1}},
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
    k.affinity = r.affinity;
    kinds.push_back(k);
  }
  return kinds;
}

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

// The race's runners: runner r is record r + 1, and chapter 1's pool and the fixed sets reach
// runner 118. Records 5-119 are kinds 1-4 again in turn under names of their own, an adjective
// and a beast; the four kinds keep their numbers.
constexpr int kRunnerRecords = 119;
std::vector<kt::test::MonsterKindDef> RunnerKindDefs() {
  static const char* const kColours[11] = {"붉은", "푸른", "검은", "흰", "노란", "작은", "큰", "빠른", "늙은", "어린", "날랜"};
  static const char* const kBeasts[11] = {"늑대", "거미", "두더지", "여우", "곰", "독수리", "뱀", "멧돼지", "사슴", "고양이", "매"};
  std::vector<kt::test::MonsterKindDef> kinds = MonsterKindDefs();
  const size_t base = kinds.size();
  for (int n = static_cast<int>(base); n < kRunnerRecords; ++n) {
    kt::test::MonsterKindDef k = kinds[static_cast<size_t>(n) % base];
    k.name = std::string(kColours[n % 11]) + kBeasts[n / 11 % 11];
    kinds.push_back(k);
  }
  return kinds;
}

// "DAT\mnstr.dat": a 4-byte header, then 92-byte records addressed by number (record 0 unused).
Bytes MonsterKinds() { return kt::test::MonsterKindFile(RunnerKindDefs()); }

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

}  // namespace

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

// The combat labels' sheet and the twelve hit effects with their sheet.
void AddCombatPictures(kt::test::PackWriter& pack) {
  pack.AddEntry("btlicn.BMP", kt::test::BattleIconsBmp());
  pack.AddEntry("bhit_i.bmp", kt::test::HitEffectSheetBmp());
  for (int e = 0; e < 12; ++e) {
    char name[16];
    std::snprintf(name, sizeof name, "bhit%02d.msa", e);
    pack.AddEntry(name, kt::test::HitEffectMsa(e, 2));
  }
}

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

bool WriteMonsterTables() {
  bool ok = MakeFolder(g_root + "/DAT");
  ok = ok && WriteFile("DAT/mnstr.dat", MonsterKinds());
  ok = ok && WriteFile("DAT/mnstr2.dat", MonsterPlacements());
  ok = ok && WriteFile("DAT/MnstrAct.dat", MonsterActions());
  ok = ok && WriteFile("DAT/MnstTech.dat", MonsterTechniques());
  return ok;
}

}  // namespace kt::sample
