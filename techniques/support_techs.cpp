/*
 * Runs the techniques that help the party, one frame per call, from the first effect sprite to the
 * state kTechDone. RunSupportTech and RunTechKind6 move through cutInStep by requests in
 * pendingCutInStep, while RunTechKind4 and RunTechKind7 write step directly. Most paths show an
 * animation, run a colour fade or a brightness ramp, and call ApplyTechEffect when that is over;
 * techniques 70 and 86 follow their own frame scripts. routineCounter times the sounds and those
 * two scripts, so the place where it is set back to 0 decides when they happen.
 */
#include "techniques/support_techs.h"

#include <algorithm>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "maps/weather.h"
#include "platform/system.h"
#include "techniques/party_tech.h"
#include "techniques/tech_effects.h"
#include "techniques/tech_visuals.h"

namespace kt {

SupportSummonState SupportSummon = {-1, 0, 0};

namespace {

constexpr int kEffectSprite = 228;
constexpr int kScreenMask = 63;
constexpr int kSceneResetMask = 0x9F;
constexpr int kSummonTech = 41, kDarkTech = 70, kRainTech = 86, kCentreTech = 88;

struct SoundRow {
  int first, last;
  const char* name;
};

// Rows within one table must not overlap: CountWithSound plays a sound for each row that matches
// and does not stop at the first.
constexpr SoundRow kSupportSounds[] = {{0, 9, "105"},   {11, 11, "105"}, {25, 26, "105"}, {41, 42, "105"},
                                       {70, 70, "105"}, {12, 20, "123"}, {24, 24, "123"}, {62, 62, "122"},
                                       {66, 66, "122"}};
constexpr SoundRow kPartySounds[] = {{10, 10, "105"}, {28, 28, "105"}, {88, 88, "105"},
                                     {61, 61, "122"}, {64, 66, "122"}, {86, 86, "163"}};
constexpr SoundRow kDimSounds[] = {{89, 89, "018"}};
constexpr SoundRow kPulseSounds[] = {{28, 28, "018"}, {30, 32, "018"}};

PartyTechStateRecord& S() { return PartyTechState; }

// The sound of the table on the frame whose counter, before it is counted, is 10.
template <size_t N>
void CountWithSound(const SoundRow (&rows)[N]) {
  // The routines set the counter to 0 in their opening step, so the sound falls on the eleventh
  // frame after that step. Technique 70 has no such step and gets its sound on the frame that
  // RunDarkTech sees as 11.
  if (S().routineCounter == 10)
    for (const SoundRow& r : rows)
      if (S().techId >= r.first && S().techId <= r.last) PlaySe(r.name);
  ++S().routineCounter;
}

bool HasTargetAnime() { return S().tech && S().tech->targetAnime; }

void Brightness(int percent) { SetScreenTint(percent, percent, percent); }

int SlotCharacter(int slot) {
  if (slot < 0 || slot >= kFieldSlots || !FieldParty[slot].active) return -1;
  return static_cast<int>(FieldParty[slot].character);
}

// The first target's walking slot, -1 when it names no walking member.
int TargetSlot() {
  if (S().targetCount < 1 || S().targetKind[0] != kTechTargetMember) return -1;
  return SlotCharacter(S().targetIndex[0]) < 0 ? -1 : S().targetIndex[0];
}

void ScreenPosOf(int character, int* x, int* y) {
  *x = *y = 0;
  if (character >= 0) GetCharScreenPos(character, x, y);
}

void SetAction(int character, int action) {
  if (CharacterRecord* c = FindCharacter(character)) c->action = static_cast<int16_t>(action);
}

void ShowEffect(int id, int x, int y, int z, int slot, int anime, int flags, int layer) {
  SPR_SetSpriteAnime2(id, x, y, z, slot, anime);
  SPR_SetSpriteAnimeFlags(id, flags);
  SPR_SetSpriteAnimeLayer(id, layer);
}

// Colour-fade slot 0 from neutral to the technique's fade colour over half the length of
// animation 0 of the data slot.
void StartTechFade(int dataSlot) {
  // Index 4 is the fallback both without a record and for a style outside 0 to 7, which keeps the
  // lookup below in bounds. A data slot of -1 gives a fade of length 0.
  int index = S().tech ? S().tech->style : 4;
  if (index < 0 || index >= 8) {
    ErrorPrint("technique %d has fade colour %d, outside 0-7: no fade colour\n", S().techId, index);
    index = 4;
  }
  const int length = dataSlot >= 0 ? SPR_GetAnimeLength(dataSlot, 0) : 0;
  FadeColour from, to;
  MakeColour(&from, 128, 128, 128);
  const TechFadeColour& c = TechFadeColours[index];
  MakeColour(&to, c.r, c.g, c.b);
  ColourFades[0].active = 0;
  StartColourFade(0, from, to, length / 2);
}

// The fade's end: its slot stopped and the scene and the whole screen neutral again.
void EndTechFade() {
  ColourFades[0].active = 0;
  ColourFades[0].flags = 0;
  ColourFades[0].counter = 0;
  TintTechScene(kSceneResetMask, 128, 128, 128);
  Brightness(100);
}

void Done() {
  S().state = kTechDone;
  S().step = 0;
}

// The sprites are deleted before data slots 32 and 33 are freed, so that neither is left playing
// from freed data.
void ReleaseEffects() {
  SPR_DeleteSpriteAnime(kEffectSprite - 1);
  SPR_DeleteSpriteAnime(kEffectSprite);
  SPR_FreeMsa(kTechTargetSlot - 1, 1);
  SPR_FreeMsa(kTechTargetSlot, 1);
}

void DeleteMemberEffects() {
  for (int k = 0; k < kFieldSlots; ++k) SPR_DeleteSpriteAnime(kEffectSprite + k);
  SPR_FreeMsa(kTechTargetSlot - 1, 1);
}

// Technique 70's own script: the screen darkens, the member's animation plays, it brightens.
void RunDarkTech(int slot) {
  // CountWithSound has already counted this frame, so the first frame reads 1 when the counter
  // starts from 0; the end sets it back for the next routine. The script also runs on without a
  // target, so the technique ends on frame 48 either way.
  const int c = S().routineCounter, character = SlotCharacter(slot);
  const CharacterRecord* target = FindCharacter(character);
  if (c == 1 && target) {
    SetAction(character, kTechActionPlain);
    S().forcedActorAnime = target->direction;
  }
  // Falls by 2 a frame from 98 to 70 on frame 15 and holds there; from frame 33 it climbs from 86
  // and is back at 100 on frame 40.
  if (c < 16) Brightness(std::max(0, 100 - 2 * c));
  if (c == 16 && target) {
    int x, y;
    ScreenPosOf(character, &x, &y);
    // Plays from the member's own data slot, 2 x slot + 1, so walking slot 2 uses data slot 5. The
    // direction picks the animation, counted from 8.
    ShowEffect(kEffectSprite, x, y, 0, 2 * slot + 1, target->direction + 8, kEndHold, 200);
  }
  if (c >= 33 && c <= 47) Brightness(std::min(100, 2 * c + 20));
  if (c != 48) return;
  S().routineCounter = 0;
  Brightness(100);
  if (target) {
    SetStatus(kWhoCharacter, character, 19, 1, 0);
    SetAction(character, kTechActionFinished);
  }
  ResetTechSubStep();
  Done();
  ReleaseEffects();
}

// Technique 41: an allied monster of the first kind slot whose race is not 8, beside the actor.
void Summon() {
  if (GetMonsterCount() >= kMonsterCount || IsBossBattle() || IsEventBattle()) {
    ErrorPrint("technique %d: no summon in a full, boss or scripted battle\n", S().techId);
    return;
  }
  int kind = 0;
  while (kind < kKindSlotCount && KindMonsterData[kind].race == 8) ++kind;
  if (kind == kKindSlotCount || GetKindMonsterNo(kind) == -1) {
    ErrorPrint("technique %d: no monster kind to summon\n", S().techId);
    return;
  }
  // The answer is the monster index plus one: 4 means monster 3, and 0 or less means that nothing
  // was placed.
  const int answer = SummonMonsterNear(kind, S().actor);
  if (answer <= 0) {
    ErrorPrint("technique %d: no free cell beside the actor\n", S().techId);
    return;
  }
  const int m = answer - 1;
  int x = 0, y = 0;
  GetMonsterScreenPos(m, &x, &y);
  SPR_SetSpriteAnimePos(kEffectSprite, x, y, 0);
  SPR_SetSpriteAnimeLayer(kEffectSprite, 199);
  SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + m, 200);
  SupportSummon.summonedMonster = m;
  SupportSummon.summonDone = 1;
}

// The summoned monster drawn plainly at full brightness, its fade over.
void ShowSummoned(int m) {
  SetMonsterBright(m, 128);
  SPR_SetSpriteAnimeMode(kMonsterSpriteAnime + m, 0);
  SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + m, 128);
  SupportSummon.summonFade = 0;
  // The -1 also tells the last test in StepSummonFade that the fade has reached its end, so the
  // monster is not finished off twice.
  SupportSummon.summonedMonster = -1;
}

