/*
 * Checks MIDI output: a stream fed with buffers of timed events, and a sequencer that plays a file
 * and tells a window how it ended. Most tests run on the headless backend, where Advance moves the
 * virtual clock and plays what is due, and the backend logs each message with its time. Record
 * collects the stream's notices in g_heard. A buffer must be prepared before it is queued, and a
 * stream opens paused, so nothing sounds until it is resumed. The last test renders one note
 * through the real backend instead.
 */
#include "platform/midi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/backend.h"
#include "platform/backend_interface.h"
#include "platform/cd_audio.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "tests/support/midi_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/required_tool.h"

namespace platform::headless {
// Defined in the namespace of MidiLogEntry so that argument-dependent lookup finds it when whole
// vectors of entries are compared.
bool operator==(const MidiLogEntry& a, const MidiLogEntry& b) {
  return a.ms == b.ms && a.device == b.device && a.event == b.event;
}
// Lets a failed comparison print readable entries. The event is in hex, so status and data bytes
// can be told apart, and the stream goes back to decimal for what follows.
void PrintTo(const MidiLogEntry& e, std::ostream* os) {
  *os << "{" << e.ms << " ms, device " << e.device << ", " << std::hex << e.event << std::dec << "}";
}
}  // namespace platform::headless

namespace {

using platform::MidiBuffer;
using platform::MidiNotice;
using platform::headless::MidiLogEntry;
namespace t = kt::test;

constexpr uint32_t kShort = platform::kMidiEventShort;
constexpr uint32_t kTempo = platform::kMidiEventTempo;
constexpr int32_t kStream = platform::kMidiStreamDevice;
constexpr int32_t kSequencer = platform::kMidiSequencerDevice;

struct Heard {
  MidiNotice notice;
  MidiBuffer* buffer;
  uint32_t event;
  uint32_t ms;
};
std::vector<Heard> g_heard;
// Atomic because Record may run on the device's thread while a test polls it. It is raised after
// the entry is stored, so a count above 0 means that the entry is there.
std::atomic<int> g_heardCount;

void Record(MidiNotice notice, MidiBuffer* buffer, uint32_t event, void*) {
  g_heard.push_back({notice, buffer, event, platform::TimeMs()});
  ++g_heardCount;
}

// A buffer of stream events (delta, word) with its own storage.
struct Events {
  // An event takes 12 bytes, lowest byte first: delta, a zero word, then the event word. The
  // default room of 1024 thus holds 85 events. The buffer points into bytes of the same object, so
  // an Events must stay in place and outlive its time in the queue; a copy would still point at
  // the first one's storage.
  explicit Events(std::vector<std::pair<uint32_t, uint32_t>> events, uint32_t room = 1024) : bytes(room) {
    uint32_t at = 0;
    for (auto [delta, word] : events) {
      for (uint32_t v : {delta, 0u, word})
        for (int i = 0; i < 4; ++i) bytes[at++] = static_cast<uint8_t>(v >> (8 * i));
    }
    buffer.data = bytes.data();
    buffer.size = room;
    buffer.used = at;
  }
  std::vector<uint8_t> bytes;
  MidiBuffer buffer;
};

// Packs a short message with the status lowest: note 60 at velocity 100 is 0x643C90, with kShort
// added on top.
uint32_t Msg(int status, int d1, int d2 = 0) { return kShort | status | d1 << 8 | d2 << 16; }

// The virtual clock moves; the loop's pump plays what is due.
void Advance(uint32_t ms) {
  // The clock has to move first, as PollMidi plays only what is due by the current time.
  platform::headless::AdvanceTime(ms);
  platform::detail::PollMidi();
}

class MidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heard.clear();
    g_heardCount = 0;
    start = platform::TimeMs();
  }
  void TearDown() override {
    // There is one stream for the whole process and a second open is refused, so one left open
    // would fail the next test.
    platform::CloseMidiStream();
    platform::CloseMidiSequencer();
  }
  // The log with times relative to the test's start.
  std::vector<MidiLogEntry> Log() {
    std::vector<MidiLogEntry> log = platform::headless::MidiLog();
    // The virtual clock does not start at 0; a test that measures from a later moment sets start
    // again.
    for (MidiLogEntry& e : log) e.ms -= start;
    return log;
  }
  void OpenStream(uint32_t division) {
    ASSERT_TRUE(platform::OpenMidiStream(Record, nullptr));
    ASSERT_TRUE(platform::SetMidiStreamDivision(division));
  }
  t::TempGameFolder folder;
  uint32_t start = 0;
};


