#include "platform/window.h"

#include <strings.h>

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/backend_interface.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/system.h"

namespace platform {

namespace {

struct WindowClass {
  std::string name;
  WindowProcedure procedure;
};

std::deque<Event> g_queue;
std::vector<WindowClass> g_classes;
WindowProcedure g_mainProcedure = nullptr;
bool g_windowExists = false;
int g_cursorCount = 0;
bool g_textInput = true;
// The handle the game holds for its window; only its address matters.
char g_mainWindowToken;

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

void Pump() {
  detail::Active().PumpEvents();
  PumpTimers();
}

const WindowClass* FindClass(const char* name) {
  if (!name) return nullptr;
  for (const WindowClass& c : g_classes)
    if (strcasecmp(c.name.c_str(), name) == 0) return &c;
  return nullptr;
}

// Events that belong to the window; they are dropped when it is destroyed.
bool IsWindowEvent(EventKind kind) {
  return kind == EventKind::Close || kind == EventKind::Char || kind == EventKind::KeyDown ||
         kind == EventKind::Paint;
}

}  // namespace

namespace detail {
void QueueEvent(const Event& event) { g_queue.push_back(event); }
void DropEvents(bool (*which)(EventKind)) {
  std::erase_if(g_queue, [which](const Event& e) { return which(e.kind); });
}
}  // namespace detail

bool AnotherInstanceRunning() { return detail::Active().AnotherInstance(); }

bool DeveloperStartHeld() { return detail::Active().DeveloperStart(); }

int DesktopDepth() { return detail::Active().DesktopDepth(); }

bool RegisterWindowClass(const char* className, WindowProcedure procedure) {
  if (!className || !*className || !procedure || FindClass(className)) return false;
  g_classes.push_back({className, procedure});
  return true;
}

void* CreateMainWindow(const char* className, const char* title, int width, int height) {
  const WindowClass* c = FindClass(className);
  if (!c || g_windowExists) return nullptr;
  if (!CreateMainWindow(title, width, height)) return nullptr;
  g_mainProcedure = c->procedure;
  return &g_mainWindowToken;
}

bool CreateMainWindow(const char* title, int width, int height) {
  if (g_windowExists) return false;
  g_windowExists = detail::Active().CreateWindow(KsToUtf8(title), width, height);
  g_mainProcedure = nullptr;
  return g_windowExists;
}

void* MainWindowHandle() { return g_windowExists ? &g_mainWindowToken : nullptr; }

void ShowMainWindow() {
  if (g_windowExists) detail::Active().ShowWindow();
}

void SetWindowMode(bool fullScreen) {
  if (g_windowExists) detail::Active().SetWindowMode(fullScreen);
}

void DestroyMainWindow() {
  if (!g_windowExists) return;
  // A dialog the window owns goes first.
  if (void* dialog = OpenDialogHandle()) DestroyDialogWindow(dialog);
  detail::Active().DestroyWindow();
  g_windowExists = false;
  std::erase_if(g_queue, [](const Event& e) { return IsWindowEvent(e.kind); });
  // A window of a class hears Destroy at once, as its last event; one without a class
  // leaves a Destroy event in the queue.
  WindowProcedure procedure = g_mainProcedure;
  g_mainProcedure = nullptr;
  if (procedure)
    procedure(&g_mainWindowToken, EventKind::Destroy, 0, 0);
  else
    g_queue.push_back({EventKind::Destroy, 0});
}

bool MainWindowExists() { return g_windowExists; }

bool PeekEvent(Event* event) {
  if (g_queue.empty()) Pump();
  if (g_queue.empty()) {
    detail::Active().Idle();
    return false;
  }
  if (event) *event = g_queue.front();
  return true;
}

bool GetEvent(Event* event) {
  while (g_queue.empty()) {
    Pump();
    if (g_queue.empty()) detail::Active().Idle();
  }
  Event e = g_queue.front();
  g_queue.pop_front();
  if (e.kind == EventKind::Timer) {
    auto it = g_timers.find(e.code);
    if (it != g_timers.end()) it->second.pending = false;
  }
  if (event) *event = e;
  return e.kind != EventKind::Quit;
}

intptr_t DispatchEvent(const Event& event) {
  if (!g_windowExists) return 0;
  WindowProcedure procedure = g_mainProcedure ? g_mainProcedure : DefaultWindowProcedure;
  return procedure(&g_mainWindowToken, event.kind, event.code, 0);
}

intptr_t DefaultWindowProcedure(void*, EventKind message, uint32_t, intptr_t) {
  if (message == EventKind::Close) DestroyMainWindow();
  return 0;
}

void PostQuit(int code) { g_queue.push_back({EventKind::Quit, static_cast<uint32_t>(code)}); }

int ShowSystemCursor(bool show) {
  g_cursorCount += show ? 1 : -1;
  detail::Active().ShowCursor(g_cursorCount >= 0);
  return g_cursorCount;
}

void ShowMessageBox(const char* text, const char* caption, MessageBoxKind kind) {
  ShowMessageBoxUtf8(KsToUtf8(text).c_str(), KsToUtf8(caption).c_str(), kind);
}

// Every box is also printed, so that a run from a terminal shows what a player would read.
void ShowMessageBoxUtf8(const char* text, const char* caption, MessageBoxKind kind) {
  static const char* const kKinds[] = {"plain", "information", "exclamation", "warning", "error"};
  int k = static_cast<int>(kind);
  if (k < 0 || k > 4) kind = MessageBoxKind::Plain, k = 0;
  std::string t = text ? text : "", c = caption ? caption : "";
  std::fprintf(stderr, "kestrel: %s box: %s: %s\n", kKinds[k], c.c_str(), t.c_str());
  detail::Active().ShowMessageBox(kind, t, c);
}

bool EnableTextInput(bool enable) {
  bool previous = g_textInput;
  g_textInput = enable;
  detail::Active().EnableTextInput(enable);
  return previous;
}

void SetTimer(uint32_t id, uint32_t periodMs) {
  if (periodMs < 10) periodMs = 10;
  g_timers[id] = Timer{periodMs, TimeMs() + periodMs, false};
}

void KillTimer(uint32_t id) { g_timers.erase(id); }

namespace detail {
// Headless Reset: forget window, classes, queue, timers, the cursor count and the input method.
void ResetWindowState() {
  g_queue.clear();
  g_timers.clear();
  g_classes.clear();
  g_mainProcedure = nullptr;
  g_windowExists = false;
  g_cursorCount = 0;
  g_textInput = true;
  ResetDialogState();
}
int CursorCount() { return g_cursorCount; }
bool TextInputEnabled() { return g_textInput; }
}  // namespace detail

}  // namespace platform
