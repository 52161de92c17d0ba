#include "menus/equip_page.h"

#include <algorithm>
#include <cstring>

#include "battle/tactical_frame.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/blit_scaled.h"
#include "engine/digit_font.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/text.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/items.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/magic_data.h"
#include "menus/item_menu.h"
#include "menus/menu_window.h"
#include "menus/panel_draw.h"
#include "menus/status_page.h"
#include "menus/tab_set.h"

namespace kt {

int32_t EquipCandidates[kEquipRows] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

constexpr int kSlideStep = 48, kSlideEnd = 640;
constexpr int kCurseItem = 177, kKindCurseItem = 185;
constexpr int kCandidateCapacity = kBagStacks + kSpellLearnCount;

// The three windows, each in a pair of its own size.
struct EquipWindow {
  int x, y, w, h;
  uint16_t* text;
  uint16_t* panel;
};
EquipWindow Slots = {40, 196, 352, 120, nullptr, nullptr};
EquipWindow List = {392, 196, 208, 260, nullptr, nullptr};
EquipWindow Description = {40, 324, 352, 132, nullptr, nullptr};
EquipWindow* const kWindows[3] = {&Slots, &List, &Description};

MenuWindowRecord& Record() { return MenuWindow[kEquipPageMenu]; }
bool EffectSkip() { return SettingsBlock.EffectSkip == 1; }
bool Pressed(const InputRecord& r, int field) { return r.field[field] != 0; }
int Slot() { return std::clamp<int>(Record().PRM3, 0, 3); }
int Row() { return std::clamp<int>(Record().PRM4, 0, kEquipRows - 1); }
int Count() { return Record().PRM1; }
int MaxScroll() { return std::max(Count() - kEquipRows, 0); }

void Allocate() {
  for (EquipWindow* w : kWindows) {
    AllocBuffer16(&w->text, w->w, w->h, MenuKeyColour());
    AllocBuffer16(&w->panel, w->w, w->h, MenuKeyColour());
  }
}
void Free() {
  for (EquipWindow* w : kWindows) {
    FreeBuffer16(&w->text);
    FreeBuffer16(&w->panel);
  }
}
void Clear(const EquipWindow& w, int x, int y, int width, int height) {
  if (w.text) FillRectMem(w.text, x, y, w.w, w.h, width, height, MenuKeyColour());
}
void Frame(const EquipWindow& w) { DrawFramedBox(w.text, w.panel, 0, 0, w.w, w.h, w.w, w.h, 128); }
void Compose(const EquipWindow& w) { ComposeWindowBuffers(w.text, w.panel, w.w, w.h, w.x, w.y); }
void Draw(const LockedSurface& s, const EquipWindow& w, int x, int y) {
  DrawWindowBuffers(s.pixels, s.pitch, s.height, w.text, w.panel, w.w, w.h, x, y);
}

void RestoreBelow(int y) {
  if (MenuCapture.copy)
    std::memcpy(FrozenBackground + y * kCaptureWidth, MenuCapture.copy + y * kCaptureWidth,
                sizeof(uint16_t) * kCaptureWidth * (kCaptureHeight - y));
}

int WornType(int id) {
  const ItemRecord* item = FindTableItem(id);
  return item ? static_cast<int>(item->type) : 0;
}

// A list value's name and mark source x (-1 none).
void CandidateName(int slot, int value, char* out, int* markX) {
  *markX = -1;
  out[0] = '\0';
  if (slot == kTalismanSlot) {
    GetMagicName(value - 1, out);
    *markX = 40;
    return;
  }
  const ItemRecord* item = FindTableItem(value);
  if (!item) return;
  if (item->type >= 1) *markX = (static_cast<int>(item->type) - 1) * 20;
  const int forged = FindForgedItem(value);
  char buffer[kItemNameBufferSize] = {};
  if (forged >= 0) {
    FormatForgedItemName(buffer, forged);
    CopyFieldText(buffer, sizeof buffer, out);
  } else {
    CopyFieldText(item->name, sizeof item->name, out);
  }
}

void Mark(const EquipWindow& w, int x, int y, int markX) {
  if (markX >= 0) PutSheetCell(w.text, w.w, w.h, ItemMarkPicture, x, y, markX, 0, 20, 20);
}

// The first stack of an item in bag 0, -1 none.
int FirstStack(int id) {
  for (int i = 0; i < GetBagSize(0); ++i)
    if (ItemBag[0].stacks[i].id == id) return i;
  return -1;
}

// Whether bag 0 can take the old item back once the new one has left it.
bool BagTakesBack(int oldId, int newId) {
  int used = GetBagSize(0);
  const int newStack = newId > 0 ? FirstStack(newId) : -1;
  const bool newStackGoes = newStack >= 0 && GetBagStackCount(0, newStack) <= 1;
  if (newStackGoes) --used;
  const int oldStack = FirstStack(oldId);
  if (oldStack >= 0 && !(oldStack == newStack && newStackGoes)) {
    const int count = GetBagStackCount(0, oldStack) - (oldStack == newStack ? 1 : 0);
    return count < kStackMax;
  }
  return used < kBagStacks;
}

void RedrawAll() {
  DrawEquipSlots(1);
  DrawEquipList(1);
  DrawItemDescription(1);
}

void PartialRedraw() {
  Record().PRM5 = 1;
  DrawEquipSlots(1);
  DrawItemDescription(1);
  Record().PRM5 = 0;
}

void SlotInput(const InputRecord& held, const InputRecord& pressed) {
  MenuWindowRecord& r = Record();
  const int h = GetMenuHotZone(-1);
  if (h >= 0 && h <= 3) {
    if (h != r.PRM3) PlaySe("147");
    r.PRM3 = static_cast<int16_t>(h);
  }
  if (Pressed(pressed, kInputUp) && r.PRM3 > 0) --r.PRM3;
  if (Pressed(pressed, kInputDown) && r.PRM3 < 3) ++r.PRM3;
  const bool click = GetMenuMouseButton(3) != 0 && h == r.PRM3;
  if (Pressed(pressed, InputButton(1)) || click) {
    r.STATE = 1;
    r.PRM2 = 0;
    r.PRM4 = 0;
    DrawEquipList(1);
    DrawItemDescription(1);
    DrawEquipSlots(1);
    PlaySe("148");
  }
  UpdateTabMenuInput(held, pressed);
}

void Scroll(int delta) {
  MenuWindowRecord& r = Record();
  r.PRM2 = static_cast<int16_t>(std::clamp(r.PRM2 + delta, 0, MaxScroll()));
}

void CandidateInput(const InputRecord& held, const InputRecord& pressed) {
  MenuWindowRecord& r = Record();
  const int h = GetMenuHotZone(-1);
  const int lastRow = std::min(Count() - 1, kEquipRows - 1);
  bool moved = false, byKey = false, scrolled = false;
  if (h >= 4 && h <= 15) {
    const int row = std::max(0, std::min(h - 4, lastRow));
    if (row != r.PRM4) {
      r.PRM4 = static_cast<int16_t>(row);
      PlaySe("147");
      moved = true;
    }
  }
  if (held.field[kInputUp]) {
    const int before = r.PRM2, row = r.PRM4;
    if (r.PRM4 > 0)
      --r.PRM4;
    else if (Count() > kEquipRows)
      Scroll(-1);
    if (r.PRM4 != row || r.PRM2 != before) {
      PlaySe("147");
      moved = byKey = true;
      scrolled = scrolled || r.PRM2 != before;
    }
  }
  if (held.field[kInputDown]) {
    const int before = r.PRM2, row = r.PRM4;
    if (r.PRM4 < lastRow)
      ++r.PRM4;
    else if (Count() > kEquipRows)
      Scroll(1);
    if (r.PRM4 != row || r.PRM2 != before) {
      PlaySe("147");
      moved = byKey = true;
      scrolled = scrolled || r.PRM2 != before;
    }
  }
  if (byKey) MoveCursorToRegion(kEquipPageRegions, 4 + Row());
  if (scrolled) DrawEquipList(1);
  if (moved) PartialRedraw();
  if (GetMenuMouseButton(1) && (h == 16 || h == 17) && Count() > kEquipRows) {
    const int before = r.PRM2;
    Scroll(h == 16 ? -1 : 1);
    if (r.PRM2 != before) {
      RedrawAll();
      PlaySe("147");
    }
  }
  const bool click = GetMenuMouseButton(3) != 0 && h == 4 + Row();
  if (Pressed(pressed, InputButton(1)) || click) {
    const int value = EquipCandidates[Row()];
    const int c = TabMemberCharacter();
    if (value < 0 || c < 0) return;
    if (!EquipFromPage(c, Slot(), value)) {
      PlaySe("149");
      return;
    }
    r.STATE = 0;
    RedrawAll();
    DrawStatusPage(1);
    DrawStatsPage(0);
    DrawClassWindow(0);
    PlaySe("148");
    return;
  }
  if (Pressed(pressed, InputButton(2)) || GetMenuMouseButton(2)) {
    r.STATE = 0;
    RedrawAll();
    PlaySe("149");
  }
}

}  // namespace

