/*
 * Keeps one event queue for the main window, the hidden windows and the timers, and hands its
 * events to window procedures. When the queue is empty, PeekEvent and GetEvent pump the backend,
 * the posted events, the CD, the MIDI devices and the timers into it; GetEvent then removes an
 * event and DispatchEvent passes it on. A class must be registered before a window of it can be
 * created. The queue, timers and windows have no lock, so PostWindowEvent puts events from other
 * threads in a separate list that has one.
 */
#include "platform/window.h"

#include <strings.h>

#include <cstdio>
#include <deque>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend_interface.h"
#include "platform/cd_audio.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/midi.h"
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
// By window (nullptr: the main window) and id.
using TimerKey = std::pair<void*, uint32_t>;
std::map<TimerKey, Timer> g_timers;

struct HiddenWindow {
  WindowProcedure procedure;
  std::string className;
  void* owner;
  bool created;  // its procedure has answered Create
};
// Held by pointer because a window's address is its handle, and it must not move when the vector
// grows.
std::vector<std::unique_ptr<HiddenWindow>> g_hidden;
// Events posted by other threads (a device's callback) wait here until the next pump.
std::atomic<std::thread::id> g_hiddenThread;
std::mutex g_postedMutex;
std::vector<Event> g_posted;
// What the last pass of the game said of its next frame.
bool g_dueSaid = false;
uint32_t g_dueAt = 0;

HiddenWindow* FindHidden(void* window) {
  // Compares addresses without reading through the argument, so a handle whose window is already
  // gone simply finds nothing.
  for (auto& w : g_hidden)
    if (w.get() == window) return w.get();
  return nullptr;
}

// Due timers queue one Timer event each, unless one is still pending.
void PumpTimers() {
  uint32_t now = TimeMs();
  for (auto& [key, timer] : g_timers) {
    // The signed difference keeps working when the millisecond clock wraps: with next at
    // 4294967291 and now at 5 the difference is 10, so the timer is due.
    if (!timer.pending && static_cast<int32_t>(now - timer.next) >= 0) {
      timer.pending = true;
      // Counted from now, not from the missed time, so a late pump does not cause a burst. A timer
      // of period 10 due at 100 and pumped at 137 queues one event and is next due at 147.
      timer.next = now + timer.period;
      g_queue.push_back({EventKind::Timer, key.second, 0, key.first});
    }
  }
}

void TakePosted() {
  std::vector<Event> posted;
  {
    std::lock_guard lock(g_postedMutex);
    // The swap keeps the lock short, so a posting thread hardly waits.
    posted.swap(g_posted);
  }
  for (const Event& e : posted)
    if (FindHidden(e.window) && FindHidden(e.window)->created) g_queue.push_back(e);
}

void Pump() {
  detail::Active().PumpEvents();
  TakePosted();
  detail::PollCdAudio();
  detail::PollMidi();
  // Last, so that timer events queue behind whatever the earlier calls added.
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
  // Quit is not among these, so an exit already asked for survives the window's destruction.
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
  // Set after the call, because the overload without a class clears it.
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
  // Cleared before the procedure hears Destroy; with g_windowExists already false, a call to
  // DestroyMainWindow from inside the procedure returns at once.
  g_mainProcedure = nullptr;
  if (procedure)
    procedure(&g_mainWindowToken, EventKind::Destroy, 0, 0);
  else
    g_queue.push_back({EventKind::Destroy, 0});
}

bool MainWindowExists() { return g_windowExists; }

void NothingDueUntil(uint32_t timeMs) {
  // Of several times said in one pass, the earliest is kept.
  if (!g_dueSaid || static_cast<int32_t>(timeMs - g_dueAt) < 0) g_dueAt = timeMs;
  g_dueSaid = true;
}

uint32_t IdleWakeTime() {
  const uint32_t now = TimeMs();
  if (!g_dueSaid) return now + 1;
  uint32_t until = g_dueAt;
  // Example: at 1000 with the next frame due at 1050, the wait is cut to 1010; a timer due at 1004
  // shortens it to 1004, and one already overdue makes the answer 1001.
  if (static_cast<int32_t>(until - now) > static_cast<int32_t>(kLongestIdleMs)) until = now + kLongestIdleMs;
  for (const auto& [key, timer] : g_timers)
    if (!timer.pending && static_cast<int32_t>(timer.next - until) < 0) until = timer.next;
  return static_cast<int32_t>(until - now) > 1 ? until : now + 1;
}

bool PeekEvent(Event* event) {
  // Pumping waits until the queue is empty, so due timers add nothing while older events are still
  // to be taken.
  if (g_queue.empty()) Pump();
  if (g_queue.empty()) {
    // Read before g_dueSaid is cleared, as IdleWakeTime depends on it; clearing it makes each pass
    // say its due time anew.
    const uint32_t until = IdleWakeTime();
    g_dueSaid = false;
    if (until == TimeMs() + 1)
      detail::Active().Idle();
    else
      detail::Active().IdleUntil(until);
    return false;
  }
  g_dueSaid = false;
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
    // Taking the event out lets the timer queue its next one. The timer may have been killed
    // since, hence the lookup.
    auto it = g_timers.find({e.window, e.code});
    if (it != g_timers.end()) it->second.pending = false;
  }
  if (event) *event = e;
  return e.kind != EventKind::Quit;
}

