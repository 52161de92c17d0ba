// Standard MIDI Files: converted in memory into stream buffers, once and looping, and opened by
// the sequencer device.
#include <vector>

#include "engine/midi_file.h"
#include "engine/music_window.h"
#include "fuzz/fuzz_support.h"
#include "platform/midi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  std::vector<uint8_t> buffer(1024);
  platform::MidiBuffer header;
  header.data = buffer.data();
  header.size = static_cast<uint32_t>(buffer.size());
  for (int loop = 0; loop < 2; ++loop) {
    kt::MusicLooping = loop;
    if (kt::OpenMidiMemory(data, size) != 0) break;
    // A looping song never ends: a few buffers of it are enough.
    for (int i = 0; i < 64 && kt::ConvertMidiToBuffer(i == 0, &header) == 0; ++i) {
    }
    kt::CloseMidiFile();
  }
  kt::MusicLooping = 0;
  kt::fuzz::WriteGameFile("MIDI/f.mid", data, size);
  if (platform::OpenMidiSequencer("MIDI\\f.mid")) platform::CloseMidiSequencer();
  kt::fuzz::EndRun();
  return 0;
}
