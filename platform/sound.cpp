/*
 * Mixes PCM buffers in software into stereo float frames at kMixRate and reports their progress
 * through events. The public calls and the output device share one lock over the buffer list, the
 * pending events and the open flag. The device calls MixFrames, which advances the playing
 * buffers, adds their scaled samples to the output and queues events for the frames passed;
 * DispatchNotifications sets those events afterwards. Public calls hold a Guard, which lets the
 * device catch up first and dispatches on the way out. A buffer belongs to its creator until
 * ReleaseSoundBuffer.
 */
#include "platform/sound.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/backend_interface.h"
#include "platform/headless/headless.h"
#include "platform/midi.h"

namespace platform {

struct SoundBuffer {
  uint32_t serial = 0;
  SoundFormat format;
  std::vector<uint8_t> data;
  uint32_t frames = 0;
  uint64_t position = 0;  // frames, 32.32 fixed point
  bool playing = false;
  bool looping = false;
  int32_t volume = 0;
  int32_t pan = 0;
  float gainLeft = 1.0f;
  float gainRight = 1.0f;
  SoundNotification notifications[kMaxSoundNotifications];
  uint32_t notifyFrame[kMaxSoundNotifications] = {};  // the frame whose playing sets the event
  int notificationCount = 0;
};

namespace {

// Recursive because DispatchNotifications runs under the lock and an inline event thread may make
// sound calls from there.
std::recursive_mutex g_mutex;
std::vector<SoundBuffer*> g_buffers;
std::vector<SyncEvent*> g_pending;  // events to set when the lock is next left
bool g_open = false;
uint32_t g_serial = 0;

// Every sound call: the mixer's lock; the device first catches up (the headless one mixes up to
// the virtual clock); notifications passed meanwhile are delivered before the lock is left.
class Guard {
 public:
  Guard() {
    g_mutex.lock();
    detail::Active().CatchUpSound();
  }
  ~Guard() {
    detail::sound::DispatchNotifications();
    g_mutex.unlock();
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
};

// Hundredths of a decibel to an amplitude factor: -2000 is -20 dB and gives 0.1; -10000 and below
// is cut to true silence.
float Gain(int32_t hundredthsDb) {
  return hundredthsDb <= -10000 ? 0.0f : std::pow(10.0f, static_cast<float>(hundredthsDb) / 2000.0f);
}

// Pan only ever attenuates the far side: pan 2000 leaves the right at v and multiplies the left by
// Gain(-2000), 0.1. Both setters call this, so the mixer never computes a power.
void UpdateGains(SoundBuffer* b) {
  float v = Gain(b->volume);
  b->gainLeft = v * (b->pan > 0 ? Gain(-b->pan) : 1.0f);
  b->gainRight = v * (b->pan < 0 ? Gain(b->pan) : 1.0f);
}

// Scales one frame to -1..1, giving a mono sample to both sides. The 16-bit samples are put
// together low byte first whatever the host's order. The frame must be below b->frames.
void FrameAt(const SoundBuffer* b, uint32_t frame, float* left, float* right) {
  const uint8_t* p = b->data.data() + static_cast<size_t>(frame) * b->format.blockAlign;
  if (b->format.bits == 8) {
    *left = (static_cast<int>(p[0]) - 128) * (1.0f / 128.0f);
    *right = b->format.channels == 2 ? (static_cast<int>(p[1]) - 128) * (1.0f / 128.0f) : *left;
  } else {
    *left = static_cast<int16_t>(p[0] | (p[1] << 8)) * (1.0f / 32768.0f);
    *right = b->format.channels == 2 ? static_cast<int16_t>(p[2] | (p[3] << 8)) * (1.0f / 32768.0f) : *left;
  }
}

void FireStop(const SoundBuffer* b) {
  for (int i = 0; i < b->notificationCount; ++i)
    if (b->notifications[i].offset == kNotifyAtStop) g_pending.push_back(b->notifications[i].event);
}

// The frame has been played: record it and fire the notifications at its bytes.
void Played(const SoundBuffer* b, uint32_t frame) {
  detail::Active().NoteSoundPlayed(b->serial, b->data.data() + static_cast<size_t>(frame) * b->format.blockAlign,
                                   b->format.blockAlign);
  for (int i = 0; i < b->notificationCount; ++i)
    if (b->notifyFrame[i] == frame && b->notifications[i].offset != kNotifyAtStop)
      g_pending.push_back(b->notifications[i].event);
}

// Linear interpolation between frames, resampled to the mix rate. The step is rounded up, so a
// buffer has played rate x t / 1000 frames after t ms whenever that is a whole number.
void MixBuffer(SoundBuffer* b, float* out, uint32_t frames) {
  // 32.32 fixed point: a 22050 Hz buffer gets 0x80000000, half a frame for each output frame.
  const uint64_t step = ((static_cast<uint64_t>(b->format.rate) << 32) + kMixRate - 1) / kMixRate;
  uint32_t frame = static_cast<uint32_t>(b->position >> 32);
  for (uint32_t i = 0; i < frames && b->playing; ++i) {
    float l0, r0, l1, r1;
    FrameAt(b, frame, &l0, &r0);
    // The last frame blends into frame 0 when looping, and into itself when played once, so
    // nothing past the data is read.
    uint32_t next = frame + 1 < b->frames ? frame + 1 : (b->looping ? 0 : frame);
    FrameAt(b, next, &l1, &r1);
    float t = static_cast<float>(b->position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
    out[2 * i] += (l0 + (l1 - l0) * t) * b->gainLeft;
    out[2 * i + 1] += (r0 + (r1 - r0) * t) * b->gainRight;
    b->position += step;
    // A rate above kMixRate can pass several frames in one step; each is reported in turn so that
    // no notification is skipped.
    while ((b->position >> 32) > frame) {
      Played(b, frame);
      if (++frame < b->frames) continue;
      if (b->looping) {
        // Taking off the length instead of setting 0 keeps the overshoot and the fraction: with
        // 100 frames, position 101.5 becomes 1.5, and the loop goes on to report frame 0.
        b->position -= static_cast<uint64_t>(b->frames) << 32;
        frame = 0;
      } else {
        b->playing = false;
        b->position = 0;
        FireStop(b);
        break;
      }
    }
  }
}

}  // namespace

bool ValidSoundFormat(const SoundFormat& f) {
  return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) &&
         f.blockAlign == f.channels * f.bits / 8 && f.rate >= kMinSoundRate && f.rate <= kMaxSoundRate;
}

bool OpenSoundDevice() {
  {
    Guard guard;
    if (g_open) return true;
  }
  // Called outside the Guard: opening may have to wait for a thread that is itself waiting for the
  // lock.
  bool ok = detail::Active().OpenSoundDevice();  // a device's thread takes the lock itself
  Guard guard;
  return g_open = ok;
}

void CloseSoundDevice() {
  {
    Guard guard;
    if (!g_open) return;
    // Cleared before the device closes, so no buffer can be created or started while it shuts
    // down.
    g_open = false;
  }
  detail::Active().CloseSoundDevice();  // waits for a device's thread, which takes the lock
}

bool SoundDeviceOpen() {
  Guard guard;
  return g_open;
}

SoundBuffer* CreateSoundBuffer(const SoundFormat& format, uint32_t size) {
  Guard guard;
  if (!g_open || !ValidSoundFormat(format) || size < format.blockAlign || size > kMaxSoundBufferBytes)
    return nullptr;
  SoundBuffer* b = new SoundBuffer;
  b->serial = ++g_serial;
  b->format = format;
  // Silence is 0x80 for unsigned 8-bit samples, the value FrameAt maps to 0.
  b->data.assign(size, format.bits == 8 ? 0x80 : 0x00);
  // Bytes after the last whole frame are kept but not played: 10 bytes of 4-byte frames make 2
  // frames.
  b->frames = size / format.blockAlign;
  g_buffers.push_back(b);
  detail::Active().NoteSoundCreated();
  return b;
}

void ReleaseSoundBuffer(SoundBuffer* buffer) {
  if (!buffer) return;
  Guard guard;
  // Taken off the list under the lock, so the mixer cannot reach the buffer once it is deleted.
  g_buffers.erase(std::remove(g_buffers.begin(), g_buffers.end(), buffer), g_buffers.end());
  delete buffer;
}

bool LockSoundBuffer(SoundBuffer* b, uint32_t offset, uint32_t bytes, SoundLock* lock) {
  if (!b || !lock) return false;
  Guard guard;
  uint32_t size = static_cast<uint32_t>(b->data.size());
  if (offset >= size || bytes == 0 || bytes > size) return false;
  lock->part1 = b->data.data() + offset;
  // In a buffer of 100 bytes, 50 bytes at offset 80 give 20 at the end and 30 from the start. As
  // bytes is at most the size, the parts never overlap.
  lock->size1 = std::min(bytes, size - offset);
  lock->size2 = bytes - lock->size1;
  lock->part2 = lock->size2 ? b->data.data() : nullptr;
  return true;
}

// Nothing to copy back: the parts of the lock point straight into the buffer's data.
void UnlockSoundBuffer(SoundBuffer*, const SoundLock&) {}

bool PlaySoundBuffer(SoundBuffer* b, bool loop) {
  if (!b) return false;
  Guard guard;
  if (!g_open) return false;
  b->looping = loop;
  b->playing = true;
  return true;
}

bool StopSoundBuffer(SoundBuffer* b) {
  if (!b) return false;
  Guard guard;
  if (b->playing) {
    b->playing = false;
    // Only a buffer that was playing fires, so a second stop sets no event again.
    FireStop(b);
  }
  return true;
}

bool SoundBufferPlaying(SoundBuffer* b) {
  if (!b) return false;
  Guard guard;
  return b->playing;
}

bool SoundBufferLooping(SoundBuffer* b) {
  if (!b) return false;
  Guard guard;
  return b->playing && b->looping;
}

bool GetSoundPosition(SoundBuffer* b, uint32_t* play, uint32_t* write) {
  if (!b) return false;
  Guard guard;
  uint32_t at = static_cast<uint32_t>(b->position >> 32) * b->format.blockAlign;
  if (play) *play = at;
  if (write) *write = at;
  return true;
}

bool SetSoundPosition(SoundBuffer* b, uint32_t offset) {
  if (!b) return false;
  Guard guard;
  uint32_t frame = offset / b->format.blockAlign;
  if (frame >= b->frames) return false;
  b->position = static_cast<uint64_t>(frame) << 32;
  return true;
}

bool SetSoundVolume(SoundBuffer* b, int32_t volume) {
  if (!b || volume > 0 || volume < -10000) return false;
  Guard guard;
  b->volume = volume;
  UpdateGains(b);
  return true;
}

bool GetSoundVolume(SoundBuffer* b, int32_t* volume) {
  if (!b || !volume) return false;
  Guard guard;
  *volume = b->volume;
  return true;
}

bool SetSoundPan(SoundBuffer* b, int32_t pan) {
  if (!b || pan > 10000 || pan < -10000) return false;
  Guard guard;
  b->pan = pan;
  UpdateGains(b);
  return true;
}

bool GetSoundPan(SoundBuffer* b, int32_t* pan) {
  if (!b || !pan) return false;
  Guard guard;
  *pan = b->pan;
  return true;
}

bool SetSoundNotifications(SoundBuffer* b, const SoundNotification* notifications, int count) {
  if (!b || count < 0 || count > kMaxSoundNotifications || (count > 0 && !notifications)) return false;
  Guard guard;
  if (b->playing) return false;
  // All entries are checked before one is stored, so a refused call leaves the old set in force.
  for (int i = 0; i < count; ++i) {
    const SoundNotification& n = notifications[i];
    if (!n.event || (n.offset != kNotifyAtStop && n.offset >= b->data.size())) return false;
  }
  for (int i = 0; i < count; ++i) {
    b->notifications[i] = notifications[i];
    // The 0 for a stop entry is only a filler; Played tests the offset too, so frame 0 does not
    // fire it.
    b->notifyFrame[i] = notifications[i].offset == kNotifyAtStop ? 0 : notifications[i].offset / b->format.blockAlign;
  }
  b->notificationCount = count;
  return true;
}

namespace headless {

uint32_t SoundBufferSerial(const SoundBuffer* buffer) { return buffer ? buffer->serial : 0; }

// The Guard does all the work: it catches up the device, then delivers the events.
void UpdateSound() { Guard guard; }

}  // namespace headless

namespace detail::sound {

void Lock() { g_mutex.lock(); }
void Unlock() { g_mutex.unlock(); }

// Adds to what out already holds, so the caller clears it first and holds the lock. Events are
// only queued here, so no event step can change g_buffers during the loop.
void MixFrames(float* out, uint32_t frames) {
  for (SoundBuffer* b : g_buffers)
    if (b->playing) MixBuffer(b, out, frames);
  MixMidi(out, frames);
}

void DispatchNotifications() {
  while (!g_pending.empty()) {
    std::vector<SyncEvent*> events;
    // The queue is emptied before any event is set, because a step run by SetSyncEvent may queue
    // more; the outer loop picks those up.
    events.swap(g_pending);
    for (SyncEvent* e : events) SetSyncEvent(e);  // an inline event thread runs its step here
  }
}

bool AnyPlaying() {
  for (const SoundBuffer* b : g_buffers)
    if (b->playing) return true;
  return false;
}

}  // namespace detail::sound

}  // namespace platform
