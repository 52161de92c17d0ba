// The real output device: SDL audio pulling the software mix.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/sound.h"

namespace platform::detail {

namespace {

SDL_AudioDeviceID g_device = 0;
std::vector<float> g_mix;

// The device's thread: mixes under the lock and delivers the notifications passed.
void Fill(void*, Uint8* stream, int bytes) {
  // A frame is two 16-bit samples, four bytes: a request for 4096 bytes is 1024 frames.
  uint32_t frames = static_cast<uint32_t>(bytes) / 4;
  sound::Lock();
  if (g_mix.size() < 2 * frames) g_mix.resize(2 * frames);
  std::fill(g_mix.begin(), g_mix.begin() + 2 * frames, 0.0f);
  sound::MixFrames(g_mix.data(), frames);
  sound::DispatchNotifications();
  sound::Unlock();
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  // Several loud buffers can add up past full scale, so the sum is clamped before the cast: 1.0
  // gives 32768 and is stored as 32767.
  for (uint32_t i = 0; i < 2 * frames; ++i)
    out[i] = static_cast<int16_t>(std::clamp(g_mix[i] * 32768.0f, -32768.0f, 32767.0f));
}

}  // namespace

bool SdlBackend::OpenSoundDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "kestrel: no sound: %s\n", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kMixRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Fill;
  SDL_AudioSpec have{};
  // With no changes allowed SDL converts for the hardware itself, so Fill can count on 16-bit
  // stereo at kMixRate.
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!g_device) {
    std::fprintf(stderr, "kestrel: no sound device: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The device opens paused, so g_mix can be sized here before Fill runs on the other thread.
  g_mix.assign(2 * static_cast<size_t>(have.samples), 0.0f);
  SDL_PauseAudioDevice(g_device, 0);
  return true;
}

void SdlBackend::CloseSoundDevice() {
  if (!g_device) return;
  // This waits for a running Fill, which takes the sound lock; a caller that held the lock would
  // deadlock.
  SDL_CloseAudioDevice(g_device);
  g_device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform::detail
