/*
 * Runs one spell cast at a time, from the checks that allow it to the release of all it used. A
 * start fills MagicCast and picks the first state: a choice by the player or the effect itself.
 * UpdateMagicCast then advances the cast frame by frame, applying requested states and phases
 * before it calls the spell's effect routine. EndMagicCast closes a cast that has reached its
 * finished or cancelled state, and AbortMagicCast breaks one off in any state. MagicCast is shared
 * with the effect routines and the target choice, which steer the cast through its request fields.
 */
#include "magic/magic_cast.h"

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/mouse.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/cast_results.h"
#include "magic/cast_target.h"
#include "magic/effect_sprites.h"
#include "magic/magic_data.h"
#include "magic/spells_around.h"
#include "magic/spells_cure.h"
#include "magic/spells_heal.h"
#include "magic/spells_large.h"
#include "magic/spells_place.h"
#include "magic/spells_projectile.h"
#include "magic/spells_status_shot.h"
#include "magic/spells_support.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "techniques/monster_tech.h"

namespace kt {

MagicCastRecord MagicCast = {};
// The character the revive spell is to raise, -1 while none is set.
int32_t ReviveTarget = -1;

namespace {

constexpr int kStatusSilence = 204;
constexpr int kEscapeSpell = 36;
constexpr int kFloorWardSpell = 37;
constexpr int kChoiceCursorShape = 17;
constexpr int kVkF9 = 0x78;
constexpr uint32_t kF9WaitMs = 500;
constexpr int kSpriteLayer = 128;
constexpr int kKeyboardAndMouse = 3;

bool PartyKind(int kind) { return (kind & 1) == 0; }

// For party kinds the caster is a roster slot, for the others a monster index; the two ranges are
// checked separately.
bool CasterInUse(int kind, int caster) {
  if (PartyKind(kind)) return caster >= 0 && caster < kRosterSlots && Roster[caster].used;
  return caster >= 0 && caster < kMonsterCount && Monsters[caster].active;
}

// The record of a spell a cast can run: one read from the table, with a routine and a target
// type; null, reported, otherwise.
const MagicRecord* CastableSpell(int spell) {
  const MagicRecord* r = GetMagicRecord(spell);
  if (!r || spell >= kSpellRoutines) {
    ErrorPrint("spell %d is not in the table of %d or has no effect routine\n", spell, GetMagicCount());
    return nullptr;
  }
  // FirstPartyState indexes its nine-entry tables with this type, so a value outside 1 to 8 must
  // stop here.
  if (r->targetType < 1 || r->targetType > 8) {
    ErrorPrint("DAT\\Magic.dat: spell %d has target type %d\n", spell, r->targetType);
    return nullptr;
  }
  return r;
}

// The common first steps of both starts: nothing else runs and the caster is there.
bool MayStart(int kind, int caster) {
  if (kind < 0 || kind > 3) {
    ErrorPrint("a cast of caster kind %d\n", kind);
    return false;
  }
  return !IsMonsterTechRunning() && !MagicCast.active && CasterInUse(kind, caster);
}

// Wipes the whole record, so call it only after MayStart has found no cast running and the caster
// in use; the caster is used as an index here without another check.
void SetUpCast(int kind, int caster, int spell) {
  MagicCastRecord& m = MagicCast;
  m = {};
  m.active = 1;
  m.casterKind = static_cast<uint8_t>(kind);
  m.state = kCastSetUp;
  m.spell = static_cast<uint8_t>(spell);
  m.caster = static_cast<int16_t>(caster);
  if (PartyKind(kind))
    m.casterFacing = CharacterTable[Roster[caster].character].direction;
  else
    m.casterFacing = static_cast<int16_t>(Monsters[caster].direction);
  // Unset entries are -1 because 0 is a valid unit.
  for (int16_t& t : m.targets) t = -1;
  for (MagicGainRecord& g : MagicGain) g = {};
  m.cursorX = 320;
  m.cursorY = 240;
  for (int32_t& l : m.levelUps) l = -1;
  for (MagicNumberRecord& n : MagicNumber) n.used = 0;
  // LoadEffect packs from this count, so each cast fills the graphic range from its beginning
  // again.
  EffectGraphicCount = 0;
  // A revive target set before the start is lost here: SetReviveTarget has to follow
  // StartMagicCast.
  ReviveTarget = -1;
}

// The first choice state and the prompt of a party cast by the spell's target type.
void FirstPartyState(int targetType, int* state, int* prompt) {
  // Entry 0 is filler, as types start at 1. Type 3, for example, starts at kCastChoosePlace with
  // the place prompt, while type 2 goes straight to the effect with none.
  static constexpr int kStates[9] = {0, kCastEffect, kCastEffect, kCastChoosePlace, kCastEffect,
                                     kCastChooseMember, kCastConfirmParty, kCastChooseMonster, kCastEffect};
  static constexpr int kPrompts[9] = {0, 0, 0, kPromptPlace, 0, kPromptCharacter, kPromptCharacter, kPromptMonster, 0};
  *state = kStates[targetType];
  *prompt = kPrompts[targetType];
}

// The caster's sprite animation: its walking-party slot's, or 107 + monster; -1 none.
int CasterSpriteAnime() {
  if (PartyKind(MagicCast.casterKind)) {
    const CharacterRecord* r = FindCharacter(CastCharacter());
    return r && r->fieldSlot >= 0 && r->fieldSlot < kFieldSlots ? r->fieldSlot : -1;
  }
  return kMonsterSpriteAnime + MagicCast.caster;
}

bool IsBossMonster(int m) {
  // The kind slot is range-checked before it indexes MonsterKindSlots.
  return Monsters[m].active && Monsters[m].kindSlot >= 0 && Monsters[m].kindSlot < kKindSlotCount &&
         MonsterKindSlots[Monsters[m].kindSlot].number == kBossMonsterNumber;
}

// The units' sprite layers back to the map's, the boss's own layer 0 kept.
void ResetUnitLayers() {
  for (int s = 0; s < kFieldSlots; ++s) SPR_SetSpriteAnimeLayer(s, kSpriteLayer);
  for (int m = 0; m < kMonsterCount; ++m)
    if (!IsBossMonster(m)) SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + m, kSpriteLayer);
}

// What every end of a cast does once the record is inactive.
void ReleaseCast(int casterAnime) {
  // The caster's animation comes in as a parameter because this wipe loses who the caster was. The
  // caster then becomes -1, since a zeroed record would name unit 0.
  MagicCast = {};
  MagicCast.caster = -1;
  ReviveTarget = -1;
  if (casterAnime >= 0) SPR_SetSpriteAnimeFlags(casterAnime, kEndLoop);
  // Sprites go before banks, so none is left playing from animation data that is being freed.
  FreeEffectSprites(-1);
  FreeEffectBanks(-1);
}

// Spell n runs the routine numbered (n + 1) * 10: spell 36 runs MagicEffect0370. A new spell needs
// a case here as well as room below kSpellRoutines.
void RunEffectRoutine(int spell) {
  switch (spell) {
    case 0: MagicEffect0010(); break;
    case 1: MagicEffect0020(); break;
    case 2: MagicEffect0030(); break;
    case 3: MagicEffect0040(); break;
    case 4: MagicEffect0050(); break;
    case 5: MagicEffect0060(); break;
    case 6: MagicEffect0070(); break;
    case 7: MagicEffect0080(); break;
    case 8: MagicEffect0090(); break;
    case 9: MagicEffect0100(); break;
    case 10: MagicEffect0110(); break;
    case 11: MagicEffect0120(); break;
    case 12: MagicEffect0130(); break;
    case 13: MagicEffect0140(); break;
    case 14: MagicEffect0150(); break;
    case 15: MagicEffect0160(); break;
    case 16: MagicEffect0170(); break;
    case 17: MagicEffect0180(); break;
    case 18: MagicEffect0190(); break;
    case 19: MagicEffect0200(); break;
    case 20: MagicEffect0210(); break;
    case 21: MagicEffect0220(); break;
    case 22: MagicEffect0230(); break;
    case 23: MagicEffect0240(); break;
    case 24: MagicEffect0250(); break;
    case 25: MagicEffect0260(); break;
    case 26: MagicEffect0270(); break;
    case 27: MagicEffect0280(); break;
    case 28: MagicEffect0290(); break;
    case 29: MagicEffect0300(); break;
    case 30: MagicEffect0310(); break;
    case 31: MagicEffect0320(); break;
    case 32: MagicEffect0330(); break;
    case 33: MagicEffect0340(); break;
    case 34: MagicEffect0350(); break;
    case 35: MagicEffect0360(); break;
    case 36: MagicEffect0370(); break;
    case 37: MagicEffect0380(); break;
    default: break;
  }
}

}  // namespace

