/*
 * Runs one technique of a party member from its start to its wind-up, with PartyTechState as the
 * state that the routines share. StartTech checks the record, the weapon and the cost, picks the
 * first state and loads the animations. UpdateTech, called once per tick, then sends control by
 * state to the area or member choice, or to the routine of the technique's kind. A routine closes
 * through FinishTechRoutine, and the technique waits for its hits if that state was asked for.
 * EndTech scrolls the camera back over several calls and makes the state idle, which StartTech
 * requires before it accepts another technique.
 */
#include "techniques/party_tech.h"

#include <cstdio>

#include "battle/combat_fx.h"
#include "battle/hit_sequences.h"
#include "battle/monsters.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/color_cycle.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/items.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "maps/dungeon_renderer.h"
#include "maps/field_mode.h"
#include "platform/system.h"
#include "techniques/area_techs.h"
#include "techniques/cut_ins.h"
#include "techniques/melee_techs.h"
#include "techniques/streak_techs.h"
#include "techniques/support_techs.h"
#include "techniques/tech_target.h"
#include "techniques/tech_visuals.h"

namespace kt {

PartyTechStateRecord PartyTechState = {0, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, -1, 0, -1, -1, 0};

namespace {

// Ticks the technique has run its routine (states 13 and 15): a routine that waits for something
// its data never brings (an animation that never ends) is ended at kMaxTechTicks.
int RunningTicks = 0;

constexpr int kMemoryLossStatus = 205;
constexpr int kRandomTech = 87;
// Weapon types 7-22 map to bits 0-15 of a record's weaponKinds.
constexpr int kFirstWeaponType = 7, kLastWeaponType = 22;

PartyTechStateRecord& S() { return PartyTechState; }

CharacterRecord* Actor() { return FindCharacter(S().actor); }

bool IsSpecial() { return S().tech && S().tech->special != 0; }

void DeleteTechSprites() {
  for (int id = kTechSpriteFirst; id <= kTechSpriteLast; ++id) SPR_DeleteSpriteAnime(id);
}

// The character's walking slot, -1 when it does not walk.
int WalkingSlot(int character) {
  // The link must hold in both directions: the character names a field slot, and that active slot
  // names the character. A slot number left over after the slot went to somebody else therefore
  // gives -1.
  const CharacterRecord* c = FindCharacter(character);
  if (!c || !c->present || c->fieldSlot < 0 || c->fieldSlot >= kFieldSlots) return -1;
  const FieldPartySlot& s = FieldParty[c->fieldSlot];
  return s.active && static_cast<int>(s.character) == character ? c->fieldSlot : -1;
}

// An empty weapon slot gives 0, which lies below kFirstWeaponType, so CanUseTech refuses an
// unarmed character.
int EquippedWeaponType(const CharacterRecord& c) {
  if (c.equipment[kWeaponSlot] < 0) return 0;
  ItemRecord w;
  GetItemData(c.equipment[kWeaponSlot], &w);
  return static_cast<int>(w.type);
}

// A record the engine can run to its end, with a report when it cannot.
bool RunnableRecord(int technique, const TechRecord* t) {
  if (!t) {
    ErrorPrint("DAT\\Tech.dat: technique %d lies past the %u records read\n", technique, TechCount);
    return false;
  }
  // RunTechByKind has routines for just these kinds, and below for sub-kinds 2-4 of kind 2. Any
  // other record would start and then sit without a routine until the tick limit ended it.
  if (t->kind < 1 || t->kind > 7) {
    ErrorPrint("DAT\\Tech.dat: technique %d has kind %d, outside 1-7\n", technique, t->kind);
    return false;
  }
  if (t->kind == 2 && (t->subKind < 2 || t->subKind > 4)) {
    ErrorPrint("DAT\\Tech.dat: technique %d of kind 2 has sub-kind %d, outside 2-4\n", technique, t->subKind);
    return false;
  }
  // No special routine strikes as a weapon attack: nothing would end the technique.
  if (t->kind == 2 && t->subKind == 2 && t->special) {
    ErrorPrint("DAT\\Tech.dat: technique %d of kind 2, sub-kind 2 is special: no routine runs it\n", technique);
    return false;
  }
  return true;
}

// The + 1 relies on each special state being numbered directly after its plain one. For kinds
// other than 2 and 3, a special record thus lands on kTechCancelled instead of kTechRunning.
int FirstState(const TechRecord& t) {
  int state = kTechRunning;
  if (t.kind == 2) state = kTechChooseArea;
  if (t.kind == 3) state = kTechChooseMember;
  return t.special ? state + 1 : state;
}

// Each walking slot owns the odd animation slot 2 * fieldSlot + 1, so field slot 2 uses 5. With -1
// just the shared target slot is freed.
void FreeTechAnimeSlots(int fieldSlot) {
  if (fieldSlot >= 0) SPR_FreeMsa(2 * fieldSlot + 1, 1);
  SPR_FreeMsa(kTechTargetSlot, 1);
}

// Technique 45, character 2, variant 1 gives tec04521.msa. The part count is returned so that the
// caller can place the next file's graphics after this one's.
int LoadTechFile(int technique, int character, int variant, int slot, int firstGraphic) {
  char name[32];
  std::snprintf(name, sizeof name, "tec%03d%1d%1d.msa", technique, character, variant);
  const int parts = SPR_LoadMsa("grpdata.pac", name, slot, firstGraphic, kTechGraphicEnd);
  if (parts > 0)
    DebugPrint("technique animation %s: %d parts\n", name, parts);
  else
    ErrorPrint("technique animation %s was not loaded\n", name);
  return parts;
}

void SetMonsterLayers(int layer) {
  for (int m = 0; m < kMonsterCount; ++m) SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + m, layer);
}

// The common wind-up of EndTech's last step and AbortTech.
void WindUp() {
  PartyTechStateRecord& s = S();
  RunningTicks = 0;
  TintTechScene(0x9F, 128, 128, 128);
  const int slot = WalkingSlot(s.actor);
  s.state = kTechIdle;
  s.step = s.phase = s.phaseFrame = 0;
  // Every active walker's action is cleared, not just the actor's. The actor is then cleared
  // separately, as it may no longer hold a walking slot.
  for (int f = 0; f < kFieldSlots; ++f)
    if (FieldParty[f].active)
      if (CharacterRecord* c = FindCharacter(static_cast<int>(FieldParty[f].character))) c->action = 0;
  if (CharacterRecord* a = Actor()) a->action = 0;
  if (slot >= 0) {
    SPR_SetSpriteAnimeFlags(slot, 3);
    SPR_SetSpriteAnimeLayer(slot, 128);
  }
  SetMonsterLayers(128);
  ResetTechSubStep();
  SwapColorCycleMode(14, 0);
  SwapColorCycleMode(15, 0);
  DeleteTechSprites();
  DeleteTechMarks(2, false);
  FreeTechAnimeSlots(slot);
  FreeCutInPicture();
  TechTarget.promptShown = 0;
  SetBackBufferMode(1);
}

}  // namespace

