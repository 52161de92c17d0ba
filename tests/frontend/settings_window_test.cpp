/*
 * Drives the settings window frame by frame on a temporary game folder and the headless platform,
 * and checks its cursor, its edited values, the settings store and the drawn pixels. Opening gives
 * the window a copy of SettingsBlock in SystemWindow.settings; rows change that copy, and OK
 * carries it to SettingsBlock and the store, while cancel drops it. Each simulated frame sets one
 * pressed field, updates the mouse, runs the window and then draws it. The window answers -1 while
 * it runs and 0 once closed. SettingsBlock, SystemWindow and the sound state are shared by all
 * tests, so the fixture resets them around each one.
 */
#include "frontend/settings_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/utils.h"
#include "frontend/scene.h"
#include "frontend/title.h"
#include "frontend/title_windows.h"
#include "game/game_mode.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/game/message_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"

namespace kt {
namespace {

constexpr const char* kStoreFile = "config/SoftWare_VRX_KT.txt";
// MessageWait is the first value, FrameSkip the fourth and KeyMode the ninth, where 3 is the
// keyboard and 1 the joystick. The tenth is the ending flag, which the window's defaults entry
// leaves alone.
constexpr SettingsBlockRecord kDefaults = {1, 1, 0, 0, 0, 0, 1, 1, 3, 0};

// Cells of 24 rows in stripes of palette entries, so that every cut shows where it came from.
test::Bytes Cells(int w, int h, int hue) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h);
  // Each 24 x 24 cell has a base entry from its row and column, and its inner part is one entry
  // higher. The cell in row 1, column 2 has 1 + (3 + 2) = 6 at its edge and 7 inside. The result
  // stays within 1-12, so entry 0 is not used.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(1 + ((y / 24) * 3 + x / 24 + (y % 24 > 4 && y % 24 < 20 && x % 24 > 3)) % 12);
  std::vector<test::Rgb> palette(13);
  for (int i = 1; i <= 12; ++i)
    palette[i] = {static_cast<uint8_t>((hue + 37 * i) % 256), static_cast<uint8_t>(70 + 14 * i), static_cast<uint8_t>(230 - 15 * i)};
  return test::MakeBmp8(w, h, px, palette);
}

