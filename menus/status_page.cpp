/*
 * Builds the status page in two screen-sized layers, fg_buf[2] for text and fg_buf[3] for panels,
 * and slides cut-outs of them in and out. ToggleStatusMenu picks the member and sets flags,
 * UpdateStatusMenu renders on the first opening frame and moves the counters, and DrawStatusMenu
 * places the windows from those counters. At the end of the opening the layers are composed into
 * the background, and RedrawTabPage then handles a change of member.
 */
#include "menus/status_page.h"

#include <algorithm>
#include <cstring>

#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/digit_font.h"
#include "engine/mouse.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/experience.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/stats.h"
#include "menus/menu_window.h"
#include "menus/panel_draw.h"
#include "menus/party_menu.h"
#include "menus/tab_set.h"

namespace kt {

namespace {

// PRM2 counts the opening and PRM3 the closing. In steps of 48 the opening ends on the fourteenth
// step, 672 being the first value past 639, and the closing on the thirteenth, 624 being past 576.
constexpr int kSlideStep = 48, kOpenEnd = 640, kCloseEnd = 576;
constexpr int kW = kCaptureWidth, kH = kCaptureHeight;
// Element colours.
constexpr int kElementRgb[6][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {192, 112, 0}, {255, 255, 0}, {255, 255, 255}};
constexpr int kBandLeft = 442, kBandRight = 586;

MenuWindowRecord& Record() { return MenuWindow[kStatusMenu]; }
bool EffectSkip() { return SettingsBlock.EffectSkip == 1; }
int MenuUnder() { return MenuStack.depth >= 0 ? MenuStack.stack[MenuStack.depth] : -1; }

void RestoreFrozen(int y, int h) {
  if (MenuCapture.copy)
    std::memcpy(FrozenBackground + y * kCaptureWidth, MenuCapture.copy + y * kCaptureWidth,
                sizeof(uint16_t) * kCaptureWidth * h);
}

void ClearText(int x, int y, int w, int h) {
  if (fg_buf[2]) FillRectMem(fg_buf[2], x, y, kW, kH, w, h, MenuKeyColour());
}

// Both layers must exist here; DrawStatsPage and DrawClassWindow test them before they call.
void Panel(int x, int y, int w, int h) { DrawFramedBox(fg_buf[2], fg_buf[3], x, y, kW, kH, w, h, 128); }

void Cons(int dx, int dy, int sx, int sy, int w, int h) { PutSheetCell(fg_buf[2], kW, kH, ConsPicture, dx, dy, sx, sy, w, h); }

// Takes the w by h cut-out at (x, y) of the layers and shows it at (px, py); DrawMenuWindowLayers
// gets the shift between the two.
void Window(uint16_t* pixels, int pitch, int height, int x, int y, int w, int h, int px, int py) {
  DrawMenuWindowLayers(pixels, pitch, height, fg_buf[2], fg_buf[3], x, y, w, h, px - x, py - y);
}

void ElementsWindow(int c) {
  uint16_t* text = fg_buf[2];
  uint16_t* panel = fg_buf[3];
  const CharacterRecord& rec = CharacterTable[c];
  for (int e = 0; e < 6; ++e) DrawSlantBar(text, panel, 440 + 80 * (e / 3), 240 + 20 * (e % 3), kW, kH, 72, 8);
  const uint16_t black = MakeColor(0, 0, 0);
  // Every second line moves one pixel to the right, which slants the band like the bars stacked
  // over it.
  for (int j = 0; j < 8; ++j) DrawLineMem(panel, kBandLeft + j / 2, 217 + j, kBandRight + j / 2, 217 + j, kW, kH, black);
  int x = kBandLeft;
  for (int e = 0; e < 6; ++e) {
    // The bar stops at the band's end.
    const int length = std::min(ElementBarLength(rec.elements[e]), kBandRight - x);
    if (length > 0) {
      const int* to = kElementRgb[e];
      for (int k = 0; k < 10; ++k) {
        int from[3];
        // Channels that are 0 in the end colour start at 255 - 10 * k, the others at 255: red runs
        // from white in the top line and from (255, 165, 165) in the tenth.
        for (int ch = 0; ch < 3; ++ch) from[ch] = to[ch] == 0 ? 255 - 10 * k : 255;
        DrawGradientLine(text, x + k / 2, 213 + k, x + k / 2 + length, 213 + k, kW, kH, from[0], from[1], from[2], to[0],
                         to[1], to[2]);
      }
      x += length;
    }
    Cons(444 + 80 * (e / 3), 233 + 20 * (e % 3), 320 + 16 * e, 64, 16, 16);
    // DrawStatusFieldNumber leaves the style at the width of its own field, so it is set again for
    // these numbers.
    SetNumberStyle(10, 3, 0, 0);
    ImageRecord layer = {kW, kH, reinterpret_cast<uint8_t*>(text), nullptr};
    DrawNumber(&layer, 468 + 80 * (e / 3), 231 + 20 * (e % 3), std::max(0, static_cast<int>(rec.elements[e])) / 100, 0);
  }
}

}  // namespace

// Each limit is the first value of the next mark: 20 gives 0, 21 gives 1, 139 gives 2, 140 gives 3
// and 180 gives 4.
int TensionMark(int tension) {
  if (tension < 21) return 0;
  if (tension < 61) return 1;
  if (tension < 140) return 2;
  if (tension < 180) return 3;
  return 4;
}

// 144 is the band's width, kBandRight - kBandLeft, so elements adding up to 30000 fill it. A value
// of 5000 gives 24 pixels; below 209 the division leaves 0.
int ElementBarLength(int value) { return std::max(0, value) * 144 / 30000; }

void ToggleStatusMenu() {
  MenuWindowRecord& r = Record();
  if (!r.open && r.shown) {
    r.open = 1;
    return;
  }
  if (!r.open) {
    r.open = 1;
    MenuStack.opening = kStatusMenu;
    r.shown = 0;
    r.STATE = 0;
    const MenuWindowRecord& party = MenuWindow[kPartyMenu];
    // The member comes from the party menu's cursor; PRM1 is where TabMemberSlot looks it up from
    // then on.
    r.PRM1 = static_cast<uint8_t>(std::clamp(party.PRM3 + 2 * party.PRM4, 0, kRosterSlots - 1));
    r.PRM2 = r.PRM3 = 0;
    SetMenuPageHotspots(kStatusMenu);
    SetMouseRegionPage(kStatusPageRegions);
    const int under = MenuUnder();
    // Coming from the party menu, the character window is not up yet: PRM5 = 1 makes it and the
    // tab strip slide in too. From another page only the lower windows move.
    if (under == kPartyMenu) {
      if (MenuCapture.copy) std::memcpy(FrozenBackground, MenuCapture.copy, sizeof FrozenBackground);
      TogglePartyMenu();
      r.PRM5 = 1;
      TabIndex = 0;
    } else {
      RemoveMenuFromStack(under);
      r.PRM5 = 0;
    }
    return;
  }
  r.open = 0;
  MenuStack.closing = kStatusMenu;
  FreeImage(&r.sheet);
  // Rows 192 to 479 hold the lower windows; the character window above them is kept unless the
  // whole set is closing.
  if (TabSetState == 2)
    RestoreFrozen(0, kCaptureHeight);
  else
    RestoreFrozen(192, 288);
}

void UpdateStatusMenu() {
  if (MenuStack.closing != -1 && MenuStack.closing != kStatusMenu) return;
  MenuWindowRecord& r = Record();
  if (r.open && !r.shown) {
    if (r.PRM2 == 0) {
      AllocTabSetBuffers();
      FillRectMem(fg_buf[2], 0, 0, kW, kH, kW, kH, MenuKeyColour());
      FillRectMem(fg_buf[3], 0, 0, kW, kH, kW, kH, MenuKeyColour());
      // Compose 0 keeps the finished page out of the background until the slide has ended.
      DrawStatusPage(0);
      DrawStatsPage(0);
      DrawClassWindow(0);
      // A strip that was not up starts at -8 and gains 4 a frame when PRM5 is 1, reaching 24 on
      // the eighth.
      if (TabSetState != 1) MenuStack.tabStripOffset = -8;
      TabSetState = 1;
      TakeCharacterSnapshot();
    }
    if (r.PRM5 == 1) MenuStack.tabStripOffset = std::min(MenuStack.tabStripOffset + 4, 24);
    r.PRM2 = static_cast<int16_t>(r.PRM2 + kSlideStep);
    if (r.PRM2 <= kOpenEnd - 1 && !EffectSkip()) return;
    if (EffectSkip() && r.PRM5 == 1) MenuStack.tabStripOffset = 24;
    r.PRM2 = kOpenEnd;
    r.shown = 1;
    MenuStack.opening = -1;
    ComposeMenuWindow(fg_buf[2], fg_buf[3], 0, 0, kW, kH);
    return;
  }
  if (r.open && r.shown) {
    RedrawTabPage(kStatusMenu);
    return;
  }
  if (r.open || !r.shown) return;
  r.PRM3 = static_cast<int16_t>(r.PRM3 + kSlideStep);
  if (r.PRM3 <= kCloseEnd && !EffectSkip()) return;
  r.STATE = 4;
  r.PRM3 = kCloseEnd;
  r.shown = 0;
  MenuStack.closing = -1;
  if (TabSetState == 2) {
    FreeTabSetBuffers();
    TabSetState = 0;
  }
}

void UpdateStatusMenuInput(const InputRecord& held, const InputRecord& pressed) {
  if (MenuStack.opening == kStatusMenu || !Record().open) return;
  SetMouseRegionPage(kStatusPageRegions);
  UpdateTabMenuInput(held, pressed);
}

void DrawStatusMenu(Surface* surface) {
  const MenuWindowRecord& r = Record();
  const bool opening = r.open && !r.shown, closing = !r.open && r.shown;
  if (!opening && !closing) return;
  if (closing && MenuStack.closing != kStatusMenu) return;
  const LockedSurface s(surface);
  if (!s.pixels) return;
  if (opening) {
    const int p = r.PRM2;
    if (r.PRM5 == 1) Window(s.pixels, s.pitch, s.height, 37, 24, 566, 162, 37, p - 624);
    // At the end value 640 these three places come to x 37, x 428 and y 308, where the windows lie
    // in the layers.
    Window(s.pixels, s.pitch, s.height, 37, 196, 388, 106, p - 603, 196);
    Window(s.pixels, s.pitch, s.height, 428, 196, 176, 106, 1068 - p, 196);
    Window(s.pixels, s.pitch, s.height, 37, 308, 576, 150, 37, 948 - p);
    return;
  }
  const int q = r.PRM3;
  if (TabSetState == 2) Window(s.pixels, s.pitch, s.height, 37, 24, 566, 162, 37, 24 - q);
  Window(s.pixels, s.pitch, s.height, 37, 196, 388, 106, 32 + q, 196);
  Window(s.pixels, s.pitch, s.height, 37, 308, 576, 150, 32 - q, 308);
  Window(s.pixels, s.pitch, s.height, 428, 196, 176, 106, 428, 196 + q);
}

void DrawStatsPage(int compose) {
  uint16_t* text = fg_buf[2];
  uint16_t* panel = fg_buf[3];
  if (!text || !panel) return;
  SetNumberStyle(10, 3, 0, 0);
  ClearText(40, 196, 384, 104);
  ClearText(432, 196, 168, 104);
  Panel(40, 196, 384, 104);
  Panel(432, 196, 168, 104);
  const int c = TabMemberCharacter();
  // A result of -1 leaves both windows framed but empty and keeps CharacterTable from being
  // indexed with it.
  if (c >= 0) {
    static constexpr int kColumns[3][4] = {{56, 221, 84, 8}, {152, 221, 84, 8}, {248, 221, 160, 8}};
    for (const auto& col : kColumns)
      for (int row = 0; row < 3; ++row) DrawSlantBar(text, panel, col[0], col[1] + 28 * row, kW, kH, col[2], col[3]);
    for (int row = 0; row < 3; ++row) {
      Cons(56, 206 + 28 * row, 0, 24 + 24 * row, 32, 24);
      Cons(152, 206 + 28 * row, 32, 24 + 24 * row, 32, 24);
    }
    Cons(248, 214, 224, 48, 96, 16);
    Cons(248, 242, 224, 64, 32, 16);
    Cons(248, 270, 224, 80, 32, 16);
    const CharacterRecord& rec = CharacterTable[c];
    DrawStatusFieldNumber(text, kAttackField, GetAttack(c));
    DrawStatusFieldNumber(text, kDefenceField, GetDefence(c));
    DrawStatusFieldNumber(text, kMagicField, GetMagic(c));
    DrawStatusFieldNumber(text, kStrengthField, GetStrength(c));
    DrawStatusFieldNumber(text, kDurabilityField, GetDurability(c));
    DrawStatusFieldNumber(text, kMagicPowerField, GetMagicPower(c));
    // The limit is applied while the value is unsigned, so the cast cannot turn a large one
    // negative.
    DrawStatusFieldNumber(text, kExpField, static_cast<int>(std::min<uint32_t>(rec.stats.exp, 99999999)));
    DrawStatusFieldNumber(text, kExpNextField, GetExpToNextLevel(c));
    Cons(376, 214, 320 + 16 * TensionMark(rec.stats.tension), 48, 16, 16);
    ElementsWindow(c);
  }
  if (compose & 1) {
    ComposeMenuWindow(text, panel, 37, 196, 386, 106);
    ComposeMenuWindow(text, panel, 429, 196, 174, 106);
  }
}

void DrawClassWindow(int compose) {
  uint16_t* text = fg_buf[2];
  uint16_t* panel = fg_buf[3];
  if (!text || !panel) return;
  ClearText(40, 308, 560, 148);
  Panel(40, 308, 560, 148);
  SetNumberStyle(10, 3, 0, 0);
  const int c = TabMemberCharacter();
  for (int i = 0; c >= 0 && i < kClassSlotCount; ++i) {
    const ClassSlot& slot = CharacterTable[c].classSlots[i];
    // The row follows the slot number, so an unused slot leaves a gap instead of moving the rest
    // up.
    if (slot.classLevel == 0 && slot.classExp == 0) continue;
    const int y = 321 + 22 * i;
    DrawSlantBar(text, panel, 61, 330 + 22 * i, kW, kH, 512, 6);
    DrawClassPlate(text, 76, y, kW, kH, static_cast<int>(slot.classNumber) - 1, 2);
    const int level = slot.classLevel;
    if (level <= 9) {
      // Levels 1 to 9 give eight marks in all: level 3 draws two of the first kind at 180 and 200
      // and six of the second from 220 to 320.
      for (int j = 0; j <= level - 2; ++j) Cons(180 + 20 * j, y, 0, 96, 16, 16);
      for (int j = level; j <= 8; ++j) Cons(160 + 20 * j, y, 32, 96, 16, 16);
    } else {
      ErrorPrint("class level %d of slot %d is out of range\n", level, i);
    }
    ImageRecord layer = {kW, kH, reinterpret_cast<uint8_t*>(text), nullptr};
    // The last digit is dropped against the 100 drawn beside it: 455 shows as 45.
    DrawNumber(&layer, 356, 326 + 22 * i, slot.classExp / 10, 2);
    DrawNumber(&layer, 386, 326 + 22 * i, 0, -10);
    DrawNumber(&layer, 396, 326 + 22 * i, 100, 2);
    if (level <= 9) Cons(466, y, 0, 96 + 16 * level, 64, 16);
  }
  if (compose & 1) ComposeMenuWindow(text, panel, 37, 308, 566, 150);
}

// RedrawTabPage restores the background before calling this, so composing the full screen lays
// each window down once.
void ShowEmptyStatusWindows() {
  ClearText(40, 200, 376, 96);
  ClearText(433, 200, 164, 96);
  ClearText(40, 312, 556, 140);
  Panel(40, 196, 384, 104);
  Panel(432, 196, 168, 104);
  Panel(40, 308, 560, 148);
  ComposeMenuWindow(fg_buf[2], fg_buf[3], 0, 0, kW, kH);
}

}  // namespace kt
