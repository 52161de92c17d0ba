// Character sprites: the animation files of the party characters, the animation data slots and
// graphic ranges of the three walking members, and the shadows of members, event units and
// monsters (a second sprite animation that copies the unit's, drawn in shadow mode).
//
// Numbering: walking member s (0-2) is sprite animation s over data slots 2s (base) and 2s + 1
// (action) from graphic 320 s, the action after the base's parts, both below 320 (s + 1); its
// status icon is 486 + s; the shadow of the member of roster slot r is 3 + r; unit or monster n
// (0-95) is 107 + n with its shadow at 11 + n; character c's own animation (a pose or its party
// bank) is data slot 232 + c with the twelve graphics from 5208 + 12 c.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kt {

constexpr int kMemberGraphicRun = 320;   // graphics of one walking member
constexpr int kMemberShadowAnime = 3;    // + roster slot
constexpr int kUnitShadowAnime = 11;     // + unit or monster
constexpr int kUnitAnime = 107;          // + unit or monster
constexpr int kUnitShadowCount = 96;
constexpr int kPortraitAnime = 538;      // + character: the menus' portraits
constexpr int kCharAnimeSlot = 232;      // + character
constexpr int kCharAnimeGraphic = 5208;  // + kCharAnimeGraphics x character
constexpr int kCharAnimeGraphics = 12;
constexpr int kShadowDrawMode = 0x2000;
constexpr size_t kCharAnimNameSize = 16;

// A shadow: whether it shows, and the field slot (members) or unit it follows.
struct ShadowRecord {
  uint16_t on;
  uint16_t target;  // 0xFFFF none
};

extern ShadowRecord MemberShadows[8];  // by roster slot
extern ShadowRecord UnitShadows[kUnitShadowCount];
// The first graphic after each walking slot's base animation: where its action animation goes.
extern int32_t MemberNextGraphic[3];

// The animation file of a character for an action index (0 the base animation, 1-9 and a-z
// the others): "char%02d%01d%01c.msa" with the weapon variant of its equipped weapon; with
// fieldFlag in the field mode the weapon counts as none, and character 0 takes
// "char%02d%01db.msa" while story variable 255 is 0. An action or character out of range writes
// an empty name. name holds kCharAnimNameSize bytes.
void MakeCharAnimName(int character, int action, char* name, int fieldFlag);

// Loads the base animation of a walking member and defines its sprite animation and shadow.
void LoadFieldMemberAnime(int character, int fieldSlot, int x, int y, int anime, int firstGraphic);
// The same without the field flag (party actors of event scripts).
void LoadMemberAnimeWithSprite(int character, int fieldSlot, int x, int y, int anime, int firstGraphic);
// Reloads a walking member's base animation under its sprite animation.
void LoadMemberAnimeData(int fieldSlot, int character);
// A walking member's animation for an action, in its action slot.
void LoadMemberActionAnime(int fieldSlot, int action);
// A character's animation for an action: its own slot off the field, the action slot walking.
void LoadPartyCharAnime(int character, int action);
// "char%02d0%d.msa" into the character's own slot.
void LoadCharacterPoseAnime(int character, int variant);
void FreeFieldMemberAnime(int fieldSlot);
void FreeMemberActionAnime(int fieldSlot);

// Puts a walking member at a cell of at least (18, 14); moveView scrolls the dungeon view so
// that the cell shows at the view's (18, 14).
void PlaceFieldMember(int fieldSlot, int x, int y, int moveView);
void SetCharacterCell(int character, int x, int y, int moveView);

// Shadows.
void CreateMemberShadow(int rosterSlot);
void CreateMonsterShadow(int ignored, int unit);
void SetMemberShadow(int rosterSlot, int on);
void SetMonsterShadow(int unit, int on);
int IsMemberShadowOn(int rosterSlot);
int IsMonsterShadowOn(int unit);
int GetMemberShadowTarget(int rosterSlot);  // -1 none
int GetMonsterShadowTarget(int unit);       // -1 none
// Every field and tactical frame: the shadows follow their units.
void UpdateMemberShadows();
void UpdateMonsterShadows(int eventMode);
void ClearShadowTables();
// Deletes every shadow's sprite animation and switches all off.
void DeleteAllShadows();

// The party's sprites, portraits, animation slots and shadows, at the end of the game.
void FreePartyGraphics();

}  // namespace kt