// Comparing the raw bytes covers the ending flag too, not just the values that the window's rows
// change.
bool SameSettings(const SettingsBlockRecord& a, const SettingsBlockRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// SetUp stores the defaults before the window opens, so a test can read the store file first and
// later prove that it was not written. The display, the input and the font are ready before the
// first frame, and TearDown releases them after the front-end scenes are reset.
class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePictures(true, true, true);
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    ASSERT_EQ(InitInput(3), 1);
    InitFontSystem();
    test::WriteFont20(folder);
    LoadFont(0, 20);
    SettingsBlock = kDefaults;
    SaveSettings();
    SetGameMode(2);
    ResetFrontEndScenes();
    BgmState = {-1, -1, {0, 0, 0}};
    // Short silent effects, as 0x80 is the middle value of 8-bit samples. Sounds counts the
    // buffers made for them.
    for (const char* name : {"147", "148", "149"})
      folder.Write(std::string("WAV/") + name + ".wav", test::WavFile(1, 8000, 8, std::vector<uint8_t>(800, 0x80)));
    sound = std::make_unique<test::HeadlessSound>();
  }
  // Sound effects started since the last call.
  uint32_t Sounds() {
    // The platform's count only runs upwards, so the difference from the last reading is what
    // counts. Calling this and ignoring the answer discards the sounds made so far.
    const uint32_t n = platform::headless::SoundBuffersCreated();
    const uint32_t d = n - soundsSeen;
    soundsSeen = n;
    return d;
  }
  void TearDown() override {
    ResetFrontEndScenes();
    platform::headless::Input() = {};
    PressedInput = {};
    FreeFonts();
    ShutdownInput();
    ReleaseDisplay();
    SetGameMode(0);
    SettingsBlock = kDefaults;
  }
  // A false flag leaves that picture out of the pack, which is how a missing file is simulated.
  // The pack is written anew on each call.
  void WritePictures(bool config00, bool config01, bool win) {
    test::PackWriter pack;
    if (config00) pack.AddEntry("config00.bmp", Cells(288, 216, 20));
    if (config01) pack.AddEntry("config01.bmp", Cells(480, 264, 140));
    if (win) pack.AddEntry("win.bmp", Cells(24, 24, 60));
    folder.Write("grpdata.pac", pack.Build());
  }
  // One frame: the input (field n pressed, -1 none), the window, its drawing.
  int Frame(int field = -1) {
    // The press is cleared again before the drawing, so one call is one press and nothing is held
    // into the next frame. The mouse is updated before the window runs, so the window sees the
    // pointer of this same frame.
    PressedInput = {};
    if (field >= 0) PressedInput.field[field] = 1;
    PollMouse();
    UpdateMouseState();
    const int a = RunSettingsWindow();
    PressedInput = {};
    screen.assign(640 * 480, 0);
    DrawSettingsWindow(screen.data());
    return a;
  }
  // Opened and run to its first choice frame.
  void Open() {
    OpenSettingsWindow();
    // The limit of nine frames ends the loop even if the window never gets ready; the two checks
    // after it then report the failure.
    for (int k = 0; k < 9 && (SystemWindow.frame < 8 || SystemWindow.redraw); ++k) ASSERT_EQ(Frame(), -1);
    ASSERT_EQ(SystemWindow.frame, 8);
    ASSERT_EQ(SystemWindow.redraw, 0);
  }
  // The assertion fails if the window closes on this key. It ends only this helper, so the calling
  // test runs on after a failure.
  void Key(int field) { ASSERT_EQ(Frame(field), -1); }
  void Decide() { Key(InputButton(1)); }
  void Cancel() { Key(InputButton(2)); }
  // The closing frames until the close step, which then answers 0: how many, -1 when it does not.
  int FramesToClose(int n = 20) {
    // A count of k means that frame k reached step 3 and the frame after it answered 0. An earlier
    // 0, or no step 3 within n frames, gives -1.
    for (int k = 1; k <= n; ++k) {
      if (Frame() != -1) return -1;
      if (SystemWindow.windowStep == 3) return Frame() == 0 ? k : -1;
    }
    return -1;
  }
  // The cursor put on an entry by the keys from row 0.
  void GoToRow(int row) {
    // Nine ups reach row 0 from any of rows 0-8, provided that up stops at the top. If it wrapped
    // round the nine rows, nine ups would end where they began.
    for (int k = 0; k < 9; ++k) Key(kInputUp);
    for (int k = 0; k < row; ++k) Key(kInputDown);
  }
  ::testing::AssertionResult Shows(const std::string& name) {
    return test::MatchesStoredPicture(test::PictureFrom16(screen.data(), 640, 640, 480),
                                      std::string(KT_SOURCE_DIR) + "/tests/frontend/" + name,
                                      std::string(KT_BINARY_DIR) + "/actual_" + name);
  }
  test::TempGameFolder folder;
  // Declared after the folder, so it is destroyed before the folder that holds its sound files.
  std::unique_ptr<test::HeadlessSound> sound;
  uint32_t soundsSeen = 0;
  std::vector<uint16_t> screen;
};

TEST_F(SettingsWindowTest, CancelAfterChangingRowsLeavesTheLiveBlockAndTheStoreAlone) {
  const std::vector<uint8_t> before = folder.Read(kStoreFile);
  Open();
  // Rows 0-6, each changed to its other end by right and decide.
  for (int row = 0; row <= 6; ++row) {
    GoToRow(row);
    Key(kInputRight);
    Key(kInputRight);
    Decide();
  }
  // The edits must have reached the window's copy, or the checks after the cancel would pass
  // without proving anything.
  EXPECT_FALSE(SameSettings(SystemWindow.settings, kDefaults));
  Cancel();
  EXPECT_NE(SystemWindow.decidedAt, 0);
  EXPECT_EQ(FramesToClose(), 9);
  EXPECT_TRUE(SameSettings(SettingsBlock, kDefaults));
  EXPECT_EQ(folder.Read(kStoreFile), before);
  EXPECT_EQ(SystemWindow.active, 0);
  EXPECT_EQ(MouseRegionState.page, 0);
}

