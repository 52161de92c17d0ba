/*
 * Runs the party's close-range techniques and its weapon techniques as small state machines,
 * stepped one call per frame. The melee path rolls a result per target, dims the screen for some
 * techniques, waits on the animations to apply effects, brightens and cleans up, in phase order 0,
 * 4, 1, 5, 2; a theft goes 0, 6, 2. The weapon path hands over to the shared attack code, except
 * for technique 69, which plays its own ring and beams. The phase, its frame count and the targets
 * live in PartyTechState, while the results and the theft's details live in MeleeTechState.
 */
#include "techniques/melee_techs.h"

#include <algorithm>
#include <cstdio>

#include "battle/combat_fx.h"
#include "battle/damage.h"
#include "battle/hit_sequences.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/weapon_attack.h"
#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/items.h"
#include "game/message.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "maps/field_mode.h"
#include "platform/system.h"
#include "techniques/party_tech.h"
#include "techniques/support_techs.h"
#include "techniques/tech_effects.h"
#include "techniques/tech_visuals.h"

namespace kt {

MeleeTechStateRecord MeleeTechState = {};
WeaponTechStateRecord WeaponTechState = {};

namespace {

// First of a run of sprite ids: target i's effect is 228 + i, and the ring reuses the same ids.
constexpr int kEffectSprite = 228;
constexpr int kTheft = 27, kDeath = 38, kRing = 69, kWeaponReach = 42;
// Progress of one target. The roll gives kMiss or kLands, and both still count as open; kDying is
// entered by technique 38 alone, and kDone takes the target out of the later steps.
constexpr int kMiss = 0, kLands = 1, kDying = -1, kDone = 2;

PartyTechStateRecord& S() { return PartyTechState; }
MeleeTechStateRecord& M() { return MeleeTechState; }

struct CounterSound {
  int first, last, counter;
  const char* name;
};

// Rows are tested independently, so a technique may have several: in the weapon table 56 sounds at
// count 10 and again at 30.
constexpr CounterSound kMeleeSounds[] = {
    {21, 22, 10, "105"}, {33, 40, 10, "105"}, {27, 27, 10, "103"}, {72, 79, 10, "161"}};
constexpr CounterSound kWeaponSounds[] = {{47, 49, 10, "105"}, {55, 60, 10, "105"}, {69, 69, 10, "167"},
                                          {48, 49, 30, "103"}, {56, 60, 30, "103"}, {47, 47, 50, "103"},
                                          {69, 69, 90, "108"}};

template <size_t N>
void CountWithSounds(const CounterSound (&rows)[N]) {
  for (const CounterSound& r : rows)
    if (S().techId >= r.first && S().techId <= r.last && S().routineCounter == r.counter) PlaySe(r.name);
  // Counted after the test, and not reset between phases, so a sound's time runs from the start of
  // the technique and not of the phase.
  ++S().routineCounter;
}

bool Dimmed(int t) { return t >= 72 && t <= 79; }

bool HasTargetAnime() { return S().tech && S().tech->targetAnime; }

// Without a technique record the style is 0, which StepTargets reports and finishes at once.
int Style() { return S().tech ? S().tech->style : 0; }

// The monster of target i, -1 when the entry names none.
int TargetMonster(int i) {
  if (i < 0 || i >= S().targetCount || i >= kMaxTechTargets || S().targetKind[i] != kTechTargetMonster) return -1;
  const int m = S().targetIndex[i];
  return m >= 0 && m < kMonsterCount ? m : -1;
}

// Clamped so that a negative count runs no loop and a large one stays inside the result arrays.
int Targets() { return std::clamp(S().targetCount, 0, kMaxTechTargets); }

void SetActorAction(int action) {
  if (CharacterRecord* c = FindCharacter(S().actor)) c->action = static_cast<int16_t>(action);
}

void Miss(int m) {
  // Takes the -1 of TargetMonster without harm.
  if (m >= 0) DamageMonster(m, -1, -1, 4, -1, 0);
}

int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

int DirectionOf(int sx, int sy) {
  for (int d = 0; d < 8; ++d)
    if (kDirDx[d] == sx && kDirDy[d] == sy) return d;
  return -1;
}

// The first outcome of a target. Styles 1 and 2 land without a roll when their technique isn't
// listed. Styles 3 and 4 start as kMiss, but StepTargets doesn't read that as a failure for them.
int Roll(int t, int m) {
  switch (t) {
    case 27: case 33: case 34: case 35: case 37: case 40:
    case 72: case 73: case 74: case 75: case 76: case 77: case 79:
      return RollTechHit(50, m);
    case 36: return RollTechHit(0, m);
    case 38: case 39: case 78: return RollTechHit(80, m);
    default: return Style() == 1 || Style() == 2 ? kLands : kMiss;
  }
}

void StartMelee() {
  PartyTechStateRecord& s = S();
  MeleeTechStateRecord& st = M();
  s.routineCounter = 0;
  // The usual next phase; a theft with a target and an actor replaces it with 6 further down, and
  // so skips the dimming and StepTargets.
  GoToTechPhase(4);
  for (int& r : st.result) r = kMiss;
  for (int& f : st.fadeFrames) f = 0;
  const int actorSlot = TechActorSlot();
  for (int i = 0; i < Targets(); ++i) {
    const int m = TargetMonster(i);
    if (m < 0) continue;
    if (HasTargetAnime()) {
      int x = 0, y = 0;
      GetMonsterScreenPos(m, &x, &y);
      SPR_SetSpriteAnime(kEffectSprite + i, x, y, kTechTargetSlot, 0);
      SPR_SetSpriteAnimeFlags(kEffectSprite + i, kEndDelete);
      SPR_SetSpriteAnimeLayer(kEffectSprite + i, 255);
    }
  }
  if (actorSlot >= 0) SPR_SetSpriteAnimeLayer(actorSlot, 255);
  for (int i = 0; i < Targets(); ++i) {
    const int m = TargetMonster(i);
    if (m < 0) continue;
    // The raised layers of actor and targets last until EndMelee puts them back to 128.
    SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + m, 254);
    st.result[i] = Roll(s.techId, m);
  }
  const int first = TargetMonster(0);
  const CharacterRecord* actor = FindCharacter(s.actor);
  if (s.techId == kTheft && first >= 0 && actor) {
    const int d = DirectionOf(Sign(Monsters[first].x - actor->x), Sign(Monsters[first].y - actor->y));
    // The theft animations follow the eight facings, so direction 3 becomes 11; StepTheft
    // subtracts the 8 again to find the way to move. When no direction fits, the actor's own
    // facing is used.
    s.forcedActorAnime = (d < 0 ? actor->direction : d) + 8;
    GoToTechPhase(6);
  } else if (s.techId == kTheft) {
    ErrorPrint("technique %d has no target: no theft\n", s.techId);
  }
  ClearDrawList();
}

// The status attacks whose effect waits for the target-side animation.
bool StatusAttack(int t) { return (t >= 33 && t <= 37) || t == 39 || t == 40; }

// One frame of technique 38 on target i.
void StepDeath(int i, int m) {
  MeleeTechStateRecord& st = M();
  if (st.result[i] != kDying) {
    // The verdict waits for the effect's animation. A death that landed starts its fade on the
    // next call.
    if (!IsTechAnimeDone(kEffectSprite + i)) return;
    if (st.result[i] == kLands) {
      st.result[i] = kDying;
      st.fadeFrames[i] = 0;
    } else {
      Miss(m);
      st.result[i] = kDone;
    }
    return;
  }
  // Frame 0 of the fade deals the blow, so it is dealt once.
  if (st.fadeFrames[i] == 0) {
    int x = 0, y = 0;
    GetMonsterScreenPos(m, &x, &y);
    DamageMonster(m, x, y, 4, -1, 1);
    // The defeat it records runs beside the fade and pays the experience and gold at its end;
    // held, it waited for a later technique, whose reset dropped it unpaid.
    EnableDefeats(1);
  }
  // Brightness falls from 128 by 8 a frame to 8 on the sixteenth, after which the monster is
  // removed.
  SetMonsterBright(m, 128 - 8 * st.fadeFrames[i]);
  if (++st.fadeFrames[i] >= 16) {
    RemoveMonster(m);
    st.result[i] = kDone;
  }
}

// Works in two passes. The first moves each open target along by its own animation or the actor's
// tag; the second, once the actor's animation is over, settles whatever is still open. Marking a
// target kDone in the first pass is what stops its effect from being applied again in the second.
void StepTargets() {
  PartyTechStateRecord& s = S();
  MeleeTechStateRecord& st = M();
  const int t = s.techId, actorSlot = TechActorSlot();
  for (int i = 0; i < Targets(); ++i) {
    const int m = TargetMonster(i);
    if (st.result[i] == kDone) continue;
    if (m < 0) {
      st.result[i] = kDone;
      continue;
    }
    if (StatusAttack(t)) {
      if (IsTechAnimeDone(kEffectSprite + i)) {
        if (st.result[i] != kMiss) ApplyTechEffectOnTarget(m);
        st.result[i] = kDone;
        SetActorAction(kTechActionFinished);
      }
    } else if (t == kDeath) {
      StepDeath(i, m);
    } else if (Dimmed(t)) {
      // struck below, once the actor's animation has ended
    } else if (Style() >= 1 && Style() <= 3) {
      if (IsTechAnimeDone(kEffectSprite + i)) st.result[i] = kDone;
    } else if (Style() == 4) {
      // The tag comes from the actor's current animation command, so all open targets are struck
      // on the same frame. One of the top four of 16 bits must be set: 0x2000 strikes, 0x0200 does
      // not.
      const int tag = actorSlot >= 0 ? SPR_GetSpriteAnimeTag(actorSlot) : 0;
      if (tag & 0xF000) {
        SpawnHits(tag, m);
        st.result[i] = kDone;
      }
    } else {
      if (i == 0) ErrorPrint("technique %d has style %d, outside 1-4: its targets are done at once\n", t, Style());
      st.result[i] = kDone;
    }
  }
  bool open = false, dying = false;
  for (int i = 0; i < Targets(); ++i) {
    open = open || st.result[i] != kDone;
    dying = dying || st.result[i] == kDying;
  }
  // A dying target finishes its own fade and removal first.
  if (open && !dying && (actorSlot < 0 || IsTechAnimeDone(actorSlot))) {
    if (actorSlot >= 0) SPR_SetSpriteAnimeLayer(actorSlot, 128);
    for (int i = 0; i < Targets(); ++i) {
      const int m = TargetMonster(i);
      if (st.result[i] == kDone || m < 0) continue;
      if (StatusAttack(t)) {
        // The target-side animation outlasts the actor's: a status that landed still holds.
        if (st.result[i] == kLands) ApplyTechEffectOnTarget(m);
      } else if (t == kDeath) {
        // So does a death that landed: its fade runs, and the technique waits for it.
        if (st.result[i] == kLands) {
          st.result[i] = kDying;
          st.fadeFrames[i] = 0;
        }
      } else if (Dimmed(t) && t != 78) {
        if (st.result[i] == kLands)
          ApplyTechEffectOnTarget(m);
        else
          Miss(m);
      } else if (t == 78) {
        if (st.result[i] == kLands)
          DamageMonster(m, -1, -1, 4, 4, 1);
        else
          Miss(m);
      }
    }
    if (t == 78) EnableDefeats(1);
    // Recounted, because a death that landed may just have become kDying; that keeps the phase
    // open for the fade, while the others are closed.
    open = false;
    for (int i = 0; i < Targets(); ++i) {
      if (st.result[i] == kDying) {
        open = true;
      } else {
        st.result[i] = kDone;
      }
    }
    SetActorAction(kTechActionFinished);
  }
  // The popups must have gone too before the screen brightens.
  if (!open && !IsPopupActive()) GoToTechPhase(5);
}

// Undoes the move of StepTheft; both ways out of the theft need it, or the actor would stay beside
// the target.
void RestoreHome() {
  if (CharacterRecord* a = FindCharacter(S().actor)) {
    a->x = static_cast<int16_t>(M().homeX);
    a->y = static_cast<int16_t>(M().homeY);
  }
}

// The stolen item, 0 when the kind's entry names no item of the table.
int StolenItem(int m) {
  const MonsterData* k = GetMonsterKindData(m);
  if (!k) return 0;
  // Entry 1 is taken when the second theft roll also succeeded, entry 0 otherwise.
  const int id = k->stealItems[M().theftSecond ? 1 : 0];
  if (id <= 0 || id >= kItemTableSize || !GetItemRecord(id)) {
    ErrorPrint("technique %d: monster %d's steal item %d is no item\n", S().techId, m, id);
    return 0;
  }
  return id;
}

// Frame 0 rolls the theft and remembers the actor's place, the following frames hold the actor
// displaced, and frame 16 shows the outcome. A success stays until at least frame 32.
void StepTheft() {
  PartyTechStateRecord& s = S();
  MeleeTechStateRecord& st = M();
  const int f = s.phaseFrame, m = TargetMonster(0);
  CharacterRecord* actor = FindCharacter(s.actor);
  if (!actor || m < 0) {
    GoToTechPhase(2);
    return;
  }
  if (f == 0) {
    // With rolls of 0 to 99, a threshold of 70 wins on 71 to 99, 29 in 100, and one of 40 wins 59
    // in 100. The second entry needs another roll over the same threshold.
    const int threshold = GetStatus(kWhoCharacter, 0, 30) ? 40 : 70;
    st.theftWins = platform::RandomMod(100) > threshold ? 1 : 0;
    st.theftSecond = st.theftWins && platform::RandomMod(100) > threshold ? 1 : 0;
    // A hit rolled by StartMelee turns a lost theft into a won one, but theftSecond is already 0,
    // so it yields the first entry.
    if (!st.theftWins && st.result[0] == kLands) st.theftWins = 1;
    st.homeX = actor->x;
    st.homeY = actor->y;
  } else {
    const int d = s.forcedActorAnime - 8;
    if (d >= 0 && d < 8) {
      // Computed from the stored home each time, so the displacement stays at two steps and
      // doesn't add up over the frames.
      actor->x = static_cast<int16_t>(st.homeX + 2 * kDirDx[d]);
      actor->y = static_cast<int16_t>(st.homeY + 2 * kDirDy[d]);
    }
  }
  if (f == 16 && st.theftWins) {
    const int item = StolenItem(m);
    if (item) {
      AddItem(0, item, 1, 0);
      const ItemRecord* r = GetItemRecord(item);
      char text[96];
      // The Korean object particle depends on the name's last sound: 를 after a vowel, 을 after a
      // consonant.
      std::snprintf(text, sizeof text, EndsWithVowel(r->name) ? "<c3%s>를　훔쳤다！" : "<c3%s>을　훔쳤다！", r->name);
      int x = 0, y = 0;
      GetCharScreenPos(s.actor, &x, &y);
      ShowPopup(0, 160, 200, 320, 40, x, y, 1, text);
      LoadWindowSkin();
    } else {
      // No item to give makes it a failure in the same frame, so the block below still shows its 0
      // at frame 16.
      st.theftWins = 0;
    }
  }
  if (!st.theftWins) {
    if (f == 16) {
      int x = 0, y = 0;
      GetMonsterScreenPos(m, &x, &y);
      ClearNumberPopups();
      AddNumberPopup(x, y, 0, -1);
    }
    if (f >= 17 && IsPopupActive()) {
      RestoreHome();
      GoToTechPhase(2);
    }
  } else if (f >= 32 && IsPopupReady()) {
    HidePopup();
    RestoreHome();
    GoToTechPhase(2);
  }
}

void EndMelee() {
  PartyTechStateRecord& s = S();
  s.state = kTechDone;
  s.step = 0;
  const int actorSlot = TechActorSlot();
  if (actorSlot >= 0) SPR_SetSpriteAnimeLayer(actorSlot, 128);
  for (int i = 0; i < Targets(); ++i)
    if (TargetMonster(i) >= 0) SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + TargetMonster(i), 128);
  // Clears 16 ids, used or not, before the slot that their pictures come from is freed.
  for (int id = kEffectSprite; id <= 243; ++id) SPR_DeleteSpriteAnime(id);
  SPR_FreeMsa(kTechTargetSlot, 0);
  if (actorSlot >= 0) SPR_SetSpriteAnimeFlags(actorSlot, kEndLoop);
}

