/*
 * Drives the ring menu frame by frame with made-up key and pointer states, then reads the result
 * from the shared globals: the menu stack, the window records, the ring cursor, the highlight
 * position and the mouse page. A direction moves the cursor at once, the highlight travels after
 * it, and a key choice counts once the highlight has settled, while a click settles it directly.
 * Opening and closing are animations advanced by UpdateMenus, so the tests count frames. Since the
 * globals outlive a test, the fixture sets them all to known values before the ring is opened.
 */
#include "menus/command_ring.h"

#include <gtest/gtest.h>

#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_view.h"
#include "platform/headless/headless.h"
#include "tests/menus/menu_fixture.h"
#include "tests/support/wav_writer.h"

namespace kt::test {
namespace {

// The acting member stands at cell (16, 12) of an unscrolled view: screen (288, 208), so the
// ring centre is (336, 240) and the slots' corners are (288, 224), (320, 192), (352, 224),
// (320, 256) and (320, 224).
constexpr int kCx = 336, kCy = 240;

class CommandRingTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    folder.Write("WAV/148.wav", WavFile(1, 8000, 8, PatternBytes(80, 148)));
    LoadPackImage("grpdata.pac", "grp004.bmp", &MenuSheet);
    SetGameMode(7);
    SetSceneState(0);
    DungeonView = {};
    ClearMouseRegions();
    MouseState = {};
    MouseRegionState = {};
    // Region 0 is the ring's left slot, so a zeroed record would already point at it; -1 stands
    // for no region.
    MouseRegionState.region = -1;
    RingCursor = -1;
    RingSettledSlot = 0;
    // Cursor -1 and highlight (48, 48) differ from the opened ring's 4 and (320, 224), so the
    // values checked after the turn-in must have been written by the opening itself.
    RingHighlightX = RingHighlightY = 48;
    LeaderArrowVisible = LeaderArrowPhase = 0;
    FieldState.WalkLock = 0;
    Walk(0, 0, 100, 100, 10, 10);
    CharacterTable[0].x = 16;
    CharacterTable[0].y = 12;
    ActingMember = 0;
  }
  void TearDown() override {
    // The menus go first, while their pictures still exist; the base fixture goes last, as it was
    // set up first.
    CloseAllMenus();
    FreeImage(&RingIconPicture);
    FreeImage(&MenuSheet);
    SetGameMode(0);
    MenuFixture::TearDown();
  }

  // One menu frame: input, animation, drawing.
  void Frame(const InputRecord& held = {}, const InputRecord& pressed = {}) {
    // Input comes before the update, so a key that starts an animation also gets that animation's
    // first step in the same call. Loops that count the frames of a closing therefore start at 1.
    UpdateMenuInput(held, pressed);
    UpdateMenus();
    DrawMenus(BackBuffer);
  }
  static InputRecord With(int field) {
    InputRecord r = {};
    r.field[field] = 1;
    return r;
  }
  // The ring opened and turned in.
  void OpenRing() {
    OpenMenu(0);
    // Seventeen updates are the full turn-in. A failed ASSERT leaves just this helper; the calling
    // test goes on with the failure recorded.
    for (int f = 0; f < 17; ++f) Frame();
    ASSERT_EQ(MenuWindow[0].shown, 1u);
  }
  // Counts the sound buffers created so far. Tests compare it before and after a frame: a
  // difference of 1 means one sound was played.
  static uint32_t Sounds() { return platform::headless::SoundBuffersCreated(); }
  // The pointer over a point, left button pressed or not.
  static void Mouse(int x, int y, bool left) {
    MouseState.x = static_cast<uint32_t>(x);
    MouseState.y = static_cast<uint32_t>(y);
    MouseState.leftPressed = left ? 1 : 0;
    UpdateMouseState();
  }

  HeadlessSound sound;
};

