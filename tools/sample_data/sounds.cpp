// The sounds: 8-bit mono effects in "WAV", 16-bit stereo music in "BGM", the disc's voice clips,
// the CD's audio track and two Standard MIDI Files for the music window's MIDI modes.
#include "tools/sample_data/sounds.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/midi_writer.h"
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

// The effects the game names, "WAV\<name>.wav": a fading tone of a length (seconds) and a pitch
// (Hz) each; 0.15 s unless the effect's use asks for another length.
struct Effect {
  const char* name;
  double seconds, hz;
};
const Effect kEffects[] = {
    {"001", 0.15, 330}, {"010b", 0.15, 370}, {"018", 0.15, 410}, {"019", 0.15, 450}, {"023", 0.15, 490},
    {"024b", 0.15, 530}, {"030b", 0.15, 570}, {"041", 0.15, 610}, {"046", 0.15, 650}, {"047", 0.15, 690},
    {"058", 0.15, 730}, {"064", 0.15, 770}, {"065b", 0.15, 810}, {"066", 0.15, 850}, {"072-b", 0.15, 890},
    {"082", 0.15, 930}, {"090", 0.15, 970}, {"093", 0.15, 1010}, {"094", 0.15, 1050}, {"096", 0.15, 1090},
    {"097", 0.15, 1130}, {"099", 0.15, 1170}, {"102", 0.15, 1210}, {"103", 0.15, 1250}, {"104", 0.15, 1290},
    {"105", 0.15, 1330}, {"108", 0.15, 1370}, {"108b", 0.15, 1410}, {"109b", 0.15, 1450}, {"110", 0.15, 1490},
    {"112", 0.15, 1570}, {"114b", 0.15, 1610}, {"115", 0.15, 1650}, {"116", 0.15, 1690},
    {"117", 0.15, 1730}, {"118-b", 0.15, 1770}, {"119", 0.15, 1810}, {"120", 0.15, 1850}, {"121", 0.15, 1890},
    {"122", 0.15, 1930}, {"123", 0.15, 1970}, {"132", 0.15, 2010}, {"168", 0.15, 2050},
    {"147", 0.08, 880},  // the choice changes
    {"148", 0.15, 660},  // a box is clicked
    {"149", 0.12, 440},  // a cancel or a refusal in the menus
    {"028", 0.2, 220},   // a refused facility or an empty save slot
    {"092", 0.6, 392},   // the inn's night's rest
    {"138", 0.5, 523},   // the coins drop in; the slot machine's reels wait for its end
    {"140", 0.3, 587},   // the reels start
    {"141", 0.1, 784},   // a reel stops
    // The bolts: the ice bolt's ring goes on after its burst, and its end ends the spell.
    {"111", 1.2, 1530},
    // The monster techniques (ticks of about 33 ms): the ice breath sounds again every 15 ticks;
    // the charge winds up for 32 ticks before its loop; the beam hums while it stands.
    {"038", 0.3, 196}, {"060", 0.4, 247}, {"075", 0.25, 294}, {"081", 0.25, 349},
    {"084", 0.6, 131},   // the bomb's blast
    {"085", 0.4, 165}, {"095", 0.3, 311}, {"113", 0.5, 1568}, {"125", 0.4, 175},
    {"160a", 1.0, 233},  // the charge's wind-up
    {"160b", 0.5, 277},  // the charge's run, looping
    {"200a", 0.4, 740},  // the column's sweep
    {"200b", 0.8, 831},  // the beam
    {"mgc8100", 0.5, 659},
    // The party techniques: the dimmed strikes, the healing rain, the whirls, the impacts' loop and
    // the ring of beams.
    {"161", 0.3, 2090}, {"163", 0.8, 2130}, {"164", 0.4, 2170}, {"165", 0.5, 2210}, {"167", 0.6, 2250},
};

