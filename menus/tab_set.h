// The character tab set shared by the status, equipment, spell and technique pages: the tab strip
// and its input, the pages' mouse regions, the character window heading every page, the redraw
// after a change of member, and the set's shared buffers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

struct InputRecord;

// 0 the set is closed, 1 open, 2 closing.
extern int32_t TabSetState;
// The selected tab: 0 status, 1 equipment, 2 spells, 3 techniques; 4 while closing by the close tab.
extern int32_t TabIndex;

// Region pages of the pages.
constexpr int kStatusPageRegions = 3;
constexpr int kEquipPageRegions = 4;
constexpr int kSpellPageRegions = 5;
constexpr int kTechPageRegions = 6;
// Tab regions on every page: 32-35 the page tabs, 36 the close tab, 37 and 38 the member arrows.
constexpr int kFirstTabRegion = 32;
constexpr int kCloseTabRegion = 36;
constexpr int kPreviousMemberRegion = 37;
constexpr int kNextMemberRegion = 38;

// Fields of the character window and the status page; a text right-aligned in its width in
// characters, a number in its width in digits.
struct StatusField {
  int kind;  // 0 text, 1 number
  int x, y;
  int font;
  int width;
};
enum StatusFieldIndex {
  kLevelField,
  kUnusedTextField,
  kWeaponField,
  kArmourField,
  kAccessoryField,
  kTalismanField,
  kAttackField,
  kDefenceField,
  kMagicField,
  kStrengthField,
  kDurabilityField,
  kMagicPowerField,
  kUnusedTextField2,
  kExpField,
  kExpNextField,
  kStatusFieldCount
};
extern const StatusField StatusFieldLayout[kStatusFieldCount];
void DrawStatusFieldText(uint16_t* text, int field, const char* value);
// Negative values draw 0 (the digit font has no minus).
void DrawStatusFieldNumber(uint16_t* text, int field, int value);

// The snapshot of the character window (40, 24, 560x164): panel and text layers.
constexpr int kSnapshotX = 40, kSnapshotY = 24, kSnapshotW = 560, kSnapshotH = 164;
extern uint16_t* TabSnapshotText;
extern uint16_t* TabSnapshotPanel;
// The second fg_buf pair and the snapshot buffers, each allocated when missing.
void AllocTabSetBuffers();
void FreeTabSetBuffers();
// Everything the set and its pages hold freed and the set closed (the menus closed at once).
void CloseCharacterPages();
void TakeCharacterSnapshot();
// The snapshot onto 16-bit pixels with its top-left at (x, y).
void DrawCharacterSnapshot(uint16_t* pixels, int pitch, int height, int x, int y);

struct CharacterRecord;
struct ItemRecord;
// The row of an item id in the item table, null for 0, negative ids and ids past the table.
const ItemRecord* FindTableItem(int id);
// The name the character window shows for an equipment slot: the item's (forged) name or the
// spell's, "맨　손" for no weapon, "미착용" otherwise (out holds at least 33 bytes).
void FormatEquipmentName(int slot, const CharacterRecord& c, char* out, size_t size);

// The member of every page: menu 3's roster slot, and its character (-1 when the slot holds no
// playable character).
int TabMemberSlot();
int TabMemberCharacter();

// Cell (sx, sy, w, h) of an 8-bit sheet into 16-bit pixels at (dx, dy), index 0 transparent,
// through the palette given or the sheet's own; nothing (and a report) when the sheet lacks it.
bool PutSheetCell(uint16_t* pixels, int pitch, int height, const ImageRecord& sheet, int dx, int dy, int sx, int sy,
                  int w, int h, const uint16_t* palette = nullptr);
// A window held in a buffer pair of its own size (w x h): composed into FrozenBackground at
// (x, y) over the capture's copy, or drawn onto pixels at (x, y); panel at 50%, keys skipped.
void ComposeWindowBuffers(const uint16_t* text, const uint16_t* panel, int w, int h, int x, int y);
void DrawWindowBuffers(uint16_t* pixels, int pitch, int height, const uint16_t* text, const uint16_t* panel, int w,
                       int h, int x, int y);
// A surface's pixels, locked for the life of the view.
struct LockedSurface {
  explicit LockedSurface(Surface* surface);
  ~LockedSurface();
  LockedSurface(const LockedSurface&) = delete;
  LockedSurface& operator=(const LockedSurface&) = delete;
  Surface* surface;
  uint16_t* pixels;
  int pitch, height;
};

void SetMenuPageHotspots(int menu);
void SetMenuTabHotspots(int page);
void UpdateTabMenuInput(const InputRecord& held, const InputRecord& pressed);
void UpdateMagicPageInput(const InputRecord& held, const InputRecord& pressed);
void UpdateTechPageInput(const InputRecord& held, const InputRecord& pressed);
void DrawMenuTabs(Surface* surface);
void DrawStatusPage(int compose);
void RedrawTabPage(int menu);

}  // namespace kt
