#include "game/characters.h"

#include <cstring>
#include <vector>

#include "engine/anime.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/experience.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "platform/system.h"

namespace kt {

CharacterRecord CharacterTable[kCharacterCount];
CharInitRecord CharInitTable[kPlayableCount];
ClassRecord ClassTable[kClassCount];
ClassSlotRecord ClassSlotTable[kPlayableCount];
TechRecord TechTable[kMaxTechRecords];
uint32_t TechCount = 0;
LearnEntry MagicLearnTable[kPlayableCount][kSpellLearnCount];
LearnEntry TechLearnTable[kPlayableCount][kTechLearnCount];
uint32_t ExpTable[kPlayableCount][kExpLevels];
const int ExpFactors[kPlayableCount] = {80, 75, 60, 100, 95, 85, 70, 65};
const char* const CharacterTableFiles[kCharacterTableFiles] = {"DAT\\Char.dat",   "DAT\\Class.dat",   "DAT\\ClssChng.dat",
                                                               "DAT\\Tech.dat",   "DAT\\MgcLarn.dat", "DAT\\TechLarn.dat"};

namespace {

constexpr ClassRecord kZeroClass = {};

// A file of a u32 count n and n units of unit bytes, up to capacity units: *body points at the
// units behind the count. A count above the capacity, or a file shorter than its count, is
// refused with a report, as is a missing or empty file (size 0).
bool ReadCounted(const char* file, const uint8_t* bytes, uint32_t size, size_t unit, uint32_t capacity,
                 const uint8_t** body, uint32_t* n) {
  if (size == 0) {
    ErrorPrint("%s: 파일이 없거나 비어 있습니다\n", file);
    return false;
  }
  if (size < 4) {
    ErrorPrint("%s: 파일이 너무 짧습니다 (%u)\n", file, static_cast<unsigned>(size));
    return false;
  }
  *n = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  if (*n > capacity) {
    ErrorPrint("%s: 수 %u가 표의 %u를 넘습니다\n", file, *n, capacity);
    return false;
  }
  if (size < 4 + unit * *n) {
    ErrorPrint("%s: 수 %u에 비해 파일이 짧습니다\n", file, *n);
    return false;
  }
  *body = bytes + 4;
  return true;
}

// Records of size bytes into table (capacity records), which is zeroed first and stays zero when
// the file is refused. Answers 1 when the file was read; the count read goes to *count.
int ReadRecords(const char* file, const uint8_t* bytes, uint32_t fileSize, void* table, size_t size,
                uint32_t capacity, uint32_t* count) {
  std::memset(table, 0, size * capacity);
  const uint8_t* body = nullptr;
  uint32_t n = 0;
  const bool read = ReadCounted(file, bytes, fileSize, size, capacity, &body, &n);
  if (read && n > 0) std::memcpy(table, body, size * n);
  if (count) *count = read ? n : 0;
  return read ? 1 : 0;
}

// A learning file: a count N, then eight blocks of N entries, block c the start of row c.
int ReadLearnTable(const char* file, const uint8_t* bytes, uint32_t size, LearnEntry* rows, uint32_t rowLength) {
  std::memset(rows, 0, sizeof(LearnEntry) * rowLength * kPlayableCount);
  const uint8_t* body = nullptr;
  uint32_t n = 0;
  if (!ReadCounted(file, bytes, size, sizeof(LearnEntry) * kPlayableCount, rowLength, &body, &n)) return 0;
  const size_t block = sizeof(LearnEntry) * n;
  if (block == 0) return 1;
  for (int c = 0; c < kPlayableCount; ++c) std::memcpy(rows + c * rowLength, body + block * c, block);
  return 1;
}

// The longest of each table file that is read: its count and a full table.
constexpr uint32_t kTableFileBytes[kCharacterTableFiles] = {
    4 + sizeof(CharInitRecord) * kPlayableCount,
    4 + sizeof(ClassRecord) * kClassCount,
    4 + sizeof(ClassSlotRecord) * kPlayableCount,
    4 + sizeof(TechRecord) * kMaxTechRecords,
    4 + sizeof(LearnEntry) * kPlayableCount * kSpellLearnCount,
    4 + sizeof(LearnEntry) * kPlayableCount * kTechLearnCount};

int16_t CapStat(int v) {
  if (v > kStatCap) return kStatCap;
  return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v);
}

}  // namespace