void FreeEquipWindows() { Free(); }

const uint16_t* EquipWindowText(int window) { return window >= 0 && window < 3 ? kWindows[window]->text : nullptr; }

int CollectEquipCandidates(int c, int slot, int32_t* values, int32_t* stacks, int capacity) {
  int n = 0;
  if (c < 0 || c >= kPlayableCount) return 0;
  if (slot == kTalismanSlot) {
    const int spells = std::min(GetMagicCount(), kSpellLearnCount);
    for (int i = 0; i < spells && n < capacity; ++i)
      if (MagicLearnTable[c][i].flags & kLearned) {
        if (stacks) stacks[n] = -1;
        values[n++] = i + 1;
      }
    return n;
  }
  static constexpr uint32_t kLow[3] = {6, 19, 21}, kHigh[3] = {18, 20, 21};
  if (slot < 0 || slot > 2) return 0;
  for (int s = 0; s < GetBagSize(0) && n < capacity; ++s) {
    const ItemRecord* item = FindTableItem(ItemBag[0].stacks[s].id);
    if (!item || item->type < kLow[slot] || item->type > kHigh[slot] || !(item->equipMask & (1u << c))) continue;
    if (stacks) stacks[n] = s;
    values[n++] = ItemBag[0].stacks[s].id;
  }
  return n;
}

