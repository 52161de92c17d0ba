/*
 * Runs three places that share one set of pages, told apart by Facility.variant: 0 the inn, 1 the
 * bedroom of the house, 2 and above a save point. UpdateInn picks the handler of the current page,
 * which answers 5 to stay in the running step or 4 to leave it. Staying the night ends the visit,
 * while saving goes from the slot list to a confirmation and then back to the menu. DrawInnScreen
 * paints the same page, with the party and play time taken from the slot under cursor 2 or from
 * the running game.
 */
#include "frontend/inn.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/digit_font.h"
#include "engine/mouse.h"
#include "engine/utils.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/facility_input.h"
#include "frontend/title_windows.h"
#include "game/ev_game_commands.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"

namespace kt {

namespace {

constexpr int kMenuPage = 0, kStayPage = 1, kSlotPage = 2, kConfirmPage = 3;
constexpr int kLodgingKind = 0;
// Values of Facility.message on the confirmation page. Any value but 0 also tells UpdateInnSave
// that the attempt is over and the menu comes next.
constexpr uint8_t kSaved = 1, kSaveFailed = 2;

// Whether the save was chosen with a key, for the pointer's return to the menu afterwards.
bool SaveChosenByKey = false;

bool IsYes(int16_t cursor) { return cursor == 0; }
bool IsNo(int16_t cursor) { return cursor == 1; }

// The cursor follows the pointer, so after a key press the pointer is moved to the row that should
// stay selected.
void PointerToMenuRow(bool byKey) {
  if (byKey) MoveCursorToRegion(1, Facility.cursor[0]);
}

// Back to the main menu from the slot pages: the sub-title, the list, party and play-time
// panels close and the menu opens again.
void BackToMenuFromSlots(bool byKey) {
  SetFacilityPanelStates(2, 1, 2, 2, 2, kMenuPage);
  PointerToMenuRow(byKey);
}

// Also turns away -1, which cursor 2 holds while the pointer is over no slot.
bool ValidSlot(int slot) { return slot >= 0 && slot < kSaveSlotCount; }

}  // namespace

int InnPointsColour(int value, int maximum) { return SlotPointsColour(value, maximum); }

int InnTitlePlate() {
  const int v = Facility.variant;
  return v >= 2 ? 8 : 6 + v;
}

// A bedroom without a lodging of level 1-3 gives -1, and UpdateInnStay then leaves the party's
// status alone.
int InnCureMode() {
  switch (Facility.variant) {
    case 0: return 2;
    case 1:
      switch (GetHouseRoomLevel(kLodgingKind)) {
        case 1: return 2;
        case 2: return 1;
        case 3: return 3;
        default: return -1;
      }
    default: return -1;
  }
}

// The stay page always shows the running party, since cursor 2 means nothing there and may still
// name a slot. An empty slot gives null, which leaves the party panel blank.
const SaveHeader* InnShownHeader() {
  const FacilityRecord& f = Facility;
  const int slot = f.cursor[2];
  if (f.page == kStayPage || !ValidSlot(slot)) return &SaveHeaderTable[kLiveHeader];
  return SaveHeaderTable[slot].used ? &SaveHeaderTable[slot] : nullptr;
}

// With no slot chosen the running game's time is brought up to date before it is read. An empty
// slot gives 0, which DrawPlayTime turns into dashes.
uint32_t InnShownPlayTime() {
  const int slot = Facility.cursor[2];
  if (!ValidSlot(slot)) {
    UpdatePlayTime();
    return GetPlayTime();
  }
  return SaveHeaderTable[slot].used ? SaveHeaderTable[slot].playTime : 0;
}

void InnLine(char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  const FacilityRecord& f = Facility;
  const char* text = "";
  switch (f.page) {
    case kMenuPage:
      if (f.variant == 0)
        text = f.message ? "돈이　부족하군요···．" : "어서　오십시오．여기는　<c3여관>입니다．";
      else if (f.variant == 1)
        text = "여기서는　<c3숙박>과　<c3ＳＡＶＥ>를　할　수　있습니다．";
      else
        text = "이곳은　<c3세이브포인트　>입니다．<c3ＳＡＶＥ>하겠습니까？";
      break;
    case kStayPage:
      // The inn's price is fixed text here while UpdateInnStay charges kInnNightGold, so a new
      // price has to be changed in both.
      text = f.variant == 0 ? "숙박은　１박에　<c3３０Ｇ>입니다．\n묵으시겠습니까？" : "쉬고　가시겠습니까？";
      break;
    case kSlotPage: {
      char place[160] = "";
      if (ValidSlot(f.cursor[2])) GetSlotPlace(f.cursor[2], place, sizeof place);
      std::snprintf(buffer, size, "어디에　<c3ＳＡＶＥ>하겠습니까？\n%s", place);
      return;
    }
    case kConfirmPage:
      text = f.message == kSaved        ? "<c3ＳＡＶＥ>했습니다！"
             : f.message == kSaveFailed ? "<c3ＳＡＶＥ>하지　못했습니다．"
                                        : "이곳에　<c3ＳＡＶＥ>해도　좋습니까？";
      break;
    default: break;
  }
  // The text goes through %s, so a percent sign in it would be printed and not taken as a format.
  std::snprintf(buffer, size, "%s", text);
}

int UpdateInn() {
  switch (Facility.page) {
    case kMenuPage: return UpdateFacilityMainMenu(5);
    case kStayPage: return UpdateInnStay();
    case kSlotPage: return UpdateInnSlotList();
    case kConfirmPage: return UpdateInnSave();
    default:
      ErrorPrint("Inn: page %d closes the visit\n", Facility.page);
      CloseFacilityPanels();
      return 4;
  }
}

int UpdateInnStay() {
  FacilityRecord& f = Facility;
  // Names the cursor that belongs to the yes/no box: this page uses cursor 1, the save
  // confirmation cursor 3.
  f.yesNoCursor = 1;
  f.panel[6].state = 4;
  f.panel[4].state = UpdateGridCursor(4, &f.cursor[1], 2, 1) ? 4 : 3;
  const bool decide = IsDecidePressed() != 0;
  if (IsCancelPressed() || (decide && IsNo(f.cursor[1]))) {
    SetFacilityPanelStates(2, 3, 0, 2, 0, kMenuPage);
    PointerToMenuRow(IsAnyButtonPressed() != 0);
    PlaySe("149");
    return 4;
  }
  if (!decide || !IsYes(f.cursor[1])) return 5;
  // Only the inn takes money; the bedroom's night is free.
  if (f.variant == 0) SubMoney(kInnNightGold, 0);
  const int cure = InnCureMode();
  if (cure >= 0) ChangePartyStatus(0xFF, 999, 999, cure);
  ScenarioVars[10] = 1;
  FadeBgm(200, 60);
  PlaySe("092");
  PlaySe("148");
  CloseFacilityPanels();
  return 4;
}

int UpdateInnSlotList() {
  FacilityRecord& f = Facility;
  f.panel[6].state = 4;
  // The line panel takes the list's state because its second line names the place saved in the
  // slot under the cursor, so both have to follow a cursor move.
  const uint8_t listState = UpdateListCursor(2, &f.cursor[2], 0, kSaveSlotCount - 1) ? 4 : 3;
  f.panel[4].state = listState;
  f.panel[5].state = listState;
  f.panel[7].state = 4;
  const bool byKey = IsAnyButtonPressed() != 0;
  if (IsCancelPressed()) {
    BackToMenuFromSlots(byKey);
    PlaySe("149");
    return 4;
  }
  if (!IsDecidePressed() || !ValidSlot(f.cursor[2])) return 5;
  SetFacilityPanelStates(0, 0, 6, 0, 0, kConfirmPage);
  if (byKey) MoveCursorToRegion(4, f.cursor[3]);
  PlaySe("148");
  return 4;
}

// Takes at least two frames: the first saves and sets the message while staying on the page, so
// that the result can be seen, and the next finds the message set and returns to the menu.
int UpdateInnSave() {
  FacilityRecord& f = Facility;
  if (f.message != 0) {
    // The frame after the save: back to the menu, the line staying until the menu repaints.
    BackToMenuFromSlots(SaveChosenByKey);
    return 4;
  }
  f.yesNoCursor = 3;
  f.panel[4].state = UpdateGridCursor(4, &f.cursor[3], 2, 1) ? 4 : 3;
  const bool decide = IsDecidePressed() != 0;
  if (IsCancelPressed() || (decide && IsNo(f.cursor[3]))) {
    // State 3 gives the slot list back from the state 6 it had behind the question.
    SetFacilityPanelStates(0, 0, 3, 0, 0, kSlotPage);
    if (IsAnyButtonPressed()) MoveCursorToRegion(2, f.cursor[2]);
    PlaySe("149");
    return 4;
  }
  if (!decide || !IsYes(f.cursor[3]) || !ValidSlot(f.cursor[2])) return 5;
  // Kept for the next frame, when the menu returns and the key may no longer be down.
  SaveChosenByKey = IsAnyButtonPressed() != 0;
  const int saved = SaveGame(f.cursor[2]);
  if (!saved) ErrorPrint("Inn: slot %d could not be saved\n", f.cursor[2]);
  f.message = saved ? kSaved : kSaveFailed;
  f.repaint = 1;
  PlaySe(saved ? "148" : "028");
  // The slot list, party and play time are drawn from the header table, so it is read again to
  // show what the slot now holds, after a failed save too.
  ReadSaveHeaders();
  return 5;
}

namespace {

constexpr int kMenuPanel = 3, kSlotPanel = 5, kPartyPanel = 6, kTimePanel = 7;
constexpr int kPortraitCount = 8;
constexpr uint8_t kNoCharacter = 0xFF;
constexpr int kSmallDigits = 2;

// The main menu's rows by variant: the inn, the bedroom, a save point.
void DrawMenuRows() {
  // The null ends the save point's shorter list, so the loop draws two rows there and three
  // elsewhere.
  static const char* const kRows[3][3] = {{"숙박", "ＳＡＶＥ", "나간다"},
                                          {"숙박", "ＳＡＶＥ", "그만둔다"},
                                          {"ＳＡＶＥ", "그만둔다", nullptr}};
  const char* const* rows = kRows[Facility.variant >= 2 ? 2 : Facility.variant];
  for (int i = 0; i < 3 && rows[i]; ++i) DrawFacilityText(kMenuPanel, 0, 24 * i, rows[i], 0, 0);
}

// The nine slot titles; an empty slot's in colour 1.
void DrawSlotTitles() {
  if (!IsPanelPainted(kSlotPanel)) return;
  for (int s = 0; s < kSaveSlotCount; ++s) {
    char title[128];
    const int used = GetSlotTitle(s, title, sizeof title);
    DrawFacilityText(kSlotPanel, 0, 4 + 24 * s, title, 0, used ? 0 : 1);
  }
}

// A member cell: portrait, level glyph and level, HP and SP over their maxima. The numbers are
// the small digits, as the glyphs beside them: 10 pixels a digit, 13 between the rows.
void DrawMemberCell(const SaveHeader& h, int k) {
  const int c = h.characters[k];
  // Cells fill two columns of four, downwards first: member 5 is in column 1, row 1, at (102, 42).
  const int x = (k / 4) * 102, y = (k % 4) * 44 - 2;
  // Only the eight portraits exist; other bytes come from a damaged slot.
  if (c < kPortraitCount) DrawMemberPortrait(kPartyPanel, x, y, c, k, 128);
  SetNumberStyle(10, 2, 0, 12);
  DrawPanelNumber(kPartyPanel, x + 40, y, 0, -11);
  DrawPanelNumber(kPartyPanel, x + 80, y, h.levels[k], kSmallDigits);
  // Each row holds its offset from the cell's top, the current value and the maximum, with HP at
  // 11 and SP at 24.
  const int rows[2][3] = {{11, h.hp[k], h.maxHp[k]}, {24, h.sp[k], h.maxSp[k]}};
  for (const auto& row : rows) {
    SetNumberStyle(10, 3, 0, 0);
    DrawPanelNumber(kPartyPanel, x + 60, y + row[0], 0, -10);
    SetNumberStyle(10, 3, 0, 3);
    DrawPanelNumber(kPartyPanel, x + 70, y + row[0], row[2], kSmallDigits);
    SetNumberStyle(10, 3, 0, InnPointsColour(row[1], row[2]));
    DrawPanelNumber(kPartyPanel, x + 30, y + row[0], row[1], kSmallDigits);
  }
}

void DrawParty() {
  if (!IsPanelPainted(kPartyPanel)) return;
  const SaveHeader* h = InnShownHeader();
  if (!h) return;
  for (int k = 0; k < kRosterSlots; ++k)
    if (h->characters[k] != kNoCharacter) DrawMemberCell(*h, k);
}

// The clock glyph, then hours:minutes:seconds, or dashes in their places for no time.
void DrawPlayTime() {
  // Times are in milliseconds: 5025000 gives 1 hour, 83 % 60 = 23 minutes and 5025 % 60 = 45
  // seconds. Hours are not wrapped into days.
  if (!IsPanelPainted(kTimePanel)) return;
  const uint32_t t = InnShownPlayTime();
  SetNumberStyle(12, 3, 0, 0);
  DrawPanelNumber(kTimePanel, 0, 0, 0, -3);
  if (t != 0) DrawPanelNumber(kTimePanel, 92, 0, static_cast<int>(t / 3600000), 0);
  SetNumberLayout(12, 2, 0);
  DrawPanelNumber(kTimePanel, 126, 0, 0, -2);
  DrawPanelNumber(kTimePanel, 162, 0, 0, -2);
  if (t == 0) {
    for (int x : {102, 138, 174}) DrawPanelNumber(kTimePanel, x, 0, 0, -7);
    return;
  }
  DrawPanelNumber(kTimePanel, 138, 0, static_cast<int>(t / 60000 % 60), 3);
  DrawPanelNumber(kTimePanel, 174, 0, static_cast<int>(t / 1000 % 60), 3);
}

}  // namespace

// The texts are prepared first, and the selection frame is handed over last through a pointer to a
// local that lives until EndFacilityPage.
void DrawInnScreen() {
  if (!BeginFacilityPage(InnTitlePlate(), 1)) return;
  const FacilityRecord& f = Facility;
  char line[256];
  InnLine(line, sizeof line);
  FacilityFrame row = {};
  const FacilityFrame* selection = nullptr;
  switch (f.page) {
    case kMenuPage:
      DrawShopMessage(0, line);
      DrawMenuRows();
      if (GetMenuRowFrame(kMenuPanel, f.cursor[0], {0, 0, 0, 0}, &row)) selection = &row;
      break;
    case kStayPage:
      DrawShopMessage(7, line);
      DrawParty();
      break;
    case kSlotPage:
    case kConfirmPage:
      DrawShopMessage(8, line);
      DrawSlotTitles();
      DrawParty();
      DrawPlayTime();
      // On the confirmation the list is dimmed round the frame it had.
      if (f.page == kSlotPage && GetMenuRowFrame(kSlotPanel, f.cursor[2], {0, 4, 0, 0}, &row)) selection = &row;
      break;
    default: break;
  }
  EndFacilityPage(selection);
}

}  // namespace kt
