// Experience, levels and learning: experience from defeated monsters shared in the company,
// levels against the experience table with one level of growth each, class experience that
// raises the class levels, and what the class levels let a character learn.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kLevelBonusCount = 100;

// Read by GetLevelBonus; nothing fills it.
extern int32_t LevelBonusTable[kLevelBonusCount];

// Every standing member of the roster gains n, members off the field n / 2. Answers 0.
int ShareExp(int n);
// The killer gains n, every other standing member of the roster n / 2. Answers 0.
int ShareExpToKiller(int killer, int n);
// The killer gains n, other standing walkers n x 70 / 100, standing members off the field n / 2.
int ShareExpToParty(int killer, int n);

// At most one level for each member of the roster whose experience passed its next level (with
// the level-up sound, tension and growth); flags[character] 1 for those, 0 for the other members.
// 1 when someone rose a level.
int CheckLevelUps(int flags[8]);
// Experience still needed for the next level; 0 at level 99.
int GetExpToNextLevel(int character);
// One level of growth by the character's starting class.
void GrowOnLevelUp(int character);

// Class experience for the class slot of each standing member's current class (n / 2 off the
// field); 1 when some class level rose.
int GainClassExp(int n);

// Mark as learned every entry of the character's spell or technique row that one of its class
// slots allows by class level (entries learned only by a grant excepted).
void LearnClassSpells(int character);
void LearnClassTechs(int character);
// 1 when the entry was learnable and is learned now; 0 otherwise.
int LearnSpell(int character, int spell);
int LearnTech(int character, int technique);

int GetLevelBonus(int index);

}  // namespace kt
