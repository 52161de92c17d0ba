/*
 * Drives the frame that a function key or pad button puts around the party, item or settings menu,
 * and counts its steps frame by frame. OpenHotKeyMenu notes the wanted menu in
 * MenuStack.hotKeyTarget and opens the frame, the target becomes the current menu on the
 * eighteenth frame, and closing the target makes the frame close after it. Frame runs input,
 * update and drawing once, so the numbers expected here are counts of its calls. The menu stack,
 * windows, mouse page and screen tint are globals, so SetUp gives them a known start and
 * ExpectFrameGone checks that they came back to it.
 */
#include "menus/hot_key_frame.h"

#include <gtest/gtest.h>

#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/tactical_input.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "frontend/scene.h"
#include "frontend/title.h"
#include "frontend/title_windows.h"
#include "game/choice.h"
#include "game/game_mode.h"
#include "magic/screen_tint.h"
#include "platform/input.h"
#include "maps/dungeon_view.h"
#include "menus/command_ring.h"
#include "platform/headless/headless.h"
#include "tests/menus/menu_fixture.h"

namespace kt::test {
namespace {

// Game mode 7 with one walking member, the life bars up and an undimmed tint of 100.
// ExpectFrameGone compares against this start, so a value changed in SetUp may have to change
// there too.
class HotKeyFrameTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    LoadPackImage("grpdata.pac", "grp004.bmp", &MenuSheet);
    SetGameMode(7);
    SetSceneState(0);
    DungeonView = {};
    ClearMouseRegions();
    MouseState = {};
    MouseRegionState = {};
    // Zero would name region 0, so the cleared record needs -1 to say that the pointer is over no
    // region.
    MouseRegionState.region = -1;
    Walk(0, 0, 100, 100, 10, 10);
    CharacterTable[0].x = 16;
    CharacterTable[0].y = 12;
    ActingMember = 0;
    ResetFrontEndScenes();
    SetScreenTint(100, 100, 100);
    // Open and shown from the start, so a test can see the frame put the bars away and bring them
    // back.
    MenuWindow[kLifeBarMenu].open = 1;
    MenuWindow[kLifeBarMenu].shown = 1;
  }
  void TearDown() override {
    CloseAllMenus();
    ResetFrontEndScenes();
    PressedInput = {};
    FreeImage(&RingIconPicture);
    FreeImage(&MenuSheet);
    SetGameMode(0);
    MenuFixture::TearDown();
  }
  // One menu frame, with field f pressed (-1 none).
  void Frame(int f = -1) {
    // The press goes in both through the PressedInput global and as an argument, while the held
    // record stays empty, so no key repeat can start. The global is cleared at the end so that the
    // press lasts one frame.
    InputRecord pressed = {};
    if (f >= 0) pressed.field[f] = 1;
    PressedInput = pressed;
    UpdateMenuInput({}, pressed);
    UpdateMenus();
    DrawMenus(BackBuffer);
    PressedInput = {};
  }
  // Frames until the condition holds, at most n: how many, -1 when it did not.
  template <typename Done>
  int FramesUntil(Done done, int n = 60) {
    // The condition is tested after a frame has run, so the smallest answer is 1, even when it
    // already held before the call.
    for (int k = 1; k <= n; ++k) {
      Frame();
      if (done()) return k;
    }
    return -1;
  }
  static int Tint() {
    // Red alone stands for the tint, since SetUp gives the three channels the same value.
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    return r;
  }
  // The frame closed and everything it changed put back.
  void ExpectFrameGone() {
    EXPECT_EQ(MenuStack.current, -1);
    EXPECT_EQ(MenuStack.hotKeyTarget, -1);
    EXPECT_EQ(MenuStack.closing, -1);
    // A depth of -1 is the empty stack; a single open menu has depth 0.
    EXPECT_EQ(MenuStack.depth, -1);
    EXPECT_EQ(MouseRegionState.page, 0);
    EXPECT_EQ(Tint(), 100);
    EXPECT_EQ(MenuWindow[kHotKeyFrameMenu].shown, 0u);
    EXPECT_EQ(MenuWindow[kLifeBarMenu].open, 1u);
  }
  // The settings window's cancel, then frames until it has answered and menu 9 closes.
  void CancelSettings() {
    // The wait below has no frame limit and relies on an active window to count its frames up to
    // 9.
    ASSERT_EQ(SystemWindow.active, 1);
    while (SystemWindow.frame < 9 || SystemWindow.redraw) Frame();
    Frame(InputButton(2));
    // The answer is only noted here; the menu starts to close some frames later, and the callers'
    // frame counts begin from that point.
    ASSERT_NE(SystemWindow.decidedAt, 0);
    ASSERT_NE(FramesUntil([] { return MenuStack.closing == kSettingsMenu; }, 12), -1);
  }
};

