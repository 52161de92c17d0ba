// The game's life from the start of the program to its end, on the headless backend.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anime.h"
#include "engine/digit_font.h"
#include "engine/shell.h"
#include "engine/utils.h"
#include "frontend/scene.h"
#include "game/game_mode.h"
#include "game/launcher.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "platform/dialog.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "menus/life_bars.h"
#include "menus/menu_window.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/game_steps.h"
#include "tests/support/temp_folder.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

using Steps = std::vector<std::string>;
using platform::Priority;

// Shared ground for the tests that call the program's entry in this process: game mode, launcher
// flag and priority are globals, so each test has to put them back to a known state itself.
class GameLife : public ::testing::Test {
 protected:
  // Mode 0 makes the next run begin with InitGame. Without the reset a test would start in
  // whatever mode the previous one ended in, such as 2 after the title.
  void SetUp() override {
    SetGameMode(0);
    DebugLaunch = 0;
    platform::SetProcessPriority(Priority::Normal);
  }
  // Cleared again here because tests of other fixtures in the same process do not pass through
  // this SetUp.
  void TearDown() override { DebugLaunch = 0; }

  // Runs the program's entry with a close request at the given milliseconds of play.
  int RunClosingAt(int ms) {
    std::string error;
    // The script has to be queued before WinMain, which returns only once the game loop has ended.
    // A parse error is reported, but the run still goes ahead.
    EXPECT_TRUE(platform::headless::ParseInputScript("at " + std::to_string(ms) + " close\n", &error))
        << error;
    return WinMain(nullptr, nullptr, nullptr, 0);
  }

  // ExitGame's calls appear once, in order, as the last calls made.
  void ExpectReleasedOnceAtTheEnd() {
    // FreeFonts is the first release step, so its position marks where the release begins. Find
    // gives -1 when the step is missing, and the assertion then stops before that index reaches
    // Slice.
    int first = log.Find("FreeFonts");
    ASSERT_GE(first, 0);
    // Asking for up to 100 steps takes in the whole tail of the log, so a step logged after the
    // last release also breaks the equality. The counts that follow catch a release step that had
    // already run earlier.
    EXPECT_EQ(log.Slice(first, 100), test::kExitGameSteps);
    for (const auto& step : test::kExitGameSteps) EXPECT_EQ(log.Count(step), 1) << step;
  }

  test::TempGameFolder folder;
  test::StepLog log;
};

TEST_F(GameLife, AStartRunsTheOpeningWhoseSkipLeadsToTheTitleUntilClosed) {
  Priority whileTitle = Priority::Normal;
  // 99 is a value the checks never expect, so the zeros wanted at the end can only come from the
  // hook.
  uint8_t openingStepAtTitle = 99, openingStateAtTitle = 99;
  log.onStep = [&](const std::string& step) {
    // High doubles as the mark that the title was already recorded: once a title pass has seen it,
    // later passes leave the values alone.
    if (step != "RunTitleMode" || whileTitle == Priority::High) return;
    whileTitle = platform::ProcessPriority();
    openingStepAtTitle = SceneState.step;
    openingStateAtTitle = SceneState.modeState;
  };
  std::string error;
  // Enter held through the logo and the picture sequence: both fade out, then the title's intro.
  ASSERT_TRUE(platform::headless::ParseInputScript("at 100 key 1c down\nat 2300 key 1c up\nat 2600 close\n", &error))
      << error;
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);

  const Steps start = test::Join({"InitGame"}, test::kInitGameSteps);
  EXPECT_EQ(log.Slice(0, start.size()), start);
  // The two counts cut the log into consecutive stretches: the start steps, then every opening
  // pass, then every title pass. A title pass mixed in among the opening ones would fail the slice
  // comparisons.
  const int openings = log.Count("RunOpeningMode"), titles = log.Count("RunTitleMode");
  EXPECT_GT(openings, 1500);
  EXPECT_GT(titles, 300);
  EXPECT_EQ(log.Slice(static_cast<int>(start.size()), openings), Steps(openings, "RunOpeningMode"));
  EXPECT_EQ(log.Slice(static_cast<int>(start.size()) + openings, titles), Steps(titles, "RunTitleMode"));
  ExpectReleasedOnceAtTheEnd();
  // With the stretches adding up to the whole log, nothing else can have been logged between them.
  EXPECT_EQ(log.steps.size(), start.size() + openings + titles + test::kExitGameSteps.size());
  // The opening had ended and freed its state; the title was in its intro at the close.
  EXPECT_EQ(openingStepAtTitle, 0);
  EXPECT_EQ(openingStateAtTitle, 0);
  EXPECT_EQ(GetGameMode(), 2u);
  EXPECT_EQ(SceneState.modeState, 1);
  EXPECT_EQ(SceneState.step, 0);
  EXPECT_GT(SceneState.stepFrames, 15);
  EXPECT_EQ(whileTitle, Priority::High);
  EXPECT_EQ(platform::ProcessPriority(), Priority::Normal);
}

