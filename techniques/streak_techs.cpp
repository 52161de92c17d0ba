/*
 * Plays the cut-ins of techniques 111 to 113, from the gathering streaks and the whitening screen
 * to the blow on the collected targets. RunSpecialTech2 handles one frame per call: it plays the
 * sound cued by the frame before, runs the sequence for the technique number and counts
 * cutInFrames. A sequence keeps its place in the shared PartyTechState, with cutInStep as its
 * stage and cutInFrames as its clock, and asks for the next stage through pendingCutInStep. The
 * closing stage must undo what the cut-in changed, such as brightness, particles and the loaded
 * animation.
 */
#include "techniques/streak_techs.h"

#include <algorithm>

#include "battle/damage.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/bmp.h"
#include "engine/color_cycle.h"
#include "engine/display.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "game/stats.h"
#include "magic/cast_streaks.h"
#include "magic/magic_data.h"
#include "platform/system.h"
#include "techniques/area_techs.h"
#include "techniques/cut_ins.h"
#include "techniques/party_tech.h"
#include "techniques/tech_effects.h"

namespace kt {

namespace {

constexpr int kEffectSprite = 228;
int BurstCount = 0;  // technique 112's bursts so far
int VoiceCue = 0;    // the voice cue for the next frame

PartyTechStateRecord& S() { return PartyTechState; }

bool Boss() { return IsBossBattle() != 0; }

CharacterRecord* Actor() { return FindCharacter(S().actor); }

// A streak colour from red 0..31, green 0..255 and blue 0..31.
uint16_t StreakColour(int r, int g, int b) { return MakeColor(r << 3, g, b << 3); }

void ColourStreaks(int t) {
  ClearStreakParticles();
  if (t == 112)
    SetStreakParticleColours(StreakColour(31, 64, 0), StreakColour(31, 255, 31));
  else
    SetStreakParticleColours(StreakColour(0, 64, 31), StreakColour(31, 255, 31));
}

// The actor holds its technique pose: forced animation 0, action state 24, held at the end.
void HoldPose() {
  S().forcedActorAnime = 0;
  if (CharacterRecord* a = Actor()) a->action = 24;
  const int slot = TechActorSlot();
  if (slot >= 0) SPR_SetSpriteAnimeFlags(slot, kEndHold);
}

// The targets a blow reaches: every one, only the first in the boss battle.
int StruckCount() { return Boss() ? std::min(1, S().targetCount) : std::clamp(S().targetCount, 0, kMaxTechTargets); }

// Frame 0 of sub-step 0 gives cue 1 and frame 10 gives cue 2. RunSpecialTech2 plays them one call
// later, on frames 1 and 11; later sub-steps give none.
int Cue(int c) { return S().cutInStep != 0 ? 0 : c == 0 ? 1 : c == 10 ? 2 : 0; }

void ShowTechAnime(int id, int x, int y, int anime) {
  const int techSlot = TechAnimeSlot();
  // The old animation goes before the slot is checked, so without a technique data slot the id
  // ends up empty instead of still showing its last effect.
  SPR_DeleteSpriteAnime(id);
  if (techSlot < 0) return;
  SPR_SetSpriteAnime(id, x, y, techSlot, anime);
  SPR_SetSpriteAnimeLayer(id, 200);
  SPR_SetSpriteAnimeFlags(id, kEndDelete);
}

}  // namespace

void SpawnTechStreaks(int x, int y) { SpawnCastParticlesAt(x, y); }

void RunSpecialTech2() {
  PartyTechStateRecord& s = S();
  TakeTechSubStep();
  if (s.phase == -1) VoiceCue = 0;  // a routine's first frame: nothing left from an aborted one
  if (VoiceCue == 1) PlaySe("162");
  if (VoiceCue == 2 && s.techId >= 111 && s.techId <= 113) PlayTechVoice();
  switch (s.techId) {
    case 111: VoiceCue = RunSequence111(); break;
    case 112: VoiceCue = RunSequence112(); break;
    case 113: VoiceCue = RunSequence113(); break;
    default:
      // An unknown number must still be brought to its end here; otherwise the state would stay at
      // kTechRunning until the tick limit of UpdateTech.
      ErrorPrint("technique %d has no streak sequence: it ends at once\n", s.techId);
      VoiceCue = 0;
      EnterCutInScene(0, 0);
      ResetTechSubStep();
      FinishTechRoutine(kTechDone);
      break;
  }
  if (s.state != kTechRunning) VoiceCue = 0;
  ++s.cutInFrames;
}

int RunSequence111() {
  PartyTechStateRecord& s = S();
  const int c = s.cutInFrames, cue = Cue(c);
  if (s.cutInStep == 0) {
    if (c == 0) {
      EnterCutInScene(1, 0);
      HoldPose();
      ColourStreaks(111);
      LoadCutInBackdrop();
    }
    if (c < 40) SpawnTechStreaks(320, 240);
    // Climbs by 4 a frame from 104 on frame 40 and meets the cap of 199 on frame 64, well before
    // the blow on frame 81.
    if (c >= 40 && c <= 79) SetTechBrightness(std::min(199, 4 * c - 56));
    if (c == 80) PlaySe("166");
    if (c == 81) {
      SetTechBrightness(100);
      SetDisplayMode(5);
      const CharacterRecord* a = Actor();
      // The SP are read once before the drain, so blow and cost rest on the same number. Each
      // monster gets its own roll of 75 to 104 percent: 200 SP and a roll of 10 give 85 percent,
      // 170 damage.
      const int sp = a ? a->stats.sp : 0;
      for (int i = 0; i < StruckCount(); ++i) {
        const int m = TechTargetMonster(i);
        if (m >= 0) DamageMonster(m, -1, -1, 0, 11, sp * (75 + platform::RandomMod(30)) / 100);
      }
      const int slot = TechActorSlot();
      if (slot >= 0) DrainFieldMemberMP(slot, sp);
      EnableDefeats(1);
      ShowMapObjectSprites(0);
      TechCutIn.layout = 1;
    }
    if (c >= 80) SetCutInTone(128);
    if (c == 112) s.forcedActorAnime = 1;
    if (c >= 112 && ArePopupsFinished()) {
      s.pendingCutInStep = 1;
      TechCutIn.layout = 0;
      ShowMapObjectSprites(1);
    }
  } else if (s.cutInStep == 1 && c > 10) {
    FinishTechRoutine(kTechDone);
    ApplyTechEffect();
    SetDisplayMode(4);
    SPR_DeleteSpriteAnime(kEffectSprite);
    SPR_FreeMsa(kTechTargetSlot, 0);
    SetCutInTone(128);
    SetTechBrightness(100);
    EnterCutInScene(0, 0);
    FreeAreaParticles();
    ResetTechSubStep();
  }
  return cue;
}

int RunSequence112() {
  PartyTechStateRecord& s = S();
  const int c = s.cutInFrames, cue = Cue(c);
  if (s.cutInStep == 0) {
    if (c == 0) {
      BurstCount = 0;
      EnterCutInScene(1, 0);
      ColourStreaks(112);
    }
    if (c == 60) PlaySe("082");
    if (c == 70) PlaySe("083");
    if (c == 80) PlaySe("084");
    if (c == 90) PlaySe("085");
    if (c == 32) {
      HoldPose();
      ShowTechAnime(kEffectSprite, 320, 256, 2);
    }
    if (c < 112) {
      if (c < 72)
        SpawnTechStreaks(320, 240);
      else
        SetTechBrightness(std::min(199, 4 * c - 184));
      // Frames 63 to 101 without the multiples of 4 make 29 bursts, on sprites 229 to 257. The
      // bound of 259 is also the last id that the sweep on frame 112 deletes, so the two must
      // change together.
      if (c >= 63 && c <= 101 && c % 4 != 0 && 229 + BurstCount <= 259) {
        const int x = platform::RandomMod(640), y = platform::RandomMod(480);
        ShowTechAnime(229 + BurstCount, x, y, 1);
        ++BurstCount;
      }
    }
    if (c == 112)
      for (int id = kEffectSprite; id <= 259; ++id) SPR_DeleteSpriteAnime(id);
    if (c == 113) {
      SetTechBrightness(100);
      const int roster = FindRosterSlot(s.actor);
      for (int i = 0; i < StruckCount(); ++i) {
        const int m = TechTargetMonster(i);
        if (m < 0) continue;
        const int magic = CalcTechMagicDamage(0, roster, 112 | 0x8000, m);
        // Works out as a quarter of the magic damage plus the whole plain damage: 200 and 50 give
        // (100 + 100) / 2 = 100.
        DamageMonster(m, -1, -1, 0, 11, (magic / 2 + CalcDamage(0, s.actor, m, 1) * 2) / 2);
        PlaySe("095");
      }
      EnableDefeats(1);
    }
    if (c >= 113 && ArePopupsFinished()) s.pendingCutInStep = 1;
  } else if (s.cutInStep == 1) {
    FinishTechRoutine(kTechDone);
    SPR_DeleteSpriteAnime(227);
    SPR_DeleteSpriteAnime(kEffectSprite);
    SPR_FreeMsa(kTechTargetSlot, 0);
    SetTechBrightness(100);
    FreeAreaParticles();
    EnterCutInScene(0, 0);
    ResetTechSubStep();
  }
  return cue;
}

int RunSequence113() {
  PartyTechStateRecord& s = S();
  const int c = s.cutInFrames, cue = Cue(c);
  TechCutInRecord& pic = TechCutIn;
  if (s.cutInStep == 0) {
    if (c == 0) {
      EnterCutInScene(1, 0);
      HoldPose();
      ColourStreaks(113);
      ClearColorCycles();
      FreeImage(&pic.picture);
      if (!LoadPackBmp("grpdata.pac", "tec113ef.bmp", &pic.picture) || !pic.picture.palette) {
        ErrorPrint("tec113ef.bmp was not loaded: the blow shows no picture\n");
        FreeImage(&pic.picture);
      }
      pic.layout = 0;
    }
    if (c == 80) PlaySe("166");
    if (c < 40)
      SpawnTechStreaks(320, 224);
    else
      SetTechBrightness(std::min(199, 4 * c - 56));
    if (c >= 73) {
      SetCutInTone(0);
      pic.layout = 3;
      s.pendingCutInStep = 1;
    }
  } else if (s.cutInStep == 1) {
    // Rises from 0 to 112 in steps of 16 over frames 0 to 7. This needs cutInFrames to start again
    // with the sub-step, as does the blow on frame 4.
    if (c < 8) SetCutInTone(16 * c);
    if (c == 4) {
      ResetDefeats();
      CharacterRecord* a = Actor();
      const int hp = a ? a->stats.hp : 0;
      // One roll of 70 to 99 percent of the actor's HP serves all targets, unlike 111: 300 HP and
      // a roll of 20 give 270. The floor of 1 covers a missing actor or very low HP.
      const int damage = std::max(1, hp * (70 + platform::RandomMod(30)) / 100);
      for (int i = 0; i < StruckCount(); ++i) {
        const int m = TechTargetMonster(i);
        if (m >= 0) DamageMonster(m, -1, -1, 0, -1, damage);
      }
      EnableDefeats(1);
      const int slot = TechActorSlot();
      // The cost uses the HP read before the blow and is one point short of all of them, 299 of
      // 300. Below 3 HP nothing is paid.
      if (hp >= 3 && slot >= 0) DamageFieldMember(slot, hp - 1);
    }
    if (c < 32) SetTechBrightness(100);
    if (c == 32) pic.layout = 0;
    if (c >= 32 && ArePopupsFinished()) {
      FinishTechRoutine(kTechDone);
      SPR_DeleteSpriteAnime(kEffectSprite);
      SPR_FreeMsa(kTechTargetSlot, 1);
      SetTechBrightness(100);
      FreeCutInPicture();
      FreeAreaParticles();
      ResetTechSubStep();
      EnterCutInScene(0, 0);
    }
  }
  return cue;
}

}  // namespace kt
