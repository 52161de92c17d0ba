/*
 * Heals, fully mends or revives units, and supplies the gathering and closing phases that the cure
 * spells use as well. Each effect routine is called once a frame and picks its step from
 * MagicCast.phase and MagicCast.frame: gather, put sprites on the targets, apply the result at a
 * fixed frame, then close. A SpellCourse row gives the file, colours, tint step and sounds.
 * DoneMask and Revived carry state from one frame to the next, so they are set anew when a spell
 * starts. Healed amounts are shown through the number records filled by AddCountedNumber.
 */
#include "magic/spells_heal.h"

#include "battle/monster_ai.h"
#include "battle/monsters.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/utils.h"
#include "engine/display.h"
#include "engine/sound.h"
#include "engine/sprite_anime.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/cast_results.h"
#include "magic/cast_streaks.h"
#include "magic/effect_sprites.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"
#include "platform/system.h"

namespace kt {

int32_t MagicNumberCounter = 0;

namespace {

constexpr int kCasterSlot = 0;
constexpr int kTargetSlot = 1;
constexpr int kReleaseFrame = 24;
constexpr int kLastStreakFrame = 8;
constexpr int kCloseEnd = 7;
constexpr int kFullMend = 999;
constexpr int kRevivePoseLayer = 198;
constexpr int kReviveEffectLayer = 199;
constexpr int kPoseAnimation = 9;

constexpr SpellCourse kCourses[4] = {
    {"mag0190.msa", {0, 255, 64}, {0, 255, 248}, -4, 2, -4, {"WAV\\105.wav", "WAV\\104.wav", "WAV\\123.wav"}, 8, true, false},
    {"mag0200.msa", {0, 255, 64}, {0, 255, 248}, -4, 2, -4, {"WAV\\105.wav", "WAV\\104.wav"}, 16, true, false},
    {"mag0210.msa", {248, 0, 64}, {248, 0, 248}, 4, -4, 2, {"WAV\\105.wav", "WAV\\104.wav", "WAV\\123.wav"}, 16, true, false},
    {"mag0220.msa", {0, 64, 248}, {0, 255, 248}, -4, 2, 4, {"WAV\\105.wav", "WAV\\104.wav", "WAV\\123.wav"}, 16, true, false},
};

// One bit for each thing phase 2 still waits for. Bits stay set once earned, because the sprites
// and popups may finish in different frames and in either order.
uint32_t DoneMask = 0;
int Revived = -1;  // the character of the running revival

bool MonsterCaster() { return (MagicCast.casterKind & 1) != 0; }

// Clamps the count to 0-kMaxCastTargets, so that loops over MagicCast.targets stay inside the
// array.
int Targets() {
  int n = MagicCast.targetCount;
  if (n < 0 || n > kMaxCastTargets) {
    ErrorPrint("a heal with %d targets\n", n);
    n = n < 0 ? 0 : kMaxCastTargets;
  }
  return n;
}

// Sets bit when the slot's animation shows its last frame (the slot is then removed).
void AwaitSlot(int slot, uint32_t bit) {
  if (WaitEffectAnimeEnd(slot, 1, 0)) DoneMask |= bit;
}

void TargetSprite(int slot, int target, int z) {
  SetEffectSpriteOnUnit(slot, target, z, 0, 1);
  SetEffectAnimeMode(slot, 1);
}

bool ValidCharacter(int c) { return c >= 0 && c < kPlayableCount; }

}  // namespace

int GatherSpell(const SpellCourse& c, int x, int y) {
  const int frame = MagicCast.frame;
  if (frame == 0) {
    LoadEffect(0, "%s", c.file);
    SetBackBufferMode(2);
    if (c.saveTint) SaveTintBase();
    SetTint(100, 100, 100);
    SetCastStreakColours(MakeColor(c.colourA.r, c.colourA.g, c.colourA.b),
                         MakeColor(c.colourB.r, c.colourB.g, c.colourB.b));
    // Loading stops at the first null, so a gap in the list would drop the sounds after it. A row
    // with two sounds fills slots 5 and 6 and leaves 7 onwards to its routine, as MagicEffect0200
    // needs.
    for (int i = 0; i < 5 && c.sounds[i]; ++i) LoadSoundSlot(kEffectSoundFirst + i, c.sounds[i]);
    PlaySoundSlot(kEffectSoundFirst, c.loopGather ? 1 : 0);
  }
  RampEffectColor(1, 8, 100, 100, 100, c.dr, c.dg, c.db);
  if (frame <= kLastStreakFrame) SpawnCastParticles();
  // The release is an exact match, so sprite, phase change and sounds happen once.
  if (frame != kReleaseFrame) return 0;
  if (c.casterZ >= 0) {
    SetEffectSprite2(kCasterSlot, x, y, c.casterZ, 0, 0);
    SetEffectAnimeMode(kCasterSlot, 1);
  }
  SetEffectPhase(1);
  if (c.loopGather) {
    StopSoundSlot(kEffectSoundFirst);
    PlaySoundSlot(kEffectSoundFirst + 1, 0);
  }
  return 1;
}

int CloseSpell(const SpellCourse& c, bool mayEnd) {
  // Starts from the tint that eight gathering steps lead to and runs the step backwards: with dr
  // -4 the red starts at 100 - 32 = 68 and rises by 4 a frame.
  RampEffectColor(0, 7, 100 + 8 * c.dr, 100 + 8 * c.dg, 100 + 8 * c.db, -c.dr, -c.dg, -c.db);
  // A caller may hold the end back with mayEnd; until then the routine stays in this phase and
  // answers 0 each frame.
  if (MagicCast.frame <= kCloseEnd || !mayEnd) return 0;
  EndEffectRoutine();
  return 1;
}

void AddMagicNumber(int style, int unit, int value) { AddCountedNumber(&MagicNumberCounter, style, unit, value); }

void AddCountedNumber(int32_t* counter, int style, int unit, int value) {
  const int side = *counter & 1;
  // Counted before a free record is looked for, so the sides keep alternating even when the
  // records are full and the number is dropped.
  ++*counter;
  for (MagicNumberRecord& n : MagicNumber) {
    if (n.used) continue;
    n = {};
    n.used = 1;
    n.style = static_cast<uint8_t>(style);
    n.unit = unit;
    n.side = static_cast<uint8_t>(side);
    n.height = 8;
    n.value = value;
    return;
  }
}

// The target is checked against the caster's side first, and a bad one heals nothing and answers
// 0. The strength comes from the caster's record for a monster, but from the healed character's
// own record for the party.
int CastHeal(int target) {
  const bool monsterCaster = MonsterCaster();
  int magic = 0, character = -1;
  if (monsterCaster) {
    if (MagicCast.caster < 0 || MagicCast.caster >= kMonsterCount || target < 0 || target >= kMonsterCount) {
      ErrorPrint("a heal by monster %d of monster %d\n", MagicCast.caster, target);
      return 0;
    }
    magic = Monsters[MagicCast.caster].stats.magic;
  } else {
    if (target < 0 || target >= kFieldSlots || !FieldParty[target].active ||
        !ValidCharacter(static_cast<int>(FieldParty[target].character))) {
      ErrorPrint("a heal of walking slot %d, which is empty\n", target);
      return 0;
    }
    character = static_cast<int>(FieldParty[target].character);
    magic = CharacterTable[character].stats.magic;
  }
  // Half the magic value, rounded down; magic 0 or 1 gives base 0, which keeps the amount at 1 and
  // avoids a random draw over an empty range.
  const int base = magic * 50 / 100;
  int amount = 1;
  if (base > 0) {
    const int r = platform::RandomMod(base);
    // The first draw only decides whether the amount leaves its floor of 1; a second draw sets it.
    // With magic 80, base is 40 and draws of 0-39 give 40 + 0..9 - 5, so 35 to 44 HP. With base 1
    // the sum is 1 and the floor stays.
    if (base + r / 4 - base / 8 >= 2) amount = base + platform::RandomMod(base) / 4 - base / 8;
  }
  int added = 0;
  if (monsterCaster) {
    added = HealMonster(target, amount);
    AddMagicNumber(kMagicNumberHeal, target, added);
  } else {
    added = HealFieldMemberHP(target, amount);
    // The number is tied to the character, not to the walking slot that was healed.
    AddMagicNumber(kMagicNumberHeal, character, added);
  }
  return added;
}

void MagicEffect0190() {
  const SpellCourse& c = kCourses[0];
  int x = 0, y = 0;
  GetCasterPos(&x, &y);
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0:
      if (frame == 0) DoneMask = 0;
      GatherSpell(c, x, y);
      break;
    case 1:
      if (frame < 32) break;
      TargetSprite(kTargetSlot, FirstCastTarget(), 8);
      SetEffectPhase(2);
      PlaySoundSlot(7, 0);
      break;
    case 2:
      if (frame == 12) CastHeal(FirstCastTarget());
      AwaitSlot(kCasterSlot, 1);
      AwaitSlot(kTargetSlot, 2);
      // The end waits for the heal too, so that short sprites skip none.
      if (DoneMask == 3 && frame >= 12) SetEffectPhase(4);
      break;
    case 4:
      if (CloseSpell(c)) DoneMask = 0;
      break;
    default: break;
  }
}

