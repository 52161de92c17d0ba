// The game's tables (characters, classes, learning, items), the sample save slot, the party's
// animations, the message window's faces and the picture scene's pictures.
#include "tools/sample_data/game.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>

#include "game/characters.h"
#include "tests/support/item_writer.h"
#include "tests/support/save_writer.h"
#include "tests/support/table_writer.h"
#include "tools/sample_data/maps.h"

namespace kt::sample {

namespace {

// The characters: character c starts in class c + 1 of ten; its six class slots hold that class
// first, then five others, with class levels 0-3; the slot at class level 3 is kSkilledSlot(c).
constexpr int kClasses = 10;
const char* const kCharacterNames[8] = {"아린", "도윤", "세라", "하준", "미르", "누리", "가온", "다솜"};

int SlotClass(int c, int k) { return (c + k) % kClasses + 1; }
int SlotLevel(int c, int k) { return (c + k) % 4; }
int SkilledSlot(int c) { return (3 - c % 4 + 4) % 4; }

// The starting equipment: the wooden sword (type 6) or the steel sword (type 7), the leather and
// the silver ring.
constexpr int kWoodenSword = 170, kSteelSword = 220, kLeather = 370, kSilverRing = 430;

// The two who join before the dungeon: character 1 with the spear and character 2 with the bow,
// both weapons among their graphic variants (variant 2 each).
constexpr int kSampleSpear = 300, kSampleBow = 320;
void ArmTheDungeonParty(std::vector<kt::test::CharDef>& characters) {
  characters.at(1).equipment[0] = kSampleSpear;
  characters.at(2).equipment[0] = kSampleBow;
  characters.at(2).weaponTypes[2] = 10;
}

// The spell each character's talisman holds, the spell a player casts with button 3.
constexpr int kTalismanSpells[8] = {0, 1, 18, 16, 19, 5, 36, 37};
// Character 0's affinity for the first element group (x 100): 8000, the bolt's top power level.
constexpr int kLeaderFireAffinity = 80;
// The armour and the accessory that turn magic: the leather's and the silver ring's values with
// a magic resistance of 30 and 20 percent; characters 2 and 3 wear the armour, 3 the accessory.
constexpr int kWardedMail = 416, kWardedCharm = 445;

// "DAT\Char.dat": eight playable characters in different classes, each with level-1 statistics,
// growth, a weapon (the wooden or the steel sword, both among its graphic variants), the leather,
// every second one the silver ring, and six class slots.
std::vector<kt::test::CharDef> CharacterDefs() {
  std::vector<kt::test::CharDef> characters;
  const int variantTypes[5] = {6, 7, 11, 14, 9};
  for (int c = 0; c < 8; ++c) {
    kt::test::CharDef d;
    d.name = kCharacterNames[c];
    d.classNumber = c + 1;
    d.specialWeapon = c == 0 ? 1 : 0;
    d.base.level = 1;
    d.base.hp = d.base.maxHp = 60 + 5 * c;
    d.base.sp = d.base.maxSp = 20 + 3 * c;
    d.base.attackBonus = 2 + c % 3;
    d.base.defenceBonus = 1 + c % 2;
    d.base.magicBonus = c % 4;
    d.base.strength = 12 + c;
    d.base.durability = 10 + c;
    d.base.magic = 8 + c;
    d.base.tension = 50;
    d.growth.maxHp = 8;
    d.growth.maxSp = 3;
    d.growth.strength = 2;
    d.growth.durability = 2;
    d.growth.magic = 1 + c % 2;
    d.elements = {c == 0 ? kLeaderFireAffinity : c % 3, 1, 2, 0, 1, 2, 9};
    d.equipment = {c % 2 ? kSteelSword : kWoodenSword, kLeather, c % 2 ? kSilverRing : -1, kTalismanSpells[c] + 1};
    for (int k = 0; k < 6; ++k) d.classSlots[k] = {SlotClass(c, k), SlotLevel(c, k), 0};
    for (int v = 0; v < 5; ++v) d.weaponTypes[v] = variantTypes[(v + c) % 5];
    characters.push_back(d);
  }
  ArmTheDungeonParty(characters);
  characters.at(2).equipment[1] = characters.at(3).equipment[1] = kWardedMail;
  characters.at(3).equipment[2] = kWardedCharm;
  return characters;
}

Bytes CharacterTable() { return kt::test::CharFile(CharacterDefs()); }

// "DAT\Class.dat": class numbers 0 (never used) to 10. Class 4 lowers max HP, strength and
// durability; class 8 grows max HP so fast that it reaches 999 long before level 99.
std::vector<kt::test::ClassDef> ClassDefs() {
  const kt::test::ClassDef classes[kClasses + 1] = {
      {},
      {{2, 1, 1, 1, 0}, {10, 0, 10, 5, 0}},     {{1, 2, 0, 1, 1}, {0, 10, 0, 0, 15}},
      {{3, 0, 2, 1, 0}, {5, -10, 15, 10, -5}},  {{0, 3, 0, 0, 2}, {-15, 20, -10, -5, 20}},
      {{2, 2, 1, 1, 1}, {5, 5, 5, 5, 5}},       {{1, 1, 2, 0, 1}, {0, 0, 20, 0, 0}},
      {{4, 0, 1, 2, 0}, {20, -5, 0, 15, -10}},  {{12, 1, 1, 3, 0}, {25, 0, 5, 20, 0}},
      {{1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}},       {{0, 0, 0, 0, 3}, {0, 30, 0, 0, 30}},
  };
  return {std::begin(classes), std::end(classes)};
}

Bytes ClassTable() { return kt::test::ClassFile(ClassDefs()); }

// "DAT\ClssChng.dat": the class numbers of each character's six class slots.
Bytes ClassSlotTable() {
  std::vector<std::array<int, 6>> characters;
  for (int c = 0; c < 8; ++c) {
    std::array<int, 6> slots;
    for (int k = 0; k < 6; ++k) slots[k] = SlotClass(c, k);
    characters.push_back(slots);
  }
  return kt::test::ClassSlotFile(characters);
}

// "DAT\MgcLarn.dat": the 38 spells a character. Spell 0 is learned from the start (0x81), spell 1
// by the class level of the character's skilled slot, spell 2 at class level 6 of its starting
// class, spell 3 only by a grant (2); spell 4 cannot be learned. Of spells 5-37 the talisman's
// spell is learned from the start, the others only by a grant.
constexpr int kSampleSpells = 38;
std::vector<std::vector<kt::test::LearnDef>> MagicLearnRows() {
  std::vector<std::vector<kt::test::LearnDef>> rows;
  for (int c = 0; c < 8; ++c) {
    std::vector<kt::test::LearnDef> row = {
        {0x81, c + 1, 0}, {0x01, SlotClass(c, SkilledSlot(c)), 2}, {0x01, c + 1, 5}, {0x02, c + 1, 0}, {}};
    for (int s = 5; s < kSampleSpells; ++s) row.push_back({s == kTalismanSpells[c] ? 0x81 : 0x02, c + 1, 0});
    rows.push_back(row);
  }
  return rows;
}

Bytes MagicLearnTable() { return kt::test::LearnFile(MagicLearnRows(), kSampleSpells); }

// "DAT\TechLarn.dat": the 114 techniques a character. Technique 0 by the class level of the
// skilled slot, 1 from the start, 2 at class level 4 of the starting class; 9 (a guard over a
// member), 62 (a heal and cure of a member) and 72 (an attack on an area of 3 x 3 steps) from
// the start; every other technique only by a grant.
constexpr int kSampleTechniques = 114;
std::vector<std::vector<kt::test::LearnDef>> TechLearnRows() {
  std::vector<std::vector<kt::test::LearnDef>> rows;
  for (int c = 0; c < 8; ++c) {
    std::vector<kt::test::LearnDef> row = {{0x01, SlotClass(c, SkilledSlot(c)), 1}, {0x81, c + 1, 0}, {0x01, c + 1, 3}};
    for (int t = 3; t < kSampleTechniques; ++t) row.push_back({t == 9 || t == 62 || t == 72 ? 0x81 : 0x02, c + 1, 0});
    rows.push_back(row);
  }
  return rows;
}

Bytes TechLearnTable() { return kt::test::LearnFile(TechLearnRows(), kSampleTechniques); }

// "DAT\item.dat": 512 records, record 0 the empty item and unused ids priced -1 (missing).
// Ids 1-19 are the usable items: recovery (1-6), cures of statuses 200-207 (7-14), revival,
// the cure of every status, the whole recovery, the merchant's bell and the way back to the
// surface; 20 and the sword 200 the monsters' stolen items, in no shop or lottery; 25 and 26 stat items; 31-35 finds of the dungeon's floors 1-3 (and a deeper one) for
// the chests' lottery. The equipment keeps the ranges of the shops' tables: weapons 170-369
// (the characters' graphic variants among their types), body armour 370-399, shields and
// helmets 400-429, accessories 430-449 beside the valuables 456 and 58; the forgeable pieces;
// the armour and accessory that turn magic, outside the lottery. A description's two lines are
// parted by the two-byte separator 0x81 0x40.
struct Item {
  int id;
  const char* name;
  uint32_t type, use;
  int32_t price;
  int16_t attack, defence, magic;
  uint16_t critical;
  uint8_t attribute;
  uint32_t equipMask, menuFlag, floorLevel, rarity;
  uint8_t value0;  // the amount a usable item restores, the first of the values the menus read
  const char* line1;
  const char* line2;
};

const Item kItems[] = {
    {1, "약초", 1, 0x1, 10, 0, 0, 0, 0, 0, 0xFF, 0, 0, 4, 30, "체력을　조금", "되찾는다．"},
    {2, "고급약초", 1, 0x1, 45, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 80, "체력을　꽤", "되찾는다．"},
    {3, "치유의　물", 1, 0x1, 155, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 200, "체력을　많이", "되찾는다．"},
    {4, "생명의　물", 1, 0x1, 600, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 255, "체력을　모두", "되찾는다．"},
    {5, "마력수", 1, 0x2, 60, 0, 0, 0, 0, 0, 0xFF, 0, 0, 2, 20, "마력을　조금", "되찾는다．"},
    {6, "고급마력수", 1, 0x2, 250, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 60, "마력을　많이", "되찾는다．"},
    {7, "해독초", 1, 0x10, 25, 0, 0, 0, 0, 0, 0xFF, 0, 0, 3, 0, "몸에　퍼진", "독을　푼다．"},
    {8, "마비풀이약", 1, 0x20, 35, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "굳은　몸의", "마비를　푼다．"},
    {9, "각성초", 1, 0x40, 30, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "잠든　이를", "깨운다．"},
    {10, "진정제", 1, 0x80, 43, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "흐트러진　정신을", "가라앉힌다．"},
    {11, "목캔디", 1, 0x100, 50, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "막힌　목을", "틔워　준다．"},
    {12, "기억의　향", 1, 0x200, 70, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "잃은　기억을", "되살린다．"},
    {13, "온열석", 1, 0x400, 90, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "얼어붙은　몸을", "녹인다．"},
    {14, "성수", 1, 0x800, 120, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "씌인　악령을", "쫓아낸다．"},
    {15, "부활초", 1, 0x1000, 500, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "쓰러진　이의", "의식을　되살린다．"},
    {16, "만능약", 1, 0xFF0, 800, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "모든　나쁜　상태를", "고친다．"},
    {17, "엘릭서", 1, 0x1FF3, 3001, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "모든　상태를", "되찾는다．"},
    {18, "상인의　방울", 1, 0, 1200, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "던전에서", "상인을　부른다．"},
    {19, "귀환의　날개", 1, 0, 75, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "던전에서", "지상으로　돌아간다．"},
    {21, "사슬갑옷", 19, 0, 600, 0, 14, 0, 0, 0, 0x0F, 0, 0, 1, 0, "쇠고리를　엮은", "갑옷．"},
    {22, "나무방패", 20, 0, 150, 0, 5, 0, 0, 0, 0xF0, 0, 0, 2, 0, "가벼운", "방패．"},
    {23, "수호부적", 21, 0, 700, 0, 3, 6, 0, 0, 0x7F, 0, 0, 1, 0, "몸을　지켜　주는", "부적．"},
    {25, "힘의　열매", 2, 10, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, "힘이　영원히", "오른다．"},
    {26, "지혜의　열매", 2, 12, 1000, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1, "지금은", "쓸　수　없다．"},
    {31, "동굴버섯", 1, 1, 5, 0, 0, 0, 0, 0, 0, 0, 1, 2, 10, "동굴에서　자라는", "버섯．"},
    {32, "푸른　광석", 3, 0, 200, 0, 0, 0, 0, 0, 0, 0, 2, 3, 0, "푸르게　빛나는", "돌．"},
    {33, "고대　동전", 3, 0, 500, 0, 0, 0, 0, 0, 0, 0, 3, 4, 0, "오래된　나라의", "동전．"},
    {34, "박쥐　날개", 3, 0, 30, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, "얇고　질긴", "날개．"},
    {35, "깊은　곳의　검", 7, 0, 2000, 32, 0, 0, 5, 0, 0xFF, 0, 6, 3, 0, "더　깊은　층에서", "나온다．"},
    {20, "포션", 1, 0x1, 40, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 50, "체력을　조금", "되찾는다．"},
    {58, "금빛　깃털", 3, 0, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "금빛으로　빛나는", "새의　깃털．"},
    // Weapons: 170-209 swords (type 6), 220-239 long swords (7), 240-259 knives and axes (8),
    // 260-279 maces (11), 280-299 twin blades (12), 300-319 spears (14), 320-339 bows (10),
    // 340-359 returning weapons (9).
    {170, "목검", 6, 0, 50, 8, 0, 0, 0, 0, 0xFF, 0, 0, 2, 0, "나무를　깎아", "만든　검．"},
    {171, "청동검", 6, 0, 180, 14, 0, 0, 2, 0, 0xFB, 0, 0, 0, 0, "푸른　녹이　슨", "청동　검．"},
    {175, "기사의　검", 6, 0, 1500, 24, 0, 0, 4, 0, 0xFF, 0, 0, 0, 0, "기사가　차던", "곧은　검．"},
    {177, "번개검", 6, 0, 6000, 30, 0, 4, 6, 3, 0xFF, 0, 0, 0, 0, "번개의　힘이", "깃든　검．"},
    {184, "용사의　검", 6, 0, 9000, 40, 2, 0, 6, 0, 0xFF, 0, 0, 0, 0, "이름난　용사가", "쓰던　검．"},
    {192, "천공의　검", 6, 0, 30000, 50, 0, 6, 8, 4, 0xFF, 0, 0, 0, 0, "하늘을　가르는", "전설의　검．"},
    {200, "검", 6, 0, 100, 10, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "흔한", "쇠　검．"},
    {199, "명검", 7, 0, 5000, 35, 0, 0, 8, 0, 0xFF, 0, 0, 0, 0, "대장간에서", "벼릴　수　있는　검．"},
    {220, "강철검", 7, 0, 400, 20, 0, 0, 0, 0, 0xFF, 0, 0, 1, 0, "잘　벼린", "강철　검．"},
    {239, "장인의　도", 7, 0, 5000, 33, 0, 0, 6, 0, 0xFF, 0, 0, 0, 0, "대장간에서", "벼릴　수　있는　도．"},
    {240, "단검", 8, 0, 120, 12, 0, 0, 4, 0, 0x55, 0, 0, 2, 0, "가볍고", "날랜　칼．"},
    {241, "전투도끼", 8, 0, 800, 28, 0, 0, 6, 0, 0x03, 0, 0, 1, 0, "무겁고", "날이　넓다．"},
    {242, "독니　단검", 8, 0, 2400, 20, 0, 0, 10, 5, 0x55, 0, 0, 0, 0, "독을　머금은", "날카로운　칼．"},
    {260, "철퇴", 11, 0, 275, 12, 0, 0, 0, 0, 0xF7, 0, 0, 0, 0, "쇠를　박은", "둔기．"},
    {261, "가시철퇴", 11, 0, 455, 17, 0, 0, 2, 0, 0xFF, 0, 0, 0, 0, "가시가　돋친", "둔기．"},
    {263, "대지의　망치", 11, 0, 2600, 30, 3, 0, 0, 0, 0xFF, 0, 0, 0, 0, "땅을　울리는", "큰　망치．"},
    {267, "거인의　망치", 11, 0, 22000, 44, 0, 0, 4, 0, 0xFF, 0, 0, 0, 0, "거인이　휘두르던", "망치．"},
    {279, "장인의　철퇴", 11, 0, 5000, 36, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "대장간에서", "벼릴　수　있는　철퇴．"},
    {280, "쌍검", 12, 0, 333, 10, 0, 0, 8, 0, 0xFE, 0, 0, 0, 0, "두　손에　쥐는", "짧은　검．"},
    {281, "쌍월도", 12, 0, 515, 15, 0, 0, 8, 0, 0xFF, 0, 0, 0, 0, "달처럼　굽은", "두　자루　칼．"},
    {300, "철창", 14, 0, 300, 16, 0, 0, 0, 0, 0xFF, 0, 0, 2, 0, "두　칸　앞까지", "찌르는　창．"},
    {303, "은창", 14, 0, 3300, 26, 0, 2, 0, 6, 0xFF, 0, 0, 0, 0, "은으로　날을", "세운　창．"},
    {313, "용창", 14, 0, 12000, 45, 0, 0, 4, 1, 0xFF, 0, 0, 0, 0, "용의　뼈로", "만든　창．"},
    {319, "장인의　창", 14, 0, 5000, 34, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "대장간에서", "벼릴　수　있는　창．"},
    {320, "짧은활", 10, 0, 350, 12, 0, 0, 0, 0, 0xFF, 0, 0, 2, 0, "네　칸　앞까지", "쏘는　활．"},
    {321, "사냥활", 10, 0, 500, 15, 0, 0, 10, 2, 0x0C, 0, 0, 1, 0, "불의　힘이", "깃든　활．"},
    {323, "장궁", 10, 0, 2900, 22, 0, 0, 8, 0, 0xFF, 0, 0, 0, 0, "멀리　쏘는", "긴　활．"},
    {340, "장창", 9, 0, 350, 18, 0, 0, 0, 0, 0xAA, 0, 0, 2, 0, "멀리", "찌르는　창．"},
    {350, "환영의　부메랑", 9, 0, 40000, 38, 0, 5, 5, 0, 0xFF, 0, 0, 0, 0, "던지면", "돌아오는　날．"},
    {359, "장인의　부메랑", 9, 0, 5000, 30, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "대장간에서", "벼릴　수　있는　날．"},
    // Body armour (19), shields and helmets (20), accessories (21).
    {370, "가죽옷", 19, 0, 80, 0, 6, 0, 0, 0, 0xFF, 0, 0, 3, 0, "질긴　가죽으로", "지은　옷．"},
    {371, "철갑옷", 19, 0, 420, 0, 12, 0, 0, 0, 0xFF, 0, 0, 0, 0, "쇠판을　이어", "만든　갑옷．"},
    {399, "장인의　갑옷", 19, 0, 5000, 0, 24, 0, 0, 0, 0xFF, 0, 0, 0, 0, "대장간에서", "벼릴　수　있는　갑옷．"},
    {400, "가죽방패", 20, 0, 65, 0, 3, 0, 0, 0, 0xFF, 0, 0, 0, 0, "가죽을　댄", "작은　방패．"},
    {401, "둥근방패", 20, 0, 151, 0, 5, 0, 0, 0, 0xF0, 0, 0, 0, 0, "둥글게　편", "나무　방패．"},
    {402, "철방패", 20, 0, 380, 0, 8, 0, 0, 0, 0xFF, 0, 0, 0, 0, "쇠로　만든", "무거운　방패．"},
    {405, "거북방패", 20, 0, 1800, 0, 14, 0, 0, 0, 0xFF, 0, 0, 0, 0, "거북의　등딱지로", "만든　방패．"},
    {412, "수호방패", 20, 0, 7200, 0, 24, 2, 0, 0, 0xFF, 0, 0, 0, 0, "신전을　지키던", "방패．"},
    {427, "장인의　방패", 20, 0, 5000, 0, 16, 0, 0, 0, 0xFF, 0, 0, 0, 0, "대장간에서", "벼릴　수　있는　방패．"},
    {428, "장인의　투구", 20, 0, 5000, 0, 12, 0, 0, 0, 0xFF, 0, 0, 0, 0, "대장간에서", "벼릴　수　있는　투구．"},
    {429, "장인의　장갑", 20, 0, 5000, 4, 8, 0, 0, 0, 0xFF, 0, 0, 0, 0, "대장간에서", "벼릴　수　있는　장갑．"},
    {430, "은반지", 21, 0, 300, 0, 2, 2, 0, 0, 0xFF, 0, 0, 2, 0, "마력이　깃든", "은반지．"},
    {432, "힘의　팔찌", 21, 0, 950, 4, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, "차면　힘이", "솟는　팔찌．"},
    {440, "현자의　목걸이", 21, 0, 8800, 0, 0, 12, 0, 0, 0xFF, 0, 0, 0, 0, "옛　현자가　걸던", "목걸이．"},
    {442, "별의　목걸이", 21, 0, 15000, 0, 4, 20, 0, 0, 0xFF, 0, 0, 0, 0, "별빛을　모은", "목걸이．"},
    {kWardedMail, "마력가죽옷", 19, 0, 900, 0, 6, 0, 0, 0, 0xFF, 0, 0, 0, 0, "마법을　막는", "가죽옷．"},
    {kWardedCharm, "수호은반지", 21, 0, 1200, 0, 2, 2, 0, 0, 0xFF, 0, 0, 0, 0, "마법을　막는", "은반지．"},
    {449, "장인의　반지", 21, 0, 10000, 0, 3, 3, 0, 0, 0xFF, 0, 0, 0, 0, "대장간에서", "벼릴　수　있는　반지．"},
    {456, "기념　메달", 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "경품으로　받은", "메달．"},
    // The plans the carpenter builds the house's shops and smithy from (the casino's is 456).
    {457, "도구점　설계도", 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "도구점을　짓는", "설계도．"},
    {458, "무기점　설계도", 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "무기점을　짓는", "설계도．"},
    {459, "방어구점　설계도", 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "방어구점을　짓는", "설계도．"},
    {460, "액세서리점　설계도", 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "액세서리점을　짓는", "설계도．"},
    {461, "대장간　설계도", 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "대장간을　짓는", "설계도．"},
};

// The reach of the weapons in the tactical mode (byte 77): 1 for every melee weapon; spears
// (type 14) reach 2, bows (type 10) 4, the returning weapons (type 9) 3.
uint8_t WeaponReach(uint32_t type) {
  switch (type) {
    case 6: case 7: case 8: case 11: case 12: case 13: case 16: return 1;
    case 14: return 2;
    case 10: return 4;
    case 9: return 3;
    default: return 0;
  }
}

constexpr int kItemRecords = 512;

// What the item menu reads of the usable items: the HP amount (0x34, the attack's field) and the
// SP amount (0x36, the defence's) of the recovery items, item 4 healing the whole party; the
// stat items' maxima and masks (the strength seed not for the leader); and at free ids a spell
// book (spell 3, which every member may still be granted), a technique book (technique 2) and a
// pass of type 22 that cannot be thrown away, with a description long enough to wrap.
void AddMenuItems(std::vector<kt::test::ItemRow>& rows) {
  for (int id = 1; id <= 17; ++id) {
    kt::test::ItemRow& r = rows.at(static_cast<size_t>(id));
    if (r.use & 0x5) r.attack = r.attack2 = r.values[0];
    if (r.use & 0xA) r.defence = r.defence2 = r.values[0];
  }
  rows[4].use = 0x4;
  rows[31].attack = rows[31].attack2 = rows[31].values[0];
  rows[17].attack = rows[17].defence = 999;
  rows[25].attack2 = 3;  // strength
  rows[25].equipMask = 0xFE;
  rows[26].magic2 = 2;   // magic
  rows[26].equipMask = 0xFF;
  struct Book {
    int id;
    const char* name;
    uint32_t type;
    uint8_t value0, value1;
    const char* description;
  };
  const Book books[] = {
      {27, "얼음의　서", 3, 4, 0,
       "얼음의　주문을　적은　낡은　책．　읽으면　주문　하나를　익힌다．　한　번　읽으면　사라진다．"},
      {28, "검술　비전", 4, 0, 2, "검술의　비법을　적은　두루마리．　읽으면　기술　하나를　익힌다．"},
      {29, "통행증", 22, 0, 0, "성문을　드나드는　통행증．　버릴　수　없다．"},
  };
  for (const Book& b : books) {
    kt::test::ItemRow& r = rows.at(static_cast<size_t>(b.id));
    r.name = b.name;
    r.type = b.type;
    r.price = b.type == 22 ? 0 : 800;
    r.values[0] = b.value0;
    r.values[1] = b.value1;
    r.equipMask = 0xFF;
    r.description = b.description;
  }
}

Bytes ItemTable() {
  std::vector<kt::test::ItemRow> rows(kItemRecords);
  for (size_t id = 1; id < rows.size(); ++id) rows[id].price = -1;
  for (const Item& it : kItems) {
    kt::test::ItemRow& r = rows.at(static_cast<size_t>(it.id));
    r.name = it.name;
    r.type = it.type;
    r.use = it.use;
    r.price = it.price;
    r.attack = r.attack2 = it.attack;
    r.defence = r.defence2 = it.defence;
    r.magic = it.magic;
    r.critical = it.critical;
    r.attribute = it.attribute;
    r.values[0] = it.value0;
    r.values[2] = WeaponReach(it.type);
    r.equipMask = it.equipMask;
    r.menuFlag = it.menuFlag;
    r.floorLevel = it.floorLevel;
    r.rarity = it.rarity;
    r.description = std::string(it.line1) + "\x81\x40" + it.line2;
  }
  rows[kWardedMail].magicResistance = 30;
  rows[kWardedCharm].magicResistance = 20;
  AddMenuItems(rows);
  return kt::test::ItemTableFile(rows);
}

// A saved game: the first `members` characters in the roster at `level`, the first three
// walking in that order, each built as a join at that level builds it with every random growth
// step at its middle (+1); spells 0 and 1 and techniques 0, 1, 9, 62 and 72 learned; the
// leader's place on a field map; the bag, the money and a few story flags.
struct SlotPlan {
  int members, level;
  uint32_t map;
  int x, y, direction;
  uint32_t chapter, progress, playTime;
  std::vector<kt::test::SaveSlotDef::StackDef> bag;
  uint32_t gold, bank, coins;
  int sword = 0;            // the +N of forged weapon 199
  bool mastered = false;    // character 0's class slots 0 and 1 mastered
};

kt::test::SaveSlotDef PlannedSave(const SlotPlan& plan) {
  using kt::test::SaveSlotDef;
  const int level = plan.level;
  const std::vector<kt::test::CharDef> characters = CharacterDefs();
  const std::vector<kt::test::ClassDef> classes = ClassDefs();
  const auto magic = MagicLearnRows(), techs = TechLearnRows();
  SaveSlotDef d;
  for (int c = 0; c < 8; ++c) {
    d.magicLearn[c] = magic[c];
    d.techLearn[c] = techs[c];
  }
  for (int c = 0; c < plan.members; ++c) {
    const kt::test::CharDef& init = characters[c];
    const kt::test::ClassDef& k = classes[init.classNumber];
    kt::test::SaveRecordDef& r = d.records[c];
    r.present = 1;
    r.name = init.name;
    r.classId = init.classNumber - 1;
    r.specialWeapon = init.specialWeapon;
    r.stats = init.base;
    r.stats.level = level;
    r.stats.exp = kt::BuildExpTable(level - 1, kt::ExpFactors[c]);
    auto grown = [&](int base, int growth, int classGrowth) { return base + level * classGrowth + (level - 1) * growth; };
    r.stats.maxHp = grown(init.base.maxHp, init.growth.maxHp, k.growth[0]);
    r.stats.maxSp = grown(init.base.maxSp, init.growth.maxSp, k.growth[1]);
    r.stats.strength = grown(init.base.strength, init.growth.strength, k.growth[2]);
    r.stats.durability = grown(init.base.durability, init.growth.durability, k.growth[3]);
    r.stats.magic = grown(init.base.magic, init.growth.magic, k.growth[4]);
    r.stats.hp = r.stats.maxHp + r.stats.maxHp * k.bonus[0] / 100;
    r.stats.sp = r.stats.maxSp + r.stats.maxSp * k.bonus[1] / 100 - 3 * c;  // some SP spent
    r.equipment = init.equipment;
    for (int e = 0; e < 7; ++e) r.elements[e] = e < 6 ? init.elements[e] * 100 : init.elements[e];
    for (int s = 0; s < 6; ++s) r.classSlots[s] = {SlotClass(c, s), SlotLevel(c, s), 35 * s};
    if (c == 0 && plan.mastered) r.classSlots[0].classLevel = r.classSlots[1].classLevel = 9;
    d.magicLearn[c][1].flags |= 0x80;
    d.techLearn[c][0].flags |= 0x80;
    d.roster[c] = {1, c, c < 3 ? c : -1};
    if (c >= 3) continue;
    r.fieldSlot = c;
    r.x = plan.x;
    r.y = plan.y;
    r.direction = plan.direction;
    d.party[c] = {1, c, c};
  }
  d.rooms[0] = {0, 1};
  d.houseLevel = 1;
  d.bag = plan.bag;
  d.chestFlags[3] = 1;
  d.scenarioVars[0] = plan.chapter;
  d.scenarioVars[1] = plan.progress;
  d.scenarioVars[10] = 1;
  d.scenarioVars[20] = 3;
  d.gold = plan.gold;
  d.bank = plan.bank;
  d.coins = plan.coins;
  const int forged[10] = {199, 239, 279, 319, 359, 399, 427, 428, 429, 449};
  for (int i = 0; i < 10; ++i) d.forged[i] = {forged[i], 0, 0};
  d.forged[0].level = plan.sword;
  d.map = plan.map;
  d.playTime = plan.playTime;
  return d;
}

Bytes SlotFile(kt::test::SaveSlotDef& d) {
  const std::vector<kt::test::ClassDef> classes = ClassDefs();
  std::vector<std::array<int, 2>> bonus;
  for (size_t n = 1; n < classes.size(); ++n) bonus.push_back({classes[n].bonus[0], classes[n].bonus[1]});
  kt::test::DeriveSaveHeader(&d, bonus);
  return kt::test::SaveSlotFile(d);
}

Bytes SaveOf(const SlotPlan& plan) {
  kt::test::SaveSlotDef d = PlannedSave(plan);
  return SlotFile(d);
}

// The arts the third member of the sample's slot has learned by grant, one of each kind of
// cut-in: a strike on one monster, a volley on an area and the gathering light round it.
constexpr int kThirdMemberArts[] = {100, 97, 111};

// "tpdata00.kts": a game saved on field map 1 at the leader's start (44, 38), in chapter 1 at
// progress 4 after 1:23:45 of play: characters 0-2 at level 5, character 2 with its arts;
// herbs, antidotes, mana water, a dagger, a mail and ores in the bag; 2,500 gold, 10,000 in the
// bank, 120 coins.
Bytes SampleSave() {
  kt::test::SaveSlotDef d = PlannedSave({3, 5, 1, 44, 38, 0, 1, 4, ((1 * 60 + 23) * 60 + 45) * 1000,
                                         {{1, 8}, {7, 3}, {5, 2}, {240, 1}, {21, 1}, {32, 4}}, 2500, 10000, 120});
  for (int t : kThirdMemberArts) d.techLearn[2][static_cast<size_t>(t)].flags |= 0x80;
  return SlotFile(d);
}

// "tpdata02.kts": the town, a game saved on the street at the arrival from the yard, facing the
// counters, in chapter 2 after 4:05:06 of play: characters 0-3 at level 12, the first three
// walking, character 0 with its class slots 0 and 1 mastered; herbs, mana water, an ore, the
// prize medal (one only), the smithy's plan and the forged sword at +29 in the bag; the lodging
// at level 1; 150,000 gold, 20,000 in the bank, 300 coins.
Bytes TownSave() {
  return SaveOf({4, 12, kStreetMap, 48, 50, 4, 2, 1, ((4 * 60 + 5) * 60 + 6) * 1000,
                 {{1, 3}, {5, 1}, {32, 2}, {456, 1}, {461, 1}, {199, 1}}, 150000, 20000, 300, 29, true});
}

// "tpdata01.kts", the menus' slot: characters 0-4 at level 5 on field map 63 at the arrival
// (64, 48) after its story and pan, 0-2 walking and 3-4 in reserve. The leader is wounded and
// poisoned (a map's load cures that), character 3 possessed (which the load keeps), character 4
// knocked out; every member has learned the heal and the revival (spells 18 and 21) beside
// technique 62, which the second member's spear allows. The bag: every usable item 1-19, then
// out of order both stat seeds, the spell and technique books, the pass, a mushroom and a forged
// sword, then gear.
// For the character pages: the leader's six element values filling the bar almost to its end,
// class slots at class levels 0 (blank), 1 and 9, experience three short of the next level.
void SetPageLeader(kt::test::SaveRecordDef& leader, int level) {
  leader.elements = {8000, 3000, 6000, 4000, 2000, 6500, leader.elements[6]};
  leader.classSlots[0].classExp = 0;
  leader.classSlots[0].classLevel = 0;
  leader.classSlots[5].classLevel = 9;
  leader.stats.exp = kt::BuildExpTable(level, kt::ExpFactors[0]) - 3;
}

Bytes MenusSave() {
  SlotPlan plan = {5, 5, 63, 64, 48, 0, 1, 4, ((1 * 60 + 23) * 60 + 45) * 1000, {}, 2500, 10000, 120};
  for (int id = 1; id <= 19; ++id) plan.bag.push_back({id, 1 + id % 5});
  for (int id : {199, 31, 29, 28, 27, 26, 25}) plan.bag.push_back({id, 1});  // for the sort
  // Gear for the equipment page: two swords of the leader's type, the steel sword of another of
  // her variants, armour and a shield (the round one not for her) and a bracelet.
  for (int id : {171, 175, kSteelSword, 371, 401, 432}) plan.bag.push_back({id, 1});
  kt::test::SaveSlotDef d = PlannedSave(plan);
  kt::test::SaveRecordDef& leader = d.records[0];
  leader.stats.hp = leader.stats.maxHp / 3;
  leader.statusWords[3] |= 1u << 23;  // poison (200)
  d.records[3].statusWords[4] |= 1u << 15;  // possessed (207), which a map's load leaves
  kt::test::SaveRecordDef& out = d.records[4];
  out.stats.hp = 0;
  out.action = 29;                  // down
  out.statusWords[4] |= 1u << 16;  // knocked out (208)
  for (int c = 0; c < 5; ++c)
    for (int spell : {18, 21}) d.magicLearn[c][spell].flags |= 0x80;
  SetPageLeader(leader, plan.level);
  d.scenarioVars[130] = 1;
  return SlotFile(d);
}

// The story's stages as its road leaves them. Chapter 1: the leader alone at level 1, after the
// arrival's story, the villager's first answer and the gold chest; the shops sell her the herb
// and the mace she wears, the wooden sword going into the bag. Chapter 2: out of the dungeon's
// lower exit with characters 1 and 2 (who join on the way down) at level 2, 0 and 1 walking and
// 2 in reserve, HP and SP spent on the floors, the herb used and found again.
constexpr int kRoadHerb = 1, kRoadMace = 260;
constexpr int kRoadHpShare[3] = {20, 30, 90};  // percent of each member's full HP in chapter 2

struct RoadStage {
  uint32_t map;
  int x, y, direction;
  uint32_t chapter;
  bool shopped;  // the herb and the mace bought
  uint32_t playTime, gold, coins;
};

Bytes RoadSave(const RoadStage& stage) {
  const bool second = stage.chapter == 2;
  std::vector<kt::test::SaveSlotDef::StackDef> bag;
  if (stage.shopped) bag = {{kRoadHerb, 1}, {kWoodenSword, 1}};
  if (stage.shopped && second) std::swap(bag[0], bag[1]);  // the herb used, then found in a chest
  const SlotPlan plan = {second ? 3 : 1, second ? 2 : 1, stage.map, stage.x, stage.y, stage.direction,
                         stage.chapter, 0, stage.playTime, bag, stage.gold, 0, stage.coins};
  kt::test::SaveSlotDef d = PlannedSave(plan);
  const auto magic = MagicLearnRows(), techs = TechLearnRows();
  for (int c = 0; c < 8; ++c) {
    d.magicLearn[c] = magic[c];
    d.techLearn[c] = techs[c];
  }
  for (int c = 0; c < plan.members; ++c) {
    kt::test::SaveRecordDef& r = d.records[c];
    for (auto& k : r.classSlots) k.classExp = 0;
    if (second) r.stats.hp = std::max(1, r.stats.hp * kRoadHpShare[c] / 100);
  }
  if (stage.shopped) d.records[0].equipment[0] = kRoadMace;
  if (second) {
    d.roster[2].fieldSlot = -1;
    d.records[2].fieldSlot = -1;
    d.records[2].x = d.records[2].y = d.records[2].direction = 0;
    d.party[2] = {};
  }
  d.chestFlags = {};
  d.chestFlags[91] = 1;  // the gold chest north of the arrival
  d.scenarioVars = {};
  d.scenarioVars[0] = stage.chapter;
  for (int v : {20, 80, 90, 130}) d.scenarioVars[v] = 1;  // the arrival's story, the villager, the pan
  return SlotFile(d);
}

// "tpdata04.kts" to "tpdata08.kts": before the shops (on the street below the item shop's counter,
// the weapon shop's beside it), on the way to the dungeon (map 1, where its script puts a loaded
// game, three steps north of the way down), back in the town in chapter 2 (map 63 at the lower
// exit's arrival), at the casino (below slot machine 0 with the coins just bought) and before the
// last event (in map 63's walled yard, a step west of its east end, after the slot game).
const RoadStage kRoadStages[5] = {
    {kStreetMap, 36, 50, 4, 1, false, 31000, 300, 0},
    {1, 44, 38, 0, 1, true, 52000, 15, 0},
    {63, kDungeonWayOut[0], kDungeonWayOut[1], 0, 2, true, 171000, 75, 0},
    {kStreetMap, 48, 36, 4, 2, true, 201000, 25, 5},
    {63, 54, 60, 6, 2, true, 224000, 25, 4},
};
constexpr int kFirstStageSlot = 4;

// Party animations: for characters 0-7, the base and action animations of every weapon variant
// their weapons select, and a pose.

constexpr int kAnimatedCharacters = 8;

uint32_t Le32(const Bytes& b, size_t at) {
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}
int16_t Le16(const Bytes& b, size_t at) { return static_cast<int16_t>(b.at(at) | b.at(at + 1) << 8); }

// The graphic variants character c walks in, read back from the tables as written: 0 (no weapon,
// or a weapon of no variant's type) and the variant of each weapon (types 6-18) it may hold.
std::vector<int> WeaponVariants(const Bytes& characters, const Bytes& items, int c) {
  constexpr size_t kCharRecord = 164, kWeaponTypes = 152, kItemRecord = 260;
  std::vector<int> variants = {0};
  const size_t character = 4 + kCharRecord * static_cast<size_t>(c);
  for (uint32_t id = 1; id < Le32(items, 0); ++id) {
    const size_t item = 4 + kItemRecord * id;
    const uint32_t type = Le32(items, item + 20), mask = Le32(items, item + 80);
    if (static_cast<int32_t>(Le32(items, item + 28)) == -1 || type < 6 || type > 18 || !(mask >> c & 1)) continue;
    for (int v = 0; v < 5; ++v)
      if (Le16(characters, character + kWeaponTypes + 2 * v) == static_cast<int>(type)) {
        if (std::find(variants.begin(), variants.end(), v) == variants.end()) variants.push_back(v);
        break;
      }
  }
  return variants;
}

// Character 0's variant 0 keeps the leader's sheet and animations above.
bool HasOwnSheet(int c, int v) { return c != 0 || v != 0; }



// 48 cells of 32 x 48 as the leader's: the figure in the character's hue holding the weapon of
// the variant, a blade whose colour and length the variant sets, with v + 1 marks over the head.
Canvas MemberSheet(int c, int v) {
  Canvas sheet = SpriteSheet(32, 48, 8, 6, 40 + 60 * c);
  for (int n = 0; n < 48; ++n) {
    const int x = 32 * (n % 8), y = 48 * (n / 8);
    sheet.Fill(x + 24, y + 12 + 2 * v, 3, 24 - 4 * v, Hue(130 + 45 * v));
    for (int m = 0; m <= v; ++m) sheet.Fill(x + 3 + 4 * m, y + 2, 2, 2, kWhite);
  }
  return sheet;
}

// A bow variant's action animation (weapon types 9, 10 and 18) has the eight directions of its
// projectile after the 24 poses.
std::vector<std::vector<kt::test::MsaCommandDef>> WithProjectiles(const Bytes& characters, int c, int v,
                                                                   std::vector<std::vector<kt::test::MsaCommandDef>> poses) {
  const int type = Le16(characters, 4 + 164 * static_cast<size_t>(c) + 152 + 2 * static_cast<size_t>(v));
  if (type == 9 || type == 10 || type == 18) poses = Join(poses, Run(8, 1, Play::Loop, 40));
  return poses;
}

// "face%02d%c.bmp": a picture of 208 x 212 whose centre is the point the window scales the face
// about, the portrait in its top-left 168 x 124 (the leader's face is also its face at the class
// change, which leaves it no more beside the statistics): a hue backdrop, shoulders and a head;
// the leader is face 0, the villager face 50.
Canvas Portrait(int hue, uint8_t hair) {
  Canvas face(168, 124);
  face.Gradient(0, 0, 168, 124, hue, hue + 30);
  face.Disc(84, 170, 76, Hue(hue + 120));
  face.Disc(84, 62, 38, 12);
  face.Fill(56, 22, 56, 20, hair);
  face.Disc(70, 62, 4, 1);
  face.Disc(98, 62, 4, 1);
  face.Fill(76, 84, 16, 3, Hue(0));
  face.Frame(0, 0, 168, 124, kWhite);
  Canvas c(208, 212);
  for (int y = 0; y < face.height; ++y)
    for (int x = 0; x < face.width; ++x) c.Set(x, y, face.pixels[static_cast<size_t>(y) * face.width + x]);
  return c;
}

}  // namespace

std::vector<int> WalkingVariants(int c) { return WeaponVariants(CharacterTable(), ItemTable(), c); }

std::string MemberSheetName(int c, int v) {
  char name[16];
  std::snprintf(name, sizeof name, HasOwnSheet(c, v) ? "chr%02d%d_i.bmp" : "char%02d_i.bmp", c, v);
  return name;
}

void AddPartyAnimations(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  const Bytes characters = CharacterTable(), items = ItemTable();
  for (int c = 0; c < kAnimatedCharacters; ++c) {
    for (int v : WeaponVariants(characters, items, c)) {
      if (!HasOwnSheet(c, v)) continue;
      const std::string image = MemberSheetName(c, v);
      const CellSheet sheet = {image.c_str(), 32, 48, 8, 6};
      char name[16];
      // Standing and walking by direction, then hurt and down; the action's 24: d, d + 8, d + 16.
      std::snprintf(name, sizeof name, "char%02d%d0.msa", c, v);
      pack.AddEntry(name, Animation(sheet, Join(Run(16, 2, Play::Loop), HurtPoses())));
      std::snprintf(name, sizeof name, "char%02d%d1.msa", c, v);
      pack.AddEntry(name, Animation(sheet, WithHitTags(WithProjectiles(characters, c, v, Run(24, 2, Play::Once)))));
      pack.AddEntry(image, MemberSheet(c, v).Bmp(palette));
    }
    // The pose: twelve parts, the first four cells of the first three rows.
    const std::string image = MemberSheetName(c, 0);
    char name[16];
    std::snprintf(name, sizeof name, "char%02d09.msa", c);
    pack.AddEntry(name, Animation(CellSheet{image.c_str(), 32, 48, 4, 3}, Run(3, 4, Play::Loop)));
  }
}

void AddFaces(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  pack.AddEntry("face000.bmp", Portrait(150, Hue(20)).Bmp(palette));
  pack.AddEntry("face500.bmp", Portrait(60, Hue(200)).Bmp(palette));
}

// The picture scene's two full-screen pictures, 640 x 480: a sky over hills and the same at dusk.
void AddVisualPictures(kt::test::PackWriter& pack, const std::vector<Rgb>& palette) {
  for (int n = 1; n <= 2; ++n) {
    Canvas c(640, 480);
    c.Gradient(0, 0, 640, 300, n == 1 ? 150 : 10, n == 1 ? 170 : 40);
    c.Fill(0, 300, 640, 180, Hue(n == 1 ? 80 : 60));
    for (int k = 0; k < 5; ++k) c.Disc(64 + 128 * k, 320, 60 + 10 * (k % 2), Hue(n == 1 ? 90 : 70));
    c.Disc(n == 1 ? 480 : 160, 120, 40, n == 1 ? kWhite : Hue(20));
    c.Frame(0, 0, 640, 480, kWhite);
    char name[16];
    std::snprintf(name, sizeof name, "visu%02da.bmp", n);
    pack.AddEntry(name, c.Bmp(palette));
  }
}

bool WriteGameTables() {
  bool ok = MakeFolder(g_root + "/DAT");
  ok = ok && WriteFile("DAT/Char.dat", CharacterTable());
  ok = ok && WriteFile("DAT/Class.dat", ClassTable());
  ok = ok && WriteFile("DAT/ClssChng.dat", ClassSlotTable());
  ok = ok && WriteFile("DAT/MgcLarn.dat", MagicLearnTable());
  ok = ok && WriteFile("DAT/TechLarn.dat", TechLearnTable());
  ok = ok && WriteFile("DAT/item.dat", ItemTable());
  return ok;
}

// A slot already in the folder is the player's: it is kept, whatever the case of its name.
static bool WriteSlot(const std::string& slot, const Bytes& data) {
  std::error_code error;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(g_root, error)) {
    std::string name = e.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != slot) continue;
    std::printf("make_sample_data: %s kept: a save slot is never replaced\n", e.path().filename().c_str());
    return true;
  }
  return WriteFile(slot, data);
}

bool WriteSampleSlots() {
  bool ok = WriteSlot("tpdata00.kts", SampleSave()) && WriteSlot("tpdata01.kts", MenusSave()) &&
            WriteSlot("tpdata02.kts", TownSave());
  for (int n = 0; n < 5 && ok; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "tpdata%02d.kts", kFirstStageSlot + n);
    ok = WriteSlot(name, RoadSave(kRoadStages[n]));
  }
  return ok;
}

}  // namespace kt::sample