void RefreshCurseStatus(int c) {
  if (c < 0 || c >= kPlayableCount) return;
  const CharacterRecord& rec = CharacterTable[c];
  int cursed = 0;
  for (int k = 0; k < 3; ++k) {
    const int id = rec.equipment[k];
    if (id == kCurseItem || (id == kKindCurseItem && rec.specialWeapon == 0)) cursed = 1;
  }
  SetStatus(kWhoCharacter, c, 9998, cursed, 0);
}

int EquipFromPage(int c, int slot, int value) {
  if (c < 0 || c >= kPlayableCount || slot < 0 || slot > 3) return 0;
  CharacterRecord& rec = CharacterTable[c];
  if (slot == kTalismanSlot) {
    rec.equipment[slot] = static_cast<int16_t>(value > 0 ? value : -1);
    RefreshCurseStatus(c);
    return 1;
  }
  const int oldId = rec.equipment[slot];
  const bool oldIsItem = FindTableItem(oldId) != nullptr;
  if (value > 0 && FirstStack(value) < 0) return 0;
  if (oldIsItem && !BagTakesBack(oldId, value)) return 0;
  const int oldType = WornType(oldId);
  rec.equipment[slot] = static_cast<int16_t>(value > 0 ? value : -1);
  RefreshCurseStatus(c);
  if (value > 0) RemoveItem(0, value, 1, 0);
  if (oldIsItem) AddItem(0, oldId, 1, 0);
  if (slot == kWeaponSlot && WornType(value) != oldType && rec.fieldSlot >= 0 && rec.fieldSlot < 3)
    LoadMemberAnimeData(rec.fieldSlot, c);
  return 1;
}

