// Status projectile and drain spells: the effect routines of spells 27, 28, 29, 30, 31, 33, 35,
// one call a frame in state 10; the status roll, the SP drain and its numbers.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kMagicNumberSpLoss = 2;
constexpr int kMagicNumberSpGain = 3;

// Calls of AddDrainNumber so far; bit 0 the side of the next number.
extern int32_t DrainNumberCounter;

void MagicEffect0280();
void MagicEffect0290();
void MagicEffect0300();
void MagicEffect0310();
void MagicEffect0320();
void MagicEffect0340();
void MagicEffect0360();

// unit: a monster for caster kinds 0 and 3, a walking-party slot otherwise. 1 when it landed.
int TryInflictStatus(int unit, int id, int value, int extra);
void DrainMagicPoints(int caster, int unit);
void AddDrainNumber(int unit, int style, int value);

}  // namespace kt
