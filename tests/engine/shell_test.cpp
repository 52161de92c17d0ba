#include "engine/shell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/display.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::EventKind;

// Types a text into the window, one character event each, through the window procedure.
void Type(const std::string& text) {
  for (char c : text) kt::MainWndProc(kt::MainWindow, EventKind::Char, static_cast<unsigned char>(c), 0);
}

// The debug word with some letters in upper case.
std::string MixedCase(const char* word) {
  std::string s = word;
  for (size_t i = 0; i < s.size(); i += 2) s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
  return s;
}

// Message boxes are logged in UTF-8, while this file's plain literals are KS X 1001.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    kt::ReleaseDisplay();
    std::memset(kt::TypedLetters, 0, sizeof kt::TypedLetters);
    kt::DebugMode = 0;
  }
  void TearDown() override { kt::ReleaseDisplay(); }
  kt::test::TempGameFolder folder;
};

TEST_F(Shell, DebugWordIsSevenLetters) {
  ASSERT_EQ(std::strlen(kt::DebugWord), 7u);
}

TEST_F(Shell, DebugWordToggles) {
  const std::string word = kt::DebugWord;
  std::string upper = word;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string withDigit = word.substr(0, 3) + "1" + word.substr(3);
  std::string withSpace = word.substr(0, 6) + " " + word.substr(6);
  struct Case {
    std::string typed;
    uint32_t mode;
  } cases[] = {
      {word, 1},
      {upper, 1},
      {MixedCase(kt::DebugWord), 1},
      {word + word, 0},             // on, then off
      {withDigit, 1},               // a digit is neither recorded nor shifts the buffer
      {word.substr(0, 3) + "!?" + word.substr(3), 1},
      {word.substr(0, 6), 0},       // fewer than seven letters never match
      {" " + word, 1},              // a space before the word has dropped out
      {withSpace, 0},               // a space inside the word is recorded
  };
  for (const Case& c : cases) {
    std::memset(kt::TypedLetters, 0, sizeof kt::TypedLetters);
    kt::DebugMode = 0;
    Type(c.typed);
    EXPECT_EQ(kt::DebugMode, c.mode) << '"' << c.typed << '"';
  }
}

TEST_F(Shell, CharAnswersOneOnlyForLettersAndSpace) {
  EXPECT_EQ(kt::MainWndProc(nullptr, EventKind::Char, 'q', 0), 1);
  EXPECT_EQ(kt::MainWndProc(nullptr, EventKind::Char, ' ', 0), 1);
  EXPECT_EQ(kt::MainWndProc(nullptr, EventKind::Char, '7', 0), 0);
  EXPECT_EQ(kt::MainWndProc(nullptr, EventKind::Char, 0xB0, 0), 0);  // a byte of a Korean code
  // The low byte decides: 0x120 is a space.
  EXPECT_EQ(kt::MainWndProc(nullptr, EventKind::Char, 0x120, 0), 1);
  EXPECT_EQ(std::string(kt::TypedLetters + 4), "q  ");
}

TEST_F(Shell, TypedLettersKeepsTheLastSevenOldestFirst) {
  Type("abcdefghij");
  EXPECT_EQ(std::string(kt::TypedLetters), "defghij");
  EXPECT_EQ(kt::TypedLetters[7], '\0');
}

TEST_F(Shell, CloseEndsTheProgramWithZero) {
  platform::headless::PushClose();
  EXPECT_EQ(kt::WinMain(nullptr, nullptr, nullptr, 0), 0);
  EXPECT_FALSE(platform::MainWindowExists());
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
}