TEST_F(CommandRingTest, TheTurnInLastsSeventeenFramesAndOneWithEffectSkip) {
  for (int skip : {0, 1}) {
    SCOPED_TRACE(skip);
    // The second pass needs a closed ring again, or OpenMenu would meet the one left by the first.
    CloseAllMenus();
    SettingsBlock.EffectSkip = static_cast<uint32_t>(skip);
    OpenMenu(0);
    EXPECT_EQ(MenuStack.opening, 0);
    EXPECT_EQ(MenuWindow[0].PRM2, 896);
    int frames = 0;
    std::vector<int> angles;
    // The bound of 40 ends the loop with a failed count if the ring never reports itself shown.
    while (!MenuWindow[0].shown && frames < 40) {
      UpdateMenus();
      angles.push_back(MenuWindow[0].PRM1);
      ++frames;
    }
    EXPECT_EQ(frames, skip ? 1 : 17);
    if (!skip) {
      EXPECT_EQ(angles[15], 128);  // frame 16 reaches 128; frame 17 passes it
    }
    // Although the last frame overshoots, the stored angle is exactly 128, the same as after the
    // one-frame opening, so both ways end in the same settled ring.
    EXPECT_EQ(MenuWindow[0].PRM1, 128);
    EXPECT_EQ(MenuWindow[0].PRM2, 128);
    EXPECT_EQ(MenuStack.opening, -1);
    EXPECT_EQ(RingCursor, 4);
    // The highlight rests on the centre slot's corner: 336 - 16 = 320 and 240 - 16 = 224.
    EXPECT_EQ(RingHighlightX, kCx - 16);
    EXPECT_EQ(RingHighlightY, kCy - 16);
    // The slots are the mouse regions of page 1, which is active.
    EXPECT_EQ(MouseRegionState.page, kCommandRingPage);
    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(GetMouseRegion(kCommandRingPage, 0, &x, &y, &w, &h), 1);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{kCx - 48, kCy - 16, 32, 32}));
  }
}

TEST_F(CommandRingTest, TheTurnOutEndsWhenTheAngleWrapsPast224AndFreesTheWalkInTheField) {
  for (int skip : {0, 1}) {
    SCOPED_TRACE(skip);
    CloseAllMenus();
    SetGameMode(4);
    // Both passes open the ring with the full animation; the setting under test is applied
    // afterwards and so touches the closing alone.
    SettingsBlock.EffectSkip = 0;
    OpenRing();
    // Set to 1 beforehand so that the 0 checked at the end proves the closing released it.
    FieldState.WalkLock = 1;
    SettingsBlock.EffectSkip = static_cast<uint32_t>(skip);
    Frame({}, With(InputButton(2)));
    EXPECT_EQ(RingCursor, -1);
    EXPECT_EQ(MenuStack.closing, skip ? -1 : 0);  // the frame's update already ran
    int frames = 1;
    // The first entry belongs to the frame of the cancel key, so angles[15] is frame 16. It stands
    // at 0 there, and frame 17 ends the turn at 224.
    std::vector<int> angles{MenuWindow[0].PRM1};
    while (MenuWindow[0].shown && frames < 40) {
      Frame();
      angles.push_back(MenuWindow[0].PRM1);
      ++frames;
    }
    EXPECT_EQ(frames, skip ? 1 : 17);
    if (!skip) {
      EXPECT_EQ(angles[15], 0);
    }
    EXPECT_EQ(MenuWindow[0].PRM1, 224);
    EXPECT_EQ(IsMenuActive(), 0);
    EXPECT_EQ(FieldState.WalkLock, 0);
    EXPECT_EQ(RingIconPicture.pixels, nullptr);
    EXPECT_EQ(MouseRegionState.page, 0);
  }
  SettingsBlock.EffectSkip = 0;
}