// Division 100 at 500,000 us a quarter: 5 ms a tick; a tempo change takes effect at its event.
TEST_F(MidiTest, StreamEventsSoundAtTheirTicks) {
  OpenStream(100);
  // The first 20 ticks last 100 ms. From the tempo change on a tick is 2.5 ms, so the next 20 end
  // at 150. The second buffer carries on from there with the tempo kept, and its 40 ticks end at
  // 250.
  Events a({{0, Msg(0x90, 60, 100)}, {20, Msg(0x80, 60, 64)}, {0, kTempo | 250000}, {20, Msg(0x90, 62, 90)}});
  Events b({{40, Msg(0xB0, 7, 90) | platform::kMidiEventCallback}});
  ASSERT_TRUE(platform::PrepareMidiBuffer(&a.buffer));
  ASSERT_TRUE(platform::PrepareMidiBuffer(&b.buffer));
  ASSERT_TRUE(platform::QueueMidiBuffer(&a.buffer));
  ASSERT_TRUE(platform::QueueMidiBuffer(&b.buffer));
  Advance(50);
  EXPECT_TRUE(Log().empty());  // opened paused
  start = platform::TimeMs();
  ASSERT_TRUE(platform::ResumeMidiStream());
  Advance(120);
  // One large step plays several events, yet each is logged at the time it was due, not at the
  // time of the poll.
  Advance(1000);
  std::vector<MidiLogEntry> expected = {{0, kStream, Msg(0x90, 60, 100)},
                                        {100, kStream, Msg(0x80, 60, 64)},
                                        {100, kStream, kTempo | 250000},
                                        {150, kStream, Msg(0x90, 62, 90)},
                                        {250, kStream, Msg(0xB0, 7, 90)}};
  EXPECT_EQ(Log(), expected);
  ASSERT_EQ(g_heard.size(), 3u);
  EXPECT_EQ(g_heard[0].notice, MidiNotice::BufferDone);
  EXPECT_EQ(g_heard[0].buffer, &a.buffer);
  EXPECT_EQ(g_heard[1].notice, MidiNotice::EventPlayed);
  // The notice carries the callback flag as it was queued; the logged message is without it. The
  // notice for this event comes before the one that its buffer is done.
  EXPECT_EQ(g_heard[1].event, Msg(0xB0, 7, 90) | platform::kMidiEventCallback);
  EXPECT_EQ(g_heard[2].buffer, &b.buffer);
  EXPECT_FALSE(a.buffer.queued);
  EXPECT_FALSE(b.buffer.queued);
}

TEST_F(MidiTest, SmpteDivisionCountsFramesOfTheSecond) {
  // The high byte 0xE7 is -25 as a signed byte and the low byte 0x28 is 40, so 25 * 40 gives 1000
  // ticks a second, whatever the tempo.
  OpenStream(0xE728);  // -25 frames a second, 40 ticks a frame: 1 ms a tick
  Events a({{0, Msg(0x90, 60, 1)}, {333, Msg(0x80, 60, 0)}});
  ASSERT_TRUE(platform::PrepareMidiBuffer(&a.buffer));
  ASSERT_TRUE(platform::QueueMidiBuffer(&a.buffer));
  ASSERT_TRUE(platform::ResumeMidiStream());
  Advance(400);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[1].ms, 333u);
  EXPECT_FALSE(platform::SetMidiStreamDivision(0));
  EXPECT_FALSE(platform::SetMidiStreamDivision(0xE900));  // -23 frames a second
  EXPECT_FALSE(platform::SetMidiStreamDivision(0xE700));  // no ticks a frame
}

TEST_F(MidiTest, APauseHoldsTheStreamsClock) {
  OpenStream(100);
  Events a({{0, Msg(0x90, 60, 100)}, {20, Msg(0x80, 60, 64)}});
  ASSERT_TRUE(platform::PrepareMidiBuffer(&a.buffer));
  ASSERT_TRUE(platform::QueueMidiBuffer(&a.buffer));
  ASSERT_TRUE(platform::ResumeMidiStream());
  Advance(50);
  ASSERT_TRUE(platform::PauseMidiStream());
  Advance(200);
  EXPECT_EQ(Log().size(), 1u);
  ASSERT_TRUE(platform::ResumeMidiStream());
  Advance(100);
  ASSERT_EQ(Log().size(), 2u);
  // The second event is due after 100 ms of playing: 50 before the pause, 200 held, and 50 after
  // it, which makes 300 on the clock.
  EXPECT_EQ(Log()[1].ms, 300u);
}

