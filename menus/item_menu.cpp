/*
 * Runs the item menu: a command bar, a paged two-column list of bag 0, an information box and a
 * gold window. Input changes the shared MenuWindow record and ItemMenuState; in the command and
 * list states a cleared shown flag makes the next update redraw the windows into two layers, text
 * and panel, and DrawItemMenu adds cursors and arrows on the surface. STATE picks the handler in
 * the input, update and draw passes. PRM1 is the cursor of the current state or the countdown of
 * the close, PRM4 the scroll in rows.
 */
#include "menus/item_menu.h"

#include <algorithm>
#include <cstring>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/digit_font.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/text.h"
#include "engine/utils.h"
#include "frontend/facility.h"
#include "game/game_mode.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "magic/cast_target.h"
#include "magic/screen_tint.h"
#include "maps/field_mode.h"
#include "menus/command_ring.h"
#include "menus/hot_key_frame.h"
#include "menus/item_use.h"
#include "menus/life_bars.h"
#include "menus/menu_window.h"
#include "menus/panel_draw.h"
#include "menus/party_menu.h"

namespace kt {

// savedScroll is changed along with PRM4 so that the list reopens at the same row after a visit to
// the command bar. lastDrawnCursor tells UpdateItemSelect when the description is out of date.
ItemMenuStateRecord ItemMenuState = {};

namespace {

constexpr int kCloseFrames = 16;
constexpr int kOpenStep = 64, kOpenDone = 512, kOpenShown = 448;
// Windows.
constexpr int kBarX = 40, kBarY = 24, kBarW = 320, kBarH = 40;
constexpr int kGoldX = 456, kGoldY = 24, kGoldW = 144, kGoldH = 40;
constexpr int kListX = 40, kListY = 72, kListW = 560, kListH = 288;
constexpr int kInfoX = 40, kInfoY = 368, kInfoW = 560, kInfoH = 88;
// List cells.
constexpr int kCellX0 = 72, kCellX1 = 348, kCellY = 84, kCellStep = 22, kCellW = 254, kCellGap = 22;
constexpr int kInfoLineBytes = 54;
constexpr int kMarkSize = 20;
// Mouse regions of page 7.
constexpr int kUpArrowRegion = 3, kDownArrowRegion = 4;

MenuWindowRecord& Record() { return MenuWindow[kItemMenu]; }
bool EffectSkip() { return SettingsBlock.EffectSkip == 1; }
bool Pressed(const InputRecord& r, int field) { return r.field[field] != 0; }
bool Stepped(const InputRecord& held, const InputRecord& pressed, int dir) {
  return held.field[dir] != 0 && pressed.field[dir] != 0;
}

void SetColours(int context, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  FontContext f = {};
  f.colour = a;
  f.gradientColour = b;
  f.shadowColour = c;
  f.spareColour = d;
  SetFontColors(context, &f);
}
void BrightColours() {
  const uint16_t white = MakeColor(255, 255, 255), black = MakeColor(0, 0, 0);
  SetColours(0, white, white, black, black);
}

int Stacks() { return GetBagSize(0); }
// The last cell the page shows (-1 for an empty page).
int LastShownCell() { return std::min(Stacks() - 1 - 2 * Record().PRM4, kItemPageCells - 1); }
// The scroll that shows the bag's last row at the bottom of the page.
int MaxScroll() { return std::max(0, (Stacks() - kItemPageCells + 1) / 2); }
// PRM4 counts rows of two cells, so the first stack past the page has index 2 * PRM4 +
// kItemPageCells.
bool EntriesBelow() { return 2 * Record().PRM4 + kItemPageCells < Stacks(); }
// Cells run left to right and then down: cell 5 is the right column of row 2, at (348, 128).
int CellX(int c) { return c % 2 ? kCellX1 : kCellX0; }
int CellY(int c) { return kCellY + kCellStep * (c / 2); }

// The layers, cleared to the key over a window's rectangle.
void ClearLayers(int x, int y, int w, int h) {
  const uint16_t key = MenuKeyColour();
  if (fg_buf[0]) FillRectMem(fg_buf[0], x, y, kCaptureWidth, kCaptureHeight, w, h, key);
  if (fg_buf[1]) FillRectMem(fg_buf[1], x, y, kCaptureWidth, kCaptureHeight, w, h, key);
}
void Compose(int flag, int x, int y, int w, int h) {
  if (flag & 1) ComposeMenuWindow(fg_buf[0], fg_buf[1], x, y, w, h);
}

void Text(int x, int y, const char* text) {
  if (fg_buf[0]) DrawFontText(fg_buf[0], x, y, kCaptureWidth, kCaptureHeight, 0, "%s", text);
}

// A text in lines of at most 54 bytes at (48, 376 + 22k), cut between characters.
void InfoLines(const char* text, size_t size) {
  char line[kInfoLineBytes + 1];
  size_t at = 0, k = 0;
  while (at < size && text[at] != '\0') {
    size_t n = 0;
    while (at + n < size && text[at + n] != '\0') {
      // A byte from 0x80 up is taken as the first of a two-byte character. With 53 bytes already
      // in the line, such a character goes to the next line instead of being split.
      const size_t ch = static_cast<uint8_t>(text[at + n]) >= 0x80 ? 2 : 1;
      if (n + ch > kInfoLineBytes || at + n + ch > size) break;
      n += ch;
    }
    if (n == 0) break;  // a lone lead byte at the field's end
    std::memcpy(line, text + at, n);
    line[n] = '\0';
    Text(48, 376 + 22 * static_cast<int>(k++), line);
    at += n;
  }
}

// The point lies 19 pixels below the cell's top, inside its 22-pixel row. Without the move, the
// hover test in ListInput could pull the cursor back to where the pointer was.
void WarpToCell(int c) { SetCursorPosClient(72 + 276 * (c % 2), 103 + 22 * (c / 2)); }

void ResetRecord() {
  MenuWindowRecord& r = Record();
  r.shown = 0;
  r.STATE = 0;
  r.PRM1 = 0;
  r.PRM2 = r.PRM3 = r.PRM4 = r.PRM5 = 0;
}

// The item under the cursor taken on to the member choice or the prompt.
void ChooseListItem(int state) {
  MenuWindowRecord& r = Record();
  // PRM1 is about to become the member or prompt choice, so the list position is put aside here
  // for BackToList and the cursor bars. PRM4 keeps its value, which the arrows still read.
  ItemMenuState.chosenCell = r.PRM1;
  ItemMenuState.chosenScroll = r.PRM4;
  r.STATE = static_cast<uint32_t>(state);
  r.shown = 0;
  r.PRM1 = 0;
}

void BackToList(int prm5) {
  MenuWindowRecord& r = Record();
  r.shown = 0;
  r.STATE = kItemList;
  r.PRM1 = static_cast<uint8_t>(ItemMenuState.chosenCell);
  r.PRM2 = r.PRM3 = 0;
  r.PRM4 = static_cast<int16_t>(ItemMenuState.chosenScroll);
  r.PRM5 = static_cast<int16_t>(prm5);
}

void AllDrawn(int compose) {
  DrawItemCommands(compose);
  DrawItemList(compose);
  DrawItemInfo(compose);
  DrawGoldWindow(compose);
}

// ---------------------------------------------------------------- the list's input

void MoveListCursor(int dir) {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = ItemMenuState;
  // Indexed by direction: up and down step a row of two cells, left and right one cell.
  static constexpr int kDelta[4] = {-2, 2, -1, 1};
  const int cell = r.PRM1;
  int next = cell + kDelta[dir];
  if (next < 0) {
    if (r.PRM4 > 0) {
      --r.PRM4;
      --s.savedScroll;
      r.shown = 0;
      // Up keeps the column, while left from cell 0 lands on the right cell of the row that
      // scrolled in.
      next = dir == kInputUp ? cell : 1;
    } else {
      next = 0;
    }
  } else if (next > kItemPageCells - 1) {
    if (EntriesBelow()) {
      ++r.PRM4;
      ++s.savedScroll;
      r.shown = 0;
      // Down keeps the column on the new bottom row; right from the last cell goes to that row's
      // left cell.
      next = dir == kInputDown ? kItemPageCells - 2 + cell % 2 : kItemPageCells - 2;
    } else {
      next = LastShownCell();
    }
  }
  // The new bottom row may hold a single stack, so the result is cut to the last filled cell. An
  // empty bag gives -1 there and cell 0 here.
  next = std::max(0, std::min(next, LastShownCell()));
  r.PRM1 = static_cast<uint8_t>(next);
  if (next != cell) {
    PlaySe("147");
    WarpToCell(next);
  }
}

// Needed after a scroll or after stacks have left the bag, since the page may then end before the
// cursor.
void ClampListCursor() {
  MenuWindowRecord& r = Record();
  if (r.PRM1 > LastShownCell()) r.PRM1 = static_cast<uint8_t>(std::max(0, LastShownCell()));
}

// With the use command, types 1 to 4 go on to the member choice. kMerchantBell and kReturnItem go
// to a yes/no prompt instead, and only in game mode 7 outside an event battle.
void DecideListItem() {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = ItemMenuState;
  if (r.PRM1 >= kItemPageCells) return;
  const int id = ItemListIds[r.PRM1];
  // Cells without an item hold 0, which DrawItemList writes past the last stack.
  if (id == 0) return;
  const uint32_t type = GetItemType(id);
  if (s.command == kUseCommand) {
    if (type >= 1 && type <= 4) {
      if (id == kMerchantBell || id == kReturnItem) {
        if (GetGameMode() != 7 || IsEventBattle() != 0) {
          PlaySe("149");
          return;
        }
        ChooseListItem(kItemPrompt);
        PlaySe("148");
        SetMouseRegionPage(kItemPromptPage);
        DrawItemPromptWindow();
        return;
      }
      ChooseListItem(kItemChooseMember);
      PlaySe("148");
    } else if (type == 5 || (type >= 7 && type <= 22)) {
      PlaySe("149");
    }
  } else if (s.command == kDiscardCommand) {
    // Menu flag 2 and types 8 and 22 cannot be discarded; the rest go on through the same state as
    // a use.
    if (GetItemMenuFlag(id) == 2 || type == 8 || type == 22) {
      PlaySe("149");
      return;
    }
    ChooseListItem(kItemChooseMember);
  }
}

void ListInput(const InputRecord& held, const InputRecord& pressed) {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = ItemMenuState;
  bool clicked = false;
  if (SettingsBlock.KeyMode != 1) {
    int col = -1, row = -1;
    if (GetHoverGridCell(&col, &row, kCellX0, kCellY, kCellW, kCellStep, kCellGap, 0, 2, 12)) {
      // The pointer never rests past the last cell shown, and a click on an empty cell decides nothing.
      const int under = col + 2 * row;
      const int cell = std::min(under, std::max(0, LastShownCell()));
      if (cell != r.PRM1) PlaySe("147");
      r.PRM1 = static_cast<uint8_t>(cell);
      clicked = GetMenuMouseButton(3) != 0 && under <= LastShownCell();
    }
  }
  for (int dir = 0; dir < 4; ++dir) {
    int32_t& counter = s.repeat[dir];
    if (!held.field[dir]) {
      counter = 0;
      continue;
    }
    if (pressed.field[dir]) {
      counter = 0;
      MoveListCursor(dir);
      continue;
    }
    // The press itself moves once. While the direction is held, c counts 0, 1, 2 and on, and moves
    // come at 5, 7, 9: the sixth held call after the press, then every second one.
    const int c = counter++;
    if (c >= 5 && c % 2 == 1) MoveListCursor(dir);
  }
  const int zone = GetMenuHotZone(1);
  if (zone == kUpArrowRegion && r.PRM4 > 0) {
    --r.PRM4;
    --s.savedScroll;
    r.shown = 0;
    PlaySe("147");
  } else if (zone == kDownArrowRegion && EntriesBelow()) {
    ++r.PRM4;
    ++s.savedScroll;
    r.shown = 0;
    PlaySe("147");
  }
  ClampListCursor();
  const int over = GetMenuHotZone(-1);
  const bool decide = Pressed(pressed, InputButton(1)) || Pressed(pressed, InputButton(3)) || clicked;
  // With the pointer over an arrow a decide press is left to scrolling, so the item under the
  // cursor is not chosen.
  if (decide && over != kUpArrowRegion && over != kDownArrowRegion) {
    DecideListItem();
    return;
  }
  if (Pressed(pressed, InputButton(2)) || GetMenuMouseButton(2)) {
    r.shown = 0;
    r.STATE = kItemCommands;
    r.PRM1 = 0;
    r.PRM2 = r.PRM3 = 0;
    PlaySe("149");
  }
}

void CommandInput(const InputRecord& held, const InputRecord& pressed) {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = ItemMenuState;
  const int h = GetMenuHotZone(-1);
  if (h >= 0 && h <= 2) {
    if (h != r.PRM1) PlaySe("147");
    r.PRM1 = static_cast<uint8_t>(h);
  }
  if (Stepped(held, pressed, kInputLeft)) {
    // The three commands wrap at both ends: left from 0 gives 2, right from 2 gives 0.
    r.PRM1 = static_cast<uint8_t>(r.PRM1 == 0 ? 2 : r.PRM1 - 1);
    PlaySe("147");
  } else if (Stepped(held, pressed, kInputRight)) {
    r.PRM1 = static_cast<uint8_t>(r.PRM1 >= 2 ? 0 : r.PRM1 + 1);
    PlaySe("147");
  }
  if (Pressed(pressed, InputButton(1)) || Pressed(pressed, InputButton(3)) || GetMenuMouseButton(3)) {
    r.shown = 0;
    // Sorting goes through the list state too: DrawItemList does the sort when it next draws and
    // sets the state back to kItemCommands.
    r.STATE = kItemList;
    r.PRM4 = 0;
    s.command = std::min<int>(r.PRM1, 2);
    if (s.command == kSortCommand) {
      s.savedScroll = 0;
    } else if (s.savedScroll >= 1) {
      // A scroll kept from an earlier bag may lie past the last row.
      s.savedScroll = std::min(s.savedScroll, MaxScroll());
      r.PRM4 = static_cast<int16_t>(s.savedScroll);
    }
    r.PRM1 = 0;
    PlaySe("148");
    return;
  }
  if (Pressed(pressed, InputButton(2)) || GetMenuMouseButton(2)) {
    // The close depends on this state: UpdateItemMenu counts it down and frees the layers in no
    // other.
    r.STATE = kItemClosing;
    CloseMenu();
    PlaySe("149");
  }
}

void PromptInput(const InputRecord& held, const InputRecord& pressed) {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = ItemMenuState;
  if (Stepped(held, pressed, kInputLeft)) {
    r.PRM1 = 0;
    // The pointer moves with the key; otherwise the hover test below could undo the key's choice.
    MoveCursorToRegion(kItemPromptPage, 0);
    PlaySe("147");
  } else if (Stepped(held, pressed, kInputRight)) {
    r.PRM1 = 1;
    MoveCursorToRegion(kItemPromptPage, 1);
    PlaySe("147");
  }
  const int h = GetMenuHotZone(-1);
  if (h == 0 || h == 1) {
    if (h != r.PRM1) PlaySe("147");
    r.PRM1 = static_cast<uint8_t>(h);
  }
  const bool decide = Pressed(pressed, InputButton(1)) || GetMenuMouseButton(3);
  const bool cancel = Pressed(pressed, InputButton(2)) || GetMenuMouseButton(2);
  if (decide && r.PRM1 == 0) {
    // The list is not redrawn in the prompt state, so the saved cell still names the chosen item.
    const int id = ItemListIds[std::clamp(s.chosenCell, 0, kItemPageCells - 1)];
    // The yes branch does not wait for the timed close in UpdateItemMenu. The portraits, the
    // layers and the mouse page which that close would release are released below.
    r.STATE = 0;
    CloseAllMenus();
    SetLifeBarsVisible(1);
    if (id == kMerchantBell) {
      SetSceneState(25);
      LoadWindowSkin();
      StartFacility(0, 2);
    } else {
      EndPartyPhase();
      SetSceneState(24);
    }
    RemoveItem(0, id, 1, 0);
    FreeItemPortraits();
    FreeBuffer16(&fg_buf[0]);
    FreeBuffer16(&fg_buf[1]);
    SetMouseRegionPage(0);
    PlaySe("148");
    return;
  }
  if (decide || cancel) {
    BackToList(0);
    SetMouseRegionPage(kItemMenuPage);
    PlaySe("149");
  }
}

// ---------------------------------------------------------------- drawing onto the back buffer

struct Canvas {
  uint16_t* pixels;
  int pitch, height;
};

void Arrow(const Canvas& c, int x, int y, int sx, int sy) {
  const ImageRecord& m = MenuMarkPicture;
  // Nothing is drawn when the picture is not loaded or the 32x16 crop would reach past its edge.
  if (!m.pixels || !m.palette || sx + 32 > m.width || sy + 16 > m.height) return;
  BlitIndexed(c.pixels, x, y, c.pitch, c.height, 32, 16, m.pixels, sx, sy, m.width, m.palette, 0, nullptr);
}

void Arrows(const Canvas& c) {
  const MenuWindowRecord& r = Record();
  // The picture holds each arrow twice: at y 32 for a list that can scroll that way, at y 48 for
  // one that cannot.
  Arrow(c, 288, 350, 384, r.PRM4 == 0 ? 48 : 32);
  Arrow(c, 320, 350, 416, EntriesBelow() ? 32 : 48);
}

void TextLayerView(const Canvas& c) {
  if (fg_buf[0])
    Blit16Keyed(c.pixels, 32, 16, c.pitch, c.height, 576, 448, fg_buf[0], 32, 16, kCaptureWidth, MenuKeyColour());
}

}  // namespace

uint16_t* ItemTextLayer() { return fg_buf[0]; }
uint16_t* ItemPanelLayer() { return fg_buf[1]; }

// Copies a fixed-size text field that may lack a terminator; out must have room for size + 1
// bytes. A two-byte character cut off by the field's end or by a zero byte is dropped whole, so
// 'a' followed by a lone lead byte yields just "a".
void CopyFieldText(const char* field, size_t size, char* out) {
  size_t n = 0;
  while (n < size && field[n] != '\0') {
    const size_t ch = static_cast<uint8_t>(field[n]) >= 0x80 ? 2 : 1;
    if (n + ch > size || (ch == 2 && field[n + 1] == '\0')) break;
    n += ch;
  }
  std::memcpy(out, field, n);
  out[n] = '\0';
}

void ToggleItemMenu() {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = ItemMenuState;
  if (!r.open && r.shown) {
    r.open = 1;
    return;
  }
  if (!r.open) {
    r.open = 1;
    SetColours(0, MakeColor(255, 255, 255), MakeColor(64, 64, 64), MakeColor(0, 0, 0), MakeColor(0, 0, 0));
    if (MenuStack.depth >= 0 && MenuStack.stack[MenuStack.depth] == kCommandRingMenu) ToggleCommandRing();
    MenuStack.opening = kItemMenu;
    if (!EffectSkip())
      MenuWindow[kLifeBarMenu].open = 0;
    else
      HideLifeBarsAtOnce();
    ResetRecord();
    s.command = 0;
    s.lastDrawnCursor = 0xFFFFFFFFu;
    for (int32_t& c : s.repeat) c = 0;
    AllocBuffer16(&fg_buf[0], kCaptureWidth, kCaptureHeight, MenuKeyColour());
    AllocBuffer16(&fg_buf[1], kCaptureWidth, kCaptureHeight, MenuKeyColour());
    SetMouseRegionPage(kItemMenuPage);
    // The layers are drawn now but not composed; UpdateItemList composes them when the opening is
    // complete.
    AllDrawn(0);
    return;
  }
  r.open = 0;
  s.command = 0;
  // UpdateItemMenu counts this down while STATE is kItemClosing: the 16th call ends the close, or
  // the first under EffectSkip.
  r.PRM1 = kCloseFrames;
  const bool underRing = MenuStack.depth >= 0 && MenuStack.stack[MenuStack.depth] == kCommandRingMenu;
  if (underRing || MenuStack.hotKeyTarget == MenuStack.current) {
    SetMenuCapture(0);
    SetPartySpritesVisible(-1, 1);
    SetMonsterVisible(-1, 1);
    SetDisplayMode(0);
  }
  FreeItemPortraits();
  MenuStack.closing = kItemMenu;
  // Inside the hot-key frame the scene comes back at once.
  if (MenuStack.hotKeyTarget == kItemMenu)
    SetScreenTint(100, 100, 100);
  else
    UndimMenuBackground(16);
}

void UpdateItemMenu() {
  // While a different menu is closing, this one stands still.
  if (MenuStack.closing != -1 && MenuStack.closing != kItemMenu) return;
  MenuWindowRecord& r = Record();
  if (r.open) {
    switch (r.STATE) {
      case kItemCommands: UpdateItemList(); break;
      case kItemList: case kItemResult: UpdateItemSelect(); break;
      case kItemChooseMember: case kItemUseRunning: UpdateItemUse(); break;
      case kItemPrompt: DrawDungeonPrompt(); break;
      default: break;
    }
    return;
  }
  if (r.STATE != kItemClosing) return;
  if (r.PRM1 > 0) r.PRM1 = static_cast<uint8_t>(r.PRM1 - 1);
  if (r.PRM1 > 0 && !EffectSkip()) return;
  ResetRecord();
  MenuStack.closing = -1;
  ToggleLifeBars();
  SetDisplayMode(0);
  FreeImage(&r.sheet);
  FreeItemPortraits();
  FreeBuffer16(&fg_buf[0]);
  FreeBuffer16(&fg_buf[1]);
  SetScreenTint(100, 100, 100);
  // A ring that took the input back has its own page already.
  if (MenuStack.current == -1 || MenuStack.current == kHotKeyFrameMenu) SetMouseRegionPage(0);
  if (MenuStack.current == kHotKeyFrameMenu && MenuStack.hotKeyTarget == kItemMenu) OpenHotKeyMenu(-1);
  RestoreScreenTintBase();
}

void UpdateItemList() {
  MenuWindowRecord& r = Record();
  if (r.shown || GetMenuCaptureState() == 1) return;
  if (MenuStack.opening == -1) {
    r.shown = 1;
    r.PRM3 = kOpenShown;
    AllDrawn(1);
    return;
  }
  // True once per opening: PRM3 runs 0, 64, 128 and on, so only the second call finds it above 24
  // with the step before at or below 24.
  if (r.PRM3 > 24 && r.PRM3 - kOpenStep <= 24) SetDisplayMode(1);
  r.PRM3 = static_cast<int16_t>(r.PRM3 + kOpenStep);
  // The ninth call brings PRM3 to 576, the first value above 512, and completes the opening.
  if (r.PRM3 <= kOpenDone && !EffectSkip()) return;
  // Under EffectSkip the first call completes the opening, before the check above could switch the
  // mode.
  if (EffectSkip()) SetDisplayMode(1);
  r.shown = 1;
  r.PRM3 = kOpenShown;
  MenuStack.opening = -1;
  SetScreenTint(100, 100, 100);
  AllDrawn(1);
}

void UpdateItemSelect() {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = ItemMenuState;
  if (!r.shown) {
    DrawItemCommands(1);
    DrawItemList(1);
    // The clamp stands before the description because DrawItemInfo reads the stack at PRM1 + 2 *
    // PRM4, which may have gone from the bag.
    ClampListCursor();
    DrawItemInfo(1);
    r.shown = 1;
    s.lastDrawnCursor = r.PRM1;
    r.PRM5 = 0;
  } else if (r.PRM1 != s.lastDrawnCursor) {
    // PRM5 at 1 has DrawItemInfo repaint the text and leave the frame, which is enough for a
    // cursor move.
    r.PRM5 = 1;
    DrawItemInfo(1);
    r.PRM5 = 0;
    s.lastDrawnCursor = r.PRM1;
  }
  if (r.STATE == kItemResult) EndItemResult(0);
}

void UpdateItemMenuInput(const InputRecord& held, const InputRecord& pressed) {
  if (MenuStack.opening == kItemMenu) return;
  const MenuWindowRecord& r = Record();
  if (!r.open) return;
  switch (r.STATE) {
    case kItemCommands: CommandInput(held, pressed); break;
    case kItemList: ListInput(held, pressed); break;
    case kItemChooseMember: case kItemUseRunning: case kItemResult: ItemUseInput(held, pressed); break;
    case kItemPrompt: PromptInput(held, pressed); break;
    default: break;
  }
}

void DrawItemCommands(int compose) {
  ClearLayers(kBarX, kBarY, kBarW, kBarH);
  DrawFramedBox(fg_buf[0], fg_buf[1], kBarX, kBarY, kCaptureWidth, kCaptureHeight, kBarW, kBarH, 128);
  Text(48, 32, "　사용한다　　버린다　　정돈　");
  Compose(compose, kBarX, kBarY, kBarW, kBarH);
}

void DrawGoldWindow(int compose) {
  ClearLayers(kGoldX, kGoldY, kGoldW, kGoldH);
  DrawFramedBox(fg_buf[0], fg_buf[1], kGoldX, kGoldY, kCaptureWidth, kCaptureHeight, kGoldW, kGoldH, 128);
  if (fg_buf[0]) {
    SetNumberStyle(12, 8, 0, 0);
    // Wraps the text layer as an image so that DrawNumber can write into it.
    ImageRecord layer = {kCaptureWidth, kCaptureHeight, reinterpret_cast<uint8_t*>(fg_buf[0]), nullptr};
    DrawNumber(&layer, 472, 32, static_cast<int>(std::min<uint32_t>(GetMoney(), kMoneyMax)), 1);
  }
  Compose(compose, kGoldX, kGoldY, kGoldW, kGoldH);
}

void DrawItemList(int compose) {
  MenuWindowRecord& r = Record();
  ItemMenuStateRecord& s = ItemMenuState;
  // The sort pass counts as dim as well, because it ends in the command state, where the list is
  // dimmed.
  const bool dim = r.STATE == kItemCommands || (r.STATE == kItemList && s.command == kSortCommand);
  const int tone = dim ? 80 : 128;
  const uint16_t black = MakeColor(0, 0, 0);
  if (dim)
    SetColours(0, MakeColor(80, 80, 80), MakeColor(64, 64, 64), black, black);
  else
    BrightColours();
  SetNumberStyle(10, 3, 0, dim ? 1 : 0);
  if (fg_buf[0]) FillRectMem(fg_buf[0], kListX, kListY, kCaptureWidth, kCaptureHeight, kListW, kListH, MenuKeyColour());
  DrawFramedBox(fg_buf[0], fg_buf[1], kListX, kListY, kCaptureWidth, kCaptureHeight, kListW, kListH, tone);
  const int stacks = Stacks();
  // ItemListIds serves as scratch for an exchange sort by ascending id, and each swap is repeated
  // on the bag's stacks so that both stay in step. Ids 7, 3, 5 become 3, 7, 5 and then 3, 5, 7. A
  // zero id is left where it is. The page loop below overwrites the scratch with the visible ids.
  if (r.STATE == kItemList && s.command == kSortCommand && r.PRM5 == 0) {
    const int n = std::min(stacks, kItemListSize);
    for (int i = 0; i < n; ++i) ItemListIds[i] = static_cast<uint16_t>(ItemBag[0].stacks[i].id);
    for (int i = 0; i < n; ++i) {
      if (ItemListIds[i] == 0) continue;
      for (int j = i + 1; j < n; ++j)
        if (ItemListIds[j] != 0 && ItemListIds[j] < ItemListIds[i]) {
          std::swap(ItemListIds[i], ItemListIds[j]);
          SwapBagStacks(i, j);
        }
    }
    r.shown = 0;
    r.STATE = kItemCommands;
    r.PRM1 = 0;
  }
  s.lastIndex = stacks - 1;
  // An empty bag gives -1, which skips the drawing loop and lets the clearing after it blank the
  // whole array.
  const int last = std::min(s.lastIndex - 2 * r.PRM4, kItemPageCells - 1);
  uint16_t palette[256];
  const ImageRecord& marks = ItemMarkPicture;
  if (marks.palette) MakeTonedPalette(palette, marks.palette, tone, tone, tone);
  ImageRecord layer = {kCaptureWidth, kCaptureHeight, reinterpret_cast<uint8_t*>(fg_buf[0]), nullptr};
  for (int c = 0; c <= last; ++c) {
    const int stack = c + 2 * r.PRM4;
    ItemRecord item = {};
    const int id = GetBagItemData(0, stack, &item);
    ItemListIds[c] = static_cast<uint16_t>(id);
    if (id == 0 || !fg_buf[0]) continue;
    const int x = CellX(c), y = CellY(c);
    // Type t uses the t-th 20-pixel square of the mark strip: type 3 starts at x 40 and needs a
    // picture at least 60 wide.
    const int mark = static_cast<int>(item.type) - 1;
    if (item.type >= 1 && marks.pixels && marks.palette && kMarkSize * (mark + 1) <= marks.width &&
        marks.height >= kMarkSize)
      BlitIndexed(fg_buf[0], x - kMarkSize, y, kCaptureWidth, kCaptureHeight, kMarkSize, kMarkSize, marks.pixels,
                  kMarkSize * mark, 0, marks.width, palette, 0, nullptr);
    // One byte longer than the name buffer, because CopyFieldText adds a terminator.
    char name[kItemNameBufferSize + 1];
    const int forged = FindForgedItem(id);
    if (forged >= 0) {
      char buffer[kItemNameBufferSize] = {};
      FormatForgedItemName(buffer, forged);
      CopyFieldText(buffer, sizeof buffer, name);
    } else {
      CopyFieldText(item.name, sizeof item.name, name);
    }
    Text(x, y, name);
    Text(x + 176, y, "×");
    DrawNumber(&layer, x + 200, y, GetBagStackCount(0, stack), 2);
  }
  // Cells past the page's last entry hold no item.
  for (int c = std::max(last + 1, 0); c < kItemListSize; ++c) ItemListIds[c] = 0;
  BrightColours();
  Compose(compose, kListX, kListY, kListW, kListH);
}

// With PRM5 at 0 the box and frame are redrawn, with another value just the text area. STATE picks
// the text: the description of the item under the cursor in the list, the outcome in kItemResult,
// and nothing otherwise.
void DrawItemInfo(int compose) {
  const MenuWindowRecord& r = Record();
  const bool dim = r.STATE == kItemCommands;
  const uint16_t black = MakeColor(0, 0, 0);
  if (dim)
    SetColours(0, MakeColor(80, 80, 80), MakeColor(64, 64, 64), black, black);
  else
    BrightColours();
  if (r.PRM5 == 0) {
    ClearLayers(kInfoX, kInfoY, kInfoW, kInfoH);
    DrawFramedBox(fg_buf[0], fg_buf[1], kInfoX, kInfoY, kCaptureWidth, kCaptureHeight, kInfoW, kInfoH, dim ? 80 : 128);
  } else if (fg_buf[0]) {
    FillRectMem(fg_buf[0], 48, 376, kCaptureWidth, kCaptureHeight, 544, 72, MenuKeyColour());
  }
  if (r.STATE == kItemList) {
    ItemRecord item = {};
    if (GetBagItemData(0, r.PRM1 + 2 * r.PRM4, &item) != 0) InfoLines(item.description, sizeof item.description);
  } else if (r.STATE == kItemResult) {
    char text[256];
    FormatItemResult(text, sizeof text);
    InfoLines(text, std::strlen(text));
  }
  BrightColours();
  Compose(compose, kInfoX, kInfoY, kInfoW, kInfoH);
}

// STATE is already kItemPrompt when the list calls this, so DrawItemInfo leaves the box empty for
// DrawDungeonPrompt to write the question in. PRM5 is 0 during the call to get the whole frame.
void DrawItemPromptWindow() {
  const int saved = Record().PRM5;
  Record().PRM5 = 0;
  DrawItemInfo(1);
  Record().PRM5 = static_cast<int16_t>(saved);
}

// Runs on each update in the prompt state and writes on the text layer alone. DrawItemMenu copies
// that layer to the surface, so nothing is composed here.
void DrawDungeonPrompt() {
  if (!fg_buf[0]) return;
  FillRectMem(fg_buf[0], 48, 376, kCaptureWidth, kCaptureHeight, 544, 44, MenuKeyColour());
  const int id = ItemListIds[std::clamp(ItemMenuState.chosenCell, 0, kItemPageCells - 1)];
  Text(48, 376, id == kMerchantBell ? "상인을　부르겠습니까？" : "지상으로　돌아가겠습니까？");
  Text(48, 398, "　예　아니오");
}

void DrawItemCommandCursor(uint16_t* pixels, int pitch, int height, int command) {
  static constexpr int kX[3] = {56, 160, 256};
  DrawMenuCursorBar(pixels, kX[std::clamp(command, 0, 2)], 32, pitch, height, 96, 20);
}

// The bar starts 20 pixels left of the cell and 2 above it, so it covers the type mark too. Cell 3
// gives (328, 104).
void DrawItemListCursor(uint16_t* pixels, int pitch, int height, int cell) {
  DrawMenuCursorBar(pixels, 52 + 276 * (cell % 2), 82 + 22 * (cell / 2), pitch, height, 256, 24);
}

// Member slots stand 64 pixels apart: slot 2 is marked at x 236.
void DrawItemTargetCursor(Surface* surface, int slot) { DrawBlinkMarker(surface, 108 + 64 * slot, 440); }

void DrawItemPromptCursor(uint16_t* pixels, int pitch, int height, int choice) {
  DrawMenuCursorBar(pixels, 46 + 64 * choice, 398, pitch, height, 66, 20);
}

void DrawItemMenu(Surface* surface) {
  if (MenuStack.closing != -1 && MenuStack.closing != kItemMenu) return;
  const MenuWindowRecord& r = Record();
  if (!r.open) return;
  const ItemMenuStateRecord& s = ItemMenuState;
  const int state = static_cast<int>(r.STATE);
  // The portraits and the target marker take the surface itself, so both are drawn outside the
  // lock: portraits before it, under the text, and the marker after it, on top.
  if (state == kItemChooseMember || state == kItemUseRunning || (state == kItemPrompt && s.portraits))
    DrawItemPortraits(surface);
  SurfaceDesc desc = {};
  if (!surface || LockSurface(surface, &desc) != 0) return;
  // lPitch counts bytes; halved, it is the row length in 16-bit pixels that the blits work with.
  const Canvas c = {static_cast<uint16_t*>(desc.lpSurface), static_cast<int>(desc.lPitch / 2),
                    static_cast<int>(desc.dwHeight)};
  switch (state) {
    case kItemCommands:
      if (r.shown) DrawItemCommandCursor(c.pixels, c.pitch, c.height, r.PRM1);
      break;
    case kItemList: case kItemResult:
      if (!r.shown)
        Blit16Keyed(c.pixels, 32, 16, c.pitch, c.height, 576, 448, FrozenBackground, 32, 16, kCaptureWidth,
                    kBlitOpaque);
      DrawItemCommandCursor(c.pixels, c.pitch, c.height, s.command);
      DrawItemListCursor(c.pixels, c.pitch, c.height, r.PRM1);
      Arrows(c);
      break;
    case kItemChooseMember: case kItemUseRunning:
      TextLayerView(c);
      DrawItemCommandCursor(c.pixels, c.pitch, c.height, s.command);
      // PRM1 no longer holds the list cell in these states, so the bar stands on the saved one.
      DrawItemListCursor(c.pixels, c.pitch, c.height, s.chosenCell);
      Arrows(c);
      break;
    case kItemPrompt:
      TextLayerView(c);
      DrawItemCommandCursor(c.pixels, c.pitch, c.height, s.command);
      DrawItemListCursor(c.pixels, c.pitch, c.height, s.chosenCell);
      Arrows(c);
      DrawItemPromptCursor(c.pixels, c.pitch, c.height, r.PRM1);
      break;
    default:
      break;
  }
  UnlockSurface(surface);
  if (state == kItemChooseMember || state == kItemUseRunning) {
    // PRM1 follows the choice while it is being made; once the use runs, the marker stays on the
    // saved member.
    const int slot = state == kItemChooseMember ? r.PRM1 : s.chosenMember;
    DrawItemTargetCursor(surface, slot);
  }
}

}  // namespace kt
