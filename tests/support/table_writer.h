// Data tables of "DAT" for fixtures: a u32 record count, then fixed-size little-endian records
// written field by field at their offsets; with builders for the six character files.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pack_writer.h"

namespace kt::test {

// One fixed-size record, zero-filled, written by field offset.
struct TableRecord {
  Bytes bytes;
  explicit TableRecord(size_t size) : bytes(size, 0) {}
  TableRecord& U8(size_t at, uint32_t v);
  TableRecord& I16(size_t at, int v);
  TableRecord& I32(size_t at, int64_t v);
  // KS X 1001 text, cut to leave its terminating zero inside the field.
  TableRecord& Text(size_t at, const char* text, size_t field);
  // The bytes of text as they are, up to field bytes, with no terminator added.
  TableRecord& RawText(size_t at, const char* text, size_t field);
};

// The count (the number of records, or countField when not negative), then the records.
Bytes MakeTable(const std::vector<TableRecord>& records, int64_t countField = -1);

// A 40-byte StatBlock.
struct StatDef {
  int level = 0;
  int64_t exp = 0, gold = 0;
  int hp = 0, maxHp = 0, sp = 0, maxSp = 0;
  int attackBonus = 0, defenceBonus = 0, magicBonus = 0;
  int strength = 0, durability = 0, magic = 0;
  int tension = 0;
};
void PutStats(TableRecord& r, size_t at, const StatDef& s);

// "DAT\Char.dat": 164-byte records.
struct CharDef {
  std::string name;  // KS X 1001; more than 17 bytes leaves the field without a terminator
  int classNumber = 0;
  int specialWeapon = 0;
  StatDef base;    // level 1
  StatDef growth;  // per level: maxHp, maxSp, strength, durability, magic
  std::array<int, 7> elements = {};
  std::array<int, 4> equipment = {-1, -1, -1, -1};
  struct Slot {
    int classNumber = 0, classLevel = 0, classExp = 0;
  };
  std::array<Slot, 6> classSlots = {};
  std::array<int, 5> weaponTypes = {};
};
constexpr size_t kCharRecordBytes = 164;
TableRecord CharRecord(const CharDef& c);
Bytes CharFile(const std::vector<CharDef>& characters, int64_t countField = -1);

// "DAT\Class.dat": 38-byte records of 19 i16; record k is class number k.
struct ClassDef {
  std::array<int, 5> growth = {};  // per level: max HP, max SP, strength, durability, magic
  std::array<int, 5> bonus = {};   // percentages on the same
};
constexpr size_t kClassRecordBytes = 38;
Bytes ClassFile(const std::vector<ClassDef>& classes, int64_t countField = -1);

// "DAT\ClssChng.dat": the class numbers of each character's six class slots.
constexpr size_t kClassSlotRecordBytes = 12;
Bytes ClassSlotFile(const std::vector<std::array<int, 6>>& characters, int64_t countField = -1);

// "DAT\Tech.dat": 202-byte technique records.
struct TechDef {
  std::string name;
  int spCost = 0, style = 0, kind = 1, subKind = 0;
  int range = 1, area = 1, weaponKinds = 0x7FFF;
  int element = 0, special = 0;
  int actorAnime = 0, targetAnime = 0;
  std::string description;
};
constexpr size_t kTechRecordBytes = 202;
Bytes TechFile(const std::vector<TechDef>& techniques, int64_t countField = -1);

// "DAT\MgcLarn.dat" and "DAT\TechLarn.dat": a u32 count N, then eight blocks of N entries
// {flags, class number, class level}; a character's row shorter than N is padded with zeros.
struct LearnDef {
  int flags = 0, classNumber = 0, classLevel = 0;
};
Bytes LearnFile(const std::vector<std::vector<LearnDef>>& rows, uint32_t entries);

// "DAT\Magic.dat": 168-byte spell records; a name of 18 bytes or more is kept raw, without a
// terminator.
struct MagicDef {
  std::string name;
  int spCost = 0, attributeChange = 0, spellClass = 1, targetType = 1;
  std::string description;
};
constexpr size_t kMagicRecordBytes = 168;
Bytes MagicFile(const std::vector<MagicDef>& spells, int64_t countField = -1);

// "DAT\MgcAttr.dat": 16-byte rows of six affinity deltas.
constexpr size_t kMgcAttrRecordBytes = 16;
Bytes MgcAttrFile(const std::vector<std::array<int, 6>>& rows, int64_t countField = -1);

}  // namespace kt::test