void MagicEffect0200() {
  const SpellCourse& c = kCourses[1];
  int x = 0, y = 0;
  GetCasterPos(&x, &y);
  const int frame = MagicCast.frame;
  const int n = Targets();
  switch (MagicCast.phase) {
    case 0:
      if (frame == 0) {
        // Each target has its own sound slot from 7 on, so n targets need slots up to 7 + n - 1.
        // Targets beyond the last slot are still healed, only without a sound.
        if (7 + n - 1 > kEffectSoundLast)
          ErrorPrint("a heal of %d targets: sounds for the first %d only\n", n, kEffectSoundLast - 6);
        for (int i = 0; i < n && 7 + i <= kEffectSoundLast; ++i) LoadSoundSlot(7 + i, "WAV\\123.wav");
      }
      GatherSpell(c, x, y);
      break;
    case 1:
      // With no targets the loop below would never reach its last entry, and the spell would hang
      // in this phase.
      if (n == 0) {
        SetEffectPhase(3);
        break;
      }
      for (int i = 0; i < n; ++i) {
        // Sprites appear two frames apart: the third target's comes at frame 24 + 4 = 28. An entry
        // of -1 keeps its turn but shows nothing, and the last entry changes the phase even when
        // it is -1.
        if (frame != kReleaseFrame + 2 * i) continue;
        if (MagicCast.targets[i] != -1) {
          TargetSprite(i + 1, MagicCast.targets[i], 8);
          if (7 + i <= kEffectSoundLast) PlaySoundSlot(7 + i, 0);
        }
        if (i == n - 1) SetEffectPhase(2);
      }
      break;
    case 2:
      // Heals follow four frames apart, so the third lands at frame 12 + 8 = 20, each in its own
      // frame.
      for (int i = 0; i < n; ++i)
        if (frame == 12 + 4 * i && MagicCast.targets[i] != -1) CastHeal(MagicCast.targets[i]);
      WaitEffectAnimeEnd(kCasterSlot, 1, 0);
      // The end waits for the last heal too, so that a short sprite skips none.
      if (frame >= 12 + 4 * (n - 1)) WaitEffectAnimeEnd(n, 3, 3);
      break;
    case 3:
      FreeEffectSprites(-1);
      SetEffectPhase(4);
      break;
    case 4: CloseSpell(c); break;
    default: break;
  }
}