// Technique 69's ring and beams.
void StepRing() {
  PartyTechStateRecord& s = S();
  WeaponTechStateRecord& w = WeaponTechState;
  const int f = s.phaseFrame;
  const CharacterRecord* actor = FindCharacter(s.actor);
  int ax = 0, ay = 0;
  GetCharScreenPos(s.actor, &ax, &ay);
  // Phase 0 builds a ring of nine sprites around the actor and pauses them one by one; phase 1
  // sends the beams out; phase 2 waits for the defeats and popups.
  if (s.phase == 0) {
    if (f == 0) {
      s.routineCounter = 0;
      w.beamCount = 0;
      for (int k = 0; k < 9; ++k) {
        // Angles are 256 to the turn, starting at 192: sprite 0 gets 192, sprite 1 gets 220,
        // sprite 3 gets 21 after wrapping. The cosine is read 64 entries further on, so the table
        // must reach beyond 256 entries.
        const int a = (256 * k / 9 + 192) % 256;
        const int x = ax + 48 * SineTable[a + 64] / 4096, y = ay + 48 * SineTable[a] / 4096;
        SPR_SetSpriteAnime(kEffectSprite + k, x, y, kTechTargetSlot, 0);
        SPR_SetSpriteAnimeFlags(kEffectSprite + k, kEndLoop);
      }
    }
    // True on frames 14, 22 and so on to 78, which pauses the nine sprites in the order they were
    // placed.
    if (f >= 10 && (f - 6) % 8 == 0 && w.beamCount < 9) {
      SPR_SetSpriteAnimeFlags(kEffectSprite + w.beamCount, kAnimePaused);
      ++w.beamCount;
    }
    if (f > 81) {
      ResetDefeats();
      GoToTechPhase(1);
    }
    return;
  }
  if (s.phase == 1) {
    // Places a beam sprite on frames 6 to 54 in steps of 6, the nth at 32 * n pixels from the
    // actor along its facing. Without an actor nothing is placed, but the phase still runs out.
    if (f > 0 && f % 6 == 0 && f < 56 && actor) {
      const int n = f / 6, d = actor->direction & 7;
      const int x = ax + 32 * n * kDirDx[d], y = ay + 32 * n * kDirDy[d];
      SPR_SetSpriteAnime(238 + n, x, y, kTechTargetSlot, 1);
      SPR_SetSpriteAnimeFlags(238 + n, kEndDelete);
      // Every second beam sprite strikes, on frames 12, 24, 36 and 48, at 64, 128, 192 and 256
      // pixels out.
      if (f % 12 == 0) {
        int tx = 0, ty = 0;
        ScreenToTile(x, y, &tx, &ty);
        const int found = FindMonsterAt(tx, ty);
        if (found > 0) {
          // The search gives the monster's index plus one, so that 0 can mean an empty tile.
          const int m = found - 1;
          // A fifth more than the normal damage, rounded down: 57 becomes 68.
          DamageMonster(m, -1, -1, 0, 5, CalcDamage(0, s.actor, m, 1) * 12 / 10);
          PlaySe("108b");
          // Defeats are held while the beams are still going out and let go together at the end of
          // the phase.
          EnableDefeats(0);
        }
      }
    }
    if (f > 64) {
      EnableDefeats(1);
      GoToTechPhase(2);
    }
    return;
  }
  if (s.phase == 2) {
    UpdateDefeats();
    if (ArePopupsFinished()) {
      s.state = kTechWaitHits;
      s.step = 0;
      SetActorAction(kTechActionFinished);
      for (int id = kEffectSprite; id <= 247; ++id) SPR_DeleteSpriteAnime(id);
      SPR_FreeMsa(kTechTargetSlot, 0);
      w.attackRunning = 0;
    }
  }
}