intptr_t DispatchEvent(const Event& event) {
  if (event.window) {
    // The window may have been destroyed since the event was made; the answer is then 0 and no
    // procedure runs.
    HiddenWindow* w = FindHidden(event.window);
    return w && w->created ? w->procedure(w, event.kind, event.code, event.value) : 0;
  }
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
  // Calls add up: after two hides the count is -2, one show gives -1 and the cursor stays hidden,
  // and the second show brings it back at 0.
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
  // A kind outside the table becomes Plain, which keeps the index into kKinds within its five
  // entries.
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

void SetTimer(uint32_t id, uint32_t periodMs) { SetWindowTimer(nullptr, id, periodMs); }

void KillTimer(uint32_t id) { KillWindowTimer(nullptr, id); }

void* CreateHiddenWindow(const char* className, void* owner) {
  const WindowClass* c = FindClass(className);
  if (!c) return nullptr;
  g_hiddenThread = std::this_thread::get_id();
  // The procedure and the name are copied because entries of g_classes can move when another class
  // is registered.
  g_hidden.push_back(std::make_unique<HiddenWindow>(HiddenWindow{c->procedure, c->name, owner, false}));
  HiddenWindow* w = g_hidden.back().get();
  if (w->procedure(w, EventKind::Create, 0, 0) == -1) {
    // Refused: it never existed, so it hears no Destroy.
    std::erase_if(g_hidden, [w](const auto& p) { return p.get() == w; });
    return nullptr;
  }
  // Until this is set, the window counts as not existing: while Create runs, messages sent to it
  // answer 0 and timers asked for it are ignored.
  w->created = true;
  return w;
}

bool DestroyHiddenWindow(void* window) {
  HiddenWindow* w = FindHidden(window);
  if (!w || !w->created) return false;
  // Destroy is heard while the handle is still valid. Timers, queued events and posted events go
  // next, so that none stays addressed to a freed window, and the window itself is freed last.
  w->procedure(w, EventKind::Destroy, 0, 0);
  std::erase_if(g_timers, [w](const auto& t) { return t.first.first == w; });
  std::erase_if(g_queue, [w](const Event& e) { return e.window == w; });
  {
    std::lock_guard lock(g_postedMutex);
    std::erase_if(g_posted, [w](const Event& e) { return e.window == w; });
  }
  std::erase_if(g_hidden, [w](const auto& p) { return p.get() == w; });
  return true;
}

bool HiddenWindowExists(void* window) {
  HiddenWindow* w = FindHidden(window);
  return w && w->created;
}

bool UnregisterWindowClass(const char* className) {
  const WindowClass* c = FindClass(className);
  if (!c) return false;
  for (const auto& w : g_hidden)
    if (strcasecmp(w->className.c_str(), c->name.c_str()) == 0) return false;
  // The main window remembers its procedure but not its class, so the procedure is what is
  // compared.
  if (g_windowExists && g_mainProcedure == c->procedure) return false;
  std::erase_if(g_classes, [c](const WindowClass& k) { return &k == c; });
  return true;
}

intptr_t SendWindowMessage(void* window, EventKind message, uint32_t wParam, intptr_t lParam) {
  HiddenWindow* w = FindHidden(window);
  return w && w->created ? w->procedure(w, message, wParam, lParam) : 0;
}

void PostWindowEvent(void* window, EventKind kind, uint32_t code, int32_t value) {
  // The creating thread queues directly and drops events for windows that do not exist; other
  // threads leave that check to TakePosted.
  if (std::this_thread::get_id() != g_hiddenThread.load()) {
    std::lock_guard lock(g_postedMutex);
    g_posted.push_back({kind, code, value, window});
  } else if (HiddenWindowExists(window)) {
    g_queue.push_back({kind, code, value, window});
  }
}

void SetWindowTimer(void* window, uint32_t id, uint32_t periodMs) {
  if (window && !HiddenWindowExists(window)) return;
  // Shorter periods are raised to 10 ms, so 3 becomes 10. Setting an existing id again replaces
  // its period and starts the count afresh.
  if (periodMs < 10) periodMs = 10;
  g_timers[{window, id}] = Timer{periodMs, TimeMs() + periodMs, false};
}

void KillWindowTimer(void* window, uint32_t id) { g_timers.erase({window, id}); }

namespace detail {
// Headless Reset: forget window, classes, queue, timers, the cursor count and the input method.
void ResetWindowState() {
  g_queue.clear();
  {
    std::lock_guard lock(g_postedMutex);
    g_posted.clear();
  }
  g_timers.clear();
  g_classes.clear();
  // The windows are freed without their procedures hearing Destroy, unlike in DestroyHiddenWindow.
  g_hidden.clear();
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