void ResetMagicCast() {
  MagicCast = {};
  MagicCast.caster = -1;
  ReviveTarget = -1;
}

// Translates the caster's roster slot into its character number; a monster's cast, or a slot no
// longer in use, gives -1.
int CastCharacter() {
  if (!PartyKind(MagicCast.casterKind) || !CasterInUse(MagicCast.casterKind, MagicCast.caster)) return -1;
  return static_cast<int>(Roster[MagicCast.caster].character);
}

int FirstCastTarget() { return MagicCast.targetCount > 0 ? MagicCast.targets[0] : -1; }

// Every refusal comes before SetUpCast, so an answer of 0 leaves MagicCast as it was. Monsters
// have no choice states and begin with the effect.
int StartMagicCast(int kind, int caster, int spell) {
  if (!MayStart(kind, caster)) return 0;
  const MagicRecord* record = CastableSpell(spell);
  if (!record) return 0;
  const bool party = PartyKind(kind);
  if (party && spell == kEscapeSpell && (IsEventBattle() || IsBossBattle())) return 0;
  const int character = party ? static_cast<int>(Roster[caster].character) : -1;
  if (!CanCastMagic(kind, party ? character : caster, spell)) return 0;

  SetUpCast(kind, caster, spell);
  int state = kCastEffect, prompt = 0;
  if (party) {
    FirstPartyState(record->targetType, &state, &prompt);
    // The revive spell's target comes from the spell menu: no choice runs.
    if (spell == kReviveSpell) {
      state = kCastEffect;
      prompt = 0;
    } else if (state == kCastChooseMember || state == kCastChoosePlace) {
      SelectCursorShape(kChoiceCursorShape);
    }
    SetMagicPromptId(prompt);
    // Points are spent here only when the effect starts at once. If the player still has to
    // choose, this start takes nothing, so the choice can yet be cancelled.
    if (state == kCastEffect) {
      SpendMP(character, record->spCost);
      SetBackBufferMode(2);
    }
  }
  MagicCast.state = static_cast<uint8_t>(state);
  if (state == kCastEffect) SetCursorVisible(0);
  ClearNumberPopups();
  ResetCastTarget();
  if (party && (state == kCastChoosePlace || state == kCastChooseMonster)) CreateMagicRangeMarks();
  return 1;
}