// A halt returns the buffers in order and rewinds: the next buffer counts from the restart.
TEST_F(MidiTest, AHaltReturnsEveryBufferAndRewinds) {
  OpenStream(100);
  Events a({{0, Msg(0x90, 60, 100)}, {100, Msg(0x80, 60, 64)}});
  Events b({{100, Msg(0x90, 61, 100)}});
  for (Events* e : {&a, &b}) {
    ASSERT_TRUE(platform::PrepareMidiBuffer(&e->buffer));
    ASSERT_TRUE(platform::QueueMidiBuffer(&e->buffer));
  }
  EXPECT_FALSE(platform::QueueMidiBuffer(&a.buffer));  // queued already
  EXPECT_FALSE(platform::UnprepareMidiBuffer(&a.buffer));
  ASSERT_TRUE(platform::ResumeMidiStream());
  Advance(100);
  // Neither buffer has finished: the rest of the first is due at 500 ms. The halt still gives both
  // back, with a notice each, and only then can they be unprepared.
  ASSERT_TRUE(platform::HaltMidiStream());
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].buffer, &a.buffer);
  EXPECT_EQ(g_heard[1].buffer, &b.buffer);
  EXPECT_TRUE(platform::UnprepareMidiBuffer(&a.buffer));
  Advance(1000);
  // Still one entry: what was left in the returned buffers does not sound later.
  EXPECT_EQ(Log().size(), 1u);
  start = platform::TimeMs();
  platform::headless::ClearMidiLog();
  Events c({{10, Msg(0x90, 62, 100)}});
  ASSERT_TRUE(platform::PrepareMidiBuffer(&c.buffer));
  ASSERT_TRUE(platform::QueueMidiBuffer(&c.buffer));
  ASSERT_TRUE(platform::ResumeMidiStream());
  Advance(100);
  ASSERT_EQ(Log().size(), 1u);
  // 10 ticks of 5 ms, counted from the restart and not from where the halt came. The division set
  // before the halt still holds.
  EXPECT_EQ(Log()[0].ms, 50u);
}

TEST_F(MidiTest, BuffersTheDeviceRefuses) {
  Events a({{0, Msg(0x90, 60, 100)}});
  ASSERT_TRUE(platform::PrepareMidiBuffer(&a.buffer));
  EXPECT_FALSE(platform::QueueMidiBuffer(&a.buffer));  // no stream open
  OpenStream(96);
  EXPECT_FALSE(platform::OpenMidiStream(Record, nullptr));  // one stream
  Events odd({{0, Msg(0x90, 60, 100)}});
  // 13 is no whole number of events. Preparing does not look at this; queueing does.
  odd.buffer.used = 13;
  ASSERT_TRUE(platform::PrepareMidiBuffer(&odd.buffer));
  EXPECT_FALSE(platform::QueueMidiBuffer(&odd.buffer));
  Events unprepared({{0, Msg(0x90, 60, 100)}});
  EXPECT_FALSE(platform::QueueMidiBuffer(&unprepared.buffer));
  Events huge({}, platform::kMidiMaxBufferBytes + 1);
  EXPECT_FALSE(platform::PrepareMidiBuffer(&huge.buffer));
  EXPECT_FALSE(platform::SendMidiMessage(0x45));  // not a status byte
  // The lowest byte, B3, is the status, followed by the data bytes 07 and 7F. The refused messages
  // and buffers left nothing in the log.
  EXPECT_TRUE(platform::SendMidiMessage(0x7F07B3));
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].event, Msg(0xB3, 7, 0x7F));
}

TEST_F(MidiTest, InjectedFaults) {
  platform::headless::FailMidiOutput(true);
  EXPECT_FALSE(platform::MidiOutputPresent());
  EXPECT_FALSE(platform::OpenMidiStream(Record, nullptr));
  platform::headless::FailMidiOutput(false);
  EXPECT_TRUE(platform::MidiOutputPresent());
  platform::headless::FailNextMidiStreamOpen();
  EXPECT_FALSE(platform::OpenMidiStream(Record, nullptr));
  // The open fault was used up by the call before, so this one succeeds.
  OpenStream(96);
  platform::headless::KeepMidiBuffersOnHalt(true);
  // At 500 ticks the event is far from due, so the buffer is certainly still queued when the halt
  // comes.
  Events a({{500, Msg(0x90, 60, 100)}});
  ASSERT_TRUE(platform::PrepareMidiBuffer(&a.buffer));
  ASSERT_TRUE(platform::QueueMidiBuffer(&a.buffer));
  ASSERT_TRUE(platform::ResumeMidiStream());
  ASSERT_TRUE(platform::HaltMidiStream());
  EXPECT_TRUE(g_heard.empty());
  EXPECT_TRUE(a.buffer.queued);
  platform::CloseMidiStream();  // forgets it
  EXPECT_FALSE(a.buffer.queued);
  EXPECT_TRUE(g_heard.empty());
}