void MagicEffect0210() {
  const SpellCourse& c = kCourses[2];
  int x = 0, y = 0;
  GetCasterPos(&x, &y);
  const int frame = MagicCast.frame;
  const int target = FirstCastTarget();
  switch (MagicCast.phase) {
    case 0:
      if (frame == 0) DoneMask = 0;
      GatherSpell(c, x, y);
      break;
    case 1:
      if (frame < 18) break;
      TargetSprite(kTargetSlot, target, 8);
      SetEffectPhase(2);
      PlaySoundSlot(7, 0);
      break;
    case 2:
      if (frame == 12) {
        if (MonsterCaster()) {
          if (target >= 0 && target < kMonsterCount) {
            HealMonster(target, kFullMend);
            // This range takes in the five statuses that the cure spells remove one at a time.
            for (int id = 200; id <= 207; ++id) SetStatus(kWhoMonster, target, id, 0, 0);
          } else {
            ErrorPrint("a full mend of monster %d\n", target);
          }
        } else if (target >= 0 && target < kFieldSlots && FieldParty[target].active) {
          ResetDefeats();
          // Takes the roster slot, while the status calls below take the character, so the two
          // indices must not be swapped.
          DamagePartyMember(static_cast<int>(FieldParty[target].rosterSlot), -1, -1, 1, -1, kFullMend);
          EnableDefeats(1);
          for (int id = 200; id <= 207; ++id)
            SetStatus(kWhoCharacter, static_cast<int>(FieldParty[target].character), id, 0, 0);
        } else {
          ErrorPrint("a full mend of walking slot %d, which is empty\n", target);
        }
      }
      AwaitSlot(kCasterSlot, 1);
      AwaitSlot(kTargetSlot, 2);
      // Counted only from the mend's frame on. Without the frame test, sprites shorter than 12
      // frames could end the phase before anything was mended.
      if (frame >= 12 && ArePopupsFinished()) DoneMask |= 4;
      // 1 for the caster's sprite, 2 for the target's and 4 for the popups make 7.
      if (DoneMask == 7) {
        DoneMask = 0;
        SetEffectPhase(3);
      }
      break;
    case 3:
      FreeEffectSprites(-1);
      SetEffectPhase(4);
      break;
    case 4: CloseSpell(c); break;
    default: break;
  }
}

