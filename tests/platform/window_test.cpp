#include "platform/window.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::Event;
using platform::EventKind;

std::vector<EventKind> g_heard;

intptr_t Recorder(void* window, EventKind message, uint32_t wParam, intptr_t lParam) {
  g_heard.push_back(message);
  if (message == EventKind::Destroy) platform::PostQuit(7);
  return platform::DefaultWindowProcedure(window, message, wParam, lParam);
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override { g_heard.clear(); }
  kt::test::TempGameFolder folder;
};

TEST_F(Window, EventsGoToTheProcedureOfTheWindowsClass) {
  EXPECT_EQ(platform::CreateMainWindow("Unknown", "t", 640, 480), nullptr);
  ASSERT_TRUE(platform::RegisterWindowClass("Main Class", Recorder));
  EXPECT_FALSE(platform::RegisterWindowClass("MAIN CLASS", Recorder));  // names ignore case
  void* window = platform::CreateMainWindow("main class", "t", 640, 480);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(platform::MainWindowHandle(), window);
  platform::headless::PushChar('x');
  Event e;
  ASSERT_TRUE(platform::PeekEvent(&e));
  ASSERT_TRUE(platform::GetEvent(&e));
  EXPECT_EQ(e.kind, EventKind::Char);
  EXPECT_EQ(e.code, 'x');
  platform::DispatchEvent(e);
  EXPECT_EQ(g_heard, std::vector<EventKind>{EventKind::Char});
}

TEST_F(Window, DestroyDropsTheWindowsEventsAndTellsTheProcedureAtOnce) {
  ASSERT_TRUE(platform::RegisterWindowClass("c", Recorder));
  ASSERT_NE(platform::CreateMainWindow("c", "t", 640, 480), nullptr);
  platform::headless::PushClose();
  platform::headless::PushChar('a');
  platform::headless::PushClose();
  Event e;
  ASSERT_TRUE(platform::GetEvent(&e));
  platform::DispatchEvent(e);  // the default procedure destroys the window on Close
  EXPECT_EQ(g_heard, (std::vector<EventKind>{EventKind::Close, EventKind::Destroy}));
  EXPECT_FALSE(platform::MainWindowExists());
  EXPECT_EQ(platform::MainWindowHandle(), nullptr);
  EXPECT_FALSE(platform::GetEvent(&e));  // only the quit is left
  EXPECT_EQ(e.kind, EventKind::Quit);
  EXPECT_EQ(e.code, 7u);
}

TEST_F(Window, MessageBoxesNeverDispatch) {
  // A close request that arrives while a box is shown waits for the message loop.
  ASSERT_TRUE(platform::RegisterWindowClass("c", Recorder));
  ASSERT_NE(platform::CreateMainWindow("c", "t", 640, 480), nullptr);
  platform::headless::PushClose();
  platform::ShowMessageBox("Stack Pointer Abnormal", "Script Error", platform::MessageBoxKind::Exclamation);
  EXPECT_TRUE(g_heard.empty());
  Event e;
  ASSERT_TRUE(platform::PeekEvent(&e));
  EXPECT_EQ(e.kind, EventKind::Close);
  ASSERT_EQ(platform::headless::MessageBoxLog().size(), 1u);
  EXPECT_EQ(platform::headless::MessageBoxLog()[0], "Script Error|Stack Pointer Abnormal");
  EXPECT_EQ(platform::headless::MessageBoxKinds(),
            std::vector<platform::MessageBoxKind>{platform::MessageBoxKind::Exclamation});
}

// Both backends write every box to standard error with its kind; with KT_MESSAGE_BOXES=log the
// real one shows none and answers at once. Its icons are SDL's for each kind.
TEST_F(Window, MessageBoxKindsOnBothBackends) {
  using K = platform::MessageBoxKind;
  struct Case {
    K kind;
    const char* name;
    Uint32 sdlFlags;
  } cases[] = {
      {K::Plain, "plain", 0},
      {K::Information, "information", SDL_MESSAGEBOX_INFORMATION},
      {K::Exclamation, "exclamation", SDL_MESSAGEBOX_WARNING},
      {K::Warning, "warning", SDL_MESSAGEBOX_WARNING},
      {K::Error, "error", SDL_MESSAGEBOX_ERROR},
  };
  setenv("KT_MESSAGE_BOXES", "log", 1);
  for (platform::Backend backend : {platform::Backend::Headless, platform::Backend::Sdl}) {
    platform::SelectBackend(backend);
    for (const Case& c : cases) {
      testing::internal::CaptureStderr();
      platform::ShowMessageBox("text", "caption", c.kind);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "kestrel: " + std::string(c.name) + " box: caption: text\n");
    }
  }
  platform::SelectBackend(platform::Backend::Headless);
  std::vector<K> kinds;
  for (const Case& c : cases) {
    kinds.push_back(c.kind);
    EXPECT_EQ(platform::detail::sdl::MessageBoxFlags(c.kind), c.sdlFlags) << c.name;
  }
  EXPECT_EQ(platform::headless::MessageBoxKinds(), kinds);  // the real backend logged none here
}

TEST_F(Window, MessageBoxTextsAreConvertedToUtf8) {
  platform::ShowMessageBox("경고", "정보", platform::MessageBoxKind::Information);  // KS X 1001 in this file
  EXPECT_EQ(platform::headless::MessageBoxLog()[0], reinterpret_cast<const char*>(u8"정보|경고"));
}

TEST_F(Window, IdlePeeksMoveTheVirtualClock) {
  uint32_t start = platform::TimeMs();
  EXPECT_NE(start, 0u);
  Event e;
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(platform::PeekEvent(&e));
  EXPECT_EQ(platform::TimeMs(), start + 5);
  platform::SleepMs(100);
  EXPECT_EQ(platform::TimeMs(), start + 105);
  platform::headless::SetTime(0xFFFFFFFF);  // near the wrap
  EXPECT_FALSE(platform::PeekEvent(&e));
  EXPECT_EQ(platform::TimeMs(), 0u);
}

TEST_F(Window, TimersKeepAtMostOnePendingTick) {
  platform::SetTimer(5, 3);  // raised to the 10 ms minimum
  Event e;
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(platform::PeekEvent(&e));
  platform::headless::AdvanceTime(1);
  ASSERT_TRUE(platform::PeekEvent(&e));
  EXPECT_EQ(e.kind, EventKind::Timer);
  EXPECT_EQ(e.code, 5u);
  // Ten periods later: the pending tick, then a single one for all the time since.
  platform::headless::AdvanceTime(100);
  int ticks = 0;
  while (platform::PeekEvent(&e) && ticks < 20) {
    ASSERT_TRUE(platform::GetEvent(&e));
    ++ticks;
  }
  EXPECT_EQ(ticks, 2);
  platform::KillTimer(5);
  platform::headless::AdvanceTime(100);
  EXPECT_FALSE(platform::PeekEvent(&e));
}

TEST_F(Window, CursorCounterAndInputMethod) {
  EXPECT_EQ(platform::ShowSystemCursor(false), -1);
  EXPECT_EQ(platform::ShowSystemCursor(false), -2);
  EXPECT_EQ(platform::ShowSystemCursor(true), -1);
  EXPECT_TRUE(platform::EnableTextInput(false));
  EXPECT_FALSE(platform::EnableTextInput(false));
}

}  // namespace