TEST_F(SettingsWindowTest, DefaultsThenOkWritesTheNineValuesAndLeavesEndingFlag) {
  // Each of the first nine values differs from its default, so a value that the defaults entry
  // missed would show.
  SettingsBlock = {0, 2, 1, 2, 2, 1, 0, 0, 1, 1};
  SaveSettings();
  SelectSettingsKey();
  SetRegDword("EndingFlag", 1);
  Open();
  GoToRow(8);
  // Row 8 is entered on the cancel entry. One left is OK and two are the defaults entry, so a
  // single right afterwards goes back to OK.
  Key(kInputLeft);
  Key(kInputLeft);
  ASSERT_EQ(SystemWindow.windowCursor, kDefaultsEntry);
  Decide();
  Key(kInputRight);
  ASSERT_EQ(SystemWindow.windowCursor, kOkEntry);
  Decide();
  const SettingsBlockRecord expected = {1, 1, 0, 0, 0, 0, 1, 1, 3, 1};
  EXPECT_TRUE(SameSettings(SettingsBlock, expected));
  // The block is emptied first, so the values compared next can only come from the store.
  SettingsBlock = {};
  LoadSettings();
  EXPECT_TRUE(SameSettings(SettingsBlock, expected));
}

TEST_F(SettingsWindowTest, UpAndDownPutTheColumnOnTheRowsValue) {
  struct Case {
    SettingsBlockRecord live;
    int row;
    int entry;
  };
  // Entries are numbered through all the rows. On row 1, FrameSkip 0 is entry 5 and 2 is entry 3,
  // and the out-of-range 9 also lands on 3. On row 2, MessageWait 200 lands on entry 8.
  SettingsBlockRecord joystick = kDefaults, fastFrames = kDefaults, odd = kDefaults;
  joystick.KeyMode = 1;
  fastFrames.FrameSkip = 2;
  odd.FrameSkip = 9;
  odd.MessageWait = 200;
  odd.VoiceSwitch = 0;
  const Case cases[] = {
      {kDefaults, 7, kKeyLayoutEntry}, {joystick, 7, kPadLayoutEntry}, {kDefaults, 8, kCancelEntry},
      {fastFrames, 1, 3},              {kDefaults, 1, 5},              {odd, 1, 3},
      {odd, 2, 8},                     {odd, 4, 13},                   {joystick, 6, 19},
  };
  for (const Case& c : cases) {
    SettingsBlock = c.live;
    ResetFrontEndScenes();
    Open();
    // Stopping one row above makes the last down the move that has to choose the column from the
    // row's value.
    GoToRow(c.row - 1);
    Key(kInputDown);
    EXPECT_EQ(SystemWindow.windowCursor, c.entry) << c.row;
  }
}

TEST_F(SettingsWindowTest, LeftAndRightStayInTheRowAndRowSevenKeepsTheModesEntry) {
  Open();
  // FrameSkip 0 already puts the cursor on entry 5, the row's right end, so four more rights must
  // neither wrap nor run into row 2.
  GoToRow(1);
  for (int k = 0; k < 4; ++k) Key(kInputRight);
  EXPECT_EQ(SystemWindow.windowCursor, 5);
  GoToRow(4);
  for (int k = 0; k < 3; ++k) Key(kInputRight);
  EXPECT_EQ(SystemWindow.windowCursor, 13);
  GoToRow(7);
  Key(kInputRight);
  EXPECT_EQ(SystemWindow.windowCursor, kKeyLayoutEntry);
}

TEST_F(SettingsWindowTest, AJoystickCopyRefusesTheKeyboardLayoutUntilRowSixIsSwitched) {
  SettingsBlock.KeyMode = 1;
  SetGameMode(1);
  Open();
  // No pointer in game in joystick mode: the cursor is moved by the keys only.
  SystemWindow.windowCursor = kKeyLayoutEntry;
  std::vector<uint16_t> before;
  Frame();
  before = screen;
  Decide();
  EXPECT_EQ(SystemWindow.windowStep, 1);
  // No cursor frame: the entry's surroundings are drawn as with no cursor anywhere.
  SystemWindow.windowCursor = -1;
  Frame();
  // Both cuts are the 108 x 36 pixels from (274, 246), taken with the screen's row length of 640.
  const test::RgbPicture a = test::PictureFrom16(before.data() + 246 * 640 + 274, 640, 108, 36);
  const test::RgbPicture b = test::PictureFrom16(screen.data() + 246 * 640 + 274, 640, 108, 36);
  EXPECT_EQ(a.rgb, b.rgb);
  GoToRow(6);
  Key(kInputLeft);
  Decide();
  EXPECT_EQ(SystemWindow.settings.KeyMode, 3u);
  Key(kInputDown);
  ASSERT_EQ(SystemWindow.windowCursor, kKeyLayoutEntry);
  Decide();
  EXPECT_EQ(SystemWindow.windowStep, 2);
  // The layout opened although the live block still says joystick, so the choice is allowed by the
  // window's copy and not by SettingsBlock.
  EXPECT_EQ(SettingsBlock.KeyMode, 1u);
}

