/*
 * Runs four spells as small state machines: each call reads MagicCast.phase and MagicCast.frame,
 * does that frame's step and moves on through SetEffectPhase. Two of them share RunRaise and
 * differ only in their SpellCourse and the status setter passed in; the other two place an effect
 * on each walking member through OnEachWalker. The caster's effect sits in slot 0 and target
 * effects start at slot 1. The frame tests rely on the counter starting again with each phase.
 * EscapeMask and LastWardSlot carry results from one call to the next, so they are set early in a
 * cast and read in later phases.
 */
#include "magic/spells_support.h"

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/sound.h"
#include "engine/utils.h"
#include "game/party.h"
#include "game/status.h"
#include "magic/effect_sprites.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"
#include "magic/spells_heal.h"
#include "maps/trap_effects.h"

namespace kt {

namespace {

constexpr int kCasterSlot = 0;
constexpr int kTargetSlot = 1;
constexpr int kChangeTurns = 10;
constexpr int kEscapeScene = 24;

constexpr SpellCourse kRaiseAttack{"mag0330.msa", {64, 0, 0}, {248, 64, 64}, 2, -4, -4,
                                   {"WAV\\104.wav", "WAV\\123.wav", "WAV\\064.wav"}, 16, false, false};
constexpr SpellCourse kRaiseDefence{"mag0350.msa", {0, 64, 0}, {64, 255, 64}, -4, 2, -4,
                                    {"WAV\\104.wav", "WAV\\123.wav", "WAV\\064.wav"}, 16, false, false};
constexpr SpellCourse kEscape{"mag0370.msa", {0, 0, 64}, {64, 64, 248}, -4, -4, 2,
                              {"WAV\\104.wav", "WAV\\064.wav"}, -1, false, false};
constexpr SpellCourse kWard{"mag0380.msa", {0, 64, 0}, {64, 255, 64}, -4, 2, -4,
                            {"WAV\\104.wav", "WAV\\064.wav", "WAV\\018.wav"}, -1, false, false};

// Bit 0 is set once the caster's effect has ended, bit 1 once the one in slot 1 has; 3 means both.
uint32_t EscapeMask = 0;
// Result of OnEachWalker, kept because the wait for it runs in later calls.
int LastWardSlot = -1;

// Values other than 0 and 1 are dropped without a message, while a bad unit is reported. Bit 0 of
// casterKind picks the side, so the same unit number means a monster for odd kinds and a walking
// slot for even ones.
void SetChange(int id, int value, int unit) {
  if (value != 0 && value != 1) return;
  if (MagicCast.casterKind & 1) {
    if (unit >= 0 && unit < kMonsterCount)
      SetStatus(kWhoMonster, unit, id, value, kChangeTurns);
    else
      ErrorPrint("a change of status %d on monster %d\n", id, unit);
  } else if (unit >= 0 && unit < kFieldSlots && FieldParty[unit].active) {
    // Status is kept per character, not per walking slot, so the slot is translated first. The
    // range test comes before the active test to keep the index within FieldParty.
    SetStatus(kWhoCharacter, static_cast<int>(FieldParty[unit].character), id, value, kChangeTurns);
  } else {
    ErrorPrint("a change of status %d on walking slot %d, which is empty\n", id, unit);
  }
}

// Effect slot i + 1 on each walking member i; the last slot placed, -1 none.
int OnEachWalker(int z, int animation) {
  // The slot follows the member's index and gaps are not closed: with members 0 and 2 active,
  // slots 1 and 3 are used and 3 is returned.
  int last = -1;
  for (int i = 0; i < kFieldSlots; ++i) {
    if (!FieldParty[i].active) continue;
    int x = 0, y = 0;
    GetCharScreenPos(static_cast<int>(FieldParty[i].character), &x, &y);
    SetEffectSprite2(i + 1, x, y, z, 0, animation);
    SetEffectAnimeMode(i + 1, 1);
    last = i + 1;
  }
  return last;
}

// Phases run 0, 1, 2, 3, 4. The target is asked for again on each call, so phase 3 applies the
// change to whatever FirstCastTarget gives at that moment.
void RunRaise(const SpellCourse& c, void (*set)(int, int)) {
  int x = 0, y = 0;
  GetCasterPos(&x, &y);
  const int frame = MagicCast.frame;
  const int target = FirstCastTarget();
  switch (MagicCast.phase) {
    case 0:
      if (GatherSpell(c, x, y)) PlaySoundSlot(7, 0);
      break;
    case 1:
      if (frame < 30) break;
      SetEffectSpriteOnUnit(kTargetSlot, target, 0, 0, 1);
      SetEffectAnimeMode(kTargetSlot, 1);
      PlaySoundSlot(6, 0);
      SetEffectPhase(2);
      break;
    case 2:
      WaitEffectAnimeEnd(kCasterSlot, 1, 0);
      WaitEffectAnimeEnd(kTargetSlot, 3, 3);
      break;
    case 3:
      // The effect sprites go first, then the status is changed once, since the phase moves on in
      // the same call.
      FreeEffectSprites(-1);
      set(0, target);
      SetEffectPhase(4);
      break;
    case 4: CloseSpell(c); break;
    default: break;
  }
}

}  // namespace

void SetMagicStatus2(int value, int unit) { SetChange(2, value, unit); }
void SetMagicStatus3(int value, int unit) { SetChange(3, value, unit); }

void MagicEffect0330() { RunRaise(kRaiseAttack, SetMagicStatus2); }
void MagicEffect0350() { RunRaise(kRaiseDefence, SetMagicStatus3); }

void MagicEffect0370() {
  int x = 0, y = 0;
  GetCasterPos(&x, &y);
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0:
      // Clears the bits left by an earlier cast; otherwise phase 2 could end before its animations
      // have.
      if (frame == 0) EscapeMask = 0;
      GatherSpell(kEscape, x, y);
      if (frame == 8) {
        SetEffectSprite2(kCasterSlot, x, y, 16, 0, 0);
        SetEffectAnimeMode(kCasterSlot, 1);
        SetEffectPhase(1);
      }
      break;
    case 1:
      if (frame != 4) break;
      OnEachWalker(8, 1);
      PlaySoundSlot(6, 0);
      SetEffectPhase(2);
      break;
    case 2:
      // The two animations may end on different frames, so each end is remembered in the mask
      // until both bits are there.
      if (WaitEffectAnimeEnd(kCasterSlot, 1, 0)) EscapeMask |= 1;
      if (WaitEffectAnimeEnd(kTargetSlot, 1, 0)) EscapeMask |= 2;
      if (EscapeMask == 3) SetEffectPhase(3);
      break;
    case 3: {
      // A monster's escape ends as any cast does; the party's leaves the dungeon.
      const bool party = (MagicCast.casterKind & 1) == 0;
      // Brings the tint back towards 100 in equal steps: a component with a change of -4 starts at
      // 68 and steps by 4, one with 2 starts at 116 and steps by -2.
      RampEffectColor(0, 7, 100 + 8 * kEscape.dr, 100 + 8 * kEscape.dg, 100 + 8 * kEscape.db, -kEscape.dr,
                      -kEscape.dg, -kEscape.db);
      if (frame <= 7) break;
      if (!party) {
        EndEffectRoutine();
        break;
      }
      FreeEffectSprites(-1);
      // The ramp stops just short of the neutral level, so it is set outright before the scene
      // changes.
      SetTint(100, 100, 100);
      SetCastState(kCastFinished);
      for (int s = kEffectSoundFirst; s <= kEffectSoundLast; ++s) FreeSoundSlot(s);
      AbortMagicCast();
      SetSceneState(kEscapeScene);
      break;
    }
    default: break;
  }
}

void MagicEffect0380() {
  int x = 0, y = 0;
  GetCasterPos(&x, &y);
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0:
      GatherSpell(kWard, x, y);
      if (frame != 12) break;
      // The floors are switched off here, while the effect is still starting, not when the spell
      // closes.
      LastWardSlot = OnEachWalker(24, 0);
      EnableDamageFloors(0);
      PlaySoundSlot(6, 0);
      SetEffectPhase(2);
      break;
    case 2:
      if (frame == 44) PlaySoundSlot(7, 0);
      // All members get the same animation, so the last slot stands for the rest. With nobody
      // placed the value is -1 and the phase ends at once instead of waiting on a slot that does
      // not exist.
      if (LastWardSlot < 0 || WaitEffectAnimeEnd(LastWardSlot, 1, 0)) SetEffectPhase(4);
      break;
    case 4: CloseSpell(kWard); break;
    default: break;
  }
}

}  // namespace kt
