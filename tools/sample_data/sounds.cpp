// The sounds: 8-bit mono effects in "WAV", 16-bit stereo music in "BGM", the disc's voice clips
// and the CD's audio track.
#include "tools/sample_data/sounds.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/wav_writer.h"

namespace kt::sample {

namespace {

Bytes Tone(double seconds, uint32_t rate, double hz, int channels, int bits) {
  const size_t frames = static_cast<size_t>(seconds * rate);
  Bytes data;
  for (size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    double fade = 1.0 - static_cast<double>(i) / frames;
    double v = 0.4 * fade * std::sin(2 * M_PI * hz * t) + 0.1 * std::sin(2 * M_PI * hz * 1.5 * t);
    for (int ch = 0; ch < channels; ++ch) {
      if (bits == 8) {
        data.push_back(static_cast<uint8_t>(128 + 127 * v));
      } else {
        auto s = static_cast<int16_t>(32767 * v * (ch ? 0.8 : 1.0));
        data.push_back(static_cast<uint8_t>(s & 0xFF));
        data.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
      }
    }
  }
  return kt::test::WavFile(static_cast<uint16_t>(channels), rate, static_cast<uint16_t>(bits), data);
}

// The effects the game names.
const char* const kEffects[] = {"001", "010b", "018", "019", "023", "024b", "030b", "041", "046", "047",
                                "058", "064", "065b", "066", "072-b", "082", "090", "093", "094", "096",
                                "097", "099", "102", "103", "104", "105", "108", "108b", "109b", "110",
                                "111", "112", "114b", "115", "116", "117", "118-b", "119", "120", "121",
                                "122", "123", "132", "168"};

// "147" when the choice changes, "148" when a box is clicked.
bool WriteChoiceSounds() {
  return WriteFile("WAV/147.wav", Tone(0.08, 11025, 880, 1, 8)) &&
         WriteFile("WAV/148.wav", Tone(0.15, 11025, 660, 1, 8));
}

// The menus' "149" for a cancel or a refusal and "028" for a refused facility or an empty save
// slot.
bool WriteInterfaceSounds() {
  return WriteFile("WAV/149.wav", Tone(0.12, 11025, 440, 1, 8)) &&
         WriteFile("WAV/028.wav", Tone(0.2, 11025, 220, 1, 8));
}

// The inn's "092" for a night's rest.
bool WriteInnSound() { return WriteFile("WAV/092.wav", Tone(0.6, 11025, 392, 1, 8)); }

bool WriteEffectsAndMusic() {
  bool ok = MakeFolder(g_root + "/WAV") && MakeFolder(g_root + "/BGM");
  int n = 0;
  for (const char* name : kEffects)
    ok = ok && WriteFile(std::string("WAV/") + name + ".wav", Tone(0.15, 11025, 330 + 40 * n++, 1, 8));
  // Pieces 1-3 play from one buffer; 4 and 5 are longer than the stream's four seconds.
  for (int piece = 1; piece <= 5; ++piece) {
    char name[32];
    std::snprintf(name, sizeof name, "BGM/BGM%02d.wav", piece);
    ok = ok && WriteFile(name, Tone(piece <= 3 ? 1.5 : 5.0, 22050, 220.0 * piece / 2 + 110, 2, 16));
  }
  return ok;
}

// The game disc's voice clips "cv\vo%s.wav" in the folder "disc", which the run command names in
// KT_CDROM.
bool WriteDisc() {
  bool ok = MakeFolder(g_root + "/disc") && MakeFolder(g_root + "/disc/cv");
  const char* const clips[] = {"001", "002", "003"};
  int n = 0;
  for (const char* clip : clips)
    ok = ok && WriteFile(std::string("disc/cv/vo") + clip + ".wav", Tone(0.5, 11025, 440 + 110 * n++, 1, 16));
  return ok;
}

// The CD's audio: track 2, which the opening plays, as "track02.wav" in the game folder (track 1,
// the data track, has no file). A few seconds, so the sample stays small.
bool WriteCdTrack() { return WriteFile("track02.wav", Tone(4.0, 22050, 262, 2, 16)); }

}  // namespace

bool WriteSounds() {
  bool ok = WriteEffectsAndMusic();
  ok = ok && WriteDisc();
  ok = ok && WriteChoiceSounds();
  ok = ok && WriteCdTrack();
  ok = ok && WriteInterfaceSounds();
  ok = ok && WriteInnSound();
  return ok;
}

}  // namespace kt::sample
