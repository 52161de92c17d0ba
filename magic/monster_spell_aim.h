// Where a monster's spell goes: a direction for a shot, a map tile for a place spell, nothing
// for a spell around the caster, or a tile at a wounded monster for a heal; with a count that is
// 0 when no cast is worth planning.
#pragma once
#include <cstdint>

namespace kt {

// Two 17 x 17 grids around the caster, cell (a, b) for a, b in -8..8 at (a + 8) x 17 + (b + 8).
constexpr int kSpellAimSide = 17;
extern int8_t SpellAimRing[kSpellAimSide * kSpellAimSide];   // 1 within the area's half-size
extern int8_t SpellAimUnits[kSpellAimSide * kSpellAimSide];  // the unit found, -1 none

// A hostile monster's aim at the walking party; an allied monster's at other monsters.
int FindSpellTargetAmongParty(int monster, int spell, int* x, int* y, int* direction);
int FindSpellTargetAmongMonsters(int monster, int spell, int* x, int* y, int* direction);
int FindAttackSpellTarget(int monster, int spell, int* x, int* y, int* direction);
int FindAttackSpellTargetAmongMonsters(int monster, int spell, int* x, int* y, int* direction);
int FindSupportSpellTarget(int monster, int spell, int* x, int* y, int* direction);
// kind 1 a hostile caster, 3 an allied one; the unit found + 1, or 0.
int FindAreaSpellTarget(int kind, int caster, int* x, int* y);
// The wounded monster found + 1, or 0.
int FindWoundedAlly(int kind, int caster, int* x, int* y);

}  // namespace kt