// The pointer leads into TechTable itself and StartTech keeps it in the state, so the table must
// not be replaced while a technique runs.
const TechRecord* GetTechRecord(int n) {
  if (n < 0 || n >= kMaxTechRecords || static_cast<uint32_t>(n) >= TechCount) return nullptr;
  return &TechTable[n];
}

void ClearTechTargets() {
  S().targetCount = 0;
  for (int i = 0; i < kMaxTechTargets; ++i) {
    S().targetKind[i] = 0xFF;
    S().targetIndex[i] = -1;
  }
}

// Targets beyond kMaxTechTargets are dropped silently, so targetCount stays a valid bound for both
// arrays.
void AddTechTarget(int kind, int index) {
  PartyTechStateRecord& s = S();
  if (s.targetCount < 0 || s.targetCount >= kMaxTechTargets) return;
  s.targetKind[s.targetCount] = static_cast<uint8_t>(kind);
  s.targetIndex[s.targetCount] = index;
  ++s.targetCount;
}

// The step returns to 0 because EndTech counts its own steps from there.
void FinishTechRoutine(int state) {
  if (CharacterRecord* a = Actor()) a->action = kTechActionFinished;
  S().state = static_cast<uint8_t>(state);
  S().step = 0;
}

int TechActorSlot() { return WalkingSlot(S().actor); }

