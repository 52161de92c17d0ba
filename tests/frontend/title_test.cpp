#include "frontend/title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/digit_font.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "frontend/scene.h"
#include "frontend/settings_window.h"
#include "frontend/title_windows.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/save.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "game/transitions.h"
#include "menus/menu_window.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/game/message_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/number_font_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/picture.h"
#include "tests/support/save_writer.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

namespace sc = platform::scan;

// A picture of bands of palette entries 1..n across its height.
test::Bytes Bands(int w, int h, int n, int hue) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(1 + (y * n / h + x / 64) % n);
  std::vector<test::Rgb> palette(n + 1);
  for (int i = 1; i <= n; ++i)
    palette[i] = {static_cast<uint8_t>((hue + 40 * i) % 256), static_cast<uint8_t>(60 + 20 * i), static_cast<uint8_t>(200 - 15 * i)};
  return test::MakeBmp8(w, h, px, palette);
}

class TitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::PackWriter pack;
    pack.AddEntry("title00.bmp", Bands(640, 480, 8, 0));
    pack.AddEntry("title01.bmp", Bands(576, 160, 4, 90));
    pack.AddEntry("title02.bmp", Bands(500, 320, 6, 180));
    pack.AddEntry("win.bmp", Bands(24, 24, 3, 60));
    pack.AddEntry("point.bmp", Bands(96, 240, 2, 30));
    pack.AddEntry("Hdigit.bmp", test::NumberFontBmp());  // the load window's numbers
    for (int n = 0; n <= 8; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "load%02d.bmp", n);
      pack.AddEntry(name, Bands(160, 40, 4, 30 * n));
    }
    folder.Write("grpdata.pac", pack.Build());
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    ASSERT_EQ(InitInput(3), 1);
    SettingsBlock.KeyMode = 3;
    SettingsBlock.KeyConfig = 0;
    SettingsBlock.FrameSkip = 0;
    SettingsBlock.EffectSkip = 0;
    SetGameMode(2);
    ResetFrontEndScenes();
    LoadCharacterData();
    now = 200000;
  }
  void TearDown() override {
    ResetFrontEndScenes();
    platform::headless::Input() = {};
    SettingsBlock.FrameSkip = 0;
    SettingsBlock.EffectSkip = 0;
    ClearParty();
    ShutdownInput();
    ReleaseDisplay();
    SetGameMode(0);
  }
  // One paced update of the title: its answer.
  int Update() {
    now += 17;
    platform::headless::SetTime(now);
    return RunTitleMode();
  }
  // The set-up and the 62 intro updates: the menu is up.
  void ToMenu() {
    for (int k = 0; k < 63; ++k) ASSERT_EQ(Update(), -1);
    ASSERT_EQ(SceneState.step, 1);
  }
  // A key pressed for one update, released on the next.
  int Press(uint8_t scan) {
    platform::headless::Input().keys[scan] = 0x80;
    const int a = Update();
    platform::headless::Input().keys[scan] = 0;
    const int b = Update();
    return a != -1 ? a : b;
  }
  int PressVk(int vk) {
    platform::headless::Input().vk[vk] = 0x80;
    const int a = Update();
    platform::headless::Input().vk[vk] = 0;
    return a;
  }
  // Updates until the title answers, at most n: the answer, -1 when none.
  int UpdatesUntilAnswer(int n, int* used = nullptr) {
    for (int k = 1; k <= n; ++k) {
      const int a = Update();
      if (a != -1) {
        if (used) *used = k;
        return a;
      }
    }
    return -1;
  }
  // The new-game window opened from the menu with the keys, up to its first choice frame.
  void OpenNewGame() {
    Press(sc::Down);
    EXPECT_EQ(SystemWindow.titleCursor, 0);
    Press(sc::Return);
    ASSERT_EQ(SceneState.step, kNewGameStep);
  }
  ::testing::AssertionResult Shows(const std::string& name) {
    const std::vector<uint16_t>& frame = platform::headless::LastFrame();
    return test::MatchesStoredPicture(test::PictureFrom16(frame.data(), 640, 640, 480),
                                      std::string(KT_SOURCE_DIR) + "/tests/frontend/" + name,
                                      std::string(KT_BINARY_DIR) + "/actual_" + name);
  }
  test::TempGameFolder folder;
  uint32_t now = 0;
};