// The device's own thread (a real one here) hears the notices.
TEST_F(MidiTest, NoticesComeOnTheDevicesThread) {
  platform::headless::SetInlineEventThreads(false);
  OpenStream(100);
  Events a({{2, Msg(0x90, 60, 100)}});
  ASSERT_TRUE(platform::PrepareMidiBuffer(&a.buffer));
  ASSERT_TRUE(platform::QueueMidiBuffer(&a.buffer));
  ASSERT_TRUE(platform::ResumeMidiStream());
  Advance(20);
  // Waits in real time, up to about two seconds, since the thread does not run on the virtual
  // clock.
  for (int i = 0; i < 2000 && g_heardCount == 0; ++i) usleep(1000);
  // The stream is closed before g_heard is read, so the vector is not read while a notice may
  // still be on its way.
  platform::CloseMidiStream();
  platform::headless::SetInlineEventThreads(true);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].buffer, &a.buffer);
}

// Format 1: the tracks merged by tick, the first track first at equal ticks; running status;
// the end posted to the window once the last track's end has passed.
TEST_F(MidiTest, TheSequencerPlaysAFileAndTellsItsEnd) {
  std::vector<intptr_t> notices;
  // The window procedure is a plain function pointer, so the lambda cannot capture got; it reaches
  // it through this static pointer.
  static std::vector<std::pair<uint32_t, intptr_t>>* heard;
  std::vector<std::pair<uint32_t, intptr_t>> got;
  heard = &got;
  ASSERT_TRUE(platform::RegisterWindowClass("SEQ", [](void*, platform::EventKind m, uint32_t w, intptr_t l) -> intptr_t {
    if (m == platform::EventKind::CdNotify) heard->push_back({w, l});
    return 0;
  }));
  void* window = platform::CreateHiddenWindow("SEQ", nullptr);
  ASSERT_NE(window, nullptr);
  folder.Write("MIDI/song.mid",
               t::MidiFile(1, 100,
                           {{t::Tempo(0, 250000), t::EndOfTrack(0)},
                            {t::NoteOn(0, 0, 60, 100), t::Running(40, {60, 0}), t::Sysex(0, {1, 2, 0xF7}),
                             t::EndOfTrack(100)},
                            {t::Program(0, 1, 5), t::NoteOn(40, 1, 64, 80), t::EndOfTrack(0)}}));
  ASSERT_TRUE(platform::OpenMidiSequencer("MIDI\\SONG.MID"));
  ASSERT_TRUE(platform::PlayMidiSequencer(window));
  Advance(200);
  std::vector<MidiLogEntry> expected = {{0, kSequencer, kTempo | 250000},
                                        {0, kSequencer, Msg(0x90, 60, 100)},
                                        {0, kSequencer, Msg(0xC1, 5)},
                                        {100, kSequencer, Msg(0x90, 60, 0)},
                                        {100, kSequencer, Msg(0x91, 64, 80)}};
  EXPECT_EQ(Log(), expected);
  EXPECT_TRUE(platform::MidiSequencerPlaying());
  Advance(500);
  EXPECT_FALSE(platform::MidiSequencerPlaying());  // its end: tick 140, 350 ms
  platform::Event e;
  while (platform::PeekEvent(&e) && platform::GetEvent(&e)) platform::DispatchEvent(e);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (std::pair<uint32_t, intptr_t>(platform::kCdNotifySuccessful, kSequencer)));
  // Again from the start, stopped half way: the notice says so.
  platform::headless::ClearMidiLog();
  start = platform::TimeMs();
  ASSERT_TRUE(platform::RewindMidiSequencer());
  ASSERT_TRUE(platform::PlayMidiSequencer(window));
  Advance(50);
  ASSERT_TRUE(platform::StopMidiSequencer());
  while (platform::PeekEvent(&e) && platform::GetEvent(&e)) platform::DispatchEvent(e);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].first, platform::kCdNotifyAborted);
  // Only the three entries of tick 0 have sounded; tick 40 would have come at 100 ms, and the stop
  // adds none of its own.
  EXPECT_EQ(Log().size(), 3u);
  EXPECT_EQ(Log()[0].ms, 0u);
  platform::DestroyHiddenWindow(window);
}

