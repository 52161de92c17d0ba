/*
 * Provides auto-reset events and two kinds of thread: real ones, and inline ones that have no
 * thread of their own. A real event thread loops in WaitSyncEvents and runs its step for each
 * wake. An inline one is recorded as the owner of its events, and SetSyncEvent runs its steps on
 * the caller's thread unless one is already running. One mutex guards the events and the thread
 * flags, and steps run with it released. JoinThread frees the handle when it answers true, so the
 * handle must not be used after that.
 */
#include "platform/threads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/backend_interface.h"
#include "platform/headless/headless.h"

namespace platform {

struct SyncEvent {
  bool signalled = false;
  Thread* inlineOwner = nullptr;  // the inline event thread that waits on it
};

struct Thread {
  bool isInline = false;
  void (*proc)(void*) = nullptr;
  bool (*step)(int, void*) = nullptr;
  void* arg = nullptr;
  SyncEvent* events[kMaxThreadEvents] = {};
  int count = 0;
  // a real thread
  std::thread thread;
  bool finished = false;
  std::condition_variable finishedChanged;
  // an inline event thread
  bool running = false;
  bool ended = false;
};

namespace {

std::mutex g_mutex;                  // every event's state and every thread's flags
// Shared by all events, because a waiter may wait on several at once; each woken waiter looks
// through its own events again.
std::condition_variable g_signalled;  // some event was set
bool g_threadedHeadless = false;

// Event threads of a backend that runs them inline, unless a test switched that off.
bool InlineEventThreads() { return detail::Active().InlineEventThreads() && !g_threadedHeadless; }

// Under g_mutex: the lowest signalled event, reset; -1 when none is.
int TakeSignalled(SyncEvent* const* events, int count) {
  for (int i = 0; i < count; ++i) {
    // The lowest index wins: with events 0 and 2 set, this call answers 0 and the next one 2. A
    // slot is null once CloseSyncEvent has closed an inline thread's event.
    if (events[i] && events[i]->signalled) {
      events[i]->signalled = false;
      return i;
    }
  }
  return -1;
}

// Under g_mutex.
void Unhook(Thread* t) {
  for (int i = 0; i < t->count; ++i)
    if (t->events[i] && t->events[i]->inlineOwner == t) t->events[i]->inlineOwner = nullptr;
}

// Runs an inline thread's steps for every event that is set, unless a step already runs.
void RunInline(Thread* t) {
  std::unique_lock lock(g_mutex);
  // A step may set one of its own events, which leads back here. The inner call returns, and the
  // outer loop takes that event once the step is done, so steps never nest.
  if (t->running || t->ended) return;
  t->running = true;
  for (;;) {
    int i = TakeSignalled(t->events, t->count);
    if (i < 0) break;
    // The step runs unlocked because it may call SetSyncEvent or JoinThread, which take this same
    // non-recursive mutex.
    lock.unlock();
    bool more = t->step(i, t->arg);
    lock.lock();
    if (!more) {
      t->ended = true;
      Unhook(t);
      break;
    }
  }
  t->running = false;
}

void ThreadMain(Thread* t) {
  if (t->step) {
    for (;;) {
      int i = WaitSyncEvents(t->events, t->count, kWaitForever);
      if (i < 0 || !t->step(i, t->arg)) break;
    }
  } else {
    t->proc(t->arg);
  }
  std::lock_guard lock(g_mutex);
  t->finished = true;
  t->finishedChanged.notify_all();
}

Thread* Launch(Thread* t) {
  try {
    t->thread = std::thread(ThreadMain, t);
  } catch (const std::system_error&) {
    delete t;
    return nullptr;
  }
  return t;
}

}  // namespace

SyncEvent* CreateSyncEvent() { return new SyncEvent; }

void CloseSyncEvent(SyncEvent* event) {
  if (!event) return;
  {
    std::lock_guard lock(g_mutex);
    // The inline thread outlives the event, so its slot is emptied before the event is freed.
    if (Thread* t = event->inlineOwner)
      for (int i = 0; i < t->count; ++i)
        if (t->events[i] == event) t->events[i] = nullptr;
  }
  delete event;
}

void SetSyncEvent(SyncEvent* event) {
  if (!event) return;
  Thread* owner = nullptr;
  {
    std::lock_guard lock(g_mutex);
    event->signalled = true;
    owner = event->inlineOwner;
  }
  g_signalled.notify_all();
  if (owner) RunInline(owner);
}

int WaitSyncEvents(SyncEvent* const* events, int count, uint32_t timeoutMs) {
  if (!events || count < 1 || count > kMaxThreadEvents) return kWaitFailed;
  for (int i = 0; i < count; ++i)
    if (!events[i]) return kWaitFailed;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock lock(g_mutex);
  for (;;) {
    int i = TakeSignalled(events, count);
    if (i >= 0) return i;
    if (timeoutMs == kWaitForever) {
      g_signalled.wait(lock);
    } else if (g_signalled.wait_until(lock, deadline) == std::cv_status::timeout) {
      // An event may be set just as the time runs out; this last look prefers it to answering a
      // timeout.
      i = TakeSignalled(events, count);
      return i >= 0 ? i : kWaitTimeout;
    }
  }
}

Thread* StartThread(void (*proc)(void* arg), void* arg) {
  if (!proc) return nullptr;
  Thread* t = new Thread;
  t->proc = proc;
  t->arg = arg;
  return Launch(t);
}

Thread* StartEventThread(SyncEvent* const* events, int count, bool (*step)(int signalled, void* arg),
                         void* arg) {
  if (!events || !step || count < 1 || count > kMaxThreadEvents) return nullptr;
  for (int i = 0; i < count; ++i)
    if (!events[i]) return nullptr;
  Thread* t = new Thread;
  t->step = step;
  t->arg = arg;
  t->count = count;
  for (int i = 0; i < count; ++i) t->events[i] = events[i];
  if (!InlineEventThreads()) return Launch(t);
  t->isInline = true;
  {
    std::lock_guard lock(g_mutex);
    for (int i = 0; i < count; ++i) events[i]->inlineOwner = t;
  }
  RunInline(t);  // events set before the start wake it at once
  return t;
}

bool JoinThread(Thread* thread, uint32_t timeoutMs) {
  if (!thread) return true;
  std::unique_lock lock(g_mutex);
  if (thread->isInline) {
    // Deleting the thread here would pull it from under RunInline, which still uses it after the
    // step returns.
    if (thread->running) return false;  // joined from inside its own step
    thread->ended = true;
    Unhook(thread);
    lock.unlock();
    delete thread;
    return true;
  }
  auto finished = [thread] { return thread->finished; };
  if (timeoutMs == kWaitForever)
    thread->finishedChanged.wait(lock, finished);
  else if (!thread->finishedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished))
    return false;
  lock.unlock();
  // The finished flag is set shortly before ThreadMain returns, so this join is brief; it must
  // come before the delete, as destroying a joinable std::thread terminates the program.
  thread->thread.join();
  delete thread;
  return true;
}

void headless::SetInlineEventThreads(bool inlineSteps) { g_threadedHeadless = !inlineSteps; }

}  // namespace platform