void ToggleEquipPage() {
  MenuWindowRecord& r = Record();
  if (!r.open) {
    r.open = 1;
    MenuStack.opening = kEquipPageMenu;
    r.shown = 0;
    r.STATE = 0;
    r.PRM1 = 0;
    r.PRM2 = r.PRM3 = r.PRM4 = r.PRM5 = 0;
    SetMenuPageHotspots(kEquipPageMenu);
    SetMouseRegionPage(kEquipPageRegions);
    RemoveMenuFromStack(MenuStack.depth >= 0 ? MenuStack.stack[MenuStack.depth] : -1);
    return;
  }
  r.open = 0;
  if (TabSetState == 2) {
    RestoreBelow(0);
    DrawStatusPage(0);
    TakeCharacterSnapshot();
  } else {
    RestoreBelow(196);
  }
  SetBackBufferMode(2);
  MenuStack.closing = kEquipPageMenu;
  r.PRM4 = kSlideEnd;
}

void UpdateEquipPage() {
  if (MenuStack.closing != -1 && MenuStack.closing != kEquipPageMenu) return;
  MenuWindowRecord& r = Record();
  if (r.open && !r.shown) {
    if (r.PRM4 == 0) {
      Allocate();
      for (EquipWindow* w : {&List, &Description}) {
        Clear(*w, 0, 0, w->w, w->h);
        Frame(*w);
      }
      DrawEquipSlots(0);
    }
    r.PRM4 = static_cast<int16_t>(r.PRM4 + kSlideStep);
    if (r.PRM4 <= kSlideEnd && !EffectSkip()) return;
    SetBackBufferMode(1);
    MenuStack.opening = -1;
    r.PRM4 = kSlideEnd;
    r.shown = 1;
    RestoreBelow(196);
    for (EquipWindow* w : kWindows) Compose(*w);
    return;
  }
  if (r.open) {
    RedrawTabPage(kEquipPageMenu);
    return;
  }
  if (!r.shown) return;
  r.PRM4 = static_cast<int16_t>(r.PRM4 - kSlideStep);
  if (r.PRM4 >= 0 && !EffectSkip()) return;
  r.PRM4 = 0;
  r.shown = 0;
  MenuStack.closing = -1;
  Free();
  if (TabSetState == 2) {
    FreeTabSetBuffers();
    TabSetState = 0;
  }
}

void UpdateEquipPageInput(const InputRecord& held, const InputRecord& pressed) {
  const MenuWindowRecord& r = Record();
  if (MenuStack.opening == kEquipPageMenu || !r.open) return;
  SetMouseRegionPage(kEquipPageRegions);
  if (r.STATE == 0)
    SlotInput(held, pressed);
  else
    CandidateInput(held, pressed);
}