TEST_F(GameLife, LeftAloneTheOpeningShowsItsLogoAtTheClose) {
  // No key is pressed here, so the opening is still the running mode when the close arrives.
  EXPECT_EQ(RunClosingAt(1500), 0);
  EXPECT_EQ(log.Count("RunTitleMode"), 0);
  EXPECT_GT(log.Count("RunOpeningMode"), 1000);
  EXPECT_EQ(GetGameMode(), 1u);
  EXPECT_EQ(SceneState.modeState, 1);
  EXPECT_EQ(SceneState.step, 1);
  EXPECT_EQ(SceneState.framePeriod, 16);
  EXPECT_EQ(SceneState.brightness, 128);
}

TEST_F(GameLife, TheDeveloperStartWaitsForTheLauncherAndLeavesThePriorityAlone) {
  for (Priority preset : {Priority::Normal, Priority::High}) {
    // A new folder for each round, so that the check for kt00.dbg cannot see anything the round
    // before left behind.
    test::TempGameFolder fresh;
    SetGameMode(0);
    // One log serves both rounds; without clearing it the exact comparison below would still hold
    // the first round's steps.
    log.steps.clear();
    platform::headless::SetDeveloperStart(true);
    platform::SetProcessPriority(preset);
    // Starts as the opposite of the preset, so the later comparison fails if the hook never ran.
    Priority whileWaiting = preset == Priority::Normal ? Priority::High : Priority::Normal;
    // The dialog as the close request finds it: open with the first start's choices, the
    // cursor shown.
    bool open = false;
    int32_t eventMap = 0, cursor = -9;
    log.onStep = [&](const std::string& step) {
      // The dialog is gone once WinMain has returned, so it is examined at the first release step,
      // while it is still open.
      if (step != "FreeFonts") return;
      whileWaiting = platform::ProcessPriority();
      open = DebugDialog != nullptr && platform::OpenDialogHandle() == DebugDialog;
      platform::DialogControlState(1009, &eventMap, nullptr);
      cursor = platform::headless::CursorShowCount();
    };
    EXPECT_EQ(RunClosingAt(100), 0);

    Steps start = test::Join(test::Join({"InitGame"}, test::kInitGameSteps), {"OpenDebugDialog"});
    // The whole log is compared, which also shows that no opening or title pass ran while the
    // launcher waited.
    EXPECT_EQ(log.steps, test::Join(start, test::kExitGameSteps));
    EXPECT_EQ(GetGameMode(), 13u);
    EXPECT_TRUE(open);
    EXPECT_EQ(eventMap, 1);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(DebugDialog, nullptr);  // gone with the window
    EXPECT_FALSE(fresh.Exists("kt00.dbg"));
    EXPECT_EQ(whileWaiting, preset);
    EXPECT_EQ(platform::ProcessPriority(), preset);
  }
}

