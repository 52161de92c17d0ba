// The monsters' tables and animations, the combat labels and hit effects, the game over banner
// and the countdown's end.
//
// The monster kinds' animations: "mnst%03d0.msa" the body, "mnst%03d1.msa" the melee variant,
// "mnst%03d2.msa" the spell or technique variant, over one sheet per kind of 32 x 32 cells in
// rows of eight directions: standing (two frames), walking (two frames), hurt, a flash, attack,
// the segment and the arrow.
#include "tools/sample_data/battle.h"

#include <array>
#include <iterator>
#include <cstdio>

#include "tests/support/combat_writer.h"
#include "tests/support/monster_writer.h"
#include "tests/support/msa_writer.h"

namespace kt::sample {

namespace {

// The monster kinds: the slime (AI type 1) sprays poison beside its blow (technique 41); the bat
// (type 5, it flees) steals when cornered (84); the archer (type 3) shoots (43) and fires a beam
// of light (97); the healer (type 2), a body with trailing segments, heals with action 148 (spell
// 18) and calls a companion (45, monster number 12); the bomb (number 5) blows itself up beside
// a member (104). Numbers 6-11 are not used yet (empty records). Floor 3 adds the golem (number
// 120, race 8, which no instant kill takes) and the mage (121, AI type 1), whose four slots are
// spells: a bolt (action 130, spell 0), a place spell (131), silence (157) and the drain (161).
// Their action slots' attack
// poses start at animation 0 of the melee variant and 8 of the spell and technique variant (the
// bomb's at 0, its blasts at 8 and 16), the archer's arrows at 16.
// The balance against a level-1 party: a bat falls to one blow, a slime or an archer to two;
// a blow of theirs takes 3 to 6 of a member's 66-76 HP, so a crowd wears the party down. Any
// three level-1 kills (5-7 experience each) raise the leader a level, or two with an archer
// of level 2 (twice its 7). Their element affinities spread over 1-6, each kind strong and weak
// in elements of its own.
constexpr int kBombNumber = 5, kCompanionNumber = 12, kGolemNumber = 120, kMageNumber = 121;
constexpr int kStolenPotion = 20, kStolenSword = 200;  // item ids of the sample's table
struct KindRow {
  int number;
  const char* name;
  int body, race, hp, sp, strength, durability, magic, exp, gold, growth, ai;
  std::array<int, 4> actions;
  std::array<int, 6> affinity;  // bytes 78-83, 1-6 each
};
const KindRow kKindRows[] = {
    {1, "ｓｌｉｍｅ", 0, 1, 24, 0, 20, 5, 1, 5, 6, 2, 1, {1, 41, 0, 0}, {1, 2, 3, 4, 5, 6}},
    {2, "ｂａｔ", 0, 2, 12, 0, 18, 3, 2, 6, 4, 1, 5, {1, 84, 0, 0}, {6, 5, 4, 3, 2, 1}},
    {3, "ａｒｃｈｅｒ", 0, 3, 26, 0, 22, 6, 3, 7, 12, 3, 3, {1, 43, 97, 0}, {3, 4, 5, 6, 1, 2}},
    {4, "ｈｅａｌｅｒ", 15, 4, 30, 30, 16, 6, 12, 12, 15, 5, 2, {1, 148, 45, 0}, {4, 3, 6, 5, 2, 1}},
    {kBombNumber, "ｂｏｍｂ", 0, 5, 20, 0, 24, 4, 2, 8, 10, 4, 1, {1, 104, 0, 0}, {5, 6, 1, 2, 3, 4}},
    {kCompanionNumber, "도깨비불", 0, 6, 14, 0, 14, 3, 4, 4, 3, 6, 1, {1, 0, 0, 0}, {2, 1, 4, 3, 6, 5}},
    {kGolemNumber, "ｇｏｌｅｍ", 0, 8, 40, 0, 24, 9, 1, 10, 14, 7, 1, {1, 0, 0, 0}, {3, 3, 4, 4, 5, 5}},
    {kMageNumber, "ｍａｇｅ", 0, 7, 22, 60, 12, 4, 14, 11, 16, 8, 1, {130, 131, 157, 161}, {2, 5, 3, 6, 4, 1}},
};

// The figure and sheet of a kind row (0-3 the first four kinds, 4 the bomb, 5 the wisp, 6 the
// golem, 7 the mage).
int FigureOf(int number) {
  switch (number) {
    case kBombNumber: return 4;
    case kCompanionNumber: return 5;
    case kGolemNumber: return 6;
    case kMageNumber: return 7;
    default: return number - 1;
  }
}

// Monster numbers 1 to the last row's, with empty records where no row has the number.
std::vector<kt::test::MonsterKindDef> MonsterKindDefs() {
  std::vector<kt::test::MonsterKindDef> kinds(kMageNumber);
  for (const KindRow& r : kKindRows) {
    kt::test::MonsterKindDef& k = kinds[r.number - 1];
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
      if (r.actions[a]) k.attackBase[a] = r.number == kBombNumber ? 0 : 8;
    if (r.actions[0] >= 130) k.attackBase[0] = 8;  // a spell in the first slot poses as the others
    for (int a = 1; a < 4; ++a)
      if (r.actions[a] == 43 || r.actions[a] == 97) k.projectileBase[a] = 16;
    k.affinity = r.affinity;
    // The items a theft takes (bytes 87-88): the potion, or the sword on a second win; the
    // archer carries them the other way round.
    k.techData = {kStolenPotion, kStolenSword};
    if (r.number == 3) k.techData = {kStolenSword, kStolenPotion};
  }
  return kinds;
}

constexpr int kMonsterSheetRows = 9, kBombSheetRows = 11;
enum MonsterCell { kStandCell = 0, kWalkCell = 16, kHurtCell = 32, kFlashCell = 40, kAttackCell = 48,
                   kSegmentCell = 56, kArrowCell = 64, kBlastCell = 72 };

// Kind n's figure in a cell, facing d: its eyes towards the direction, lifted by lift pixels;
// flat for a hurt figure, lunging for an attack.
void MonsterFigure(Canvas& c, int x, int y, int n, int d, int lift, int pose) {
  static const int kDx[8] = {0, -1, -1, -1, 0, 1, 1, 1}, kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  static const int kBodyHue[8] = {80, 190, 30, 140, 0, 110, 50, 170}, kDarkHue[8] = {90, 200, 20, 150, 10, 120, 60, 180};
  const uint8_t body = pose == 1 ? kWhite : Hue(kBodyHue[n]);
  const uint8_t dark = pose == 1 ? 10 : Hue(kDarkHue[n]);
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
    case 3:  // a healer: a floating orb with a cross
      c.Disc(cx, base - 16, 9, body);
      c.Fill(cx - 1, base - 22, 3, 13, kWhite);
      c.Fill(cx - 6, base - 17, 13, 3, kWhite);
      break;
    case 4:  // a bomb: a dark ball with a burning fuse
      c.Disc(cx, base - 10 + squash / 2, 10 - squash / 2, 3);
      c.Disc(cx - 3, base - 14, 3, 8);
      c.Fill(cx + 4, base - 24, 2, 6, Hue(40));
      c.Disc(cx + 5, base - 26, 2, body);
      break;
    case 6:  // a golem: a block of stone on two legs
      c.Fill(cx - 9, base - 24 + squash, 19, 16 - squash, body);
      c.Fill(cx - 7, base - 8, 5, 8, dark);
      c.Fill(cx + 3, base - 8, 5, 8, dark);
      break;
    case 7:  // a mage: a pointed hat over a robe, a staff beside
      c.Fill(cx - 6, base - 16 + squash, 13, 16 - squash, body);
      for (int k = 0; k < 8; ++k) c.Fill(cx - 7 + k, base - 17 - k + squash, 15 - 2 * k, 1, dark);
      c.Fill(cx + (kDx[d] < 0 ? -10 : 9), base - 26 + squash, 2, 26 - squash, Hue(40));
      c.Disc(cx + (kDx[d] < 0 ? -9 : 10), base - 27 + squash, 2, kWhite);
      break;
    default:  // a wisp: a small flame with a tail
      c.Disc(cx, base - 18, 6, body);
      c.Disc(cx, base - 20, 3, kWhite);
      c.Fill(cx - 1, base - 12, 3, 8, dark);
      break;
  }
  if (pose == 2) c.Fill(cx + kDx[d] * 10 - 2, base - 14 + kDy[d] * 6, 5, 5, kWhite);  // the blow
  const int ex = cx + kDx[d] * 4, ey = base - 14 + squash + kDy[d] * 3;
  c.Fill(ex - 3, ey, 2, 2, 1);
  c.Fill(ex + 2, ey, 2, 2, 1);
}

Canvas MonsterSheet(int n) {
  static const int kDx[8] = {0, -1, -1, -1, 0, 1, 1, 1}, kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  Canvas c(32 * 8, 32 * (n == 4 ? kBombSheetRows : kMonsterSheetRows));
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
  if (n == 4)  // the bomb's blasts: a fireball that swells, then a ring that fades to smoke
    for (int f = 0; f < 16; ++f) {
      const int x = 32 * ((kBlastCell + f) % 8) + 16, y = 32 * ((kBlastCell + f) / 8) + 16;
      const int r = 4 + (f % 8) * 12 / 7;
      c.Disc(x, y, r, f < 8 ? Hue(10 + 3 * (f % 8)) : 6 + f % 8);
      c.Disc(x, y, r / 2, f < 8 ? kWhite : 0);
    }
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

// A still cell a sequence can wait on: shown for 8 ticks, its end seen (a last command of one
// tick is never seen to end).
std::vector<kt::test::MsaCommandDef> Pause(int cell) { return {kt::test::MsaShow(cell, 6), kt::test::MsaShow(cell, 2)}; }

// A spin of 64 ticks per direction from animation 24: the figure turns through the eight
// facings eight times, for the whirls that strike round their user while it spins.
void AddSpins(std::vector<std::vector<kt::test::MsaCommandDef>>& animes) {
  animes.resize(24, Pause(kStandCell));
  for (int d = 0; d < 8; ++d) {
    std::vector<kt::test::MsaCommandDef> spin;
    for (int k = 0; k < 32; ++k) spin.push_back(kt::test::MsaShow(kStandCell + 2 * ((d + k) % 8), 2));
    animes.push_back(spin);
  }
}

// An attack pose per direction from animation base: wind-up, the blow, back to standing. The
// blow carries a HitCode, one hit of type 1: the melee strike, or the launch of a shot.
std::vector<std::vector<kt::test::MsaCommandDef>> MonsterAttacks(int base) {
  using namespace kt::test;
  std::vector<std::vector<MsaCommandDef>> animes;
  for (int a = 0; a < base; ++a) animes.push_back(Pause(kStandCell + 2 * (a % 8)));
  for (int d = 0; d < 8; ++d)
    animes.push_back({MsaShow(kStandCell + 2 * d + 1, 4), MsaShow(kAttackCell + d, 8, 0x1000), MsaShow(kStandCell + 2 * d, 4)});
  return animes;
}

// The bomb's spell and technique variant: its attack poses at 0-7, the blast of 104 at 8 and
// the larger one of 105 at 16, each played once; the spins at 24.
std::vector<std::vector<kt::test::MsaCommandDef>> BombBlasts() {
  std::vector<std::vector<kt::test::MsaCommandDef>> animes = MonsterAttacks(0);
  animes.push_back(Commands(kBlastCell, 8, Play::Once, 3));
  animes.resize(16, Pause(kStandCell));
  animes.push_back(Join(Commands(kBlastCell, 8, Play::Once, 3), Commands(kBlastCell + 8, 8, Play::Once, 3)));
  return animes;
}

// The race's runners: runner r is record r + 1, and chapter 1's pool and the fixed sets reach
// runner 118. The records no kind takes, up to 119, are kinds 1-4 again in turn under names of
// their own, an adjective and a beast; the kinds keep their numbers.
constexpr int kRunnerRecords = 119;
std::vector<kt::test::MonsterKindDef> RunnerKindDefs() {
  static const char* const kColours[11] = {"붉은", "푸른", "검은", "흰", "노란", "작은", "큰", "빠른", "늙은", "어린", "날랜"};
  static const char* const kBeasts[11] = {"늑대", "거미", "두더지", "여우", "곰", "독수리", "뱀", "멧돼지", "사슴", "고양이", "매"};
  std::vector<kt::test::MonsterKindDef> kinds = MonsterKindDefs();
  constexpr size_t kPlainKinds = 4;
  if (kinds.size() < kPlainKinds) return kinds;
  for (int n = 0; n < kRunnerRecords; ++n) {
    const size_t i = static_cast<size_t>(n);
    if (i < kinds.size() && !kinds[i].name.empty()) continue;
    kt::test::MonsterKindDef k = kinds[i % kPlainKinds];
    k.name = std::string(kColours[n % 11]) + kBeasts[n / 11 % 11];
    if (i < kinds.size())
      kinds[i] = k;
    else
      kinds.push_back(k);
  }
  return kinds;
}

// "DAT\mnstr.dat": a 4-byte header, then 92-byte records addressed by number (record 0 unused).
Bytes MonsterKinds() { return kt::test::MonsterKindFile(RunnerKindDefs()); }

// "DAT\mnstr2.dat": dungeon 0's floor 1 the slime, the bat and the archer; floor 2 the healer in
// kind slot 0 (two segments), the slime, the archer, the wisp and the bomb; floor 3 the slime,
// the golem, the mage, the healer and the bat, at level 3.
Bytes MonsterPlacements() {
  return kt::test::MonsterPlacementFile({{0, 1, {1, 2, 3, 0, 0}, {1, 1, 2, 0, 0}},
                                         {0, 2, {4, 1, 3, kCompanionNumber, kBombNumber}, {2, 2, 2, 2, 2}},
                                         {0, 3, {1, kGolemNumber, kMageNumber, 4, 2}, {3, 3, 3, 3, 3}}});
}

// "DAT\MnstrAct.dat": action 1 melee, 40-128 the monster techniques, 130-167 the spells 0-37
// (byte 17 of record n - 1).
Bytes MonsterActions() {
  std::vector<int> categories(167, 0);
  categories[1 - 1] = 1;
  for (int n = 40; n <= 128; ++n) categories[n - 1] = 3;
  for (int n = 130; n <= 167; ++n) categories[n - 1] = 2;
  return kt::test::MonsterActionFile(categories);
}

// "DAT\MnstTech.dat": techniques 40-128, record n - 40. The AI kind follows the sequence's use of
// the monster's attack: 2 (a member beside, with the weapon attack) where the sequence waits for
// the attack or its blow carries the damage; 3 (a member in line within range moves, a
// projectile) for the shots and beams; 9 (a member beside, no attack) and 11 (a member in line,
// no attack) where the sequence deals its own hits; 5 the breaths; 1 the user itself; 10 the
// last burst of a worn-out user. A technique with a status for the party is planned on a member
// beside (2 or 9): a ranged plan adds no target, and the status goes to the targets. The
// animation byte names "tec%03d90.msa" (byte - 1): the spray (40), the call (45), the aura (46)
// and the healing light (74).
Bytes MonsterTechniques() {
  constexpr int kSpray = 41, kCall = 46, kAura = 47, kHealing = 75;
  struct Row {
    int number;
    const char* name;
    int range, splash, element, hitType, aiKind, animation;
  };
  const Row rows[] = {
      {40, "독침", 1, 0, 1, 1, 9, kSpray},      {41, "독안개", 1, 0, 1, 1, 9, kSpray},
      {42, "마비침", 1, 0, 3, 1, 9, kSpray},    {43, "화살", 4, 0, 0, 1, 3, 0},
      {44, "돌진", 3, 0, 0, 1, 11, 0},          {45, "동료부르기", 1, 0, 0, 1, 1, kCall},
      {46, "분노", 1, 0, 0, 1, 1, kAura},       {47, "불화살", 4, 0, 1, 2, 3, 0},
      {48, "독화살", 1, 0, 1, 1, 2, 0},         {49, "얼음화살", 4, 0, 2, 3, 3, 0},
      {50, "돌던지기", 3, 0, 0, 1, 3, 0},       {51, "물어뜯기", 1, 0, 0, 1, 2, 0},
      {52, "무리부르기", 1, 0, 0, 1, 1, kCall}, {53, "수면가루", 1, 0, 4, 1, 9, kSpray},
      {54, "우박", 1, 0, 2, 7, 9, 0},          {55, "얼음발톱", 1, 0, 2, 3, 2, 0},
      {56, "바위던지기", 4, 0, 0, 1, 3, 0},     {57, "돌격", 3, 0, 0, 1, 11, 0},
      {58, "회전돌진", 1, 0, 0, 1, 9, 0},       {59, "회오리", 1, 0, 5, 2, 9, 0},
      {60, "가시쏘기", 4, 0, 0, 1, 3, 0},       {61, "할퀴기", 1, 0, 0, 1, 2, 0},
      {62, "창던지기", 4, 0, 0, 1, 3, 0},       {63, "돌개바람", 1, 0, 5, 2, 9, 0},
      {64, "얼음숨결", 0, 0, 2, 7, 5, 0},       {65, "불꽃숨결", 0, 0, 1, 6, 5, 0},
      {66, "흡혈", 1, 0, 6, 1, 2, 0},           {67, "독숨결", 0, 0, 4, 1, 5, 0},
      {68, "화염탄", 4, 0, 1, 2, 3, 0},         {69, "냉기탄", 1, 0, 2, 3, 2, 0},
      {70, "독구슬", 1, 0, 4, 1, 2, 0},         {71, "박치기", 1, 0, 0, 1, 2, 0},
      {72, "침뱉기", 3, 0, 4, 1, 3, 0},         {73, "경계", 1, 0, 0, 1, 1, kAura},
      {74, "치유", 1, 0, 0, 1, 1, kHealing},    {75, "대치유", 1, 0, 0, 1, 1, kHealing},
      {76, "방어", 1, 0, 0, 1, 1, kAura},       {77, "집중", 1, 0, 0, 1, 1, kAura},
      {78, "가속", 1, 0, 0, 1, 1, kAura},       {79, "번개탄", 4, 0, 5, 4, 3, 0},
      {80, "꼬리치기", 1, 0, 0, 1, 2, 0},       {81, "얼음가시", 1, 0, 2, 3, 2, 0},
      {82, "독이빨", 1, 0, 4, 1, 2, 0},         {83, "변신", 1, 0, 0, 1, 1, 0},
      {84, "훔치기", 1, 0, 0, 1, 2, 0},         {85, "소매치기", 1, 0, 0, 1, 2, 0},
      {86, "짓밟기", 1, 0, 0, 1, 2, 0},         {87, "서리화살", 1, 0, 2, 3, 2, 0},
      {88, "몸통박치기", 1, 0, 0, 1, 2, 0},     {89, "화염구슬", 4, 0, 1, 2, 3, 0},
      {90, "독가시", 1, 0, 4, 1, 2, 0},         {91, "바람칼", 4, 0, 5, 2, 3, 0},
      {92, "화살비", 5, 0, 0, 1, 3, 0},         {93, "돌팔매", 4, 0, 0, 1, 3, 0},
      {94, "재생", 1, 0, 0, 1, 1, kHealing},    {95, "생명빛", 1, 0, 0, 1, 9, kHealing},
      {96, "축복빛", 1, 0, 0, 1, 9, kHealing},  {97, "빛줄기", 4, 0, 6, 1, 3, 0},
      {98, "마비광선", 1, 0, 3, 1, 2, 0},       {99, "냉동광선", 1, 0, 2, 3, 2, 0},
      {100, "수면광선", 1, 0, 4, 1, 2, 0},      {101, "섬광", 4, 0, 6, 1, 3, 0},
      {102, "두팔치기", 1, 0, 0, 1, 2, 0},      {103, "푸른광선", 5, 0, 2, 3, 3, 0},
      {104, "자폭", 1, 0, 1, 2, 2, 0},          {105, "대폭발", 1, 0, 1, 2, 10, 0},
      {106, "탐색", 4, 0, 0, 1, 3, 0},          {107, "삼키기", 1, 0, 0, 1, 2, 0},
      {108, "수면탄", 1, 0, 4, 1, 2, 0},        {109, "빙결탄", 1, 0, 2, 3, 2, 0},
      {110, "혼란의손", 1, 0, 5, 1, 2, 0},      {111, "뇌격탄", 4, 0, 5, 4, 3, 0},
      {112, "독발톱", 1, 0, 4, 1, 2, 0},        {113, "화염구", 5, 0, 1, 2, 11, 0},
      {114, "빛기둥", 5, 0, 6, 1, 11, 0},       {115, "유성", 6, 0, 1, 2, 11, 0},
      {116, "화염숨결", 0, 0, 1, 6, 5, 0},      {117, "각성", 1, 0, 0, 1, 1, kAura},
      {118, "파멸광선", 6, 1, 6, 2, 3, 0},      {119, "천둥창", 4, 0, 5, 4, 3, 0},
      {120, "송곳니", 1, 0, 0, 1, 2, 0},        {121, "도약", 3, 0, 0, 1, 11, 0},
      {122, "화살세례", 5, 0, 0, 1, 3, 0},      {123, "내려찍기", 1, 0, 0, 1, 2, 0},
      {124, "짓누르기", 1, 0, 0, 1, 2, 0},      {125, "소용돌이", 5, 0, 5, 2, 11, 0},
      {126, "낙인", 5, 0, 6, 1, 11, 0},         {127, "붉은비", 5, 0, 1, 2, 11, 0},
      {128, "검은화살", 4, 0, 6, 1, 3, 0},
  };
  std::vector<kt::test::MonsterTechDef> techs(std::size(rows));
  for (const Row& r : rows)
    techs[r.number - 40] = {r.name, r.range, r.splash, 0, r.element, r.hitType, r.aiKind, r.animation};
  return kt::test::MonsterTechFile(techs);
}

// The sheet of record file n, its name within the pack's twelve characters.
void SheetName(char* out, size_t size, int n) { std::snprintf(out, size, n < 100 ? "mnst%02d_i.bmp" : "mnst%03di.bmp", n); }

}  // namespace

void AddMonsterAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  const std::vector<kt::test::MonsterKindDef> kinds = MonsterKindDefs();
  // The animations of record file (kind number - 1) drawn from row's kind and its sheet.
  auto animations = [&](int file, const KindRow& row) {
    const int n = row.number - 1, figure = FigureOf(row.number);
    const kt::test::MonsterKindDef& kind = kinds[n];
    char image[24], name[24];
    SheetName(image, sizeof image, n);
    const CellSheet sheet = {image, 32, 32, 8, figure == 4 ? kBombSheetRows : kMonsterSheetRows};
    std::snprintf(name, sizeof name, "mnst%03d0.msa", file);
    pack.AddEntry(name, Animation(sheet, MonsterBody()));
    std::snprintf(name, sizeof name, "mnst%03d1.msa", file);
    pack.AddEntry(name, Animation(sheet, MonsterAttacks(kind.attackBase[0])));
    if (kind.actions[1]) {
      std::vector<std::vector<kt::test::MsaCommandDef>> animes =
          row.number == kBombNumber ? BombBlasts() : MonsterAttacks(kind.attackBase[1]);
      if (kind.projectileBase[1] || kind.projectileBase[2]) {
        animes.resize(16, Pause(kStandCell));
        for (int d = 0; d < 8; ++d) animes.push_back(Commands(kArrowCell + d, 1, Play::Loop, 40));
      }
      AddSpins(animes);
      std::snprintf(name, sizeof name, "mnst%03d2.msa", file);
      pack.AddEntry(name, Animation(sheet, animes));
    }
  };
  for (const KindRow& row : kKindRows) {
    const int n = row.number - 1;
    animations(n, row);
    char image[24];
    SheetName(image, sizeof image, n);
    pack.AddEntry(image, MonsterSheet(FigureOf(row.number)).Bmp(palette));
  }
  // The runner records move as the kind they copy, on its sheet.
  for (int n = 0; n < kRunnerRecords; ++n)
    if (static_cast<size_t>(n) >= kinds.size() || kinds[static_cast<size_t>(n)].name.empty()) animations(n, kKindRows[n % 4]);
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
// rises over eight 48 x 64 cells and is gone; animations 0-2 a still cell of 8 ticks (1 and 2 the
// whole pillar: the strike from above).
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
  pack.AddEntry("mnst1372.msa", Animation(pillar, {Pause(0), Pause(7), Pause(7), Commands(0, 8, Play::Once, 3)}));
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
