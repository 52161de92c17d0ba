/*
 * Drives the field mode on a headless platform whose clock, keys, mouse and pad are plain
 * variables, and checks the global kt state and the presented pixels afterwards. Most tests set a
 * sub-state, move the virtual clock just past FieldPacing.next and call FieldFrame; a few go
 * through RunFieldMode, which steps from set-up through frames to teardown and returns the next
 * mode's number or -1. Maps and scripts are built in memory and written to a temporary game folder
 * before the code under test loads them. Since the kt records are shared globals, what one test
 * leaves in them reaches the next unless the fixture or the test puts it back.
 */
#include "maps/field_mode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/tactical_frame.h"
#include "engine/bmp.h"
#include "engine/display.h"
#include "engine/draw_image.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "frontend/title_windows.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/settings.h"
#include "game/transitions.h"
#include "game/visual.h"
#include "maps/event_map.h"
#include "maps/map_file.h"
#include "menus/menus.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/map_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/script_asm.h"
#include "tests/support/temp_folder.h"

namespace {

// Owns the sprite system and the temporary folder for one test, and offers helpers that write map
// 10's files, put the party on its walk and step single frames. A test that changes SettingsBlock
// or the game mode for its own cases has to restore them itself, as the teardown resets just
// FrameSkip of the settings.
class FieldModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kt::test::StartSpriteSystem(), 1);
    // A frame that only reads the function keys, so that none counts as down from an earlier test.
    kt::FieldState.FieldExitFlag = 1;
    kt::SetFieldSubState(0);
    Frame();
    kt::FieldState.FieldExitFlag = 0;
    kt::FieldFade = {128, 128, 128, 32, 128, 128, 128, 128, 128, 128, 1, 0};  // the normal picture
  }
  // Undoes the shared state a test may have touched while the sprite system is still up, and stops
  // that system last. Menus, choices, the script and the map are each closed through their own
  // function rather than by zeroing their records. FieldPacing is not reset here, so a test that
  // depends on frame times sets it first.
  void TearDown() override {
    kt::ResetSystemWindow();
    kt::StopEventScript();
    kt::FreeEventMap();
    kt::ResetChoices();
    kt::CloseAllMenus();
    kt::HeldInput = {};
    kt::PressedInput = {};
    kt::QuakeState = {};
    kt::VisualState = {};
    kt::FieldState.FieldExitFlag = 0;
    kt::SettingsBlock.FrameSkip = 0;
    kt::SetFieldSubState(0);
    kt::SetFieldFrameRate(30);
    kt::SetFieldModeState(0);
    platform::headless::Input() = {};
    kt::test::StopSpriteSystem();
  }

  // Script block 0 of map 10 waits 1000 frames (a script that runs) or ends at once.
  void WriteMap10Script(bool running) {
    kt::test::ScriptAsm s;
    if (running)
      s.Block(0).WaitFrames(1000).End();
    else
      s.Block(0).End();
    folder.Write("SCR/scr_010.scr", s.File());
    kt::TransitionRequest = {};
    kt::TransitionRequest.kind = 1;
    kt::TransitionRequest.number = 10;
  }

  // Map 10 of 40 x 32 cells with its tile sheet, and its script.
  void WriteMap10() {
    kt::test::MapLayers m = kt::test::MapLayers::Blank(40, 32);
    for (size_t i = 0; i < m.chips.size(); ++i) m.chips[i] = static_cast<uint16_t>(i % 7);
    std::vector<uint8_t> sheet(128 * 16);
    for (size_t i = 0; i < sheet.size(); ++i) sheet[i] = static_cast<uint8_t>(i % 251);
    // All 256 palette entries hold the same colour, so whichever index a tile pixel has, it names
    // that one colour.
    std::vector<kt::test::Rgb> palette(256, kt::test::Rgb{40, 80, 120});
    kt::test::PackWriter pack;
    pack.AddEntry("Evt_010.map", kt::test::MakeMapFile(m)).AddEntry("Fld007.bmp", kt::test::MakeBmp8(128, 16, sheet, palette));
    folder.Write("mapdata.pac", pack.Build());
    kt::test::ScriptAsm s;
    s.Block(0).Ev("ChangeEventMap", {kt::test::T1(10)}).Yield().End();
    folder.Write("SCR/scr_010.scr", s.File());
    kt::TransitionRequest = {};
    kt::TransitionRequest.kind = 1;
    kt::TransitionRequest.number = 10;
    kt::TransitionRequest.x = 40;
    kt::TransitionRequest.y = 32;
  }

  // The walking sub-state with its next frame due now.
  static void StartWalking() {
    kt::SetFieldSubState(0);
    platform::headless::SetTime(2000);
    // Setting next to the current time means a frame is not yet due: FieldFrame wants the clock
    // past it. Frame() supplies the missing millisecond by moving from 2000 to 2001.
    kt::FieldPacing.next = 2000;
  }

  // Map 10's script asks a yes/no question after wait frames; the party walks, the pointer away
  // from the boxes and the settings window's entries.
  void StartQuestionScript(int wait) {
    kt::test::ScriptAsm a;
    a.Block(0);
    if (wait > 0) a.WaitFrames(wait);
    a.Ev("EvAddChoice", {kt::test::S("yes")}).Ev("EvAddChoice", {kt::test::S("no")});
    a.Ev("WaitChoice", {kt::test::B(21)}).End();
    folder.Write("SCR/scr_010.scr", a.File());
    kt::TransitionRequest = {};
    kt::TransitionRequest.kind = 1;
    kt::TransitionRequest.number = 10;
    kt::LoadMapScript();
    platform::headless::Input().mouseX = 600;
    platform::headless::Input().mouseY = 460;
    StartWalking();
  }

  // One frame past the next frame time.
  void Frame() {
    platform::headless::SetTime(kt::FieldPacing.next + 1);
    kt::FieldFrame();
  }

  // Frames with the function key (virtual-key code) down.
  void FramesWithKey(int vk, int frames) {
    platform::headless::Input().vk[vk] = 0x80;
    for (int i = 0; i < frames; ++i) Frame();
    platform::headless::Input().vk[vk] = 0;
  }

  // As a member it exists before SetUp and outlasts TearDown, so the files are there for the whole
  // test.
  kt::test::TempGameFolder folder;
};