void DrawEquipPage(Surface* surface) {
  const MenuWindowRecord& r = Record();
  const bool opening = r.open && !r.shown, closing = !r.open && r.shown;
  if (!r.open && !r.shown) return;
  if (closing && MenuStack.closing != kEquipPageMenu) return;
  const LockedSurface s(surface);
  if (!s.pixels) return;
  const int p = r.PRM4;
  if (opening) {
    Draw(s, Slots, std::min(p, 392) - 352, 196);
    if (p > 143) Draw(s, List, 640 - std::min(p - 144, 248), 196);
    if (p > 235) Draw(s, Description, 40, 480 - std::min(p - 236, 156));
    return;
  }
  if (closing) {
    if (TabSetState == 2) DrawCharacterSnapshot(s.pixels, s.pitch, s.height, 40, p - 616);
    Draw(s, Slots, p - 600, 196);
    Draw(s, List, 1032 - p, 196);
    Draw(s, Description, 40, 964 - p);
    return;
  }
  const ImageRecord& cons = ConsPicture;
  if (cons.pixels && cons.palette && cons.width >= 34 && cons.height >= 276)
    BlitIndexedScaled(s.pixels, 36, 216 + 24 * Slot(), s.pitch, s.height, 24, 16, cons.pixels, 0, 256, 34, 20,
                      cons.width, cons.palette, 0);
  if (r.STATE != 1) return;
  DrawMenuCursorBar(s.pixels, 400, 206 + 20 * Row(), s.pitch, s.height, 192, 20);
  PutSheetCell(s.pixels, s.pitch, s.height, MenuMarkPicture, 472, 448, 384, r.PRM2 == 0 ? 48 : 32, 32, 16);
  PutSheetCell(s.pixels, s.pitch, s.height, MenuMarkPicture, 504, 448, 416, r.PRM2 < Count() - kEquipRows ? 32 : 48, 32,
               16);
}

void DrawEquipSlots(int compose) {
  const MenuWindowRecord& r = Record();
  const EquipWindow& w = Slots;
  if (!w.text || !w.panel) return;
  ClearFontFlags(1, kFontGradient);
  if (r.PRM5 == 0) {
    Clear(w, 0, 0, w.w, w.h);
    Frame(w);
  } else {
    Clear(w, 304, 12, 42, 72);
  }
  const int c = TabMemberCharacter();
  ImageRecord layer = {w.w, w.h, reinterpret_cast<uint8_t*>(w.text), nullptr};
  if (c >= 0 && r.PRM5 == 0) {
    const CharacterRecord& rec = CharacterTable[c];
    for (int k = 0; k < 4; ++k) {
      DrawSlantBar(w.text, w.panel, 22, 24 + 24 * k, w.w, w.h, 132, 8);
      const int value = rec.equipment[k];
      char name[kItemNameBufferSize + 1] = {};
      int markX = -1;
      const bool worn = k == kTalismanSlot ? value >= 1 && value - 1 < GetMagicCount() : FindTableItem(value) != nullptr;
      if (worn) CandidateName(k, value, name, &markX);
      if (worn && markX >= 0) Mark(w, 24, 16 + 22 * k, markX);
      DrawFontText(w.text, 46, 20 + 24 * k, w.w, w.h, 1, "%s", worn ? name : (k == kWeaponSlot ? "맨　손" : "미착용"));
    }
    for (int k = 0; k < 3; ++k) {
      DrawSlantBar(w.text, w.panel, 158, 24 + 24 * k, w.w, w.h, 124, 8);
      PutSheetCell(w.text, w.w, w.h, ConsPicture, 164, 10 + 24 * k, 0, 24 + 24 * k, 32, 24);
    }
    SetNumberStyle(12, 3, 0, 0);
    DrawNumber(&layer, 198, 13, GetAttack(c), 0);
    DrawNumber(&layer, 198, 37, GetDefence(c), 0);
    DrawNumber(&layer, 198, 61, GetMagic(c), 0);
    SetNumberStyle(9, 3, 0, 0);
    const int base[3] = {GetStrength(c), GetDurability(c), GetMagicPower(c)};
    for (int k = 0; k < 3; ++k) {
      DrawNumber(&layer, 232, 21 + 24 * k, 0, -12);
      DrawNumber(&layer, 241, 21 + 24 * k, std::max(0, base[k]), 2);
      DrawNumber(&layer, 267, 21 + 24 * k, 0, -13);
      PutSheetCell(w.text, w.w, w.h, ConsPicture, 286, 17 + 24 * k, 16, 96, 16, 16);
    }
  }
  SetNumberStyle(12, 3, 0, 0);
  if (c >= 0) {
    const int slot = Slot();
    if (r.STATE == 0 || slot == kTalismanSlot) {
      for (int k = 0; k < 3; ++k) DrawNumber(&layer, 312, 13 + 24 * k, 0, -7);
    } else {
      const int value = EquipCandidates[Row()];
      const int trial = value > 0 ? value : -2;
      int args[3] = {-1, -1, -1};
      args[slot] = trial;
      DrawNumber(&layer, 306, 13, GetAttackWith(c, args[0], args[1], args[2]), 0);
      DrawNumber(&layer, 306, 37, GetDefenceWith(c, args[0], args[1], args[2]), 0);
      DrawNumber(&layer, 306, 61, GetMagicWith(c, args[0], args[1], args[2]), 0);
    }
  }
  if (compose & 1) Compose(w);
}