// 41's wait for its animation, the summoned monster fading in from a tagged frame on.
void StepSummonFade() {
  SupportSummonState& s = SupportSummon;
  // A nonzero tag in the effect's animation starts the fade and holds it at step 1, brightness 8.
  // Once the tag is 0 again each frame adds 8, up to 128 at step 16.
  if (s.summonDone && SPR_GetSpriteAnimeTag(kEffectSprite) != 0) s.summonFade = 1;
  const int m = s.summonedMonster;
  const bool valid = m >= 0 && m < kMonsterCount && Monsters[m].active;
  if (valid && s.summonFade >= 1 && s.summonFade <= 16) {
    SetMonsterBright(m, std::min(128, 8 * s.summonFade));
    if (s.summonFade == 16) {
      ShowSummoned(m);
    } else {
      ++s.summonFade;
    }
  }
  if (!IsTechAnimeDone(kEffectSprite)) return;
  S().pendingCutInStep = 1;
  // Without its animation, or with a tag late in it, the fade has not run to its end.
  if (valid && s.summonedMonster == m) ShowSummoned(m);
}

}  // namespace

int IsTechAnimeDone(int id) {
  if (id < 0 || id >= kSprAnimeCount || !SprAnimes[id].used) return 1;
  const SprAnime& a = SprAnimes[id];
  if (SPR_GetAnimeLength(a.dataSlot, a.animeNo) <= 0) return 1;
  return SPR_IsSpriteAnimeFinished(id);
}