// Virtual-key codes of F1, F3 and F4, used as indexes into the headless vk array.
constexpr int kF1 = 0x70, kF3 = 0x72, kF4 = 0x73;

// State 2 is the teardown. Kinds 0 to 4 map to modes 6, 3, 5, 2 and 11; kinds 5 to 7 give -1, the
// value that keeps the field mode.
TEST_F(FieldModeTest, TeardownNamesTheNextModeByTheRequestsKind) {
  const int expected[] = {6, 3, 5, 2, 11, -1, -1, -1};
  for (int kind = 0; kind < 8; ++kind) {
    SCOPED_TRACE(kind);
    kt::TransitionRequest.kind = static_cast<uint32_t>(kind);
    kt::SetFieldModeState(2);
    EXPECT_EQ(kt::RunFieldMode(), expected[kind]);
  }
}

// The flag is up on the first held frame, down during the delay, then up on each later frame. The
// delay grows by two frames per KeyWait step: counting from 0, repeats start at frame 3, 5 or 7
// for KeyWait 0, 1 or 2.
TEST_F(FieldModeTest, AHeldKeyRepeatsOnItsFirstFrameThenAfterTheDelay) {
  const struct {
    uint32_t keyWait;
    std::vector<uint32_t> flags;
  } cases[] = {
      {0, {1, 0, 0, 1, 1, 1}},
      {1, {1, 0, 0, 0, 0, 1, 1, 1}},
      {2, {1, 0, 0, 0, 0, 0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyWait);
    kt::SettingsBlock.KeyWait = c.keyWait;
    kt::HeldInput = {};
    // An update with no key held clears the count left by the previous case; without it the next
    // hold would carry on in the middle of its delay.
    kt::UpdateKeyRepeat();
    kt::HeldInput.field[kt::kInputLeft] = 1;
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < c.flags.size(); ++i) {
      kt::UpdateKeyRepeat();
      seen.push_back(kt::FieldState.KeyRepeat[kt::kInputLeft]);
    }
    EXPECT_EQ(seen, c.flags);
    kt::HeldInput = {};
    kt::UpdateKeyRepeat();
    EXPECT_EQ(kt::FieldState.KeyRepeat[kt::kInputLeft], 0u);
  }
}

TEST_F(FieldModeTest, AFrameRunsOnlyOnAPassPastItsTimeAcrossTheClocksWrap) {
  kt::SetFieldFrameRate(30);
  kt::SetFieldSubState(8);
  // The second start lies 16 ms before the 32-bit clock wraps. Its next frame time is 0xFFFFFFF0 +
  // 34, which wraps to 0x12, so a plain comparison of the two values would call the frame due at
  // once. The uint32_t sums in the expectations wrap the same way.
  for (uint32_t start : {1000u, 0xFFFFFFF0u}) {
    platform::headless::SetTime(start);
    kt::FieldPacing.next = start;
    kt::FieldPacing.divisor = 1;
    const uint32_t before = kt::FieldState.frameCounter;
    kt::FieldFrame();  // not past: nothing
    EXPECT_EQ(kt::FieldState.frameCounter, before);
    platform::headless::AdvanceTime(1);
    kt::FieldFrame();
    EXPECT_EQ(kt::FieldState.frameCounter, before + 1);
    // The next time counts from the moment the frame ran, not from when it was due: run at start +
    // 1, it is due past start + 34. That is why the pass 33 ms later does nothing and the one
    // after it runs.
    EXPECT_EQ(kt::FieldPacing.next, start + 1 + 33);
    platform::headless::AdvanceTime(33);
    kt::FieldFrame();
    EXPECT_EQ(kt::FieldState.frameCounter, before + 1);
    platform::headless::AdvanceTime(1);
    kt::FieldFrame();
    EXPECT_EQ(kt::FieldState.frameCounter, before + 2);
  }
  // A rate of 0 gives the same period as 30 per second, 33 ms, so it cannot divide by zero. The
  // periods are whole milliseconds rounded down: 1000 / 60 is 16.
  kt::SetFieldFrameRate(0);
  EXPECT_EQ(kt::FieldState.framePeriod, 33u);
  kt::SetFieldFrameRate(60);
  EXPECT_EQ(kt::FieldState.framePeriod, 16u);
  kt::SetFieldFrameRate(30);
  kt::SetFieldSubState(0);
}

TEST_F(FieldModeTest, AFrameWithTheExitFlagDoesNoWork) {
  kt::SetFieldSubState(8);
  kt::FieldState.FieldExitFlag = 1;
  // The clock is 1000 ms past the frame time, so the frame is due and just the flag can hold it
  // back.
  platform::headless::SetTime(5000);
  kt::FieldPacing.next = 4000;
  kt::FieldPacing.drawCounter = 7;
  kt::FieldFrame();
  EXPECT_EQ(kt::FieldPacing.drawCounter, 7u);
  EXPECT_EQ(kt::GetFieldSubState(), 8);
  kt::FieldState.FieldExitFlag = 0;
  kt::SetFieldSubState(0);
}

// Repeats the whole life of the mode, so that a map ring or window skin surviving a teardown shows
// up as a pointer that is not null. Fifty cycles run through the six request kinds more than eight
// times.
TEST_F(FieldModeTest, FiftySetUpsAndTeardownsOfAMapRunClean) {
  WriteMap10();
  platform::headless::SetTime(1000);
  kt::FieldPacing.next = 1000;
  for (int cycle = 0; cycle < 50; ++cycle) {
    SCOPED_TRACE(cycle);
    kt::SetFieldModeState(0);
    EXPECT_EQ(kt::RunFieldMode(), -1);  // set-up
    EXPECT_EQ(kt::MapSize.width, 0);    // the script sets the map up in its first frame
    for (int i = 0; i < 5; ++i) {
      // 40 ms is longer than the 33 ms period, so each of the five calls runs a frame.
      platform::headless::AdvanceTime(40);
      EXPECT_EQ(kt::RunFieldMode(), -1);
    }
    EXPECT_EQ(kt::MapSize.width, 40);
    EXPECT_NE(kt::EventMap.ring, nullptr);
    // Kinds 0-4 name the next mode; kind 7 keeps the field mode, and the next cycle sets it up.
    const uint32_t kinds[6] = {0, 1, 2, 3, 4, 7};
    const int32_t next[6] = {6, 3, 5, 2, 11, -1};
    kt::TransitionRequest.kind = kinds[cycle % 6];
    // Leaving takes two calls: the frame that finds the flag moves the mode on to its teardown but
    // still answers -1, and the next call frees the map and returns the mode number.
    kt::FieldState.FieldExitFlag = 1;
    platform::headless::AdvanceTime(40);
    EXPECT_EQ(kt::RunFieldMode(), -1);  // the last frame sees the flag
    EXPECT_EQ(kt::RunFieldMode(), next[cycle % 6]);
    EXPECT_EQ(kt::EventMap.ring, nullptr);
    EXPECT_EQ(kt::FieldState.windowSkin.pixels, nullptr);
    // Back to the kind that WriteMap10 asked with, since the next cycle's set-up reads this same
    // request to find the script.
    kt::TransitionRequest.kind = 1;
  }
}

