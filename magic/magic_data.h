// The spell and attribute-change tables of "DAT", their accessors, the element affinities and
// the magic damage formula.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kt {

// One spell of "DAT\Magic.dat"; its index selects the effect routine.
struct MagicRecord {
  char name[18];
  int16_t spCost;
  uint8_t attributeChange;  // 1-based row of "DAT\MgcAttr.dat"
  uint8_t unused15[3];
  int32_t spellClass;  // 1 attack, 2 recovery and support, 3 other
  int32_t targetType;  // 1-8
  uint8_t unused20[5];
  char description[131];
};
static_assert(sizeof(MagicRecord) == 168);
static_assert(offsetof(MagicRecord, spCost) == 0x12 && offsetof(MagicRecord, attributeChange) == 0x14);
static_assert(offsetof(MagicRecord, spellClass) == 0x18 && offsetof(MagicRecord, targetType) == 0x1C);
static_assert(offsetof(MagicRecord, description) == 0x25);

// One row of "DAT\MgcAttr.dat": the affinity deltas of element groups 0-5.
struct MgcAttrRecord {
  int16_t unused0;
  int16_t deltas[6];
  int16_t unused0E;
};
static_assert(sizeof(MgcAttrRecord) == 16 && offsetof(MgcAttrRecord, deltas) == 2);

constexpr int kMagicTableSize = 64;
constexpr int kMgcAttrTableSize = 8;
constexpr int kElementGroupSpells = 18;  // spells 0-17: group = spell / 3
constexpr int kTechMagicFlag = 0x8000;   // a technique number in CalcMagicDamage

// The tables as read, and the number of records read into each.
extern MagicRecord MagicTable[kMagicTableSize];
extern MgcAttrRecord MgcAttrTable[kMgcAttrTableSize];
extern uint32_t MagicCount, MgcAttrCount;

int LoadMagicData();
int GetMagicCount();
// The record of a spell read from the file, or null.
const MagicRecord* GetMagicRecord(int spell);
// buffer of at least 18 bytes; an empty name for a spell outside the table.
void GetMagicName(int spell, char* buffer);
int GetMagicMpCost(int spell);
int CountLearnedSpells(int fieldSlot, int fieldOnly);
// side: 0 member on monster, 1 monster on member, 2 member on member, 3 monster on monster;
// party units are roster slots.
int CalcMagicDamage(int side, int caster, int spell, int target);
int CalcTechMagicDamage(int side, int caster, int spell, int target);
// who 0: roster slot, 1: monster index.
int GetElementAffinity(int who, int unit, int spell);
// The same without the status halving.
int GetRawElementAffinity(int who, int unit, int spell);
// row is 0-based; a character record index.
void ApplyMagicAttrChange(int character, int row);

}  // namespace kt