// The pointer over no layout leaves the cursor at -1; the next left or right steps from there.
TEST_F(SettingsWindowTest, ALayoutStepFromNoCursorStepsFromMinusOne) {
  SettingsBlock.KeyConfig = 1;
  Open();
  GoToRow(7);
  Decide();
  ASSERT_EQ(SystemWindow.windowStep, 2);
  ASSERT_EQ(SystemWindow.layoutCursor, 1);
  auto& in = platform::headless::Input();
  struct Case {
    int key, cursor;
  };
  // From the current layout 1 the steps would give 0 and 2.
  for (const Case& c : {Case{kInputLeft, 1}, Case{kInputRight, 0}}) {
    SCOPED_TRACE(c.key);
    in.mouseX = 60 + c.cursor;  // over no layout
    in.mouseY = 40;
    Frame();
    ASSERT_EQ(SystemWindow.layoutCursor, -1);
    Key(c.key);
    EXPECT_EQ(SystemWindow.layoutCursor, c.cursor);
  }
}

TEST_F(SettingsWindowTest, TheLayoutChoiceWrapsAndDecideOrCancelEndsIt) {
  Open();
  GoToRow(7);
  Decide();
  ASSERT_EQ(SystemWindow.windowStep, 2);
  EXPECT_EQ(MouseRegionState.page, 2);
  EXPECT_EQ(SystemWindow.layoutCursor, 0);
  Key(kInputLeft);
  EXPECT_EQ(SystemWindow.layoutCursor, 2);
  Key(kInputRight);
  Key(kInputRight);
  EXPECT_EQ(SystemWindow.layoutCursor, 1);
  Decide();
  EXPECT_EQ(SystemWindow.windowStep, 1);
  EXPECT_EQ(MouseRegionState.page, 1);
  EXPECT_EQ(SystemWindow.settings.KeyConfig, 1u);
  Decide();
  ASSERT_EQ(SystemWindow.windowStep, 2);
  // The cursor moves on to layout 2, but the cancel keeps the 1 decided before. The live block
  // keeps 0 throughout, as OK is not chosen.
  Key(kInputRight);
  Cancel();
  EXPECT_EQ(SystemWindow.windowStep, 1);
  EXPECT_EQ(SystemWindow.settings.KeyConfig, 1u);
  EXPECT_EQ(SettingsBlock.KeyConfig, 0u);
}

TEST_F(SettingsWindowTest, OkSwitchesTheMusicAtOnce) {
  PlayBgm(4, 1, 240, 1);
  ASSERT_EQ(BgmState.current, 4);
  Open();
  GoToRow(5);
  Key(kInputRight);
  Decide();
  GoToRow(8);
  Key(kInputLeft);
  Decide();
  // -1 stands for no current track. Switching the music on again must bring back track 4 without
  // another PlayBgm call from the test.
  EXPECT_EQ(BgmState.current, -1);
  // The first window has to finish closing before it is opened again.
  FramesToClose();
  Open();
  GoToRow(5);
  Key(kInputLeft);
  Decide();
  GoToRow(8);
  Key(kInputLeft);
  Decide();
  EXPECT_EQ(SettingsBlock.MusicSwitch, 1u);
  EXPECT_EQ(BgmState.current, 4);
}

TEST_F(SettingsWindowTest, OpensInNineFramesAndClosesInNineWithOrWithoutEffects) {
  for (uint32_t skip : {0u, 1u}) {
    SettingsBlock.EffectSkip = skip;
    ResetFrontEndScenes();
    OpenSettingsWindow();
    ASSERT_EQ(Frame(), -1);  // the set-up
    // Down is pressed in every frame, and the first one that moves the cursor tells when the
    // window starts to take keys. The set-up frame is not counted: the answer is 9 with the
    // opening effect and 2 without it.
    int first = 0;
    for (int k = 1; k <= 12 && !first; ++k) {
      Key(kInputDown);
      if (SystemWindow.windowCursor != 0) first = k;
    }
    EXPECT_EQ(first, skip ? 2 : 9) << skip;
    Cancel();
    EXPECT_EQ(FramesToClose(), skip ? 1 : 9) << skip;
  }
}