// KeyMode 3 takes the preset from KeyConfig and shows the cursor; KeyMode 1 takes it from
// PadConfig and hides it. With KeyConfig 1 and PadConfig 2 the first case thus loads preset 1 and
// the second preset 2.
TEST_F(FieldModeTest, SetUpTakesTheCursorAndKeysOfTheInputModeAndBuildsTheFacilityColours) {
  WriteMap10();
  const struct {
    uint32_t keyMode, keyConfig, padConfig;
    uint32_t cursor;
    int preset;
  } cases[] = {{3, 1, 2, 1, 1}, {1, 1, 2, 0, 2}, {1, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyMode);
    kt::SettingsBlock.KeyMode = c.keyMode;
    kt::SettingsBlock.KeyConfig = c.keyConfig;
    kt::SettingsBlock.PadConfig = c.padConfig;
    // These fields get values that differ from their start values before the set-up, so that the
    // checks below prove a reset and not merely an untouched zero.
    kt::FieldState.WalkLock = 2;
    kt::FieldState.KeyRepeat[3] = 1;
    kt::FieldState.holdFlag = 1;
    kt::FieldState.frameCounter = 9;
    kt::FieldState.FieldExitFlag = 1;
    kt::FieldState.debugSwitches[5] = 1;
    kt::InitFieldMode();
    EXPECT_EQ(kt::CursorVisible, c.cursor);
    EXPECT_EQ(std::memcmp(kt::KeyTable, kt::KeyPresets[c.preset], sizeof kt::KeyTable), 0);
    EXPECT_EQ(kt::FacilityMagenta, kt::MakeColor(255, 0, 255));
    EXPECT_EQ(kt::FacilityGreen, kt::MakeColor(0, 255, 0));
    EXPECT_EQ(kt::FieldState.WalkLock, 0);
    EXPECT_EQ(kt::FieldState.KeyRepeat[3], 0u);
    EXPECT_EQ(kt::FieldState.holdFlag, 0);  // the whole record starts again
    EXPECT_EQ(kt::FieldState.frameCounter, 0u);
    EXPECT_EQ(kt::FieldState.FieldExitFlag, 0u);
    EXPECT_EQ(kt::FieldState.debugSwitches[5], 0u);
    EXPECT_EQ(kt::FieldState.framePeriod, 33u);
    EXPECT_EQ(kt::FieldSurfaceMode, 2);
    EXPECT_EQ(kt::CursorClipRect.left, 32);
    EXPECT_EQ(kt::CursorClipRect.bottom, 464);
    EXPECT_EQ(kt::CursorShapes[8].delay, 2);
    EXPECT_EQ(kt::CursorShapes[17].frames[3][0], 72);
    EXPECT_EQ(kt::CursorShapes[17].frames[3][1], 216);
    kt::EndFieldMode();
  }
  // Puts back the keyboard mode and preset 0 for the tests that follow, as TearDown leaves these
  // settings alone.
  kt::SettingsBlock.KeyMode = 3;
  kt::SettingsBlock.KeyConfig = 0;
  kt::SettingsBlock.PadConfig = 0;
  kt::SetKeyConfig(0);
}

TEST_F(FieldModeTest, TheFrameRateMeterCountsTheFramesOfEachSecond) {
  WriteMap10();
  platform::headless::SetTime(10000);
  kt::InitFieldMode();
  // Lines the frame time up with the set-up time, so frame n runs 1 + 34 * (n - 1) ms after it:
  // frame 30 at 987 ms and frame 31 at 1021 ms, the first past a full second.
  kt::FieldPacing.next = 10000;
  for (int i = 0; i < 30; ++i) Frame();  // the 30th 987 ms after the set-up: not yet a second
  EXPECT_EQ(kt::FieldState.framesPerSecond, 0u);
  Frame();
  EXPECT_EQ(kt::FieldState.framesPerSecond, 30u);  // 31 frames in 1021 ms
  kt::EndFieldMode();
}

// The virtual times (from the start) of the updates and of the presented frames over 100 ms.
struct Pacing {
  std::vector<uint32_t> updates, draws;
};

// Calls FieldFrame once in each of 100 virtual milliseconds and notes when the update counter or
// the count of presented frames moved. The two are watched apart because with FrameSkip an update
// may pass without a draw.
Pacing Watch(uint32_t start) {
  Pacing p;
  for (uint32_t t = 1; t <= 100; ++t) {
    platform::headless::SetTime(start + t);
    const uint32_t frames = kt::FieldState.frameCounter;
    const int shown = platform::headless::PresentedFrames();
    kt::FieldFrame();
    if (kt::FieldState.frameCounter != frames) p.updates.push_back(t);
    if (platform::headless::PresentedFrames() != shown) p.draws.push_back(t);
  }
  return p;
}

