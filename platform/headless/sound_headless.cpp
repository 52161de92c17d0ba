// The headless output device: a mixer on the virtual clock that records what it plays.
#include <algorithm>
#include <map>
#include <thread>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_backend.h"
#include "platform/sound.h"

namespace platform::detail {

namespace mixer {

namespace {

// Also sizes the stack buffer in CatchUpSound, at two floats per frame.
constexpr uint32_t kSliceFrames = 256;              // notifications are delivered between slices
constexpr uint32_t kMaxCatchUpMs = 10 * 60 * 1000;  // a longer jump of the clock is not mixed
constexpr size_t kMaxLogBytes = 16u << 20;
constexpr size_t kMaxOutputFloats = 64u << 20;

struct State {
  bool failOpen = false;
  bool open = false;
  std::thread::id owner;  // the thread that opened the device mixes
  uint32_t lastMs = 0;
  // Clock time accepted since the device opened; mixedFrames is raised to the frame count it
  // stands for.
  uint64_t elapsedMs = 0;
  uint64_t mixedFrames = 0;
  bool catchingUp = false;
  bool recordOutput = false;
  std::vector<float> output;
  std::map<uint32_t, std::vector<uint8_t>> logs;
  uint32_t created = 0;
};

State& S() {
  static State state;
  return state;
}

// The count is in frames, two floats each; null frames append silence. Past the limit the rest is
// dropped, and since both the limit and every addition are even, no frame is cut in half.
void AppendOutput(const float* frames, uint64_t count) {
  State& s = S();
  if (!s.recordOutput) return;
  size_t room = kMaxOutputFloats - std::min(kMaxOutputFloats, s.output.size());
  size_t n = static_cast<size_t>(std::min<uint64_t>(count * 2, room));
  if (frames)
    s.output.insert(s.output.end(), frames, frames + n);
  else
    s.output.resize(s.output.size() + n, 0.0f);
}

}  // namespace

}  // namespace mixer

using mixer::S;
using mixer::State;
using mixer::kMaxCatchUpMs;
using mixer::kSliceFrames;

bool HeadlessBackend::OpenSoundDevice() {
  sound::Lock();
  State& s = S();
  bool ok = !s.failOpen;
  if (ok) {
    s.open = true;
    s.owner = std::this_thread::get_id();
    // Mixing starts from the moment of opening, so earlier clock time makes no sound. The logs and
    // recorded output of an earlier opening are kept.
    s.lastMs = TimeMs();
    s.elapsedMs = 0;
    s.mixedFrames = 0;
  }
  sound::Unlock();
  return ok;
}

void HeadlessBackend::CloseSoundDevice() {
  sound::Lock();
  S().open = false;
  sound::Unlock();
}

void HeadlessBackend::CatchUpSound() {
  State& s = S();
  // Inline steps can make sound calls that come back here, and catchingUp stops them from nesting
  // the loop. Returning before lastMs changes leaves the time for the owner's next call.
  if (!s.open || s.catchingUp || std::this_thread::get_id() != s.owner) return;
  uint32_t now = TimeMs();
  // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 is 32 ms. A clock
  // set back 5 ms gives 0xFFFFFFFB, which the test below turns away, with lastMs already at the
  // new time.
  uint32_t elapsed = now - s.lastMs;
  s.lastMs = now;
  if (elapsed >= 0x80000000u) return;  // the clock was set back
  // A jump of 15 minutes adds 600000 ms; the other 5 minutes are dropped, not mixed later.
  s.elapsedMs += std::min(elapsed, kMaxCatchUpMs);
  // Taken from the total, not from each step, so rounding does not build up: at a rate of 44100,
  // ten 1 ms steps reach 441 frames, where rounding each step down would give 440.
  uint64_t target = s.elapsedMs * kMixRate / 1000;
  s.catchingUp = true;
  float slice[2 * kSliceFrames];
  while (s.mixedFrames < target) {
    // Checked again before each slice, so once the last buffer stops, the remaining time is filled
    // with silence in one step.
    if (!sound::AnyPlaying()) {
      mixer::AppendOutput(nullptr, target - s.mixedFrames);
      s.mixedFrames = target;
      break;
    }
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(target - s.mixedFrames, kSliceFrames));
    std::fill(slice, slice + 2 * n, 0.0f);
    sound::MixFrames(slice, n);
    mixer::AppendOutput(slice, n);
    s.mixedFrames += n;
    sound::DispatchNotifications();  // inline refills run here, between slices
  }
  s.catchingUp = false;
}

void HeadlessBackend::NoteSoundCreated() { ++S().created; }

// A block that would take the log past its limit is dropped whole, never cut.
void HeadlessBackend::NoteSoundPlayed(uint32_t serial, const uint8_t* bytes, uint32_t count) {
  std::vector<uint8_t>& log = S().logs[serial];
  if (log.size() + count <= mixer::kMaxLogBytes) log.insert(log.end(), bytes, bytes + count);
}

}  // namespace platform::detail

namespace platform::headless {

using detail::mixer::S;

void ResetSound() {
  CloseSoundDevice();
  detail::sound::Lock();
  S().failOpen = false;
  S().recordOutput = false;
  S().output.clear();
  S().logs.clear();
  S().created = 0;
  detail::sound::Unlock();
  SetInlineEventThreads(true);
}

void FailSoundDevice(bool fail) {
  detail::sound::Lock();
  S().failOpen = fail;
  detail::sound::Unlock();
}

uint32_t SoundBuffersCreated() { return S().created; }

// The reference stays valid while other buffers add logs, as map entries do not move, but
// ResetSound ends it. An unknown serial gives a shared empty list.
const std::vector<uint8_t>& SoundDelivered(uint32_t serial) {
  static const std::vector<uint8_t> none;
  auto it = S().logs.find(serial);
  return it == S().logs.end() ? none : it->second;
}

void RecordSoundOutput(bool on) {
  // Mixes the time already passed under the old setting, so the switch takes effect at the current
  // virtual time.
  UpdateSound();
  detail::sound::Lock();
  S().recordOutput = on;
  detail::sound::Unlock();
}

const std::vector<float>& SoundOutput() { return S().output; }

}  // namespace platform::headless
