/*
 * Keeps the records of field units, event sprites and emotion marks, and turns them into sprite
 * animations on screen. Most setters only change a record; PlaceFieldSprites then reads the
 * records each field frame, applies scroll and shake, and updates the sprites, so a value written
 * straight to a sprite may be overwritten there. Event graphics share one packed pool in which
 * EventGraphicsUsed marks the end: loads append, and freeing an entry moves the later ones down.
 * Banks are loaded before the units that use them are set up, and sprites are deleted before their
 * banks are freed.
 */
#include "maps/actor_graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/anime.h"
#include "engine/draw_image.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "engine/window_box.h"
#include "game/actors.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "maps/event_map.h"
#include "maps/field_walk.h"
#include "maps/unit_movement.h"

namespace kt {

EventUnitRecord EventUnit[kEventUnitCount] = {};
EventSpriteRecord EventSprite[kEventSpriteCount] = {};
EventGraphicsEntry EventGraphicsPool[kEventGraphicsEntries] = {};
uint32_t EventGraphicsUsed = 0;
FeelMarkRecord FeelMark[kFeelMarkCount] = {};

namespace {

constexpr const char* kGraphicsPack = "grpdata.pac";
constexpr int kFirstNpcCharacter = kPlayableCount;
constexpr int kMemberFootWidth = 8, kNpcFootWidth = 6, kFootHeight = 4;
constexpr int kMonsterKindSlots = 5;
constexpr int kFreedAtScriptEnd = 24;  // NPC animation slots whose banks a script's end frees
constexpr int kKeptEventAnimes = 4;    // event animations kept at a script's end
// Compared with a member's action only; NPC units are judged by their movement speed instead.
constexpr int kRunSpeed = 5;           // the action state of a running unit
constexpr int kPoseAction = 6;
constexpr int kShadeEvent = 0x20;
constexpr uint16_t kFadeDrawMode = 0x800;
constexpr int kMarkHeight = 20;

bool ValidNpcAnimeSlot(int n) { return n >= 0 && n < kNpcAnimeSlots; }
bool ValidEventAnime(int m) { return m >= 0 && m < kEventAnimeSlots; }
bool ValidUnit(int n) { return n >= 0 && n < kEventUnitCount; }
bool ValidEventSprite(int n) { return n >= 0 && n < kEventSpriteCount; }
bool ValidMark(int n) { return n >= 0 && n < kFeelMarkCount; }

int EntryBank(int e) { return kEventBank + e; }
int NpcSprite(int n) { return kNpcSpriteAnime + n; }
int EventSpriteId(int n) { return kEventSpriteAnime + n; }
int EventAnimeBank(int slot) { return EntryBank(kEventAnimeEntry + slot); }

// The sprite animation of an actor of a kind, -1 for a slot outside the kind's range.
int ActorSprite(int slot, int kind) {
  // Both NPC kinds share one sprite range, because a monster unit and a plain one are numbered
  // together in EventUnit.
  switch (kind) {
    case kActorKindMember:
      return slot >= 0 && slot < kFieldSlots ? slot : -1;
    case kActorKindNpc:
    case kActorKindNpcMonster:
      return ValidUnit(slot) ? NpcSprite(slot) : -1;
    case kActorKindEventSprite:
      return ValidEventSprite(slot) ? EventSpriteId(slot) : -1;
    default:
      return -1;
  }
}

// Accepts any id, including the -1 of ActorSprite, so callers can pass that result on without
// testing it.
bool SpriteShown(int id) { return id >= 0 && id < kSprAnimeCount && SprAnimes[id].used; }

}  // namespace

void SetSpriteBrightIfShown(int id, int value) {
  if (SpriteShown(id)) SPR_SetSpriteAnimeBright(id, value);
}

namespace {

// Loads a pool entry from graphicEnd-bounded GraphicTable indices after the entries in use.
void LoadPoolEntry(int e, const char* name) {
  // The entry counts as used even if the load gives no graphics. It then has count 0 and takes no
  // room, and a later load into the same slot frees it first like any other.
  EventGraphicsEntry& entry = EventGraphicsPool[e];
  entry.used = 1;
  entry.first = EventGraphicsUsed;
  const int bank = EntryBank(e);
  SPR_FreeMsa(bank, 0);
  // The last argument is the exclusive end of the pool, 1152 + 1280 = 2432, so the load is bounded
  // by the pool and not by the whole graphic table.
  const int loaded = SPR_LoadMsa(kGraphicsPack, name, bank, kEventGraphicsFirst + static_cast<int>(entry.first),
                                 kEventGraphicsFirst + kEventGraphicsMax);
  entry.count = static_cast<uint32_t>(loaded);
  EventGraphicsUsed += entry.count;
  if (loaded == 0) ErrorPrint("이벤트용　그래픽　매수　오류[%d]", static_cast<int>(EventGraphicsUsed));
}

// Frees pool entry e and closes the gap it leaves.
void FreePoolEntry(int e) {
  EventGraphicsEntry& freed = EventGraphicsPool[e];
  if (!freed.used) return;
  freed.used = 0;
  SPR_FreeMsa(EntryBank(e), 0);
  // The min keeps the unsigned total from wrapping below zero.
  EventGraphicsUsed -= std::min(freed.count, EventGraphicsUsed);
  // Pool order is load order, not entry number, so the entries behind the gap are collected and
  // sorted by their first graphic. Entries before the gap stay where they are.
  int order[kEventGraphicsEntries];
  int n = 0;
  for (int i = 0; i < kEventGraphicsEntries; ++i)
    if (EventGraphicsPool[i].used && EventGraphicsPool[i].first > freed.first) order[n++] = i;
  std::sort(order, order + n, [](int a, int b) { return EventGraphicsPool[a].first < EventGraphicsPool[b].first; });
  // Working upwards, each entry moves into room already given up. With entries at 0 (10 graphics),
  // 10 (5) and 15 (8), freeing the middle one moves the last from 15 to 10 and the total drops
  // from 23 to 18.
  uint32_t next = freed.first;
  for (int k = 0; k < n; ++k) {
    EventGraphicsEntry& moved = EventGraphicsPool[order[k]];
    // The bank has to be told of its new place together with the record; if only one changed, the
    // animation would draw another entry's graphics.
    SPR_RelocateAnimeGraphics(EntryBank(order[k]), kEventGraphicsFirst + static_cast<int>(next));
    moved.first = next;
    next += moved.count;
  }
  freed.count = 0;
}

// Swaps the bank of a sprite while keeping its place on screen. Position, layer and pri are read
// before the delete and put back afterwards; everything else starts fresh.
void RecreateSprite(int id, int bank, int anime) {
  int x = 0, y = 0, z = 0;
  SPR_GetSpriteAnime2(id, &x, &y, &z, nullptr);
  const SprAnime before = SprAnimes[id];
  SPR_DeleteSpriteAnime(id);
  SPR_SetSpriteAnime2(id, x, y, z, bank, anime);
  // With no earlier sprite there is nothing to carry over, so the new one keeps the layer and pri
  // it was created with.
  if (!before.used) return;
  SprAnimes[id].layer = before.layer;
  std::memcpy(SprAnimes[id].pri, before.pri, sizeof before.pri);
}

// The pose banks of walking slots and NPC units; the character's bank, or + 1 for the pose.
void SetPose(int slot, int kind, int character, int pattern, bool pose) {
  // Monster units and event sprites have no pose handling here and are left alone without a
  // message.
  if (kind != kActorKindMember && kind != kActorKindNpc) return;
  const int id = ActorSprite(slot, kind);
  CharacterRecord* c = FindCharacter(character);
  if (id < 0 || !c) return;
  // The pattern goes into direction because the placing pass uses direction as the animation
  // number of a standing unit, and the pose action counts as standing.
  c->direction = static_cast<int16_t>(pattern);
  c->action = static_cast<int16_t>(pose ? kPoseAction : 0);
  // animeSlot itself is never changed, so ending the pose finds the normal bank again: walking
  // slot 1 has bank 2, and bank 3 during the pose.
  RecreateSprite(id, c->animeSlot + (pose ? 1 : 0), 1);
}

// Member shadows are keyed by roster slot while actors are addressed by walking slot; -1 stands
// for an empty or invalid slot.
int RosterSlotOf(int fieldSlot) {
  if (fieldSlot < 0 || fieldSlot >= kFieldSlots || !FieldParty[fieldSlot].active) return -1;
  return static_cast<int>(FieldParty[fieldSlot].rosterSlot);
}

// A unit's map pixel position.
int UnitX(const CharacterRecord& c) { return c.x * 8 + c.offsetX; }
// Positions are counted in cells of 8 pixels plus an offset within the step: cell 10 with offset 3
// is pixel 83.
int UnitY(const CharacterRecord& c) { return c.y * 8 + c.offsetY; }

// Rebuilds each member's sprite from its character record. Layers are not touched, which is why
// SetActorPriority can set a member's layer directly.
void PlaceMembers() {
  for (int s = 0; s < kFieldSlots; ++s) {
    CharacterRecord* c = FieldMember(s);
    if (!c) continue;
    SPR_SetSpriteAnimeDisp(s, c->present ? 1 : 0);
    SPR_SetSpriteAnimeDoubleSpeed(s, 0);
    // Standing actions play the animation numbered by direction, moving ones the animation 8
    // further on: direction 3 is 3 at rest and 11 while walking.
    const bool standing = c->action == 0 || c->action == kPoseAction || c->action == kActionDying;
    const int anime = standing ? c->direction : c->direction + 8;
    // Double speed is cleared above on every pass and set again only while running, so it ends by
    // itself when the action changes.
    if (!standing && c->action == kRunSpeed) SPR_SetSpriteAnimeDoubleSpeed(s, 1);
    const int z = c->fieldUnit & kStepSlope ? c->z + 4 : c->z;
    // Subtracting the slot number keeps members who stand on the same spot from sharing one screen
    // y.
    SPR_ChangeSpriteAnime2(s, FieldScreenX(UnitX(*c)), FieldScreenY(UnitY(*c)) - s, z, anime);
    SetSpriteBrightIfShown(s, c->fieldUnit & kStepShade ? kShadeBrightness : 128);
  }
}

// Does the same for NPC units, and also refreshes their layer, shade bit and draw mode from the
// unit and movement records.
void PlaceNpcs() {
  for (int n = 0; n < kEventUnitCount; ++n) {
    const EventUnitRecord& u = EventUnit[n];
    if (!u.active) continue;
    CharacterRecord* c = FindCharacter(static_cast<int>(u.character));
    if (!c) continue;
    const MovementRecord& m = Movement[u.character];
    const int id = NpcSprite(n);
    SPR_SetSpriteAnimeDisp(id, c->present ? 1 : 0);
    // Priority is stored relative to 128: SetActorPriority with 130 keeps 2, and the layer here
    // becomes 130 again.
    SPR_SetSpriteAnimeLayer(id, 128 + u.priority);
    SPR_SetSpriteAnimeDoubleSpeed(id, 0);
    const bool standing = c->action == 0 || c->action == kPoseAction;
    const int anime = standing ? c->direction : c->direction + 8;
    if (!standing && m.speed > 7) SPR_SetSpriteAnimeDoubleSpeed(id, 1);
    SPR_ChangeSpriteAnime2(id, FieldScreenX(UnitX(*c)), FieldScreenY(UnitY(*c)), c->z, anime);
    // Resets the draw mode on every pass, so a unit whose fade is over returns to normal drawing
    // without further work.
    SPR_SetSpriteAnimeMode(id, 0);
    // The shade bit is worked out anew from the event bits under the unit's cell, so it follows
    // the unit in and out of shaded ground.
    if (FindEventBitsInBox(c->x, c->y, 1, 1) & kShadeEvent)
      c->fieldUnit = static_cast<int16_t>(c->fieldUnit | kStepShade);
    else
      c->fieldUnit = static_cast<int16_t>(c->fieldUnit & ~kStepShade);
    // During a fade the brightness comes from the fade alone and shade is ignored. speed is the
    // length in frames, work[0] the frames done, and a nonzero work[2] brightens instead of
    // darkening.
    if (m.mode == kMoveFade) {
      SPR_SetSpriteAnimeMode(id, kFadeDrawMode);
      // A length of at least 1 avoids a division by zero, and the clamp keeps brightness within 0
      // to 128. With 32 frames and 8 done, darkening gives 96 and brightening 32.
      const int frames = m.speed > 0 ? m.speed : 1, done = std::clamp<int>(m.work[0], 0, frames);
      SetSpriteBrightIfShown(id, (m.work[2] ? done : frames - done) * 128 / frames);
    } else {
      SetSpriteBrightIfShown(id, c->fieldUnit & kStepShade ? kShadeBrightness : 128);
    }
  }
}

void PlaceEventSprites() {
  for (int n = 0; n < kEventSpriteCount; ++n) {
    const EventSpriteRecord& e = EventSprite[n];
    if (!e.active) continue;
    const int id = EventSpriteId(n);
    // visible only switches the display; an active sprite that is hidden keeps following its
    // record.
    SPR_SetSpriteAnimeDisp(id, e.visible ? 1 : 0);
    SPR_SetSpriteAnimeLayer(id, 128 + e.priority);
    SPR_ChangeSpriteAnime2(id, FieldScreenX(e.x), FieldScreenY(e.y), e.z, static_cast<int>(e.pattern));
  }
}

void PlaceFeelMarks() {
  for (int n = 0; n < kFeelMarkCount; ++n) {
    const FeelMarkRecord& f = FeelMark[n];
    // The range is tested here because a mark's record keeps its character number for as long as
    // the mark's slot is not reused.
    const CharacterRecord* c = f.character >= 0 && f.character < kCharacterCount ? &CharacterTable[f.character] : nullptr;
    if (!c) continue;
    const int id = kFeelMarkAnime + n;
    SPR_SetSpriteAnimeDisp(id, c->present ? 1 : 0);
    // A mark takes the priority of the NPC unit it belongs to. Character 3 gives unit -5, which is
    // not valid, so party members' marks use layer 128.
    const int unit = f.character - kFirstNpcCharacter;
    SPR_SetSpriteAnimeLayer(id, 128 + (ValidUnit(unit) ? EventUnit[unit].priority : 0));
    SPR_ChangeSpriteAnime2(id, FieldScreenX(UnitX(*c)) + f.dx, FieldScreenY(UnitY(*c)), c->z + kMarkHeight + f.dz,
                           f.animation);
  }
}

}  // namespace

// ---------------------------------------------------------------- loading and freeing

void LoadNpcAnime(int n, int number, int letter, int half, int monsterFile) {
  if (!ValidNpcAnimeSlot(n) || half < 0 || half > 1) {
    ErrorPrint("LoadNpcAnime: NPC animation slot %d out of range (0-47)\n", n);
    return;
  }
  // Slot 5 with half 1 is entry 11, in bank 97. half chooses the bank and letter only the file
  // name, so the two are independent.
  const int e = 2 * n + half;
  // The old contents must be freed before loading: LoadPoolEntry overwrites first and count, and
  // the room they described would be lost to the pool. half + 1 is the matching kind, 1 or 2.
  if (EventGraphicsPool[e].used) FreeEventGraphics(n, half + 1);
  char name[24];
  // Number 7 with letter b gives mnst007b.msa for a monster file; number 12 with letter a gives
  // char120a.msa otherwise.
  if (monsterFile)
    std::snprintf(name, sizeof name, "mnst%03d%c.msa", number, static_cast<char>(letter));
  else
    std::snprintf(name, sizeof name, "char%02d0%c.msa", number, static_cast<char>(letter));
  LoadPoolEntry(e, name);
}

void LoadEventAnime(int m, int number) {
  if (!ValidEventAnime(m)) {
    ErrorPrint("LoadEventAnime: event animation %d out of range (0-15)\n", m);
    return;
  }
  // Kind 3 addresses the entry by event animation number: animation 2 is entry 98, in bank 184.
  if (EventGraphicsPool[kEventAnimeEntry + m].used) FreeEventGraphics(m, 3);
  char name[24];
  std::snprintf(name, sizeof name, "event%03d.msa", number);
  LoadPoolEntry(kEventAnimeEntry + m, name);
}

void FreeEventGraphics(int n, int kind) {
  // Stays -1 for an unknown kind or a slot outside its range, and the one check below reports
  // both.
  int e = -1;
  switch (kind) {
    case 0:
      if (n < 0 || n >= kFieldSlots) break;
      // The walking party's pose graphics are not in the event pool, so this case returns before
      // the pool is touched.
      FreeMemberActionAnime(n);
      return;
    case 1:
    case 4:
      if (ValidNpcAnimeSlot(n)) e = 2 * n;
      break;
    case 2:
    case 5:
      if (ValidNpcAnimeSlot(n)) e = 2 * n + 1;
      break;
    case 3:
      if (ValidEventAnime(n)) e = kEventAnimeEntry + n;
      break;
    default:
      break;
  }
  if (e < 0) {
    ErrorPrint("FreeEventGraphics: slot %d of kind %d out of range\n", n, kind);
    return;
  }
  FreePoolEntry(e);
  if (EventGraphicsUsed > kEventGraphicsMax)
    ErrorPrint("이벤트용　그래픽　매수　오류[%d]", static_cast<int>(EventGraphicsUsed));
}

// Empty walking slots are skipped. Without all, the members' sprites and normal banks stay in use
// and only the pose banks go.
void FreePartyFieldGraphics(int all) {
  for (int s = 0; s < kFieldSlots; ++s) {
    if (!FieldParty[s].active) continue;
    if (!all) {
      FreeEventGraphics(s, 0);
      continue;
    }
    const int roster = RosterSlotOf(s);
    // The shadow is switched off and the sprite deleted before the two banks, so nothing still
    // points at graphics that are being freed.
    if (roster >= 0) SetMemberShadow(roster, 0);
    SPR_DeleteSpriteAnime(s);
    SPR_FreeMsa(2 * s, 0);
    SPR_FreeMsa(2 * s + 1, 0);
  }
}

void FreeEventActors(int all) {
  if (all) {
    // Units and event sprites go first because they draw from the banks freed below. Looping over
    // whole ranges is fine, as freeing an inactive unit or an unused entry does nothing.
    for (int n = 0; n < kEventUnitCount; ++n) FreeNpcUnit(n);
    for (int n = 0; n < kEventSpriteCount; ++n) FreeEventSprite(n);
    for (int n = 0; n < kFreedAtScriptEnd; ++n) FreeEventGraphics(n, 1);
    for (int m = 0; m < kKeptEventAnimes; ++m) FreeEventGraphics(m, 3);
  }
  // Runs in both cases: second banks and the event animations from 4 up belong to a single event,
  // while first banks and animations 0 to 3 last until everything is freed.
  for (int n = 0; n < kFreedAtScriptEnd; ++n) FreeEventGraphics(n, 2);
  for (int m = kKeptEventAnimes; m < kEventAnimeSlots; ++m) FreeEventGraphics(m, 3);
}

void FreeAllFieldActors() {
  FreePartyFieldGraphics(1);
  FreeEventActors(1);
}

void SetAnimeSaturation(int bank, int level) {
  // Banks with no animation or no graphics are skipped quietly, since their first graphic would
  // not be a valid index.
  if (bank < 0 || bank >= kAnimeSlotCount || Animes[bank].animeCount == 0 || Animes[bank].graphicCount <= 0) return;
  const int first = Animes[bank].firstGraphic;
  if (first < 0 || first >= kGraphicCount) return;
  // Source and destination are the same palette, so the loss of colour stays: a later call with
  // level 32 leaves the greyed palette as it is, and does not bring the colours back.
  if (uint16_t* palette = GraphicTable[first].palette) MakeGreyPalette(palette, palette, std::clamp(level, 0, 32));
}

// ---------------------------------------------------------------- units

// Walking member s is drawn from bank 2s and stands on 8 x 4 half-cells.
void SetupPartyFieldUnits() {
  // Outside game mode 4 nothing changes and no actor is registered.
  if (GetGameMode() != 4) return;
  for (int slot = 0; slot < kFieldSlots; ++slot)
    if (CharacterRecord* member = FieldMember(slot)) {
      member->animeSlot = static_cast<int16_t>(2 * slot);
      member->footWidth = kMemberFootWidth;
      member->footHeight = kFootHeight;
    }
  RegisterPartyActors();
}

void ResetPartyOnMap() {
  RefreshFieldPartySprites();
  SetupPartyFieldUnits();
}

namespace {

// Common start of both unit kinds. The character record is reused, so pose, step flags and
// movement of an earlier user are cleared here, but its map position is kept. The sprite is
// created at 0, 0, 0 and gets its real place in the next placing pass.
void ActivateUnit(int n, int monsterKind, int parameter, int bank) {
  EventUnitRecord& u = EventUnit[n];
  u = {static_cast<uint32_t>(kFirstNpcCharacter + n), static_cast<uint32_t>(monsterKind),
       static_cast<uint32_t>(parameter), 1, 0};
  CharacterRecord& c = CharacterTable[u.character];
  c.present = 1;
  c.animeSlot = static_cast<int16_t>(bank);
  c.footWidth = kNpcFootWidth;
  c.footHeight = kFootHeight;
  c.fieldUnit = 0;
  c.action = 0;
  Movement[u.character].mode = kMoveNone;
  SPR_DeleteSpriteAnime(NpcSprite(n));
  SPR_SetSpriteAnime2(NpcSprite(n), 0, 0, 0, bank, 0);
}

}  // namespace

void InitNpcUnit(int n, int animeSlot) {
  if (!ValidUnit(n) || !ValidNpcAnimeSlot(animeSlot)) {
    ErrorPrint("InitNpcUnit: unit %d or NPC animation slot %d out of range\n", n, animeSlot);
    return;
  }
  // The unit uses the first bank of the animation slot: slot 3 is entry 6, bank 92. Monster kind 0
  // marks it as a plain NPC.
  ActivateUnit(n, 0, 0, EntryBank(2 * animeSlot));
  SPR_SetSpriteAnimeMode(NpcSprite(n), 0);
  CreateMonsterShadow(0, n);
  // Comes after CreateMonsterShadow, since the shadow sprite has to exist before its layer is set.
  SPR_SetSpriteAnimeLayer(kUnitShadowAnime + n, 0);
}

void InitMonsterNpcUnit(int n, int kindSlot, int parameter) {
  if (!ValidUnit(n) || kindSlot < 0 || kindSlot >= kMonsterKindSlots) {
    ErrorPrint("InitMonsterNpcUnit: unit %d or kind slot %d out of range\n", n, kindSlot);
    return;
  }
  // Kind slots are stored plus 1 to leave 0 for plain NPCs: kind slot 2 becomes kind 3 and draws
  // from bank 10.
  ActivateUnit(n, kindSlot + 1, parameter, kMonsterKindBank + 2 * kindSlot);
  CreateMonsterShadow(0, n);
}

void FreeNpcUnit(int n) {
  // An inactive unit returns here, so freeing twice is harmless and the character record is not
  // touched again.
  if (!ValidUnit(n) || !EventUnit[n].active) return;
  EventUnit[n].active = 0;
  if (CharacterRecord* c = FindCharacter(static_cast<int>(EventUnit[n].character))) c->present = 0;
  SPR_DeleteSpriteAnime(NpcSprite(n));
  SetMonsterShadow(n, 0);
}

void InitEventSprite(int n, int slot) {
  if (!ValidEventSprite(n)) {
    ErrorPrint("그，그러지마∼．[%d]\n(이벤트　스프라이트는　 0∼31)", n);
    return;
  }
  if (!ValidEventAnime(slot)) {
    ErrorPrint("InitEventSprite: event animation %d out of range (0-15)\n", slot);
    return;
  }
  // The record starts visible at map position 0, 0 and remembers its animation slot, which
  // SetActorVisible needs to build the sprite again.
  EventSprite[n] = {1, 1, 0, 0, 0, static_cast<uint32_t>(slot), 0, 0};
  SPR_DeleteSpriteAnime(EventSpriteId(n));
  SPR_SetSpriteAnime2(EventSpriteId(n), FieldScreenX(0), FieldScreenY(0), 0, EventAnimeBank(slot), 0);
}

void FreeEventSprite(int n) {
  if (!ValidEventSprite(n) || !EventSprite[n].active) return;
  EventSprite[n].active = 0;
  SPR_DeleteSpriteAnime(EventSpriteId(n));
}

void GetEventSpritePos(int n, int32_t* x, int32_t* y, int32_t* z, int32_t* pattern) {
  if (!ValidEventSprite(n)) {
    ErrorPrint("그，그만해∼．[%d]\n(이벤트　스프라이트는　 0∼31)", n);
    return;
  }
  const EventSpriteRecord& e = EventSprite[n];
  // Null pointers are skipped, so a caller may ask for just some of the values. With an invalid
  // number none of them is written.
  if (x) *x = e.x;
  if (y) *y = e.y;
  if (z) *z = e.z;
  if (pattern) *pattern = static_cast<int32_t>(e.pattern);
}

void SetEventSpritePos(int n, int x, int y, int z, int pattern) {
  if (!ValidEventSprite(n)) {
    ErrorPrint("그，그만해∼．[%d]\n(이벤트　스프라이트는　 0∼31)", n);
    return;
  }
  // Changes the record only; the sprite moves and changes animation in the next placing pass.
  EventSpriteRecord& e = EventSprite[n];
  e.x = x;
  e.y = y;
  e.z = z;
  e.pattern = static_cast<uint32_t>(pattern);
}

void StartUnitExPose(int slot, int kind, int character, int pattern) { SetPose(slot, kind, character, pattern, true); }

void EndUnitExPose(int slot, int kind, int character, int pattern) { SetPose(slot, kind, character, pattern, false); }

void ClearActorMotion(int, int kind, int character) {
  if (kind != kActorKindMember && kind != kActorKindNpc) return;
  // Only action is reset, which makes the unit stand in its present direction. A pose bank stays
  // in place until EndUnitExPose.
  if (CharacterRecord* c = FindCharacter(character)) c->action = 0;
}

// ---------------------------------------------------------------- per kind of actor

void SetActorAnimeNo(int slot, int kind, int character, int value) {
  if (kind == kActorKindEventSprite) {
    if (ValidEventSprite(slot)) EventSprite[slot].pattern = static_cast<uint32_t>(value);
    return;
  }
  // For units the number is stored as direction, so a moving unit shows the animation 8 above it.
  if (CharacterRecord* c = FindCharacter(character)) c->direction = static_cast<int16_t>(value);
}

void SetActorVisible(int slot, int kind, int on) {
  switch (kind) {
    case kActorKindMember:
      if (CharacterRecord* c = FieldMember(slot)) {
        c->present = on ? 1 : 0;
        // Shadows are separate sprites and do not follow present, so they are switched along with
        // it.
        if (RosterSlotOf(slot) >= 0) SetMemberShadow(RosterSlotOf(slot), on);
      }
      break;
    case kActorKindNpc:
    case kActorKindNpcMonster:
      if (!ValidUnit(slot)) break;
      CharacterTable[kFirstNpcCharacter + slot].present = on ? 1 : 0;
      SetMonsterShadow(slot, on);
      break;
    case kActorKindEventSprite:
      if (!ValidEventSprite(slot)) break;
      // The sprite may be gone while its record remains, for instance after an animation that
      // deletes itself at its end. It is then rebuilt from the record, starting at animation 0.
      if (on && !SpriteShown(EventSpriteId(slot))) {
        const EventSpriteRecord& e = EventSprite[slot];
        SPR_SetSpriteAnime2(EventSpriteId(slot), FieldScreenX(e.x), FieldScreenY(e.y), e.z,
                            EventAnimeBank(static_cast<int>(e.animeSlot)), 0);
      }
      EventSprite[slot].visible = on ? 1 : 0;
      break;
    default:
      break;
  }
}

void SetActorPriority(int slot, int kind, int value) {
  switch (kind) {
    case kActorKindMember:
      // Members take the layer as given. For the other kinds it has to go into the record, because
      // the placing pass writes their layer again every frame.
      SPR_SetSpriteAnimeLayer(ActorSprite(slot, kind), value);
      break;
    case kActorKindNpc:
    case kActorKindNpcMonster:
      if (ValidUnit(slot)) EventUnit[slot].priority = value - 128;
      break;
    case kActorKindEventSprite:
      if (ValidEventSprite(slot)) EventSprite[slot].priority = value - 128;
      break;
    default:
      break;
  }
}

void SetActorShadow(int slot, int kind, int on) {
  if (kind == kActorKindMember) {
    if (RosterSlotOf(slot) >= 0) SetMemberShadow(RosterSlotOf(slot), on);
  } else if ((kind == kActorKindNpc || kind == kActorKindNpcMonster) && ValidUnit(slot)) {
    SetMonsterShadow(slot, on);
  }
}

void SetActorAnimeMode(int slot, int kind, int flags) {
  const int id = ActorSprite(slot, kind);
  if (id >= 0) SPR_SetSpriteAnimeFlags(id, flags);
}

int IsActorAnimePlaying(int slot, int kind) {
  const int id = ActorSprite(slot, kind);
  // A sprite that is gone counts as not playing, which ends a wait on an animation that deletes
  // itself.
  if (!SpriteShown(id)) return 0;
  const int flags = SprAnimes[id].flags;
  // The finished bit is taken out to compare the end mode. Only the delete and hold modes can give
  // 1; a looping animation gives 0, so waiting for it does not hang.
  const int end = flags & ~kAnimeFinished;
  return (end == kEndDelete || end == kEndHold) && !(flags & kAnimeFinished) ? 1 : 0;
}

// ---------------------------------------------------------------- emotion marks

void LoadFeelMarks() {
  SPR_FreeMsa(kFeelMarkBank, 0);
  SPR_LoadMsa(kGraphicsPack, "Evmark.msa", kFeelMarkBank, kFeelMarkGraphic, kFeelMarkGraphicEnd);
}

void FreeFeelMarks() {
  // The mark sprites go before the bank they draw from.
  for (int n = 0; n < kFeelMarkCount; ++n) SPR_DeleteSpriteAnime(kFeelMarkAnime + n);
  SPR_FreeMsa(kFeelMarkBank, 0);
}

void SetFeel(int slot, int id, int dx, int dz, int animation, int flags) {
  // Translates an actor id to a character number; a negative result means there is no character to
  // carry the mark.
  const int character = ResolveActorId(id);
  if (character >= 0) {
    ShowFeelMark(slot, character, dx, dz, animation, flags);
    return;
  }
  // Ids above kPartyActorId that resolve to nobody are ignored quietly; the message is for lower
  // ids that were never registered.
  if (id < kPartyActorId + 1 && !IsActorRegistered(id))
    ErrorPrint("미등록　ID을　사용했습니다．[%d](SetFeel)", id);
}

void ShowFeelMark(int slot, int character, int dx, int dz, int animation, int flags) {
  const CharacterRecord* c = FindCharacter(character);
  if (!ValidMark(slot) || !c) {
    ErrorPrint("ShowFeelMark: mark slot %d out of range (0-15)\n", slot);
    return;
  }
  // The record makes the mark follow its character in later frames. A mark already in the slot is
  // replaced, whoever it belonged to.
  FeelMark[slot] = {character, dx, dz, animation};
  const int id = kFeelMarkAnime + slot;
  SPR_DeleteSpriteAnime(id);
  SPR_SetSpriteAnime2(id, FieldScreenX(UnitX(*c)) + dx, FieldScreenY(UnitY(*c)), c->z + kMarkHeight + dz,
                      kFeelMarkBank, animation);
  SPR_SetSpriteAnimeFlags(id, flags);
}

void EndFeel(int slot) {
  if (!ValidMark(slot)) {
    ErrorPrint("EndFeel: mark slot %d out of range (0-15)\n", slot);
    return;
  }
  FeelMarkRecord& f = FeelMark[slot];
  // The record must change together with the sprite, or the next placing pass would switch back to
  // the old animation: mark 2 closes with 13. A second call would add 11 again, so call it once
  // for each mark shown.
  f.animation += kFeelMarkClosing;
  const int id = kFeelMarkAnime + slot;
  // The finished bit is cleared because the opening animation may already have ended, and the
  // closing one would otherwise start out marked as finished.
  if (SpriteShown(id)) SPR_SetSpriteAnimeNo(id, f.animation, SprAnimes[id].flags & ~kAnimeFinished);
}

// ---------------------------------------------------------------- placement

int FieldScreenX(int x) {
  // Scroll is counted in cells of 8 pixels plus a remainder; 64-bit arithmetic keeps the product
  // from overflowing. Map x 400 with scroll 30 and remainder 4, without shake, gives 400 - 240 - 4
  // + 32 = 188.
  return static_cast<int>(int64_t{x} - int64_t{FieldScroll.x} * 8 - FieldScroll.subX + QuakeState.offsetX + 32);
}

int FieldScreenY(int y) {
  // As for x, but with a margin of 16: map y 200 with scroll 10 and no remainder gives 200 - 80 +
  // 16 = 136.
  return static_cast<int>(int64_t{y} - int64_t{FieldScroll.y} * 8 - FieldScroll.subY + QuakeState.offsetY + 16);
}

void PlaceFieldSprites() {
  PlaceMembers();
  PlaceNpcs();
  PlaceEventSprites();
  PlaceFeelMarks();
}

}  // namespace kt