// Starts a monster's cast at a given tile; party kinds are refused. SetUpCast has to run before
// the targets are collected, because CollectCastTargetsAt reads kind, caster and spell from the
// record and SetUpCast clears the target list.
int StartMagicCastAt(int kind, int monster, int x, int y, int spell) {
  if (PartyKind(kind) || !MayStart(kind, monster) || !CastableSpell(spell)) return 0;
  SetUpCast(kind, monster, spell);
  int sx = 0, sy = 0;
  TileToScreen(x, y, &sx, &sy);
  MagicCast.cursorX = sx;
  MagicCast.cursorY = sy;
  CollectCastTargetsAt(x, y);
  MagicCast.state = kCastEffect;
  ClearNumberPopups();
  SetCursorVisible(0);
  return 1;
}

void CollectCastTargetsAt(int x, int y) {
  MagicCastRecord& m = MagicCast;
  m.targetCount = 0;
  // An aim off the map (-1, -1 is none) collects nobody.
  if (!InMapSize(x, y)) return;
  const MagicRecord* r = GetMagicRecord(m.spell);
  const bool ownSide = r && r->targetType == 5;
  // An allied monster's targets are monsters on either side; on the opposing side never itself.
  const bool ally = m.casterKind == kCasterAlly;
  // A member's opposing spell and a hostile monster's own-side spell both look for monsters; a
  // member's own-side spell and a hostile monster's opposing spell look for the party.
  const bool monsters = ally || PartyKind(m.casterKind) != ownSide;
  const int excluded = ally && !ownSide ? m.caster : -1;
  // Probes a 7 by 7 grid in steps of 4 tiles: an aim at (20, 20) covers 8 to 32 on both axes. Rows
  // run from the smallest y up, so when the list is full the units on later rows are left out.
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      if (m.targetCount >= kMaxCastTargets) return;
      const int tx = x + 4 * dx, ty = y + 4 * dy;
      if (!InMapSize(tx, ty)) continue;
      const int unit = monsters ? FindMonsterAtCell(excluded, tx, ty) : FindMemberAtCell(tx, ty) - 1;
      if (unit >= 0) m.targets[m.targetCount++] = static_cast<int16_t>(unit);
    }
}