TEST_F(SettingsWindowTest, TheCursorSoundPlaysOnlyAfterFrameTen) {
  Open();
  Sounds();
  Key(kInputDown);  // frame 9
  Key(kInputDown);  // frame 10
  EXPECT_EQ(Sounds(), 0u);
  Key(kInputDown);  // frame 11
  EXPECT_EQ(Sounds(), 1u);
  GoToRow(8);
  // The moves to row 8 made sounds of their own, which are dropped here so that only the decide is
  // counted.
  Sounds();
  Decide();  // the decide sound, then the cancel's
  EXPECT_EQ(Sounds(), 2u);
}

TEST_F(SettingsWindowTest, OutOfRangeStoredValuesAreClampedForTheWindowAndWrittenAsHeld) {
  // Put straight into the block, these values do not pass through LoadSettings. The window sets
  // the layouts 7 and 255 to 0 in its copy, while FrameSkip 9, MessageWait 200 and KeyMode 0 come
  // back unchanged from OK.
  SettingsBlock = {200, 1, 0, 9, 7, 255, 1, 1, 0, 0};
  Open();
  EXPECT_EQ(SystemWindow.settings.KeyConfig, 0u);
  EXPECT_EQ(SystemWindow.settings.PadConfig, 0u);
  GoToRow(8);
  Key(kInputLeft);
  Decide();
  EXPECT_EQ(SettingsBlock.FrameSkip, 9u);
  EXPECT_EQ(SettingsBlock.MessageWait, 200u);
  EXPECT_EQ(SettingsBlock.KeyMode, 0u);
  EXPECT_EQ(SettingsBlock.KeyConfig, 0u);
}

TEST_F(SettingsWindowTest, AStoreWithValuesOutsideTheirChoicesAndGarbageLinesOpensWithTheDefaultsAndWritesThem) {
  // The first five lines have numbers outside their choices. The rest lack an equals sign, a name
  // or a value, or hold bytes that are not text or a word in place of a number. Loading must give
  // the default for each, so KeyMode 0 becomes 3 and MessageWait 200 becomes 1.
  folder.Write(kStoreFile, std::string("KeyConfig=7\nPadConfig=255\nFrameSkip=9\nKeyMode=0\nMessageWait=200\n"
                                       "no equals sign\n=4\nVoiceSwitch=\n\xff\xfe=1\nMusicSwitch=on\n"));
  LoadSettings();
  const SettingsBlockRecord defaults = {1, 1, 0, 0, 0, 0, 1, 1, 3, 0};
  EXPECT_TRUE(SameSettings(SettingsBlock, defaults));
  const SettingsBlockRecord loaded = SettingsBlock;
  Open();
  // Every row, the layout sub-window of the keyboard, and OK.
  for (int row = 0; row <= 8; ++row) {
    GoToRow(row);
    Frame();
  }
  GoToRow(7);
  Decide();
  Frame();
  // This cancel only leaves the layout choice. The window stays open, so OK can still be reached.
  Cancel();
  GoToRow(8);
  Key(kInputLeft);
  ASSERT_EQ(SystemWindow.windowCursor, kOkEntry);
  Decide();
  EXPECT_TRUE(SameSettings(SettingsBlock, loaded));
  SettingsBlock = {};
  LoadSettings();
  EXPECT_TRUE(SameSettings(SettingsBlock, defaults));
  const std::vector<uint8_t> bytes = folder.Read(kStoreFile);
  const std::string store(bytes.begin(), bytes.end());
  for (const char* line : {"FrameSkip=0\n", "MessageWait=1\n", "KeyMode=3\n", "KeyConfig=0\n"})
    EXPECT_NE(store.find(line), std::string::npos) << line << store;
}

