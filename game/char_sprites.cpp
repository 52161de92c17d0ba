/*
 * Builds animation file names from a character, an action and the equipped weapon, loads them into
 * sprite data slots, and keeps a shadow sprite copying each member or unit. A walking member's
 * base animation is loaded first; the number of parts it took fixes MemberNextGraphic, where the
 * action animation then starts. Characters off the field use a slot and a graphic range of their
 * own. Shadows are defined once from an existing sprite animation, then copied and repositioned by
 * the two update functions, with MemberShadows and UnitShadows holding the switches and targets.
 */
#include "game/char_sprites.h"

#include <algorithm>
#include <cstdio>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/status.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_view.h"

namespace kt {

ShadowRecord MemberShadows[8];
ShadowRecord UnitShadows[kUnitShadowCount];
// Starts equal to each member's first graphic, as if no base animation were loaded;
// FreeFieldMemberAnime returns it to that state.
int32_t MemberNextGraphic[3] = {0, kMemberGraphicRun, 2 * kMemberGraphicRun};

namespace {

constexpr const char* kGraphicsPack = "grpdata.pac";
constexpr int kActionCount = 36;  // '0'-'9', then 'a'-'z'
constexpr int kVariantCount = 5;
constexpr int kFieldModeNumber = 4;
constexpr int kFieldAnimeVar = 255;  // 0: character 0 walks the field in its "b" animation
// Column and row: both the smallest cell a character may be put on and the offset between that
// cell and the view's origin.
constexpr int kFirstCell[2] = {18, 14};
// Read back through an int16_t cast by the target getters, so it comes out as -1.
constexpr uint16_t kNoTarget = 0xFFFF;
constexpr int kOutOfSight = -999;

bool ValidFieldSlot(int s) { return s >= 0 && s < kFieldSlots; }
bool ValidRosterSlot(int r) { return r >= 0 && r < kRosterSlots; }
bool ValidUnit(int n) { return n >= 0 && n < kUnitShadowCount; }

int BaseSlot(int s) { return 2 * s; }
int ActionSlot(int s) { return 2 * s + 1; }
int MemberGraphicEnd(int s) { return MemberGraphicBase[s] + kMemberGraphicRun; }
int OwnGraphic(int c) { return kCharAnimeGraphic + kCharAnimeGraphics * c; }

char ActionLetter(int action) { return static_cast<char>(action < 10 ? '0' + action : 'a' + action - 10); }

// The index of the character's graphic variant for its equipped weapon's type, 0 without one.
int WeaponVariant(int c) {
  const int weapon = CharacterTable[c].equipment[kWeaponSlot];
  if (weapon <= 0) return 0;
  ItemRecord item;
  GetItemData(weapon, &item);
  // The first matching entry wins, and a type found in none of the five falls back to variant 0,
  // the same as no weapon.
  for (int v = 0; v < kVariantCount; ++v)
    if (CharInitTable[c].weaponTypes[v] == static_cast<int>(item.type)) return v;
  return 0;
}

// Loads the character's animation for an action into a data slot from graphic first, keeping
// its parts below end; answers the parts loaded.
int LoadCharAnime(int c, int action, int fieldFlag, int slot, int first, int end) {
  char name[kCharAnimNameSize];
  MakeCharAnimName(c, action, name, fieldFlag);
  // An out-of-range character or action leaves the name empty; answering 0 parts keeps the
  // caller's next graphic at first.
  if (!name[0]) return 0;
  return SPR_LoadMsa(kGraphicsPack, name, slot, first, end);
}

// The roster slot whose character walks in field slot s, -1 none.
int RosterSlotOfFieldSlot(int s) {
  for (int r = 0; r < kRosterSlots; ++r)
    if (Roster[r].used && Roster[r].fieldSlot == s) return r;
  return -1;
}

CharacterRecord* WalkingRecord(int s) {
  if (!ValidFieldSlot(s) || !FieldParty[s].active) return nullptr;
  CharacterRecord* r = FindCharacter(static_cast<int>(FieldParty[s].character));
  return r && r->present ? r : nullptr;
}

void LoadMemberWithSprite(int c, int s, int x, int y, int anime, int first, int fieldFlag) {
  if (!ValidFieldSlot(s) || !FieldParty[s].active) return;
  const CharacterRecord* r = FindCharacter(c);
  if (!r || !r->present) return;
  SPR_FreeMsa(BaseSlot(s), 1);
  // If slot 1 loads 40 parts from graphic 320, the next graphic becomes 360 and the action
  // animation may use 360 to 639.
  MemberNextGraphic[s] = first + LoadCharAnime(c, 0, fieldFlag, BaseSlot(s), first, MemberGraphicEnd(s));
  SPR_SetSpriteAnime(s, x, y, BaseSlot(s), anime);
  SPR_SetSpriteAnimePri(s, 128 - s);
  const int roster = RosterSlotOfFieldSlot(s);
  // Comes last because the shadow is copied from the sprite animation set just above.
  if (roster >= 0) CreateMemberShadow(roster);
}

// Makes the shadow sprite animation a copy of the followed one in shadow mode.
void DefineShadow(int shadow, int followed) {
  SPR_DeleteSpriteAnime(shadow);
  const SprAnime& f = SprAnimes[followed];
  SPR_SetSpriteAnime(shadow, f.x, f.y, f.dataSlot, f.animeNo);
  SPR_CopySpriteAnime(shadow, followed);
  // Mode, priority and layer are set after the copy, so they hold whatever the copy brings over.
  SPR_SetSpriteAnimeMode(shadow, kShadowDrawMode);
  SPR_SetSpriteAnimePri(shadow, 0);
  SPR_SetSpriteAnimeLayer(shadow, 0);
}

// Sets neither draw mode, priority nor layer: those come from DefineShadow. The position follows
// the copy so that the caller's x, y and z win.
void Follow(int shadow, int followed, int x, int y, int z) {
  SPR_CopySpriteAnime(shadow, followed);
  SPR_SetSpriteAnimePos(shadow, x, y, z);
}

void FollowUnit(int n) {
  int x = 0, y = 0;
  SPR_GetSpriteAnime(kUnitAnime + n, &x, &y, nullptr);
  Follow(kUnitShadowAnime + n, kUnitAnime + n, x, y, 0);
}

}  // namespace

// Off the field, character 3 with a weapon of its third listed type and action 10 gives
// "char032a.msa". With the field flag in field mode, character 2 and action 3 give "char0203.msa",
// while character 0 gets "char000b.msa" for any valid action as long as the story variable is 0.
void MakeCharAnimName(int c, int action, char* name, int fieldFlag) {
  if (!name) return;
  name[0] = 0;
  if (c < 0 || c >= kPlayableCount || action < 0 || action >= kActionCount) {
    ErrorPrint("MakeCharAnimName: 캐릭터 %d, 동작 %d는 범위 밖입니다\n", c, action);
    return;
  }
  const bool field = fieldFlag && GetGameMode() == kFieldModeNumber;
  const int variant = field ? 0 : WeaponVariant(c);
  if (field && c == 0 && ScenarioVars[kFieldAnimeVar] == 0)
    std::snprintf(name, kCharAnimNameSize, "char%02d%01db.msa", c, variant);
  else
    std::snprintf(name, kCharAnimNameSize, "char%02d%01d%c.msa", c, variant, ActionLetter(action));
}

void LoadFieldMemberAnime(int c, int s, int x, int y, int anime, int first) {
  LoadMemberWithSprite(c, s, x, y, anime, first, 1);
}

void LoadMemberAnimeWithSprite(int c, int s, int x, int y, int anime, int first) {
  LoadMemberWithSprite(c, s, x, y, anime, first, 0);
}

// May move MemberNextGraphic, so an action animation for this slot has to be loaded after it, not
// before.
void LoadMemberAnimeData(int s, int c) {
  if (!ValidFieldSlot(s)) return;
  SPR_FreeMsa(BaseSlot(s), 0);
  MemberNextGraphic[s] =
      MemberGraphicBase[s] + LoadCharAnime(c, 0, 1, BaseSlot(s), MemberGraphicBase[s], MemberGraphicEnd(s));
}

// Needs the base animation in place, since its parts start at MemberNextGraphic. The field flag is
// 0, so the equipped weapon picks the variant even in field mode.
void LoadMemberActionAnime(int s, int action) {
  if (!ValidFieldSlot(s) || !FieldParty[s].active) return;
  SPR_FreeMsa(ActionSlot(s), 0);
  LoadCharAnime(static_cast<int>(FieldParty[s].character), action, 0, ActionSlot(s), MemberNextGraphic[s],
                MemberGraphicEnd(s));
}

void LoadPartyCharAnime(int c, int action) {
  const CharacterRecord* r = c >= 0 && c < kPlayableCount ? &CharacterTable[c] : nullptr;
  if (!r) return;
  if (ValidFieldSlot(r->fieldSlot)) {
    LoadMemberActionAnime(r->fieldSlot, action);
    return;
  }
  // The next character's first graphic serves as the end: character 3 loads into slot 235,
  // graphics 5244 to 5255.
  LoadCharAnime(c, action, 0, kCharAnimeSlot + c, OwnGraphic(c), OwnGraphic(c + 1));
}

// Shares its slot and graphics with LoadPartyCharAnime for a character off the field, so a
// character cannot hold both at once.
void LoadCharacterPoseAnime(int c, int variant) {
  if (c < 0 || c >= kPlayableCount) {
    ErrorPrint("LoadCharacterPoseAnime: 캐릭터 %d는 범위 밖입니다\n", c);
    return;
  }
  char name[kCharAnimNameSize];
  std::snprintf(name, sizeof name, "char%02d0%d.msa", c, variant);
  SPR_LoadMsa(kGraphicsPack, name, kCharAnimeSlot + c, OwnGraphic(c), OwnGraphic(c + 1));
}

void FreeFieldMemberAnime(int s) {
  if (!ValidFieldSlot(s)) return;
  // The roster slot is read from FieldParty, so this must run while the member is still active
  // there, or its shadow stays on.
  if (FieldParty[s].active) SetMemberShadow(static_cast<int>(FieldParty[s].rosterSlot), 0);
  SPR_DeleteSpriteAnime(s);
  SPR_FreeMsa(BaseSlot(s), 0);
  SPR_FreeMsa(ActionSlot(s), 0);
  MemberNextGraphic[s] = MemberGraphicBase[s];
}

void FreeMemberActionAnime(int s) {
  if (ValidFieldSlot(s)) SPR_FreeMsa(ActionSlot(s), 0);
}

void PlaceFieldMember(int s, int x, int y, int moveView) {
  CharacterRecord* r = WalkingRecord(s);
  if (!r) return;
  SetCharacterCell(static_cast<int>(FieldParty[s].character), x, y, moveView);
}

void SetCharacterCell(int c, int x, int y, int moveView) {
  CharacterRecord* r = FindCharacter(c);
  if (!r || !r->present) return;
  r->x = static_cast<int16_t>(std::max(x, kFirstCell[0]));
  r->y = static_cast<int16_t>(std::max(y, kFirstCell[1]));
  // Uses the clamped cell, so the view's origin is never negative: a request for (10, 20) stores
  // (18, 20) and moves the view to (0, 6).
  if (moveView) MoveViewTo(r->x - kFirstCell[0], r->y - kFirstCell[1]);
}

// ---------------------------------------------------------------- shadows

void CreateMemberShadow(int r) {
  if (!ValidRosterSlot(r)) return;
  const int s = Roster[r].fieldSlot;
  // A member who isn't walking has field slot -1, stored as 0xFFFF: the switch is on, but no
  // sprite is defined.
  MemberShadows[r] = {1, static_cast<uint16_t>(s)};
  if (ValidFieldSlot(s)) DefineShadow(kMemberShadowAnime + r, s);
}

void CreateMonsterShadow(int, int n) {
  if (!ValidUnit(n)) {
    ErrorPrint("CreateMonsterShadow: 유닛 %d는 범위 밖입니다\n", n);
    return;
  }
  UnitShadows[n] = {1, static_cast<uint16_t>(n)};
  DefineShadow(kUnitShadowAnime + n, kUnitAnime + n);
}

// Switching on changes only the flag and the display; the sprite itself is defined in
// CreateMemberShadow. Switching off keeps the target.
void SetMemberShadow(int r, int on) {
  if (!ValidRosterSlot(r)) return;
  MemberShadows[r].on = on ? 1 : 0;
  if (!on) SPR_DeleteSpriteAnime(kMemberShadowAnime + r);
  SPR_SetSpriteAnimeDisp(kMemberShadowAnime + r, on ? 1 : 0);
}

void SetMonsterShadow(int n, int on) {
  if (!ValidUnit(n)) return;
  UnitShadows[n].on = on ? 1 : 0;
  if (!on) SPR_DeleteSpriteAnime(kUnitShadowAnime + n);
}

int IsMemberShadowOn(int r) { return ValidRosterSlot(r) ? MemberShadows[r].on : 0; }
int IsMonsterShadowOn(int n) { return ValidUnit(n) ? UnitShadows[n].on : 0; }
int GetMemberShadowTarget(int r) { return ValidRosterSlot(r) ? static_cast<int16_t>(MemberShadows[r].target) : -1; }
int GetMonsterShadowTarget(int n) { return ValidUnit(n) ? static_cast<int16_t>(UnitShadows[n].target) : -1; }

void UpdateMemberShadows() {
  for (int r = 0; r < kRosterSlots; ++r) {
    const int s = Roster[r].fieldSlot;
    if (!Roster[r].used || !ValidFieldSlot(s)) continue;
    if (!MemberShadows[r].on) {
      // A switched-off shadow is still copied each time, but parked far outside the screen.
      Follow(kMemberShadowAnime + r, s, kOutOfSight, kOutOfSight, 0);
      continue;
    }
    const CharacterRecord* rec = FindCharacter(static_cast<int>(Roster[r].character));
    int x = 0, y = 0;
    SPR_GetSpriteAnime(s, &x, &y, nullptr);
    // The height comes from the character's record, whereas units' shadows in FollowUnit stay at
    // height 0.
    Follow(kMemberShadowAnime + r, s, x, y, rec ? rec->z : 0);
  }
}

// In event mode the shadow switch decides which units are followed; otherwise the monster's active
// flag does, and the switch isn't consulted.
void UpdateMonsterShadows(int eventMode) {
  if (eventMode) {
    for (int n = 0; n < kUnitShadowCount; ++n)
      if (UnitShadows[n].on) FollowUnit(n);
    return;
  }
  for (int n = 0; n < kMonsterCount; ++n)
    if (Monsters[n].active) FollowUnit(n);
}

void ClearShadowTables() {
  for (ShadowRecord& s : MemberShadows) s = {0, kNoTarget};
  for (ShadowRecord& s : UnitShadows) s = {0, kNoTarget};
}

void DeleteAllShadows() {
  for (int r = 0; r < kRosterSlots; ++r) SPR_DeleteSpriteAnime(kMemberShadowAnime + r);
  for (int n = 0; n < kUnitShadowCount; ++n) SPR_DeleteSpriteAnime(kUnitShadowAnime + n);
  // Clearing the switches too keeps the event-mode update from copying into the sprites just
  // deleted.
  ClearShadowTables();
}

// ---------------------------------------------------------------- the end of the game

void FreePartyGraphics() {
  // The roster must still be filled here, as it tells which walking sprites and portraits to
  // delete.
  for (const RosterSlot& slot : Roster) {
    if (!slot.used) continue;
    if (ValidFieldSlot(slot.fieldSlot)) SPR_DeleteSpriteAnime(slot.fieldSlot);
    const int c = static_cast<int>(slot.character);
    if (c >= 0 && c < kPlayableCount) SPR_DeleteSpriteAnime(kPortraitAnime + c);
  }
  // Slots 0 to 5 are the base and action slots of the three walking members.
  for (int slot = 0; slot < 8; ++slot) SPR_FreeMsa(slot, 1);
  SPR_FreeMsa(kStatusIconSlot, 1);
  DeleteAllShadows();
  EndPartyPhase();
  SetSceneState(0);
}

}  // namespace kt