// A gap between updates is the period divided by FrameSkip + 1, rounded down, plus the 1 ms needed
// to be past it: 33 + 1 = 34, 16 + 1 = 17 or 11 + 1 = 12. With FrameSkip 2 the updates at 1, 35,
// 47, 59, 71 and 83 are drawn on the third and sixth, at 47 and 83. Sub-states 1 and 10 ignore the
// skip, and the slot machine's 17 ms come from its own rate of 60.
TEST_F(FieldModeTest, UpdatesAndDrawsComeOnTheVirtualClockByFrameSkipAndSubState) {
  using V = std::vector<uint32_t>;
  const struct {
    const char* name;
    int subState, fps;
    uint32_t frameSkip;
    V updates, draws;
  } cases[] = {
      {"walking", 0, 30, 0, {1, 35, 69}, {1, 35, 69}},
      // The first update still takes the whole period; then every 2nd or 3rd update is drawn.
      {"walking, FrameSkip 1", 0, 30, 1, {1, 35, 52, 69, 86}, {35, 69}},
      {"walking, FrameSkip 2", 0, 30, 2, {1, 35, 47, 59, 71, 83, 95}, {47, 83}},
      {"a facility, FrameSkip 2", 1, 30, 2, {1, 35, 69}, {1, 35, 69}},
      {"the prompt, FrameSkip 1", 10, 30, 1, {1, 35, 69}, {1, 35, 69}},
      {"the slot machine's 60 per second", 3, 60, 0, {1, 18, 35, 52, 69, 86}, {1, 18, 35, 52, 69, 86}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kt::SettingsBlock.FrameSkip = c.frameSkip;
    kt::SetFieldFrameRate(c.fps);
    kt::SetFieldSubState(c.subState);
    // Divisor and draw counter are put back for each case, because both carry over from frame to
    // frame and would shift the phase of the draws.
    kt::FieldPacing.next = 5000;
    kt::FieldPacing.divisor = 1;
    kt::FieldPacing.drawCounter = 1;
    const Pacing p = Watch(5000);
    EXPECT_EQ(p.updates, c.updates);
    EXPECT_EQ(p.draws, c.draws);
    EXPECT_EQ(kt::GetFieldSubState(), c.subState);
  }
}

TEST_F(FieldModeTest, F1DoesNothingWhileAScriptRunsAndF3OpensTheSettingsEvenThen) {
  WriteMap10Script(true);
  kt::LoadMapScript();
  StartWalking();
  FramesWithKey(kF1, 1);
  EXPECT_EQ(kt::GetFieldSubState(), 0);
  // This frame also sees F1 up again, so the F1 press further down counts as a new one.
  FramesWithKey(kF3, 1);
  EXPECT_EQ(kt::GetFieldSubState(), 8);

  // Without a running script F1 opens the camp menu.
  kt::StopEventScript();
  kt::SetFieldSubState(0);
  FramesWithKey(kF1, 1);
  EXPECT_EQ(kt::GetFieldSubState(), 9);
}

// A function key acts on the change from up to down. The window's own frame count reaching 5 over
// the held frames shows that one window kept running instead of being opened afresh.
TEST_F(FieldModeTest, AKeyHeldForManyFramesCountsOnce) {
  StartWalking();
  // F3 opens the settings window; held, the key does not open it again while it runs.
  platform::headless::Input().vk[kF3] = 0x80;
  Frame();
  EXPECT_EQ(kt::GetFieldSubState(), 8);
  for (int i = 0; i < 6; ++i) {
    Frame();
    EXPECT_EQ(kt::GetFieldSubState(), 8) << i;
  }
  EXPECT_EQ(kt::SystemWindow.frame, 5);
  platform::headless::Input().vk[kF3] = 0;
  // Cancelled, it closes and hands back sub-state 0; F3 opens it again.
  ASSERT_EQ(kt::InitInput(1), 1);
  kt::SetKeyConfig(0);
  for (int i = 0; i < 4; ++i) Frame();
  platform::headless::Input().keys[platform::scan::Escape] = 0x80;
  Frame();
  platform::headless::Input().keys[platform::scan::Escape] = 0;
  // The window stays in sub-state 8 while it closes; the bound of 12 frames turns a window that
  // fails to close into a failed check instead of an endless loop.
  for (int i = 0; i < 12 && kt::GetFieldSubState() == 8; ++i) Frame();
  EXPECT_EQ(kt::GetFieldSubState(), 0);
  kt::ShutdownInput();
  Frame();
  FramesWithKey(kF3, 1);
  EXPECT_EQ(kt::GetFieldSubState(), 8);
}

TEST_F(FieldModeTest, F4OpensThePromptUnlessAChoiceBoxIsOpen) {
  StartWalking();
  kt::AddChoice("a");
  // AddChoice alone does not make the choice active; the first opening step does. The last part of
  // this test relies on that difference.
  kt::StepChoiceOpen();
  ASSERT_NE(kt::IsChoiceActive(), 0);
  FramesWithKey(kF4, 1);
  EXPECT_EQ(kt::GetFieldSubState(), 0);
  EXPECT_EQ(kt::ChoiceBoxes.count, 1);

  kt::ResetChoices();
  // Lets the field see F4 up; without this frame the next press would count as the same hold.
  Frame();
  FramesWithKey(kF4, 1);
  EXPECT_EQ(kt::GetFieldSubState(), 10);
  // The two boxes are the prompt's own, added on opening. The count of 1 further up shows that a
  // refused F4 adds none.
  EXPECT_EQ(kt::ChoiceBoxes.count, 2);

  // Boxes a script has just added, not yet sliding, are its question: the prompt waits.
  kt::ResetChoices();
  kt::SetFieldSubState(0);
  kt::AddChoice("a");
  kt::AddChoice("b");
  ASSERT_EQ(kt::IsChoiceActive(), 0);
  FramesWithKey(kF4, 1);
  EXPECT_EQ(kt::GetFieldSubState(), 0);
  EXPECT_EQ(kt::ChoiceBoxes.count, 2);

  // Input button 9 opens it too.
  kt::ResetChoices();
  kt::SetFieldSubState(0);
  kt::PressedInput.field[kt::InputButton(9)] = 1;
  Frame();
  EXPECT_EQ(kt::GetFieldSubState(), 10);
}

// The frame in which the field leaves reads the function keys but opens nothing: the hot-key
// frame, the settings window or the prompt would stand in the next mode (F1 and then the title
// left the next game's menus answering nothing).
TEST_F(FieldModeTest, AFrameWithTheExitFlagReadsTheKeysButOpensAndDrawsNothing) {
  for (int key : {kF1, kF3, kF4}) {
    SCOPED_TRACE(key);
    // A running script would hold F1 back by itself, and then the flag would not be what is
    // tested.
    kt::StopEventScript();
    StartWalking();
    kt::FieldState.FieldExitFlag = 1;
    const int shown = platform::headless::PresentedFrames();
    const uint32_t counter = kt::FieldPacing.drawCounter;
    platform::headless::Input().vk[key] = 0x80;
    Frame();
    EXPECT_EQ(kt::GetFieldSubState(), 0);
    EXPECT_EQ(kt::MenuStack.hotKeyTarget, -1);
    EXPECT_EQ(kt::IsMenuActive(), 0);
    EXPECT_EQ(kt::ChoiceBoxes.count, 0);
    EXPECT_EQ(kt::SystemWindow.active, 0);
    EXPECT_EQ(platform::headless::PresentedFrames(), shown);
    EXPECT_EQ(kt::FieldPacing.drawCounter, counter);
    // Read: the key held on into a frame of the field that stays counts no more.
    kt::FieldState.FieldExitFlag = 0;
    Frame();
    platform::headless::Input().vk[key] = 0;
    EXPECT_EQ(kt::GetFieldSubState(), 0);
  }
}

// Choosing the first box starts a fade instead of leaving at once; the exit flag and the request
// of kind 3 come when the picture is black.
TEST_F(FieldModeTest, ThePromptsFirstChoiceFadesToBlackIn30FramesThenAsksForTheTitle) {
  platform::headless::Input().mouseX = 600;  // away from the boxes
  platform::headless::Input().mouseY = 460;
  StartWalking();
  FramesWithKey(kF4, 1);
  ASSERT_EQ(kt::GetFieldSubState(), 10);
  // Gives the boxes time to slide open; StepChoiceOpen returning 1 confirms that they can now be
  // chosen from.
  for (int i = 0; i < 12; ++i) Frame();
  ASSERT_EQ(kt::StepChoiceOpen(), 1);
  // Input is written by hand for a single frame and cleared after it, so it counts as one press.
  // From no selection, Down goes to the first box.
  kt::PressedInput.field[kt::kInputDown] = 1;
  Frame();
  kt::PressedInput = {};
  Frame();  // the pointer, moved onto the first box, is read
  kt::PressedInput.field[kt::InputButton(1)] = 1;
  Frame();
  kt::PressedInput = {};
  EXPECT_EQ(kt::IsChoiceActive(), 0);
  // The red level starts from the 128 set in SetUp and may stand still but not rise. The limit of
  // 100 frames ends the loop if the flag does not come.
  int frames = 0, last = kt::FieldFade.r;
  while (!kt::FieldState.FieldExitFlag && frames < 100) {
    Frame();
    ++frames;
    EXPECT_LE(kt::FieldFade.r, last);
    last = kt::FieldFade.r;
  }
  // 30 frames of fading; the frame that shows black leaves.
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(kt::FieldFade.r, 0);
  EXPECT_EQ(kt::TransitionRequest.kind, 3u);
  // The frames above called FieldFrame directly, so the mode's own state is set to running by
  // hand. The first RunFieldMode then meets the flag and the second tears down, turning kind 3
  // into mode 2.
  kt::SetFieldModeState(1);
  kt::FieldState.FieldExitFlag = 1;
  platform::headless::AdvanceTime(40);
  kt::RunFieldMode();
  EXPECT_EQ(kt::RunFieldMode(), 2);
}

// F4 while the map's script is on its way to a question: the script waits while the prompt is
// open, so the prompt's boxes are its own and the question comes whole after "go on".
TEST_F(FieldModeTest, TheScriptWaitsWhileThePromptIsOpen) {
  StartQuestionScript(6);
  FramesWithKey(kF4, 1);
  ASSERT_EQ(kt::GetFieldSubState(), 10);
  const uint32_t pc = kt::EventScript.pc;
  // Twenty frames are well over the script's wait of 6, so a script still running would have moved
  // its pc and added its two boxes to the prompt's.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(kt::EventScript.pc, pc);
  EXPECT_EQ(kt::ChoiceBoxes.count, 2);
  // "Go on": the second box.
  for (int k = 0; k < 2; ++k) {
    kt::PressedInput.field[kt::kInputDown] = 1;
    Frame();
    kt::PressedInput = {};
    Frame();
  }
  ASSERT_EQ(kt::ChoiceBoxes.selection, 1);
  kt::PressedInput.field[kt::InputButton(1)] = 1;
  Frame();
  kt::PressedInput = {};
  ASSERT_EQ(kt::GetFieldSubState(), 0);
  // Enough for what is left of the 6 frame wait and for the question's boxes to slide open.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(kt::ChoiceBoxes.count, 2);  // the script's question
  EXPECT_EQ(kt::ChoiceBoxes.opened, 1u);
  kt::StopEventScript();
  kt::ResetChoices();
}

// F3 while the map's script asks a question: the script waits while the settings window is open,
// so the window's keys move and decide only the window, and the question stands whole after it.
TEST_F(FieldModeTest, TheScriptWaitsWhileTheSettingsWindowIsOpen) {
  StartQuestionScript(0);
  for (int i = 0; i < 30 && !kt::ChoiceBoxes.opened; ++i) Frame();
  ASSERT_EQ(kt::ChoiceBoxes.opened, 1u);
  const uint32_t pc = kt::EventScript.pc;
  const int selection = kt::ChoiceBoxes.selection;
  FramesWithKey(kF3, 1);
  ASSERT_EQ(kt::GetFieldSubState(), 8);
  // The window is given more than 9 of its frames before keys are sent, so that its opening is
  // over and it answers them.
  for (int i = 0; i < 20 && kt::SystemWindow.frame <= 9; ++i) Frame();
  ASSERT_GT(kt::SystemWindow.frame, 9);
  // Down moves the window's cursor alone; decide acts on its entry and leaves the question be.
  const int cursor = kt::SystemWindow.windowCursor;
  // The question is still open underneath. If the script ran too, this same Down would move its
  // selection and the decide after it would answer it.
  kt::PressedInput.field[kt::kInputDown] = 1;
  Frame();
  kt::PressedInput = {};
  EXPECT_NE(kt::SystemWindow.windowCursor, cursor);
  EXPECT_EQ(kt::ChoiceBoxes.selection, selection);
  kt::PressedInput.field[kt::InputButton(1)] = 1;
  Frame();
  kt::PressedInput = {};
  EXPECT_EQ(kt::ChoiceBoxes.count, 2);
  EXPECT_EQ(kt::EventScript.pc, pc);
  // Cancel closes the window; the question is answered after it.
  kt::PressedInput.field[kt::InputButton(2)] = 1;
  Frame();
  kt::PressedInput = {};
  for (int i = 0; i < 20 && kt::GetFieldSubState() == 8; ++i) Frame();
  ASSERT_EQ(kt::GetFieldSubState(), 0);
  EXPECT_EQ(kt::EventScript.pc, pc);
  ASSERT_EQ(kt::ChoiceBoxes.count, 2);
  kt::PressedInput.field[kt::kInputDown] = 1;
  Frame();
  kt::PressedInput = {};
  // A selection of -1 means no box is chosen, and deciding on that would give no answer to
  // compare.
  ASSERT_NE(kt::ChoiceBoxes.selection, -1);
  const int answer = kt::ChoiceBoxes.selection;
  kt::PressedInput.field[kt::InputButton(1)] = 1;
  Frame();
  kt::PressedInput = {};
  EXPECT_EQ(kt::ChoiceBoxes.count, 0);
  // WaitChoice was given local 21 as its target, so the chosen box's number ends up there once the
  // boxes are gone.
  EXPECT_EQ(kt::EventScript.local[21], answer);
}

// Guards the prompt's way out: it must depend on a choice having been made, not on the picture
// being black. The fade of 0 frames makes it black before the prompt opens, and 60 frames later
// the prompt is still waiting.
TEST_F(FieldModeTest, ABlackScreenWithNoChoiceTakenDoesNotLeave) {
  kt::FadeToColour(0, 0, 0, 0);
  kt::UpdateFade();
  kt::UpdateFade();
  ASSERT_EQ(kt::FieldFade.r, 0);
  StartWalking();
  FramesWithKey(kF4, 1);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(kt::FieldState.FieldExitFlag, 0u);
  EXPECT_EQ(kt::GetFieldSubState(), 10);

  // The second box goes back to the walk.
  platform::headless::Input().mouseX = 600;
  platform::headless::Input().mouseY = 460;
  for (int k = 0; k < 2; ++k) {
    kt::PressedInput.field[kt::kInputDown] = 1;
    Frame();
    kt::PressedInput = {};
    Frame();
  }
  EXPECT_EQ(kt::ChoiceBoxes.selection, 1);
  // Button 3 decides just as button 1 does, so this takes the second box and returns to the walk
  // without leaving the field.
  kt::PressedInput.field[kt::InputButton(3)] = 1;
  Frame();
  kt::PressedInput = {};
  EXPECT_EQ(kt::GetFieldSubState(), 0);
  EXPECT_EQ(kt::FieldState.FieldExitFlag, 0u);
}

// 16-bit pixels of a surface at (x, y).
uint16_t PixelAt(kt::Surface* surface, int x, int y) {
  kt::SurfaceDesc desc;
  if (kt::LockSurface(surface, &desc) != 0) return 0xDEAD;
  const uint16_t v = static_cast<const uint16_t*>(desc.lpSurface)[y * (desc.lPitch / 2) + x];
  kt::UnlockSurface(surface);
  return v;
}

// The picture area spans x 32 to 607 and y 16 to 463, and the shake moves it. An offset of 3 makes
// it 35 to 610, so columns up to 34 and from 611 on turn black; an offset of -5 leaves 27 to 602.
// Each list holds pixels on both sides of such an edge. An axis with offset 0 gets no bands, which
// is why (320, 0) stays white in the first case.
TEST_F(FieldModeTest, TheShakeBlacksTheBandsItUncovers) {
  const struct {
    int qx, qy;
    std::vector<std::pair<int, int>> black, kept;
  } cases[] = {
      {3, 0, {{0, 240}, {34, 240}, {611, 240}, {639, 240}}, {{35, 240}, {610, 240}, {320, 0}, {320, 479}}},
      {-5, 0, {{0, 240}, {26, 240}, {603, 240}, {639, 240}}, {{27, 240}, {602, 240}}},
      {0, 4, {{320, 0}, {320, 19}, {320, 468}, {320, 479}}, {{320, 20}, {320, 467}, {0, 240}}},
      {2, -2, {{320, 13}, {320, 462}, {33, 240}, {610, 240}}, {{320, 14}, {320, 461}, {34, 240}, {609, 240}}},
  };
  kt::SetFieldSubState(2);  // the facility alone: nothing else is drawn
  kt::SetFieldSurfaceMode(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.qx) + ", " + std::to_string(c.qy));
    // White everywhere beforehand, so that a black pixel must come from the bands.
    kt::FillSurfaceRect(kt::SystemWorkSurface, 0, 0, 640, 480, 0xFFFF);
    kt::QuakeState.offsetX = static_cast<int16_t>(c.qx);
    kt::QuakeState.offsetY = static_cast<int16_t>(c.qy);
    kt::DrawFieldFrame();
    ASSERT_EQ(kt::FieldWorkSurface, kt::SystemWorkSurface);
    for (const auto& [x, y] : c.black) EXPECT_EQ(PixelAt(kt::FieldWorkSurface, x, y), 0) << x << ", " << y;
    for (const auto& [x, y] : c.kept) EXPECT_EQ(PixelAt(kt::FieldWorkSurface, x, y), 0xFFFF) << x << ", " << y;
  }
}

