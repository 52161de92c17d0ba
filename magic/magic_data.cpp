/*
 * Reads the spell and attribute-change tables into fixed arrays and answers questions about them,
 * from a spell's name and SP cost up to the damage it does. The accessors are bounded by the
 * counts read, so no spell is found until LoadMagicData has run. For affinity and damage, a roster
 * slot or monster index is first turned into a Unit, whose index must be tested for -1 before its
 * stats are read. CalcMagicDamage builds on the affinity functions and also gives SP back to some
 * targets, so it is more than a calculation.
 */
#include "magic/magic_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/magic_cast.h"
#include "platform/system.h"

namespace kt {

MagicRecord MagicTable[kMagicTableSize] = {};
MgcAttrRecord MgcAttrTable[kMgcAttrTableSize] = {};
uint32_t MagicCount = 0, MgcAttrCount = 0;

namespace {

constexpr int kStatusMagicPower = 4;
constexpr int kStatusSpReturn = 13;
constexpr int kStatusPartyHalved = 31;
constexpr int kStatusPartyElements = 32;
constexpr int kStatusHalved = 207;
constexpr int kStanceDoubled = 1 << 1;
constexpr int kStanceWarded = 1 << 2;
constexpr int kTechPowered = 112;
constexpr int kAffinityMax = 10000;
constexpr int kFieldMode = 4;

// The kind record's affinity byte of element group g: bytes 78, 79, 82, 81, 80, 83.
constexpr int kGroupAffinityByte[6] = {0, 1, 4, 3, 2, 5};

// A unit of a damage call: its record kind and index (character index or monster index).
struct Unit {
  int who = kWhoCharacter;
  int index = -1;
};

// The character of a used roster slot, -1 none.
int RosterCharacter(int rosterSlot) {
  if (rosterSlot < 0 || rosterSlot >= kRosterSlots || !Roster[rosterSlot].used) return -1;
  const int c = static_cast<int>(Roster[rosterSlot].character);
  const CharacterRecord* r = FindCharacter(c);
  return r && r->present ? c : -1;
}

// who 0 a roster slot, 1 a monster index, as a unit; index -1 when there is none.
Unit UnitOf(int who, int unit) {
  if (who == kWhoCharacter) return {kWhoCharacter, RosterCharacter(unit)};
  // Only the index range is tested for a monster, not whether it is active.
  return {kWhoMonster, unit >= 0 && unit < kMonsterCount ? unit : -1};
}

// Indexes the tables without a test, so u.index must be known to be 0 or more.
const StatBlock& Stats(const Unit& u) {
  return u.who == kWhoCharacter ? CharacterTable[u.index].stats : Monsters[u.index].stats;
}

int Status(const Unit& u, int id) { return GetStatus(u.who, u.index, id); }

int ItemResistance(int item) {
  if (item <= 0) return 0;
  ItemRecord r;
  GetItemData(item, &r);
  return r.magicResistance;
}

// The armour's and the accessory's magic resistance, held to 0..100 percent.
int MagicResistance(int character) {
  const CharacterRecord& c = CharacterTable[character];
  // Two items of 60 and 55 add up to 115 and count as 100, which leaves no damage in
  // CalcMagicDamage.
  const int s = ItemResistance(c.equipment[kArmourSlot]) + ItemResistance(c.equipment[kAccessorySlot]);
  return std::clamp(s, 0, 100);
}

}  // namespace

int LoadMagicData() {
  const int spells = ReadCountedTable("DAT\\Magic.dat", "the spells", MagicTable, sizeof(MagicRecord),
                                      kMagicTableSize, &MagicCount);
  const int rows = ReadCountedTable("DAT\\MgcAttr.dat", "the attribute changes", MgcAttrTable,
                                    sizeof(MgcAttrRecord), kMgcAttrTableSize, &MgcAttrCount);
  // Both reads are made before either result is looked at, so a nonzero result from the first does
  // not keep the second table from being read.
  return spells || rows ? 1 : 0;
}

int GetMagicCount() { return static_cast<int>(MagicCount); }

const MagicRecord* GetMagicRecord(int spell) {
  return spell >= 0 && spell < GetMagicCount() ? &MagicTable[spell] : nullptr;
}

void GetMagicName(int spell, char* buffer) {
  if (!buffer) return;
  buffer[0] = 0;
  const MagicRecord* r = GetMagicRecord(spell);
  if (!r) return;
  // A name may fill all 18 bytes with no terminator. At most 17 are copied, so the closing 0 still
  // fits an 18-byte buffer.
  const size_t n = strnlen(r->name, sizeof r->name - 1);
  std::memcpy(buffer, r->name, n);
  buffer[n] = 0;
}

int GetMagicMpCost(int spell) {
  const MagicRecord* r = GetMagicRecord(spell);
  return r ? r->spCost : 0;
}

int CountLearnedSpells(int fieldSlot, int fieldOnly) {
  // Slot -1 is taken as the first field slot; other negative slots are turned away below.
  if (fieldSlot == -1) fieldSlot = 0;
  if (fieldSlot < 0 || fieldSlot >= kFieldSlots || !FieldParty[fieldSlot].active) return 0;
  const uint32_t c = FieldParty[fieldSlot].character;
  if (c >= static_cast<uint32_t>(kPlayableCount)) return 0;
  // The restriction to class 2 needs both the caller's flag and the field mode; otherwise every
  // learned spell counts.
  const bool fieldClassOnly = fieldOnly && GetGameMode() == kFieldMode;
  const int n = std::min(GetMagicCount(), kSpellLearnCount);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (!(MagicLearnTable[c][i].flags & kLearned)) continue;
    if (fieldClassOnly && MagicTable[i].spellClass != 2) continue;
    ++count;
  }
  return count;
}

