/*
 * Presents numbered WAV files as the tracks of a disc. Opening reads the files' headers into a
 * table of lengths and data positions; a play then loads the whole track from there into a sound
 * buffer. The end of a play is decided by the clock against the stored length, not by the voice,
 * so a silent track ends on time too. Starting, stopping and polling finish a play through
 * EndPlay, which sends its one notification.
 */
#include "platform/cd_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/window.h"

namespace platform {

namespace {

constexpr int32_t kCdDeviceId = 1;

struct Track {
  bool present = false;
  bool playable = false;  // present and accepted by the WAV checks
  SoundFormat format;
  int64_t dataOffset = 0;
  uint32_t dataBytes = 0;  // whole frames only
  uint32_t lengthMs = 0;
  CdTime length;
};

// The fields track, startMs and notifyWindow count only while playing is true. The voice has its
// own life: it can be null during a silent play, and after a natural end it stays until the next
// play, stop or reset.
struct State {
  bool open = false;
  int count = 0;
  Track tracks[kMaxCdTracks + 1];  // by track number
  bool playing = false;
  int track = 0;
  uint32_t startMs = 0;
  void* notifyWindow = nullptr;
  SoundBuffer* voice = nullptr;
  uint32_t volume = kCdFullVolume;
  // headless controls and logs
  bool failVolumeRead = false;
  std::vector<uint32_t> volumeLog;
  std::vector<int> playLog;
  uint32_t voiceSerial = 0;
};

State& S() {
  static State state;
  return state;
}

// The top byte is made unsigned before its shift, because 0x80 or more shifted by 24 would not fit
// an int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void TrackName(int n, char* name) { std::snprintf(name, 16, "track%02d.wav", n); }

// The WAV checks: RIFF "WAVE"; a PCM "fmt " of at least 16 bytes that the mixer plays; a "data"
// chunk of at least one frame inside the file. Chunks start inside the RIFF form and within the
// file; an odd-sized chunk is followed by a pad byte.
bool InspectTrack(File* f, Track* t) {
  const int64_t fileSize = FileSize(f);
  uint8_t head[12];
  if (fileSize < 12 || !SeekTo(f, 0) || ReadBytes(f, head, 12) != 12) return false;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
  // The RIFF size counts from byte 8, and a size larger than the file is cut back to the file's
  // end.
  const int64_t formEnd = std::min<int64_t>(fileSize, 8 + static_cast<int64_t>(U32(head + 4)));
  bool haveFormat = false, haveData = false;
  int64_t at = 12;
  while (at + 8 <= formEnd && !(haveFormat && haveData)) {
    uint8_t chunk[8];
    if (!SeekTo(f, at) || ReadBytes(f, chunk, 8) != 8) return false;
    const int64_t size = U32(chunk + 4);
    const int64_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
      uint8_t fmt[16];
      if (size < 16 || body + 16 > fileSize || ReadBytes(f, fmt, 16) != 16) return false;
      if (U16(fmt) != 1) return false;  // PCM only
      t->format.channels = U16(fmt + 2);
      t->format.rate = U32(fmt + 4);
      t->format.blockAlign = U16(fmt + 12);
      t->format.bits = U16(fmt + 14);
      if (!ValidSoundFormat(t->format)) return false;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
      if (body + size > fileSize) return false;
      t->dataOffset = body;
      t->dataBytes = static_cast<uint32_t>(std::min<int64_t>(size, 0xFFFFFFFF));
      haveData = true;
    }
    // A 5-byte body at 20 puts the next chunk at 26, after its pad byte.
    at = body + size + (size & 1);
  }
  if (!haveFormat || !haveData) return false;
  t->dataBytes -= t->dataBytes % t->format.blockAlign;
  if (t->dataBytes == 0 || t->dataBytes > kMaxSoundBufferBytes) return false;
  const uint64_t frames = t->dataBytes / t->format.blockAlign;
  // Rounded up, so that the clock does not end the track before its last frame: 44101 frames at
  // 44100 Hz give 1001 ms.
  t->lengthMs = static_cast<uint32_t>((frames * 1000 + t->format.rate - 1) / t->format.rate);
  const uint64_t cdFrames = frames * 75 / t->format.rate;  // whole 1/75 s
  t->length.minutes = static_cast<uint8_t>(std::min<uint64_t>(cdFrames / (75 * 60), 255));
  t->length.seconds = static_cast<uint8_t>(cdFrames / 75 % 60);
  t->length.frames = static_cast<uint8_t>(cdFrames % 75);
  return true;
}

// Hundredths of a decibel for a linear volume 0..0xFFFF.
int32_t Hundredths(uint32_t v) {
  if (v == 0) return -10000;
  return std::max<int32_t>(-10000, static_cast<int32_t>(std::lround(2000.0 * std::log10(v / 65535.0))));
}

// The voice follows the auxiliary volume: its louder side sets the volume, the difference the pan.
void ApplyVolume() {
  State& s = S();
  if (!s.voice) return;
  // With volume 0x8000FFFF the left is 0 and the right -602, which sets volume 0 and pan -602,
  // towards the left.
  int32_t left = Hundredths(s.volume & 0xFFFF), right = Hundredths(s.volume >> 16);
  SetSoundVolume(s.voice, std::max(left, right));
  SetSoundPan(s.voice, std::clamp(right - left, -10000, 10000));
}

void DropVoice() {
  State& s = S();
  if (s.voice) ReleaseSoundBuffer(s.voice);
  s.voice = nullptr;
}

// Ends the current play; a notification still owed goes out with the code.
void EndPlay(uint32_t code) {
  State& s = S();
  if (s.playing && s.notifyWindow) PostWindowEvent(s.notifyWindow, EventKind::CdNotify, code, kCdDeviceId);
  s.playing = false;
  s.notifyWindow = nullptr;
}

// The voice: the track's data in a buffer of its own, played once. Without a sound device the
// track still plays, silent.
void StartVoice(const Track& t, int n) {
  State& s = S();
  // Dropped before any early return, so the old track falls silent even when the new one gets no
  // voice.
  DropVoice();
  if (!SoundDeviceOpen()) return;
  char name[16];
  TrackName(n, name);
  File* f = OpenRead(name);
  if (!f) return;
  SoundBuffer* voice = CreateSoundBuffer(t.format, t.dataBytes);
  SoundLock lock;
  bool ok = voice && LockSoundBuffer(voice, 0, t.dataBytes, &lock) && SeekTo(f, t.dataOffset) &&
            ReadBytes(f, lock.part1, lock.size1) == lock.size1;
  CloseFile(f);
  if (!ok) {
    std::fprintf(stderr, "kestrel: CD track %d could not be read\n", n);
    ReleaseSoundBuffer(voice);
    return;
  }
  s.voice = voice;
  s.voiceSerial = headless::SoundBufferSerial(voice);
  // The voice must already be in the state, since ApplyVolume acts on that one; it then starts at
  // the current volume.
  ApplyVolume();
  PlaySoundBuffer(voice, false);
}

}  // namespace