TEST_F(CommandRingTest, AChoiceWaitsForTheHighlightThenThePartyMenuTakesThePlaceOfTheRing) {
  OpenRing();
  const InputRecord left = With(kInputLeft), decide = With(InputButton(1));
  std::vector<int> xs;
  // The decide key counts as newly pressed in each of these frames and is still ignored. The
  // highlight covers the 32 pixels from 320 to 288 at 8 a frame, arriving in frame 4; frame 5
  // leaves it in place, and the press of the sixth frame is the first to be taken.
  for (int f = 0; f < 5; ++f) {
    const uint32_t before = Sounds();
    Frame(left, decide);
    EXPECT_EQ(Sounds(), before) << "frame " << f;
    xs.push_back(RingHighlightX);
  }
  EXPECT_EQ(xs, (std::vector<int>{312, 304, 296, 288, 288}));
  EXPECT_EQ(RingSettledSlot, 0);
  const uint32_t before = Sounds();
  Frame(left, decide);
  EXPECT_EQ(Sounds(), before + 1);  // "148"
  EXPECT_EQ(MenuStack.current, kPartyMenu);
  // The ring's number stays on the stack beneath the party menu even though its window is already
  // closing.
  EXPECT_EQ(MenuStack.stack[MenuStack.depth], kCommandRingMenu);
  EXPECT_EQ(MenuWindow[0].open, 0u);  // the ring closes under it
  EXPECT_EQ(MenuStack.closing, kCommandRingMenu);
  EXPECT_EQ(IsMenuWindowOpen(kPartyMenu), 1u);
  CloseAllMenus();
}

TEST_F(CommandRingTest, AClickOnASlotIsTakenWhileTheHighlightTravels) {
  OpenRing();
  Frame(With(kInputUp));  // the highlight sets off upward
  ASSERT_NE(RingSettledSlot, RingCursor);
  const uint32_t before = Sounds();
  // The point (357, 229) lies in the 32 by 32 square at (352, 224). The click moves cursor and
  // settled slot together, so the unfinished journey to slot 1 does not hold it back.
  Mouse(kCx + 16 + 5, kCy - 16 + 5, true);  // on slot 2
  Frame();
  EXPECT_EQ(Sounds(), before + 1);
  EXPECT_EQ(RingSettledSlot, 2);
  EXPECT_EQ(RingCursor, 2);
  EXPECT_EQ(MenuStack.current, kItemMenu);
  CloseAllMenus();
}

TEST_F(CommandRingTest, InTheFieldTheUpperSlotPlaysTheSoundAndOpensNothing) {
  SetGameMode(4);
  OpenRing();
  const InputRecord up = With(kInputUp);
  // Four frames of travel and one to settle; with fewer, the press below would come too early and
  // play nothing.
  for (int f = 0; f < 5; ++f) Frame(up);
  ASSERT_EQ(RingSettledSlot, 1);
  const uint32_t before = Sounds();
  // Button 3 chooses here just as button 1 does in the other tests.
  Frame(up, With(InputButton(3)));
  EXPECT_EQ(Sounds(), before + 1);
  EXPECT_EQ(MenuStack.current, 0);
  EXPECT_EQ(IsMenuWindowOpen(kActionRingMenu), 0u);
}

TEST_F(CommandRingTest, ReleasingTheDirectionsReturnsToTheCentreWhoseChoiceClosesTheRing) {
  SetGameMode(4);
  OpenRing();
  FieldState.WalkLock = 1;
  for (int f = 0; f < 5; ++f) Frame(With(kInputDown));
  ASSERT_EQ(RingSettledSlot, 3);
  // No direction is held now, so the cursor falls back to slot 4 and the highlight has five frames
  // to follow it.
  for (int f = 0; f < 5; ++f) Frame();
  int x = 0, y = 0;
  GetRingSlotPos(4, &x, &y);  // the field's own screen position
  EXPECT_EQ(RingCursor, 4);
  EXPECT_EQ(RingSettledSlot, 4);
  EXPECT_EQ(RingHighlightY, y);
  // The centre slot opens no menu: choosing it closes the ring, and the walk lock is gone once the
  // turn-out has run.
  Frame({}, With(InputButton(1)));
  EXPECT_EQ(MenuWindow[0].open, 0u);
  for (int f = 0; f < 17; ++f) Frame();
  EXPECT_EQ(IsMenuActive(), 0);
  EXPECT_EQ(FieldState.WalkLock, 0);
}