TEST_F(MidiTest, TheSequencerRefusesWhatIsNotAMidiFile) {
  const std::vector<uint8_t> good = t::MidiFile(0, 96, {{t::NoteOn(0, 0, 60, 100), t::EndOfTrack(10)}});
  // Each case breaks one rule of the format. In the third, byte 21 is the lowest byte of the
  // track's length: 14 bytes of file header, 4 of chunk name and 4 of length come to 22. Adding 1
  // makes the track claim a byte the file does not have.
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"header under 6", t::MidiChunk("MThd", {0, 0, 0, 1, 0}) },
      {"track past the file", [&] { auto f = good; f[21] += 1; return f; }()},
      {"no running status", t::MidiFile(0, 96, {{t::Running(0, {60, 100})}})},
      {"varlen past the track", t::MidiFile(0, 96, {{t::NoteOn(0, 0, 60, 100), {0, {}}, }})},
      {"division 0", t::MidiFile(0, 0, {{t::EndOfTrack(0)}})},
      {"no tracks", t::MidiChunk("MThd", t::HeaderBody(0, 0, 96))},
  };
  // In a variable-length number the high bit means that another byte follows, and here the track
  // is over. The index depends on this case staying fifth in the list.
  cases[4].second.back() = 0x81;  // the last delta time's byte says more follows
  for (auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    folder.Write("bad.mid", bytes);
    EXPECT_FALSE(platform::OpenMidiSequencer("bad.mid"));
  }
  folder.Write("good.mid", good);
  // Shows that the intact file is accepted, so the cases above fail for their damage, and that a
  // refusal does not block a later open.
  EXPECT_TRUE(platform::OpenMidiSequencer("good.mid"));
  EXPECT_FALSE(platform::OpenMidiSequencer("missing.mid"));
}

TEST_F(MidiTest, TheSequencersVolumeIsLogged) {
  uint32_t v = 0;
  ASSERT_TRUE(platform::GetMidiVolume(&v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  ASSERT_TRUE(platform::SetMidiVolume(0x80008000u));
  // Only the set is logged, with its value unchanged; the read before it adds no entry.
  EXPECT_EQ(platform::headless::MidiVolumeLog(), std::vector<uint32_t>{0x80008000u});
}

// The real backend: FluidSynth under the sound font renders a note into the mixer's output.
TEST(RealMidiTest, ANoteSoundsInTheMixersOutput) {
  t::TempGameFolder folder;
  // Has to be set before the sound device is opened, so that SDL uses its dummy driver and needs
  // no sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::SelectBackend(platform::Backend::Sdl);
  if (!platform::OpenSoundDevice()) {
    // The backend is chosen for the whole process, so each way out of this test goes back to
    // Headless for the tests that follow.
    platform::SelectBackend(platform::Backend::Headless);
    KT_MISSING_TOOL("the SDL dummy audio driver");
  }
  if (!platform::MidiOutputPresent()) {
    platform::CloseSoundDevice();
    platform::SelectBackend(platform::Backend::Headless);
    KT_MISSING_TOOL("the sound font /usr/share/sounds/sf2/TimGM6mb.sf2 (or the one KT_SOUNDFONT names)");
  }
  ASSERT_TRUE(platform::OpenMidiStream(Record, nullptr));
  // The first two events have delta 0, so the note is due at once even though no division is set
  // here.
  Events a({{0, Msg(0xC0, 0)}, {0, Msg(0x90, 60, 120)}, {96, Msg(0x80, 60, 0)}});
  ASSERT_TRUE(platform::PrepareMidiBuffer(&a.buffer));
  ASSERT_TRUE(platform::QueueMidiBuffer(&a.buffer));
  ASSERT_TRUE(platform::ResumeMidiStream());
  // 8192 frames of two channels, zeroed, so any peak found later comes from the mixer.
  std::vector<float> out(2 * 8192, 0.0f);
  platform::detail::sound::Lock();
  platform::detail::sound::MixFrames(out.data(), 8192);
  platform::detail::sound::Unlock();
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  // A threshold rather than exact samples, as the sound depends on the sound font in use.
  EXPECT_GT(peak, 0.01f);
  platform::CloseMidiStream();
  platform::CloseSoundDevice();
  platform::SelectBackend(platform::Backend::Headless);
}

}  // namespace