int CanUseTech(int character, int technique) {
  const CharacterRecord* c = FindCharacter(character);
  if (!c || !c->present) {
    ErrorPrint("technique %d for character %d, who is not present\n", technique, character);
    return 0;
  }
  const TechRecord* t = GetTechRecord(technique);
  if (!t) return 0;
  const int type = EquippedWeaponType(*c);
  // A weapon of type 9 tests bit 2, so a weaponKinds of 5 (bits 0 and 2) admits types 7 and 9. SP
  // exactly equal to the cost is enough.
  if (type < kFirstWeaponType || type > kLastWeaponType || !((t->weaponKinds >> (type - kFirstWeaponType)) & 1))
    return 0;
  if (c->stats.sp < t->spCost) return 0;
  if (GetStatus(kWhoCharacter, character, kMemoryLossStatus)) return 0;
  return 1;
}

int StartTech(int character, int technique) {
  PartyTechStateRecord& s = S();
  if (s.state != kTechIdle) return 0;
  RunningTicks = 0;
  if (!RunnableRecord(technique, GetTechRecord(technique))) return 0;
  if (!CanUseTech(character, technique)) return 0;
  const int slot = WalkingSlot(character);
  if (slot < 0) {
    ErrorPrint("technique %d for character %d, who does not walk\n", technique, character);
    return 0;
  }
  int number = technique;
  // The entry 87 must itself pass the checks above. The number drawn then replaces it for the
  // record, the cost and the animations, so its record is checked too.
  if (number == kRandomTech) number = 81 + platform::RandomMod(5);
  const TechRecord* t = GetTechRecord(number);
  if (!RunnableRecord(number, t)) return 0;
  // Every refusal lies above this line and leaves PartyTechState untouched; from here on the start
  // succeeds.
  s.state = kTechStarting;

  s.techId = number;
  s.tech = t;
  s.actor = character;
  // Phase -1 lasts one running tick. UpdateTech then requests phase 0, so the second tick sees
  // phase 0, frame 0 and the third sees frame 1, unless the routine asks for another phase.
  s.phase = -1;
  s.phaseFrame = 0;
  s.phaseRequestPending = 0;
  s.requestedPhase = 0;
  s.forcedActorAnime = -1;
  s.step = s.frameCounter = s.areaOffsetX = s.areaOffsetY = 0;

  DeleteTechSprites();
  ClearTechTargets();
  TechTarget.memberChoice = -1;  // every member choice starts with nobody chosen

  s.state = static_cast<uint8_t>(FirstState(*t));
  const CharacterRecord& actor = CharacterTable[character];
  // Sub-kind 4 works from the actor's own cell, so it skips the area choice that FirstState gave
  // it, special or not. The gathering must come after ClearTechTargets.
  if (t->kind == 2 && t->subKind == 4) {
    GatherMonstersNearCell(actor.x, actor.y);
    s.state = kTechRunning;
  }
  if (s.state == kTechChooseArea || s.state == kTechChooseAreaSpecial) {
    if (t->subKind == 2) {
      s.state = kTechRunning;
    } else {
      PlaceTechMarks(actor.x, actor.y, t->range, 320, 240);
      SPR_SetSpriteAnime(kTechCursorAnime, 320, 240, kCommonMarksSlot, 1);
      SPR_SetSpriteAnimeLayer(kTechCursorAnime, 129);
    }
  }
  // The cost is taken here just for techniques that run at once. One that opens with a choice has
  // not been charged when StartTech returns.
  if (s.state == kTechRunning) {
    SpendMP(character, t->spCost);
    SetSceneState(9);
  } else if (s.state == kTechCancelled) {
    ErrorPrint("technique %d of kind %d is special: it ends at once and costs nothing\n", number, t->kind);
  }
  if (t->kind == 1) {
    s.targetCount = 1;
    s.targetKind[0] = kTechTargetMember;
    // For a member target the index is the field slot, not the character number.
    s.targetIndex[0] = slot;
  }

  ResetCombat();
  BeginHitSequence(0, character);
  LoadTechAnime(slot, number);
  ClearNumberPopups();
  SetBackBufferMode(2);
  s.routineCounter = 0;
  TechCutIn.bossCameraStep = 0;
  return 1;
}