TEST_F(CommandRingTest, TheActionRingWipesInOverTheShownRingAndHandsTheInputBack) {
  OpenRing();
  const InputRecord up = With(kInputUp);
  for (int f = 0; f < 5; ++f) Frame(up);
  Frame(up, With(InputButton(1)));
  ASSERT_EQ(MenuStack.current, kActionRingMenu);
  EXPECT_EQ(MouseRegionState.page, kActionRingPage);
  int frames = 1;  // the choice's frame is the first
  while (!MenuWindow[kActionRingMenu].shown && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 11);
  EXPECT_EQ(MenuWindow[0].shown, 1u);  // the command ring stays beneath
  // "Move or attack": the upper slot, settled at once since the highlight is there.
  for (int f = 0; f < 5; ++f) Frame(up);
  // Choosing this slot shows itself through scene state 9. The state is put back to 0 so that the
  // cancel below runs under the same state as the opening.
  Frame(up, With(InputButton(1)));
  EXPECT_EQ(GetSceneState(), 9);
  SetSceneState(0);
  // Cancel: the wipe back, then the command ring has the input with its cursor at the centre.
  Frame({}, With(InputButton(2)));
  // While the wipe runs back the action ring remains the current menu; the command ring gets the
  // input when the closing ends, after 11 frames including the one of the key.
  EXPECT_EQ(MenuStack.current, kActionRingMenu);
  EXPECT_EQ(MenuStack.closing, kActionRingMenu);
  frames = 1;
  while (MenuStack.closing != -1 && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 11);
  EXPECT_EQ(MenuStack.current, 0);
  EXPECT_EQ(RingCursor, 4);
  EXPECT_EQ(RingSettledSlot, 4);
  EXPECT_EQ(MenuWindow[0].PRM1, 128);  // not turned again
  EXPECT_EQ(MenuWindow[0].shown, 1u);
  EXPECT_EQ(MouseRegionState.page, kCommandRingPage);
}

TEST_F(CommandRingTest, WithEffectSkipTheActionRingOpensAndClosesAtOnce) {
  OpenRing();
  // Set after OpenRing so that it governs the action ring's wipe and not the turn-in.
  SettingsBlock.EffectSkip = 1;
  const InputRecord up = With(kInputUp);
  for (int f = 0; f < 5; ++f) Frame(up);
  Frame(up, With(InputButton(1)));
  Frame();
  EXPECT_EQ(MenuWindow[kActionRingMenu].shown, 1u);
  Frame({}, With(InputButton(2)));
  EXPECT_EQ(MenuStack.current, 0);
  EXPECT_EQ(MenuStack.closing, -1);
  SettingsBlock.EffectSkip = 0;
}

TEST_F(CommandRingTest, TheLeaderArrowBobsAndHidesWhileTheRingIsOpenOrTheSceneIsBusy) {
  std::vector<int> phases;
  // The phase counts modulo 16: the sixteenth update brings it from 15 to 0 and the seventeenth to
  // 1.
  for (int f = 0; f < 17; ++f) {
    UpdateLeaderArrow();
    phases.push_back(LeaderArrowPhase);
  }
  EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1}));
  EXPECT_EQ(LeaderArrowVisible, 1);
  SetSceneState(10);
  UpdateLeaderArrow();
  EXPECT_EQ(LeaderArrowVisible, 0);
  SetSceneState(0);
  OpenMenu(0);
  UpdateLeaderArrow();
  EXPECT_EQ(LeaderArrowVisible, 0);
  CloseAllMenus();
  MenuWindow[0] = {};
  // Drawn over the member, bobbing: phase 8 is 8 pixels lower than phase 0.
  auto arrowTop = [&] {
    // Repaints the background so that no earlier arrow is found, then searches the member's
    // column, x = 288, downwards for the arrow's colour. The result is the topmost row, or -1 if
    // nothing was drawn.
    PaintChecks(BackBuffer);
    DrawLeaderArrow(BackBuffer);
    for (int y = 100; y < 240; ++y)
      if (SurfacePixel(BackBuffer, 288, y) == MenuSheet.palette[16]) return y;
    return -1;
  };
  LeaderArrowVisible = 1;
  LeaderArrowPhase = 0;
  const int top0 = arrowTop();
  EXPECT_EQ(top0, 208 - 64);
  LeaderArrowPhase = 8;
  EXPECT_EQ(arrowTop(), top0 + 8);
  // The visible flag is still 1 here, so it is the drawing itself that looks at the game mode.
  SetGameMode(4);  // not in the field
  EXPECT_EQ(arrowTop(), -1);
}