// The work surface is 0x1234 and the back buffer 0xFFFF, so each sampled pixel tells who wrote it:
// 0x1234 was copied from the work surface, 0 is a repainted border, and 0xFFFF was left alone.
// Normally just the middle is copied; an open picture copies all of it and sets the repaint count
// to 2, which the next two draws use up.
TEST_F(FieldModeTest, AfterAFullScreenPictureTheBordersAreRepaintedOnTwoDrawnFrames) {
  kt::SetFieldSubState(2);
  kt::SetFieldSurfaceMode(2);
  kt::FillSurfaceRect(kt::SystemWorkSurface, 0, 0, 640, 480, 0x1234);
  kt::FieldPacing.divisor = 1;
  // Draws one frame and returns five pixels: the left, right, top and bottom borders, then the
  // centre. The back buffer is refilled each time so that no border survives from the draw before,
  // and a draw counter of 1 with divisor 1 makes this call draw.
  auto drawn = [](bool pictureOpen) {
    kt::VisualState.open = pictureOpen ? 1 : 0;
    kt::FillSurfaceRect(kt::BackBuffer, 0, 0, 640, 480, 0xFFFF);
    kt::FieldPacing.drawCounter = 1;
    kt::GateFieldDraw();
    const std::vector<uint16_t>& f = platform::headless::LastFrame();
    return std::vector<uint16_t>{f[240 * 640 + 0], f[240 * 640 + 639], f[5 * 640 + 320], f[470 * 640 + 320],
                                 f[240 * 640 + 320]};
  };
  using P = std::vector<uint16_t>;
  kt::FieldPacing.borderRepaints = 0;
  EXPECT_EQ(drawn(false), (P{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x1234}));
  EXPECT_EQ(drawn(true), (P{0x1234, 0x1234, 0x1234, 0x1234, 0x1234}));  // the whole picture
  EXPECT_EQ(kt::FieldPacing.borderRepaints, 2u);
  EXPECT_EQ(drawn(false), (P{0, 0, 0, 0, 0x1234}));
  EXPECT_EQ(drawn(false), (P{0, 0, 0, 0, 0x1234}));
  EXPECT_EQ(drawn(false), (P{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x1234}));
}