int LoadTechAnime(int fieldSlot, int technique) {
  if (fieldSlot < 0 || fieldSlot >= kFieldSlots || !FieldParty[fieldSlot].active) return 0;
  const int character = static_cast<int>(FieldParty[fieldSlot].character);
  const CharacterRecord* c = FindCharacter(character);
  const TechRecord* t = GetTechRecord(technique);
  if (!c || !t) return 0;
  // The variant is the place of the equipped type among the character's five weapon types: with 7,
  // 9, 12 listed first, type 9 gives 1. No weapon or no match leaves 0.
  int variant = 0;
  const int type = EquippedWeaponType(*c);
  if (type != 0 && character >= 0 && character < kPlayableCount)
    for (int v = 0; v < 5; ++v)
      if (CharInitTable[character].weaponTypes[v] == type) {
        variant = v;
        break;
      }
  // Sprites go before the animation slots are freed, the same order as in WindUp.
  DeleteTechSprites();
  FreeTechAnimeSlots(fieldSlot);
  int parts = 0;
  if (t->actorAnime) parts = LoadTechFile(technique, character, variant, 2 * fieldSlot + 1, kTechFirstGraphic);
  int target = 0;
  // The target's file has 9 in place of the character digit and 0 as variant. Its graphics start
  // after the actor's parts, so the actor's file must be loaded first.
  if (t->targetAnime) target = LoadTechFile(technique, 9, 0, kTechTargetSlot, kTechFirstGraphic + parts);
  return parts + target;
}

namespace {

void EndOverlongTech() {
  PartyTechStateRecord& s = S();
  ErrorPrint("DAT\\Tech.dat: technique %d has not ended after %d ticks: it is ended\n", s.techId, kMaxTechTicks);
  if (CharacterRecord* a = Actor()) a->action = kTechActionFinished;
  ResetTechSubStep();
  // Going to kTechDone skips the wait for hits, and EndTech will answer 1 as after a normal end.
  s.state = kTechDone;
  s.step = 0;
}

}  // namespace

// Returns 0 on every tick except the one that completes a cancelled technique, which gives 2. In
// kTechDone it does not call EndTech, so the caller has to.
int UpdateTech() {
  PartyTechStateRecord& s = S();
  if (s.state == kTechIdle) {
    RunningTicks = 0;
    return 0;
  }
  if (s.state == kTechRunning || s.state == kTechWaitHits) {
    // The limit is tested before counting, so a technique gets kMaxTechTicks full ticks and is
    // ended on the next one. Time spent choosing a target does not count.
    if (RunningTicks >= kMaxTechTicks) EndOverlongTech();
    ++RunningTicks;
  } else if (s.state != kTechDone) {
    RunningTicks = 0;
  }
  int answer = 0;
  // A phase requested during one tick takes effect here on the next, so a routine sees a single
  // phase for its whole tick and meets the new one at frame 0.
  if (s.phaseRequestPending) {
    s.phase = s.requestedPhase;
    s.phaseFrame = 0;
    s.phaseRequestPending = 0;
  }
  CharacterRecord* actor = Actor();
  if (actor && actor->action == kTechActionTaken && s.state == kTechRunning)
    actor->action = IsSpecial() ? kTechActionSpecial : kTechActionPlain;
  switch (s.state) {
    case kTechChooseArea: case kTechChooseAreaSpecial: SelectTechArea(); break;
    case kTechChooseMember: case kTechChooseMemberSpecial: SelectTechTarget(); break;
    case kTechRunning: RunTechByKind(); break;
    case kTechCancelled: answer = EndTech(); break;
    default: break;
  }
  StepEffectSpriteGroups();
  // This comes after the switch, so a routine that has just moved to kTechWaitHits is tested in
  // the same tick. Without targets the hit sequences are not stepped at all.
  if (s.state == kTechWaitHits && (s.targetCount == 0 || UpdateHitSequences())) {
    s.state = kTechDone;
    s.step = 0;
  }
  StepColourFades();
  NextEffectFrame();
  ++s.frameCounter;
  if (s.state == kTechRunning) {
    if (s.phase == -1 && s.phaseFrame == 0)
      GoToTechPhase(0);
    else
      ++s.phaseFrame;
  }
  return answer;
}

