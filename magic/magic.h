// The magic subsystem as the rest of the game sees it: set-up and release, the single spell
// cast, its drawing and the monster AI's spell aims.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/display.h"

namespace kt {

// One spell of "DAT\Magic.dat".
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
static_assert(offsetof(MagicRecord, spCost) == 0x12);
static_assert(offsetof(MagicRecord, spellClass) == 0x18);
static_assert(offsetof(MagicRecord, targetType) == 0x1C);
static_assert(offsetof(MagicRecord, description) == 0x25);

// The spell table of "DAT\Magic.dat" (empty until it is read).
constexpr int kMagicTableSize = 64;
extern MagicRecord MagicTable[kMagicTableSize];

// Cast states of GetCastState.
constexpr int kCastNone = 0;
constexpr int kCastCancelled = 11;
constexpr int kCastFinished = 14;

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