void StartWeaponAttack() {
  PartyTechStateRecord& s = S();
  ResetCombat();
  if (HasTargetAnime()) {
    int x = 0, y = 0;
    GetCharScreenPos(s.actor, &x, &y);
    SPR_SetSpriteAnime(kEffectSprite, x, y, kTechTargetSlot, 0);
    SPR_SetSpriteAnimeFlags(kEffectSprite, kEndDelete);
    SPR_SetSpriteAnimeLayer(kEffectSprite, 200);
  }
  int reach = s.tech ? s.tech->range : 1;
  // Technique 42 reaches as far as the equipped weapon does, in place of the technique's own
  // range.
  if (s.techId == kWeaponReach) {
    const CharacterRecord* a = FindCharacter(s.actor);
    ItemRecord weapon = {};
    if (a && a->equipment[kWeaponSlot] >= 0) GetItemData(a->equipment[kWeaponSlot], &weapon);
    reach = weapon.values[2];
  }
  const int kind = s.techId == 49 || s.techId == 55 ? 7 : 3;
  const int element = s.tech ? s.tech->element : 0;
  // A reach of 1 goes out as attack kind 1 whatever the kind chosen above; 7 or 3 counts for other
  // reaches.
  if (reach == 1)
    BeginAttack(0, s.actor, 1, 1, element);
  else
    BeginAttack(0, s.actor, kind, reach, element);
  WeaponTechState.beamCount = 0;
  WeaponTechState.attackRunning = 1;
}

}  // namespace

