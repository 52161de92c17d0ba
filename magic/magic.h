// The magic subsystem as the rest of the game sees it: set-up and release, the single spell
// cast, its drawing and the monster AI's spell aims.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/display.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"

namespace kt {

void InitMagic();
void FreeMagic();
int StartMagicCast(int kind, int caster, int spell);
int StartMagicCastAt(int kind, int monster, int x, int y, int spell);
int CastTalismanSpell(int rosterSlot);
void UpdateMagicCast();
int GetCastState();
int EndMagicCast();
void DrawMagic(Surface* surface);
int GetMagicPromptId();
void AddMagicRangeMarks(int* count);
int FindSpellTargetAmongParty(int monster, int spell, int* x, int* y, int* direction);
int FindSpellTargetAmongMonsters(int monster, int spell, int* x, int* y, int* direction);

}  // namespace kt