TEST_F(SettingsWindowTest, MissingOrTinyPicturesDrawNothingOutside) {
  for (int variant = 0; variant < 2; ++variant) {
    if (variant == 0) {
      WritePictures(false, false, false);
    } else {
      test::PackWriter pack;
      // Pictures of 2 x 2 are smaller than one 24-pixel cell, so cuts meant for the full-size
      // pictures reach past their edges.
      for (const char* name : {"config00.bmp", "config01.bmp", "win.bmp"}) pack.AddEntry(name, Cells(2, 2, 10));
      folder.Write("grpdata.pac", pack.Build());
    }
    ResetFrontEndScenes();
    Open();
    GoToRow(7);
    Decide();
    Frame();
    // The first cancel ends the layout choice and the second starts closing the window.
    Cancel();
    Cancel();
    EXPECT_EQ(FramesToClose(), 9) << variant;
  }
}

TEST_F(SettingsWindowTest, ARefusedStoreWriteKeepsTheLiveValues) {
  const std::vector<uint8_t> before = folder.Read(kStoreFile);
  platform::headless::FailSettingsWrite(true);
  Open();
  GoToRow(2);
  Key(kInputLeft);
  Decide();
  GoToRow(8);
  Key(kInputLeft);
  Decide();
  // TearDown does not switch this off, so the test does it itself before its checks.
  platform::headless::FailSettingsWrite(false);
  EXPECT_EQ(SettingsBlock.MessageWait, 0u);
  EXPECT_EQ(folder.Read(kStoreFile), before);
}

TEST_F(SettingsWindowTest, ThePointerPicksEntriesOnBothPagesAndFollowsTheKeys) {
  Open();
  auto& in = platform::headless::Input();
  // Over entry 16 (music off), then a click there.
  in.mouseX = 430;
  in.mouseY = 210;
  Frame();
  EXPECT_EQ(SystemWindow.windowCursor, 16);
  in.mouseLeft = true;
  Frame();
  in.mouseLeft = false;
  // A frame with the button up ends the click before the keys take over.
  Frame();
  EXPECT_EQ(SystemWindow.settings.MusicSwitch, 0u);
  // A key move warps the pointer onto the entry's region.
  Key(kInputDown);
  EXPECT_EQ(SystemWindow.windowCursor, 18);
  int x = 0, y = 0;
  platform::PointerPosition(&x, &y);
  EXPECT_EQ(x, 280);
  EXPECT_EQ(y, 228 + 23);
  Key(kInputDown);
  ASSERT_EQ(SystemWindow.windowCursor, kKeyLayoutEntry);
  Decide();
  ASSERT_EQ(SystemWindow.windowStep, 2);
  // Page 2: the third layout under the pointer, clicked.
  in.mouseX = 400;
  in.mouseY = 310;
  Frame();
  EXPECT_EQ(SystemWindow.layoutCursor, 2);
  in.mouseLeft = true;
  Frame();
  in.mouseLeft = false;
  EXPECT_EQ(SystemWindow.settings.KeyConfig, 2u);
  EXPECT_EQ(SystemWindow.windowStep, 1);
  // Away from every entry the cursor is none and nothing is framed.
  in.mouseX = 20;
  in.mouseY = 20;
  Frame();
  EXPECT_EQ(SystemWindow.windowCursor, -1);
  // With the cursor at -1 there is no entry to decide, so the window must not start to close.
  Decide();
  EXPECT_EQ(SystemWindow.decidedAt, 0);
}

TEST_F(SettingsWindowTest, Pictures) {
  Open();
  Frame();
  EXPECT_TRUE(Shows("settings_keyboard.png"));
  GoToRow(7);
  Decide();
  Frame();
  EXPECT_TRUE(Shows("settings_keyboard_layouts.png"));
  // Dropping the open window makes the next Open take a new copy, now with the joystick values set
  // here.
  ResetFrontEndScenes();
  SettingsBlock.KeyMode = 1;
  SettingsBlock.PadConfig = 2;
  Open();
  GoToRow(7);
  EXPECT_TRUE(Shows("settings_joystick.png"));
  Decide();
  Frame();
  EXPECT_TRUE(Shows("settings_pad_layouts.png"));
  ResetFrontEndScenes();
  OpenSettingsWindow();
  // Five frames fall short of frame 8, where Open would stop, so the picture shows the window
  // still sliding in.
  for (int k = 0; k < 5; ++k) Frame();
  EXPECT_TRUE(Shows("settings_sliding.png"));
}

}  // namespace
}  // namespace kt