// The close request arrives while the machine is in the given mode.
TEST_F(GameLife, ACloseRequestInAnyModeReleasesEverythingOnceAndEndsWithZero) {
  for (uint32_t mode = 0; mode <= 14; ++mode) {
    SCOPED_TRACE(mode);
    platform::headless::Reset();  // the same folder: the fonts are built once
    SetGameMode(0);
    log.steps.clear();
    uint32_t modeAtExit = 99;
    bool switched = false;
    log.onStep = [&](const std::string& step) {
      // The switch happens inside the first opening pass, once the start is complete. The flag
      // keeps it to one time, since mode 1 would lead back to RunOpeningMode and push a second
      // close.
      if (step == "RunOpeningMode" && !switched) {
        switched = true;
        SetGameMode(mode);
        platform::headless::PushClose();
      }
      // Read at the first release step. The initial 99 lies outside the modes 0 to 14, so a
      // release that never came cannot pass for any of them.
      if (step == "FreeFonts") modeAtExit = GetGameMode();
    };
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(modeAtExit, mode);
    ExpectReleasedOnceAtTheEnd();
    EXPECT_EQ(log.steps.back(), "ShutdownSound");  // no pass runs after the release
    EXPECT_EQ(platform::ProcessPriority(), Priority::Normal);
  }
}

TEST_F(GameLife, ACloseBeforeTheFirstPassReleasesWithoutStarting) {
  // Queued before the entry is called, so the loop finds the close before its first pass could run
  // InitGame.
  platform::headless::PushClose();
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(log.Find("InitGame"), -1);
  EXPECT_EQ(log.steps, test::kExitGameSteps);
}

TEST_F(GameLife, QuitFromTheFrontEndReleasesOnceAndEndsTheLoop) {
  log.onStep = [&](const std::string& step) {
    // A step is already in the log when its hook runs, so the count is 3 during the third pass.
    // Mode 12 takes effect on the next pass, which leaves the final count at 3.
    if (step == "RunOpeningMode" && log.Count("RunOpeningMode") == 3) SetGameMode(12);
  };
  EXPECT_EQ(RunClosingAt(500), 0);
  EXPECT_EQ(log.Count("RunOpeningMode"), 3);
  // Quitting through mode 12 logs an ExitGame step ahead of the release steps, whereas a close
  // request logs the release steps alone. The comparison therefore starts one entry after it.
  EXPECT_EQ(log.Count("ExitGame"), 1);
  EXPECT_EQ(log.Slice(log.Find("ExitGame") + 1, 100), test::kExitGameSteps);
  EXPECT_EQ(platform::ProcessPriority(), Priority::Normal);
}

TEST_F(GameLife, ARefusedSettingsWriteLeavesTheGameRunning) {
  platform::headless::FailSettingsWrite(true);
  EXPECT_EQ(RunClosingAt(100), 0);
  EXPECT_GT(log.Count("RunOpeningMode"), 50);
  ExpectReleasedOnceAtTheEnd();
  // The settings in memory hold their first-start values although nothing could be stored.
  EXPECT_EQ(SettingsBlock.MessageWait, 1u);
  EXPECT_EQ(SettingsBlock.KeyMode, 3u);
  SelectSettingsKey();
  uint32_t value = 0, size = sizeof value;
  // A nonzero result means the value was not found, which confirms that the write really was
  // refused.
  EXPECT_NE(QueryRegValue("KeyMode", &value, &size), 0);
}