// Called once per tick while running, so a routine must return each time and keep its place in the
// shared state.
void RunTechByKind() {
  const TechRecord* t = S().tech;
  if (!t) return;
  switch (t->kind) {
    case 1: case 3: RunSupportTech(); break;
    case 2:
      if (!t->special) {
        if (t->subKind == 2) RunTechSubKind2();
        if (t->subKind == 3) RunMeleeTech();
        if (t->subKind == 4) RunAreaTech();
      } else {
        if (t->subKind == 3) RunSpecialTech();
        if (t->subKind == 4) RunSpecialTech2();
      }
      break;
    case 4: RunTechKind4(); break;
    case 5: RunTechKind5(); break;
    case 6: RunTechKind6(); break;
    case 7: RunTechKind7(); break;
    default: break;
  }
}

int EndTech() {
  PartyTechStateRecord& s = S();
  if (s.state != kTechCancelled && s.state != kTechDone) return 0;
  switch (s.step) {
    case 0: {
      // Undoes the shift made while choosing an area, at 16 per offset step: offsets 3 and -2
      // request a scroll of -48 and 32.
      if (s.tech && s.tech->area > 0) RequestCameraScroll(-16 * s.areaOffsetX, -16 * s.areaOffsetY);
      if (IsSpecial()) SetLifeBarsVisible(1);
      const int slot = WalkingSlot(s.actor);
      if (slot >= 0) SPR_SetSpriteAnimeLayer(slot, 128);
      SetMonsterLayers(128);
      s.step = 1;
      return 0;
    }
    case 1:
      if (!IsCameraScrolling()) s.step = 2;
      return 0;
    default: {
      // Read before WindUp, which sets the state to idle.
      const int answer = s.state == kTechCancelled ? 2 : 1;
      WindUp();
      return answer;
    }
  }
}

// With no technique there is nothing to end: the floor's tints and the members stay.
void AbortTech() {
  RunningTicks = 0;
  // Winds up at once, without EndTech's scroll back or its wait for the camera.
  if (S().state != kTechIdle) WindUp();
}

// Gives the state number itself, not just 0 or 1.
int IsTechRunning() { return S().state; }

int GetTechId() { return S().techId; }

// The request is stored as a byte, so n must be 0-255; phase -1 cannot be asked for. A second
// request in the same tick replaces the first.
void GoToTechPhase(int n) {
  S().phaseRequestPending = 1;
  S().requestedPhase = static_cast<uint8_t>(n);
}

int GetTechActorAnime() { return S().forcedActorAnime; }

void LoadTechCommonAnime() {
  // Sets the state to idle directly, without WindUp, so a running technique's sprites and tints
  // are not undone here.
  S().state = kTechIdle;
  S().actor = 0;
  StopColourFades();
  if (!SPR_LoadMsa("grpdata.pac", "grp003.msa", kCommonMarksSlot, kCommonMarksGraphic))
    ErrorPrint("grp003.msa is missing: no range or cursor marks\n");
}

void FreeTechCommonAnime() {
  S().state = kTechIdle;
  S().actor = 0;
  StopColourFades();
  SPR_FreeMsa(kCommonMarksSlot, 1);
}

int HandleTechInput(const InputRecord&, const InputRecord&) { return 1; }

// A pending step of 0 is itself a request: the next TakeTechSubStep starts step 0 at frame 0.
void ResetTechSubStep() {
  S().cutInStep = -1;
  S().cutInFrames = -2;
  S().pendingCutInStep = 0;
}

void TakeTechSubStep() {
  PartyTechStateRecord& s = S();
  // -1 means nothing is pending, so each request is taken once and repeated calls do not restart
  // the frame count.
  if (s.pendingCutInStep == -1) return;
  s.cutInStep = s.pendingCutInStep;
  s.cutInFrames = 0;
  s.pendingCutInStep = -1;
}

void ResetPartyTech() {
  PartyTechState = {};
  // The fields whose resting value is -1 need setting again after the blanket reset.
  S().forcedActorAnime = -1;
  ClearTechTargets();
  S().cutInStep = S().cutInFrames = -1;
  S().pendingCutInStep = 0;
  ResetTechTarget();
}

// Sets just the state and the number, not the record or the actor. UpdateTech runs no routine in
// kTechStarting, so the technique counts as running without doing anything.
void SetRunningTech(int number) {
  S().state = number ? kTechStarting : kTechIdle;
  S().techId = number;
}

}  // namespace kt