void RunSupportTech() {
  PartyTechStateRecord& s = S();
  TakeTechSubStep();
  CountWithSound(kSupportSounds);
  const int slot = TargetSlot(), character = SlotCharacter(slot);
  if (slot < 0 && s.routineCounter == 1) ErrorPrint("technique %d has no walking member as its target\n", s.techId);
  if (s.techId == kDarkTech) {
    RunDarkTech(slot);
  } else {
    switch (s.cutInStep) {
      case 0: {
        s.routineCounter = 0;
        if (HasTargetAnime() && slot >= 0) {
          int x, y;
          ScreenPosOf(character, &x, &y);
          ShowEffect(kEffectSprite, x, y, 0, kTechTargetSlot, 0, kEndHold, 200);
        }
        s.pendingCutInStep = 1;
        // The fade is timed by the technique's own target animation, or else by the target
        // member's data slot; with neither its length is 0.
        StartTechFade(HasTargetAnime() ? kTechTargetSlot : slot >= 0 ? 2 * slot + 1 : -1);
        if (s.techId == kSummonTech) {
          Summon();
          // Replaces the request made above: 41 goes through sub-step 2 first and comes back to 1
          // when its animation is done. The colour fade is set up already but waits, since
          // ApplyColourFade is called in sub-step 1.
          s.pendingCutInStep = 2;
        }
        break;
      }
      case 1:
        if (ApplyColourFade(kScreenMask, 0) == 2) {
          // The actor too: its sprite leaves the technique's data slot before the end frees it.
          SetAction(character, kTechActionFinished);
          SetAction(s.actor, kTechActionFinished);
          ApplyTechEffect();
          ResetTechSubStep();
          Done();
          EndTechFade();
          ReleaseEffects();
        }
        break;
      case 2: StepSummonFade(); break;
      default: break;
    }
  }
  ++s.cutInFrames;
}