const ClassRecord& ClassOfNumber(int classNumber) {
  if (classNumber < 0 || classNumber >= kClassCount) return kZeroClass;
  return ClassTable[classNumber];
}

CharacterRecord* FindCharacter(int character) {
  if (character < 0 || character >= kCharacterCount) return nullptr;
  return &CharacterTable[character];
}

namespace {

// The k-th term of a level's step: the step of level n is the sum of its first n terms.
int64_t ExpTerm(int64_t k, int f) {
  const int64_t a = ((k * (100 - f)) / 2 + (k * k * f) / 40) / 2;
  return k == 1 ? a + f / 10 : a;
}

}  // namespace

uint32_t ExpStep(int n, int f) {
  int64_t step = 0;
  for (int64_t k = 1; k <= n; ++k) step += ExpTerm(k, f);
  return static_cast<uint32_t>(step);
}

uint32_t BuildExpTable(int level, int f) {
  uint32_t total = 0;
  for (int n = 1; n <= level; ++n) total += ExpStep(n, f);
  return total;
}

namespace {

// The table files as read: each up to its longest, a missing one of size 0.
struct TableFiles {
  std::vector<uint8_t> bytes[kCharacterTableFiles];
  const uint8_t* data[kCharacterTableFiles];
  uint32_t sizes[kCharacterTableFiles];
  TableFiles() {
    for (int i = 0; i < kCharacterTableFiles; ++i) {
      bytes[i].resize(kTableFileBytes[i]);
      sizes[i] = ReadWholeFile(CharacterTableFiles[i], bytes[i].data(), 0, kTableFileBytes[i]);
      data[i] = bytes[i].data();
    }
  }
};

// A range or an area past what the view can use is taken as the widest it can: the choice's
// marks and gatherers visit a square of that side.
void BoundTechRecords(const char* file) {
  for (uint32_t n = 0; n < TechCount; ++n) {
    TechRecord& t = TechTable[n];
    if (t.range > kMaxTechSteps) {
      ErrorPrint("%s: technique %u: range %d, taken as %d\n", file, static_cast<unsigned>(n), t.range, kMaxTechSteps);
      t.range = kMaxTechSteps;
    }
    if (t.area > kMaxTechSteps) {
      ErrorPrint("%s: technique %u: area %d, taken as %d\n", file, static_cast<unsigned>(n), t.area, kMaxTechSteps);
      t.area = kMaxTechSteps;
    }
  }
}

int LoadTablesFromMemory(const uint8_t* const files[kCharacterTableFiles], const uint32_t sizes[kCharacterTableFiles]) {
  const char* const* name = CharacterTableFiles;
  int read = 0;
  read |= ReadRecords(name[0], files[0], sizes[0], CharInitTable, sizeof(CharInitRecord), kPlayableCount, nullptr);
  read |= ReadRecords(name[1], files[1], sizes[1], ClassTable, sizeof(ClassRecord), kClassCount, nullptr);
  read |= ReadRecords(name[2], files[2], sizes[2], ClassSlotTable, sizeof(ClassSlotRecord), kPlayableCount, nullptr);
  read |= ReadRecords(name[3], files[3], sizes[3], TechTable, sizeof(TechRecord), kMaxTechRecords, &TechCount);
  BoundTechRecords(name[3]);
  read |= ReadLearnTable(name[4], files[4], sizes[4], &MagicLearnTable[0][0], kSpellLearnCount);
  read |= ReadLearnTable(name[5], files[5], sizes[5], &TechLearnTable[0][0], kTechLearnCount);
  return read;
}

}  // namespace

int LoadCharacterTables() {
  const TableFiles files;
  return LoadTablesFromMemory(files.data, files.sizes);
}

