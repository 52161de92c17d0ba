// The real MIDI synthesizer: FluidSynth with a General MIDI sound font, rendered by the mixer
// at its rate.
#include <fluidsynth.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/sound.h"

namespace platform::detail {

namespace {

// Turns packed MIDI messages into stereo sound through one FluidSynth instance, created on demand.
// OpenMidiSynth has to succeed first; until then messages, silencing and rendering do nothing.
// Messages only change the synthesizer's state, and RenderMidiSynth later draws the samples and
// mixes them into the caller's buffer with the stored gains.
constexpr const char* kDebianSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct Synth {
  // Set just before the load attempt, so a failure is not retried, while a query made with the
  // sound device closed leaves a later one free to try.
  bool tried = false;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  float gainLeft = 1.0f, gainRight = 1.0f;
  std::vector<float> left, right;
};

Synth& G() {
  static Synth synth;
  return synth;
}

std::string SoundFontPath() {
  const char* v = std::getenv("KT_SOUNDFONT");
  // An empty variable counts as unset.
  return v && *v ? v : kDebianSoundFont;
}

}  // namespace

// The sound font is loaded once, at the first query with the sound device open.
bool SdlBackend::OpenMidiSynth() {
  Synth& g = G();
  if (g.synth) return true;
  if (g.tried || !SoundDeviceOpen()) return false;
  g.tried = true;
  const std::string path = SoundFontPath();
  if (access(path.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "kestrel: no MIDI output: no sound font at %s (KT_SOUNDFONT names another)\n", path.c_str());
    return false;
  }
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  g.settings = new_fluid_settings();
  if (g.settings) {
    // Set before the synthesizer is created from these settings, so that it renders at the mixer's
    // rate.
    fluid_settings_setnum(g.settings, "synth.sample-rate", kMixRate);
    g.synth = new_fluid_synth(g.settings);
  }
  if (!g.synth || fluid_synth_sfload(g.synth, path.c_str(), 1) == FLUID_FAILED) {
    std::fprintf(stderr, "kestrel: no MIDI output: the sound font %s did not load\n", path.c_str());
    // The synthesizer uses the settings, so it goes first.
    if (g.synth) delete_fluid_synth(g.synth);
    if (g.settings) delete_fluid_settings(g.settings);
    g.synth = nullptr;
    g.settings = nullptr;
    return false;
  }
  return true;
}

bool SdlBackend::MidiSynthOpen() { return G().synth != nullptr; }

void SdlBackend::MidiSynthMessage(uint32_t m) {
  fluid_synth_t* s = G().synth;
  if (!s) return;
  // Status is in the low byte, then the data bytes: 0x643C90 is note on, channel 0, key 60,
  // velocity 100.
  const int channel = m & 0x0F, d1 = (m >> 8) & 0x7F, d2 = (m >> 16) & 0x7F;
  switch (m & 0xF0) {
    case 0x80: fluid_synth_noteoff(s, channel, d1); break;
    case 0x90: fluid_synth_noteon(s, channel, d1, d2); break;  // velocity 0 is a note off
    case 0xA0: fluid_synth_key_pressure(s, channel, d1, d2); break;
    case 0xB0: fluid_synth_cc(s, channel, d1, d2); break;
    case 0xC0: fluid_synth_program_change(s, channel, d1); break;
    case 0xD0: fluid_synth_channel_pressure(s, channel, d1); break;
    // Low seven bits come first: d1 = 0, d2 = 64 gives 8192, the centre.
    case 0xE0: fluid_synth_pitch_bend(s, channel, d1 | d2 << 7); break;
    default: break;
  }
}

void SdlBackend::MidiSynthSilence() {
  // Channel -1 means all channels.
  if (G().synth) fluid_synth_all_notes_off(G().synth, -1);
}

void SdlBackend::MidiSynthGain(float left, float right) {
  G().gainLeft = left;
  G().gainRight = right;
}

void SdlBackend::RenderMidiSynth(float* out, uint32_t frames) {
  Synth& g = G();
  if (!g.synth || frames == 0) return;
  if (g.left.size() < frames) g.left.resize(frames), g.right.resize(frames);
  fluid_synth_write_float(g.synth, static_cast<int>(frames), g.left.data(), 0, 1, g.right.data(), 0, 1);
  for (uint32_t i = 0; i < frames; ++i) {
    // Added to interleaved samples, so out must already hold 2 * frames valid floats.
    out[2 * i] += g.left[i] * g.gainLeft;
    out[2 * i + 1] += g.right[i] * g.gainRight;
  }
}

}  // namespace platform::detail