TEST_F(Shell, FullScreenStartByDefault) {
  platform::headless::PushClose();
  ASSERT_EQ(kt::WinMain(nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(kt::FullScreen, 1u);
  EXPECT_EQ(kt::DebugLaunch, 0u);
  EXPECT_TRUE(platform::headless::WindowFullScreen());
  EXPECT_EQ(platform::headless::WindowTitle(), "KESTREL TEMPEST");
  EXPECT_EQ(platform::headless::CursorShowCount(), -1);    // the system cursor is hidden
  EXPECT_FALSE(platform::headless::TextInputEnabled());    // the input method is off
  EXPECT_EQ(kt::ScreenWidth, 640u);
  EXPECT_EQ(kt::ScreenHeight, 480u);
  EXPECT_EQ(kt::ScreenDepth, 16u);
}

TEST_F(Shell, DeveloperStartIsWindowed) {
  platform::headless::SetDeveloperStart(true);
  platform::headless::PushClose();
  ASSERT_EQ(kt::WinMain(nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(kt::FullScreen, 0u);
  EXPECT_EQ(kt::DebugLaunch, 1u);
  EXPECT_FALSE(platform::headless::WindowFullScreen());
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
}

TEST_F(Shell, WindowedStartOnA32BitDesktopEndsWithItsMessage) {
  platform::headless::SetDeveloperStart(true);
  platform::headless::SetDesktopDepth(32);
  EXPECT_EQ(kt::WinMain(nullptr, nullptr, nullptr, 0), 0);
  ASSERT_EQ(platform::headless::MessageBoxLog().size(), 1u);
  EXPECT_EQ(platform::headless::MessageBoxLog()[0],
            Utf8(u8"경고|16BitsColor모드가 아닙니다．\n16BitsColor모드에서 재기동시켜 주십시오．"));
  EXPECT_EQ(platform::headless::MessageBoxKinds()[0], platform::MessageBoxKind::Plain);  // no icon
  EXPECT_EQ(platform::PrimarySurface(), nullptr);  // the display was never touched
}

TEST_F(Shell, FullScreenStartIgnoresTheDesktopDepth) {
  platform::headless::SetDesktopDepth(32);
  platform::headless::PushClose();
  EXPECT_EQ(kt::WinMain(nullptr, nullptr, nullptr, 0), 0);
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
}

TEST_F(Shell, AnotherInstanceEndsAtOnce) {
  platform::headless::SetAnotherInstance(true);
  testing::internal::CaptureStderr();
  EXPECT_EQ(kt::WinMain(nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "kestrel: KESTREL TEMPEST is already running: this start ends\n");
  EXPECT_FALSE(platform::MainWindowExists());
  EXPECT_EQ(platform::headless::WindowTitle(), "");
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
}

TEST_F(Shell, ThePassesRunUntilTheClose) {
  // The loop never sleeps: each idle pass moves the virtual clock by 1 ms, and a close
  // request is handled between passes.
  uint32_t start = platform::TimeMs();
  ASSERT_TRUE(platform::headless::ParseInputScript("at 250 close\n", nullptr));
  EXPECT_EQ(kt::WinMain(nullptr, nullptr, nullptr, 0), 0);
  uint32_t passes = platform::TimeMs() - start;
  EXPECT_GE(passes, 250u);
  EXPECT_LE(passes, 252u);
}

TEST_F(Shell, DebugWordTypedIntoTheRunningGame) {
  std::string script;
  int t = 10;
  for (char c : std::string(kt::DebugWord)) script += "at " + std::to_string(t++) + " char " + c + "\n";
  script += "at 100 close\n";
  ASSERT_TRUE(platform::headless::ParseInputScript(script, nullptr));
  EXPECT_EQ(kt::WinMain(nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(kt::DebugMode, 1u);
}

TEST_F(Shell, TimeLimitEndsWithThree) {
  platform::headless::SetMaxMs(300);
  EXPECT_EQ(kt::WinMain(nullptr, nullptr, nullptr, 0), 3);
}

TEST_F(Shell, WindowThatCannotBeMadeIsReported) {
  platform::headless::FailWindowCreate(true);
  EXPECT_NE(kt::WinMain(nullptr, nullptr, nullptr, 0), 0);
  ASSERT_EQ(platform::headless::MessageBoxLog().size(), 1u);
  EXPECT_EQ(platform::headless::MessageBoxLog()[0].rfind(Utf8(u8"경고|"), 0), 0u);
  EXPECT_EQ(platform::PrimarySurface(), nullptr);
}

TEST_F(Shell, DisplayThatCannotBeMadeIsReported) {
  platform::headless::FailDisplayOpen(true);
  EXPECT_NE(kt::WinMain(nullptr, nullptr, nullptr, 0), 0);
  ASSERT_EQ(platform::headless::MessageBoxLog().size(), 1u);
  EXPECT_EQ(platform::headless::MessageBoxLog()[0].rfind(Utf8(u8"경고|"), 0), 0u);
  EXPECT_FALSE(platform::MainWindowExists());
  EXPECT_EQ(kt::BackBuffer, nullptr);
}

TEST_F(Shell, EventsAfterTheCloseAreDropped) {
  // Two close requests in one turn: the window is gone after the first, its events with it.
  platform::headless::PushClose();
  platform::headless::PushClose();
  platform::headless::PushChar('a');
  EXPECT_EQ(kt::WinMain(nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(kt::TypedLetters[6], '\0');
}

}  // namespace