void DrawEquipList(int compose) {
  MenuWindowRecord& r = Record();
  const EquipWindow& w = List;
  for (int32_t& v : EquipCandidates) v = -1;
  if (!w.text || !w.panel) return;
  ClearFontFlags(2, kFontGradient);
  Clear(w, 0, 0, w.w, w.h);
  Frame(w);
  if (r.STATE == 1) {
    static int32_t values[kCandidateCapacity];
    const int slot = Slot();
    const int n = CollectEquipCandidates(TabMemberCharacter(), slot, values, nullptr, kCandidateCapacity);
    const int count = n + 1;
    r.PRM2 = static_cast<int16_t>(std::clamp<int>(r.PRM2, 0, std::max(count - kEquipRows, 0)));
    for (int e = r.PRM2; e < count && e - r.PRM2 < kEquipRows; ++e) {
      const int row = e - r.PRM2;
      if (e == n) {
        DrawFontText(w.text, 32, 12 + 20 * row, w.w, w.h, 2, "%s", slot == kWeaponSlot ? "맨　손" : "미착용");
        EquipCandidates[row] = 0;
        continue;
      }
      char name[kItemNameBufferSize + 1] = {};
      int markX = -1;
      CandidateName(slot, values[e], name, &markX);
      Mark(w, 12, 10 + 20 * row, markX);
      DrawFontText(w.text, 32, 12 + 20 * row, w.w, w.h, 2, "%s", name);
      EquipCandidates[row] = values[e];
    }
    r.PRM1 = static_cast<uint8_t>(std::min(count, 255));
  }
  if (compose & 1) Compose(w);
}

void DrawItemDescription(int compose) {
  const MenuWindowRecord& r = Record();
  const EquipWindow& w = Description;
  if (!w.text || !w.panel) return;
  if (r.PRM5 == 0) {
    Clear(w, 0, 0, w.w, w.h);
    Frame(w);
  } else {
    Clear(w, 8, 8, 336, 118);
  }
  const int value = EquipCandidates[Row()];
  if (r.STATE == 1 && Slot() != kTalismanSlot && value > 0) {
    ItemRecord item = {};
    if (FindTableItem(value)) {
      GetItemData(value, &item);
      char text[sizeof item.description + 1];
      CopyFieldText(item.description, sizeof item.description, text);
      DrawWrappedText(w.text, 0, 0, w.w, w.h, 19, 2, text);
    }
  }
  if (compose & 1) Compose(w);
}

void ShowEmptyEquipWindows() {
  for (EquipWindow* w : kWindows) {
    Clear(*w, 0, 0, w->w, w->h);
    Frame(*w);
    Compose(*w);
  }
  ComposeMenuWindow(fg_buf[2], fg_buf[3], kSnapshotX, kSnapshotY, kSnapshotW, kSnapshotH);
}

}  // namespace kt
