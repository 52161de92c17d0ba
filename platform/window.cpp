#include "platform/window.h"

#include <cstdlib>
#include <deque>
#include <map>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/internal.h"
#include "platform/system.h"

namespace platform {

namespace {

std::deque<Event> g_queue;
bool g_windowExists = false;
int g_cursorCount = 0;

struct Timer {
  uint32_t period;
  uint32_t next;
  bool pending;
};
std::map<uint32_t, Timer> g_timers;

// Due timers queue one Timer event each, unless one is still pending.
void PumpTimers() {
  uint32_t now = TimeMs();
  for (auto& [id, timer] : g_timers) {
    if (!timer.pending && static_cast<int32_t>(now - timer.next) >= 0) {
      timer.pending = true;
      timer.next = now + timer.period;
      g_queue.push_back({EventKind::Timer, id});
    }
  }
}

void Pump(bool mayWait) {
  if (IsHeadless())
    detail::headless::PumpEvents();
  else
    detail::sdl::PumpEvents(mayWait && g_queue.empty());
  PumpTimers();
}

}  // namespace

namespace detail {
void QueueEvent(const Event& event) { g_queue.push_back(event); }
}  // namespace detail

bool AnotherInstanceRunning() {
  if (IsHeadless()) return detail::headless::AnotherInstance();
  return detail::sdl::AnotherInstance();
}

bool DeveloperStartHeld() {
  if (IsHeadless()) return detail::headless::DeveloperStart();
  const char* v = std::getenv("KT_DEVELOPER_START");
  return v && v[0] == '1';
}

int DesktopDepth() { return IsHeadless() ? detail::headless::DesktopDepth() : 16; }

bool CreateMainWindow(const char* title, int width, int height) {
  g_windowExists = IsHeadless() ? true : detail::sdl::CreateWindow(KsToUtf8(title), width, height);
  return g_windowExists;
}

void SetWindowMode(bool fullScreen) {
  if (!IsHeadless()) detail::sdl::SetWindowMode(fullScreen);
}

void DestroyMainWindow() {
  if (!g_windowExists) return;
  if (!IsHeadless()) detail::sdl::DestroyWindow();
  g_windowExists = false;
  g_queue.push_back({EventKind::Destroy, 0});
}

bool MainWindowExists() { return g_windowExists; }

bool PeekEvent(Event* event) {
  if (g_queue.empty()) Pump(true);
  if (g_queue.empty()) {
    if (IsHeadless()) detail::headless::IdlePass();
    return false;
  }
  if (event) *event = g_queue.front();
  return true;
}

bool GetEvent(Event* event) {
  while (g_queue.empty()) Pump(true);
  Event e = g_queue.front();
  g_queue.pop_front();
  if (e.kind == EventKind::Timer) {
    auto it = g_timers.find(e.code);
    if (it != g_timers.end()) it->second.pending = false;
  }
  if (event) *event = e;
  return e.kind != EventKind::Quit;
}

void PostQuit(int code) { g_queue.push_back({EventKind::Quit, static_cast<uint32_t>(code)}); }

int ShowSystemCursor(bool show) {
  g_cursorCount += show ? 1 : -1;
  if (!IsHeadless()) detail::sdl::ShowCursor(g_cursorCount >= 0);
  return g_cursorCount;
}

void ShowMessageBox(const char* text, const char* caption) {
  std::string t = KsToUtf8(text), c = KsToUtf8(caption);
  if (IsHeadless())
    detail::headless::LogMessageBox(t, c);
  else
    detail::sdl::ShowMessageBox(t, c);
}

void SetTimer(uint32_t id, uint32_t periodMs) {
  if (periodMs < 10) periodMs = 10;
  g_timers[id] = Timer{periodMs, TimeMs() + periodMs, false};
}

void KillTimer(uint32_t id) { g_timers.erase(id); }

namespace detail {
// Headless Reset: forget window, queue, timers and the cursor count.
void ResetWindowState() {
  g_queue.clear();
  g_timers.clear();
  g_windowExists = false;
  g_cursorCount = 0;
}
int CursorCount() { return g_cursorCount; }
}  // namespace detail

}  // namespace platform
