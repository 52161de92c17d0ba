#include "game/experience.h"

#include "game/characters.h"

namespace kt {

namespace {

// Sets the learned bit of each entry of the row that a class slot of the character allows.
void LearnByClassLevel(int c, LearnEntry* row, int length) {
  if (c < 0 || c >= kPlayableCount) return;
  const CharacterRecord& r = CharacterTable[c];
  for (int i = 0; i < length; ++i) {
    LearnEntry& e = row[i];
    if (e.flags == 0 || (e.flags & kLearnByGrant)) continue;
    for (const ClassSlot& slot : r.classSlots)
      if (slot.classNumber == e.classNumber && slot.classLevel > e.classLevel) {
        e.flags |= kLearned;
        break;
      }
  }
}

}  // namespace

void LearnClassSpells(int c) {
  if (c >= 0 && c < kPlayableCount) LearnByClassLevel(c, MagicLearnTable[c], kSpellLearnCount);
}

void LearnClassTechs(int c) {
  if (c >= 0 && c < kPlayableCount) LearnByClassLevel(c, TechLearnTable[c], kTechLearnCount);
}

}  // namespace kt
