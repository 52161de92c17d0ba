/*
 * Maps integer ids to party members, NPCs and event sprites, and passes commands given by id on to
 * the movement, animation and graphics code. A registration fills an entry of ActorRegistry; NPCs
 * and event sprites also take a slot from their own in-use table, while a party entry just names a
 * field slot. Commands look up the entry, then either work on its slot and kind or resolve it to a
 * character through FieldParty or EventUnit. An id must therefore be registered first, and for
 * character commands the unit in its slot must be active as well.
 */
#include "game/actors.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "battle/monster_data.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/triggers.h"
#include "maps/actor_graphics.h"
#include "maps/event_map.h"
#include "maps/unit_movement.h"

namespace kt {

// Indexed by id; an entry whose used is 0 is free.
ActorRecord ActorRegistry[kActorCount] = {};
// Marks the taken NPC slots; the same index selects the unit in EventUnit.
uint8_t NpcSlotUsed[kNpcSlotCount] = {};
uint8_t EventSpriteSlotUsed[kEventSpriteSlotCount] = {};
// The last value given to SetPartyDisp, 0 until the first call.
uint32_t PartyDisp = 0;

// Checks the range only: a free entry is returned too, so callers test used themselves.
ActorRecord* GetActor(int id) {
  if (id >= 0 && id < kActorCount) return &ActorRegistry[id];
  ErrorPrint("actor id %d out of range (0-127)\n", id);
  return nullptr;
}

// Copies as many whole characters as fit before the terminator. A byte of 0x80 or more counts with
// its successor as one character, so with one byte of room left a two-byte character is dropped
// whole instead of cut in half. A null name gives an empty string.
void CopyActorName(char (&destination)[kActorNameSize], const char* name) {
  size_t n = 0;
  while (name && name[n] != 0) {
    // A high byte right before the terminator counts as one byte; counting two would carry n past
    // the end of the name.
    const size_t length = static_cast<uint8_t>(name[n]) >= 0x80 && name[n + 1] != 0 ? 2 : 1;
    if (n + length > kActorNameSize - 1) break;
    n += length;
  }
  if (n) std::memcpy(destination, name, n);
  destination[n] = 0;
}

void ClearActorRegistry() { std::memset(ActorRegistry, 0, sizeof ActorRegistry); }

// Stores the field slot, not the character: ResolveActorId reads FieldParty at each use, so the id
// follows whoever stands in that slot at the time.
void RegisterPartyActor(int id, int partySlot, int face, const char* name, int colour) {
  ActorRecord* a = GetActor(id);
  if (!a) return;
  if (a->used) {
    ErrorPrint("ID　다중등록　금지．등록을　해제해　주십시오．");
    return;
  }
  if (partySlot < 0 || partySlot > 2) {
    ErrorPrint("RegisterPartyActor: field slot %d out of range (0-2)\n", partySlot);
    return;
  }
  a->used = 1;
  a->kind = kActorParty;
  a->slot = static_cast<uint32_t>(partySlot);
  a->face = static_cast<uint32_t>(face);
  a->nameColour = static_cast<uint32_t>(colour);
  CopyActorName(a->name, name);
}

namespace {

constexpr const char* kDuplicateId = "ID　다중등록　금지．등록을　해제해　주십시오．";
constexpr int kNoFace = 256;
constexpr int kMonsterKindSlots = 5;

// The lowest free slot of a table, or -1.
template <size_t N>
int TakeSlot(uint8_t (&used)[N]) {
  for (size_t n = 0; n < N; ++n)
    if (!used[n]) {
      // The slot is taken from here on, so callers finish their checks first and fill the entry
      // that remembers it for a later release.
      used[n] = 1;
      return static_cast<int>(n);
    }
  return -1;
}

// The entry of a free id, or null (reported) when the id is out of range or in use.
ActorRecord* FreeActor(int id, const char* duplicateText) {
  ActorRecord* a = GetActor(id);
  if (a && a->used) {
    ErrorPrint(duplicateText);
    return nullptr;
  }
  return a;
}

// The NPC slot for a registration, or -1 (reported) when all 64 are taken.
int TakeNpcSlot() {
  const int slot = TakeSlot(NpcSlotUsed);
  if (slot < 0) ErrorPrint("Npc　등록은　６４명까지．");
  return slot;
}

void FillEntry(ActorRecord* a, uint32_t kind, int slot, int face) {
  a->used = 1;
  a->kind = kind;
  a->slot = static_cast<uint32_t>(slot);
  a->face = static_cast<uint32_t>(face);
}

}  // namespace

void RegisterNpc(int id, int npcAnimeSlot, int face, const char* name, int colour) {
  ActorRecord* a = FreeActor(id, kDuplicateId);
  if (!a) return;
  if (npcAnimeSlot < 0 || npcAnimeSlot >= kNpcAnimeSlots) {
    ErrorPrint("RegisterNpc: NPC animation slot %d out of range (0-47)\n", npcAnimeSlot);
    return;
  }
  // Taken after the id and the animation slot have passed their checks, so a refused registration
  // uses up no slot.
  const int slot = TakeNpcSlot();
  if (slot < 0) return;
  FillEntry(a, kActorNpc, slot, face);
  a->nameColour = static_cast<uint32_t>(colour);
  CopyActorName(a->name, name);
  SetNpcNoTurn(id, 0);
  InitNpcUnit(slot, npcAnimeSlot);
}

// Draws on the same slots and the same kind as RegisterNpc, so later commands treat both alike;
// the difference is that the unit is set up from a monster kind slot and gets no face.
void RegisterNpcNoName(int id, int monsterKindSlot, int parameter) {
  ActorRecord* a = FreeActor(id, "ID　다중등록　금지，등록을　해제해　주십시오．");
  if (!a) return;
  if (monsterKindSlot < 0 || monsterKindSlot >= kMonsterKindSlots) {
    ErrorPrint("RegisterNpcNoName: monster kind slot %d out of range (0-4)\n", monsterKindSlot);
    return;
  }
  const int slot = TakeNpcSlot();
  if (slot < 0) return;
  FillEntry(a, kActorNpc, slot, kNoFace);
  SetNpcNoTurn(id, 0);
  InitMonsterNpcUnit(slot, monsterKindSlot, parameter);
}

// Event sprites have their own slot table and no character, so commands reach them through the
// slot, and those that need a character pass them over.
void RegisterEventSprite(int id, int eventAnime) {
  ActorRecord* a = FreeActor(id, kDuplicateId);
  if (!a) return;
  if (eventAnime < 0 || eventAnime >= kEventAnimeSlots) {
    ErrorPrint("RegisterEventSprite: event animation %d out of range (0-15)\n", eventAnime);
    return;
  }
  const int slot = TakeSlot(EventSpriteSlotUsed);
  if (slot < 0) {
    ErrorPrint("Event　등록은　３２개까지．");
    return;
  }
  FillEntry(a, kActorEventSprite, slot, kNoFace);
  InitEventSprite(slot, eventAnime);
}

void UnregisterActor(int id) {
  ActorRecord* a = GetActor(id);
  if (!a || !a->used) return;
  if (a->kind == kActorParty || a->kind == kActorNpc) {
    // Resolved while the entry and its unit are still in place, because the lookup reads both and
    // the steps below clear them.
    const int character = ResolveActorId(id);
    if (character < 0) return;
    ClearUnitMovement(character);
    CharacterRecord* r = FindCharacter(character);
    // Actions from kActionDying upwards are left to run on; lower ones go back to 0.
    if (r && r->action < kActionDying) r->action = 0;
  }
  // A party entry owns no slot in either table, so neither branch applies to it and only the entry
  // is cleared.
  if (a->kind == kActorNpc && a->slot < kNpcSlotCount) {
    FreeNpcUnit(static_cast<int>(a->slot));
    NpcSlotUsed[a->slot] = 0;
  } else if (a->kind == kActorEventSprite && a->slot < kEventSpriteSlotCount) {
    FreeEventSprite(static_cast<int>(a->slot));
    EventSpriteSlotUsed[a->slot] = 0;
  }
  a->used = 0;
  a->face = 0;
  a->slot = 0;
  a->kind = 0;
}

// Frees the event sprite of the entry's slot whatever the entry's kind.
void UnregisterEventSprite(int id) {
  ActorRecord* a = GetActor(id);
  if (!a || !a->used) return;
  if (a->slot < kEventSpriteSlotCount) {
    FreeEventSprite(static_cast<int>(a->slot));
    EventSpriteSlotUsed[a->slot] = 0;
  }
  a->used = 0;
  a->face = 0;
  a->slot = 0;
  a->kind = 0;
}

// An id out of range is reported by GetActor and answered with 0, like a free one.
int IsActorRegistered(int id) {
  const ActorRecord* a = GetActor(id);
  return a ? static_cast<int>(a->used) : 0;
}

// Goes from id to entry to slot to character: a party entry with slot 1 gives
// FieldParty[1].character if that slot is active. Ids out of range, free ids and event sprites
// give -1 silently; an inactive slot gives -1 with a report. Callers must test for -1 before using
// the result as an index.
int ResolveActorId(int id) {
  if (id < 0 || id >= kActorCount) return -1;
  const ActorRecord& a = ActorRegistry[id];
  if (!a.used) return -1;
  if (a.kind == kActorParty) {
    if (a.slot < kFieldSlots && FieldParty[a.slot].active) return static_cast<int>(FieldParty[a.slot].character);
    ErrorPrint("ＰＣ가　등록되지　않았습니다．[%d]", id);
  } else if (a.kind == kActorNpc) {
    if (a.slot < kNpcSlotCount && EventUnit[a.slot].active) return static_cast<int>(EventUnit[a.slot].character);
    ErrorPrint("ＮＰＣ가　등록되지　않았습니다．[%d]", id);
  }
  return -1;
}

namespace {

// Shared by the move, jump and random walk commands, so a report does not tell which of them was
// called.
constexpr const char* kMoveCommands = "SetUnitMove계";

// The entry of a registered id, or null; an unregistered id is reported with the command's name.
const ActorRecord* Registered(int id, const char* command) {
  const ActorRecord* a = GetActor(id);
  // GetActor has already reported the range error.
  if (!a) return nullptr;
  if (!a->used) {
    ErrorPrint("미등록ID을　사용했습니다．[%d](%s)", id, command);
    return nullptr;
  }
  return a;
}

// The character of a registered unit (not an event sprite), or -1.
int UnitCharacter(int id, const char* command) {
  const ActorRecord* a = Registered(id, command);
  if (!a || a->kind == kActorEventSprite) return -1;
  return ResolveActorId(id);
}

// Null covers every case without a character, so callers can look up and test in one condition.
MovementRecord* UnitMovement(int id, const char* command) {
  const int character = UnitCharacter(id, command);
  return character < 0 ? nullptr : GetMovementRecord(character);
}

// Turns a registry kind into the kind the animation calls take. Party and NPC values pass through
// unchanged, so the two numberings must agree on them; SetPartyDisp relies on this when it uses
// kActorKindMember for a party slot.
int ActorKind(const ActorRecord& a) { return a.kind == kActorEventSprite ? kActorKindEventSprite : static_cast<int>(a.kind); }

}  // namespace

// When the id is unregistered or has no character the outputs are not written, so the caller
// should set them beforehand.
void GetUnitPos(int id, int32_t* x, int32_t* y, int32_t* z, int32_t* direction) {
  const ActorRecord* a = Registered(id, "GetUnitPos");
  if (!a) return;
  if (a->kind == kActorEventSprite) {
    GetEventSpritePos(static_cast<int>(a->slot), x, y, z, direction);
    return;
  }
  const int character = ResolveActorId(id);
  if (character >= 0) GetUnitPixelPos(character, x, y, z, direction);
}

// The walking-party ids of free field slots are skipped without a report.
void SetUnitPos(int id, int x, int y, int z, int direction) {
  // Tested before Registered, which would report the free id. Free ids below kPartyActorId still
  // go on to that report.
  if (id >= kPartyActorId && id < kActorCount && !ActorRegistry[id].used) return;
  const ActorRecord* a = Registered(id, "SetUnitPos");
  if (!a) return;
  if (a->kind == kActorEventSprite) {
    SetEventSpritePos(static_cast<int>(a->slot), x, y, z, direction);
    return;
  }
  const int character = ResolveActorId(id);
  if (character >= 0) SetUnitPixelPos(character, x, y, z, direction);
}

void SetUnitDir(int id, int direction) {
  if (MovementRecord* m = UnitMovement(id, "SetUnitDir")) StartUnitTurn(m, direction);
}

void SetUnitMotion(int id, int action) {
  const int character = UnitCharacter(id, "SetUnitMotion");
  // Written straight into the character's record, without going through its movement record as a
  // turn or a move does.
  if (character >= 0) CharacterTable[character].action = static_cast<int16_t>(action);
}

void SetUnitMove(int id, int x, int y, int z, int mode, int speed, char* path) {
  MovementRecord* m = UnitMovement(id, kMoveCommands);
  if (!m) return;
  // Letters are raised in place, \"uur\" becoming \"UUR\", so the path must be writable and the
  // caller's text changes. A null path is passed on as it is.
  for (char* p = path; p && *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  StartUnitMove(m, x, y, z, mode, 0, speed, path);
}

// A jump is a move of mode kMoveJump: the height fills the argument SetUnitMove leaves at 0, the
// frame count takes the place of the speed, and there is no path.
void SetUnitJump(int id, int x, int y, int z, int height, int frames) {
  if (MovementRecord* m = UnitMovement(id, kMoveCommands)) StartUnitMove(m, x, y, z, kMoveJump, height, frames, nullptr);
}

void SetUnitRandom(int id, int16_t walkSteps, int16_t waitFrames, int left, int top, int right,
                   int bottom, int16_t speed) {
  if (MovementRecord* m = UnitMovement(id, kMoveCommands))
    StartUnitRandomWalk(m, walkSteps, waitFrames, left, top, right, bottom, speed);
}

// Answers at once instead of blocking; the caller polls it. An id without a character gives 0, so
// a wait on it ends immediately.
int WaitUnitMove(int id) {
  const MovementRecord* m = UnitMovement(id, "WaitUnitMove");
  return m ? IsUnitMoveBusy(m) : 0;
}

// An event sprite is only shown (appear not 0).
void SetUnitDel(int id, int frames, int appear) {
  const ActorRecord* a = Registered(id, "SetUnitDel");
  if (!a) return;
  const int slot = static_cast<int>(a->slot);
  if (a->kind == kActorEventSprite) {
    if (appear) SetActorVisible(slot, kActorKindEventSprite, 1);
    return;
  }
  const int character = ResolveActorId(id);
  if (character < 0) return;
  // Set before the fade starts when the unit is to appear; without appear, present is not changed
  // here.
  if (appear) CharacterTable[character].present = 1;
  // The shadow goes off in both directions, and this function does not put it back; SetAnimeShadow
  // can.
  SetActorShadow(slot, ActorKind(*a), 0);
  StartUnitFadeOut(GetMovementRecord(character), frames, appear);
}

void SetUnitEx(int id, int pattern) {
  const ActorRecord* a = Registered(id, "SetUnitEx");
  if (!a || a->kind == kActorEventSprite) return;
  const int character = ResolveActorId(id);
  // The pose needs both views of the unit: slot and kind for its animation, the character for its
  // record.
  if (character >= 0) StartUnitExPose(static_cast<int>(a->slot), ActorKind(*a), character, pattern);
}

void ResetUnitEx(int id, int pattern) {
  const ActorRecord* a = Registered(id, "ResetUnitEx");
  if (!a || a->kind == kActorEventSprite) return;
  const int character = ResolveActorId(id);
  if (character >= 0) EndUnitExPose(static_cast<int>(a->slot), ActorKind(*a), character, pattern);
}

// Only the field has a trail to line the party up on.
void LineUpParty() {
  if (GetGameMode() != 4) return;
  // The trail is reset first, since the followers are lined up on it.
  ResetLeaderTrail();
  UpdateFollowers();
}

// Called for every id when a script ends: free ids are passed over without a report.
void ResetUnitAction(int id) {
  if (id < 0 || id >= kActorCount) return;
  const ActorRecord& a = ActorRegistry[id];
  if (!a.used || a.kind == kActorEventSprite) return;
  // Free ids are silent here, but a registered id whose slot is inactive is still reported by
  // ResolveActorId.
  const int character = ResolveActorId(id);
  if (character >= 0) ClearActorMotion(static_cast<int>(a.slot), ActorKind(a), character);
}


// The view's centre (288, 240) falls on the 16-pixel cell that holds (x, y); a scroll past the
// 32-bit range wraps.
void PlacePartyLeader(int x, int y, int z, int direction) {
  // Masking with ~15 rounds down to a multiple of 16, for negative values too: x 1000 gives 992
  // and a scroll of 704, y 500 gives 496 and 256, and -1 gives -16. The subtraction is done in 64
  // bits because in 32 it could overflow.
  SetFieldScroll(static_cast<int32_t>(int64_t{x & ~15} - 288), static_cast<int32_t>(int64_t{y & ~15} - 240), z);
  if (CharacterRecord* leader = FieldMember(0)) leader->direction = static_cast<int16_t>(direction);
  // Follows the scroll and the direction, so the trail restarts with the leader already at the new
  // place.
  ResetLeaderTrail();
  UpdateFollowers();
}

void LoadPartyActorGraphics(int on) {
  if (!on) {
    RefreshFieldParty();
    return;
  }
  for (int s = 0; s < kFieldSlots; ++s) {
    const CharacterRecord* c = FieldMember(s);
    if (!c) continue;
    // Each field slot has its own run of graphics, slot 2 starting at 2 * kMemberGraphicRun; an
    // empty slot is skipped without moving the others' start.
    LoadMemberAnimeWithSprite(static_cast<int>(FieldParty[s].character), s, 0, 0, c->direction,
                              s * kMemberGraphicRun);
  }
}

// Kind 0 takes the slot operand as a character and the letter as an action digit.
void LoadActorGraphics(int animeSlot, int kind, int number, int letter) {
  switch (kind) {
    case 0:
      // A letter of '3' gives 3; number is not used for this kind.
      LoadPartyCharAnime(animeSlot, letter - '0');
      break;
    case 1:
    case 2:
    case 4:
    case 5:
      // The four kinds are the combinations of two flags: 1 gives 0 and 0, 2 gives 1 and 0, 4
      // gives 0 and 1, 5 gives 1 and 1.
      LoadNpcAnime(animeSlot, number, letter, kind == 2 || kind == 5 ? 1 : 0, kind >= 4 ? 1 : 0);
      break;
    case 3:
      LoadEventAnime(animeSlot, number);
      break;
    default:
      ErrorPrint("LoadActorGraphics: kind %d unknown\n", kind);
      break;
  }
}

void LoadEventMonsterGraphics(int k1, int k2, int k3, int k4, int k5) {
  // Holds kMonsterKindSlots numbers, the same bound RegisterNpcNoName checks its kind slot
  // against.
  const int32_t numbers[kMonsterKindSlots] = {k1, k2, k3, k4, k5};
  LoadFieldMonsterGraphics(numbers);
}

void FreeActorGraphics(int a, int b) { FreeEventGraphics(a, b); }

// Kind 0 walking member n, 1 and 2 the banks of NPC animation slot n, 3 event animation n.
void TintActorGraphic(int n, int kind, int level) {
  static const int kCount[4] = {kFieldSlots, kNpcAnimeSlots, kNpcAnimeSlots, kEventAnimeSlots};
  // Must come before the count is read, as kind indexes the table; an unknown kind is dropped
  // silently, a bad n is reported.
  if (kind < 0 || kind > 3) return;
  if (n < 0 || n >= kCount[kind]) {
    ErrorPrint("TintActorGraphic: %d out of range of kind %d\n", n, kind);
    return;
  }
  // Members and NPC slots have two banks each, event animations one. Member 1 gives bank 2; NPC
  // slot 3 gives kEventBank + 6 for kind 1 and kEventBank + 7 for kind 2; event animation 2 gives
  // kEventBank + kEventAnimeEntry + 2.
  const int bank = kind == 0   ? 2 * n
                   : kind == 1 ? kEventBank + 2 * n
                   : kind == 2 ? kEventBank + 2 * n + 1
                               : kEventBank + kEventAnimeEntry + n;
  SetAnimeSaturation(bank, level);
}

namespace {

constexpr const char* kUnknownIdText = "등록되지　않은　 ＩＤ를　사용했습니다．[%d]";

// The character of a walking-party or NPC entry, -1 for an event sprite.
int EntryCharacter(int id, const ActorRecord& a) {
  return a.kind == kActorEventSprite ? -1 : ResolveActorId(id);
}

}  // namespace

void SetAnimeNo(int id, int pattern) {
  const ActorRecord* a = Registered(id, "SetAnimeNo");
  if (!a) return;
  const int character = EntryCharacter(id, *a);
  // A character of -1 is normal for an event sprite and is passed on; for the other kinds it means
  // the unit is not there, and the call ends.
  if (a->kind != kActorEventSprite && character < 0) return;
  SetActorAnimeNo(static_cast<int>(a->slot), ActorKind(*a), character, pattern);
}

void SetAnimeMode(int id, int flags) {
  const ActorRecord* a = GetActor(id);
  if (!a) return;
  if (!a->used) {
    ErrorPrint(kUnknownIdText, id);
    return;
  }
  SetActorAnimeMode(static_cast<int>(a->slot), ActorKind(*a), flags);
}

// Works on slot and kind alone, so no character is resolved and an inactive unit is not reported
// here.
void SetAnimePri(int id, int priority) {
  if (const ActorRecord* a = Registered(id, "SetAnimePri"))
    SetActorPriority(static_cast<int>(a->slot), ActorKind(*a), priority);
}

int WaitAnime(int id) {
  const ActorRecord* a = Registered(id, "WaitAnime");
  // An unregistered id counts as finished, so a caller polling for the end does not wait on it.
  return a ? IsActorAnimePlaying(static_cast<int>(a->slot), ActorKind(*a)) : 0;
}

void SetAnimeDisp(int id, int on) {
  if (const ActorRecord* a = Registered(id, "SetAnimeDisp"))
    SetActorVisible(static_cast<int>(a->slot), ActorKind(*a), on);
}

void SetAnimeShadow(int id, int on) {
  if (const ActorRecord* a = Registered(id, "SetAnimeShadow"))
    SetActorShadow(static_cast<int>(a->slot), ActorKind(*a), on);
}

// A walking slot whose id the script has already unregistered (the ending stops the script
// first) is shown or hidden by its field slot, without a report.
void SetPartyDisp(int on) {
  PartyDisp = static_cast<uint32_t>(on);
  for (int s = 0; s < kFieldSlots; ++s) {
    if (!FieldParty[s].active) continue;
    // Field slot s belongs to id kPartyActorId + s. The entry is read directly because Registered
    // would report a free one.
    if (!ActorRegistry[kPartyActorId + s].used) {
      SetActorShadow(s, kActorKindMember, on);
      SetActorVisible(s, kActorKindMember, on);
      continue;
    }
    SetAnimeShadow(kPartyActorId + s, on);
    SetAnimeDisp(kPartyActorId + s, on);
  }
}

// The value last asked for, not what is on screen: SetAnimeDisp on a single member does not change
// it.
int GetPartyDisp() { return static_cast<int>(PartyDisp); }


}  // namespace kt
