// Healing and revival spells: the effect routines of spells 18, 19, 20, 21, one call a frame in
// state 10; the heal of one unit with its number; and the course that spells 18-37 share.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kMagicNumberHeal = 1;
constexpr int kRevivePoseAnime = 538;  // 538-545 are deleted when the revival ends
constexpr int kRevivePoseLast = 545;
constexpr int kRevivePoseX = 320, kRevivePoseY = 304;

// Calls of AddMagicNumber so far; bit 0 the side of the next number.
extern int32_t MagicNumberCounter;

void MagicEffect0190();
void MagicEffect0200();
void MagicEffect0210();
void MagicEffect0220();

// Heals a walking-party slot (party caster) or a monster (monster caster); the HP added.
int CastHeal(int target);
void AddMagicNumber(int style, int unit, int value);
// A number in the first free record, drifting by bit 0 of *counter, which rises on every call.
void AddCountedNumber(int32_t* counter, int style, int unit, int value);

// The course of spells 18-37: the values each member names.
struct SpellRgb {
  int r, g, b;
};
struct SpellCourse {
  const char* file;
  SpellRgb colourA, colourB;
  int dr, dg, db;          // the tint step
  const char* sounds[5];   // into slots 5 on
  int casterZ;             // below 0: no caster sprite at the release
  bool loopGather;         // slot 5 loops and the release stops it, plays 6
  bool saveTint;
};

// Phase 0, the gathering: answers 1 in the frame of the release (the caster sprite is set and
// phase 1 asked for).
int GatherSpell(const SpellCourse& c, int x, int y);
// The closing phase: answers 1 in the frame the routine ended; it ends from frame 8 on, once
// mayEnd holds.
int CloseSpell(const SpellCourse& c, bool mayEnd = true);

}  // namespace kt