TEST_F(HotKeyFrameTest, ThePartyMenuOpensOnTheEighteenthFrameAndItsCloseEndsTheFrame) {
  OpenHotKeyMenu(kPartyMenu);
  EXPECT_EQ(MenuStack.current, kHotKeyFrameMenu);
  EXPECT_EQ(MenuStack.hotKeyTarget, kPartyMenu);
  EXPECT_EQ(MenuStack.opening, kHotKeyFrameMenu);
  EXPECT_EQ(MenuWindow[kLifeBarMenu].open, 0u);
  // A second function key while the frame is up does nothing.
  OpenHotKeyMenu(kPartyMenu);
  OpenHotKeyMenu(kItemMenu);
  EXPECT_EQ(MenuStack.depth, 0);
  // The frame keeps its target in its own window record too, so this would show kItemMenu if the
  // second key had got through.
  EXPECT_EQ(MenuWindow[kHotKeyFrameMenu].PRM5, kPartyMenu);
  EXPECT_EQ(FramesUntil([] { return MenuStack.current == kPartyMenu; }), 18);
  // The target has its own opening after it becomes current: 18 frames of waiting plus 14 make 32
  // until the party menu is fully shown.
  EXPECT_EQ(FramesUntil([] { return MenuWindow[kPartyMenu].shown == 1; }), 14);
  Frame(InputButton(2));
  EXPECT_EQ(MenuStack.closing, kPartyMenu);
  EXPECT_EQ(MenuStack.current, kHotKeyFrameMenu);
  EXPECT_EQ(Tint(), 100);  // set at once inside the frame
  // The cancel's own frame is the first of the 20 closing frames.
  EXPECT_EQ(FramesUntil([] { return MenuStack.closing != kPartyMenu; }), 19);
  // From the cancel on, the whole way back is 1 + 19 + 9 = 29 frames.
  EXPECT_EQ(FramesUntil([] { return MenuStack.current == -1; }), 9);
  ExpectFrameGone();
}

TEST_F(HotKeyFrameTest, TheItemMenuOpensOnTheEighteenthFrameAndItsCloseEndsTheFrame) {
  OpenHotKeyMenu(kItemMenu);
  EXPECT_EQ(FramesUntil([] { return MenuStack.current == kItemMenu; }), 18);
  // A second function key while the item menu is up does nothing.
  OpenHotKeyMenu(kPartyMenu);
  EXPECT_EQ(MenuStack.current, kItemMenu);
  // Waits for the opening to end as well as for the window to be shown, so that the cancel meets a
  // menu that is ready for input.
  ASSERT_NE(FramesUntil([] { return MenuWindow[kItemMenu].shown == 1 && MenuStack.opening == -1; }), -1);
  Frame(InputButton(2));
  EXPECT_EQ(MenuStack.closing, kItemMenu);
  EXPECT_EQ(Tint(), 100);  // set at once inside the frame
  EXPECT_NE(FramesUntil([] { return MenuStack.current == -1; }, 40), -1);
  ExpectFrameGone();
  EXPECT_EQ(MenuWindow[kItemMenu].open, 0u);
}

TEST_F(HotKeyFrameTest, WithEffectSkipTheDimIsImmediateAndTheTargetStillWaits) {
  SettingsBlock.EffectSkip = 1;
  OpenHotKeyMenu(kSettingsMenu);
  // No frame has run yet, so the tint of 40 was set by the opening call itself instead of by the
  // 17-frame dim.
  EXPECT_EQ(Tint(), 40);
  EXPECT_EQ(FramesUntil([] { return MenuStack.current == kSettingsMenu; }), 18);
  CancelSettings();
  // The settings menu's close and the frame's end on their first frame.
  EXPECT_EQ(FramesUntil([] { return MenuStack.current == -1; }), 1);
  ExpectFrameGone();
}