TEST_F(TitleTest, TheIntroConvergesFadesInAndShowsTheMenuAfter62Updates) {
  ASSERT_EQ(Update(), -1);  // the set-up, not drawn
  EXPECT_EQ(SceneState.modeState, 1);
  EXPECT_EQ(SceneState.framePeriod, 16);
  EXPECT_EQ(SceneState.surfaceChoice, 2u);
  const int shots[] = {1, 15, 30, 46, 62};
  for (int k = 1; k <= 62; ++k) {
    ASSERT_EQ(Update(), -1);
    for (int s : shots)
      if (k == s) { EXPECT_TRUE(Shows("title_intro_" + std::to_string(s) + ".png")) << k; }
    EXPECT_EQ(SceneState.step, k < 62 ? 0 : 1) << k;
  }
  EXPECT_EQ(SystemWindow.titleCursor, -1);  // the pointer is on no item
}

TEST_F(TitleTest, TheMenuFollowsTheKeysAndThePointerAndDecideOpensOnlyOnAnItem) {
  ToMenu();
  Press(sc::Down);
  EXPECT_EQ(SystemWindow.titleCursor, 0);
  int x = 0, y = 0;
  platform::PointerPosition(&x, &y);
  EXPECT_EQ(x, 176);
  EXPECT_EQ(y, 339);
  Press(sc::Down);
  Press(sc::Down);
  Press(sc::Down);
  Press(sc::Down);
  EXPECT_EQ(SystemWindow.titleCursor, 3);
  EXPECT_TRUE(Shows("title_menu_quit_lit.png"));
  Press(sc::Up);
  EXPECT_EQ(SystemWindow.titleCursor, 2);
  platform::headless::Input().mouseX = 300;
  platform::headless::Input().mouseY = 350;
  Update();
  EXPECT_EQ(SystemWindow.titleCursor, 1);
  platform::headless::Input().mouseX = 100;
  Update();
  EXPECT_EQ(SystemWindow.titleCursor, -1);
  Press(sc::Return);  // off the items: nothing opens
  EXPECT_EQ(SceneState.step, 1);
  EXPECT_EQ(SystemWindow.active, 0);
}

TEST_F(TitleTest, LeftAloneFor53SecondsItFadesOutAndAnswersTheOpening) {
  ToMenu();
  now = SceneState.startTime + 53000 - 17;
  Update();  // elapsed 53000: not yet
  EXPECT_EQ(SceneState.step, 1);
  Update();
  EXPECT_EQ(SceneState.step, 2);
  int used = 0;
  EXPECT_EQ(UpdatesUntilAnswer(40, &used), 1);
  EXPECT_EQ(used, 34);  // 33 leaving frames, then the freeing pass
  EXPECT_EQ(SceneState.modeState, 0);
  EXPECT_EQ(BgmState.current, -1);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(SceneState.pictures[s].pixels, nullptr) << s;
  EXPECT_EQ(SystemWindow.result, 0);
}

TEST_F(TitleTest, AWindowOpenedAndCancelledAt50SecondsRestartsTheLimit) {
  ToMenu();
  now = SceneState.startTime + 50000;
  OpenNewGame();
  for (int k = 0; k < 9; ++k) Update();
  Press(sc::X);  // cancel
  EXPECT_EQ(SystemWindow.result, 2);
  EXPECT_EQ(UpdatesUntilAnswer(12), -1);
  EXPECT_EQ(SceneState.step, 1);
  EXPECT_LT(SceneState.elapsed, 1000u);
  now = SceneState.startTime + 52000;
  Update();
  EXPECT_EQ(SceneState.step, 1);
  now = SceneState.startTime + 53100;
  Update();
  EXPECT_EQ(SceneState.step, 2);
}