// Of the four cases, the map stays undrawn with a menu in display mode 1 and in facility sub-state
// 2. Display mode 1 without a menu still draws it, so the mode by itself is not enough.
TEST_F(FieldModeTest, MenusAloneInDisplayMode1LeaveTheMapUndrawn) {
  WriteMap10();
  ASSERT_EQ(kt::SetupEventMap(10), 1);
  kt::SetFieldScroll(16, 16, 0);
  kt::SetFieldSurfaceMode(2);
  const struct {
    int subState, displayMode;
    bool menu, mapDrawn;
  } cases[] = {{9, 1, true, false}, {9, 0, true, true}, {0, 1, false, true}, {2, 0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.subState) + ", display mode " + std::to_string(c.displayMode));
    kt::CloseAllMenus();
    if (c.menu) kt::OpenMenu(0);
    kt::SetDisplayMode(c.displayMode);
    kt::SetFieldSubState(c.subState);
    kt::FillSurfaceRect(kt::SystemWorkSurface, 0, 0, 640, 480, 0x1234);
    kt::DrawFieldFrame();
    // The centre pixel keeps its fill value unless the map was drawn over it.
    EXPECT_EQ(PixelAt(kt::SystemWorkSurface, 320, 240) != 0x1234, c.mapDrawn);
  }
  kt::CloseAllMenus();
  kt::SetDisplayMode(0);
}

