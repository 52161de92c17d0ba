/*
 * Plays one piece of music at a time through a hidden window whose procedure depends on the mode:
 * 0 for CD tracks, 1 for the MIDI sequencer, 2 for a MIDI stream fed from two buffers. Play, stop
 * and pause calls become messages to that window, and its procedure drives the device and updates
 * the shared globals. CD and sequencer commands go through SendMciCommand. In mode 2
 * MidiStreamCallback refills returned buffers and shares its state with the window's code under
 * MidiPlayerMutex. CreateMusicWindow has to come first, since the play calls do nothing without a
 * window.
 */
#include "engine/music_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/midi_file.h"
#include "engine/utils.h"
#include "platform/cd_audio.h"
#include "platform/clock.h"
#include "platform/midi.h"

namespace kt {

using platform::EventKind;
using platform::UserMessage;

void* MusicWindow = nullptr;
int MusicMode = 0;
int MusicDeviceOpen = 0;
int MusicPlaying = 0;
int MusicLooping = 0;
int MusicPaused = 0;
int MusicFadeStep = 0;
int MusicVolume = 0;
// Stays -1 until the first play of mode 0 or 1 reads it; FadeMusic takes a negative value as
// nothing to fade.
int MusicMaxVolume = -1;
int MusicVolumeRead = 0;
// In thousandths: 1000 leaves the song's own channel volumes unchanged. Used by the stream mode
// only.
int MidiMasterVolume = 1000;
int MusicDevice = 0;
uint8_t CdTrackLengths[kMaxCdTrackCount][3];
int CdTrackCount = 0;
int CdCurrentTrack = 0;
uint32_t MusicStartTime = 0;
int MusicNo = 0;
char MusicNames[kMusicNameCount][kMusicNameSize];
char MusicFileName[kMusicNameSize];
// StartMidiStream sets Playing. The end of the song leads to Ending and StopMidiStream to
// Stopping; from either one the second returned buffer leads to Stopped.
MidiPlayerState MidiStreamState = MidiPlayerState::Stopped;
// Counts from the moment Ending or Stopping is entered; 2 means the stream holds neither buffer
// any more.
int MidiBuffersReturned = 0;
platform::MidiBuffer MidiStreamBuffers[2];
int MidiChannelVolumes[16];
platform::SyncEvent* BufferReturnEvent = nullptr;

namespace {

// Guards the stream state, the count of returned buffers, the channel volumes and the conversion
// of the open MIDI file. It is not recursive, so code holding it must not call SendChannelVolume,
// which locks it too.
std::mutex MidiPlayerMutex;

const char kMusicClass[] = "MUSIC";
constexpr int kCdOpenTries = 10;

// The auxiliary volume of the mode's device: the CD's, or the sequencer's.
bool GetDeviceVolume(uint32_t* v) { return MusicMode == 1 ? platform::GetMidiVolume(v) : platform::GetCdVolume(v); }
void SetDeviceVolume(uint32_t v) { MusicMode == 1 ? platform::SetMidiVolume(v) : platform::SetCdVolume(v); }

// The volume for both sides. Until the device's own volume is read, a full volume is written
// only to undo a fade: a volume that was never read is never put back.
void SetMusicVolume(int volume) {
  // Example: the volume could not be read, so the full volume is assumed to be 0xFFFF. Setting
  // 0xFFFF while already there writes nothing, but after a fade to 0 it is written.
  bool unchangedGuess = !MusicVolumeRead && volume == MusicMaxVolume && MusicVolume == MusicMaxVolume;
  MusicVolume = volume;
  if (unchangedGuess) return;
  // One side per 16 bits: 0x8000 becomes 0x80008000.
  uint32_t v = static_cast<uint32_t>(volume) & 0xFFFF;
  SetDeviceVolume(v | v << 16);
}

// The first play reads the full volume; one that cannot be read counts as full.
void ReadMaxVolume() {
  uint32_t v = 0;
  if (GetDeviceVolume(&v)) {
    // The low half stands for both sides, so a device set to different levels left and right gets
    // equal ones at the next write.
    MusicMaxVolume = static_cast<int>(v & 0xFFFF);
    MusicVolumeRead = 1;
  } else {
    MusicMaxVolume = 0xFFFF;
    MusicVolumeRead = 0;
  }
  MusicVolume = MusicMaxVolume;
}

void FadeTick(void* window) {
  // The inner max keeps the upper bound from falling below 0 while the full volume is still -1, as
  // clamp needs ordered bounds. The clamp also makes the last step land exactly on an end, which
  // the test below relies on to stop the timer.
  SetMusicVolume(std::clamp(MusicVolume + MusicFadeStep, 0, std::max(MusicMaxVolume, 0)));
  if (MusicVolume == 0 || MusicVolume == MusicMaxVolume) {
    MusicFadeStep = 0;
    platform::KillWindowTimer(window, kMusicFadeTimer);
  }
}

uint32_t Answer(bool done) { return done ? 0 : kMciErrorRefused; }

uint32_t CdCommand(MciCommand command, uint32_t flags, MciParameters* p) {
  switch (command) {
    case MciCommand::Open:
      return Answer(platform::OpenCdDevice());
    case MciCommand::Close:
      if (!platform::CdDeviceOpen()) return kMciErrorRefused;
      platform::CloseCdDevice();
      return 0;
    case MciCommand::Play:
      // The window is handed over only with kMciNotify; without the flag the device is given no
      // window to notify.
      return Answer(platform::PlayCdTrack(p->track, flags & kMciNotify ? p->window : nullptr));
    case MciCommand::Stop:
      return Answer(platform::StopCdTrack());
    case MciCommand::Status:
      // The length flag is tested first, so it wins if both status flags are set.
      if (flags & kMciStatusLength) return Answer(platform::CdTrackLength(p->track, &p->length));
      if (!(flags & kMciStatusTracks)) return kMciErrorUnsupported;
      if (!platform::CdDeviceOpen()) return kMciErrorRefused;
      p->value = static_cast<uint32_t>(platform::CdTrackCount());
      return 0;
    case MciCommand::Seek:
      break;
  }
  return kMciErrorUnsupported;
}

uint32_t SequencerCommand(MciCommand command, uint32_t flags, MciParameters* p) {
  switch (command) {
    case MciCommand::Open:
      return Answer(p->file && platform::OpenMidiSequencer(p->file));
    case MciCommand::Close:
      if (!platform::MidiSequencerIsOpen()) return kMciErrorRefused;
      platform::CloseMidiSequencer();
      return 0;
    case MciCommand::Play:
      return Answer(platform::PlayMidiSequencer(flags & kMciNotify ? p->window : nullptr));
    case MciCommand::Stop:
      return Answer(platform::StopMidiSequencer());
    case MciCommand::Seek:
      return Answer(platform::RewindMidiSequencer());
    case MciCommand::Status:
      break;
  }
  return kMciErrorUnsupported;
}

uint32_t CdSend(MciCommand command, uint32_t flags = 0, MciParameters* p = nullptr) {
  return SendMciCommand(kCdAudioDevice, command, flags, p);
}

uint32_t SequencerSend(MciCommand command, uint32_t flags = 0, MciParameters* p = nullptr) {
  return SendMciCommand(platform::kMidiSequencerDevice, command, flags, p);
}

// The CD device is held open only while a track plays: opened here, closed by StopCdAudio. Tracks
// count from 1.
void PlayCd(void* window, int track, int loop) {
  if (!MusicDeviceOpen || track < 1 || track > CdTrackCount) return;
  MusicLooping = loop;
  StopCdAudio();
  // Still set here means that the stop was refused, so the old track keeps the device and the new
  // one is given up.
  if (MusicPlaying) return;
  if (CdSend(MciCommand::Open) != 0) return;
  MciParameters play;
  play.window = window;
  play.track = track;
  // Only a looping track asks for the end notice, which CdAudioWindowProc answers by playing it
  // again.
  if (CdSend(MciCommand::Play, loop ? kMciNotify : 0, &play) != 0) {
    CdSend(MciCommand::Close);
    return;
  }
  MusicDevice = 1;
  CdCurrentTrack = track;
  if (MusicMaxVolume == -1) ReadMaxVolume();
  MusicStartTime = platform::TimeMs();
  MusicPlaying = 1;
}

}  // namespace

uint32_t SendMciCommand(int device, MciCommand command, uint32_t flags, MciParameters* parameters) {
  // The command handlers read their parameters without a null test, so a default block stands in
  // when the caller gives none.
  MciParameters none;
  if (!parameters) parameters = &none;
  uint32_t error = kMciErrorUnsupported;
  if (device == kCdAudioDevice) error = CdCommand(command, flags, parameters);
  else if (device == platform::kMidiSequencerDevice) error = SequencerCommand(command, flags, parameters);
  if (error != 0) {
    char text[128];
    GetMciErrorText(error, text, sizeof text);
  }
  return error;
}

int GetMciErrorText(uint32_t error, char* text, int size) {
  const char* said = error == kMciErrorRefused       ? "The device refused the command."
                     : error == kMciErrorUnsupported ? "The device has no such command."
                                                     : "";
  // The text is cut to fit and terminated. An error with no text, including 0, stores an empty
  // string and returns 0.
  if (text && size > 0) std::snprintf(text, static_cast<size_t>(size), "%s", said);
  return *said ? 1 : 0;
}

int OpenCdAudio() {
  if (CdSend(MciCommand::Open) != 0) return 0;
  MciParameters status;
  if (CdSend(MciCommand::Status, kMciStatusTracks, &status) != 0) {
    CdSend(MciCommand::Close);
    return 0;
  }
  // Bounded by the rows of CdTrackLengths, which the loop fills.
  const int count = static_cast<int>(std::min<uint32_t>(status.value, kMaxCdTrackCount));
  int read = 0;
  for (int t = 1; t <= count; ++t) {
    status.track = t;
    // Reading stops at the first failure so that the table has no holes: if track 5 of 9 fails,
    // CdTrackCount becomes 4 and PlayCd refuses tracks from 5 on.
    if (CdSend(MciCommand::Status, kMciStatusLength, &status) != 0) break;
    CdTrackLengths[t - 1][0] = status.length.minutes;
    CdTrackLengths[t - 1][1] = status.length.seconds;
    CdTrackLengths[t - 1][2] = status.length.frames;
    ++read;
  }
  CdTrackCount = read;
  // Opened just to read the table of tracks; PlayCd opens the device again for itself.
  CdSend(MciCommand::Close);
  return 1;
}

// On a refused stop or close it returns 0 and leaves MusicPlaying set, which is how PlayCd notices
// the failure.
int StopCdAudio() {
  if (!MusicPlaying) return 1;
  if (CdSend(MciCommand::Stop) != 0) return 0;
  // Undoes a fade while the device is still open, so that the next track does not start silent.
  SetMusicVolume(MusicMaxVolume);
  if (CdSend(MciCommand::Close) != 0) return 0;
  MusicDevice = 0;
  MusicPlaying = 0;
  return 1;
}

intptr_t CdAudioWindowProc(void* window, EventKind message, uint32_t wParam, intptr_t lParam) {
  switch (message) {
    case EventKind::Create:
      // Ten tries in a row without a pause. If all fail the window still exists, but
      // MusicDeviceOpen stays 0 and play messages are ignored.
      for (int i = 0; i < kCdOpenTries; ++i) {
        if (OpenCdAudio()) {
          MusicDeviceOpen = 1;
          MusicPlaying = 0;
          break;
        }
      }
      return 0;
    case EventKind::CdNotify:
      // MusicPlaying is tested as well because a notice may arrive after the music was stopped; it
      // must not start the track again.
      if (wParam == platform::kCdNotifySuccessful && MusicLooping && MusicPlaying) {
        MciParameters play;
        play.window = window;
        play.track = CdCurrentTrack;
        if (CdSend(MciCommand::Play, kMciNotify, &play) == 0) MusicStartTime = platform::TimeMs();
      }
      return 0;
    case EventKind::Timer:
      if (wParam == kMusicFadeTimer) FadeTick(window);
      return 0;
    case EventKind::Destroy:
      if (MusicDeviceOpen) StopCdAudio();
      return 0;
    default:
      break;
  }
  if (message == UserMessage(kMusicPlayMessage)) {
    // The track travels in lParam and the loop flag in wParam; modes 1 and 2 carry a file name
    // pointer in lParam instead.
    PlayCd(window, static_cast<int>(lParam), static_cast<int>(wParam));
  } else if (message == UserMessage(kMusicStopMessage)) {
    if (MusicDeviceOpen) StopCdAudio();
  }
  return 0;
}

namespace {

// Modes 1 and 2: the file name of a play.
bool TakeFileName(intptr_t lParam) {
  const char* file = reinterpret_cast<const char*>(lParam);
  // A name of exactly kMusicNameSize characters is refused too, as it would leave no room for the
  // terminator. The name is copied, so the caller's string need not outlive the message.
  if (!file || std::strlen(file) >= kMusicNameSize) return false;
  std::strcpy(MusicFileName, file);
  return true;
}

// The answers are ignored, so it can be called when no file is open; the commands are then merely
// refused. Unlike StopCdAudio it does not restore the volume.
void StopSequencer() {
  SequencerSend(MciCommand::Stop);
  SequencerSend(MciCommand::Close);
  MusicPlaying = 0;
}

// Returns 0 or the error of the step that failed. The notice is requested even without looping,
// because the window also needs it to close the file at the end.
uint32_t PlaySequencerFromStart(void* window) {
  if (const uint32_t error = SequencerSend(MciCommand::Seek)) return error;
  MciParameters play;
  play.window = window;
  return SequencerSend(MciCommand::Play, kMciNotify, &play);
}

void PlaySequencer(void* window, intptr_t file, int loop) {
  if (!MusicDeviceOpen) return;
  // The old song stops before the new name is checked, so a bad name leaves silence, not the old
  // song.
  StopSequencer();
  MusicLooping = loop;
  if (!TakeFileName(file)) return;
  MciParameters open;
  open.file = MusicFileName;
  if (SequencerSend(MciCommand::Open, 0, &open) != 0) return;
  if (PlaySequencerFromStart(window) != 0) {
    // Closed here because MusicPlaying was not set and the opened file would otherwise stay with
    // the device.
    SequencerSend(MciCommand::Close);
    return;
  }
  if (MusicMaxVolume == -1) ReadMaxVolume();
  MusicStartTime = platform::TimeMs();
  MusicPlaying = 1;
}

// Controller 7 of a channel: the file's volume scaled by the master volume.
void SendChannelVolume(uint32_t channel) {
  if (channel > 15) return;
  int volume;
  {
    std::lock_guard lock(MidiPlayerMutex);
    // With channel 2 at 100 and the master at 500 the volume is 50 and the message is 0x3207B2:
    // status, controller and value from the low byte up. Values of at most 127 and a master of at
    // most 1000 keep the result within 7 bits. The lock covers only the read, not the sending.
    volume = MidiChannelVolumes[channel] * MidiMasterVolume / 1000;
  }
  platform::SendMidiMessage(0xB0 | channel | 7 << 8 | static_cast<uint32_t>(volume) << 16);
}

void SendChannelVolumes() {
  for (uint32_t c = 0; c < 16; ++c) SendChannelVolume(c);
}

void FreeStreamBuffers() {
  for (platform::MidiBuffer& b : MidiStreamBuffers) {
    // Each buffer is unprepared while its memory still exists, then freed and reset so that no
    // stale pointer remains.
    platform::UnprepareMidiBuffer(&b);
    delete[] b.data;
    b = platform::MidiBuffer();
  }
}

// The buffers' return, waited for on the game's clock (the headless one is virtual).
bool WaitForBufferReturn(uint32_t ms) {
  const uint32_t start = platform::TimeMs();
  for (;;) {
    // Polls with no wait of its own, so time passes only through SleepMs. The unsigned difference
    // below also holds when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (platform::WaitSyncEvents(&BufferReturnEvent, 1, 0) == 0) return true;
    if (platform::TimeMs() - start >= ms) return false;
    platform::SleepMs(1);
  }
}

void PlayStream(intptr_t file, int loop) {
  if (!MusicDeviceOpen) return;
  if (MusicPlaying) StopMidiStream();
  MusicLooping = loop;
  // The name must be stored first, because StartMidiStream opens MusicFileName. The stream is
  // resumed only after both buffers are queued.
  if (!TakeFileName(file) || StartMidiStream() != 0) return;
  platform::ResumeMidiStream();
  MusicStartTime = platform::TimeMs();
  MusicPlaying = 1;
  MusicPaused = 0;
}

void PostToMusicWindow(uint32_t message, uint32_t wParam) {
  platform::PostWindowEvent(MusicWindow, UserMessage(message), wParam, 0);
}

}  // namespace

intptr_t SequencerWindowProc(void* window, EventKind message, uint32_t wParam, intptr_t lParam) {
  switch (message) {
    case EventKind::Create:
      if (!platform::MidiOutputPresent()) return -1;
      MusicDeviceOpen = 1;
      return 0;
    case EventKind::CdNotify:
      // The file's end: from the start again when looping, else stopped.
      if (wParam != platform::kCdNotifySuccessful || lParam != platform::kMidiSequencerDevice) return 0;
      if (!MusicLooping) {
        SequencerSend(MciCommand::Seek);
        StopSequencer();
      } else if (PlaySequencerFromStart(window) == 0) {
        MusicStartTime = platform::TimeMs();
      }
      return 0;
    case EventKind::Timer:
      if (wParam == kMusicFadeTimer) FadeTick(window);
      return 0;
    case EventKind::Destroy:
      StopSequencer();
      // StopSequencer leaves the volume as a fade left it, so it is put back here; the test skips
      // it when no play ever read a volume.
      if (MusicMaxVolume >= 0) SetMusicVolume(MusicMaxVolume);
      return 0;
    default:
      break;
  }
  if (message == UserMessage(kMusicPlayMessage)) {
    PlaySequencer(window, lParam, static_cast<int>(wParam));
  } else if (message == UserMessage(kMusicStopMessage)) {
    StopSequencer();
  }
  return 0;
}

intptr_t MidiStreamWindowProc(void* window, EventKind message, uint32_t wParam, intptr_t lParam) {
  switch (message) {
    case EventKind::Create:
      if (platform::OpenMidiStream(MidiStreamCallback, nullptr)) {
        BufferReturnEvent = platform::CreateSyncEvent();
        MusicDeviceOpen = 1;
      }
      return 0;
    case EventKind::Timer:
      if (wParam != kMusicFadeTimer) return 0;
      // Steps of 50 cross the whole range of 1000 in 20 ticks. MidiChannelVolumes is left alone,
      // so a fade up returns to the song's own balance.
      MidiMasterVolume = std::clamp(MidiMasterVolume + MusicFadeStep, 0, 1000);
      SendChannelVolumes();
      if (MidiMasterVolume == 0 || MidiMasterVolume == 1000) {
        MusicFadeStep = 0;
        platform::KillWindowTimer(window, kMusicFadeTimer);
      }
      return 0;
    case EventKind::Destroy:
      // The callback signals BufferReturnEvent, so the song is stopped and the stream closed
      // before the event goes.
      if (MusicPlaying) StopMidiStream();
      platform::CloseMidiStream();
      platform::CloseSyncEvent(BufferReturnEvent);
      BufferReturnEvent = nullptr;
      return 0;
    default:
      break;
  }
  if (message == UserMessage(kMusicPlayMessage)) {
    PlayStream(lParam, static_cast<int>(wParam));
  } else if (message == UserMessage(kMusicStopMessage)) {
    if (MusicPlaying) StopMidiStream();
  } else if (message == UserMessage(kMusicPauseMessage)) {
    const int pause = wParam ? 1 : 0;
    // A repeated pause or resume is dropped, so the stream gets one call per change.
    if (MusicPlaying && pause != MusicPaused) {
      pause ? platform::PauseMidiStream() : platform::ResumeMidiStream();
      MusicPaused = pause;
    }
  } else if (message == UserMessage(kMusicChannelVolumeMessage)) {
    SendChannelVolume(wParam);
  }
  return 0;
}

int StartMidiStream() {
  // StopMidiStream closes the stream, so each play after a stop opens it again here.
  if (!platform::MidiStreamIsOpen() && !platform::OpenMidiStream(MidiStreamCallback, nullptr)) return 1;
  if (OpenMidiFile(MusicFileName) != 0) return 1;
  if (!platform::SetMidiStreamDivision(MidiFile.division)) {
    ErrorPrint("MIDI file %s: a division the stream cannot play\n", MusicFileName);
    CloseMidiFile();
    return 1;
  }
  // Held until the return, so that a callback on another thread cannot convert or count before
  // both buffers are filled and queued. The callback takes the same lock, so QueueMidiBuffer must
  // not run it on this thread.
  std::lock_guard lock(MidiPlayerMutex);
  // The level each channel has until the song's own controller 7 events are played.
  for (int& v : MidiChannelVolumes) v = 100;
  MidiStreamState = MidiPlayerState::Playing;
  MidiBuffersReturned = 0;
  for (int i = 0; i < 2; ++i) {
    platform::MidiBuffer& b = MidiStreamBuffers[i];
    b.data = new uint8_t[kMidiStreamBufferBytes];
    b.size = kMidiStreamBufferBytes;
    b.used = 0;
    // A song that ends in the first buffer leaves the second one empty; both come back.
    if (MidiStreamState == MidiPlayerState::Playing && ConvertMidiToBuffer(i == 0, &b) < 0)
      MidiStreamState = MidiPlayerState::Ending;
    platform::PrepareMidiBuffer(&b);
  }
  for (platform::MidiBuffer& b : MidiStreamBuffers) platform::QueueMidiBuffer(&b);
  return 0;
}

void StopMidiStream() {
  MusicPlaying = MusicPaused = 0;
  {
    std::lock_guard lock(MidiPlayerMutex);
    // A song already ending keeps its count: one buffer may be back, and starting again from 0
    // would wait for a return that never comes. For a song already stopped there is nothing left
    // to count.
    if (MidiStreamState != MidiPlayerState::Stopped && MidiStreamState != MidiPlayerState::Ending) {
      MidiStreamState = MidiPlayerState::Stopping;
      MidiBuffersReturned = 0;
    }
  }
  // Called without the lock, because the callback needs it to count the buffers that come back.
  platform::HaltMidiStream();
  WaitForBufferReturn(kMidiStopWaitMs);  // a time-out counts as stopped
  // The stream goes before its buffers: one it still holds is forgotten, not written later.
  platform::CloseMidiStream();
  std::lock_guard lock(MidiPlayerMutex);
  MidiStreamState = MidiPlayerState::Stopped;
  // The file and the buffers are released only now, when the closed stream can no longer ask for
  // more events.
  CloseMidiFile();
  FreeStreamBuffers();
}

void MidiStreamCallback(platform::MidiNotice notice, platform::MidiBuffer* buffer, uint32_t event, void*) {
  if (notice == platform::MidiNotice::EventPlayed) {
    // Only controller 7, the channel volume, matters here. Event 0x5007B3 sets channel 3 to 80;
    // with the master at 500 the window then sends 40.
    if ((event & 0xF0) != 0xB0 || ((event >> 8) & 0x7F) != 7) return;
    const uint32_t channel = event & 0x0F;
    {
      std::lock_guard lock(MidiPlayerMutex);
      MidiChannelVolumes[channel] = (event >> 16) & 0x7F;
    }
    // Posted to the window instead of sent from here, and after the lock is released, because
    // SendChannelVolume takes it again.
    PostToMusicWindow(kMusicChannelVolumeMessage, channel);
    return;
  }
  std::unique_lock lock(MidiPlayerMutex);
  ++MidiBuffersReturned;
  switch (MidiStreamState) {
    case MidiPlayerState::Stopping:
    case MidiPlayerState::Ending:
      // The first buffer back only raises the count; StopMidiStream may free them both, so it is
      // signalled at the second.
      if (MidiBuffersReturned >= 2) {
        const bool ending = MidiStreamState == MidiPlayerState::Ending;
        MidiStreamState = MidiPlayerState::Stopped;
        platform::SetSyncEvent(BufferReturnEvent);
        lock.unlock();
        if (ending) PostToMusicWindow(kMusicStopMessage, 0);  // a song that does not loop stops itself
      }
      break;
    case MidiPlayerState::Playing:
      // The buffers alternate; the last one goes out with the song's end, and the ending
      // counts both back.
      if (ConvertMidiToBuffer(0, buffer) < 0) {
        // The count restarts because this buffer is queued once more and the other is still out,
        // which makes two returns to wait for.
        MidiStreamState = MidiPlayerState::Ending;
        MidiBuffersReturned = 0;
      }
      platform::QueueMidiBuffer(buffer);
      break;
    case MidiPlayerState::Stopped:
      break;
  }
}

int CreateMusicWindow(void* owner, int mode) {
  MusicMode = mode;
  platform::WindowProcedure procedure = mode == 0   ? CdAudioWindowProc
                                        : mode == 1 ? SequencerWindowProc
                                        : mode == 2 ? MidiStreamWindowProc
                                                    : nullptr;
  if (!procedure) return 0;
  if (MusicWindow) platform::DestroyHiddenWindow(MusicWindow);
  MusicWindow = nullptr;
  // The class is made again for this mode's procedure; the new window's creation decides
  // whether its device is usable.
  platform::UnregisterWindowClass(kMusicClass);
  platform::RegisterWindowClass(kMusicClass, procedure);
  // Cleared before the window is created, because the Create handler sets MusicDeviceOpen;
  // clearing it afterwards would lose that.
  MusicDeviceOpen = 0;
  MusicPlaying = 0;
  MusicWindow = platform::CreateHiddenWindow(kMusicClass, owner);
  // In modes 0 and 2 a window may exist without a usable device, so 1 does not promise sound;
  // IsMusicDeviceOpen tells.
  return MusicWindow != nullptr;
}

void DestroyMusicWindow() {
  if (!MusicWindow) return;
  StopMusic();
  // An instant fade up restores the full volume, so that a faded-out device is not left silent. It
  // needs the window, hence before the destruction.
  FadeMusic(0, 1);
  if (platform::DestroyHiddenWindow(MusicWindow)) {
    platform::UnregisterWindowClass(kMusicClass);
    MusicWindow = nullptr;
  }
}

void PlayMusic(int n, int loop) {
  if (MusicMode == 0) {
    PlayMusicTrack(n, loop);
  } else if (n >= 0 && n < kMusicNameCount && MusicNames[n][0]) {
    PlayMusicFile(MusicNames[n], loop);
    // Set after the call, because PlayMusicFile may run StopMusic, which sets MusicNo to 0.
    MusicNo = n;
  }
}

void PlayMusicTrack(int track, int loop) {
  if (!MusicWindow) return;
  if (MusicPlaying) StopMusic();
  if (MusicMode != 0) return;
  platform::SendWindowMessage(MusicWindow, UserMessage(kMusicPlayMessage), static_cast<uint32_t>(loop), track);
  MusicNo = track;
}

void PlayMusicFile(const char* file, int loop) {
  if (!MusicWindow || !file) return;
  if (MusicPlaying) StopMusic();
  if (MusicMode != 1 && MusicMode != 2) return;
  platform::SendWindowMessage(MusicWindow, UserMessage(kMusicPlayMessage), static_cast<uint32_t>(loop),
                              reinterpret_cast<intptr_t>(file));
}

void StopMusic() {
  if (MusicWindow) platform::SendWindowMessage(MusicWindow, UserMessage(kMusicStopMessage), 0, 0);
  MusicNo = 0;
}

// Only the stream's window procedure handles this message; modes 0 and 1 ignore it.
void PauseMusic(int pause) {
  if (MusicWindow) platform::SendWindowMessage(MusicWindow, UserMessage(kMusicPauseMessage), pause ? 1 : 0, 0);
}

void FadeMusic(int ms, int up) {
  if (!MusicWindow || !MusicDeviceOpen) return;
  if (MusicMode == 2) {
    // The stream's master volume, sent as every channel's controller 7.
    MusicFadeStep = up ? 50 : -50;
    // An earlier fade's timer may still run here. Its next tick finds the master volume at 0 or
    // 1000 and removes it.
    if (ms == 0) {
      MusicFadeStep = 0;
      MidiMasterVolume = up ? 1000 : 0;
      SendChannelVolumes();
    } else {
      platform::SetWindowTimer(MusicWindow, kMusicFadeTimer, static_cast<uint32_t>(std::max(ms, 0) / 50));
    }
    return;
  }
  // An earlier fade is ended first, so the early returns below leave no timer running.
  platform::KillWindowTimer(MusicWindow, kMusicFadeTimer);
  if (MusicMaxVolume < 0) {
    // Nothing has played, so the full volume is not known: nothing to fade.
    MusicFadeStep = 0;
    return;
  }
  // Rounding up keeps the step from being 0 while there is any distance to cover: from 65535 down
  // it is -2048, from 10 down it is -1. FadeTick clamps the overshoot of the last step.
  MusicFadeStep = up ? (MusicMaxVolume - MusicVolume + 31) / 32 : -((MusicVolume + 31) / 32);
  if (ms == 0) {
    MusicFadeStep = 0;
    SetMusicVolume(up ? MusicMaxVolume : 0);
    return;
  }
  platform::SetWindowTimer(MusicWindow, kMusicFadeTimer, static_cast<uint32_t>(std::max(ms, 0) / 50));
}

void RestartMusic(int n, int loop) {
  StopMusic();
  PlayMusic(n, loop);
}

int ChangeMusicMode(void* owner, int mode) {
  // The old window goes first because StopMusic and FadeMusic act by MusicMode, which
  // CreateMusicWindow overwrites.
  DestroyMusicWindow();
  return CreateMusicWindow(owner, mode);
}

int RegisterMusicName(int n, const char* file) {
  if (n >= kMusicNameCount) {
    ErrorPrint(reinterpret_cast<const char*>(u8"BGM番号が上限を越えてます"));
    return 0;
  }
  // An empty first character marks a free slot. A registered name is not replaced: a second call
  // for the same number returns 0.
  if (n < 0 || !file || !*file || MusicNames[n][0]) return 0;
  if (std::strlen(file) >= kMusicNameSize) {
    ErrorPrint("music name %d: \"%s\" is longer than %d characters", n, file, kMusicNameSize - 1);
    return 0;
  }
  std::strcpy(MusicNames[n], file);
  return 1;
}

int IsMusicFading() { return MusicFadeStep != 0; }

// Modes 0 and 1 restart this clock at every loop. The stream sets it once per play, so there it
// runs on through loops and pauses.
uint32_t GetMusicPlayTime() { return MusicPlaying ? platform::TimeMs() - MusicStartTime : 0; }

int IsMusicDeviceOpen() { return MusicDeviceOpen; }

int IsMusicPlaying() { return MusicPlaying; }

int IsMusicLooping() { return MusicLooping; }

// 0 is also what StopMusic leaves, so in modes 1 and 2 it does not tell song 0 from silence.
int GetMusicNo() { return MusicNo; }

int GetMusicMode() { return MusicMode; }

}  // namespace kt