TEST_F(CommandRingTest, PicturesOfTheTurnInTheSettledRingAndTheHalfWipedActionRing) {
  OpenMenu(0);
  // The turn-in's icons swing in from far off the ring: those pictures take the whole screen.
  auto capture = [&](const char* name, bool whole = false) {
    // Draws without updating, so taking a picture never moves the animation on.
    PaintChecks(BackBuffer);
    DrawMenus(BackBuffer);
    const RgbPicture p = whole ? SurfaceArea(BackBuffer, 0, 0, 640, 480)
                               : SurfaceArea(BackBuffer, kCx - 160, kCy - 120, 320, 240);
    EXPECT_TRUE(MatchesMenuPicture(p, name)) << name;
  };
  capture("ring_turn_0", true);
  for (int f = 0; f < 8; ++f) UpdateMenus();
  capture("ring_turn_8", true);
  for (int f = 0; f < 8; ++f) UpdateMenus();
  capture("ring_turn_16", true);
  UpdateMenus();
  const InputRecord right = With(kInputRight);
  for (int f = 0; f < 5; ++f) Frame(right);
  capture("ring_settled");
  Frame(With(kInputUp));
  for (int f = 0; f < 5; ++f) Frame(With(kInputUp));
  Frame(With(kInputUp), With(InputButton(1)));
  // Together with the frame of the choice these make 6 of the wipe's 11 frames. UpdateMenus alone
  // is called, so no input can disturb it.
  for (int f = 0; f < 5; ++f) UpdateMenus();
  capture("action_ring_half");
}

TEST_F(CommandRingTest, RingIconsNearTheScreenEdgeAreClipped) {
  CharacterTable[0].x = 0;
  CharacterTable[0].y = 0;
  // Negative offsets push the member, and the ring placed around it, up and to the left. No
  // picture is compared: the test is that Frame's drawing copes with this position and that the
  // menus still reach the shown action ring.
  CharacterTable[0].offsetX = -70;
  CharacterTable[0].offsetY = -60;
  OpenMenu(0);
  for (int f = 0; f < 17; ++f) Frame();
  const InputRecord up = With(kInputUp);
  for (int f = 0; f < 5; ++f) Frame(up);
  Frame(up, With(InputButton(1)));
  for (int f = 0; f < 20; ++f) Frame();
  EXPECT_EQ(MenuWindow[kActionRingMenu].shown, 1u);
}

class NoRingIconsTest : public CommandRingTest {
 protected:
  // The pack holds the menu sheet alone, at 40 by 40 pixels, so the ring's icon picture cannot be
  // found in it.
  void AddPictures(PackWriter& pack) override { pack.AddEntry("grp004.bmp", RingMenuSheetBmp(40, 40)); }
};

TEST_F(NoRingIconsTest, WithoutTheIconsAndWithASmallSheetNothingIsDrawnAndTheRingWorks) {
  PaintChecks(BackBuffer);
  // Taken once and never repainted, so a single pixel drawn by any later frame or by the arrow
  // would break the comparison at the end.
  const RgbPicture before = SurfaceArea(BackBuffer, 0, 0, 640, 480);
  OpenMenu(0);
  for (int f = 0; f < 17; ++f) Frame();
  const InputRecord up = With(kInputUp);
  for (int f = 0; f < 5; ++f) Frame(up);
  Frame(up, With(InputButton(1)));
  for (int f = 0; f < 5; ++f) Frame();
  EXPECT_EQ(MenuStack.current, kActionRingMenu);
  LeaderArrowVisible = 1;
  DrawLeaderArrow(BackBuffer);
  EXPECT_EQ(SurfaceArea(BackBuffer, 0, 0, 640, 480).rgb, before.rgb);
}

}  // namespace
}  // namespace kt::test
