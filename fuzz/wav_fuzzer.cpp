// WAV files: read whole, made into a sound buffer, opened and filled by the stream player, and
// played as the CD's track 2.
#include <cstdlib>

#include "engine/sound.h"
#include "engine/stream.h"
#include "fuzz/fuzz_support.h"
#include "platform/cd_audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  // The static's initialiser runs on the first input only, so every later input shares the sound
  // system it started.
  static bool once = (kt::InitSound(nullptr), true);
  (void)once;
  kt::fuzz::WriteGameFile("WAV/f.wav", data, size);
  uint32_t n = 0;
  kt::WaveFormat format = {};
  if (uint8_t* samples = kt::ReadWaveFile("WAV\\f.wav", &n, &format)) {
    // Touches both ends of the returned block, so a size beyond the allocation shows under a
    // memory checker; n of 0 would make n - 1 wrap.
    if (n > 0) samples[0] = samples[n - 1];
    std::free(samples);
  }
  if (kt::SoundBuffer* buffer = kt::LoadWave("WAV\\f.wav")) kt::ReleaseBuffer(buffer);
  if (kt::OpenStream("WAV\\f.wav")) {
    if (kt::StreamPlayer.streaming) {
      kt::RewindStream();
      // Six refills bound the run; a stream no longer opened ends them sooner.
      for (int i = 0; i < 6 && kt::StreamPlayer.opened; ++i) kt::RefillStreamChunk();
    }
  }
  kt::CloseStream();
  kt::fuzz::WriteGameFile("track02.wav", data, size);
  if (platform::OpenCdDevice()) {
    platform::CdTime length;
    platform::CdTrackLength(2, &length);
    if (platform::PlayCdTrack(2, nullptr)) platform::StopCdTrack();
    platform::CloseCdDevice();
  }
  kt::fuzz::EndRun();
  return 0;
}
