/*
 * Plays MIDI events on two devices, a stream fed with the caller's buffers and a sequencer holding
 * a parsed file, both kept in one State under the mixer's lock. Public calls take a Guard; a
 * device then moves forward in steps, where StepStream or StepSequencer plays one event if it is
 * due by a given device time, repeated until the step returns false. Time has two drivers: MixMidi
 * advances it by the frames it renders, while on the virtual clock CatchUp advances it by elapsed
 * milliseconds and Emit logs instead of sounding. Stream notices gather during the steps and a
 * separate thread hands them to the callback without the lock held. The sequencer posts its end to
 * a window from within the step.
 */
#include "platform/midi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/backend_interface.h"
#include "platform/cd_audio.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/threads.h"
#include "platform/window.h"

namespace platform {

namespace {

// Checked before the file's bytes are allocated, so a huge file costs no memory.
constexpr int64_t kMaxSequencerFileBytes = 4 << 20;
constexpr uint32_t kMaxSequencerTracks = 256;
constexpr size_t kMaxLogEntries = 1 << 20;

// A device's clock: microseconds played while it runs, and the ticks since the last tempo change.
struct Timing {
  uint32_t division = kMidiDefaultDivision;
  uint32_t tempo = kMidiDefaultTempo;
  uint64_t nowUs = 0;   // device time
  uint64_t baseUs = 0;  // device time of the last tempo change, the open or the halt
  uint64_t ticks = 0;   // ticks played since baseUs
  uint64_t frameRest = 0;  // mixer: microseconds x kMixRate not yet counted
  uint32_t clockMs = 0;    // on the clock: the time nowUs was last brought to

