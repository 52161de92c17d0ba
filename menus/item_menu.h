// The item menu (menu 4): the bag list, the choice of an item and the dungeon prompt.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/display.h"
#include "game/items.h"

namespace kt {

struct InputRecord;

// Sub-states of menu 4 (STATE).
constexpr int kItemCommands = 0;
constexpr int kItemList = 1;
constexpr int kItemChooseMember = 2;
constexpr int kItemUseRunning = 3;
constexpr int kItemResult = 4;
constexpr int kItemPrompt = 5;
constexpr uint32_t kItemClosing = 0xFFFFFFFFu;
// Commands of the command bar.
constexpr int kUseCommand = 0;
constexpr int kDiscardCommand = 1;
constexpr int kSortCommand = 2;
// The list page: two columns of twelve rows.
constexpr int kItemPageCells = 24;
// The two special items of the dungeon.
constexpr int kMerchantBell = 18;
constexpr int kReturnItem = 19;
// Mouse-region pages of the menu and of its prompt.
constexpr int kItemMenuPage = 7;
constexpr int kItemPromptPage = 11;

struct ItemMenuStateRecord {
  int32_t command;
  int32_t lastIndex;
  int32_t chosenCell;
  int32_t chosenScroll;
  int32_t chosenMember;
  int32_t itemInUse;
  int32_t savedScroll;
  int32_t repeat[4];
  uint32_t lastDrawnCursor;
  // The use on a member.
  uint32_t eligible[8];
  int32_t addedHp[8];
  int32_t addedSp[8];
  uint32_t statMaxima[5];
  int32_t rolledAmount;
  int32_t gainedAmount;  // what the raise added to the base, the cap taken into account
  int32_t spellBookFrames;
  int32_t techBookFrames;
  int32_t recoveryEndFrames;
  ItemRecord effect;
  // 1 while the members' portraits exist; 1 while a learned book's tension raise is due.
  int32_t portraits;
  int32_t tensionDue;
};
extern ItemMenuStateRecord ItemMenuState;

void ToggleItemMenu();
void UpdateItemMenu();
void UpdateItemList();
void UpdateItemSelect();
void UpdateItemMenuInput(const InputRecord& held, const InputRecord& pressed);
void DrawItemMenu(Surface* surface);
// The cursors it draws: the command bar's (state 0), the list's (states 1 and 4), the marker over
// the member (states 2 and 3), the prompt's answer (state 5).
void DrawItemCommandCursor(uint16_t* pixels, int pitch, int height, int command);
void DrawItemListCursor(uint16_t* pixels, int pitch, int height, int cell);
void DrawItemTargetCursor(Surface* surface, int slot);
void DrawItemPromptCursor(uint16_t* pixels, int pitch, int height, int choice);
// Bit 0 of the flag: compose the window into FrozenBackground.
void DrawItemCommands(int compose);
void DrawItemList(int compose);
void DrawItemInfo(int compose);
void DrawGoldWindow(int compose);
void DrawItemPromptWindow();
void DrawDungeonPrompt();

// The menu's text and panel layers (640x480, null while the menu is closed).
uint16_t* ItemTextLayer();
uint16_t* ItemPanelLayer();
// Copies a text field of at most size bytes, stopping at its terminator and never cutting a
// two-byte character; out holds at least size + 1 bytes.
void CopyFieldText(const char* field, size_t size, char* out);

}  // namespace kt
