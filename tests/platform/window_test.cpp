#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/support/temp_folder.h"
#include "tests/support/required_tool.h"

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

// The pacing's word on its next frame lengthens the next idle wait up to that time, never past
// kLongestIdleMs or a due timer, for one wait only; the headless clock still moves 1 ms a peek.
TEST_F(Window, TheIdleWaitLastsUntilTheSaidFrameTimeWithinItsBounds) {
  Event e;
  const uint32_t now = platform::TimeMs();
  EXPECT_EQ(platform::IdleWakeTime(), now + 1);
  const struct {
    std::vector<uint32_t> said;  // from now
    uint32_t wake;
  } cases[] = {{{5}, 5}, {{7, 3, 6}, 3}, {{50}, platform::kLongestIdleMs}, {{1}, 1}, {{0}, 1}, {{0xFFFFFFF0u}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said[0]);
    const uint32_t t = platform::TimeMs();
    for (uint32_t d : c.said) platform::NothingDueUntil(t + d);
    EXPECT_EQ(platform::IdleWakeTime(), t + c.wake);
    EXPECT_FALSE(platform::PeekEvent(&e));
    EXPECT_EQ(platform::TimeMs(), t + 1);
    EXPECT_EQ(platform::IdleWakeTime(), t + 2);  // said for one wait only
  }
  // A timer due before the frame ends the wait at its time.
  platform::SetTimer(9, 10);
  platform::headless::AdvanceTime(4);
  const uint32_t t = platform::TimeMs();
  platform::NothingDueUntil(t + 9);
  EXPECT_EQ(platform::IdleWakeTime(), t + 6);
  platform::KillTimer(9);
  EXPECT_EQ(platform::IdleWakeTime(), t + 9);
  // An event pending drops what was said.
  platform::PostQuit(0);
  EXPECT_TRUE(platform::PeekEvent(&e));
  EXPECT_EQ(platform::IdleWakeTime(), t + 1);
  EXPECT_FALSE(platform::GetEvent(&e));
}

// The real backend shows a 16-bit frame with each channel widened to 8 bits by its top bits, in
// the picture's own colours (SDL's dummy video driver, read back from the window's renderer).
TEST_F(Window, TheRealBackendShowsEachPixelInItsOwnColour) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::SelectBackend(platform::Backend::Sdl);
  if (!platform::CreateMainWindow("t", 8, 2)) {
    platform::SelectBackend(platform::Backend::Headless);
    KT_MISSING_TOOL("the SDL dummy video driver");
  }
  // 565: red, green, blue, white, black, and three mixtures
  const uint16_t frame[16] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410, 0x0821, 0x7BEF,
                              0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410, 0x0821, 0x7BEF};
  const uint32_t expected[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x848284, 0x080408, 0x7B7D7B};
  // The same frame a second time is not shown again; a third with one pixel of its last row
  // changed shows only that row anew.
  uint16_t shown[16];
  std::copy(frame, frame + 16, shown);
  uint32_t want[16];
  for (int i = 0; i < 16; ++i) want[i] = expected[i % 8];
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 2) {
      shown[15] = 0xF800;
      want[15] = 0xFF0000;
    }
    platform::detail::Active().ShowFrame(shown, 16, 8, 2);
    SDL_Renderer* renderer = SDL_GetRenderer(platform::detail::sdl::GameWindow());
    ASSERT_NE(renderer, nullptr);
    uint32_t read[16] = {};
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, read, 32), 0) << SDL_GetError();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(read[i] & 0xFFFFFF, want[i]) << pass << " " << i;
  }
  platform::DestroyMainWindow();
  platform::SelectBackend(platform::Backend::Headless);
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