TEST_F(TitleTest, FunctionKeysSetThePaceFlipTheSurfaceAndLeaveAtOnce) {
  ToMenu();
  PressVk(platform::vk::F1);
  EXPECT_EQ(SceneState.framePeriod, 66);
  now += 60;
  PressVk(platform::vk::F1 + 1);  // paced by the 66 ms still
  EXPECT_EQ(SceneState.framePeriod, 16);
  now += 60;
  PressVk(platform::vk::F1 + 4);
  EXPECT_EQ(SceneState.surfaceChoice, 1u);
  Update();
  PressVk(platform::vk::F1 + 4);
  EXPECT_EQ(SceneState.surfaceChoice, 2u);
  const struct {
    int key, answer;
  } leaves[] = {{9, 1}, {10, 3}, {11, 6}};
  for (const auto& l : leaves) {
    platform::headless::Input().vk[platform::vk::F1 + l.key] = 0x80;
    EXPECT_EQ(Update(), l.answer);
    EXPECT_EQ(Update(), -1);  // held: once a press
    EXPECT_EQ(Update(), -1);
    platform::headless::Input().vk[platform::vk::F1 + l.key] = 0;
    Update();
    EXPECT_EQ(SceneState.modeState, 1);  // no leaving step
  }
}

// What another mode leaves behind for a title it comes back to: its own regions, pointer, keys
// and no digit font, minutes later.
void PlayAnotherMode(uint32_t* now) {
  ClearMouseRegions();
  SetMouseRegion(1, 0, 0, 0, 640, 480, 1);
  SetMouseRegionPage(1);
  SetCursorClipRect(32, 16, 608, 464);
  SetCursorVisible(0);
  FreeDigitFont();
  *now += 300000;
}

TEST_F(TitleTest, AfterF11OrF12TheMenuComesBackAnsweringTheKeysAndThePointer) {
  for (int key : {10, 11}) {
    SCOPED_TRACE(key);
    platform::headless::Input().mouseX = 100;  // on no item
    ToMenu();
    platform::headless::Input().vk[platform::vk::F1 + key] = 0x80;
    ASSERT_NE(Update(), -1);
    platform::headless::Input().vk[platform::vk::F1 + key] = 0;
    PlayAnotherMode(&now);
    ASSERT_EQ(Update(), -1);  // back where it was, the idle limit restarted
    EXPECT_EQ(SceneState.step, 1);
    EXPECT_LT(SceneState.elapsed, 100u);
    EXPECT_EQ(CursorVisible, 1u);
    EXPECT_NE(DigitFont.picture.pixels, nullptr);
    Press(sc::Down);
    Press(sc::Down);
    EXPECT_EQ(SystemWindow.titleCursor, 1);  // the pointer on the item keeps it lit
    platform::headless::Input().mouseX = 300;
    platform::headless::Input().mouseY = 310;
    Update();
    EXPECT_EQ(SystemWindow.titleCursor, 0);
    Press(sc::Return);
    EXPECT_EQ(SceneState.step, kNewGameStep);
    for (int k = 0; k < 9; ++k) Update();
    Press(sc::X);
    EXPECT_EQ(UpdatesUntilAnswer(12), -1);
    ASSERT_EQ(SceneState.step, 1);
    ResetFrontEndScenes();
  }
}

