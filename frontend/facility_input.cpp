/*
 * Turns mouse and button input into cursor positions, keypad actions and the next step of the
 * facility's main menu. SetFacilityHotZones registers the mouse regions of pages 1 to 5, mostly
 * from the panel rectangles, so the panels must be laid out first. The update functions then read
 * one page each, where a repeated key takes precedence over the hovered region. Region numbers
 * double as row, cell and button numbers, so zones and readers have to agree.
 */
#include "frontend/facility_input.h"

#include "engine/input.h"
#include "engine/mouse.h"
#include "frontend/facility.h"
#include "game/items.h"
#include "game/save.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"
#include "menus/menu_window.h"

namespace kt {

// Kept between calls so that the cursor sound marks a change of the hovered button and does not
// repeat while the pointer rests on it.
int KeypadLastAction = 0;

namespace {

constexpr int kInnStayGold = 30;

bool MouseMode() { return SettingsBlock.KeyMode == 3; }

bool Repeated(int field) { return FieldState.KeyRepeat[field] != 0; }

// The cursor sound stays silent in the first two frames of a step or a page.
void CursorSound() {
  if (Facility.stepFrames > 1 && Facility.pageFrames > 1) PlaySe("147");
}

// The region of the page under the pointer, -1 none.
int RegionUnderPointer(int page) {
  SetMouseRegionPage(page);
  UpdateMouseState();
  return GetHoverRegion(-1);
}

// A region in screen coordinates. The places given from a panel's view position already hold the
// view's offset (32, 16): row i of a list at (x + 40, y + 28 + 24i) covers the row that the
// selection frame draws at (x + 8, y + 12 + 24i) of the view.
void Region(int page, int index, int x, int y, int w, int h) { SetMouseRegion(page, index, x, y, w, h, 1); }

// Worked out from the rectangle, so the zones do not depend on the panel's picture being built.
int PictureWidth(const FacilityPanel& p) { return p.w + 4; }

// Region n is the button that ReadKeypad reports as action n + 1; the first four are left, right,
// up and down. The bidding pad has one tall button as region 4 and leaves region 5 unset, which
// ReadKeypad tests.
void SetKeypadZones(int x, int y, bool bidding) {
  Region(3, 0, x, y + 116, 40, 35);
  Region(3, 1, x + 82, y + 116, 40, 35);
  Region(3, 2, x + 41, y + 100, 40, 35);
  Region(3, 3, x + 41, y + 136, 40, 35);
  if (bidding) {
    Region(3, 4, x + 123, y + 100, 40, 70);
  } else {
    Region(3, 4, x + 123, y + 100, 40, 35);
    Region(3, 5, x + 123, y + 136, 40, 35);
  }
  Region(3, 6, x + 164, y + 100, 40, 70);
}

}  // namespace

void SetFacilityHotZones() {
  const FacilityRecord& f = Facility;
  const FacilityPanel& p3 = f.panel[3];
  const FacilityPanel& p5 = f.panel[5];
  const FacilityPanel& p6 = f.panel[6];
  // Clearing first removes rows left from a longer list and a region 5 left from another pad.
  for (int page = 1; page <= 5; ++page) ClearMouseRegionPage(page);
  KeypadLastAction = 0;

  int rows = 3;
  if (f.type == 6)
    rows = CountRosterMembers();
  else if (f.type == 7)
    rows = 4;
  else if (f.type == 3 && f.variant >= 2)
    rows = 2;
  // This is the row that GetMenuRowFrame frames with zero offsets, (x + 8, y + 8 + 24i) in the
  // view, moved by the view's (32, 16).
  for (int i = 0; i < rows && i < 64; ++i) Region(1, i, p3.x + 40, p3.y + 24 + 24 * i, PictureWidth(p3) - 20, 24);

  if (f.type == 8) {
    // The same arrangement as SetKeypadZones at (x + 42, y - 46), but on page 2: type 8 has a
    // second pad on page 3.
    const int x = p5.x, y = p5.y;
    Region(2, 0, x + 42, y + 70, 40, 35);
    Region(2, 1, x + 124, y + 70, 40, 35);
    Region(2, 2, x + 83, y + 54, 40, 35);
    Region(2, 3, x + 83, y + 90, 40, 35);
    Region(2, 4, x + 165, y + 54, 40, 35);
    Region(2, 5, x + 165, y + 90, 40, 35);
    Region(2, 6, x + 206, y + 54, 40, 70);
  } else if (f.type != 6) {
    const bool scrolls = f.type <= 2 || f.type == 9;
    int n = 9;
    if (f.type == 11) n = f.limit < 0 ? 0 : f.limit > 9 ? 9 : f.limit;
    if (f.type == 10) n = 5;
    const int w = PictureWidth(p5) - (scrolls ? 36 : 20);
    // The narrower rows leave room for the scroll buttons: in a panel 328 wide, rows end 336
    // pixels right of its x and the buttons start at 342. Their regions 9 to 12 are the numbers
    // UpdateListCursor reads as scrolling.
    for (int i = 0; i < n; ++i) Region(2, i, p5.x + 40, p5.y + 28 + 24 * i, w, 24);
    if (scrolls)
      for (int i = 0; i < 4; ++i) Region(2, 9 + i, p5.x + 10 + PictureWidth(p5), p5.y + 26 + 55 * i, 16, 55);
  }

  if (f.type == 7) {
    static const int kRooms[7][2] = {{184, 202}, {159, 202}, {190, 137}, {348, 144},
                                     {408, 144}, {416, 230}, {441, 230}};
    for (int i = 0; i < 7; ++i) SetMouseRegion(3, i, kRooms[i][0], kRooms[i][1], 24, 24, 1);  // on the screen
  } else if (f.type == 11) {
    for (int i = 0; i < 7; ++i) Region(3, i, p6.x + 42, p6.y + 26 + 24 * i, PictureWidth(p6) - 20, 24);
  } else {
    // 26 is the view's 16 plus the content inset of 10; -22 and -46 place the pad 48 and 72 pixels
    // higher.
    const int d = f.type == 8 || f.type == 9 ? -22 : f.type == 10 ? -46 : 26;
    SetKeypadZones(p6.x + 42, p6.y + d, f.type == 2);
  }

  SetMouseRegion(4, 0, 256, 248, 64, 24, 1);  // the yes/no box is drawn on the screen
  SetMouseRegion(4, 1, 320, 248, 64, 24, 1);

  // Cells count down the columns, as UpdateGridCursor does with four rows per column: column 1,
  // row 2 is cell 6.
  for (int c = 0; c < 2; ++c)
    for (int r = 0; r < 4; ++r) Region(5, c * 4 + r, p6.x + 42 + 102 * c, p6.y + 24 + 44 * r, 102, 44);
}

// The scroll value is written when there is something to scroll, so the caller must clear it
// first. At an end the cursor stays: on row 8 of 0 to 8, down keeps 8, sets scroll to 1 and
// answers 0, so the answer alone does not show that the list has to move.
int UpdateListCursor(int hotZonePage, int16_t* cursor, int min, int max, int* scroll) {
  const int before = *cursor;
  int c = before;
  if (MouseMode()) {
    const int region = RegionUnderPointer(hotZonePage);
    // A list with scroll buttons needs a max below 9, or their regions would be taken for rows.
    if (region < 0 || region > max) {
      static const int kScrolls[4] = {-9, -1, 1, 9};
      if (region >= 9 && region <= 12 && IsMouseButtonOnScreen(3) && scroll) *scroll = kScrolls[region - 9];
      c = -1;
    } else if (region < min) {
      c = -1;
    } else {
      c = region;
    }
  }
  bool moved = false;
  if (Repeated(kInputUp)) {
    c -= 1;
    if (c < min) {
      c = min;
      if (scroll) *scroll = -1;
    }
    moved = true;
  }
  if (Repeated(kInputDown)) {
    c += 1;
    if (c > max) {
      c = max;
      if (scroll) *scroll = 1;
    }
    moved = true;
  }
  if (Repeated(kInputLeft) && scroll) *scroll = -9;
  if (Repeated(kInputRight) && scroll) *scroll = 9;
  if (moved) {
    if (c < 0) c = 0;
    // In mouse mode the next call starts again from the hovered region, so the pointer has to
    // follow or the key's move would be undone.
    MoveCursorToRegion(hotZonePage, c);
  }
  *cursor = static_cast<int16_t>(c);
  const bool changed = c != before;
  if (changed) CursorSound();
  return changed ? 1 : 0;
}

int UpdateGridCursor(int hotZonePage, int16_t* cursor, int columns, int rowsPerColumn) {
  const int before = *cursor;
  // At least 1, because the moves below divide by it.
  const int rows = rowsPerColumn < 1 ? 1 : rowsPerColumn;
  const int cells = columns * rows;
  int c = before;
  if (MouseMode()) {
    const int region = RegionUnderPointer(hotZonePage);
    c = region >= 0 && region < cells ? region : -1;
  }
  const bool up = Repeated(kInputUp), down = Repeated(kInputDown);
  const bool left = Repeated(kInputLeft), right = Repeated(kInputRight);
  if (up || down || left || right) {
    // With no cell selected, an arrow lands on cell 0 whichever way it points. Otherwise the edges
    // stop it: in 2 columns of 4, down stays on cell 3, while right goes from 3 to 7.
    if (c < 0) {
      c = 0;
    } else {
      if (up && c % rows != 0) c -= 1;
      if (down && c % rows != rows - 1) c += 1;
      if (left && c / rows > 0) c -= rows;
      if (right && c / rows < columns - 1) c += rows;
    }
    MoveCursorToRegion(hotZonePage, c);
  }
  *cursor = static_cast<int16_t>(c);
  const bool changed = c != before;
  if (changed) CursorSound();
  return changed ? 1 : 0;
}

int ReadKeypad(int hotZonePage, uint8_t* pressed) {
  int action = 0;
  bool press = false;
  if (MouseMode()) {
    const int region = RegionUnderPointer(hotZonePage);
    action = region >= 0 && region <= 6 ? region + 1 : 0;
    press = action != 0 && IsMouseButtonOnScreen(3) != 0;
    if (action != KeypadLastAction) CursorSound();
  }
  struct Key {
    int field, action;
  };
  const Key keys[] = {{kInputLeft, 1},       {kInputRight, 2},      {kInputUp, 3},         {kInputDown, 4},
                      {InputButton(7), 5},   {InputButton(8), 6},   {InputButton(1), 7},   {InputButton(3), 7}};
  // A key overrides the mouse, and of several keys the later entry wins.
  for (const Key& k : keys) {
    if (!Repeated(k.field)) continue;
    if (k.action == 6 && !GetMouseRegionId(hotZonePage, 5)) continue;  // a pad without that button
    action = k.action;
    press = true;
  }
  // A button that is merely hovered is stored too, so this can be nonzero while the answer is 0;
  // the answer is what tells a press.
  if (pressed) *pressed = static_cast<uint8_t>(action);
  KeypadLastAction = action;
  return press ? 1 : 0;
}

// Answers the step to go to: 4 when panels open or close, 5 when the inn refuses, and otherwise
// the step passed in.
int UpdateFacilityMainMenu(int step) {
  FacilityRecord& f = Facility;
  const bool savePoint = f.type == 3 && f.variant >= 2;
  const int rows = savePoint ? 2 : 3;
  const bool changed = UpdateListCursor(1, &f.cursor[0], 0, rows - 1) != 0;
  // State 4 gets the menu panel painted again for the new cursor; the next call without a change
  // puts it back to 3.
  f.panel[3].state = changed ? 4 : 3;
  const int row = f.cursor[0];
  const bool decide = IsDecidePressed() != 0;
  if (IsCancelPressed() || (decide && row == rows - 1)) {
    CloseFacilityPanels();
    PlaySe("149");
    return 4;
  }
  // The message starts at 1, so the sixteenth call that gets here ends it, and repaint wipes its
  // text.
  if (f.message != 0 && ++f.message > 16) {
    f.message = 0;
    f.repaint = 1;
  }
  if (!decide || row < 0) return step;
  const bool byKey = IsAnyButtonPressed() != 0;
  if (row == 0) {
    switch (f.type) {
      case 0:
      case 2: SetFacilityPanelStates(1, 2, 1, 0, 1, 1); break;
      case 1: SetFacilityPanelStates(1, 2, 1, 1, 1, 1); break;
      case 3:
        if (savePoint) {
          SetFacilityPanelStates(1, 2, 1, 1, 1, 2);
          ReadSaveHeaders();
          break;
        }
        // Variant 0 compares the gold without taking it. A refusal leaves the panel states alone
        // and stays in step 5, so the message appears on the same page.
        if (f.variant == 0 && GetMoney() < static_cast<uint32_t>(kInnStayGold)) {
          PlaySe("028");
          f.message = 1;
          f.repaint = 1;
          return 5;
        }
        SetFacilityPanelStates(1, 6, 0, 1, 0, 1);
        ReadSaveHeaders();
        break;
      default: return step;
    }
    if (byKey) {
      if (savePoint)
        MoveCursorToRegion(2, f.cursor[2]);
      else if (f.type == 3)
        MoveCursorToRegion(4, f.cursor[1]);
      else
        MoveCursorToRegion(2, f.list[0].row);
    }
    PlaySe("148");
    return 4;
  }
  // Row 1 of a three-row menu.
  switch (f.type) {
    case 0: SetFacilityPanelStates(1, 2, 1, 0, 1, 4); break;
    case 1: SetFacilityPanelStates(1, 2, 1, 0, 1, 5); break;
    case 3:
      SetFacilityPanelStates(1, 2, 1, 1, 1, 2);
      ReadSaveHeaders();
      break;
    case 2: PlaySe("148"); return step;  // the bidding shop's "정보" row only sounds
    default: return step;
  }
  // Row 0 leads to list 0 and this row to list 1, so the pointer goes to the remembered row of the
  // matching list.
  if (byKey) MoveCursorToRegion(2, f.type == 3 ? f.cursor[2] : f.list[1].row);
  PlaySe("148");
  return 4;
}

void ClearFacilityHotZones() {
  for (int page = 1; page <= 5; ++page) ClearMouseRegionPage(page);
  // Page 0 is selected again because the cursor functions leave their own page selected.
  SetMouseRegionPage(0);
  SetMenuHotspots();
}

}  // namespace kt