// Spells 0-17 form six groups of three. Spell 7 is in group 2, which for a monster is read from
// affinity[4]. A monster's byte is put on the members' scale in steps of 2000: byte 1 gives 0,
// byte 3 gives 4000.
int GetRawElementAffinity(int who, int unit, int spell) {
  const Unit u = UnitOf(who, unit);
  if (u.index < 0) return 0;
  const bool grouped = spell >= 0 && spell < kElementGroupSpells;
  if (u.who == kWhoCharacter) return grouped ? CharacterTable[u.index].elements[spell / 3] : 0;
  const MonsterData* d = GetMonsterKindData(u.index);
  const int b = grouped && d ? d->affinity[kGroupAffinityByte[spell / 3]] : 0;
  return (b - 1) * 2000;
}

int GetElementAffinity(int who, int unit, int spell) {
  const Unit u = UnitOf(who, unit);
  if (u.index < 0) return 0;
  int value = GetRawElementAffinity(who, unit, spell);
  // A negative affinity moves towards zero: -2000 becomes -1000.
  if (Status(u, kStatusHalved)) value >>= 1;
  return value;
}

int CalcMagicDamage(int side, int caster, int spell, int target) {
  if (side < 0 || side > 3) {
    ErrorPrint("magic damage of side %d\n", side);
    return 0;
  }
  const bool partyCaster = side == 0 || side == 2;
  const bool partyTarget = side == 1 || side == 2;
  const int casterWho = partyCaster ? kWhoCharacter : kWhoMonster;
  const int targetWho = partyTarget ? kWhoCharacter : kWhoMonster;
  const Unit c = UnitOf(casterWho, caster), t = UnitOf(targetWho, target);
  if (c.index < 0 || t.index < 0) {
    ErrorPrint("magic damage: caster %d or target %d of side %d is missing\n", caster, target, side);
    return 0;
  }
  const int element = spell & 0x7FFF;
  // 1-5: power and affinities.
  int p = Stats(c).magic;
  int ac = GetElementAffinity(casterWho, caster, element);
  int at = GetElementAffinity(targetWho, target, element);
  // Status 207 weakens its caster twice, here in the power and already in ac through
  // GetElementAffinity.
  if (Status(c, kStatusHalved)) p >>= 1;
  // The party-wide statuses are read from character 0, whoever casts or is hit.
  if (GetStatus(kWhoCharacter, 0, kStatusPartyElements)) {
    ac /= 2;
    at /= 2;
  }
  if ((spell & kTechMagicFlag) && element == kTechPowered) p = p * 150 / 100;
  // Bit 0x10 of the status value picks the weaker power, and another nonzero value the stronger:
  // 50 becomes 40 or 60.
  if (const int v = Status(c, kStatusMagicPower)) p = (v & 0x10) ? p * 8 / 10 : p * 12 / 10;
  // 6-8: ratio, base and the one draw of the spread.
  const int r = (ac - at) / 200 + 100;
  const int d = side == 0 ? 300 : side == 1 ? 500 : 400;
  // With p 90 and r 100 the base is 30 for side 0, 18 for side 1 and 22 for the others. The floor
  // of 1 also keeps the argument of RandomMod above zero.
  const int b = std::max(1, p * r / d);
  // A base of 30 spreads over 27 to 34: 0 to 7 is added and 3 taken off.
  int x = std::max(1, b + platform::RandomMod(b) / 4 - b / 8);
  // 9-12: stances, the party-wide halving and the resistances.
  if (Status(c, kStatusStance) & kStanceDoubled) x *= 2;
  if (partyCaster && GetStatus(kWhoCharacter, 0, kStatusPartyHalved)) x = std::max(1, x / 2);
  // The ward and the resistance come after the floors of 1, so the result can be 0.
  if (Status(t, kStatusStance) & kStanceWarded) x = 0;
  if (partyTarget) x = x * (100 - MagicResistance(t.index)) / 100;
  // 13: a member under status 13 regains the SP of the spell being cast.
  if (partyTarget && MagicCast.active && MagicCast.spell != 0 && Status(t, kStatusSpReturn))
    HealCharacterMP(t.index, GetMagicMpCost(MagicCast.spell));
  return x;
}

int CalcTechMagicDamage(int side, int caster, int spell, int target) {
  return CalcMagicDamage(side, caster, spell, target);
}

void ApplyMagicAttrChange(int character, int row) {
  // A spell's attributeChange is 1-based, so one has to be taken off before it is passed here.
  if (row < 0 || row >= static_cast<int>(MgcAttrCount)) {
    ErrorPrint("attribute change row %d is not among the %u read\n", row, MgcAttrCount);
    return;
  }
  CharacterRecord* r = FindCharacter(character);
  if (!r || !r->present) return;
  // Each delta counts five times and the result is held to 0..10000: 9990 with a delta of 4 ends
  // at 10000.
  for (int g = 0; g < 6; ++g)
    r->elements[g] = static_cast<int16_t>(std::clamp(r->elements[g] + 5 * MgcAttrTable[row].deltas[g], 0, kAffinityMax));
}

}  // namespace kt
