// Character data files and the character records: the six tables of "DAT" that describe the
// playable characters, their classes and what they learn; the 72 character records; the
// experience table; and AddCharacter, which builds a playable character at a level.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "techniques/party_tech.h"

namespace kt {

static_assert(std::endian::native == std::endian::little, "the records are read as they lie in the files");

constexpr int kCharacterCount = 72;  // 0-7 playable, 8-71 the units of the event map
constexpr int kPlayableCount = 8;
constexpr int kClassCount = 25;
constexpr int kSpellLearnCount = 48;
constexpr int kTechLearnCount = 128;
constexpr int kClassSlotCount = 6;
constexpr int kExpLevels = 99;
constexpr int kMaxLevel = 99;
constexpr int kStatCap = 999;
constexpr int kTensionMax = 200;

// Action states of a character record.
constexpr int kActionHurt = 26;
constexpr int kActionDying = 28;
constexpr int kActionDown = 29;

// Level, experience, HP/SP and statistics; begins every character record and sits in every
// monster record.
struct StatBlock {
  uint8_t level;  // 1-99
  uint8_t reserved1[3];
  uint32_t exp;   // total
  uint32_t gold;  // used by monsters
  int16_t hp;
  int16_t maxHp;  // base, before the class bonus
  int16_t sp;
  int16_t maxSp;  // base
  int16_t attackBonus;
  int16_t defenceBonus;
  int16_t magicBonus;
  int16_t strength;
  int16_t durability;
  int16_t magic;
  uint8_t reserved32[2];
  uint8_t tension;  // 0-200
  uint8_t reserved35;
  uint16_t word36;  // cleared when the character data are loaded
  uint8_t reserved38[2];
};
static_assert(sizeof(StatBlock) == 40);
static_assert(offsetof(StatBlock, exp) == 4 && offsetof(StatBlock, hp) == 12);
static_assert(offsetof(StatBlock, maxSp) == 18 && offsetof(StatBlock, strength) == 26);
static_assert(offsetof(StatBlock, magic) == 30 && offsetof(StatBlock, tension) == 34);
static_assert(offsetof(StatBlock, word36) == 36);

// Six status words and sixteen status bytes; the same in character and monster records.
struct StatusBlock {
  uint32_t words[6];
  uint8_t bytes[16];
};
static_assert(sizeof(StatusBlock) == 40);

struct ClassSlot {
  uint8_t classNumber;  // class id + 1
  uint8_t classLevel;   // 0-9
  uint16_t classExp;    // 0-999
};
static_assert(sizeof(ClassSlot) == 4);

constexpr int kWeaponSlot = 0;
constexpr int kArmourSlot = 1;
constexpr int kAccessorySlot = 2;
constexpr int kTalismanSlot = 3;  // holds a spell index + 1, not an item; 0 or below none

struct CharacterRecord {
  StatBlock stats;
  StatusBlock status;
  uint8_t reserved80[1008];
  int16_t equipment[4];  // weapon, armour, accessory: item ids, -1 none; then the talisman
  int16_t elements[7];   // element values x 100 (the first six used)
  uint16_t present;      // 1 once built
  int16_t fieldSlot;     // 0-2 in the walking party, -1 none
  int16_t fieldUnit;
  int16_t animeSlot;
  int16_t x, y;  // map cell
  int16_t z;     // pixels
  int16_t direction;
  int16_t action;  // 26 hurt, 28 dying, 29 down; below 28 the character stands
  int16_t footWidth, footHeight;
  int16_t offsetX, offsetY;
  uint32_t unitData;
  uint32_t hitReaction;
  char name[17];  // at most 16 bytes of text
  uint8_t classId;  // class number - 1
  uint8_t specialWeapon;
  uint8_t reserved1163[5];
  ClassSlot classSlots[kClassSlotCount];
  uint8_t reserved1192[24];
};
static_assert(sizeof(CharacterRecord) == 1216);
static_assert(offsetof(CharacterRecord, status) == 40);
static_assert(offsetof(CharacterRecord, equipment) == 1088);
static_assert(offsetof(CharacterRecord, elements) == 1096);
static_assert(offsetof(CharacterRecord, present) == 1110);
static_assert(offsetof(CharacterRecord, fieldSlot) == 1112);
static_assert(offsetof(CharacterRecord, fieldUnit) == 1114);
static_assert(offsetof(CharacterRecord, animeSlot) == 1116);
static_assert(offsetof(CharacterRecord, x) == 1118 && offsetof(CharacterRecord, z) == 1122);
static_assert(offsetof(CharacterRecord, direction) == 1124 && offsetof(CharacterRecord, action) == 1126);
static_assert(offsetof(CharacterRecord, footWidth) == 1128 && offsetof(CharacterRecord, offsetX) == 1132);
static_assert(offsetof(CharacterRecord, unitData) == 1136 && offsetof(CharacterRecord, hitReaction) == 1140);
static_assert(offsetof(CharacterRecord, name) == 1144);
static_assert(offsetof(CharacterRecord, classId) == 1161 && offsetof(CharacterRecord, specialWeapon) == 1162);
static_assert(offsetof(CharacterRecord, classSlots) == 1168);

// "DAT\Char.dat": record n describes playable character n.
struct CharInitRecord {
  char name[18];
  int16_t classNumber;  // of the starting class
  uint8_t specialWeapon;
  uint8_t unread21[3];
  StatBlock base;  // level 1
  int16_t elements[7];
  uint8_t unread78[2];
  StatBlock growth;  // per level: max HP, max SP, strength, durability, magic power
  int16_t equipment[4];
  ClassSlot classSlots[kClassSlotCount];
  int16_t weaponTypes[5];  // weapon type of each graphic variant
  uint8_t unread162[2];
};
static_assert(sizeof(CharInitRecord) == 164);
static_assert(offsetof(CharInitRecord, classNumber) == 18 && offsetof(CharInitRecord, specialWeapon) == 20);
static_assert(offsetof(CharInitRecord, base) == 24 && offsetof(CharInitRecord, elements) == 64);
static_assert(offsetof(CharInitRecord, growth) == 80 && offsetof(CharInitRecord, equipment) == 120);
static_assert(offsetof(CharInitRecord, classSlots) == 128 && offsetof(CharInitRecord, weaponTypes) == 152);

// "DAT\Class.dat": record k is class number k.
constexpr int kClassGrowthHp = 9;  // 9-13 growth per level: max HP, max SP, strength, durability, magic
constexpr int kClassBonusHp = 14;  // 14-18 percentages: max HP, max SP, strength, durability, magic
struct ClassRecord {
  int16_t values[19];
};
static_assert(sizeof(ClassRecord) == 38);

// "DAT\ClssChng.dat": the class numbers of a character's six class slots.
struct ClassSlotRecord {
  uint8_t classNumbers[kClassSlotCount];
  uint8_t unread[6];
};
static_assert(sizeof(ClassSlotRecord) == 12);

// An entry of the learning tables; entry i of a row is spell or technique i.
constexpr uint8_t kLearnable = 0x01;
constexpr uint8_t kLearnByGrant = 0x02;  // only by an explicit grant, never by class level
constexpr uint8_t kLearned = 0x80;
struct LearnEntry {
  uint8_t flags;
  uint8_t classNumber;
  uint8_t classLevel;  // learned once that class's slot has a class level above this
};
static_assert(sizeof(LearnEntry) == 3);

extern CharacterRecord CharacterTable[kCharacterCount];
extern CharInitRecord CharInitTable[kPlayableCount];
extern ClassRecord ClassTable[kClassCount];
extern ClassSlotRecord ClassSlotTable[kPlayableCount];
extern TechRecord TechTable[kMaxTechRecords];
extern uint32_t TechCount;
extern LearnEntry MagicLearnTable[kPlayableCount][kSpellLearnCount];
extern LearnEntry TechLearnTable[kPlayableCount][kTechLearnCount];
extern uint32_t ExpTable[kPlayableCount][kExpLevels];
extern const int ExpFactors[kPlayableCount];

// The table files LoadCharacterTables reads, in its order.
constexpr int kCharacterTableFiles = 6;
extern const char* const CharacterTableFiles[kCharacterTableFiles];

void LoadCharacterData();
int LoadCharacterTables();
// LoadCharacterData with the table files' bytes in memory (a size of 0: the file is missing).
void LoadCharacterDataFromMemory(const uint8_t* const files[kCharacterTableFiles],
                                 const uint32_t sizes[kCharacterTableFiles]);
uint32_t ExpStep(int n, int f);
uint32_t BuildExpTable(int level, int f);
void AddCharacter(int character, int level);

// The class record of a class number; a number outside the table reads as the zero record.
const ClassRecord& ClassOfNumber(int classNumber);
// The record of a character index, or null outside the table.
CharacterRecord* FindCharacter(int character);

}  // namespace kt