// The special techniques: the launch, the gathering light's peak, the second burst sound, and the
// members' voice clips "abl0<character><clip>".
const Effect kSpecialTechSounds[] = {{"162", 0.3, 2290}, {"166", 0.5, 2330}, {"083", 0.2, 2370},
                                     {"abl0000", 0.6, 300}, {"abl0001", 0.6, 320}, {"abl0002", 0.6, 340},
                                     {"abl0003", 0.6, 360}, {"abl0200", 0.6, 500}, {"abl0201", 0.6, 515},
                                     {"abl0202", 0.6, 530}, {"abl0203", 0.6, 545}, {"abl0204", 0.6, 552},
                                     {"abl0205", 0.6, 560}};

bool WriteEffectsAndMusic() {
  bool ok = MakeFolder(g_root + "/WAV") && MakeFolder(g_root + "/BGM");
  for (const Effect& e : kEffects)
    ok = ok && WriteFile(std::string("WAV/") + e.name + ".wav", Tone(e.seconds, 11025, e.hz, 1, 8));
  for (const Effect& e : kSpecialTechSounds)
    ok = ok && WriteFile(std::string("WAV/") + e.name + ".wav", Tone(e.seconds, 11025, e.hz, 1, 8));
  // Pieces 1-3 play from one buffer; 4 (the ending's) and 5 are longer than the stream's four seconds.
  for (int piece = 1; piece <= 5; ++piece) {
    char name[32];
    std::snprintf(name, sizeof name, "BGM/BGM%02d.wav", piece);
    ok = ok && WriteFile(name, Tone(piece <= 3 ? 1.5 : 5.0, 22050, 220.0 * piece / 2 + 110, 2, 16));
  }
  // The slot machine's bonus game: a short loop.
  ok = ok && WriteFile("BGM/BGM18.wav", Tone(1.5, 22050, 440, 2, 16));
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

// "MIDI\m01.mid" (format 0) and "MIDI\m02.mid" (format 1, a tempo track and two voices): a tune
// in running status with a tempo change half way, ending on a rest of a quarter note before the
// end of its track, where a looping play starts again.
bool WriteMidiFiles() {
  using namespace kt::test;
  const int tune[] = {60, 64, 67, 72, 67, 64, 60, 55};
  // Eight notes of 90 ticks with rests of 6; the tempo change (format 0) after the fourth.
  auto melody = [&](bool withTempo) {
    MidiTrack t = {Program(0, 0, 73), Controller(0, 0, 7, 100)};
    for (int i = 0; i < 8; ++i) {
      const uint8_t key = static_cast<uint8_t>(tune[i]);
      const bool afterTempo = withTempo && i == 4;
      t.push_back(i == 0 || afterTempo ? NoteOn(i == 0 ? 0 : 6, 0, key, 96) : Running(6, {key, 96}));
      t.push_back(Running(90, {key, 0}));  // a note on at velocity 0 ends it
      if (withTempo && i == 3) t.push_back(Tempo(0, 400000));
    }
    t.push_back(EndOfTrack(96));
    return t;
  };
  MidiTrack single = melody(true);
  single.insert(single.begin(), Tempo(0, 600000));
  const MidiTrack tempo = {Tempo(0, 600000), Meta(0, 0x03, {'m', '0', '2'}), Tempo(378, 400000), EndOfTrack(480)};
  const MidiTrack bass = {Program(0, 1, 32), NoteOn(0, 1, 36, 100), NoteOff(378, 1, 36), NoteOn(6, 1, 43, 100),
                          NoteOff(378, 1, 43), EndOfTrack(96)};
  return MakeFolder(g_root + "/MIDI") && WriteFile("MIDI/m01.mid", MidiFile(0, 96, {single})) &&
         WriteFile("MIDI/m02.mid", MidiFile(1, 96, {tempo, melody(false), bass}));
}

}  // namespace

bool WriteSounds() {
  bool ok = WriteEffectsAndMusic();
  ok = ok && WriteDisc();
  ok = ok && WriteCdTrack();
  ok = ok && WriteMidiFiles();
  return ok;
}

}  // namespace kt::sample