// Follows the walk lock through the menu's life: set on opening, kept while the ring turns out
// after cancel, and released when no menu is active. Freeing it on cancel would let the party walk
// under a ring still on the screen.
TEST_F(FieldModeTest, TheCommandRingTurnsInAndCancelTurnsItOutAndFreesTheWalk) {
  kt::SetGameMode(4);
  StartWalking();
  kt::PressedInput.field[kt::InputButton(6)] = 1;  // the menu button
  Frame();
  kt::PressedInput = {};
  EXPECT_EQ(kt::GetFieldSubState(), 9);
  EXPECT_EQ(kt::FieldState.WalkLock, 1);
  EXPECT_EQ(kt::IsMenuActive(), 1);
  for (int f = 0; f < 16; ++f) Frame();
  EXPECT_EQ(kt::IsMenuWindowShown(0), 1u);
  kt::PressedInput.field[kt::InputButton(2)] = 1;  // cancel
  Frame();
  kt::PressedInput = {};
  // The window no longer counts as open although the menu is still active, since the ring has its
  // turn out to finish.
  EXPECT_EQ(kt::IsMenuWindowOpen(0), 0u);
  EXPECT_EQ(kt::FieldState.WalkLock, 1);  // still turning out
  for (int f = 0; f < 17; ++f) Frame();
  EXPECT_EQ(kt::IsMenuActive(), 0);
  EXPECT_EQ(kt::FieldState.WalkLock, 0);
  // The menu ends in one frame and the sub-state falls back to 0 in the following one, so one more
  // frame is needed here.
  Frame();
  EXPECT_EQ(kt::GetFieldSubState(), 0);
  kt::SetGameMode(0);
}