bool OpenCdDevice() {
  State& s = S();
  if (s.open) return true;
  int count = 0;
  for (int n = 1; n <= kMaxCdTracks; ++n) {
    Track& t = s.tracks[n];
    t = Track();
    char name[16];
    TrackName(n, name);
    File* f = OpenRead(name);
    if (!f) continue;
    t.present = true;
    // Numbers rise, so the last file found sets the count: with only tracks 2 and 5 it is 5.
    count = n;
    t.playable = InspectTrack(f, &t);
    CloseFile(f);
    if (!t.playable) {
      std::fprintf(stderr, "kestrel: %s is not a PCM WAV file the mixer plays; the track is silent\n", name);
      t.length = CdTime();
      t.lengthMs = 0;
    }
  }
  if (count == 0) return false;
  s.count = count;
  s.open = true;
  return true;
}

void CloseCdDevice() {
  State& s = S();
  if (!s.open) return;
  // Must come before open is cleared, because StopCdTrack does nothing on a closed device.
  StopCdTrack();
  s.open = false;
  s.count = 0;
}

bool CdDeviceOpen() { return S().open; }

int CdTrackCount() { return S().open ? S().count : 0; }

bool CdTrackLength(int track, CdTime* length) {
  State& s = S();
  if (!s.open || track < 1 || track > s.count || !length) return false;
  *length = s.tracks[track].length;
  return true;
}

bool PlayCdTrack(int track, void* notifyWindow) {
  State& s = S();
  // Checked before anything changes, so a refused request leaves the current track playing.
  if (!s.open || track < 1 || track > s.count || !s.tracks[track].playable) return false;
  // Ends the old play while its window is still stored; the new one overwrites it below.
  EndPlay(kCdNotifySuperseded);
  s.playing = true;
  s.track = track;
  s.startMs = TimeMs();
  s.notifyWindow = notifyWindow;
  s.playLog.push_back(track);
  StartVoice(s.tracks[track], track);
  return true;
}

bool StopCdTrack() {
  State& s = S();
  if (!s.open) return false;
  EndPlay(kCdNotifyAborted);
  DropVoice();
  return true;
}

bool CdTrackPlaying() { return S().playing; }

bool GetCdVolume(uint32_t* volume) {
  State& s = S();
  if (!volume || s.failVolumeRead) return false;
  *volume = s.volume;
  return true;
}

bool SetCdVolume(uint32_t volume) {
  State& s = S();
  // Kept even with no voice or while closed; the next voice takes it up in StartVoice.
  s.volume = volume;
  s.volumeLog.push_back(volume);
  ApplyVolume();
  return true;
}

namespace detail {

void PollCdAudio() {
  State& s = S();
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is 512 ms.
  if (s.playing && TimeMs() - s.startMs >= s.tracks[s.track].lengthMs) EndPlay(kCdNotifySuccessful);
}

void ResetCdAudio() {
  State& s = S();
  // Released first, since the fresh state forgets the pointer; a play cut off here posts no
  // notification.
  DropVoice();
  s = State();
}

}  // namespace detail

namespace headless {

void FailCdVolumeRead(bool fail) { S().failVolumeRead = fail; }
const std::vector<uint32_t>& CdVolumeLog() { return S().volumeLog; }
const std::vector<int>& CdPlayLog() { return S().playLog; }
// Still gives the last voice's serial after that voice is gone; 0 before the first.
uint32_t CdVoiceSerial() { return S().voiceSerial; }

}  // namespace headless

}  // namespace platform