void MagicEffect0220() {
  const SpellCourse& c = kCourses[3];
  int x = 0, y = 0;
  GetCasterPos(&x, &y);
  const int frame = MagicCast.frame;
  switch (MagicCast.phase) {
    case 0:
      if (frame == 0) {
        // Copied once at the start, so that the pose, the revival and the final freeing all
        // concern the same character even if ReviveTarget changes meanwhile. The target entry then
        // holds a character, not a walking slot.
        Revived = ReviveTarget;
        MagicCast.targetCount = 1;
        MagicCast.targets[0] = static_cast<int16_t>(Revived);
        if (ValidCharacter(Revived)) {
          LoadCharacterPoseAnime(Revived, kPoseAnimation);
          SPR_SetSpriteAnime(kRevivePoseAnime, kRevivePoseX, kRevivePoseY, kCharAnimeSlot + Revived, 0);
          SPR_SetSpriteAnimeLayer(kRevivePoseAnime, kRevivePoseLayer);
        } else {
          ErrorPrint("a revival of character %d\n", Revived);
        }
      }
      GatherSpell(c, x, y);
      break;
    case 1:
      if (frame < 24) break;
      SetEffectSprite2(kTargetSlot, kRevivePoseX, kRevivePoseY, 0, 0, 1);
      SetEffectAnimeMode(kTargetSlot, 1);
      SPR_SetSpriteAnimeLayer(kEffectSpriteAnime + kTargetSlot, kReviveEffectLayer);
      SetEffectPhase(2);
      PlaySoundSlot(7, 0);
      break;
    case 2:
      WaitEffectAnimeEnd(kCasterSlot, 1, 0);
      WaitEffectAnimeEnd(kTargetSlot, 3, 3);
      break;
    case 3:
      // Only one who is down comes back.
      if (ValidCharacter(Revived)) {
        CharacterRecord& r = CharacterTable[Revived];
        // Either sign of being down is enough: an action of 28 or more, or the knocked-out status.
        // Anyone else keeps HP and action, so the spell cannot cut a standing character to 1 HP.
        if (r.action >= 28 || GetStatus(kWhoCharacter, Revived, kStatusKnockedOut)) {
          r.stats.hp = 1;
          r.action = 0;
          SetStatus(kWhoCharacter, Revived, kStatusKnockedOut, 0, 0);
        }
      }
      FreeEffectSprites(-1);
      SetEffectPhase(4);
      break;
    case 4:
      // The pose stays on screen until the closing has ended. The sprites go before the
      // character's animation data is freed, as they were set from that slot.
      if (!CloseSpell(c)) break;
      for (int a = kRevivePoseAnime; a <= kRevivePoseLast; ++a) SPR_DeleteSpriteAnime(a);
      if (ValidCharacter(Revived)) SPR_FreeMsa(kCharAnimeSlot + Revived, 0);
      Revived = -1;
      break;
    default: break;
  }
}

}  // namespace kt