int CastTalismanSpell(int rosterSlot) {
  if (rosterSlot < 0 || rosterSlot >= kRosterSlots || !Roster[rosterSlot].used) return 0;
  const CharacterRecord* c = FindCharacter(static_cast<int>(Roster[rosterSlot].character));
  if (!c) return 0;
  // The talisman stores the spell number plus one, with 0 for no spell: a value of 37 casts spell
  // 36.
  const int value = c->equipment[kTalismanSlot];
  if (value <= 0) return 0;
  if (value - 1 == kReviveSpell) {
    ErrorPrint("the talisman's revive spell has no target\n");
    return 0;
  }
  return StartMagicCast(kCasterMember, rosterSlot, value - 1);
}

// For party kinds unit is a character number, not the roster slot that StartMagicCast takes; for
// monsters it is the monster index. Only members are checked for spell points.
int CanCastMagic(int kind, int unit, int spell) {
  if (!GetMagicRecord(spell)) return 0;
  if (PartyKind(kind)) {
    const CharacterRecord* c = FindCharacter(unit);
    if (!c || !c->present) return 0;
    if (GetMagicMpCost(spell) > static_cast<uint16_t>(c->stats.sp)) return 0;
    if (GetStatus(kWhoCharacter, unit, kStatusSilence)) return 0;
    // The floor ward spell is refused during an event battle even when the points suffice.
    return spell == kFloorWardSpell && IsEventBattle() ? 0 : 1;
  }
  if (kind != kCasterMonster && kind != kCasterAlly) return 0;
  if (unit < 0 || unit >= kMonsterCount || !Monsters[unit].active) return 0;
  return GetStatus(kWhoMonster, unit, kStatusSilence) ? 0 : 1;
}

void SetReviveTarget(int character) { ReviveTarget = character; }

int GetCastState() { return MagicCast.active ? MagicCast.state : kCastNone; }

void SetCastState(int state) {
  MagicCast.stateRequested = 1;
  MagicCast.requestedState = static_cast<uint8_t>(state);
  // Requesting phase 0 along with the state makes ApplyMagicStateRequest reset the frame too, so
  // the new state begins at phase 0, frame 0.
  MagicCast.phaseRequested = 1;
  MagicCast.requestedPhase = 0;
}

void ApplyMagicStateRequest() {
  MagicCastRecord& m = MagicCast;
  // The phase comes first because only this branch resets the frame. A phase requested together
  // with a state is overridden below, where the new state puts the phase back to 0.
  if (m.phaseRequested) {
    m.phaseRequested = 0;
    m.phase = m.requestedPhase;
    m.frame = 0;
    if (m.phase == 1) {
      const int anime = CasterSpriteAnime();
      // Entering phase 1 plays the caster's animation once and holds its end; ReleaseCast sets it
      // looping again.
      if (anime >= 0) SPR_SetSpriteAnimeFlags(anime, kEndHold);
    }
  }
  if (m.stateRequested) {
    m.state = m.requestedState;
    m.stateRequested = m.requestedState = 0;
    m.phase = m.phaseRequested = m.requestedPhase = 0;
  }
}

void UpdateMagicCast() {
  if (!MagicCast.active) return;
  // While F9 is held each frame of the cast waits an extra 500 ms, which slows it down for
  // viewing.
  if (platform::KeyDownNow(kVkF9)) platform::SleepMs(kF9WaitMs);
  RunCastTargetState();
  // Requests are applied before the effect runs, so one made by a routine takes hold on the next
  // frame. Counting the frame up last lets the routine see frame 0 of each new phase.
  ApplyMagicStateRequest();
  PlayMagicEffect();
  UpdateMagicNumbers();
  UpdateMagicGains();
  FlushEffectSprites();
  ++MagicCast.frame;
}