  // the device time of the event delta ticks after the last one played
  uint64_t DueUs(uint32_t delta) const {
    // Counts from the last base rather than from the previous event, so the rounding of one
    // division does not add up over many events.
    const uint64_t t = ticks + delta;
    if (division & 0x8000) {
      const int fps = -static_cast<int8_t>(division >> 8);
      // Ticks in 100 seconds, which lets 29 stand for 29.97 frames a second in whole numbers.
      // Division 0xE728 is 25 frames of 40 ticks: 2500 * 40 = 100000, so one tick lasts 100000000
      // / 100000 = 1000 us.
      const uint64_t perHundredSeconds = static_cast<uint64_t>(fps == 29 ? 2997 : fps * 100) * (division & 0xFF);
      return baseUs + t * 100000000 / perHundredSeconds;
    }
    // At the defaults (tempo 500000, division 96), 48 ticks after the base are 48 * 500000 / 96 =
    // 250000 us.
    return baseUs + t * tempo / division;
  }
  void Played(uint32_t delta) { ticks += delta; }
  // The base moves to the tempo event itself, so ticks already played keep the old tempo's length
  // and later ones take the new. The event's own delta must have been counted before this, as
  // ticks restart at 0.
  void SetTempo(uint32_t t, uint64_t at) {
    tempo = t;
    baseUs = at;
    ticks = 0;
  }
  // Makes the present moment tick 0. Device time runs on, and tempo and division stay as they
  // were.
  void Rewind() {
    baseUs = nowUs;
    ticks = 0;
  }
};

// Keeps DueUs from dividing by zero: a plain division must not be 0, nor may the low byte of an
// SMPTE one.
bool ValidDivision(uint32_t d) {
  if (d == 0 || d > 0xFFFF) return false;
  if (!(d & 0x8000)) return true;
  const int fps = -static_cast<int8_t>(d >> 8);
  return (fps == 24 || fps == 25 || fps == 29 || fps == 30) && (d & 0xFF) != 0;
}

struct Notice {
  MidiNotice kind;
  MidiBuffer* buffer;
  uint32_t event;
};

struct Stream {
  bool open = false;
  bool running = false;
  Timing timing;
  MidiStreamCallback callback = nullptr;
  void* user = nullptr;
  std::deque<MidiBuffer*> queue;
  // Returns to 0 whenever the front buffer leaves the queue, since it always refers to the buffer
  // now in front.
  uint32_t offset = 0;  // bytes of the front buffer played
  std::vector<Notice> notices;  // for the device's thread
  SyncEvent* wake = nullptr;
  SyncEvent* quit = nullptr;
  Thread* thread = nullptr;
};

struct SequencerEvent {
  uint32_t delta;
  uint32_t word;
};

struct Sequencer {
  bool open = false;
  bool running = false;
  Timing timing;
  // Each delta counts from the event before it in the merged order, not from the one before it in
  // its own track.
  std::vector<SequencerEvent> events;  // the file's tracks merged; a final no-op at its end
  size_t next = 0;
  void* notifyWindow = nullptr;
};

struct LogState {
  bool failOutput = false;
  bool failNextOpen = false;
  bool keepOnHalt = false;
  std::vector<headless::MidiLogEntry> log;
  std::vector<uint32_t> volumeLog;
};

struct State {
  Stream stream;
  Sequencer sequencer;
  uint32_t volume = kCdFullVolume;
  // Guards nest, as when CloseMidiSequencer calls StopMidiSequencer, so the lock must let its
  // holder take it again. The depth tells the outermost guard, which alone catches up and wakes
  // the thread.
  int depth = 0;  // nested calls under the lock
  LogState headless;
};

State& S() {
  static State state;
  return state;
}

bool OnClock() { return detail::Active().MidiOnVirtualClock(); }

// The cast on the last byte keeps a value of 0x80 or more from being shifted into the sign bit of
// an int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// What a device plays: to the synthesizer, or into the log with the clock's time of it.
void Emit(int32_t device, const Timing& t, uint32_t word, uint64_t at) {
  if (!OnClock()) {
    if ((word & 0xFF000000u) == kMidiEventShort) detail::Active().MidiSynthMessage(word & 0xFFFFFF);
    return;
  }
  auto& log = S().headless.log;
  // Rounded up to whole milliseconds, and an event already overdue gets the present time. With
  // clockMs 500, nowUs 10000 and at 12500, the entry says 500 + (2500 + 999) / 1000 = 503.
  const uint32_t ms = t.clockMs + static_cast<uint32_t>((at - std::min(at, t.nowUs) + 999) / 1000);
  // The mask drops the callback flag from the logged word. A full log ignores further entries.
  if (log.size() < kMaxLogEntries) log.push_back({ms, device, word & 0x0FFFFFFFu});
}

void Silence() {
  if (!OnClock()) detail::Active().MidiSynthSilence();
}

// One event of a device: a short message is played, a tempo changes the clock.
void PlayEvent(int32_t device, Timing& t, uint32_t delta, uint32_t word, uint64_t at) {
  // Counted for every kind of event, even one that is then ignored, because the next delta starts
  // from here. It also has to come before SetTempo, which clears the ticks.
  t.Played(delta);
  const uint32_t kind = word & 0x3F000000u;
  if (kind == kMidiEventShort && (word & 0x80)) {
    Emit(device, t, word, at);
  } else if (kind == kMidiEventTempo && (word & 0xFFFFFF) != 0) {
    t.SetTempo(word & 0xFFFFFF, at);
    Emit(device, t, word, at);
  }
}

// The stream's next event due by untilUs, played; false when none is. Buffers whose events have
// all played are returned.
bool StepStream(uint64_t untilUs) {
  Stream& s = S().stream;
  if (!s.running) return false;
  // A loop, as several buffers in a row may be empty. A buffer whose last event has just played
  // comes back on the following step, which is one reason callers step until false.
  while (!s.queue.empty() && s.offset >= s.queue.front()->used) {
    MidiBuffer* done = s.queue.front();
    s.queue.pop_front();
    s.offset = 0;
    done->queued = false;
    s.notices.push_back({MidiNotice::BufferDone, done, 0});
  }
  if (s.queue.empty()) return false;
  MidiBuffer* b = s.queue.front();
  const uint8_t* e = b->data + s.offset;
  // Bytes 4 to 7, the stream id, are skipped.
  const uint32_t delta = U32(e), word = U32(e + 8);
  // The clock runs on while the queue is empty but the ticks do not, so events queued late can be
  // due in the past and are then played without waiting.
  const uint64_t at = s.timing.DueUs(delta);
  if (at > untilUs) return false;
  s.offset += kMidiStreamEventBytes;
  PlayEvent(kMidiStreamDevice, s.timing, delta, word, at);
  if (word & kMidiEventCallback) s.notices.push_back({MidiNotice::EventPlayed, b, word});
  return true;
}

bool StepSequencer(uint64_t untilUs) {
  Sequencer& q = S().sequencer;
  if (!q.running) return false;
  // Reached one step after the closing no-op has played. next stays at the end, so playing again
  // without a rewind ends at once with another success notice.
  if (q.next >= q.events.size()) {
    q.running = false;
    Silence();
    if (q.notifyWindow) PostWindowEvent(q.notifyWindow, EventKind::CdNotify, kCdNotifySuccessful, kMidiSequencerDevice);
    q.notifyWindow = nullptr;
    return false;
  }
  const SequencerEvent& e = q.events[q.next];
  const uint64_t at = q.timing.DueUs(e.delta);
  if (at > untilUs) return false;
  ++q.next;
  PlayEvent(kMidiSequencerDevice, q.timing, e.delta, e.word, at);
  return true;
}

void AdvanceTo(uint64_t streamUs, uint64_t sequencerUs) {
  while (StepStream(streamUs)) {
  }
  while (StepSequencer(sequencerUs)) {
  }
}

// The headless devices catch up with the virtual clock.
void CatchUp() {
  if (!OnClock()) return;
  State& st = S();
  const uint32_t now = TimeMs();
  for (Timing* t : {&st.stream.timing, &st.sequencer.timing}) {
    const bool running = t == &st.stream.timing ? st.stream.running : st.sequencer.running;
    const uint32_t elapsed = now - t->clockMs;
    // A stopped device just has its clock time brought along, so a pause is not made up for later.
    // A difference of 0x80000000 or more means the clock went backwards, and it too starts afresh
    // from now.
    if (!running || elapsed >= 0x80000000u) {
      t->clockMs = now;
      continue;
    }
    // nowUs and clockMs keep their old values until the steps are done, because Emit works out
    // each event's logged time from that pair.
    const uint64_t until = t->nowUs + static_cast<uint64_t>(elapsed) * 1000;
    bool (*step)(uint64_t) = t == &st.stream.timing ? StepStream : StepSequencer;
    while (step(until)) {
    }
    t->nowUs = until;
    t->clockMs = now;
  }
}

// Every call: the mixer's lock; on the clock the devices first catch up. The notices gathered
// wake the device's thread once the outermost call has left the lock.
class Guard {
 public:
  Guard() {
    detail::sound::Lock();
    // Nested calls skip the catch-up, so device time does not move in the middle of an outer call.
    if (S().depth++ == 0) CatchUp();
  }
  ~Guard() {
    State& st = S();
    SyncEvent* wake = --st.depth == 0 && !st.stream.notices.empty() ? st.stream.wake : nullptr;
    detail::sound::Unlock();
    if (wake) SetSyncEvent(wake);
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
};

// The stream device's thread: hands each notice to the callback, outside the lock.
bool DeviceStep(int signalled, void*) {
  // 1 is the place of the quit event in the array OpenMidiStream passes; 0 is the wake event.
  if (signalled == 1) return false;
  for (;;) {
    detail::sound::Lock();
    Stream& s = S().stream;
    // The callback is null once CloseMidiStream has cleared the stream, and what is left is then
    // dropped.
    if (s.notices.empty() || !s.callback) {
      s.notices.clear();
      detail::sound::Unlock();
      return true;
    }
    Notice n = s.notices.front();
    // Taken out one at a time and before the callback runs, since the callback may call back into
    // the stream and add notices while the lock is free.
    s.notices.erase(s.notices.begin());
    MidiStreamCallback callback = s.callback;
    void* user = s.user;
    detail::sound::Unlock();
    callback(n.kind, n.buffer, n.event, user);
  }
}

bool OutputPresent() {
  if (OnClock()) return !S().headless.failOutput;
  // On the real backend, asking whether there is output also opens the synthesizer.
  return detail::Active().OpenMidiSynth();
}

// Standard MIDI File reading for the sequencer: the whole file, its tracks merged by tick.
class TrackReader {
 public:
  TrackReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool AtEnd() const { return at_ >= n_; }
  bool Byte(uint8_t* b) {
    if (at_ >= n_) return false;
    *b = p_[at_++];
    return true;
  }
  // A variable-length number: seven bits a byte, highest first, with the top bit set on all but
  // the last. 0x81 0x48 gives 1 * 128 + 72 = 200. A fourth byte that still has its top bit set is
  // malformed.
  bool Number(uint32_t* v) {
    *v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!Byte(&b)) return false;
      *v = *v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool Skip(uint32_t count) {
    // Compared with what remains rather than added to at_, so a large count cannot overflow.
    if (count > n_ - at_) return false;
    at_ += count;
    return true;
  }
  const uint8_t* Here() const { return p_ + at_; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

struct TimedEvent {
  uint64_t tick;
  uint32_t track, order, word;
};

// One track's channel messages and tempo changes at their ticks; its end tick. False when
// malformed.
bool ReadTrack(TrackReader r, uint32_t track, std::vector<TimedEvent>* out, uint64_t* endTick) {
  uint64_t tick = 0;
  uint8_t status = 0;
  uint32_t order = 0;
  while (!r.AtEnd()) {
    uint32_t delta;
    uint8_t b;
    if (!r.Number(&delta) || !r.Byte(&b)) return false;
    tick += delta;
    if (b < 0x80 && !status) return false;  // a data byte repeats the last status
    if (b >= 0x80 && b < 0xF0) status = b;
    if (b < 0xF0) {
      // Under a running status the byte just read is already the first data byte. After 90 3C 40,
      // the bytes 3E 40 following the next delta are another note with status 0x90.
      uint8_t d1 = b < 0x80 ? b : 0, d2 = 0;
      if (b >= 0x80 && !r.Byte(&d1)) return false;
      const uint8_t type = status & 0xF0;
      // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
      // messages two.
      if (type != 0xC0 && type != 0xD0 && !r.Byte(&d2)) return false;
      if ((d1 | d2) & 0x80) return false;
      out->push_back({tick, track, order++, kMidiEventShort | status | d1 << 8 | static_cast<uint32_t>(d2) << 16});
    } else if (b == 0xF0 || b == 0xF7) {
      uint32_t length;
      if (!r.Number(&length) || !r.Skip(length)) return false;
    } else if (b == 0xFF) {
      uint8_t type;
      uint32_t length;
      if (!r.Byte(&type) || !r.Number(&length)) return false;
      // Taken before the skip, but read only after the skip has shown that the bytes exist.
      const uint8_t* data = r.Here();
      if (!r.Skip(length)) return false;
      if (type == 0x51 && length == 3) {
        // Big-endian microseconds a quarter note: 07 A1 20 is 500000. A tempo of 0 is left out.
        const uint32_t tempo = data[0] << 16 | data[1] << 8 | data[2];
        if (tempo) out->push_back({tick, track, order++, kMidiEventTempo | tempo});
      }
      if (type == 0x2F) break;
    } else {
      return false;
    }
  }
  *endTick = tick;
  return true;
}

bool ParseSequence(const std::vector<uint8_t>& f, Sequencer* q) {
  auto be32 = [&](size_t at) { return static_cast<uint32_t>(f[at]) << 24 | f[at + 1] << 16 | f[at + 2] << 8 | f[at + 3]; };
  if (f.size() < 14 || std::memcmp(f.data(), "MThd", 4) != 0) return false;
  const uint32_t headerLength = be32(4);
  // The header may be longer than the six bytes used here; the rest is stepped over.
  if (headerLength < 6 || headerLength > f.size() - 8) return false;
  const uint32_t tracks = f[10] << 8 | f[11], division = f[12] << 8 | f[13];
  if (tracks == 0 || tracks > kMaxSequencerTracks || !ValidDivision(division)) return false;
  std::vector<TimedEvent> events;
  uint64_t end = 0;
  size_t at = 8 + headerLength;
  for (uint32_t t = 0; t < tracks;) {
    // at never passes the end of the file, so neither this subtraction nor the one below can wrap.
    if (f.size() - at < 8) return false;
    const uint32_t length = be32(at + 4);
    if (length > f.size() - at - 8) return false;
    // Other chunks are skipped without counting as tracks, yet still move at forward by 8 or more,
    // so the loop ends.
    if (std::memcmp(&f[at], "MTrk", 4) == 0) {
      uint64_t trackEnd = 0;
      if (!ReadTrack(TrackReader(&f[at + 8], length), t, &events, &trackEnd)) return false;
      end = std::max(end, trackEnd);
      ++t;
    }
    at += 8 + length;
  }
  // std::sort does not keep equal elements in order, so track and order settle ties: events on one
  // tick play by track, then as they stood in the file.
  std::sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.track != b.track ? a.track < b.track : a.order < b.order;
  });
  q->events.clear();
  uint64_t last = 0;
  for (const TimedEvent& e : events) {
    // Absolute ticks become deltas: ticks 0, 96, 96 give 0, 96, 0. A gap beyond 28 bits is cut to
    // the largest such number.
    q->events.push_back({static_cast<uint32_t>(std::min<uint64_t>(e.tick - last, 0x0FFFFFFF)), e.word});
    last = e.tick;
  }
  // Carries the sequence on to the end of its longest track, so that the success notice waits for
  // trailing silence.
  q->events.push_back({static_cast<uint32_t>(std::min<uint64_t>(end - last, 0x0FFFFFFF)), kMidiEventNop});
  q->timing = Timing();
  q->timing.division = division;
  return true;
}

void LogVolume(uint32_t volume) {
  auto& log = S().headless.volumeLog;
  if (log.size() < kMaxLogEntries) log.push_back(volume);
}

}  // namespace

bool MidiOutputPresent() {
  Guard guard;
  return OutputPresent();
}

bool OpenMidiStream(MidiStreamCallback callback, void* user) {
  SyncEvent* events[2];
  {
    Guard guard;
    State& st = S();
    Stream& s = st.stream;
    if (s.open || !callback || !OutputPresent()) return false;
    if (OnClock() && st.headless.failNextOpen) {
      st.headless.failNextOpen = false;
      return false;
    }
    // A fresh stream is not running, so it holds at time 0 until ResumeMidiStream.
    s = Stream();
    s.timing.clockMs = TimeMs();
    s.callback = callback;
    s.user = user;
    s.wake = events[0] = CreateSyncEvent();
    s.quit = events[1] = CreateSyncEvent();
    s.open = true;
  }
  // Started with the lock free, while open is already set, so a second open in between is refused.
  Thread* thread = StartEventThread(events, 2, DeviceStep, nullptr);
  Guard guard;
  S().stream.thread = thread;
  if (thread) return true;
  CloseSyncEvent(events[0]);
  CloseSyncEvent(events[1]);
  S().stream = Stream();
  return false;
}

bool MidiStreamIsOpen() {
  Guard guard;
  return S().stream.open;
}

void CloseMidiStream() {
  Thread* thread;
  SyncEvent *wake, *quit;
  {
    Guard guard;
    Stream& s = S().stream;
    if (!s.open) return;
    if (s.running) Silence();
    // Hands the buffers back to the caller, who may now unprepare or queue them again.
    for (MidiBuffer* b : s.queue) b->queued = false;
    thread = s.thread;
    wake = s.wake;
    quit = s.quit;
    s = Stream();
  }
  // The guard has ended by now, and must have: the thread needs the lock to finish DeviceStep, so
  // joining under it would hang. Calling this from the callback would hang too, as the thread
  // would wait for itself.
  SetSyncEvent(quit);
  JoinThread(thread, kWaitForever);
  CloseSyncEvent(wake);
  CloseSyncEvent(quit);
}

bool SetMidiStreamDivision(uint32_t division) {
  Guard guard;
  Stream& s = S().stream;
  if (!s.open || !ValidDivision(division)) return false;
  s.timing.division = division;
  // The ticks so far were counted in the old division and mean nothing in the new one.
  s.timing.Rewind();
  return true;
}

bool PrepareMidiBuffer(MidiBuffer* b) {
  Guard guard;
  if (!b || b->queued || !b->data || b->size == 0 || b->size > kMidiMaxBufferBytes) return false;
  b->prepared = true;
  return true;
}

bool UnprepareMidiBuffer(MidiBuffer* b) {
  Guard guard;
  if (!b || b->queued) return false;
  b->prepared = false;
  return true;
}

bool QueueMidiBuffer(MidiBuffer* b) {
  Guard guard;
  Stream& s = S().stream;
  if (!s.open || !b || !b->prepared || b->queued || b->used > b->size || b->used % kMidiStreamEventBytes != 0)
    return false;
  b->queued = true;
  s.queue.push_back(b);
  if (s.running) StepStream(s.timing.nowUs);  // an empty buffer comes back at once
  return true;
}

bool ResumeMidiStream() {
  Guard guard;
  Stream& s = S().stream;
  if (!s.open) return false;
  s.running = true;
  s.timing.clockMs = TimeMs();
  // Events due at the present position sound now, not at the next poll or mix.
  while (StepStream(s.timing.nowUs)) {
  }
  return true;
}

bool PauseMidiStream() {
  Guard guard;
  Stream& s = S().stream;
  if (!s.open) return false;
  if (s.running) Silence();
  // Offset, ticks and base stay, so a resume goes on where the stream stopped.
  s.running = false;
  return true;
}

bool HaltMidiStream() {
  Guard guard;
  State& st = S();
  Stream& s = st.stream;
  if (!s.open) return false;
  if (s.running) Silence();
  s.running = false;
  s.offset = 0;
  s.timing.Rewind();
  // Here the buffers stay queued, and with the offset at 0 the front one would play again from its
  // start.
  if (OnClock() && st.headless.keepOnHalt) return true;
  for (MidiBuffer* b : s.queue) {
    b->queued = false;
    // Gathered now, delivered by the device's thread once the lock is free; queued is false by
    // then, so the callback finds the buffer ready for reuse.
    s.notices.push_back({MidiNotice::BufferDone, b, 0});
  }
  s.queue.clear();
  return true;
}

bool SendMidiMessage(uint32_t message) {
  Guard guard;
  Stream& s = S().stream;
  const uint8_t status = message & 0xFF;
  // An open stream is enough, running or not. System messages from 0xF0 up are refused.
  if (!s.open || status < 0x80 || status >= 0xF0) return false;
  // The mask clears the top bit of both data bytes: 0xFF3C90 is sent as 0x7F3C90.
  Emit(kMidiStreamDevice, s.timing, kMidiEventShort | (message & 0x7F7FFF), s.timing.nowUs);
  return true;
}

bool OpenMidiSequencer(const char* gamePath) {
  Guard guard;
  Sequencer& q = S().sequencer;
  if (q.open || !gamePath || !OutputPresent()) return false;
  File* f = OpenRead(gamePath);
  if (!f) return false;
  const int64_t size = FileSize(f);
  std::vector<uint8_t> bytes;
  bool read = size > 0 && size <= kMaxSequencerFileBytes;
  if (read) {
    bytes.resize(static_cast<size_t>(size));
    read = ReadBytes(f, bytes.data(), size) == size;
  }
  CloseFile(f);
  if (!read || !ParseSequence(bytes, &q)) {
    std::fprintf(stderr, "kestrel: %s is not a Standard MIDI File the sequencer plays\n", gamePath);
    // ParseSequence may have replaced part of the state before it failed.
    q = Sequencer();
    return false;
  }
  q.timing.clockMs = TimeMs();
  q.open = true;
  return true;
}

void CloseMidiSequencer() {
  Guard guard;
  // Comes before the state is cleared, because the notice of an aborted play needs the window kept
  // there.
  StopMidiSequencer();
  S().sequencer = Sequencer();
}

bool MidiSequencerIsOpen() {
  Guard guard;
  return S().sequencer.open;
}

bool RewindMidiSequencer() {
  Guard guard;
  Sequencer& q = S().sequencer;
  if (!q.open) return false;
  q.next = 0;
  const uint32_t division = q.timing.division;
  const uint64_t now = q.timing.nowUs;
  // Tempo changes already played are undone by going back to the default tempo. The file's
  // division is kept, and the present device time becomes the start, so a running sequencer goes
  // on from the first event.
  q.timing = Timing();
  q.timing.division = division;
  q.timing.nowUs = q.timing.baseUs = now;
  q.timing.clockMs = TimeMs();
  return true;
}

bool PlayMidiSequencer(void* notifyWindow) {
  Guard guard;
  Sequencer& q = S().sequencer;
  if (!q.open) return false;
  // The same window asking again gets no notice for the earlier play.
  if (q.notifyWindow && q.notifyWindow != notifyWindow)
    PostWindowEvent(q.notifyWindow, EventKind::CdNotify, kCdNotifySuperseded, kMidiSequencerDevice);
  q.notifyWindow = notifyWindow;
  q.running = true;
  q.timing.clockMs = TimeMs();
  while (StepSequencer(q.timing.nowUs)) {
  }
  return true;
}

bool StopMidiSequencer() {
  Guard guard;
  Sequencer& q = S().sequencer;
  if (!q.open) return false;
  // A sequencer that is not running posts nothing. The position stays, so a later play goes on
  // from here.
  if (q.running) {
    Silence();
    if (q.notifyWindow) PostWindowEvent(q.notifyWindow, EventKind::CdNotify, kCdNotifyAborted, kMidiSequencerDevice);
  }
  q.running = false;
  q.notifyWindow = nullptr;
  return true;
}

bool MidiSequencerPlaying() {
  Guard guard;
  return S().sequencer.running;
}

bool GetMidiVolume(uint32_t* volume) {
  Guard guard;
  if (!volume) return false;
  *volume = S().volume;
  return true;
}

bool SetMidiVolume(uint32_t volume) {
  Guard guard;
  S().volume = volume;
  if (OnClock())
    LogVolume(volume);
  else
    detail::Active().MidiSynthGain((volume & 0xFFFF) / 65535.0f, (volume >> 16) / 65535.0f);
  return true;
}

namespace detail {

// The guard does all the work: its constructor plays what is due on the virtual clock, its
// destructor wakes the stream's thread if notices came up.
void PollMidi() { Guard guard; }

// Rendering stops at each event's frame, so that it sounds where it falls.
void MixMidi(float* out, uint32_t frames) {
  // Takes no Guard, as the mixer already holds the lock.
  if (OnClock() || !Active().MidiSynthOpen()) return;
  State& st = S();
  Stream& s = st.stream;
  Sequencer& q = st.sequencer;
  Timing* clocks[2] = {&s.timing, &q.timing};
  const bool running[2] = {s.open && s.running, q.open && q.running};
  uint32_t done = 0;
  while (done < frames) {
    AdvanceTo(s.timing.nowUs, q.timing.nowUs);
    uint32_t n = frames - done;
    // frames until the next event of a running device
    auto until = [&n](const Timing& t, uint32_t delta) {
      const uint64_t at = t.DueUs(delta), us = at - std::min(at, t.nowUs);
      // Rounded up, so the event is due once these frames are rendered, and at least 1, so the
      // loop moves on. If kMixRate were 48000, an event 1010 us ahead would be 48.48 frames away
      // and give 49.
      n = static_cast<uint32_t>(std::min<uint64_t>(n, std::max<uint64_t>(1, (us * kMixRate + 999999) / 1000000)));
    };
    if (running[0] && !s.queue.empty() && s.offset < s.queue.front()->used)
      until(s.timing, U32(s.queue.front()->data + s.offset));
    if (running[1] && q.next < q.events.size()) until(q.timing, q.events[q.next].delta);
    // Two samples a frame, left and right interleaved.
    Active().RenderMidiSynth(out + 2 * static_cast<size_t>(done), n);
    for (int i = 0; i < 2; ++i) {
      if (!running[i]) continue;
      // The remainder carries over, so truncation does not make the clock drift. At a rate of
      // 48000, three single frames would add 20, 21 and 21 us, 62 of the exact 62.5.
      const uint64_t us = static_cast<uint64_t>(n) * 1000000 + clocks[i]->frameRest;
      clocks[i]->nowUs += us / kMixRate;
      clocks[i]->frameRest = us % kMixRate;
    }
    done += n;
  }
  // Plays what falls due exactly at the end of the block.
  AdvanceTo(s.timing.nowUs, q.timing.nowUs);
  // There is no guard whose destructor would signal the thread, so it is done here.
  if (!s.notices.empty() && s.wake) SetSyncEvent(s.wake);
}

void ResetMidi() {
  // Has to stay ahead of the guard below, since it joins the device's thread, which needs the
  // lock.
  CloseMidiStream();
  CloseMidiSequencer();
  Guard guard;
  S().volume = kCdFullVolume;
  S().headless = LogState();
}

}  // namespace detail

namespace headless {

void FailMidiOutput(bool fail) {
  Guard guard;
  // Affects the presence check and later opens; a device already open plays on.
  S().headless.failOutput = fail;
}

void FailNextMidiStreamOpen() {
  Guard guard;
  S().headless.failNextOpen = true;
}

void KeepMidiBuffersOnHalt(bool keep) {
  Guard guard;
  S().headless.keepOnHalt = keep;
}

std::vector<MidiLogEntry> MidiLog() {
  // The guard catches up first, so the copy holds everything due until now.
  Guard guard;
  return S().headless.log;
}

void ClearMidiLog() {
  Guard guard;
  // Events due by now were logged by the guard just before and go as well.
  S().headless.log.clear();
}

std::vector<uint32_t> MidiVolumeLog() {
  Guard guard;
  return S().headless.volumeLog;
}

}  // namespace headless

}  // namespace platform
