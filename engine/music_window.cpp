#include "engine/music_window.h"

#include <algorithm>
#include <cstring>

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
int MusicMaxVolume = -1;
int MusicVolumeRead = 0;
int MidiMasterVolume = 1000;
int MusicDevice = 0;
uint8_t CdTrackLengths[kMaxCdTrackCount][3];
int CdTrackCount = 0;
int CdCurrentTrack = 0;
uint32_t MusicStartTime = 0;
int MusicNo = 0;
char MusicNames[kMusicNameCount][kMusicNameSize];
char MusicFileName[kMusicNameSize];

namespace {

const char kMusicClass[] = "MUSIC";
constexpr int kCdOpenTries = 10;

// The volume for both sides. Until the device's own volume is read, a full volume is written
// only to undo a fade: a volume that was never read is never put back.
void SetMusicVolume(int volume) {
  bool unchangedGuess = !MusicVolumeRead && volume == MusicMaxVolume && MusicVolume == MusicMaxVolume;
  MusicVolume = volume;
  if (unchangedGuess) return;
  uint32_t v = static_cast<uint32_t>(volume) & 0xFFFF;
  platform::SetCdVolume(v | v << 16);
}

// The first play reads the full volume; one that cannot be read counts as full.
void ReadMaxVolume() {
  uint32_t v = 0;
  if (platform::GetCdVolume(&v)) {
    MusicMaxVolume = static_cast<int>(v & 0xFFFF);
    MusicVolumeRead = 1;
  } else {
    MusicMaxVolume = 0xFFFF;
    MusicVolumeRead = 0;
  }
  MusicVolume = MusicMaxVolume;
}

void FadeTick(void* window) {
  SetMusicVolume(std::clamp(MusicVolume + MusicFadeStep, 0, std::max(MusicMaxVolume, 0)));
  if (MusicVolume == 0 || MusicVolume == MusicMaxVolume) {
    MusicFadeStep = 0;
    platform::KillWindowTimer(window, kMusicFadeTimer);
  }
}

void PlayCd(void* window, int track, int loop) {
  if (!MusicDeviceOpen || track < 1 || track > CdTrackCount) return;
  MusicLooping = loop;
  StopCdAudio();
  if (MusicPlaying) return;
  if (!platform::OpenCdDevice()) return;
  if (!platform::PlayCdTrack(track, loop ? window : nullptr)) {
    platform::CloseCdDevice();
    return;
  }
  MusicDevice = 1;
  CdCurrentTrack = track;
  if (MusicMaxVolume == -1) ReadMaxVolume();
  MusicStartTime = platform::TimeMs();
  MusicPlaying = 1;
}

}  // namespace

int OpenCdAudio() {
  if (!platform::OpenCdDevice()) return 0;
  int count = std::min(platform::CdTrackCount(), kMaxCdTrackCount);
  int read = 0;
  for (int t = 1; t <= count; ++t) {
    platform::CdTime length;
    if (!platform::CdTrackLength(t, &length)) break;
    CdTrackLengths[t - 1][0] = length.minutes;
    CdTrackLengths[t - 1][1] = length.seconds;
    CdTrackLengths[t - 1][2] = length.frames;
    ++read;
  }
  CdTrackCount = read;
  platform::CloseCdDevice();
  return 1;
}

int StopCdAudio() {
  if (!MusicPlaying) return 1;
  if (!platform::StopCdTrack()) return 0;
  SetMusicVolume(MusicMaxVolume);
  platform::CloseCdDevice();
  MusicDevice = 0;
  MusicPlaying = 0;
  return 1;
}

intptr_t CdAudioWindowProc(void* window, EventKind message, uint32_t wParam, intptr_t lParam) {
  switch (message) {
    case EventKind::Create:
      for (int i = 0; i < kCdOpenTries; ++i) {
        if (OpenCdAudio()) {
          MusicDeviceOpen = 1;
          MusicPlaying = 0;
          break;
        }
      }
      return 0;
    case EventKind::CdNotify:
      if (wParam == platform::kCdNotifySuccessful && MusicLooping && MusicPlaying &&
          platform::PlayCdTrack(CdCurrentTrack, window))
        MusicStartTime = platform::TimeMs();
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
    PlayCd(window, static_cast<int>(lParam), static_cast<int>(wParam));
  } else if (message == UserMessage(kMusicStopMessage)) {
    if (MusicDeviceOpen) StopCdAudio();
  }
  return 0;
}

// No MIDI output exists here, so the sequencer window is never made.
intptr_t SequencerWindowProc(void*, EventKind message, uint32_t, intptr_t) {
  if (message == EventKind::Create && !platform::MidiOutputPresent()) return -1;
  return 0;
}

// The stream is not played yet: the device stays closed and every later message finds nothing
// to play, stop, pause or fade.
intptr_t MidiStreamWindowProc(void*, EventKind, uint32_t, intptr_t) { return 0; }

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
  MusicDeviceOpen = 0;
  MusicPlaying = 0;
  MusicWindow = platform::CreateHiddenWindow(kMusicClass, owner);
  return MusicWindow != nullptr;
}

void DestroyMusicWindow() {
  if (!MusicWindow) return;
  StopMusic();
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

void PauseMusic(int pause) {
  if (MusicWindow) platform::SendWindowMessage(MusicWindow, UserMessage(kMusicPauseMessage), pause ? 1 : 0, 0);
}

void FadeMusic(int ms, int up) {
  if (!MusicWindow || !MusicDeviceOpen) return;
  if (MusicMode == 2) {
    // The stream's master volume; its device never opens here.
    MusicFadeStep = up ? 50 : -50;
    if (ms == 0) {
      MusicFadeStep = 0;
      MidiMasterVolume = up ? 1000 : 0;
    } else {
      platform::SetWindowTimer(MusicWindow, kMusicFadeTimer, static_cast<uint32_t>(std::max(ms, 0) / 50));
    }
    return;
  }
  platform::KillWindowTimer(MusicWindow, kMusicFadeTimer);
  if (MusicMaxVolume < 0) {
    // Nothing has played, so the full volume is not known: nothing to fade.
    MusicFadeStep = 0;
    return;
  }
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
  DestroyMusicWindow();
  return CreateMusicWindow(owner, mode);
}

int RegisterMusicName(int n, const char* file) {
  if (n >= kMusicNameCount) {
    DebugPrintWnd(nullptr, reinterpret_cast<const char*>(u8"BGM番号が上限を越えてます"));
    return 0;
  }
  if (n < 0 || !file || !*file || MusicNames[n][0]) return 0;
  if (std::strlen(file) >= kMusicNameSize) {
    DebugPrintWnd(nullptr, "music name %d: \"%s\" is longer than %d characters", n, file, kMusicNameSize - 1);
    return 0;
  }
  std::strcpy(MusicNames[n], file);
  return 1;
}

int IsMusicFading() { return MusicFadeStep != 0; }

uint32_t GetMusicPlayTime() { return MusicPlaying ? platform::TimeMs() - MusicStartTime : 0; }

int IsMusicDeviceOpen() { return MusicDeviceOpen; }

int IsMusicPlaying() { return MusicPlaying; }

int IsMusicLooping() { return MusicLooping; }

int GetMusicNo() { return MusicNo; }

int GetMusicMode() { return MusicMode; }

}  // namespace kt
