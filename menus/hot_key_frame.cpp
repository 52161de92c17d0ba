/*
 * Runs two windows of the menu stack: a frame that dims the scene before a function key's menu
 * opens inside it, and the settings window. OpenHotKeyMenu pushes the frame and records the target
 * in MenuStack.hotKeyTarget; UpdateHotKeyFrame waits, opens the target, and later finishes the
 * close. The settings pair follows the same pattern of a toggle that starts a change and an update
 * that completes it. A target has to clear MenuStack.closing before it calls OpenHotKeyMenu(-1),
 * because the frame then claims that field for its own close.
 */
#include "menus/hot_key_frame.h"

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/mouse.h"
#include "engine/utils.h"
#include "frontend/title_windows.h"
#include "frontend/settings_window.h"
#include "game/settings.h"
#include "magic/screen_tint.h"
#include "menus/command_ring.h"
#include "menus/life_bars.h"
#include "menus/menu_window.h"

namespace kt {

namespace {

MenuWindowRecord& Frame() { return MenuWindow[kHotKeyFrameMenu]; }
MenuWindowRecord& Config() { return MenuWindow[kSettingsMenu]; }

// True whether the frame is the current menu or on top of the stack, so it can be asked on either
// side of the pop.
bool FrameHoldsSettings() {
  return MenuStack.hotKeyTarget == kSettingsMenu &&
         (MenuStack.current == kHotKeyFrameMenu ||
          (MenuStack.depth >= 0 && MenuStack.stack[MenuStack.depth] == kHotKeyFrameMenu));
}

bool RingUnder() { return MenuStack.depth >= 0 && MenuStack.stack[MenuStack.depth] == kCommandRingMenu; }

// What a target's close does for the frame: the scene live again and the tint back at once.
void ReleaseScene() {
  SetMenuCapture(0);
  SetPartySpritesVisible(-1, 1);
  SetMonsterVisible(-1, 1);
  SetDisplayMode(0);
}

}  // namespace

void OpenHotKeyMenu(int menu) {
  if (MenuStack.hotKeyTarget == -1) {
    if (menu == -1) return;  // no frame to close
    if (menu != kItemMenu && menu != kPartyMenu && menu != kSettingsMenu) {
      ErrorPrint("OpenHotKeyMenu: menu %d is not opened by a function key\n", menu);
      return;
    }
    // The frame's push writes stack[depth + 1], so a full stack refuses the key.
    if (MenuStack.depth + 1 >= kMenuStackSize) return;
    ToggleHotKeyFrame(menu);
    MenuStack.hotKeyTarget = menu;
    return;
  }
  // While a target is recorded, another function key does nothing and only -1 gets through. The
  // target is cleared when the close has finished, in UpdateHotKeyFrame.
  if (menu == -1 && Frame().open) ToggleHotKeyFrame(-1);
}

int ToggleHotKeyFrame(int target) {
  MenuWindowRecord& r = Frame();
  r.open = r.open ? 0 : 1;
  if (r.open) {
    if (MenuStack.current != kHotKeyFrameMenu) {  // OpenMenu has pushed it already
      ++MenuStack.depth;
      MenuStack.stack[MenuStack.depth] = MenuStack.current;
      MenuStack.current = kHotKeyFrameMenu;
    }
    r.shown = 0;
    r.STATE = 0;
    r.PRM1 = 0;
    r.PRM2 = r.PRM3 = r.PRM4 = 0;
    // Kept for UpdateHotKeyFrame, which opens it after the wait.
    r.PRM5 = static_cast<int16_t>(target);
    MenuStack.opening = kHotKeyFrameMenu;
    SaveScreenTintBase();
    // After the dim, which shows the life bars at once under EffectSkip: they slide out either way.
    DimMenuBackground(16);
    ToggleLifeBars();
  } else {
    if (MenuStack.depth >= 0) {
      MenuStack.stack[MenuStack.depth] = -1;
      --MenuStack.depth;
    }
    SetDisplayMode(0);
    r.PRM1 = 0;
    MenuStack.opening = -1;
    MenuStack.closing = kHotKeyFrameMenu;
  }
  return 0;
}

// Stepped as the current menu, and once more as the closing one during the close.
void UpdateHotKeyFrame() {
  MenuWindowRecord& r = Frame();
  if (r.open && !r.shown) {
    // Counts 17 calls; the eighteenth opens the target.
    if (r.PRM1 < kHotKeyWaitFrames) {
      ++r.PRM1;
      return;
    }
    SetScreenTint(40, 40, 40);
    SetMenuCapture(1);
    r.PRM1 = 0;
    r.shown = 1;
    MenuStack.opening = -1;
    const int target = r.PRM5;
    OpenMenu(target);
    // A target that refused to open leaves the frame current: it closes behind it.
    if (MenuStack.current == kHotKeyFrameMenu) {
      // No target close will run, so the scene, the capture, the tint and the life bars are put
      // back here.
      ReleaseScene();
      if (MenuCapture.state == 3 && !MenuCapture.copy) MenuCapture.state = 0;  // never taken
      SetScreenTint(100, 100, 100);
      ToggleLifeBars();
      OpenHotKeyMenu(-1);
    }
    return;
  }
  if (!r.open && r.shown && MenuStack.closing == kHotKeyFrameMenu) {
    if (r.PRM1 < kHotKeyWaitFrames && !SettingsBlock.EffectSkip) {
      ++r.PRM1;
      return;
    }
    SetScreenTint(100, 100, 100);
    RestoreScreenTintBase();
    r.shown = 0;
    r.PRM1 = 0;
    MenuStack.closing = -1;
    MenuStack.current = -1;
    MenuStack.hotKeyTarget = -1;
    SetMouseRegionPage(0);
  }
}

void ToggleConfigMenu() {
  MenuWindowRecord& r = Config();
  r.open = r.open ? 0 : 1;
  if (r.open) {
    r.shown = 0;
    OpenSettingsWindow();
    if (RingUnder()) ToggleCommandRing();
    SetBackBufferMode(2);
    if (SettingsBlock.EffectSkip)
      HideLifeBarsAtOnce();
    else
      MenuWindow[kLifeBarMenu].open = 0;
    r.PRM1 = 0;
    r.PRM2 = r.PRM3 = r.PRM4 = r.PRM5 = 0;
    MenuStack.opening = kSettingsMenu;
    return;
  }
  r.PRM1 = 0;
  MenuStack.closing = kSettingsMenu;
  if (RingUnder() || MenuStack.hotKeyTarget == MenuStack.current) ReleaseScene();
  if (FrameHoldsSettings())
    SetScreenTint(100, 100, 100);
  else
    UndimMenuBackground(16);
  SetMenuHotspots();
}

void UpdateConfigMenuState() {
  MenuWindowRecord& r = Config();
  if (r.open) {
    r.shown = 1;
    // The window is not run once a close is under way; an answer other than -1 ends it.
    if (MenuStack.closing == -1 && RunSettingsWindow() != -1) CloseMenu();
    return;
  }
  if (!r.shown || MenuStack.closing != kSettingsMenu) return;
  ++r.PRM1;
  // Counted before the test: the 16th call finishes the close, or the first one under EffectSkip.
  if (r.PRM1 < kConfigCloseFrames && !SettingsBlock.EffectSkip) return;
  ToggleLifeBars();
  r.shown = 0;
  r.PRM1 = 0;
  MenuStack.closing = -1;
  SetMenuHotspots();
  SetScreenTint(100, 100, 100);
  if (FrameHoldsSettings()) OpenHotKeyMenu(-1);
  RestoreScreenTintBase();
}

}  // namespace kt
