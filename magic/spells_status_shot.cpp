/*
 * Sends seven shots along the caster's facing and, on the first unit met, inflicts a status,
 * drains magic points or sets a status for a number of turns. RunShot picks a table row and steps
 * through gathering, release, flight and closing; Flight moves the shot, and Apply carries out the
 * row's effect in the frame of the hit. MagicCast.casterKind decides what the number of the unit
 * hit means: a walking-party slot when the party is struck, a monster index otherwise.
 */
#include "magic/spells_status_shot.h"

#include <algorithm>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "engine/sound.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/cast_results.h"
#include "magic/effect_sprites.h"
#include "magic/magic_cast.h"
#include "magic/spells_heal.h"
#include "platform/system.h"

namespace kt {

int32_t DrainNumberCounter = 0;

namespace {

constexpr int kFlashSlot = 0;
constexpr int kShotSlot = 1;
constexpr int kStep = 16;
constexpr int kLastMove = 24;
constexpr int kStatusChance = 50;
constexpr int kLowerMiss = 21;  // draws below it miss
constexpr int kChangeTurns = 10;

enum class Effect { Status, Drain, Lower };

struct ShotMember {
  SpellCourse course;
  Effect effect;
  // A status id for Status and Lower rows; the Drain row leaves it 0 and it is not read.
  int status;
};

constexpr SpellRgb kPinkA{248, 64, 248}, kPinkB{248, 255, 248}, kGreenA{0, 64, 0}, kGreenB{64, 255, 64};
// The rows share their sounds and flags; file, streak colours and the dr, dg, db steps are what a
// row can vary.
#define KT_SHOT(file, a, b, dr, dg, db) \
  {file, a, b, dr, dg, db, {"WAV\\104.wav", "WAV\\072-b.wav", "WAV\\041.wav"}, -1, false, true}
constexpr ShotMember kMembers[7] = {
    {KT_SHOT("mag0280.msa", kPinkA, kPinkB, 2, -3, 2), Effect::Status, 204},
    {KT_SHOT("mag0290.msa", kPinkA, kPinkB, 2, -3, 2), Effect::Status, 205},
    {KT_SHOT("mag0300.msa", kPinkA, kPinkB, 2, -3, 2), Effect::Status, 203},
    {KT_SHOT("mag0310.msa", kPinkA, kPinkB, 2, -3, 2), Effect::Status, 202},
    {KT_SHOT("mag0320.msa", kPinkA, kPinkB, 2, -3, 2), Effect::Drain, 0},
    {KT_SHOT("mag0340.msa", kPinkA, kPinkB, 2, -3, 2), Effect::Lower, 2},
    {KT_SHOT("mag0360.msa", kGreenA, kGreenB, -4, 2, -4), Effect::Lower, 3},
};
#undef KT_SHOT

// Caster kinds 1 and 2 strike the walking party, 0 and 3 the monsters.
bool OnParty() { return MagicCast.casterKind == kCasterMonster || MagicCast.casterKind == kCasterMemberOnParty; }

// Statuses, screen positions and CharacterTable go by character, not by walking slot; -1 covers a
// slot out of range, an inactive one and a character that is not playable.
int WalkerCharacter(int slot) {
  if (slot < 0 || slot >= kFieldSlots || !FieldParty[slot].active) return -1;
  const int c = static_cast<int>(FieldParty[slot].character);
  return c >= 0 && c < kPlayableCount ? c : -1;
}

bool ValidMonster(int m) { return m >= 0 && m < kMonsterCount; }

// The status side and index of the unit hit, false when it is not there.
bool StatusTarget(int unit, int* who, int* index) {
  if (OnParty()) {
    *who = kWhoCharacter;
    *index = WalkerCharacter(unit);
  } else {
    *who = kWhoMonster;
    *index = ValidMonster(unit) ? unit : -1;
  }
  if (*index >= 0) return true;
  ErrorPrint("a status shot on unit %d, which is not there\n", unit);
  return false;
}

void MissMark(int unit) {
  int x = 0, y = 0;
  if (OnParty()) {
    const int c = WalkerCharacter(unit);
    if (c < 0) return;
    GetCharScreenPos(c, &x, &y);
  } else {
    if (!ValidMonster(unit)) return;
    GetMonsterScreenPos(unit, &x, &y);
  }
  ClearNumberPopups();
  AddNumberPopup(x, y, 0, -1);
}

void Apply(const ShotMember& m, int unit) {
  switch (m.effect) {
    case Effect::Status:
      // Zero means a failed draw or a unit that is not there; MissMark shows nothing for the
      // second, which StatusTarget has already reported.
      if (!TryInflictStatus(unit, m.status, 1, 0)) MissMark(unit);
      break;
    case Effect::Drain: DrainMagicPoints(MagicCast.caster, unit); break;
    case Effect::Lower: {
      // Draws 0-20 miss and 21-99 hit, 79 in 100. No second draw follows here, since SetStatus is
      // called directly.
      if (platform::RandomMod(100) < kLowerMiss) {
        MissMark(unit);
        break;
      }
      int who = 0, index = 0;
      if (StatusTarget(unit, &who, &index)) SetStatus(who, index, m.status, 1, kChangeTurns);
      break;
    }
  }
}

void Flight(const ShotMember& m) {
  const int facing = ((MagicCast.casterFacing % 8) + 8) % 8;
  const int dx = kDirDx[facing] * kStep, dy = kDirDy[facing] * kStep;
  SetEffectMove(0, kLastMove, kShotSlot, dx, dy);
  const int unit = GetEffectHitUnit(kShotSlot);
  if (unit >= 0) {
    FreeEffectSprites(kShotSlot);
    SetEffectSpriteOnUnit(kShotSlot, unit, 0, 0, 2);
    SetEffectAnimeMode(kShotSlot, 1);
    Apply(m, unit);
    SetEffectPhase(4);
    PlaySoundSlot(6, 0);
  } else if (GetEffectHitWall(kShotSlot) != 0) {
    int x = 0, y = 0;
    // x and y come in 1/256 pixel and are read before the slot is freed for the burst.
    GetEffectPos(kShotSlot, &x, &y);
    FreeEffectSprites(kShotSlot);
    SetEffectSprite2(kShotSlot, (x >> 8) + dx, (y >> 8) + dy + 48, 48, 0, 2);
    SetEffectPhase(4);
    PlaySoundSlot(7, 0);
  } else if (MagicCast.frame > kLastMove) {
    FreeEffectSprites(kShotSlot);
    SetEffectPhase(3);
  }
}

void RunShot(int member) {
  const ShotMember& m = kMembers[member];
  int x = 0, y = 0;
  GetCasterPos(&x, &y);
  switch (MagicCast.phase) {
    case 0: GatherSpell(m.course, x, y); break;
    case 1:
      SetEffectSprite2(kFlashSlot, x, y, 16, 0, 0);
      SetEffectAnimeMode(kFlashSlot, 1);
      SetEffectSprite2(kShotSlot, x, y, 16, 0, 1);
      SetEffectPhase(2);
      break;
    case 2: Flight(m); break;
    case 3: CloseSpell(m.course); break;
    // Slot 6 is the sound Flight starts on a unit hit; a wall hit plays slot 7, which is not
    // tested here.
    case 4: CloseSpell(m.course, !IsSoundSlotPlaying(6)); break;
    default: break;
  }
}

}  // namespace

int TryInflictStatus(int unit, int id, int value, int extra) {
  int who = 0, index = 0;
  if (!StatusTarget(unit, &who, &index)) return 0;
  // Draws 0-50 fail and 51-99 succeed, 49 in 100. The target is checked first, so a missing unit
  // uses no draw.
  if (platform::RandomMod(100) <= 100 - kStatusChance) return 0;
  SetStatus(who, index, id, value, extra);
  return 1;
}

void AddDrainNumber(int unit, int style, int value) { AddCountedNumber(&DrainNumberCounter, style, unit, value); }

void DrainMagicPoints(int caster, int unit) {
  // Draws 0-8 points, which each case cuts to what the target has: a draw of 7 against 3 takes 3,
  // so the drain cannot push sp below 0.
  int a = platform::RandomMod(9);
  int gainer = -1, loser = -1;
  switch (MagicCast.casterKind) {
    case kCasterMember: {
      if (caster < 0 || caster >= kRosterSlots || !Roster[caster].used || !ValidMonster(unit)) break;
      StatBlock& t = Monsters[unit].stats;
      a = std::min(a, static_cast<int>(t.sp));
      t.sp = static_cast<int16_t>(t.sp - a);
      if (Roster[caster].fieldSlot >= 0) HealFieldMemberMP(Roster[caster].fieldSlot, a);
      gainer = static_cast<int>(Roster[caster].character);
      loser = unit;
      break;
    }
    case kCasterMonster: {
      const int c = WalkerCharacter(unit);
      if (!ValidMonster(caster) || c < 0) break;
      a = std::min(a, static_cast<int>(CharacterTable[c].stats.sp));
      // Three indexes are in play: unit is the walking slot, c the character whose points are read
      // and whose number is shown, rosterSlot the entry that pays.
      DrainRosterMemberMP(static_cast<int>(FieldParty[unit].rosterSlot), a);
      StatBlock& s = Monsters[caster].stats;
      // Added as int, capped, then narrowed: 48 of 50 plus 5 ends at 50, yet the number shown for
      // the gain is still 5.
      s.sp = static_cast<int16_t>(std::min(s.sp + a, static_cast<int>(s.maxSp)));
      gainer = caster;
      loser = c;
      break;
    }
    case kCasterAlly: {
      if (!ValidMonster(caster) || !ValidMonster(unit)) break;
      StatBlock& t = Monsters[unit].stats;
      a = std::min(a, static_cast<int>(t.sp));
      t.sp = static_cast<int16_t>(t.sp - a);
      StatBlock& s = Monsters[caster].stats;
      s.sp = static_cast<int16_t>(std::min(s.sp + a, static_cast<int>(s.maxSp)));
      gainer = caster;
      loser = unit;
      break;
    }
    default: break;
  }
  // A gainer still at -1 means a failed check or a caster kind without a case above; nothing has
  // been drained then.
  if (gainer < 0) {
    ErrorPrint("a drain by %d of unit %d for caster kind %d\n", caster, unit, MagicCast.casterKind);
    return;
  }
  AddDrainNumber(gainer, kMagicNumberSpGain, a);
  AddDrainNumber(loser, kMagicNumberSpLoss, a);
}

void MagicEffect0280() { RunShot(0); }
void MagicEffect0290() { RunShot(1); }
void MagicEffect0300() { RunShot(2); }
void MagicEffect0310() { RunShot(3); }
void MagicEffect0320() { RunShot(4); }
void MagicEffect0340() { RunShot(5); }
void MagicEffect0360() { RunShot(6); }

}  // namespace kt