// A game that went to the title in the frame a function key opened the hot-key frame (F1 on the
// field, then the way to the title) leaves the frame opening: the title, entered afresh or
// resumed after F11, starts the menus clean, so the next game's function keys and menus answer.
TEST_F(TitleTest, TheTitleStartsTheMenusCleanAfterAGameLeftTheHotKeyFrameOpening) {
  const auto leaveFrameOpening = [] {
    MenuStack = kMenuStackStart;
    MenuStack.current = MenuStack.opening = kHotKeyFrameMenu;
    MenuStack.depth = 0;
    MenuStack.hotKeyTarget = kItemMenu;
    MenuWindow[kHotKeyFrameMenu].open = 1;
    MenuWindow[kHotKeyFrameMenu].PRM5 = kItemMenu;
    MenuFade.state = 1;
  };
  const auto expectClean = [] {
    EXPECT_EQ(MenuStack.current, -1);
    EXPECT_EQ(MenuStack.opening, -1);
    EXPECT_EQ(MenuStack.closing, -1);
    EXPECT_EQ(MenuStack.depth, -1);
    EXPECT_EQ(MenuStack.hotKeyTarget, -1);
    EXPECT_EQ(MenuWindow[kHotKeyFrameMenu].open, 0u);
    EXPECT_EQ(MenuWindow[kHotKeyFrameMenu].PRM5, 0);
    EXPECT_EQ(MenuFade.state, 0);
  };
  {
    SCOPED_TRACE("entered afresh");
    leaveFrameOpening();
    ToMenu();
    expectClean();
  }
  {
    SCOPED_TRACE("resumed after F11");
    platform::headless::Input().vk[platform::vk::F1 + 10] = 0x80;
    ASSERT_EQ(Update(), 3);
    platform::headless::Input().vk[platform::vk::F1 + 10] = 0;
    PlayAnotherMode(&now);
    leaveFrameOpening();
    ASSERT_EQ(Update(), -1);
    EXPECT_EQ(SceneState.step, 1);
    expectClean();
  }
  FreeMenuGraphics();
}

// The field's settings window (F3) runs on the title's step while the title is left by F12: once
// closed there, the title comes back on its menu and its items open their windows.
TEST_F(TitleTest, AfterF12TheMenuComesBackWhenTheFieldRanTheSettingsWindow) {
  ToMenu();
  platform::headless::Input().vk[platform::vk::F12] = 0x80;
  ASSERT_EQ(Update(), 6);
  platform::headless::Input().vk[platform::vk::F12] = 0;
  PlayAnotherMode(&now);
  OpenSettingsWindow();
  std::vector<uint16_t> pixels(640 * 480);
  int answer = -1;
  for (int k = 0; k < 40 && answer == -1; ++k) {
    platform::headless::Input().keys[sc::Escape] = k >= 12 && k % 2 == 0 ? 0x80 : 0;
    now += 17;
    platform::headless::SetTime(now);
    ReadFrontEndInput();
    answer = RunSettingsWindow();
    DrawSettingsWindow(pixels.data());
  }
  platform::headless::Input().keys[sc::Escape] = 0;
  ASSERT_NE(answer, -1);
  ASSERT_EQ(SystemWindow.active, 0);
  ASSERT_EQ(SceneState.step, kSettingsStep);  // what the field's window leaves
  EXPECT_EQ(Update(), -1);
  EXPECT_EQ(SceneState.step, 1);
  Press(sc::Down);
  Press(sc::Down);
  ASSERT_EQ(SystemWindow.titleCursor, 1);
  Press(sc::Return);
  EXPECT_EQ(SceneState.step, kLoadStep);
  EXPECT_EQ(SystemWindow.active, 1);
}