// Gives nonzero once the fade is done, and at once for techniques that don't dim. Mode 0 falls by
// 5 a frame and is done at 70, on frame 6; mode 1 rises by 5 and is done at 100, on frame 20.
int StepTechScreenDim(int frame, int mode) {
  if (!Dimmed(S().techId)) return 1;
  const int b = mode == 0 ? std::max(0, 100 - 5 * frame) : std::min(100, 5 * frame);
  SetScreenTint(b, b, b);
  return mode == 0 ? b <= 70 : b >= 100;
}

void RunMeleeTech() {
  PartyTechStateRecord& s = S();
  CountWithSounds(kMeleeSounds);
  switch (s.phase) {
    case 0: StartMelee(); break;
    case 4:
      if (StepTechScreenDim(s.phaseFrame, 0)) GoToTechPhase(1);
      break;
    case 1: StepTargets(); break;
    case 5:
      // Starting 12 frames in, the brightening begins at 60 and ends on phase frame 8.
      if (StepTechScreenDim(s.phaseFrame + 12, 1)) GoToTechPhase(2);
      break;
    case 2: EndMelee(); break;
    case 6: StepTheft(); break;
    default: break;
  }
}

void RunTechSubKind2() {
  PartyTechStateRecord& s = S();
  WeaponTechStateRecord& w = WeaponTechState;
  CountWithSounds(kWeaponSounds);
  // A running attack takes the whole call. The phase is still 4 when it ends, so the change of
  // state is what keeps another attack from being started.
  if (w.attackRunning) {
    if (UpdateAttack()) {
      w.attackRunning = 0;
      s.state = kTechWaitHits;
      s.step = 0;
      SetActorAction(kTechActionFinished);
    }
    return;
  }
  // Technique 69 keeps to its own phases 0 to 2 and doesn't reach StartWeaponAttack.
  if (s.techId == kRing && s.phase >= 0 && s.phase <= 2) {
    StepRing();
    return;
  }
  if (s.phase == 0) {
    s.routineCounter = 0;
    GoToTechPhase(4);
  } else if (s.phase == 4) {
    StartWeaponAttack();
  }
}

}  // namespace kt