void PlayMagicEffect() {
  if (!MagicCast.active || MagicCast.state != kCastEffect) return;
  // Frames of the effect since its first: a routine that waits for something its data never
  // brings (an animation that never ends, a piece never deleted) is ended at the bound.
  static int effectFrames = 0;
  // MagicCast.frame cannot serve as this bound because it restarts with every phase. This counter
  // runs on across phases and is cleared only at the first frame of phase 0.
  if (MagicCast.phase == 0 && MagicCast.frame == 0) effectFrames = 0;
  if (effectFrames >= kMaxEffectFrames) {
    ErrorPrint("spell %d: its effect has not ended after %d frames: it is ended\n", MagicCast.spell, kMaxEffectFrames);
    EndEffectRoutine();
    return;
  }
  ++effectFrames;
  RunEffectRoutine(MagicCast.spell);
}

// Answers 0 when there is nothing to end, 2 for a cancelled party cast and 1 for any other end.
int EndMagicCast() {
  const MagicCastRecord m = MagicCast;
  if (!m.active || (m.state != kCastFinished && m.state != kCastCancelled)) return 0;
  // CasterSpriteAnime and CastCharacter read the live record, so both must be called before
  // ReleaseCast wipes it.
  const int anime = CasterSpriteAnime();
  int result = 1;
  if (PartyKind(m.casterKind)) {
    SetMagicPromptId(0);
    if (CharacterRecord* c = FindCharacter(CastCharacter())) {
      c->action = 0;
      c->unitData = 0;
    }
    if (m.state == kCastCancelled && GetActingMember() == 0) SetActingMember(-1);
    if (m.state == kCastCancelled) result = 2;
  } else if (m.caster >= 0 && m.caster < kMonsterCount) {
    Monsters[m.caster].action = 0;
    Monsters[m.caster].actionTimer = 0;
  }
  ReleaseCast(anime);
  ResetUnitLayers();
  if (IsEventBattle() && GetMonsterCount() == 0) ResetMapActors();
  if (SettingsBlock.KeyMode == kKeyboardAndMouse) SetCursorVisible(1);
  SetBackBufferMode(1);
  return result;
}

void AbortMagicCast() {
  if (!MagicCast.active) return;
  // Kept before the release because the wiped record has caster kind 0, a party kind: testing it
  // afterwards would end the party's phase for a monster's cast too.
  const bool party = PartyKind(MagicCast.casterKind);
  if (party) {
    if (CharacterRecord* c = FindCharacter(CastCharacter())) {
      c->action = 0;
      c->unitData = 0;
    }
  } else if (MagicCast.caster >= 0 && MagicCast.caster < kMonsterCount) {
    Monsters[MagicCast.caster].action = 0;
    Monsters[MagicCast.caster].actionTimer = 0;
  }
  const int anime = CasterSpriteAnime();
  SetMagicPromptId(0);
  ReleaseCast(anime);
  if (party) EndPartyPhase();
  SetCursorVisible(1);
  SetBackBufferMode(1);
  if (party) SetSceneState(0);
}

void FreeEffectBanks(int n) {
  if (n == -1) {
    for (int b = 0; b < kEffectBankCount; ++b) SPR_FreeMsa(kEffectBankSlot + b, 0);
    return;
  }
  if (n < 0 || n >= kEffectBankCount) {
    ErrorPrint("no effect bank %d\n", n);
    return;
  }
  SPR_FreeMsa(kEffectBankSlot + n, 1);
}

// With -1 every slot is cleared, used or not, and nothing is reported; a single slot must be in
// use.
void FreeEffectSprites(int n) {
  if (n == -1) {
    // The reports are forgotten with the sprites, so the next cast can report an overlong wait in
    // the same slot again.
    ForgetEffectWaitReports();
    for (int s = 0; s < kEffectSpriteCount; ++s) {
      EffectSprite[s].used = 0;
      SPR_DeleteSpriteAnime(kEffectSpriteAnime + s);
    }
    return;
  }
  if (n < 0 || n >= kEffectSpriteCount) {
    ErrorPrint("no effect slot %d\n", n);
    return;
  }
  if (!EffectSprite[n].used) {
    DebugPrint("effect slot %d is not in use\n", n);
    return;
  }
  EffectSprite[n].used = 0;
  SPR_DeleteSpriteAnime(kEffectSpriteAnime + n);
}

}  // namespace kt