// The built program itself, driven by an input script, ends with exit code 0 and has written
// the ten settings of its first start.
TEST_F(GameLife, TheProgramEndsWithZeroAfterAClose) {
  const std::string program = std::string(KT_BINARY_DIR) + "/kestrel";
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  folder.Write("close.txt", std::string("at 300 close\n"));
  // The variables apply to this one command only. The single quotes keep paths with spaces whole
  // when the shell splits the line.
  std::string command = "env KT_BACKEND=headless KT_MAX_MS=20000 KT_GAME_DIR='" + folder.path() +
                        "' KT_CONFIG_DIR='" + folder.path() + "/config' KT_INPUT_SCRIPT='" +
                        folder.path() + "/close.txt' '" + program + "'";
  int status = std::system(command.c_str());
  // std::system returns a wait status and not the exit code. A program ended by a signal has no
  // exit code, so this must hold before WEXITSTATUS is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::vector<uint8_t> store = folder.Read("config/SoftWare_VRX_KT.txt");
  std::string text(store.begin(), store.end());
  for (const char* line : {"MessageWait=1\n", "KeyWait=1\n", "EffectSkip=0\n", "FrameSkip=0\n",
                           "KeyConfig=0\n", "PadConfig=0\n", "VoiceSwitch=1\n", "MusicSwitch=1\n",
                           "KeyMode=3\n", "EndingFlag=0\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

// The menus' pictures and animation as the start leaves them on the sample data, and what the
// release leaves of them.
struct MenuGraphicsState {
  bool sheets[5] = {};
  bool font = false;
  int animeCount = 0, firstGraphic = 0;
  bool firstGraphicDrawn = false;
  uint32_t lifeBarsOpen = 0, otherOpen = 0;
  bool lifeBarBuffer = false;
};

// Copies plain values out of the globals, so a snapshot stays valid after the release has freed
// the pictures it describes.
MenuGraphicsState MenuGraphicsNow() {
  MenuGraphicsState s;
  const ImageRecord* sheets[5] = {&MenuWindow[kLifeBarMenu].sheet, &MenuSheet, &ConsPicture, &ItemMarkPicture,
                                  &MenuMarkPicture};
  // A sheet counts as loaded only with both pixels and a positive width; losing either one makes
  // it read as freed.
  for (int i = 0; i < 5; ++i) s.sheets[i] = sheets[i]->pixels != nullptr && sheets[i]->width > 0;
  s.font = DigitFont.picture.pixels != nullptr;
  s.animeCount = Animes[kMenuAnimeSlot].animeCount;
  s.firstGraphic = Animes[kMenuAnimeSlot].firstGraphic;
  s.firstGraphicDrawn = GraphicTable[kMenuFirstGraphic].pixels != nullptr;
  s.lifeBarsOpen = MenuWindow[kLifeBarMenu].open;
  // The open flags of all windows but the life bars are combined with OR, so a single zero proves
  // every one of them closed.
  for (int m = 0; m < kMenuWindowCount; ++m)
    if (m != kLifeBarMenu) s.otherOpen |= MenuWindow[m].open;
  s.lifeBarBuffer = LifeBarBuffer != nullptr;
  return s;
}

class GameLifeOnSample : public SampleGame {};

TEST_F(GameLifeOnSample, TheStartLoadsTheMenuGraphicsAndTheReleaseFreesThem) {
  // This local log hides the one that tests on SampleGame otherwise use, so the hook below belongs
  // to this object.
  test::StepLog log;
  MenuGraphicsState loaded, freed;
  std::vector<int> interfaceSounds;  // whether each plays
  // The sounds are played on the first title pass only, because the list is no longer empty
  // afterwards. The two snapshots are taken one step late: a step is logged before its work is
  // done, so the following step's hook is the first to see the result.
  log.onStep = [&](const std::string& step) {
    // The interface sounds of the menus play from the sample data's "WAV".
    if (step == "RunTitleMode" && interfaceSounds.empty())
      for (const char* name : {"147", "148", "149", "028"}) interfaceSounds.push_back(IsSeChannelPlaying(PlaySe(name)));
    if (step == "LoadCharacterData") loaded = MenuGraphicsNow();  // the step after the load
    if (step == "FreeMagic") freed = MenuGraphicsNow();           // the step after the release
  };
  EXPECT_EQ(Play(test::AtTitle("at 300 close\n")), 0);

  for (int i = 0; i < 5; ++i) EXPECT_TRUE(loaded.sheets[i]) << i;
  EXPECT_TRUE(loaded.font);
  EXPECT_GT(loaded.animeCount, 0);
  EXPECT_EQ(loaded.firstGraphic, kMenuFirstGraphic);
  EXPECT_TRUE(loaded.firstGraphicDrawn);
  EXPECT_EQ(loaded.lifeBarsOpen, 1u);
  EXPECT_EQ(loaded.otherOpen, 0u);

  for (int i = 0; i < 5; ++i) EXPECT_FALSE(freed.sheets[i]) << i;
  EXPECT_FALSE(freed.font);
  EXPECT_EQ(freed.animeCount, 0);
  EXPECT_FALSE(freed.firstGraphicDrawn);
  EXPECT_FALSE(freed.lifeBarBuffer);
  // Exactly four entries show that the hook reached the title and played each name once.
  ASSERT_EQ(interfaceSounds.size(), 4u);
  EXPECT_EQ(interfaceSounds, (std::vector<int>{1, 1, 1, 1}));
}

}  // namespace
}  // namespace kt