TEST_F(HotKeyFrameTest, SettingsInTheFrameCloseInSixteenFramesAndTheFrameInNine) {
  OpenHotKeyMenu(kSettingsMenu);
  // The dim runs 17 frames, then the tint is 40 and the scene captured.
  for (int k = 0; k < 17; ++k) Frame();
  EXPECT_EQ(MenuStack.current, kHotKeyFrameMenu);
  // This is frame 18, the first after the dim, and it hands over to the target.
  Frame();
  EXPECT_EQ(MenuStack.current, kSettingsMenu);
  EXPECT_EQ(Tint(), 40);
  EXPECT_EQ(MenuStack.opening, kSettingsMenu);  // the lock while menu 9 is up
  EXPECT_EQ(SceneState.step, kSettingsStep);
  CancelSettings();
  EXPECT_EQ(MenuStack.current, kHotKeyFrameMenu);
  EXPECT_EQ(Tint(), 100);
  EXPECT_EQ(FramesUntil([] { return MenuStack.closing != kSettingsMenu; }), 16);
  EXPECT_EQ(MenuStack.closing, kHotKeyFrameMenu);
  // The life bars return as soon as the frame starts to close, nine frames before it is gone.
  EXPECT_EQ(MenuWindow[kLifeBarMenu].open, 1u);
  EXPECT_EQ(FramesUntil([] { return MenuStack.current == -1; }), 9);
  ExpectFrameGone();
  // A function key works again.
  OpenHotKeyMenu(kItemMenu);
  EXPECT_EQ(MenuStack.current, kHotKeyFrameMenu);
}

TEST_F(HotKeyFrameTest, SettingsFromTheRingCancelledTurnTheRingBackInUndimmed) {
  OpenMenu(kCommandRingMenu);
  ASSERT_NE(FramesUntil([] { return MenuWindow[kCommandRingMenu].shown == 1 && MenuStack.opening == -1; }), -1);
  // Opened with OpenMenu, so no hot key frame is involved: the ring itself lies under the settings
  // menu and is the one to come back.
  OpenMenu(kSettingsMenu);
  EXPECT_EQ(MenuStack.current, kSettingsMenu);
  EXPECT_EQ(MenuWindow[kCommandRingMenu].open, 0u);
  CancelSettings();
  EXPECT_EQ(MenuStack.current, kCommandRingMenu);
  EXPECT_EQ(MenuWindow[kCommandRingMenu].open, 1u);
  ASSERT_NE(FramesUntil([] { return MenuStack.closing == -1 && MenuStack.opening == -1; }), -1);
  // Runs on after both animations have ended, so that a tint change arriving late would still be
  // caught.
  for (int k = 0; k < 20; ++k) Frame();
  EXPECT_EQ(Tint(), 100);
  EXPECT_EQ(MouseRegionState.page, kCommandRingPage);
  int x = 0, y = 0, w = 0, h = 0;
  EXPECT_EQ(GetMouseRegion(kCommandRingPage, 0, &x, &y, &w, &h), 1);
  EXPECT_EQ(MenuWindow[kLifeBarMenu].open, 1u);
}

TEST_F(HotKeyFrameTest, PadButtonFiveOpensThePartyMenuThroughTheFrameUnlessARingOrThePartyMenuIsUp) {
  // PadFieldControl reads the PressedInput global, which is therefore filled just for this call
  // and emptied again.
  const auto pressFive = [] {
    PressedInput = {};
    PressedInput.field[InputButton(5)] = 1;
    PadFieldControl();
    PressedInput = {};
  };
  pressFive();
  EXPECT_EQ(MenuStack.current, kHotKeyFrameMenu);
  EXPECT_EQ(MenuStack.hotKeyTarget, kPartyMenu);
  EXPECT_EQ(FramesUntil([] { return MenuStack.current == kPartyMenu; }), 18);
  CloseAllMenus();
  // With the command ring or the party menu open the button does nothing.
  for (int open : {kCommandRingMenu, kPartyMenu}) {
    SCOPED_TRACE(open);
    // The flag is set by hand without going through OpenMenu, so the stack stays empty and only
    // this flag can hold the button back.
    MenuWindow[open].open = 1;
    pressFive();
    EXPECT_EQ(MenuStack.hotKeyTarget, -1);
    EXPECT_EQ(MenuWindow[kHotKeyFrameMenu].open, 0u);
    MenuWindow[open].open = 0;
  }
}