// F10 from a settled window, the opening (which frees the scene's pictures and leaves the title
// to start again), then another window: it opens with its own set-up, rectangle, frame, cursor
// and options.
TEST_F(TitleTest, AfterF10FromAWindowTheNextWindowOpensAfresh) {
  ToMenu();
  OpenNewGame();
  for (int k = 0; k < 12; ++k) Update();
  ASSERT_EQ(GetSystemWindowAnimLeft(), 0);
  platform::headless::Input().vk[platform::vk::F1 + 9] = 0x80;
  ASSERT_EQ(Update(), 1);
  platform::headless::Input().vk[platform::vk::F1 + 9] = 0;
  EXPECT_EQ(SystemWindow.active, 0);
  // What the opening leaves.
  FreeScenePictures();
  SceneState.modeState = 0;
  PlayAnotherMode(&now);
  ToMenu();
  EXPECT_EQ(SystemWindow.active, 0);
  for (int k = 0; k < 4; ++k) Press(sc::Down);
  ASSERT_EQ(SystemWindow.titleCursor, 3);
  Press(sc::Return);
  ASSERT_EQ(SceneState.step, kQuitStep);
  EXPECT_EQ(SystemWindow.frame, 0);  // its set-up pass
  EXPECT_EQ(GetSystemWindowAnimLeft(), 9);
  EXPECT_EQ(SystemWindow.panels[0].x, 230);
  EXPECT_EQ(SystemWindow.panels[0].width, 180);
  EXPECT_NE(SceneState.pictures[30].pixels, nullptr);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(GetMouseRegion(1, 0, &x, &y, &w, &h));
  EXPECT_EQ(x, 238);
  EXPECT_EQ(w, 164);
  for (int k = 0; k < 8; ++k) Update();
  Press(sc::Down);
  EXPECT_EQ(SystemWindow.windowCursor, 1);
  EXPECT_TRUE(Shows("title_quit_window_after_f10.png"));
  Press(sc::Return);  // cancel
  EXPECT_EQ(UpdatesUntilAnswer(12), -1);
  EXPECT_EQ(SceneState.step, 1);
}

TEST_F(TitleTest, TheSettingsItemRunsTheSettingsWindowAndItsCancelGoesBackToTheMenu) {
  ToMenu();
  for (int k = 0; k < 3; ++k) Press(sc::Down);
  ASSERT_EQ(SystemWindow.titleCursor, 2);
  Press(sc::Return);
  ASSERT_EQ(SceneState.step, kSettingsStep);
  for (int k = 0; k < 12; ++k) Update();
  EXPECT_EQ(SystemWindow.windowStep, 1);
  EXPECT_EQ(MouseRegionState.page, 1);
  Press(sc::Down);  // row 1, on the column of FrameSkip 0
  EXPECT_EQ(SystemWindow.windowCursor, 5);
  Press(sc::Escape);
  EXPECT_NE(SystemWindow.decidedAt, 0);
  EXPECT_EQ(UpdatesUntilAnswer(12), -1);
  EXPECT_EQ(SceneState.step, 1);
  EXPECT_EQ(SystemWindow.active, 0);
  EXPECT_EQ(MouseRegionState.page, 0);
}

TEST_F(TitleTest, WithFrameSkip2EveryThirdUpdateIsPresented) {
  SettingsBlock.FrameSkip = 2;
  Update();
  const int before = platform::headless::PresentedFrames();
  for (int k = 0; k < 9; ++k) Update();
  EXPECT_EQ(platform::headless::PresentedFrames() - before, 3);
}

TEST_F(TitleTest, AWindowOpensInNineFramesTakesChoicesFromTheNinthAndClosesInNine) {
  ToMenu();
  OpenNewGame();
  // The set-up pass, then the running frames.
  std::vector<int> left;
  EXPECT_EQ(GetSystemWindowAnimLeft(), 9);
  for (int k = 1; k <= 8; ++k) {
    platform::headless::Input().keys[sc::Return] = k % 2 ? 0x80 : 0;  // presses before frame 9 do nothing
    Update();
    left.push_back(GetSystemWindowAnimLeft());
  }
  platform::headless::Input().keys[sc::Return] = 0;
  EXPECT_EQ(left, (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(SystemWindow.decidedAt, 0);
  Update();         // frame 9: the pointer is on neither option
  EXPECT_EQ(SystemWindow.windowCursor, -1);
  Press(sc::Down);  // the cursor onto yes
  EXPECT_EQ(GetSystemWindowAnimLeft(), 0);
  EXPECT_TRUE(Shows("title_new_game_window.png"));
  Press(sc::Return);
  EXPECT_EQ(SystemWindow.decidedAt, 12);
  EXPECT_EQ(SystemWindow.result, 3);
  left.clear();
  while (SceneState.step == kNewGameStep) {
    left.push_back(GetSystemWindowAnimLeft());
    Update();
  }
  EXPECT_EQ(left, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 9}));
  EXPECT_EQ(SceneState.step, 2);
  EXPECT_EQ(GetSystemWindowAnimLeft(), 9);  // no window: the scene behind is drawn in full
}