// Buttons 1 and 3 decide, 2 cancels and 6 is the menu, in both input modes. Clicks count in
// keyboard mode, and in joystick mode the left click counts on the title, game mode 2. With both
// clicks decide wins and cancel stays 0, yet the menu check still sees the right one. The
// any-button check answers to buttons 1 and 2 but not to 3, 6 or a click.
TEST_F(FieldModeTest, DecideCancelMenuAndAnyButtonByInputModeAndGameMode) {
  const struct {
    const char* name;
    uint32_t keyMode, gameMode;
    int button;       // pressed input button, 0 none
    bool leftClick, rightClick;
    int decide, cancel, menu, any;
  } cases[] = {
      {"button 1, keyboard", 3, 4, 1, false, false, 1, 0, 0, 1},
      {"button 3, joystick", 1, 4, 3, false, false, 1, 0, 0, 0},
      {"button 2, keyboard", 3, 4, 2, false, false, 0, 1, 0, 1},
      {"button 2, joystick on the title", 1, 2, 2, false, false, 0, 1, 0, 1},
      {"button 6, joystick", 1, 4, 6, false, false, 0, 0, 1, 0},
      {"left click, keyboard", 3, 4, 0, true, false, 1, 0, 0, 0},
      {"left click, joystick", 1, 4, 0, true, false, 0, 0, 0, 0},
      {"left click, joystick on the title", 1, 2, 0, true, false, 1, 0, 0, 0},
      {"right click, keyboard", 3, 4, 0, false, true, 0, 1, 1, 0},
      {"right click, joystick", 1, 4, 0, false, true, 0, 0, 0, 0},
      {"both clicks, keyboard", 3, 4, 0, true, true, 1, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kt::SettingsBlock.KeyMode = c.keyMode;
    kt::SetGameMode(c.gameMode);
    kt::PressedInput = {};
    if (c.button) kt::PressedInput.field[kt::InputButton(c.button)] = 1;
    platform::headless::InputState& in = platform::headless::Input();
    in.mouseLeft = c.leftClick, in.mouseRight = c.rightClick;
    // Indexes 1 and 2 are the virtual-key codes of the left and right mouse buttons, set together
    // with the mouse fields so that both sources agree.
    in.vk[1] = c.leftClick ? 0x80 : 0, in.vk[2] = c.rightClick ? 0x80 : 0;
    kt::PollMouse();  // pressed: down now, up at the last poll
    kt::UpdateMouseState();
    EXPECT_EQ(kt::IsDecidePressed(), c.decide);
    EXPECT_EQ(kt::IsCancelPressed(), c.cancel);
    EXPECT_EQ(kt::IsMenuPressed(), c.menu);
    EXPECT_EQ(kt::IsAnyButtonPressed(), c.any);
    platform::headless::Input() = {};
    // Records the buttons as up; otherwise a case that clicks the same button as the one before
    // would be a hold and not a press.
    kt::PollMouse();
  }
  kt::SettingsBlock.KeyMode = 3;
  kt::SetGameMode(0);
}

// Reads the same held pad button twice: held stays 1 while pressed drops to 0 on the second read.
// In keyboard mode the button leaves no trace, although the pad is present and initialised.
TEST_F(FieldModeTest, ThePadIsReadInJoystickModeAndTheKeyboardInKeyboardMode) {
  platform::headless::Input().joystickPresent = true;
  ASSERT_EQ(kt::InitInput(1 | 4), 1);
  const struct {
    uint32_t keyMode;
    uint32_t heldFirst, pressedFirst, heldSecond, pressedSecond;
  } cases[] = {{1, 1, 1, 1, 0}, {3, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyMode);
    kt::SettingsBlock.KeyMode = c.keyMode;
    kt::HeldInput = {};
    kt::PressedInput = {};
    platform::headless::Input().joyButtons = 1;  // button 1
    kt::ReadFieldInput();
    EXPECT_EQ(kt::HeldInput.field[kt::InputButton(1)], c.heldFirst);
    EXPECT_EQ(kt::PressedInput.field[kt::InputButton(1)], c.pressedFirst);
    EXPECT_EQ(kt::FieldState.KeyRepeat[kt::InputButton(1)], c.heldFirst);
    kt::ReadFieldInput();
    EXPECT_EQ(kt::HeldInput.field[kt::InputButton(1)], c.heldSecond);
    EXPECT_EQ(kt::PressedInput.field[kt::InputButton(1)], c.pressedSecond);
    platform::headless::Input().joyButtons = 0;
    // A read with the button up, so that the next case does not start from a held one.
    kt::ReadFieldInput();
  }
  kt::SettingsBlock.KeyMode = 3;
  kt::ShutdownInput();
}

// On the title, game mode 2, the cursor shows even in joystick mode, while the keys still come
// from PadConfig; the third case has cursor 1 with preset 2.
TEST_F(FieldModeTest, ConfirmedSettingsAreSavedAndChooseTheCursorAndKeys) {
  const struct {
    uint32_t keyMode, gameMode, cursor;
    int preset;
  } cases[] = {{3, 4, 1, 1}, {1, 4, 0, 2}, {1, 2, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.keyMode) + " in mode " + std::to_string(c.gameMode));
    kt::SettingsBlock.KeyMode = c.keyMode;
    kt::SettingsBlock.KeyConfig = 1;
    kt::SettingsBlock.PadConfig = 2;
    kt::SettingsBlock.FrameSkip = 2;
    kt::SettingsBlock.MusicSwitch = 0;
    kt::SetGameMode(c.gameMode);
    kt::ApplySettings();
    EXPECT_EQ(kt::CursorVisible, c.cursor);
    EXPECT_EQ(std::memcmp(kt::KeyTable, kt::KeyPresets[c.preset], sizeof kt::KeyTable), 0);
    // Overwrites two settings in memory, so the values seen after LoadSettings can have come just
    // from what ApplySettings saved.
    kt::SettingsBlock.FrameSkip = 0;
    kt::SettingsBlock.KeyConfig = 0;
    kt::LoadSettings();
    EXPECT_EQ(kt::SettingsBlock.FrameSkip, 2u);
    EXPECT_EQ(kt::SettingsBlock.KeyConfig, 1u);
  }
  // Filled by position, so the values must follow the declared order of the fields. It restores
  // the settings in memory for later tests.
  kt::SettingsBlock = {1, 1, 0, 0, 0, 0, 1, 1, 3, 0};
  kt::SetKeyConfig(0);
  kt::SetGameMode(0);
}

// The panel comes out 4 pixels larger each way than the 60 x 40 box asked for. Modes 0 and 1 fill
// that margin from the source, mode 1 from a point 32 right and 16 down, and mode 2 leaves it 0.
TEST_F(FieldModeTest, AWindowPanelHoldsTheSourceAreaUnderItsBox) {
  kt::ImageRecord source = {};
  kt::AllocImage16(640, 480, &source);
  uint16_t* src = reinterpret_cast<uint16_t*>(source.pixels);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) src[y * 640 + x] = static_cast<uint16_t>(x + 640 * y);
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    kt::ImageRecord panel = {};
    kt::CreateWindowPanel(&panel, 100, 50, 60, 40, &source, mode);
    ASSERT_NE(panel.pixels, nullptr);
    EXPECT_EQ(panel.width, 64);
    EXPECT_EQ(panel.height, 44);
    // Right of and below the box the copied area shows.
    const uint16_t* p = reinterpret_cast<const uint16_t*>(panel.pixels);
    const int ox = mode == 1 ? 132 : 100, oy = mode == 1 ? 66 : 50;
    // Pixel (62, 42) lies outside the box but inside the 64 x 44 panel. In mode 0 it is source
    // pixel (162, 92), 162 + 640 * 92 = 59042; in mode 1 it is (194, 108), 69314, which 16 bits
    // cut to 3778.
    const uint16_t want = mode == 2 ? 0 : static_cast<uint16_t>(ox + 62 + 640 * (oy + 42));
    EXPECT_EQ(p[42 * 64 + 62], want);
    // Each pass makes a new panel in a local record, so it is freed here; the source serves all
    // three modes and is freed after the loop.
    kt::FreeImage(&panel);
  }
  kt::FreeImage(&source);
}

}  // namespace
