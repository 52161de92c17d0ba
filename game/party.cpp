/*
 * Keeps the roster, the field slots of its walking members and their cells and sprites in step.
 * Three links describe one membership and must agree: the roster's fieldSlot, the field slot's
 * character and rosterSlot, and the character record's fieldSlot. Changes that reorder members
 * note the slots' cells first, rewrite the links, hand each member the cell of its new slot and
 * then reload the sprites. Swaps alter only the tables and leave the refresh to their callers.
 */
#include "game/party.h"

#include <utility>

#include "battle/monster_data.h"
#include "battle/tactical_frame.h"
#include "engine/sprite_anime.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/status.h"
#include "maps/dungeon_view.h"
#include "menus/menus.h"

namespace kt {

RosterSlot Roster[kRosterSlots];
FieldPartySlot FieldParty[kFieldSlots];
FollowerTrailRecord FollowerTrail[kFieldSlots];
// Each slot's graphics start 320 after those of the slot before.
const int MemberGraphicBase[kFieldSlots] = {0, 320, 640};
// Bit s marks field slot s as holding a newcomer who is still fading in.
uint32_t NewMemberMask = 0;
int32_t NewMemberStep = 0;

namespace {

// Cast to int this becomes -1, which is how callers see an empty link.
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr int kAdditiveMode = 0x800;

// The cell and direction a field slot held.
struct Place {
  int16_t x, y, direction;
};

bool ValidRosterSlot(int r) { return r >= 0 && r < kRosterSlots; }
bool ValidFieldSlot(int s) { return s >= 0 && s < kFieldSlots; }

// The record of a field slot's character, or null for an inactive slot.
CharacterRecord* MemberOf(int s) {
  if (!ValidFieldSlot(s) || !FieldParty[s].active) return nullptr;
  return FindCharacter(static_cast<int>(FieldParty[s].character));
}

// Reads cells through FieldParty, so it must run before slots are cleared or moved. Slots without
// a member give zeros.
void NotePlaces(Place places[kFieldSlots]) {
  for (int s = 0; s < kFieldSlots; ++s) {
    const CharacterRecord* r = MemberOf(s);
    places[s] = r ? Place{r->x, r->y, r->direction} : Place{0, 0, 0};
  }
}

void SetTrail(int s, int x, int y) {
  // Both points of the trail start at the member's own cell. Slot 0 leads and has no trail.
  if (s > 0) FollowerTrail[s] = {x, y, x, y};
}

void FreeMemberSprites() {
  for (int s = 0; s < kFieldSlots; ++s) FreeFieldMemberAnime(s);
}

// Gives each walking member of the roster, in roster order, the next field slot n with the cell
// (and, when asked, the direction) that slot n held.
void Renumber(const Place places[kFieldSlots], bool directions) {
  // Rebuilds the field slots from the roster's fieldSlot values, where anything but -1 means
  // walking; the old number itself is not used. With the member of slot 1 gone, the one from slot
  // 2 becomes slot 1 and takes over the cell that slot 1 held.
  for (FieldPartySlot& f : FieldParty) f = {0, kNone, kNone};
  int n = 0;
  for (int r = 0; r < kRosterSlots; ++r) {
    RosterSlot& slot = Roster[r];
    if (!slot.used || slot.fieldSlot == -1) continue;
    CharacterRecord* rec = FindCharacter(static_cast<int>(slot.character));
    // A member beyond the last field slot, or without a record, stops walking but stays in the
    // roster.
    if (n == kFieldSlots || !rec) {
      slot.fieldSlot = -1;
      continue;
    }
    FieldParty[n] = {1, slot.character, static_cast<uint32_t>(r)};
    slot.fieldSlot = n;
    rec->fieldSlot = static_cast<int16_t>(n);
    rec->x = places[n].x;
    rec->y = places[n].y;
    if (directions) rec->direction = places[n].direction;
    ++n;
  }
}

// The first inactive field slot, -1 none.
int FreeFieldSlot() {
  for (int s = 0; s < kFieldSlots; ++s)
    if (!FieldParty[s].active) return s;
  return -1;
}

// Puts the roster slot's character into field slot s at a cell; answers its record, or null when
// the roster slot cannot walk (free, already walking, or naming no character).
CharacterRecord* Enter(int r, int s, int x, int y, int direction) {
  // Indexes Roster and FieldParty unchecked, so callers first test CanJoin and the free slot.
  CharacterRecord* rec = FindCharacter(static_cast<int>(Roster[r].character));
  if (!rec) return nullptr;
  FieldParty[s] = {1, Roster[r].character, static_cast<uint32_t>(r)};
  Roster[r].fieldSlot = s;
  rec->present = 1;
  rec->fieldSlot = static_cast<int16_t>(s);
  rec->action = 0;
  rec->unitData = 0;
  rec->x = static_cast<int16_t>(x);
  rec->y = static_cast<int16_t>(y);
  rec->z = 0;
  rec->direction = static_cast<int16_t>(direction);
  return rec;
}

bool CanJoin(int r) {
  return ValidRosterSlot(r) && Roster[r].used && Roster[r].fieldSlot == -1 &&
         FindCharacter(static_cast<int>(Roster[r].character)) != nullptr;
}

}  // namespace

// Touches neither character records nor sprites. It must run before the tables are used, since
// zeroed memory reads as slot 0 and not as "none".
void ClearParty() {
  for (RosterSlot& r : Roster) r = {0, kNone, -1};
  for (FieldPartySlot& f : FieldParty) f = {0, kNone, kNone};
}

int FindRosterSlot(int character) {
  for (int r = 0; r < kRosterSlots; ++r)
    if (Roster[r].used && static_cast<int>(Roster[r].character) == character) return r;
  return -1;
}

int FieldMemberRosterSlot(int fieldSlot) {
  if (!ValidFieldSlot(fieldSlot)) return -1;
  return static_cast<int>(FieldParty[fieldSlot].rosterSlot);
}

int JoinFieldParty(int r) {
  const int s = FreeFieldSlot();
  if (!CanJoin(r) || s < 0) return -1;
  const int scrollX = static_cast<int>(DungeonView.scrollX), scrollY = static_cast<int>(DungeonView.scrollY);
  // Newcomers line up 4 cells apart: slot 2 stands at scrollY + 23, which the formula below turns
  // into screen y 23 * 16 + 48 = 416.
  const int x = scrollX + 18, y = scrollY + 15 + 4 * s;
  CharacterRecord* rec = Enter(r, s, x, y, 0);
  // Loads just the new slot's sprite; the other members keep theirs, as no slot has changed hands.
  LoadFieldMemberAnime(static_cast<int>(Roster[r].character), s, (x - scrollX) * 16 + 64, (y - scrollY) * 16 + 48,
                       rec->direction, MemberGraphicBase[s]);
  SetTrail(s, x, y);
  RedrawLifeBars();
  return s;
}

int JoinFieldPartyAt(int r, int x, int y, int direction) {
  const int s = FreeFieldSlot();
  if (!CanJoin(r) || s < 0) return -1;
  Enter(r, s, x, y, direction);
  Place places[kFieldSlots];
  // Taken after Enter, so the newcomer's cell is among those to be shared out.
  NotePlaces(places);
  // Sorts the slots into roster order. If roster slot 1 joins behind roster slot 3, it moves to
  // field slot 0 and the cell there, and slot 3 takes the requested cell.
  Renumber(places, true);
  RefreshFieldParty();
  RedrawLifeBars();
  // Read back from the roster because the slot may no longer be s.
  return Roster[r].fieldSlot;
}

// Answers the character when the last slot leaves, and otherwise -1, both on refusal and after the
// others have moved up, so -1 alone does not mean failure.
int LeaveFieldParty(int s) {
  if (!MemberOf(s)) return -1;
  bool otherAble = false;
  for (int o = 0; o < kFieldSlots; ++o) {
    if (o == s || !MemberOf(o)) continue;
    const int c = static_cast<int>(FieldParty[o].character);
    // Someone without status 201 and 206 has to remain, or nobody may leave.
    if (!GetStatus(kWhoCharacter, c, 201) && !GetStatus(kWhoCharacter, c, 206)) otherAble = true;
  }
  if (!otherAble) return -1;

  // Nobody stands behind slot 2, so the others keep their slots, cells and sprites.
  if (s == 2) {
    const int c = static_cast<int>(FieldParty[2].character);
    const int r = static_cast<int>(FieldParty[2].rosterSlot);
    FreeFieldMemberAnime(2);
    FieldParty[2] = {0, kNone, kNone};
    if (ValidRosterSlot(r)) Roster[r].fieldSlot = -1;
    CharacterTable[c].fieldSlot = -1;
    RedrawLifeBars();
    return c;
  }

  Place places[kFieldSlots];
  NotePlaces(places);
  FreeMemberSprites();
  // Those behind move up one slot and keep their order, instead of being sorted by roster as in
  // Renumber. When slot 0 leaves, the old slot 1 takes the cell of slot 0 and the old slot 2 that
  // of slot 1.
  for (int n = s; n + 1 < kFieldSlots; ++n) FieldParty[n] = FieldParty[n + 1];
  FieldParty[kFieldSlots - 1] = {0, kNone, kNone};
  // All links are cleared and then rebuilt from FieldParty, so the leaver is left with -1.
  for (RosterSlot& slot : Roster) slot.fieldSlot = -1;
  for (int c = 0; c < kPlayableCount; ++c) CharacterTable[c].fieldSlot = -1;
  for (int n = 0; n < kFieldSlots; ++n) {
    CharacterRecord* rec = MemberOf(n);
    if (!rec) continue;
    const int r = static_cast<int>(FieldParty[n].rosterSlot);
    if (ValidRosterSlot(r)) Roster[r].fieldSlot = n;
    rec->fieldSlot = static_cast<int16_t>(n);
    rec->x = places[n].x;
    rec->y = places[n].y;
    rec->direction = places[n].direction;
  }
  RefreshFieldPartySprites();
  RedrawLifeBars();
  return -1;
}

// Swaps a fallen member for the first fit one waiting in the roster; without one the party closes
// up. It answers -1 on every path, so the result has to be read from NewMemberMask.
int ReplaceFallenMember(int s) {
  CharacterRecord* fallen = MemberOf(s);
  if (!fallen) return -1;
  Place places[kFieldSlots];
  NotePlaces(places);
  FreeMemberSprites();
  const int fallenRoster = static_cast<int>(FieldParty[s].rosterSlot);
  if (ValidRosterSlot(fallenRoster)) Roster[fallenRoster].fieldSlot = -1;
  fallen->fieldSlot = -1;
  FieldParty[s] = {0, kNone, kNone};

  int newcomer = -1;
  for (int r = 0; r < kRosterSlots && newcomer < 0; ++r) {
    if (!Roster[r].used || Roster[r].fieldSlot != -1) continue;
    const int c = static_cast<int>(Roster[r].character);
    const CharacterRecord* rec = FindCharacter(c);
    // The fallen member's roster slot is free by now as well, so these tests are also what keeps
    // that member from being picked again.
    if (rec && rec->action < kActionDying && !GetStatus(kWhoCharacter, c, 206)) newcomer = r;
  }
  if (newcomer >= 0) {
    FieldParty[s] = {1, Roster[newcomer].character, static_cast<uint32_t>(newcomer)};
    Roster[newcomer].fieldSlot = s;
    CharacterTable[Roster[newcomer].character].fieldSlot = static_cast<int16_t>(s);
  }
  // Roster order may move the newcomer away from s, hence the fresh lookup below. Members keep
  // their own directions.
  Renumber(places, false);
  const int arrived = newcomer >= 0 ? Roster[newcomer].fieldSlot : -1;
  if (arrived >= 0) NewMemberMask |= 1u << arrived;
  RefreshFieldParty();
  RedrawLifeBars();
  if (arrived >= 0) {
    // Comes after the refresh, which loads the sprites again; the newcomer starts black and
    // FadeInNewMembers brightens it.
    SPR_SetSpriteAnimeMode(arrived, kAdditiveMode);
    SPR_SetSpriteAnimeBright(arrived, 0);
  }
  return -1;
}

// Call once per frame while a fade runs. Steps 0 to 16 set brightness 0, 8 and so on up to 128,
// and the seventeenth call finishes. The step also counts up when the mask is empty.
void FadeInNewMembers() {
  for (int s = 0; s < kFieldSlots; ++s)
    if ((NewMemberMask & (1u << s)) && FieldParty[s].active) SPR_SetSpriteAnimeBright(s, NewMemberStep * 8);
  ++NewMemberStep;
  if (NewMemberStep <= 16) return;
  // Copied because the mask is cleared before the loop that puts the sprites back to normal mode.
  const uint32_t marked = NewMemberMask;
  NewMemberStep = 0;
  NewMemberMask = 0;
  for (int s = 0; s < kFieldSlots; ++s)
    if (marked & (1u << s)) {
      SPR_SetSpriteAnimeMode(s, 0);
      SPR_SetSpriteAnimeBright(s, 128);
    }
  SetSceneState(13);
  RefreshFieldParty();
  RefreshStatusIcons();
  RedrawLifeBars();
}

uint32_t GetNewMemberMask() { return NewMemberMask; }

void RemoveFromRoster(int r) {
  if (!ValidRosterSlot(r) || !Roster[r].used) return;
  Place places[kFieldSlots];
  NotePlaces(places);
  FreeMemberSprites();
  for (FieldPartySlot& f : FieldParty) f = {0, kNone, kNone};
  for (int c = 0; c < kPlayableCount; ++c) CharacterTable[c].fieldSlot = -1;
  // Later members move up one place, so roster indices above r that are held elsewhere no longer
  // match.
  for (int n = r; n + 1 < kRosterSlots; ++n) Roster[n] = Roster[n + 1];
  Roster[kRosterSlots - 1] = {0, kNone, -1};
  // Works from the old fieldSlot values that moved along with the roster entries; they still tell
  // who was walking.
  Renumber(places, true);
  RefreshFieldParty();
}

// Exchanges two members while each slot keeps its cell; a force flag skips the check that its
// member can swap. Answers 0 with nothing changed if a slot is empty or a check fails. Sprites are
// not reloaded here.
int SwapPartyOrder(int a, int forceA, int b, int forceB) {
  if (!MemberOf(a) || !MemberOf(b)) return 0;
  const int ca = static_cast<int>(FieldParty[a].character), cb = static_cast<int>(FieldParty[b].character);
  if (!forceA && !CanFieldMemberSwap(ca)) return 0;
  if (!forceB && !CanFieldMemberSwap(cb)) return 0;
  CharacterRecord& ra = CharacterTable[ca];
  CharacterRecord& rb = CharacterTable[cb];
  std::swap(ra.fieldSlot, rb.fieldSlot);
  std::swap(ra.x, rb.x);
  std::swap(ra.y, rb.y);
  std::swap(ra.z, rb.z);
  const int rosterA = static_cast<int>(FieldParty[a].rosterSlot), rosterB = static_cast<int>(FieldParty[b].rosterSlot);
  // The characters trade roster places too, so the links between roster and field slots stay valid
  // and a later Renumber keeps the new order.
  if (ValidRosterSlot(rosterA) && ValidRosterSlot(rosterB)) std::swap(Roster[rosterA].character, Roster[rosterB].character);
  std::swap(FieldParty[a].character, FieldParty[b].character);
  return 1;
}

void RotateFieldParty(int direction) {
  // With order A B C, a direction other than 0 gives A C B and then C A B, bringing the last to
  // the front; 0 gives B A C and then B C A. A refused swap does not stop the other one.
  if (direction != 0) {
    SwapPartyOrder(1, 0, 2, 0);
    SwapPartyOrder(0, 0, 1, 0);
  } else {
    SwapPartyOrder(0, 0, 1, 0);
    SwapPartyOrder(1, 0, 2, 0);
  }
}

void MoveMemberBack(int s) {
  if (!ValidFieldSlot(s) || s == 2) return;
  // The member going back is forced, since it may be unable to act, but its partner is checked.
  // From slot 0 it tries slot 2 first and then slot 1.
  if (!SwapPartyOrder(s, 1, 2, 0) && s == 0) SwapPartyOrder(0, 1, 1, 0);
}

void RotatePartyAndRefresh(int direction) {
  // The swaps change only the tables, so icons, sprites and life bars have to be renewed
  // afterwards.
  RotateFieldParty(direction);
  RefreshStatusIcons();
  RefreshFieldParty();
  RedrawLifeBars();
}

void MoveFallenMemberBack(int s) {
  MoveMemberBack(s);
  RefreshStatusIcons();
  RefreshFieldParty();
  RedrawLifeBars();
}

void RefreshFieldParty() { RefreshFieldPartySprites(); }

void RefreshFieldPartySprites() {
  const int scrollX = static_cast<int>(DungeonView.scrollX), scrollY = static_cast<int>(DungeonView.scrollY);
  for (int s = 0; s < kFieldSlots; ++s) {
    CharacterRecord* rec = MemberOf(s);
    if (!rec) continue;
    // Cells are 16 pixels: a member 18 cells right of the scroll position is placed at 18 * 16 +
    // 32 = 320.
    LoadFieldMemberAnime(static_cast<int>(FieldParty[s].character), s, (rec->x - scrollX) * 16 + 32,
                         (rec->y - scrollY) * 16 + 16, rec->direction, MemberGraphicBase[s]);
    if (!IsBossBattle()) SetMemberShadow(static_cast<int>(FieldParty[s].rosterSlot), 1);
    // Restarts the follower's trail at its present cell, so it does not head for a place from
    // before the change.
    SetTrail(s, rec->x, rec->y);
  }
}

int CanFieldMemberSwap(int character) { return CanCharacterAct(character); }

}  // namespace kt