TEST_F(TitleTest, WithEffectSkipAWindowTakesChoicesOnItsSecondFrame) {
  SettingsBlock.EffectSkip = 1;
  ToMenu();
  OpenNewGame();  // the set-up
  Update();       // the first running frame
  EXPECT_EQ(SystemWindow.frame, 8);
  platform::headless::Input().keys[sc::X] = 0x80;
  Update();
  platform::headless::Input().keys[sc::X] = 0;
  EXPECT_EQ(SystemWindow.decidedAt, 9);
  Update();
  EXPECT_EQ(SystemWindow.windowStep, 2);
  Update();
  EXPECT_EQ(SceneState.step, 1);
}

TEST_F(TitleTest, YesStartsANewGameAndTheTitleAnswersTheField) {
  AddCharacter(3, 20);  // an earlier game's company
  ToMenu();
  OpenNewGame();
  for (int k = 0; k < 9; ++k) Update();
  Press(sc::Down);
  Press(sc::Return);
  EXPECT_EQ(FindRosterSlot(3), -1);
  const int leader = FindRosterSlot(0);
  ASSERT_GE(leader, 0);
  EXPECT_EQ(FieldParty[0].rosterSlot, leader);
  EXPECT_EQ(CharacterTable[0].stats.level, 1);
  EXPECT_EQ(TransitionRequest.number, 63u);
  int used = 0;
  EXPECT_EQ(UpdatesUntilAnswer(60, &used), 3);
  EXPECT_EQ(used, 9 + 33 + 1);  // closing, leaving, freeing
}

TEST_F(TitleTest, NoLeavesTheGameAsItWasAndQuitAnswersTwelve) {
  AddCharacter(2, 7);
  JoinFieldParty(FindRosterSlot(2));
  ToMenu();
  SetPlayTime(0);
  ASSERT_EQ(SaveGame(0), 1);
  OpenNewGame();
  for (int k = 0; k < 9; ++k) Update();
  Press(sc::Down);
  Press(sc::Down);  // no
  Press(sc::Return);
  EXPECT_EQ(SystemWindow.result, 2);
  EXPECT_EQ(UpdatesUntilAnswer(12), -1);
  EXPECT_EQ(SceneState.step, 1);
  SetPlayTime(0);
  ASSERT_EQ(SaveGame(1), 1);
  std::vector<uint8_t> before = folder.Read("tpdata00.kts"), after = folder.Read("tpdata01.kts");
  ASSERT_EQ(before.size(), kSaveFileSize);
  EXPECT_TRUE(before == after);
  // Quit, yes.
  Press(sc::Down);
  Press(sc::Down);
  Press(sc::Down);
  Press(sc::Down);
  EXPECT_EQ(SystemWindow.titleCursor, 3);
  Press(sc::Return);
  ASSERT_EQ(SceneState.step, kQuitStep);
  for (int k = 0; k < 9; ++k) Update();
  Press(sc::Down);
  EXPECT_TRUE(Shows("title_quit_window.png"));
  Press(sc::Return);
  EXPECT_EQ(UpdatesUntilAnswer(60), 12);
}

TEST(SlotPoints, ColourByValue) {
  const struct {
    int value, maximum, colour;
  } cases[] = {{0, 10, 2}, {1, 10, 8}, {2, 10, 5}, {10, 10, 3}, {9, 10, 5}, {0, 0, 3}};
  for (const auto& c : cases) EXPECT_EQ(SlotPointsColour(c.value, c.maximum), c.colour) << c.value << "/" << c.maximum;
}

