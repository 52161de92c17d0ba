// The single spell cast: its start by a member or a monster, its per-tick state machine, the
// dispatch to the spell's effect routine and its end.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kMaxCastTargets = 32;
constexpr int kSpellRoutines = 38;  // spells 0-37 have an effect routine
constexpr int kReviveSpell = 21;

// Cast states.
constexpr int kCastNone = 0;
constexpr int kCastSetUp = 1;
constexpr int kCastChooseMember = 4;
constexpr int kCastConfirmParty = 5;
constexpr int kCastChoosePlace = 7;
constexpr int kCastChooseMonster = 9;
constexpr int kCastEffect = 10;
constexpr int kCastCancelled = 11;
constexpr int kCastResults = 12;
constexpr int kCastGains = 13;
constexpr int kCastFinished = 14;

// Caster kinds, as the combat sides: bit 0 set for a monster caster.
constexpr int kCasterMember = 0;
constexpr int kCasterMonster = 1;
constexpr int kCasterMemberOnParty = 2;
constexpr int kCasterAlly = 3;

struct MagicCastRecord {
  uint8_t active;
  uint8_t casterKind;
  uint8_t state;
  uint8_t stateRequested;
  uint8_t requestedState;
  uint8_t phase;
  int32_t frame;
  uint8_t phaseRequested;
  uint8_t requestedPhase;
  uint8_t spell;
  int16_t caster;  // roster slot, or monster index for a monster caster
  int16_t casterFacing;
  int16_t targetCount;
  int16_t targets[kMaxCastTargets];  // walking-party slots or monster indices, -1 none
  uint8_t gainStep;
  int32_t cursorX, cursorY;
  uint8_t monsterDied;
  int32_t expSum;
  int32_t goldSum;
  int32_t levelUps[8];
};

extern MagicCastRecord MagicCast;
extern int32_t ReviveTarget;  // character index chosen for the revive spell, -1 none

int StartMagicCast(int kind, int caster, int spell);
int StartMagicCastAt(int kind, int monster, int x, int y, int spell);
void CollectCastTargetsAt(int x, int y);
int CastTalismanSpell(int rosterSlot);
int CanCastMagic(int kind, int unit, int spell);
void SetReviveTarget(int character);
int GetCastState();
void SetCastState(int state);
void ApplyMagicStateRequest();
void UpdateMagicCast();
// The dispatcher; an effect still running after kMaxEffectFrames frames is ended with a report.
void PlayMagicEffect();
constexpr int kMaxEffectFrames = 1800;
int EndMagicCast();
void AbortMagicCast();
void FreeEffectBanks(int n);
void FreeEffectSprites(int n);

// The record cleared and inactive, with no revive target (start-up).
void ResetMagicCast();
// The cast's character for a party caster, -1 otherwise.
int CastCharacter();
// The cast's first target, -1 with none.
int FirstCastTarget();

}  // namespace kt