void RunTechKind4() {
  PartyTechStateRecord& s = S();
  TakeTechSubStep();
  CountWithSound(kPartySounds);
  static bool rainStarted = false;
  // This routine moves on by writing step itself, so a new step runs on the next call without a
  // pending request.
  switch (s.step) {
    case 0:
      s.routineCounter = 0;
      rainStarted = false;
      if (s.techId == kRainTech) {
        // The rain skips the member effects and the colour fade; step 2 does its own tinting and
        // waits for the popups instead.
        s.step = 2;
        break;
      }
      if (s.techId == kCentreTech) {
        ShowEffect(kEffectSprite, 320, 240, 0, kTechTargetSlot, 0, kEndDelete, 200);
      } else {
        for (int k = 0; k < kFieldSlots; ++k) {
          const int character = SlotCharacter(k);
          if (character < 0) continue;
          int x, y;
          ScreenPosOf(character, &x, &y);
          ShowEffect(kEffectSprite + k, x, y, 0, kTechTargetSlot, 0, kEndDelete, 200);
        }
      }
      s.step = 1;
      StartTechFade(kTechTargetSlot);
      if (TechActorSlot() >= 0) SPR_SetSpriteAnimeFlags(TechActorSlot(), kEndHold);
      break;
    case 1:
      if (ApplyColourFade(kScreenMask, 0) == 2) {
        Done();
        EndTechFade();
        ApplyTechEffect();
        DeleteMemberEffects();
      }
      break;
    case 2: {
      const int c = s.routineCounter;
      // The first frame here reads 1. The tint grows to 115, 130, 115 on frame 15 and holds, then
      // starts down from 116, 132, 116 on frame 80 and reaches 100 in all three on frame 96.
      if (c < 16) SetScreenTint(100 + c, 100 + 2 * c, 100 + c);
      if (c < 80) {
        if (!rainStarted) StartWeather(1);
        rainStarted = true;
        UpdateWeather();
      }
      if (c >= 80 && c <= 96) {
        const int d = c - 80;
        SetScreenTint(116 - d, 132 - 2 * d, 116 - d);
      }
      if (c == 70)
        for (int r = 0; r < kRosterSlots; ++r) {
          if (!Roster[r].used) continue;
          const int character = static_cast<int>(Roster[r].character);
          if (!FindCharacter(character)) continue;
          // Rolled for each used roster slot, walking or not: 29 to 32 percent of the maximum, so
          // 500 HP and a roll of 2 give 155.
          const int amount = GetMaxHP(character) * (29 + platform::RandomMod(4)) / 100;
          DamagePartyMember(r, -1, -1, 1, -1, amount);
        }
      if (c >= 70) UpdateDefeatsNoReward();
      if (c == 90) StartWeather(0);
      if (c >= 96 && ArePopupsFinished()) {
        Brightness(100);
        Done();
        DeleteMemberEffects();
      }
      break;
    }
    default: break;
  }
  ++s.cutInFrames;
}

void RunTechKind6() {
  PartyTechStateRecord& s = S();
  CountWithSound(kDimSounds);
  TakeTechSubStep();
  const int f = s.cutInFrames;
  switch (s.cutInStep) {
    case 0:
      // Set back on every frame of the darkening, so the sound is timed from the animation and not
      // from the start of the technique.
      s.routineCounter = 0;
      if (f < 16) {
        // Goes from 100 down to 40 on frame 15; sub-step 2 climbs from 36 to 96 and then sets 100.
        Brightness(100 - 4 * f);
        break;
      }
      if (HasTargetAnime()) {
        int x, y;
        ScreenPosOf(s.actor, &x, &y);
        ShowEffect(kEffectSprite, x, y, 0, kTechTargetSlot, 0, kEndHold, 200);
      }
      s.pendingCutInStep = 1;
      break;
    case 1:
      // Without a target animation no sprite was started. IsTechAnimeDone counts an unused id as
      // done, so the technique moves on instead of waiting here.
      if (IsTechAnimeDone(kEffectSprite)) {
        SPR_DeleteSpriteAnime(kEffectSprite);
        s.pendingCutInStep = 2;
      }
      break;
    case 2:
      if (f < 16) {
        Brightness(36 + 4 * f);
        break;
      }
      Brightness(100);
      SetAction(s.actor, kTechActionFinished);
      ApplyTechEffect();
      Done();
      ResetTechSubStep();
      ReleaseEffects();
      s.routineCounter = 0;
      break;
    default: break;
  }
  ++s.cutInFrames;
}

void RunTechKind7() {
  PartyTechStateRecord& s = S();
  TakeTechSubStep();
  CountWithSound(kPulseSounds);
  switch (s.step) {
    case 0: {
      s.routineCounter = 0;
      if (HasTargetAnime()) {
        const int z = s.techId == 30 ? 72 : (s.techId == 31 || s.techId == 32) ? 40 : 0;
        int x, y;
        ScreenPosOf(s.actor, &x, &y);
        ShowEffect(kEffectSprite, x, y, z, kTechTargetSlot, 0, kEndHold, 200);
      }
      s.step = 1;
      const int slot = TechActorSlot();
      StartTechFade(HasTargetAnime() ? kTechTargetSlot : slot >= 0 ? 2 * slot + 1 : -1);
      break;
    }
    case 1:
      if (ApplyColourFade(kScreenMask, 0) == 2) {
        // The actor's action changes before ReleaseEffects frees the data its sprite may still
        // use, the same order as in RunSupportTech.
        SetAction(s.actor, kTechActionFinished);
        ApplyTechEffect();
        Done();
        EndTechFade();
        ReleaseEffects();
        s.routineCounter = 0;
      }
      break;
    default: break;
  }
  ++s.cutInFrames;
}

}  // namespace kt