void LoadCharacterData() {
  const TableFiles files;
  LoadCharacterDataFromMemory(files.data, files.sizes);
}

void LoadCharacterDataFromMemory(const uint8_t* const files[kCharacterTableFiles],
                                 const uint32_t sizes[kCharacterTableFiles]) {
  ClearParty();
  for (CharacterRecord& r : CharacterTable) {
    r.present = 0;
    r.fieldSlot = -1;
    r.stats.exp = 0;
    r.stats.gold = 0;
    r.stats.word36 = 0;
  }
  // BuildExpTable of every level, by running sums of the steps and of their terms.
  for (int c = 0; c < kPlayableCount; ++c) {
    ExpTable[c][0] = 0;
    int64_t step = 0;
    for (int level = 1; level < kExpLevels; ++level) {
      step += ExpTerm(level, ExpFactors[c]);
      ExpTable[c][level] = ExpTable[c][level - 1] + static_cast<uint32_t>(step);
    }
  }
  ClearShadowTables();
  LoadTablesFromMemory(files, sizes);
  SPR_LoadMsa("grpdata.pac", "bs.msa", kStatusIconSlot, kStatusIconGraphic);
}

void AddCharacter(int c, int level) {
  if (c < 0 || c >= kPlayableCount) {
    ErrorPrint("AddCharacter: 캐릭터 번호 %d는 범위 밖입니다\n", c);
    return;
  }
  if (level != -1) level = Clamp(level, 1, kMaxLevel);

  int slot = 0;
  while (slot < kRosterSlots && Roster[slot].used) ++slot;
  if (slot == kRosterSlots) return;
  Roster[slot] = {1, static_cast<uint32_t>(c), -1};

  CharacterRecord& r = CharacterTable[c];
  r.present = 1;
  r.fieldSlot = -1;
  r.action = 0;
  r.unitData = 0;
  r.hitReaction = 0;
  r.footWidth = r.footHeight = 0;
  r.offsetX = r.offsetY = 0;
  if (level == -1) return;

  const CharInitRecord& init = CharInitTable[c];
  std::memset(r.name, 0, sizeof r.name);
  std::memcpy(r.name, init.name, strnlen(init.name, sizeof r.name - 1));
  r.classId = static_cast<uint8_t>(init.classNumber - 1);
  r.specialWeapon = init.specialWeapon;
  r.stats = init.base;
  r.stats.level = static_cast<uint8_t>(level);

  const int16_t* C = ClassOfNumber(init.classNumber).values;
  const StatBlock& G = init.growth;
  int16_t* const fields[5] = {&r.stats.maxHp, &r.stats.maxSp, &r.stats.strength, &r.stats.durability,
                              &r.stats.magic};
  const int growth[5] = {G.maxHp, G.maxSp, G.strength, G.durability, G.magic};
  int v[5];
  for (int i = 0; i < 5; ++i) v[i] = *fields[i] + C[kClassGrowthHp + i];
  for (int step = 1; step < level; ++step)
    for (int i = 0; i < 5; ++i) v[i] += growth[i] + C[kClassGrowthHp + i] - 1 + platform::Random() % 3;
  for (int i = 0; i < 5; ++i) *fields[i] = CapStat(v[i]);

  r.stats.hp = static_cast<int16_t>(GetMaxHP(c));
  r.stats.sp = static_cast<int16_t>(GetMaxMP(c));
  r.stats.exp = level == 1 ? 0 : ExpTable[c][level - 1];

  std::memcpy(r.equipment, init.equipment, sizeof r.equipment);
  for (int k = 0; k < kClassSlotCount; ++k) {
    r.classSlots[k] = init.classSlots[k];
    r.classSlots[k].classNumber = ClassSlotTable[c].classNumbers[k];
    r.classSlots[k].classExp = 0;
  }
  for (int e = 0; e < 7; ++e) r.elements[e] = static_cast<int16_t>(e < 6 ? init.elements[e] * 100 : init.elements[e]);

  LearnClassSpells(c);
  LearnClassTechs(c);
}

}  // namespace kt