class LoadWindowTest : public TitleTest {
 protected:
  // The slot list's titles need the 20-dot font.
  void SetUp() override {
    TitleTest::SetUp();
    InitFontSystem();
    test::WriteFont20(folder);
    LoadFont(0, 20);
  }
  void TearDown() override {
    FreeFonts();
    TitleTest::TearDown();
  }
  void WriteSlot(int slot, test::SaveSlotDef def) {
    char name[16];
    std::snprintf(name, sizeof name, "tpdata%02d.kts", slot);
    folder.Write(name, test::SaveSlotFile(def));
  }
  static test::SaveSlotDef UsedSlot() {
    test::SaveSlotDef d;
    d.chapter = 1;
    d.mapByte = 63;
    d.map = 63;
    d.members = {0, 1, 2, 3, 255, 255, 255, 255};
    d.levels = {1, 5, 10, 20, 0, 0, 0, 0};
    d.hp = {0, 1, 2, 10, 0, 0, 0, 0};
    d.maxHp = {10, 10, 10, 10, 0, 0, 0, 0};
    d.sp = {5, 5, 5, 5, 0, 0, 0, 0};
    d.maxSp = {5, 5, 5, 5, 0, 0, 0, 0};
    d.playTime = 3723000;
    d.roster[0] = {1, 0, 0};
    d.party[0] = {1, 0, 0};
    d.records[0].present = 1;
    d.records[0].stats.level = 1;
    d.records[0].fieldSlot = 0;
    d.leaderX = 80;
    d.leaderY = 96;
    return d;
  }
  void OpenLoad() {
    ToMenu();
    Press(sc::Down);
    Press(sc::Down);
    EXPECT_EQ(SystemWindow.titleCursor, 1);
    Press(sc::Return);
    ASSERT_EQ(SceneState.step, kLoadStep);
    for (int k = 0; k < 10; ++k) Update();
  }
};

TEST_F(LoadWindowTest, AnEmptySlotIsRefusedAndAUsedOneLoads) {
  WriteSlot(2, UsedSlot());
  OpenLoad();
  EXPECT_EQ(SaveHeaderTable[2].used, 2);
  EXPECT_EQ(SystemWindow.redraw, 0);
  Press(sc::Down);  // slot 0: empty
  EXPECT_EQ(SystemWindow.windowCursor, 0);
  Press(sc::Return);
  EXPECT_EQ(SystemWindow.decidedAt, 0);
  EXPECT_EQ(SceneState.step, kLoadStep);
  Press(sc::Down);
  Press(sc::Down);
  EXPECT_EQ(SystemWindow.windowCursor, 2);
  Press(sc::Return);
  EXPECT_NE(SystemWindow.decidedAt, 0);
  EXPECT_EQ(SystemWindow.result, 3);
  EXPECT_EQ(TransitionRequest.number, 63u);
  EXPECT_EQ(UpdatesUntilAnswer(60), 3);
}

// The pointer resting over a slot: the keys step the cursor from it, and a decide on the update
// straight after a key loads the key's slot.
TEST_F(LoadWindowTest, KeysStepFromTheSlotUnderARestingPointerAndDecideOnTheirSlot) {
  WriteSlot(5, UsedSlot());
  OpenLoad();
  platform::headless::Input().mouseX = 200;
  platform::headless::Input().mouseY = 98 + 24 * 3;
  Update();
  EXPECT_EQ(SystemWindow.windowCursor, 3);
  Press(sc::Down);
  EXPECT_EQ(SystemWindow.windowCursor, 4);
  platform::headless::Input().keys[sc::Down] = 0x80;
  Update();
  EXPECT_EQ(SystemWindow.windowCursor, 5);
  platform::headless::Input().keys[sc::Down] = 0;
  platform::headless::Input().keys[sc::Return] = 0x80;
  Update();
  platform::headless::Input().keys[sc::Return] = 0;
  EXPECT_EQ(SystemWindow.windowCursor, 5);
  EXPECT_NE(SystemWindow.decidedAt, 0);
  EXPECT_EQ(SystemWindow.result, 3);
}

