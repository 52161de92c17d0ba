/*
 * Keeps one current menu and a stack of the menus beneath it, and passes each frame's input,
 * update and drawing on to the code of the menu concerned. OpenMenu pushes the current menu and
 * toggles the new one, and CloseMenu toggles the current one and goes back to the entry below. A
 * menu in its opening or closing phase blocks new openings and menu input until MenuStack.opening
 * and MenuStack.closing are both -1 again. Around this sit services the menus share: the
 * brightness fade stepped by UpdateMenus, the frozen scene picture drawn by DrawMenus, the mouse
 * regions, and helpers for frames and text.
 */
#include "menus/menu_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/digit_font.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/shell.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "engine/window_box.h"
#include "frontend/settings_window.h"
#include "game/settings.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "menus/cast_menus.h"
#include "menus/command_ring.h"
#include "menus/equip_page.h"
#include "menus/hot_key_frame.h"
#include "menus/item_menu.h"
#include "menus/item_use.h"
#include "menus/life_bars.h"
#include "menus/party_menu.h"
#include "menus/spell_pages.h"
#include "menus/status_page.h"
#include "menus/tab_set.h"

namespace kt {

MenuWindowRecord MenuWindow[kMenuWindowCount] = {};
// In current, opening and closing, -1 stands for no menu, and a depth of -1 is an empty stack.
// LoadMenuGraphics copies the whole record back over MenuStack.
const MenuStackRecord kMenuStackStart = {-1, {-1, -1, -1, -1, -1, -1, -1, -1}, -1, -1, -1, -8, -1};
MenuStackRecord MenuStack = kMenuStackStart;
MenuFadeRecord MenuFade = {};
MenuCaptureRecord MenuCapture = {};
// Rows here are kCaptureWidth pixels long whatever the surface's pitch. PutFrozenBackground draws
// from this array and not from MenuCapture.copy, so freeing the copy does not lose the picture.
uint16_t FrozenBackground[kCaptureWidth * kCaptureHeight];
// Counts the calls of UpdateMenus, with or without a current menu, and gives DrawMenuCursorBar its
// animation phase.
uint32_t MenuFrameCounter = 0;
uint16_t ItemListIds[kItemListSize];

ImageRecord MenuSheet = {};
ImageRecord ConsPicture = {};
ImageRecord ItemMarkPicture = {};
ImageRecord MenuMarkPicture = {};

uint16_t* fg_buf[4] = {};
uint16_t* PartyCardBuffer = nullptr;
uint16_t* PartyCardBuffers[8] = {};
uint16_t* CastListBuffer = nullptr;
uint16_t* CastDescriptionBuffer = nullptr;

namespace {

// Also keeps out -1, the value for no menu, so callers may pass MenuStack.current unchecked.
bool IsMenuNumber(int menu) { return menu >= 0 && menu < kMenuWindowCount; }

// The toggle of a menu: the answer of 11, 12 and 13, 1 for the others.
int ToggleMenu(int menu) {
  // CloseMenu goes back to the menu below only on a non-zero answer, while OpenMenu ignores the
  // answer. A number without a case changes nothing and answers 1.
  switch (menu) {
    case kCommandRingMenu: ToggleCommandRing(); return 1;
    case kPartyMenu: TogglePartyMenu(); return 1;
    case kStatusMenu: ToggleStatusMenu(); return 1;
    case kItemMenu: ToggleItemMenu(); return 1;
    case kSettingsMenu: ToggleConfigMenu(); return 1;
    case kActionRingMenu: return ToggleSubCommandRing();
    case kSpellCastMenu: return ToggleMagicMenu();
    case kTechCastMenu: return ToggleTechMenu();
    case kEquipPageMenu: ToggleEquipPage(); return 1;
    case kSpellPageMenu: ToggleMagicPage(); return 1;
    case kTechPageMenu: ToggleTechPage(); return 1;
    case kHotKeyFrameMenu: return ToggleHotKeyFrame(MenuStack.hotKeyTarget);
    default: return 1;
  }
}

// The update of the closing menu.
void UpdateClosingMenu(int menu) {
  // The action ring and the two cast menus have no case here: they are stepped by
  // UpdateCurrentMenu, as long as they are the current menu. With nothing closing, menu is -1 and
  // falls through to the default.
  switch (menu) {
    case kCommandRingMenu: UpdateCommandRing(); break;
    case kPartyMenu: UpdatePartyStatus(); break;
    case kStatusMenu: UpdateStatusMenu(); break;
    case kItemMenu: UpdateItemMenu(); break;
    case kSettingsMenu: UpdateConfigMenuState(); break;
    case kEquipPageMenu: UpdateEquipPage(); break;
    case kSpellPageMenu: UpdateMagicPage(); break;
    case kTechPageMenu: UpdateTechPage(); break;
    case kHotKeyFrameMenu: UpdateHotKeyFrame(); break;
    default: break;
  }
}

// The item menu as the current menu: its step by STATE, or the end of its close.
void UpdateCurrentItemMenu() {
  // While another menu closes, the item menu waits. Its own close must get through, because the
  // branch below is what ends it.
  if (MenuStack.closing != -1 && MenuStack.closing != kItemMenu) return;
  MenuWindowRecord& r = MenuWindow[kItemMenu];
  if (r.open) {
    switch (r.STATE) {
      case 0: UpdateItemList(); break;
      case 1: case 4: UpdateItemSelect(); break;
      case 2: case 3: UpdateItemUse(); break;
      case 5: DrawDungeonPrompt(); break;
      default: break;
    }
  } else if (r.STATE == 0xFFFFFFFFu) {
    // A STATE of all ones marks a finished close. Setting STATE to 0 makes this branch run once
    // per close, which matters because ToggleLifeBars flips the strip: a second run would undo the
    // first.
    r.shown = 0;
    r.STATE = 0;
    r.PRM1 = 0;
    r.PRM2 = 0;
    // From here on OpenMenu and UpdateMenuInput accept calls again, provided that no menu is
    // opening.
    MenuStack.closing = -1;
    ToggleLifeBars();
    SetDisplayMode(0);
    FreeBuffer16(&CastListBuffer);
    FreeImage(&r.sheet);
    FreeFont(1);
  }
}

void UpdateCurrentMenu(int menu) {
  switch (menu) {
    case kCommandRingMenu: UpdateCommandRing(); break;
    case kPartyMenu: UpdatePartyStatus(); break;
    case kStatusMenu: UpdateStatusMenu(); break;
    case kItemMenu: UpdateCurrentItemMenu(); break;
    case kSettingsMenu: UpdateConfigMenuState(); break;
    case kActionRingMenu: UpdateSubCommandRing(); break;
    case kSpellCastMenu: UpdateMagicMenuFade(); break;
    case kTechCastMenu: UpdateTechMenuFade(); break;
    case kEquipPageMenu: UpdateEquipPage(); break;
    case kSpellPageMenu: UpdateMagicPage(); break;
    case kTechPageMenu: UpdateTechPage(); break;
    case kHotKeyFrameMenu: UpdateHotKeyFrame(); break;
    default: break;
  }
}

// STATE is left as it is, so a caller that needs it reset must do that itself, as CloseAllMenus
// does for the hot-key frame.
void ClearMenuRecord(int menu) {
  if (!IsMenuNumber(menu)) return;
  MenuWindowRecord& r = MenuWindow[menu];
  r.open = 0;
  r.shown = 0;
  r.PRM1 = 0;
  r.PRM2 = r.PRM3 = r.PRM4 = r.PRM5 = 0;
}

void FreeCaptureCopy() {
  std::free(MenuCapture.copy);
  MenuCapture.copy = nullptr;
}

// FrozenBackground onto the surface, opaque; false when the lock failed.
bool PutFrozenBackground(Surface* surface) {
  SurfaceDesc desc = {};
  if (!surface || LockSurface(surface, &desc) != 0) return false;
  uint16_t* pixels = static_cast<uint16_t*>(desc.lpSurface);
  // lPitch is in bytes and a pixel has two, so half of it is the row length in pixels. The copied
  // size is then cut to the surface, and a smaller surface gets the upper left part of the
  // picture.
  const int pitch = desc.lPitch / 2;
  const int w = std::min<int>(kCaptureWidth, std::min<int>(pitch, static_cast<int>(desc.dwWidth)));
  const int h = std::min<int>(kCaptureHeight, static_cast<int>(desc.dwHeight));
  for (int y = 0; y < h; ++y)
    std::memcpy(pixels + static_cast<size_t>(y) * pitch, FrozenBackground + y * kCaptureWidth, 2 * w);
  UnlockSurface(surface);
  return true;
}

// The capture of the surface into the copy and FrozenBackground; false when the lock failed.
bool TakeCapture(Surface* surface) {
  // MenuCapture.copy must already hold kCaptureWidth x kCaptureHeight pixels; DrawMenuCapture
  // allocates it just before the call.
  SurfaceDesc desc = {};
  if (!surface || LockSurface(surface, &desc) != 0) return false;
  const uint16_t* pixels = static_cast<const uint16_t*>(desc.lpSurface);
  const int pitch = desc.lPitch / 2;
  const int w = std::min<int>(kCaptureWidth, std::min<int>(pitch, static_cast<int>(desc.dwWidth)));
  const int h = std::min<int>(kCaptureHeight, static_cast<int>(desc.dwHeight));
  for (int y = 0; y < h; ++y) {
    std::memcpy(MenuCapture.copy + y * kCaptureWidth, pixels + static_cast<size_t>(y) * pitch, 2 * w);
    std::memcpy(FrozenBackground + y * kCaptureWidth, pixels + static_cast<size_t>(y) * pitch, 2 * w);
  }
  UnlockSurface(surface);
  return true;
}

}  // namespace

// Takes back the push made by OpenMenu. If a menu was opened with none current, stack[0] holds -1
// and depth is 0; refusing it puts current back to -1 and depth to -1. When the menu is not the
// current one, its record is closed and the stack stays untouched.
void RefuseMenuOpening(int menu) {
  if (!IsMenuNumber(menu)) return;
  MenuWindow[menu].open = 0;
  MenuWindow[menu].shown = 0;
  if (MenuStack.current != menu) return;
  if (MenuStack.depth >= 0) {
    MenuStack.current = MenuStack.stack[MenuStack.depth];
    MenuStack.stack[MenuStack.depth] = -1;
    --MenuStack.depth;
  } else {
    MenuStack.current = -1;
  }
}

void LoadMenuGraphics() {
  SetMenuHotspots();
  for (MenuWindowRecord& r : MenuWindow) {
    r.open = 0;
    r.shown = 0;
    r.STATE = 0;
    r.PRM1 = 0;
    r.PRM2 = r.PRM3 = r.PRM4 = r.PRM5 = 0;
  }
  // The stack, the fade and the capture start again with the records: a menu the last game left
  // opening, closing or standing (the hot-key frame among them) would refuse every key of the next.
  MenuStack = kMenuStackStart;
  MenuFade = {};
  // The capture is not overwritten as a whole like the fade, because it owns the copy's memory:
  // the pointer has to be freed before it is cleared.
  MenuCapture.state = 0;
  FreeCaptureCopy();
  CloseCharacterPages();
  std::memset(ItemListIds, 0, sizeof ItemListIds);
  // The pictures are freed first, so a reload at the title keeps nothing of the last load.
  SPR_LoadMsa("grpdata.pac", "System.msa", kMenuAnimeSlot, kMenuFirstGraphic, kUserGraphicFirst);
  LoadPackImage("grpdata.pac", "LifeBar2.bmp", &MenuWindow[kLifeBarMenu].sheet);
  LoadPackImage("grpdata.pac", "grp004.bmp", &MenuSheet);
  LoadPackImage("grpdata.pac", "cons.bmp", &ConsPicture);
  LoadPackImage("grpdata.pac", "itmmrk.bmp", &ItemMarkPicture);
  LoadPackImage("grpdata.pac", "menumark.bmp", &MenuMarkPicture);
  for (int m = 0; m <= 16; ++m) {
    MenuWindow[m].open = 0;
    MenuWindow[m].shown = 0;
  }
  // The loops above have closed the life bar record, so this toggle opens it. The strip then
  // slides from y -48 in steps of 16 and stands at 16 after four calls of DrawPartyGauges, or
  // after one with EffectSkip.
  ToggleLifeBars();
  LoadDigitFont();
  // Drains left from an earlier game would otherwise show as lost life on the new party's bars.
  for (int s = 0; s < 3; ++s) LifeBarHpDrain[s] = LifeBarSpDrain[s] = 0;
}

// Counterpart of LoadMenuGraphics. The strip picture goes too, although RedrawLifeBars makes it
// later; the card and cast buffers are released by CloseAllMenus.
void FreeMenuGraphics() {
  FreeDigitFont();
  FreeImage(&MenuWindow[kLifeBarMenu].sheet);
  FreeImage(&MenuSheet);
  FreeImage(&ConsPicture);
  FreeImage(&ItemMarkPicture);
  FreeImage(&MenuMarkPicture);
  SPR_FreeMsa(kMenuAnimeSlot, 1);
  FreeBuffer16(&LifeBarBuffer);
}

void OpenMenu(int menu) {
  // Opening the current menu again would push it on top of itself and toggle it shut.
  if (MenuStack.closing != -1 || MenuStack.opening != -1 || menu == MenuStack.current) return;
  if (!IsMenuNumber(menu) || MenuStack.depth + 1 >= kMenuStackSize) return;
  // The push comes before the toggle, so that RefuseMenuOpening finds the stack in the form it
  // undoes. Opening a first menu stores -1 in stack[0]; opening a second from it stores the first
  // in stack[1], with depth 1.
  ++MenuStack.depth;
  MenuStack.stack[MenuStack.depth] = MenuStack.current;
  MenuStack.current = menu;
  ToggleMenu(menu);
}

void CloseMenu() {
  const int menu = MenuStack.current;
  if (menu == -1) return;
  if (ToggleMenu(menu) != 0) {
    MenuStack.current = MenuStack.depth >= 0 ? MenuStack.stack[MenuStack.depth] : -1;
    // These five menus are toggled again when the one above them closes. Any other menu, or -1,
    // becomes current without a toggle.
    switch (MenuStack.current) {
      case kCommandRingMenu: case kPartyMenu: case kStatusMenu: case kItemMenu: case kActionRingMenu:
        ToggleMenu(MenuStack.current);
        break;
      default:
        break;
    }
  }
  if (MenuStack.depth >= 0) --MenuStack.depth;
}

// Takes a menu out from anywhere in the stack. The number must be that of a real menu: the last
// entry is refilled with -1, so a search for -1 would keep finding matches and not end.
void RemoveMenuFromStack(int menu) {
  for (int k = 0; k < kMenuStackSize;) {
    if (MenuStack.stack[k] != menu) {
      ++k;
      continue;
    }
    // The later entries move down one place and k stays where it is, because the entry now at k
    // has not been checked yet. A stack of -1, A, B at depth 2 becomes -1, B at depth 1 when A is
    // removed.
    for (int j = k; j + 1 < kMenuStackSize; ++j) MenuStack.stack[j] = MenuStack.stack[j + 1];
    MenuStack.stack[kMenuStackSize - 1] = -1;
    if (MenuStack.depth >= 0) --MenuStack.depth;
    if (menu == MenuStack.current) MenuStack.current = MenuStack.depth >= 0 ? MenuStack.stack[MenuStack.depth] : -1;
  }
  // Reached whether or not the stack held the menu.
  switch (menu) {
    case kPartyMenu: case kStatusMenu: case kEquipPageMenu: case kSpellPageMenu: case kTechPageMenu:
      ToggleMenu(menu);
      break;
    default:
      break;
  }
}

// Ends everything at once: the records are cleared directly instead of being toggled, so no
// closing phase runs. The current menu is cleared by itself because the stack holds just the menus
// beneath it.
void CloseAllMenus() {
  ClearMenuRecord(MenuStack.current);
  for (int k = 0; k <= MenuStack.depth && k < kMenuStackSize; ++k) {
    ClearMenuRecord(MenuStack.stack[k]);
    MenuStack.stack[k] = -1;
  }
  // DrawMenuCapture hides the party and the monsters when it takes its picture and does not show
  // them again itself.
  SetPartySpritesVisible(-1, 1);
  SetMonsterVisible(-1, 1);
  SetDisplayMode(0);
  RingCursor = -1;
  RingSettledSlot = 0;
  RingHighlightX = RingHighlightY = 48;
  MenuStack.opening = MenuStack.closing = MenuStack.depth = MenuStack.current = -1;
  // The hot-key frame goes too, or the function keys would stay refused.
  MenuStack.hotKeyTarget = -1;
  ClearMenuRecord(kHotKeyFrameMenu);
  MenuWindow[kHotKeyFrameMenu].STATE = 0;
  // Going straight to 0 skips state 3, so the frozen picture is not drawn one last time.
  MenuCapture.state = 0;
  FreeCaptureCopy();
  // The loop variable is a reference so that FreeBuffer16 gets the address of the array element,
  // not that of a local copy.
  for (uint16_t*& buffer : PartyCardBuffers) FreeBuffer16(&buffer);
  CloseCharacterPages();
  FreeBuffer16(&CastListBuffer);
  FreeBuffer16(&PartyCardBuffer);
  FreeBuffer16(&CastDescriptionBuffer);
  // A dim still running would darken the scene again at the next step.
  MenuFade.state = 0;
  SetScreenTint(100, 100, 100);
}

// Answers 0 while a menu is opening or closing, and 1 otherwise. The 1 does not mean that a menu
// took the input: it is also the answer with no current menu, and for menus without a case here,
// such as the settings.
int UpdateMenuInput(const InputRecord& held, const InputRecord& pressed) {
  if (MenuStack.closing != -1 || MenuStack.opening != -1) return 0;
  switch (MenuStack.current) {
    case kCommandRingMenu: UpdateCommandRingInput(held, pressed); break;
    case kPartyMenu: UpdatePartyMenuInput(held, pressed); break;
    case kStatusMenu: UpdateStatusMenuInput(held, pressed); break;
    case kItemMenu: UpdateItemMenuInput(held, pressed); break;
    case kActionRingMenu: UpdateSubCommandRingInput(held, pressed); break;
    case kSpellCastMenu: UpdateMagicMenuInput(held, pressed); break;
    case kTechCastMenu: UpdateTechMenuInput(held, pressed); break;
    case kEquipPageMenu: UpdateEquipPageInput(held, pressed); break;
    case kSpellPageMenu: UpdateMagicPageInput(held, pressed); break;
    case kTechPageMenu: UpdateTechPageInput(held, pressed); break;
    default: break;
  }
  return 1;
}

void UpdateMenus() {
  if (MenuStack.current != -1) SelectCursorShape(17);
  StepBrightnessFade();
  // Moves by 4 a frame and stops at -24; an offset of -8 gets there in four frames.
  if (TabSetState == 2) MenuStack.tabStripOffset = std::max(MenuStack.tabStripOffset - 4, -24);
  ++MenuFrameCounter;
  // The closing menu is stepped before the current one, and UpdateCurrentItemMenu reads
  // MenuStack.closing after this step. Two menus can therefore move in the same frame, one leaving
  // while the other is current.
  UpdateClosingMenu(MenuStack.closing);
  UpdateCurrentMenu(MenuStack.current);
}

// The order of the calls is the order of the layers. The frozen picture is opaque and covers the
// gauges and the arrow drawn before it, while the command ring and the menus come on top.
void DrawMenus(Surface* surface) {
  DrawPartyGauges(surface);
  DrawLeaderArrow(surface);
  DrawMenuCapture(surface);
  DrawCommandRing(surface);
  // The calls above must run without a current menu too: DrawPartyGauges also advances the slide
  // and the drains, and DrawMenuCapture has to finish its state 3 after the last menu has gone.
  if (MenuStack.current == -1) return;
  DrawSubCommandRing(surface);
  DrawPartyMenu(surface);
  DrawStatusMenu(surface);
  DrawItemMenu(surface);
  DrawMagicMenu(surface);
  DrawTechMenu(surface);
  DrawEquipPage(surface);
  DrawMagicPage(surface);
  DrawTechPage(surface);
  DrawMenuTabs(surface);
  DrawSettingsWindowInGame(surface);
  DrawMenuPartySprites(surface);
  DrawPartyDetail(surface);
}

int GetCurrentMenu() { return MenuStack.current; }

// Also true during an opening or closing phase in which no menu is current.
int IsMenuActive() {
  return MenuStack.current != -1 || MenuStack.opening != -1 || MenuStack.closing != -1 ? 1 : 0;
}

uint32_t IsMenuWindowOpen(int menu) { return IsMenuNumber(menu) ? MenuWindow[menu].open : 0; }

uint32_t IsMenuWindowShown(int menu) { return IsMenuNumber(menu) ? MenuWindow[menu].shown : 0; }

// A parameter of -1 leaves its field as it is, so -1 itself cannot be stored this way. PRM1 keeps
// just the low 8 bits: 300 is stored as 44.
void SetMenuWindow(int menu, int prm1, int prm2, int prm3, int prm4, int prm5) {
  if (!IsMenuNumber(menu)) return;
  MenuWindowRecord& r = MenuWindow[menu];
  if (prm1 != -1) r.PRM1 = static_cast<uint8_t>(prm1);
  if (prm2 != -1) r.PRM2 = static_cast<int16_t>(prm2);
  if (prm3 != -1) r.PRM3 = static_cast<int16_t>(prm3);
  if (prm4 != -1) r.PRM4 = static_cast<int16_t>(prm4);
  if (prm5 != -1) r.PRM5 = static_cast<int16_t>(prm5);
}

// Answers 0 and changes nothing while a fade runs. A start of -1 continues from the last value
// applied; reading red is enough, since all three channels are set alike here.
int StartBrightnessFade(int from, int to, int frames) {
  if (MenuFade.state == 1) return 0;
  if (from == -1) from = MenuFade.lastR;
  MenuFade.state = 1;
  MenuFade.fromR = MenuFade.fromG = MenuFade.fromB = from;
  MenuFade.toR = MenuFade.toG = MenuFade.toB = to;
  MenuFade.frames = frames;
  MenuFade.step = 0;
  MenuFade.lastR = MenuFade.lastG = MenuFade.lastB = from;
  return 1;
}

void StepBrightnessFade() {
  MenuFadeRecord& f = MenuFade;
  if (f.state == 1) {
    // A fade of no frames applies its end value at once.
    auto value = [&](int from, int to) { return f.frames > 0 ? from + (to - from) * f.step / f.frames : to; };
    f.lastR = value(f.fromR, f.toR);
    f.lastG = value(f.fromG, f.toG);
    f.lastB = value(f.fromB, f.toB);
    SetScreenTint(f.lastR, f.lastG, f.lastB);
    ++f.step;
    // State 2 lasts until the next call, which sets it to 0; a new fade may already start during
    // it.
    if (f.step > f.frames) f.state = 2;
  } else if (f.state == 2) {
    f.state = 0;
  }
}

// The answer of StartBrightnessFade is not read, so a dim requested during a running fade is
// dropped. With EffectSkip the tint and the life bars are in place at once, with no fade or slide.
void DimMenuBackground(int frames) {
  if (SettingsBlock.EffectSkip == 0) {
    StartBrightnessFade(100, 40, frames);
  } else {
    SetScreenTint(40, 40, 40);
    ShowLifeBarsAtOnce();
  }
}

void UndimMenuBackground(int frames) {
  if (SettingsBlock.EffectSkip == 0)
    StartBrightnessFade(40, 100, frames);
  else
    SetScreenTint(100, 100, 100);
}

// This just records the request; DrawMenuCapture carries it out, since the work needs the surface.
// Values other than 0 and 1 do nothing.
void SetMenuCapture(int on) {
  if (on == 1)
    MenuCapture.state = 1;
  else if (on == 0)
    MenuCapture.state = 3;
}

int GetMenuCaptureState() { return MenuCapture.state; }

void DrawMenuCapture(Surface* surface) {
  switch (MenuCapture.state) {
    case 1:
      // State 1 can run again after a failed lock, and the block of the earlier try would be lost
      // if it were not freed first.
      FreeCaptureCopy();
      MenuCapture.copy = static_cast<uint16_t*>(std::calloc(kCaptureWidth * kCaptureHeight, sizeof(uint16_t)));
      if (!MenuCapture.copy || !TakeCapture(surface)) return;  // tried again next frame
      // Hidden only after the picture has been taken: a failed capture leaves the sprites visible
      // and the state at 1.
      SetPartySpritesVisible(-1, 0);
      SetMonsterVisible(-1, 0);
      ClearDrawList();
      MenuCapture.state = 2;
      break;
    case 2:
      PutFrozenBackground(surface);
      break;
    case 3:
      // Draws the picture once more in the frame that ends the capture. If the lock fails, the
      // state stays 3 and the next call tries again.
      if (!PutFrozenBackground(surface)) return;
      FreeCaptureCopy();
      MenuCapture.state = 0;
      break;
    default:
      break;
  }
}

void SetMenuHotspots() {
  // Page 2 has four rows of two columns, the even region on the left and the odd one on the right.
  // Row 3 of the first group is regions 6 and 7 at y 354. The 16x16 boxes lie inside the 276x100
  // boxes that start at the same corner.
  for (int i = 0; i < 4; ++i) {
    SetMouseRegion(2, 2 * i, 40, 24 + 110 * i, 16, 16, 1);
    SetMouseRegion(2, 2 * i + 1, 324, 24 + 110 * i, 16, 16, 1);
    SetMouseRegion(2, 2 * i + 8, 48, 48 + 112 * i, 56, 64, 1);
    SetMouseRegion(2, 2 * i + 9, 328, 48 + 112 * i, 56, 64, 1);
    SetMouseRegion(2, 2 * i + 16, 40, 24 + 110 * i, 276, 100, 1);
    SetMouseRegion(2, 2 * i + 17, 324, 24 + 110 * i, 276, 100, 1);
  }
  for (int k = 0; k < 4; ++k) SetMouseRegion(4, k, 69, 216 + 24 * k, 128, 16, 1);
  // Twelve rows of 20 pixels from y 208 end at 448, exactly where regions 16 and 17 begin.
  for (int k = 0; k < 12; ++k) SetMouseRegion(4, 4 + k, 416, 208 + 20 * k, 176, 20, 1);
  SetMouseRegion(4, 16, 472, 448, 32, 16, 1);
  SetMouseRegion(4, 17, 504, 448, 32, 16, 1);
  SetMouseRegion(7, 0, 64, 32, 80, 24, 1);
  SetMouseRegion(7, 1, 168, 32, 80, 24, 1);
  SetMouseRegion(7, 2, 272, 32, 80, 24, 1);
  SetMouseRegion(7, 3, 288, 352, 32, 16, 1);
  SetMouseRegion(7, 4, 320, 352, 32, 16, 1);
  // Regions 5-12 are the eight boxes SelectRosterSlot reads, so their numbers and order must stay
  // in step with it. The boxes are 56 wide at a step of 64, which leaves gaps of 8 pixels that
  // belong to none of them.
  for (int k = 0; k < 8; ++k) SetMouseRegion(7, 5 + k, 88 + 64 * k, 376, 56, 72, 1);
  SetMouseRegion(11, 0, 48, 400, 64, 16, 1);
  SetMouseRegion(11, 1, 112, 400, 64, 16, 1);
}

// A KeyMode of 1 switches the pointer off for the menus: no region is hovered here, and
// GetMenuMouseButton reports no button.
int GetMenuHotZone(int button) { return SettingsBlock.KeyMode == 1 ? -1 : GetHoverRegion(button); }

int GetMenuMouseButton(int button) {
  return SettingsBlock.KeyMode == 1 ? 0 : static_cast<int>(IsMouseButtonOnScreen(button));
}

void DrawMenuCursorBar(uint16_t* pixels, int x, int y, int pitch, int height, int w, int h) {
  // Wraps the caller's pixels as a picture without copying them, with the pitch as its width, so
  // the frame is drawn straight into the target.
  ImageRecord picture = {pitch, height, reinterpret_cast<uint8_t*>(pixels), nullptr};
  DrawRainbowFrame(&picture, x, y, w, h, static_cast<int>(MenuFrameCounter), 2);
}

// Draws the border alone and leaves the inside untouched. Width and height should be multiples of
// 4: the edges are built from 8-pixel tiles plus at most one 4-pixel piece, and other sizes leave
// a gap before the far corner.
void DrawMenuWindowFrame(uint16_t* pixels, int x, int y, int pitch, int height, int w, int h, int tone) {
  const ImageRecord& sheet = MenuSheet;
  // The tiles are read from x 0-23 and y 144-167 of the sheet, hence the minimum of 24x168.
  if (!sheet.pixels || !sheet.palette || sheet.width < 24 || sheet.height < 168) return;
  uint16_t palette[256];
  const uint8_t t = static_cast<uint8_t>(tone);
  MakeTonedPalette(palette, sheet.palette, t, t, t);
  auto tile = [&](int dx, int dy, int tw, int th, int sx, int sy) {
    BlitIndexed(pixels, dx, dy, pitch, height, tw, th, sheet.pixels, sx, sy, sheet.width, palette, 0, nullptr);
  };
  // For w 100 this gives 11 columns: the loop fills x+8 to x+88, the 4-pixel piece reaches x+92,
  // and the corner takes the last 8. For w 96 the loop already ends at the corner.
  const int columns = (w - 8) / 8, rows = (h - 8) / 8;
  tile(x, y, 8, 8, 0, 144);
  tile(x + w - 8, y, 8, 8, 16, 144);
  tile(x, y + h - 8, 8, 8, 0, 160);
  tile(x + w - 8, y + h - 8, 8, 8, 16, 160);
  for (int k = 1; k <= columns - 1; ++k) {
    tile(x + 8 * k, y, 8, 8, 8, 144);
    tile(x + 8 * k, y + h - 8, 8, 8, 8, 160);
  }
  for (int k = 1; k <= rows - 1; ++k) {
    tile(x, y + 8 * k, 8, 8, 0, 152);
    tile(x + w - 8, y + 8 * k, 8, 8, 16, 152);
  }
  if (w % 8 == 4) {
    tile(x + 8 * columns, y, 4, 8, 12, 144);
    tile(x + 8 * columns, y + h - 8, 4, 8, 12, 160);
  }
  if (h % 8 == 4) {
    tile(x, y + 8 * rows, 8, 4, 0, 156);
    tile(x + w - 8, y + 8 * rows, 8, 4, 16, 156);
  }
}

void DrawWrappedText(uint16_t* pixels, int, int, int pitch, int height, int perLine, int fontContext,
                     const char* text) {
  if (!text || perLine <= 0) return;
  // Each character is taken as two bytes, and an odd last byte is dropped. With perLine 10, a text
  // of 50 bytes gives lines of 10, 10 and 5 characters at y 12, 28 and 44.
  const size_t characters = std::strlen(text) / 2;
  for (size_t first = 0, line = 0; first < characters; first += perLine, ++line) {
    const size_t count = std::min<size_t>(perLine, characters - first);
    const std::string part(text + 2 * first, 2 * count);
    // The part goes in as an argument of "%s", so a percent sign in the text is not read as a
    // format.
    DrawFontText(pixels, 24, 12 + 16 * static_cast<int>(line), pitch, height, fontContext, "%s", part.c_str());
  }
}

void DrawWindowInfo(Surface* surface, int panelY) {
  if (!DebugMode || !surface) return;
  SurfaceDesc desc = {};
  if (LockSurface(surface, &desc) != 0) return;
  uint16_t* pixels = static_cast<uint16_t*>(desc.lpSurface);
  const int pitch = desc.lPitch / 2, height = static_cast<int>(desc.dwHeight);
  const int menu = MenuStack.current;
  const bool any = IsMenuNumber(menu);
  const uint16_t colour = any ? MakeColor(255, 255, 255) : MakeColor(128, 128, 128);
  // Without a current menu the panel shows zeros from this empty record, in grey instead of white.
  const MenuWindowRecord none = {};
  const MenuWindowRecord& r = any ? MenuWindow[menu] : none;
  const int values[7] = {any ? menu : 0, static_cast<int>(r.STATE), r.PRM1, r.PRM2, r.PRM3, r.PRM4, r.PRM5};
  // Each label is the format for the value at the same index, so the two arrays must keep the same
  // order and length.
  const char* const labels[7] = {"NO   :%04d", "STATE:%04d", "PRM1 :%04d", "PRM2 :%04d",
                                 "PRM3 :%04d", "PRM4 :%04d", "PRM5 :%04d"};
  SPR_DrawSmallTextColor(pixels, 32, panelY, pitch, height, colour, "WINDOW INFOMATION.");
  for (int i = 0; i < 7; ++i)
    SPR_DrawSmallTextColor(pixels, 32, panelY + 8 * (i + 1), pitch, height, colour, labels[i], values[i]);
  UnlockSurface(surface);
}

}  // namespace kt
