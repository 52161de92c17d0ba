/*
 * Runs the two pages that list what a member has learned, with one set of functions serving both
 * menus by number. TogglePage only sets flags and regions; UpdatePage builds the layers on the
 * first opening frame, moves the slide and frees them once closed, and DrawPage paints the moving
 * window in between. When the opening slide ends, the page is composed into FrozenBackground, so a
 * page at rest needs no drawing here.
 */
#include "menus/spell_pages.h"

#include <algorithm>
#include <cstring>

#include "battle/tactical_frame.h"
#include "engine/blit16.h"
#include "engine/font.h"
#include "engine/mouse.h"
#include "engine/text.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/settings.h"
#include "magic/magic_data.h"
#include "menus/item_menu.h"
#include "menus/menu_window.h"
#include "menus/panel_draw.h"
#include "menus/tab_set.h"

namespace kt {

namespace {

// The page's top is drawn at 528 - PRM5, so the end value 332 gives 196, which is kPageY; the two
// must change together. From 0 in steps of 48, the seventh step reaches 336 and ends the opening.
constexpr int kSlideStep = 48, kSlideEnd = 332;
constexpr int kPageX = 40, kPageY = 196;

struct PagePair {
  uint16_t* text;
  uint16_t* panel;
};
PagePair Pairs[2] = {};

bool IsPage(int menu) { return menu == kSpellPageMenu || menu == kTechPageMenu; }
// A menu other than the technique page maps to entry 0, so functions taking a menu number from
// outside test IsPage first.
PagePair& Pair(int menu) { return Pairs[menu == kTechPageMenu ? 1 : 0]; }
bool EffectSkip() { return SettingsBlock.EffectSkip == 1; }

void RestoreBelow(int y) {
  if (MenuCapture.copy)
    std::memcpy(FrozenBackground + y * kCaptureWidth, MenuCapture.copy + y * kCaptureWidth,
                sizeof(uint16_t) * kCaptureWidth * (kCaptureHeight - y));
}

// The member: the roster slot under the party menu's cursor, its character or -1.
int PageCharacter() {
  // PRM3 is the column and PRM4 the row of a two-column cursor: column 1 of row 2 is slot 5.
  const MenuWindowRecord& party = MenuWindow[kPartyMenu];
  const int slot = std::clamp(party.PRM3 + 2 * party.PRM4, 0, kRosterSlots - 1);
  const RosterSlot& r = Roster[slot];
  return r.used && r.character < static_cast<uint32_t>(kPlayableCount) ? static_cast<int>(r.character) : -1;
}

// The learned names of one page in five columns.
void RenderPage(int menu, int compose) {
  PagePair& p = Pair(menu);
  if (!p.text || !p.panel) return;
  ClearFontFlags(1, kFontGradient);
  FillRectMem(p.text, 0, 0, kListPageW, kListPageH, kListPageW, kListPageH, MenuKeyColour());
  DrawFramedBox(p.text, p.panel, 0, 0, kListPageW, kListPageH, kListPageW, kListPageH, 128);
  int entries[kPageTechs];
  const int count = ListPageEntries(menu, PageCharacter(), entries, kPageTechs);
  for (int n = 0; n < count; ++n) {
    char name[32] = {};
    if (menu == kSpellPageMenu)
      GetMagicName(entries[n], name);
    else
      CopyFieldText(TechTable[entries[n]].name, sizeof TechTable[entries[n]].name, name);
    // Rows past the window's fourteenth fall outside it and are clipped by the layer.
    DrawFontText(p.text, 16 + 108 * (n % 5), 12 + 18 * (n / 5), kListPageW, kListPageH, 1, "%s", name);
  }
  if (compose & 1) ComposeWindowBuffers(p.text, p.panel, kListPageW, kListPageH, kPageX, kPageY);
}

// Opening leaves PRM5 at 0, the sign for UpdatePage to build the layers. Closing starts it at the
// end value, and the same counter runs down.
void TogglePage(int menu) {
  MenuWindowRecord& r = MenuWindow[menu];
  if (!r.open) {
    r.open = 1;
    MenuStack.opening = menu;
    r.shown = 0;
    r.STATE = 0;
    r.PRM1 = 0;
    r.PRM2 = r.PRM3 = r.PRM4 = r.PRM5 = 0;
    SetMenuPageHotspots(menu);
    SetMouseRegionPage(menu == kSpellPageMenu ? kSpellPageRegions : kTechPageRegions);
    RemoveMenuFromStack(MenuStack.depth >= 0 ? MenuStack.stack[MenuStack.depth] : -1);
    return;
  }
  r.open = 0;
  // The resting page is part of FrozenBackground and has to be wiped there before the moving copy
  // is drawn. With TabSetState 2 the character window leaves too, so the whole picture is
  // restored; otherwise the rows above 196 stay.
  RestoreBelow(TabSetState == 2 ? 0 : 196);
  r.PRM5 = kSlideEnd;
  SetBackBufferMode(2);
  MenuStack.closing = menu;
}

void UpdatePage(int menu) {
  // While another menu is still closing this page waits, so the slides follow one another.
  if (MenuStack.closing != -1 && MenuStack.closing != menu) return;
  MenuWindowRecord& r = MenuWindow[menu];
  PagePair& p = Pair(menu);
  if (r.open && !r.shown) {
    if (r.PRM5 == 0) {
      AllocBuffer16(&p.text, kListPageW, kListPageH, MenuKeyColour());
      AllocBuffer16(&p.panel, kListPageW, kListPageH, MenuKeyColour());
      RenderPage(menu, 0);
    }
    r.PRM5 = static_cast<int16_t>(r.PRM5 + kSlideStep);
    if (r.PRM5 <= kSlideEnd && !EffectSkip()) return;
    r.shown = 1;
    r.PRM5 = kSlideEnd;
    MenuStack.opening = -1;
    ComposeWindowBuffers(p.text, p.panel, kListPageW, kListPageH, kPageX, kPageY);
    return;
  }
  if (r.open) {
    RedrawTabPage(menu);
    return;
  }
  if (!r.shown) return;
  r.PRM5 = static_cast<int16_t>(r.PRM5 - kSlideStep);
  if (r.PRM5 >= 0 && !EffectSkip()) return;
  r.shown = 0;
  r.PRM5 = 0;
  MenuStack.closing = -1;
  FreeBuffer16(&p.text);
  FreeBuffer16(&p.panel);
  if (TabSetState == 2) {
    FreeTabSetBuffers();
    TabSetState = 0;
  }
}

void DrawPage(int menu, Surface* surface) {
  const MenuWindowRecord& r = MenuWindow[menu];
  const bool opening = r.open && !r.shown, closing = !r.open && r.shown;
  if (!opening && !closing) return;
  if (closing && MenuStack.closing != menu) return;
  const LockedSurface s(surface);
  if (!s.pixels) return;
  const PagePair& p = Pair(menu);
  DrawWindowBuffers(s.pixels, s.pitch, s.height, p.text, p.panel, kListPageW, kListPageH, kPageX, 528 - r.PRM5);
  // PRM5 - 308 starts at 24 and falls, so the character window leaves through the top while the
  // list sinks.
  if (closing && TabSetState == 2) DrawCharacterSnapshot(s.pixels, s.pitch, s.height, kPageX, r.PRM5 - 308);
}

}  // namespace

// Fills out with table indices and returns their number, at most capacity. A character of -1 gives
// 0, which is how a slot without a playable member gets an empty page.
int ListPageEntries(int menu, int c, int* out, int capacity) {
  if (!IsPage(menu) || c < 0 || c >= kPlayableCount) return 0;
  const bool spells = menu == kSpellPageMenu;
  // A short technique table names fewer techniques.
  const int entries = spells ? kPageSpells : std::min<int>(kPageTechs, static_cast<int>(TechCount));
  int n = 0;
  for (int i = 0; i < entries && n < capacity; ++i) {
    const LearnEntry& e = spells ? MagicLearnTable[c][i] : TechLearnTable[c][i];
    if (e.flags & kLearned) out[n++] = i;
  }
  return n;
}

uint16_t* ListPageText(int menu) { return IsPage(menu) ? Pair(menu).text : nullptr; }
uint16_t* ListPagePanel(int menu) { return IsPage(menu) ? Pair(menu).panel : nullptr; }

void ToggleMagicPage() { TogglePage(kSpellPageMenu); }
void UpdateMagicPage() { UpdatePage(kSpellPageMenu); }
void DrawMagicPage(Surface* surface) { DrawPage(kSpellPageMenu, surface); }
void RenderMagicPage(int compose) { RenderPage(kSpellPageMenu, compose); }
void ToggleTechPage() { TogglePage(kTechPageMenu); }
void UpdateTechPage() { UpdatePage(kTechPageMenu); }
void DrawTechPage(Surface* surface) { DrawPage(kTechPageMenu, surface); }
void RenderTechPage(int compose) { RenderPage(kTechPageMenu, compose); }

void FreeListPages() {
  for (PagePair& p : Pairs) {
    FreeBuffer16(&p.text);
    FreeBuffer16(&p.panel);
  }
}

void ShowEmptyListPage(int menu) {
  if (!IsPage(menu)) return;
  PagePair& p = Pair(menu);
  // Four pixels on each side stay, which keeps the frame: 560 - 8 = 552 and 260 - 8 = 252.
  if (p.text) FillRectMem(p.text, 4, 4, kListPageW, kListPageH, 552, 252, MenuKeyColour());
  ComposeWindowBuffers(p.text, p.panel, kListPageW, kListPageH, kPageX, kPageY);
}

}  // namespace kt
