#include "magic/magic.h"

namespace kt {

MagicCastRecord MagicCast = {};
int32_t ReviveTarget = -1;

namespace {

// No spell has an effect routine yet: a started cast finishes on its first update.
int BeginCast(int kind, int caster, int, int, int spell) {
  if (MagicCast.state != kCastNone) return 0;
  MagicCast = {};
  MagicCast.active = 1;
  MagicCast.state = 1;
  MagicCast.casterKind = static_cast<uint8_t>(kind);
  MagicCast.caster = static_cast<int16_t>(caster);
  MagicCast.spell = static_cast<uint8_t>(spell);
  return 1;
}

}  // namespace

void ResetMagicCast() {
  MagicCast = {};
  ReviveTarget = -1;
}

void InitMagic() {
  MagicCast = {};
  LoadMagicData();
}

void FreeMagic() {}

int StartMagicCast(int kind, int caster, int spell) { return BeginCast(kind, caster, -1, -1, spell); }

int StartMagicCastAt(int kind, int monster, int x, int y, int spell) {
  return BeginCast(kind, monster, x, y, spell);
}

// No character carries a talisman until the character records exist.
int CastTalismanSpell(int) { return 0; }

void UpdateMagicCast() {
  if (MagicCast.state != kCastNone && MagicCast.state != kCastCancelled) MagicCast.state = kCastFinished;
}

int GetCastState() { return MagicCast.state; }

int EndMagicCast() {
  int answer = MagicCast.state == kCastFinished ? 1 : MagicCast.state == kCastCancelled ? 2 : 0;
  if (answer != 0) MagicCast = {};
  return answer;
}

void DrawMagic(Surface*) {}

int GetMagicPromptId() { return 0; }

void AddMagicRangeMarks(int*) {}

int FindSpellTargetAmongParty(int, int, int*, int*, int*) { return 0; }

int FindSpellTargetAmongMonsters(int, int, int*, int*, int*) { return 0; }

}  // namespace kt
