/*
 * Pays experience out to the party and turns it into levels, stat growth and learned spells or
 * techniques. The share functions add to the running total in each record, and CheckLevelUps
 * compares that total with ExpTable and lets GrowOnLevelUp raise the level and stats. GainClassExp
 * is a separate track: it raises class levels, which in turn open entries of the learn tables.
 * Both tracks walk the roster through ForEachMember and change the shared character records in
 * place.
 */
#include "game/experience.h"

#include <algorithm>

#include "engine/sound.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/stats.h"
#include "menus/menus.h"
#include "platform/system.h"

namespace kt {

int32_t LevelBonusTable[kLevelBonusCount] = {};

namespace {

constexpr int kLevelUpSoundSlot = 2;
constexpr const char* kLevelUpSound = "WAV\\132.wav";
constexpr int kClassLevelMax = 9;
constexpr int kClassExpPerLevel = 1000;

// The record of a playable character, or null.
CharacterRecord* Playable(int c) { return c >= 0 && c < kPlayableCount ? &CharacterTable[c] : nullptr; }

// Relies on the order of the action values: everything from kActionDying up counts as fallen.
bool Stands(const CharacterRecord& r) { return r.action < kActionDying; }
bool Walks(const CharacterRecord& r) { return r.fieldSlot != -1; }

// Calls f(character, record) for each used roster slot that names a playable character.
template <typename F>
void ForEachMember(F f) {
  for (const RosterSlot& slot : Roster) {
    if (!slot.used) continue;
    const int c = static_cast<int>(slot.character);
    if (CharacterRecord* r = Playable(c)) f(c, *r);
  }
}

void GainExp(CharacterRecord& r, int n) { r.stats.exp += static_cast<uint32_t>(n); }

// Levels 1-98 have a next level in the table.
bool CanRise(const CharacterRecord& r) { return r.stats.level >= 1 && r.stats.level < kMaxLevel; }

// The sum arrives as int and is clamped before narrowing, so a large gain stops at kStatCap
// instead of wrapping to a negative int16_t.
int16_t Grown(int v) { return static_cast<int16_t>(std::clamp(v, INT16_MIN, kStatCap)); }

// Sets the learned bit of each entry of the row that a class slot of the character allows.
void LearnByClassLevel(int c, LearnEntry* row, int length) {
  const CharacterRecord* r = Playable(c);
  if (!r) return;
  for (int i = 0; i < length; ++i) {
    LearnEntry& e = row[i];
    // Entries with no flags are passed over, and grant-only ones wait for LearnEntryOf.
    if (e.flags == 0 || (e.flags & kLearnByGrant)) continue;
    // The slot must be above the entry's class level, not equal to it: an entry at 3 is learned
    // once a slot reaches 4.
    for (const ClassSlot& slot : r->classSlots)
      if (slot.classNumber == e.classNumber && slot.classLevel > e.classLevel) {
        e.flags |= kLearned;
        break;
      }
  }
}

// Takes ordinary and grant-only entries alike without looking at class levels. An entry already
// learned answers 0, so 1 always means something new.
int LearnEntryOf(int c, LearnEntry* row, int length, int i) {
  const CharacterRecord* r = Playable(c);
  if (!r || !r->present || i < 0 || i >= length) return 0;
  LearnEntry& e = row[i];
  if (!(e.flags & (kLearnable | kLearnByGrant)) || (e.flags & kLearned)) return 0;
  e.flags |= kLearned;
  return 1;
}

}  // namespace

int ShareExp(int n) {
  ForEachMember([n](int, CharacterRecord& r) {
    // Halving truncates: for n = 101 a walker gains 101 and a member off the field 50.
    if (Stands(r)) GainExp(r, Walks(r) ? n : n / 2);
  });
  return 0;
}

int ShareExpToKiller(int killer, int n) {
  // The killer is paid without a test for standing or roster membership; the loop then skips it so
  // that it is not paid twice.
  if (CharacterRecord* k = FindCharacter(killer)) GainExp(*k, n);
  ForEachMember([killer, n](int c, CharacterRecord& r) {
    if (c != killer && Stands(r)) GainExp(r, n / 2);
  });
  return 0;
}

int ShareExpToParty(int killer, int n) {
  if (CharacterRecord* k = FindCharacter(killer)) GainExp(*k, n);
  ForEachMember([killer, n](int c, CharacterRecord& r) {
    // For n = 90 a walker gains 63 and a member off the field 45. Multiplying first matters, as 70
    // / 100 alone is 0 in integers.
    if (c != killer && Stands(r)) GainExp(r, Walks(r) ? n * 70 / 100 : n / 2);
  });
  return 0;
}

int CheckLevelUps(int flags[8]) {
  int rose = 0;
  ForEachMember([&](int c, CharacterRecord& r) {
    // The entry for the current level must be exceeded, not just reached. Experience is not spent
    // on a level, so a member past two entries rises again on the next call.
    if (!CanRise(r) || r.stats.exp <= ExpTable[c][r.stats.level]) {
      flags[c] = 0;
      return;
    }
    LoadAndPlaySoundSlot(kLevelUpSoundSlot, kLevelUpSound, 0);
    RaiseTension(c, 5);
    GrowOnLevelUp(c);
    flags[c] = 1;
    rose = 1;
  });
  return rose;
}

int GetExpToNextLevel(int c) {
  const CharacterRecord* r = Playable(c);
  if (!r || !CanRise(*r)) return 0;
  // Subtracting in 64 bits keeps the sign: the answer is negative while a level-up is still due.
  return static_cast<int>(int64_t{ExpTable[c][r->stats.level]} - r->stats.exp);
}

void GrowOnLevelUp(int c) {
  CharacterRecord* r = Playable(c);
  if (!r || !r->present) return;
  if (!CanRise(*r)) {
    ErrorPrint("GrowOnLevelUp: 레벨 %d에서는 오르지 않습니다\n", r->stats.level);
    return;
  }
  const CharInitRecord& init = CharInitTable[c];
  const int16_t* C = ClassOfNumber(init.classNumber).values;
  const StatBlock& G = init.growth;
  r->stats.level = static_cast<uint8_t>(r->stats.level + 1);
  // These five, the growth array and the class values from kClassGrowthHp on must keep the same
  // order, since one index serves all three.
  int16_t* const fields[5] = {&r->stats.maxHp, &r->stats.maxSp, &r->stats.strength, &r->stats.durability,
                              &r->stats.magic};
  const int growth[5] = {G.maxHp, G.maxSp, G.strength, G.durability, G.magic};
  for (int i = 0; i < 5; ++i) {
    // Draws 0 to 2, used as -1 to +1: 100 with growth 5 and class value 3 becomes 107, 108 or 109.
    const int draw = platform::Random() % 3;
    *fields[i] = Grown(*fields[i] + growth[i] + C[kClassGrowthHp + i] + draw - 1);
  }
  if (Walks(*r)) RedrawLifeBars();
}

int GainClassExp(int n) {
  int rose = 0;
  ForEachMember([&](int c, CharacterRecord& r) {
    if (!Stands(r)) return;
    ClassSlot* slot = nullptr;
    // classNumber runs one above classId, so class id 2 matches the slot numbered 3.
    for (ClassSlot& s : r.classSlots)
      if (s.classNumber - 1 == r.classId) {
        slot = &s;
        break;
      }
    if (!slot || slot->classLevel >= kClassLevelMax) return;
    slot->classExp = static_cast<uint16_t>(slot->classExp + (Walks(r) ? n : n / 2));
    if (slot->classExp < kClassExpPerLevel) return;
    ++slot->classLevel;
    // 950 + 120 = 1070 gives a level and leaves 70, while reaching the top level clears the rest.
    // Only one level is given per call.
    slot->classExp = slot->classLevel == kClassLevelMax ? 0 : static_cast<uint16_t>(slot->classExp - kClassExpPerLevel);
    // Must follow the increment, because learning compares against the new class level.
    LearnClassTechs(c);
    LearnClassSpells(c);
    rose = 1;
  });
  return rose;
}

void LearnClassSpells(int c) {
  if (Playable(c)) LearnByClassLevel(c, MagicLearnTable[c], kSpellLearnCount);
}

void LearnClassTechs(int c) {
  if (Playable(c)) LearnByClassLevel(c, TechLearnTable[c], kTechLearnCount);
}

int LearnSpell(int c, int spell) {
  return Playable(c) ? LearnEntryOf(c, MagicLearnTable[c], kSpellLearnCount, spell) : 0;
}

int LearnTech(int c, int technique) {
  return Playable(c) ? LearnEntryOf(c, TechLearnTable[c], kTechLearnCount, technique) : 0;
}

int GetLevelBonus(int index) {
  if (index < 0 || index >= kLevelBonusCount) return 0;
  return LevelBonusTable[index];
}

}  // namespace kt
