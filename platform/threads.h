// Auto-reset events, waits on several events, and threads with a bounded join.
#pragma once
#include <cstdint>

namespace platform {

struct SyncEvent;
// stream player: an auto-reset event, not signalled; closed only once nothing waits on it.
SyncEvent* CreateSyncEvent();
void CloseSyncEvent(SyncEvent* event);
// sound notifications and the stream's stop: one waiter wakes and the event resets.
void SetSyncEvent(SyncEvent* event);

constexpr uint32_t kWaitForever = 0xFFFFFFFFu;
constexpr int kWaitTimeout = -1;
constexpr int kWaitFailed = -2;
// refill thread: the lowest signalled index (that event resets), kWaitTimeout or kWaitFailed.
int WaitSyncEvents(SyncEvent* const* events, int count, uint32_t timeoutMs);

struct Thread;
constexpr int kMaxThreadEvents = 4;
// a thread running proc(arg); null when it cannot be made.
Thread* StartThread(void (*proc)(void* arg), void* arg);
// stream player: a thread that waits on the events and runs step(index, arg) for each wake
// until step answers false or the wait fails.
Thread* StartEventThread(SyncEvent* const* events, int count, bool (*step)(int signalled, void* arg),
                         void* arg);
// true once the thread has ended (the handle is freed); false while it still runs after
// timeoutMs (the handle stays valid, join again later).
bool JoinThread(Thread* thread, uint32_t timeoutMs);

}  // namespace platform
