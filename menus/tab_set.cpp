/*
 * Holds what the four character pages share: the current member, the tab strip and its input, the
 * character window at the top, and helpers for drawing into 16-bit layers. UpdateTabMenuInput
 * turns keys and clicks into a change of page, a closing of the whole set or a change of member.
 * The member is kept in the status menu's PRM1, and that record's STATE takes RedrawTabPage from
 * an empty page to the filled one. The character window is drawn into fg_buf[2] and fg_buf[3],
 * which AllocTabSetBuffers must have provided.
 */
#include "menus/tab_set.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/blit_surface.h"
#include "engine/digit_font.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/text.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/items.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/magic_data.h"
#include "menus/cast_menus.h"
#include "menus/equip_page.h"
#include "menus/item_menu.h"
#include "menus/menu_window.h"
#include "menus/panel_draw.h"
#include "menus/spell_pages.h"
#include "menus/status_page.h"

namespace kt {

// 0 while the set is closed, 1 once the status page has begun to open, 2 when the whole set is to
// close. The status or list page that finishes closing under 2 frees the shared buffers and puts
// it back to 0.
int32_t TabSetState = 0;
// Position in kPages, or 4 after the close tab; UpdateTabMenuInput brings a value outside 0 to 3
// back to the current page's tab.
int32_t TabIndex = 0;
// Copies of the character window's two layers, from which it is drawn while a list page closes the
// set.
uint16_t* TabSnapshotText = nullptr;
uint16_t* TabSnapshotPanel = nullptr;

// Indexed by the field constants, so the order matters: DrawStatusPage adds the equipment slot, 0
// to 3, to kWeaponField and needs those four entries in a row.
const StatusField StatusFieldLayout[kStatusFieldCount] = {
    {1, 284, 49, 2, 2},   {0, 496, 50, 2, 10},  {0, 276, 132, 2, 16}, {0, 276, 156, 2, 16}, {0, 460, 132, 2, 16},
    {0, 460, 156, 2, 16}, {1, 96, 212, 0, 3},   {1, 96, 240, 0, 3},   {1, 96, 268, 0, 3},   {1, 192, 212, 0, 3},
    {1, 192, 240, 0, 3},  {1, 192, 268, 0, 3},  {0, 320, 212, 1, 16}, {1, 310, 240, 0, 8},  {1, 310, 268, 0, 8},
};

namespace {

// The order is that of the tabs on the screen and of the mouse regions counted from
// kFirstTabRegion.
constexpr int kPages[4] = {kStatusMenu, kEquipPageMenu, kSpellPageMenu, kTechPageMenu};
constexpr int kLayerW = kCaptureWidth, kLayerH = kCaptureHeight;

bool Pressed(const InputRecord& r, int field) { return r.field[field] != 0; }

ImageRecord LayerImage(uint16_t* pixels) {
  return {kLayerW, kLayerH, reinterpret_cast<uint8_t*>(pixels), nullptr};
}

// The tab of a page menu, -1 for another menu.
int TabOf(int menu) {
  for (int i = 0; i < 4; ++i)
    if (kPages[i] == menu) return i;
  return -1;
}

// The nearest used roster slot from the slot in a direction, wrapping; the slot itself when none.
int NearestMember(int slot, int step) {
  for (int k = 1; k <= 7; ++k) {
    // The remainder of a negative number is negative or zero in C++, hence the added kRosterSlots:
    // with eight slots, one step back from 0 gives -1 and then 7.
    const int s = ((slot + step * k) % kRosterSlots + kRosterSlots) % kRosterSlots;
    if (Roster[s].used) return s;
  }
  return slot;
}

// Only marks the change; RedrawTabPage does the drawing. The party menu's cursor moves along
// because the list pages read the member from there: slot 5 becomes column 1, row 2. With no other
// member, the same slot is drawn again.
void ChangeMember(int step) {
  MenuWindowRecord& status = MenuWindow[kStatusMenu];
  const int slot = NearestMember(status.PRM1 % kRosterSlots, step);
  status.STATE = 1;
  status.PRM1 = static_cast<uint8_t>(slot);
  status.PRM3 = 0;
  MenuWindow[kPartyMenu].PRM3 = static_cast<int16_t>(slot % 2);
  MenuWindow[kPartyMenu].PRM4 = static_cast<int16_t>(slot / 2);
}

}  // namespace

const ItemRecord* FindTableItem(int id) {
  return id > 0 && static_cast<uint32_t>(id) < ItemCount ? GetItemRecord(id) : nullptr;
}

// The talisman slot holds a magic number counted from 1, the other slots an item id. CopyFieldText
// is not told the size of out, so out needs room for a full name; DrawStatusPage passes
// kItemNameBufferSize + 1 bytes.
void FormatEquipmentName(int slot, const CharacterRecord& c, char* out, size_t size) {
  const int value = c.equipment[slot];
  const char* none = slot == kWeaponSlot ? "맨　손" : "미착용";
  if (slot == kTalismanSlot) {
    char name[32] = {};
    if (value >= 1 && value - 1 < GetMagicCount()) GetMagicName(value - 1, name);
    std::snprintf(out, size, "%s", name[0] ? name : none);
    return;
  }
  const ItemRecord* item = FindTableItem(value);
  if (!item) {
    if (value > 0) ErrorPrint("equipment %d of character is not in the item table\n", value);
    std::snprintf(out, size, "%s", none);
    return;
  }
  char buffer[kItemNameBufferSize] = {};
  const int forged = FindForgedItem(value);
  if (forged >= 0) {
    FormatForgedItemName(buffer, forged);
    CopyFieldText(buffer, sizeof buffer, out);
  } else {
    CopyFieldText(item->name, sizeof item->name, out);
  }
}

namespace {

// The bars are cut from the sheet in the life bar menu's record, which is only borrowed here.
// Their width is the value's share of 74 or 75 pixels, rounded down: 50 of 200 HP gives 18.
void Gauges(uint16_t* text, int c) {
  const ImageRecord& sheet = MenuWindow[kLifeBarMenu].sheet;
  const StatBlock& st = CharacterTable[c].stats;
  const int maxHp = GetMaxHP(c), maxSp = GetMaxMP(c);
  // An empty maximum draws an empty bar; a value above it fills the bar only.
  const int hpW = maxHp > 0 ? std::clamp(static_cast<int>(st.hp), 0, maxHp) * 74 / maxHp : 0;
  const int spW = maxSp > 0 ? std::clamp(static_cast<int>(st.sp), 0, maxSp) * 75 / maxSp : 0;
  PutSheetCell(text, kLayerW, kLayerH, sheet, 256, 88, 0, 0, 140, 32);
  if (hpW > 0) PutSheetCell(text, kLayerW, kLayerH, sheet, 294, 90, 4, 32, hpW, 17);
  if (spW > 0) PutSheetCell(text, kLayerW, kLayerH, sheet, 314, 107, 4, 72, spW, 10);
  SetNumberStyle(9, 3, 0, 0);
  ImageRecord layer = LayerImage(text);
  DrawNumber(&layer, 400, 92, std::max<int>(0, st.hp), 2);
  DrawNumber(&layer, 427, 92, 0, -10);
  DrawNumber(&layer, 436, 92, std::max(0, maxHp), 2);
  DrawNumber(&layer, 400, 108, std::max<int>(0, st.sp), 2);
  DrawNumber(&layer, 427, 108, 0, -10);
  DrawNumber(&layer, 436, 108, std::max(0, maxSp), 2);
}

void StatusIcons(uint16_t* text, int c) {
  const ImageRecord& marks = MenuMarkPicture;
  if (!marks.palette) return;
  uint16_t dim[256];
  MakeTonedPalette(dim, marks.palette, 72, 72, 72);
  auto at = [](int i, int* x, int* y) {
    *x = i < 5 ? 488 + 16 * i : 488 + 16 * (i - 5);
    *y = i < 5 ? 88 : 104;
  };
  // All nine icons are drawn dark first, then the states that are on go over them in full colour.
  // Five stand in the upper row and four in the lower: icon 4 is at (552, 88), icon 5 at (488,
  // 104).
  for (int i = 0; i < 9; ++i) {
    int x = 0, y = 0;
    at(i, &x, &y);
    PutSheetCell(text, kLayerW, kLayerH, marks, x, y, 64 + 16 * i, 0, 16, 16, dim);
  }
  for (int i = 0; i < 9; ++i) {
    if (!GetStatus(kWhoCharacter, c, 200 + i)) continue;
    int x = 0, y = 0;
    at(i, &x, &y);
    PutSheetCell(text, kLayerW, kLayerH, marks, x, y, 64 + 16 * i, 0, 16, 16);
  }
  // State 9998 lights the same icon as state 203: 488 + 16 * 3 = 536 and 64 + 16 * 3 = 112.
  if (GetStatus(kWhoCharacter, c, 9998)) PutSheetCell(text, kLayerW, kLayerH, marks, 536, 88, 112, 0, 16, 16);
}

void EquipmentMarks(uint16_t* text, const CharacterRecord& c) {
  static constexpr int kX[3] = {244, 244, 428}, kY[3] = {128, 152, 128};
  for (int k = 0; k < 3; ++k) {
    const ItemRecord* item = FindTableItem(c.equipment[k]);
    // Types count from 1 and the cells are 20 wide, so type 3 lies at 40, the cell the talisman
    // below uses.
    if (item && item->type >= 1)
      PutSheetCell(text, kLayerW, kLayerH, ItemMarkPicture, kX[k], kY[k], (static_cast<int>(item->type) - 1) * 20, 0,
                   20, 20);
  }
  const int talisman = c.equipment[kTalismanSlot];
  if (talisman >= 1 && talisman - 1 < GetMagicCount())
    PutSheetCell(text, kLayerW, kLayerH, ItemMarkPicture, 428, 152, 40, 0, 20, 20);
}

// Loads the picture from the pack at each drawing and frees it on both ways out; character 3 reads
// FACE030.BMP. A picture larger than 176x156 is cut to that size.
void Face(uint16_t* text, int c) {
  char name[16];
  std::snprintf(name, sizeof name, "FACE%02d0.BMP", c);
  ImageRecord face = {};
  if (!LoadPackBmp("grpdata.pac", name, &face)) {
    ErrorPrint("face %s is missing\n", name);
    FreeImage(&face);
    return;
  }
  if (face.pixels && face.palette)
    BlitIndexed(text, 48, 28, kLayerW, kLayerH, std::min(176, face.width), std::min(156, face.height), face.pixels, 0,
                0, face.width, face.palette, 0, nullptr);
  FreeImage(&face);
}

}  // namespace

// ------------------------------------------------------------------ shared helpers

bool PutSheetCell(uint16_t* pixels, int pitch, int height, const ImageRecord& sheet, int dx, int dy, int sx, int sy,
                  int w, int h, const uint16_t* palette) {
  // A missing layer or an empty size is passed over quietly, but a cell outside its sheet is
  // reported, as reading it would run past the sheet's edge. Only the source is checked here; the
  // target's size goes on to BlitIndexed.
  if (!pixels || w <= 0 || h <= 0) return false;
  if (!sheet.pixels || !sheet.palette || sx < 0 || sy < 0 || sx + w > sheet.width || sy + h > sheet.height) {
    ErrorPrint("cell (%d, %d, %dx%d) is not in its picture\n", sx, sy, w, h);
    return false;
  }
  BlitIndexed(pixels, dx, dy, pitch, height, w, h, sheet.pixels, sx, sy, sheet.width, palette ? palette : sheet.palette,
              0, nullptr);
  return true;
}

// Puts the captured background back under the window first. Without that, the old text would show
// wherever the new text has the key colour, and the panel would be blended over its former self.
void ComposeWindowBuffers(const uint16_t* text, const uint16_t* panel, int w, int h, int x, int y) {
  if (MenuCapture.copy)
    Blit16Keyed(FrozenBackground, x, y, kLayerW, kLayerH, w, h, MenuCapture.copy, x, y, kLayerW, kBlitOpaque);
  DrawWindowBuffers(FrozenBackground, kLayerW, kLayerH, text, panel, w, h, x, y);
}

// The panel goes first and the text over it. Either layer may be null and is then left out.
void DrawWindowBuffers(uint16_t* pixels, int pitch, int height, const uint16_t* text, const uint16_t* panel, int w,
                       int h, int x, int y) {
  if (!pixels) return;
  const BlitKey key = MenuKeyColour();
  if (panel) Blit16Half(pixels, x, y, pitch, height, w, h, panel, 0, 0, w, key);
  if (text) Blit16Keyed(pixels, x, y, pitch, height, w, h, text, 0, 0, w, key);
}

// The surface member is set only after a successful lock, so the destructor unlocks just what was
// locked. Users test pixels before drawing.
LockedSurface::LockedSurface(Surface* s) : surface(nullptr), pixels(nullptr), pitch(0), height(0) {
  SurfaceDesc desc = {};
  if (!s || LockSurface(s, &desc) != 0) return;
  surface = s;
  pixels = static_cast<uint16_t*>(desc.lpSurface);
  // lPitch counts bytes, while the drawing functions count 16-bit pixels.
  pitch = static_cast<int>(desc.lPitch / 2);
  height = static_cast<int>(desc.dwHeight);
}

LockedSurface::~LockedSurface() {
  if (surface) UnlockSurface(surface);
}

void DrawStatusFieldText(uint16_t* text, int field, const char* value) {
  if (!text || field < 0 || field >= kStatusFieldCount) return;
  const StatusField& f = StatusFieldLayout[field];
  // The width pads short values on the left, which aligns them to the right.
  DrawFontText(text, f.x, f.y, kLayerW, kLayerH, f.font, "%*s", f.width, value);
}

void DrawStatusFieldNumber(uint16_t* text, int field, int value) {
  if (!text || field < 0 || field >= kStatusFieldCount) return;
  const StatusField& f = StatusFieldLayout[field];
  SetNumberStyle(10, f.width, 0, 0);
  ImageRecord layer = LayerImage(text);
  DrawNumber(&layer, f.x, f.y, std::max(0, value), 0);
}

// Allocates only what is missing, so buffers still held from another page are kept.
void AllocTabSetBuffers() {
  const uint16_t key = MenuKeyColour();
  if (!fg_buf[2]) AllocBuffer16(&fg_buf[2], kLayerW, kLayerH, key);
  if (!fg_buf[3]) AllocBuffer16(&fg_buf[3], kLayerW, kLayerH, key);
  if (!TabSnapshotText) AllocBuffer16(&TabSnapshotText, kSnapshotW, kSnapshotH, key);
  if (!TabSnapshotPanel) AllocBuffer16(&TabSnapshotPanel, kSnapshotW, kSnapshotH, key);
}

void FreeTabSetBuffers() {
  FreeBuffer16(&fg_buf[2]);
  FreeBuffer16(&fg_buf[3]);
  FreeBuffer16(&TabSnapshotText);
  FreeBuffer16(&TabSnapshotPanel);
}

// Does at once what the end of a closing slide would do, for all the pages together.
void CloseCharacterPages() {
  FreeTabSetBuffers();
  FreeEquipWindows();
  FreeListPages();
  TabSetState = 0;
  TabIndex = 0;
}

// The opaque copy takes key-coloured pixels too, so the snapshot keeps its see-through parts and
// nothing of an earlier member stays in it.
void TakeCharacterSnapshot() {
  if (!TabSnapshotText || !TabSnapshotPanel || !fg_buf[2] || !fg_buf[3]) return;
  Blit16Keyed(TabSnapshotText, 0, 0, kSnapshotW, kSnapshotH, kSnapshotW, kSnapshotH, fg_buf[2], kSnapshotX, kSnapshotY,
              kLayerW, kBlitOpaque);
  Blit16Keyed(TabSnapshotPanel, 0, 0, kSnapshotW, kSnapshotH, kSnapshotW, kSnapshotH, fg_buf[3], kSnapshotX,
              kSnapshotY, kLayerW, kBlitOpaque);
}

void DrawCharacterSnapshot(uint16_t* pixels, int pitch, int height, int x, int y) {
  if (!TabSnapshotText || !TabSnapshotPanel) return;
  DrawWindowBuffers(pixels, pitch, height, TabSnapshotText, TabSnapshotPanel, kSnapshotW, kSnapshotH, x, y);
}

int TabMemberSlot() { return MenuWindow[kStatusMenu].PRM1 % kRosterSlots; }

// Gives -1 for an unused slot or a character past the playable ones; callers test this before
// indexing CharacterTable.
int TabMemberCharacter() {
  const RosterSlot& slot = Roster[TabMemberSlot()];
  if (!slot.used || slot.character >= static_cast<uint32_t>(kPlayableCount)) return -1;
  return static_cast<int>(slot.character);
}

// ------------------------------------------------------------------ regions and input

void SetMenuTabHotspots(int page) {
  // Five regions 56 apart, from 312 to 536, where DrawMenuTabs paints the tabs once the strip has
  // come to rest.
  for (int i = 0; i < 5; ++i) SetMouseRegion(page, kFirstTabRegion + i, 312 + 56 * i, 24, 48, 16, 1);
  SetMouseRegion(page, kPreviousMemberRegion, 32, 32, 32, 32, 1);
  SetMouseRegion(page, kNextMemberRegion, 576, 32, 32, 32, 1);
}

void SetMenuPageHotspots(int menu) {
  switch (menu) {
    case kStatusMenu: SetMenuTabHotspots(kStatusPageRegions); break;
    case kSpellCastMenu: case kTechCastMenu: {
      const int page = menu == kSpellCastMenu ? kSpellMenuPage : kTechMenuPage;
      ClearMouseRegionPage(page);
      SetMouseRegion(page, 0, 158, 304, 32, 16, 1);
      SetMouseRegion(page, 1, 190, 304, 32, 16, 1);
      if (menu == kSpellCastMenu)
        for (int k = 0; k < 8; ++k) SetMouseRegion(page, 5 + k, 88 + 64 * k, 376, 56, 72, 1);
      break;
    }
    case kEquipPageMenu:
      for (int k = 0; k < 4; ++k) SetMouseRegion(kEquipPageRegions, k, 69, 216 + 24 * k, 128, 16, 1);
      SetMenuTabHotspots(kEquipPageRegions);
      break;
    case kSpellPageMenu: SetMenuTabHotspots(kSpellPageRegions); break;
    case kTechPageMenu: SetMenuTabHotspots(kTechPageRegions); break;
    default: return;
  }
}

void UpdateTabMenuInput(const InputRecord&, const InputRecord& pressed) {
  bool changed = false;
  if (TabIndex < 0 || TabIndex > 3) TabIndex = std::max(0, TabOf(MenuStack.current));
  if (Pressed(pressed, kInputLeft)) {
    TabIndex = TabIndex == 0 ? 3 : TabIndex - 1;
    PlaySe("148");
    changed = true;
  }
  if (Pressed(pressed, kInputRight)) {
    TabIndex = TabIndex >= 3 ? 0 : TabIndex + 1;
    PlaySe("148");
    changed = true;
  }
  const int h = GetMenuHotZone(-1);
  const bool click = GetMenuMouseButton(3) != 0;
  // A key press wins over a click on a tab in the same frame.
  if (changed) {
    OpenMenu(kPages[TabIndex]);
  } else if (click && h >= 0) {
    if (h >= kFirstTabRegion && h < kCloseTabRegion) {
      OpenMenu(kPages[h - kFirstTabRegion]);
      TabIndex = h - kFirstTabRegion;
    } else if (h == kCloseTabRegion) {
      // Set before CloseMenu, because the pages' toggles read it to decide how much of the
      // background to restore.
      TabSetState = 2;
      CloseMenu();
      TabIndex = 4;
    }
    PlaySe("148");
  }
  // A page that has begun to open or close takes no other input this frame: a cancel would close
  // the page still opening and leave the set closing for ever.
  if (MenuStack.opening != -1 || MenuStack.closing != -1) return;
  if (Pressed(pressed, InputButton(2)) || GetMenuMouseButton(2)) {
    TabIndex = 0;
    TabSetState = 2;
    CloseMenu();
    PlaySe("149");
    return;
  }
  if (Pressed(pressed, InputButton(7)) || (click && h == kPreviousMemberRegion)) {
    PlaySe("148");
    ChangeMember(-1);
  }
  if (Pressed(pressed, InputButton(8)) || (click && h == kNextMemberRegion)) {
    PlaySe("149");
    ChangeMember(1);
  }
}

void UpdateMagicPageInput(const InputRecord& held, const InputRecord& pressed) {
  SetMouseRegionPage(kSpellPageRegions);
  UpdateTabMenuInput(held, pressed);
}

void UpdateTechPageInput(const InputRecord& held, const InputRecord& pressed) {
  SetMouseRegionPage(kTechPageRegions);
  UpdateTabMenuInput(held, pressed);
}

// ------------------------------------------------------------------ drawing

void DrawMenuTabs(Surface* surface) {
  if (TabSetState == 0 || MenuStack.closing == kPartyMenu) return;
  const ImageRecord& m = MenuMarkPicture;
  if (!m.pixels || !m.palette || m.width < 448 || m.height < 36) {
    ErrorPrint("the tab pictures are not in the mark picture\n");
    return;
  }
  const int offset = MenuStack.tabStripOffset;
  auto put = [&](int x, int y, int w, int h, int sx, int sy) {
    SurfBlitIndexed(surface, x, y, w, h, m.pixels, sx, sy, m.width, m.palette, 0, nullptr);
  };
  // Each tab hangs 4 pixels lower than its left neighbour until all stop at 24: with an offset of
  // 0 the five stand at 0, 4, 8, 12 and 16. The second picture row marks the current page.
  for (int i = 0; i < 4; ++i)
    put(312 + 56 * i, std::min(offset + 4 * i, 24), 48, 16, 224 + 48 * i, MenuStack.current == kPages[i] ? 16 : 0);
  put(536, std::min(offset + 16, 24), 48, 16, 416, TabSetState == 2 ? 16 : 0);
  // The two member pictures come in from the sides with the same offset, ending at x 32 and 584.
  const int edge = std::min(offset, 24);
  put(edge + 8, 40, 32, 20, 0, 16);
  put(608 - edge, 40, 32, 20, 32, 16);
}

void DrawStatusPage(int compose) {
  uint16_t* text = fg_buf[2];
  if (!text || !fg_buf[3]) return;
  SetFontColor(2, MakeColor(255, 255, 255));
  SetFontGradient(2, MakeColor(96, 96, 96));
  ClearFontFlags(2, kFontGradient);
  const uint16_t key = MenuKeyColour();
  FillRectMem(text, 44, 28, kLayerW, kLayerH, 236, 16, key);
  FillRectMem(text, 44, 44, kLayerW, kLayerH, 552, 140, key);
  DrawCharacterFrame();
  const int c = TabMemberCharacter();
  if (c < 0) {
    ErrorPrint("roster slot %d holds no playable character\n", TabMemberSlot());
    // The empty frame is still composed, so an earlier member's values do not stay on the screen.
    if (compose & 1) ComposeMenuWindow(fg_buf[2], fg_buf[3], 41, 28, 556, 156);
    return;
  }
  static constexpr int kBars[7][4] = {{232, 60, 88, 6},   {324, 60, 128, 6}, {456, 60, 136, 6}, {240, 142, 168, 6},
                                      {240, 166, 168, 6}, {424, 142, 168, 6}, {424, 166, 168, 6}};
  for (const auto& b : kBars) DrawSlantBar(text, fg_buf[3], b[0], b[1], kLayerW, kLayerH, b[2], b[3]);
  const ImageRecord& marks = MenuMarkPicture;
  PutSheetCell(text, kLayerW, kLayerH, marks, 240, 54, 0, 0, 16, 16);
  PutSheetCell(text, kLayerW, kLayerH, marks, 328, 54, 16, 0, 32, 16);
  PutSheetCell(text, kLayerW, kLayerH, marks, 372, 52, 48 * c, 48, 48, 16);
  PutSheetCell(text, kLayerW, kLayerH, marks, 452, 52, 48, 0, 16, 16);
  const CharacterRecord& rec = CharacterTable[c];
  DrawClassPlate(text, 496, 50, kLayerW, kLayerH, rec.classId, 6);
  DrawStatusFieldNumber(text, kLevelField, rec.stats.level);
  for (int slot = 0; slot < 4; ++slot) {
    char name[kItemNameBufferSize + 1] = {};
    FormatEquipmentName(slot, rec, name, sizeof name);
    DrawStatusFieldText(text, kWeaponField + slot, name);
  }
  Gauges(text, c);
  StatusIcons(text, c);
  EquipmentMarks(text, rec);
  Face(text, c);
  if (compose & 1) ComposeMenuWindow(fg_buf[2], fg_buf[3], 41, 28, 556, 156);
}

// Called by a page's update while it rests open. STATE 1 shows empty windows at once and moves to
// STATE 2, which counts ten calls in PRM3 and fills the page on the eleventh; in other states
// nothing is drawn.
void RedrawTabPage(int menu) {
  MenuWindowRecord& status = MenuWindow[kStatusMenu];
  if (status.STATE == 1 && status.PRM3 == 0) {
    if (fg_buf[2]) FillRectMem(fg_buf[2], 41, 28, kLayerW, kLayerH, 556, 160, MenuKeyColour());
    if (MenuCapture.copy) std::memcpy(FrozenBackground, MenuCapture.copy, sizeof FrozenBackground);
    DrawCharacterFrame();
    switch (menu) {
      case kStatusMenu: ShowEmptyStatusWindows(); break;
      case kEquipPageMenu: ShowEmptyEquipWindows(); break;
      case kSpellPageMenu: case kTechPageMenu:
        // The background was restored in full above and the list page composes only its own area,
        // so the character window has to be added here.
        ComposeMenuWindow(fg_buf[2], fg_buf[3], kSnapshotX, kSnapshotY, kSnapshotW, kSnapshotH);
        ShowEmptyListPage(menu);
        break;
      default: break;
    }
    status.STATE = 2;
    return;
  }
  if (status.STATE != 2) return;
  ++status.PRM3;
  if (status.PRM3 <= 10) return;
  status.PRM3 = 0;
  status.STATE = 0;
  switch (menu) {
    case kStatusMenu:
      DrawStatusPage(1);
      DrawStatsPage(1);
      DrawClassWindow(1);
      break;
    case kEquipPageMenu:
      DrawStatusPage(1);
      DrawEquipSlots(1);
      DrawEquipList(1);
      DrawItemDescription(1);
      TakeCharacterSnapshot();
      break;
    case kSpellPageMenu:
      DrawStatusPage(1);
      RenderMagicPage(1);
      // The snapshot has to show the new member, or the former one would slide out when the set
      // closes.
      TakeCharacterSnapshot();
      break;
    case kTechPageMenu:
      DrawStatusPage(1);
      RenderTechPage(1);
      TakeCharacterSnapshot();
      break;
    default: break;
  }
}

}  // namespace kt