TEST_F(HotKeyFrameTest, HeldF3OnAFloorOpensTheSettingsMenuThroughTheFrameOnce) {
  auto& vk = platform::headless::Input().vk;
  // F1 + 2 is F3, and the high bit marks a key as down. The table belongs to the headless platform
  // and outlives the test, so the key must be released again.
  vk[platform::vk::F1 + 2] = 0x80;
  DisplayMode = 0;  // the floor shown
  for (int k = 0; k < 5; ++k) {
    HandleDungeonKeys();
    Frame();
  }
  vk[platform::vk::F1 + 2] = 0;
  EXPECT_EQ(MenuStack.current, kHotKeyFrameMenu);
  EXPECT_EQ(MenuStack.hotKeyTarget, kSettingsMenu);
  EXPECT_EQ(MenuStack.depth, 0);
  // Five of the 18 frames already ran in the loop above, which leaves 13; a restart by the held
  // key would make it more.
  EXPECT_EQ(FramesUntil([] { return MenuStack.current == kSettingsMenu; }), 13);
  CancelSettings();
  EXPECT_EQ(FramesUntil([] { return MenuStack.closing != kSettingsMenu; }), 16);
  EXPECT_EQ(MenuWindow[kLifeBarMenu].open, 1u);
  EXPECT_EQ(FramesUntil([] { return MenuStack.current == -1; }), 9);
  ExpectFrameGone();
}

// F4 held on a floor while the frame that F2 opened closes: the prompt waits until the frame is
// gone, then opens with its own two boxes.
TEST_F(HotKeyFrameTest, F4WhileTheFrameClosesOnAFloorWaitsForTheFrameToGo) {
  auto& vk = platform::headless::Input().vk;
  DisplayMode = 0;
  ResetChoices();
  OpenHotKeyMenu(kPartyMenu);
  ASSERT_NE(FramesUntil([] { return MenuWindow[kPartyMenu].shown == 1; }), -1);
  Frame(InputButton(2));
  ASSERT_NE(FramesUntil([] { return MenuStack.closing == kHotKeyFrameMenu; }, 30), -1);
  vk[platform::vk::F1 + 3] = 0x80;
  int frames = 0;
  // The closing takes nine frames, so the limit of 20 only stops a frame that never ends.
  while (IsMenuActive() && frames < 20) {
    HandleDungeonKeys();
    EXPECT_NE(DisplayMode, 7);
    EXPECT_EQ(ChoiceBoxes.count, 0);
    Frame();
    ++frames;
  }
  ExpectFrameGone();
  // The key is still down, so the first call after the frame has gone is enough to open the
  // prompt.
  HandleDungeonKeys();
  vk[platform::vk::F1 + 3] = 0;
  EXPECT_EQ(DisplayMode, 7);
  EXPECT_EQ(GetSceneState(), 1);
  EXPECT_EQ(ChoiceBoxes.count, 2);
  ResetChoices();
  DisplayMode = 0;
  SetSceneState(0);
}

TEST_F(HotKeyFrameTest, CloseRequestsWithoutAFrameAndUnknownTargetsDoNothing) {
  OpenHotKeyMenu(-1);
  EXPECT_EQ(MenuStack.current, -1);
  EXPECT_EQ(MenuStack.closing, -1);
  // Neither 3 nor 17 is a menu the frame can hold, so the call has to give up before the frame's
  // own window opens.
  OpenHotKeyMenu(3);
  OpenHotKeyMenu(17);
  EXPECT_EQ(MenuStack.current, -1);
  EXPECT_EQ(MenuStack.hotKeyTarget, -1);
  EXPECT_EQ(MenuWindow[kHotKeyFrameMenu].open, 0u);
}

}  // namespace
}  // namespace kt::test
