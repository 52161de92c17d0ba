/*
 * Runs the status cure spells through one phase machine, called once a frame; the spells differ
 * only by their row in kMembers. GatherSpell and CloseSpell, shared with the healing spells,
 * handle the first and last phase, and the phases between show the sprite on the target, wait for
 * it and take the status off. Nothing is kept here between frames: phase, frame and target are
 * read from MagicCast on each call.
 */
#include "magic/spells_cure.h"

#include "battle/monsters.h"
#include "engine/sound.h"
#include "engine/utils.h"
#include "game/party.h"
#include "game/status.h"
#include "magic/effect_sprites.h"
#include "magic/magic_cast.h"
#include "magic/spells_heal.h"

namespace kt {

namespace {

constexpr int kCasterSlot = 0;
constexpr int kCureSlot = 1;

struct CureMember {
  SpellCourse course;
  int status;
};

#define KT_CURE_SOUNDS {"WAV\\105.wav", "WAV\\104.wav", "WAV\\123.wav", "WAV\\064.wav", "WAV\\065b.wav"}
constexpr CureMember kMembers[5] = {
    {{"mag0230.msa", {0, 64, 248}, {0, 255, 248}, -4, -4, 2, KT_CURE_SOUNDS, 16, true, false}, 200},
    {{"mag0240.msa", {64, 64, 0}, {248, 255, 0}, 2, 2, -4, KT_CURE_SOUNDS, 16, true, false}, 201},
    {{"mag0250.msa", {64, 0, 64}, {248, 0, 248}, 2, -4, 2, KT_CURE_SOUNDS, 16, true, false}, 202},
    {{"mag0260.msa", {248, 64, 248}, {248, 255, 248}, 2, -3, 2, KT_CURE_SOUNDS, 16, true, false}, 206},
    {{"mag0270.msa", {64, 0, 128}, {192, 0, 248}, 2, -4, 4, KT_CURE_SOUNDS, 16, true, false}, 207},
};
#undef KT_CURE_SOUNDS

// The status off the target: a walking member's character for a party caster, a monster for a
// monster caster.
void Cure(int target, int status) {
  // Bit 0 of the caster kind decides what target means: a monster index when set, otherwise a
  // walking slot, which has to be turned into its character before SetStatus.
  if (MagicCast.casterKind & 1) {
    if (target >= 0 && target < kMonsterCount)
      SetStatus(kWhoMonster, target, status, 0, 0);
    else
      ErrorPrint("a cure of monster %d\n", target);
  } else if (target >= 0 && target < kFieldSlots && FieldParty[target].active) {
    SetStatus(kWhoCharacter, static_cast<int>(FieldParty[target].character), status, 0, 0);
  } else {
    ErrorPrint("a cure of walking slot %d, which is empty\n", target);
  }
}

void RunCure(int member) {
  const CureMember& m = kMembers[member];
  int x = 0, y = 0;
  GetCasterPos(&x, &y);
  const int frame = MagicCast.frame;
  const int target = FirstCastTarget();
  switch (MagicCast.phase) {
    case 0: GatherSpell(m.course, x, y); break;
    case 1:
      // Frames count from the start of each phase, so this sound comes 27 frames after the
      // release, not after the cast began.
      if (frame == 27) PlaySoundSlot(8, 0);
      if (frame < 60) break;
      SetEffectSpriteOnUnit(kCureSlot, target, 0, 0, 1);
      SetEffectAnimeMode(kCureSlot, 1);
      PlaySoundSlot(9, 0);
      SetEffectPhase(2);
      break;
    case 2:
      if (frame == 24) PlaySoundSlot(7, 0);
      WaitEffectAnimeEnd(kCasterSlot, 1, 0);
      // This wait is what moves the routine on to phase 3; the caster's wait above only clears its
      // sprite.
      WaitEffectAnimeEnd(kCureSlot, 3, 3);
      break;
    case 3:
      Cure(target, m.status);
      FreeEffectSprites(-1);
      SetEffectPhase(4);
      break;
    case 4: CloseSpell(m.course); break;
    default: break;
  }
}

}  // namespace

void MagicEffect0230() { RunCure(0); }
void MagicEffect0240() { RunCure(1); }
void MagicEffect0250() { RunCure(2); }
void MagicEffect0260() { RunCure(3); }
void MagicEffect0270() { RunCure(4); }

}  // namespace kt