TEST_F(LoadWindowTest, TheListThePartyAndThePlayTimeOfASlot) {
  WriteSlot(0, UsedSlot());
  OpenLoad();
  Press(sc::Down);
  EXPECT_EQ(SystemWindow.windowCursor, 0);
  EXPECT_TRUE(Shows("title_load_window.png"));
  Press(sc::Down);  // an empty slot: no party, dashes for the time
  EXPECT_EQ(SystemWindow.windowCursor, 1);
  EXPECT_TRUE(Shows("title_load_window_empty.png"));
  Press(sc::X);  // cancel: the result stays, the menu comes back
  EXPECT_EQ(SystemWindow.result, 0);
  EXPECT_EQ(UpdatesUntilAnswer(12), -1);
  EXPECT_EQ(SceneState.step, 1);
  for (int s = 10; s <= 18; ++s) EXPECT_EQ(SceneState.pictures[s].pixels, nullptr) << s;
}

// F12 from an open window: the window is closed as if it had never opened, so that the field
// draws its map; the title comes back on its menu and the window opens afresh from it.
TEST_F(LoadWindowTest, AWindowLeftByF12IsClosedAndOpensAfreshWhenTheTitleComesBack) {
  WriteSlot(1, UsedSlot());
  OpenLoad();
  ASSERT_EQ(GetSystemWindowAnimLeft(), 0);
  platform::headless::Input().vk[platform::vk::F12] = 0x80;
  ASSERT_EQ(Update(), 6);
  platform::headless::Input().vk[platform::vk::F12] = 0;
  EXPECT_EQ(SystemWindow.active, 0);
  EXPECT_EQ(SystemWindow.windowStep, 0);
  EXPECT_EQ(GetSystemWindowAnimLeft(), 9);  // the scene behind is drawn in full
  EXPECT_EQ(SystemWindow.panels[0].width, 0);
  for (int s = 10; s <= 18; ++s) EXPECT_EQ(SceneState.pictures[s].pixels, nullptr) << s;
  EXPECT_EQ(SceneState.pictures[30].pixels, nullptr);
  PlayAnotherMode(&now);
  Update();
  EXPECT_EQ(SceneState.step, 1);
  EXPECT_EQ(SystemWindow.titleCursor, 1);
  Press(sc::Return);
  ASSERT_EQ(SceneState.step, kLoadStep);
  EXPECT_EQ(SystemWindow.frame, 0);
  EXPECT_EQ(GetSystemWindowAnimLeft(), 9);
  for (int k = 0; k < 10; ++k) Update();
  Press(sc::Down);
  Press(sc::Down);
  EXPECT_EQ(SystemWindow.windowCursor, 1);
  Press(sc::Return);
  EXPECT_EQ(SystemWindow.result, 3);
  EXPECT_EQ(UpdatesUntilAnswer(60), 3);
}

TEST_F(LoadWindowTest, DamagedSlotFilesShowEmptyOrDrawOnlyTheirPartyInside) {
  test::SaveSlotDef bytes = UsedSlot();
  bytes.members = {8, 200, 0, 255, 255, 255, 255, 255};
  WriteSlot(0, bytes);
  test::SaveSlotDef range = UsedSlot();
  range.chapter = 250;
  range.mapByte = 240;
  WriteSlot(1, range);
  std::vector<uint8_t> shortFile = test::SaveSlotFile(UsedSlot());
  shortFile.resize(60);
  folder.Write("tpdata02.kts", shortFile);
  OpenLoad();
  EXPECT_EQ(SaveHeaderTable[2].used, 0);
  for (int s = 0; s < 9; ++s) {
    Press(sc::Down);
    Update();
  }
  // The short slot is refused like an empty one.
  Press(sc::Up);
  while (SystemWindow.windowCursor > 2) Press(sc::Up);
  EXPECT_EQ(SystemWindow.windowCursor, 2);
  Press(sc::Return);
  EXPECT_EQ(SystemWindow.decidedAt, 0);
}

}  // namespace
}  // namespace kt
