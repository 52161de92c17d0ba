// The equipment page (menu 14): the member's four equipment slots with their values, the list of
// what fits the chosen slot, a preview of the values with the highlighted candidate, and the equip.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

constexpr int kEquipRows = 12;
// The value of each list row: item id, spell index + 1, or 0 for the empty entry; -1 none.
extern int32_t EquipCandidates[kEquipRows];

void ToggleEquipPage();
void UpdateEquipPage();
void UpdateEquipPageInput(const InputRecord& held, const InputRecord& pressed);
void DrawEquipPage(Surface* surface);
void DrawEquipSlots(int compose);
void DrawEquipList(int compose);
void DrawItemDescription(int compose);
// The three windows empty and framed, composed, and the character window composed (a change of
// member).
void ShowEmptyEquipWindows();

// The three windows' buffers freed (the menus closed at once).
void FreeEquipWindows();
// The text layer of a window while the page is open (0 slots 352x120, 1 list 208x260,
// 2 description 352x132), null otherwise.
const uint16_t* EquipWindowText(int window);
// The candidates of a slot for a character in list order, the empty entry not included: item ids
// of bag 0's stacks (with the stack in stacks when given) or spell index + 1; answers the count.
int CollectEquipCandidates(int character, int slot, int32_t* values, int32_t* stacks, int capacity);
// Equips a list value (item id, spell index + 1, 0 none) into the member's slot; 0 when the bag
// could not take the old item back (nothing changed).
int EquipFromPage(int character, int slot, int value);
// Status 9998 from what the character wears.
void RefreshCurseStatus(int character);

}  // namespace kt
