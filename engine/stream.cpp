#include "engine/stream.h"

#include <algorithm>
#include <cstring>

#include "engine/utils.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace kt {

StreamPlayerState StreamPlayer = {};

namespace {

uint8_t SilenceByte() { return StreamPlayer.format.bitsPerSample == 8 ? 0x80 : 0x00; }

// The byte at offset `from` of a locked range, and how many follow it in the same part.
uint8_t* RangeAt(const platform::SoundLock& lock, uint32_t from, uint32_t* room) {
  if (from < lock.size1) {
    *room = lock.size1 - from;
    return lock.part1 + from;
  }
  *room = lock.size2 - (from - lock.size1);
  return lock.part2 + (from - lock.size1);
}

// Reads up to count bytes of data into the locked range from `from` on; false when a read fails.
bool ReadInto(const platform::SoundLock& lock, uint32_t from, uint32_t count, uint32_t* got) {
  *got = 0;
  while (count > 0) {
    uint32_t room = 0, read = 0;
    uint8_t* at = RangeAt(lock, from, &room);
    uint32_t want = std::min(count, room);
    if (!ReadWaveData(StreamPlayer.file, at, want, &StreamPlayer.dataChunk, &read)) return false;
    *got += read;
    from += read;
    count -= read;
    if (read < want) break;  // the data has run out
  }
  return true;
}

void SilenceInto(const platform::SoundLock& lock, uint32_t from, uint32_t count) {
  while (count > 0) {
    uint32_t room = 0;
    uint8_t* at = RangeAt(lock, from, &room);
    uint32_t n = std::min(count, room);
    std::memset(at, SilenceByte(), n);
    from += n;
    count -= n;
  }
}

// Fills n bytes at writeCursor from the file: again from the start of the data when the piece
// loops, silence after its end when it does not.
int FillStream(uint32_t n) {
  StreamPlayerState& p = StreamPlayer;
  platform::SoundLock lock;
  if (!p.buffer || !platform::LockSoundBuffer(p.buffer, p.writeCursor, n, &lock)) return 0;
  uint32_t got = 0;
  if (!ReadInto(lock, 0, n, &got)) {
    platform::UnlockSoundBuffer(p.buffer, lock);
    return 0;
  }
  if (got < n && p.loop) {
    while (got < n) {
      uint32_t more = 0;
      if (!SeekWaveData(&p.file, &p.dataChunk, &p.riffChunk) || !ReadInto(lock, got, n - got, &more) || more == 0)
        break;
      got += more;
    }
  } else if (got < n) {
    if (got < p.chunkSize) p.dataEnded = 1;
    if (!p.endKnown) {
      p.endKnown = 1;
      p.endOffset = (p.writeCursor + got) % p.bufferSize;
    }
  }
  SilenceInto(lock, got, n - got);
  platform::UnlockSoundBuffer(p.buffer, lock);
  p.writeCursor = (p.writeCursor + n) % p.bufferSize;
  return 1;
}

int FillSilence(uint32_t n) {
  StreamPlayerState& p = StreamPlayer;
  platform::SoundLock lock;
  if (!p.buffer || !platform::LockSoundBuffer(p.buffer, p.writeCursor, n, &lock)) return 0;
  SilenceInto(lock, 0, n);
  platform::UnlockSoundBuffer(p.buffer, lock);
  p.writeCursor = (p.writeCursor + n) % p.bufferSize;
  return 1;
}

// Refill thread: the chunk that has just been played holds the last byte of the data.
bool PlayedPastEnd() {
  StreamPlayerState& p = StreamPlayer;
  uint32_t play = 0;
  if (!GetBufferPosition(p.buffer, &play, nullptr)) return false;
  uint32_t justPlayed = (play / p.chunkSize + 3) % 4;
  uint32_t last = (p.endOffset + p.bufferSize - 1) % p.bufferSize;
  return justPlayed == last / p.chunkSize;
}

// Ends the refill thread: stopping the buffer sets stopEvent (set here as well, in case the
// buffer had stopped already); the buffer, file and events are freed only after the thread has
// ended, however long that takes.
void EndStreamThread() {
  StreamPlayerState& p = StreamPlayer;
  if (p.thread) {
    StopBuffer(p.buffer);
    platform::SetSyncEvent(p.stopEvent);
    while (!platform::JoinThread(p.thread, kStreamThreadWaitMs)) ErrorPrint("stream: refill thread still running\n");
    p.thread = nullptr;
  }
  if (p.chunkEvent || p.stopEvent) {
    StopBuffer(p.buffer);
    if (p.notify) platform::SetSoundNotifications(p.notify, nullptr, 0);
    platform::CloseSyncEvent(p.chunkEvent);
    platform::CloseSyncEvent(p.stopEvent);
    p.chunkEvent = nullptr;
    p.stopEvent = nullptr;
  }
}

}  // namespace

int OpenStream(const char* file) {
  if (!OpenStreamFile(file)) return 0;
  StreamPlayer.done = 0;
  return 1;
}

int OpenStreamFile(const char* file) {
  StreamPlayerState& p = StreamPlayer;
  CloseStreamAll();
  if (!OpenWaveFile(file, &p.file, &p.format, &p.riffChunk)) return 0;
  if (!SeekWaveData(&p.file, &p.dataChunk, &p.riffChunk)) {
    ErrorPrint("stream: %s: no data chunk\n", file);
    CloseStreamAll();
    return 0;
  }
  uint32_t align = p.format.blockAlign;  // 1..4 and the rate bounded: OpenWaveFile checked them
  p.chunkSize = (p.format.samplesPerSec * align + align - 1) / align * align;
  p.bufferSize = 4 * p.chunkSize;
  if (p.riffChunk.size < p.bufferSize) {
    CloseStreamAll();
    p.buffer = LoadWave(file);
    if (!p.buffer) return 0;
    p.dataEnded = p.writeCursor = p.loop = p.done = 0;
    p.opened = 1;
    SetStreamVolume(p.volume);
    return 1;
  }
  p.buffer = CreateWaveBuffer(nullptr, p.bufferSize, kSoundBufferFlags, &p.format);
  p.notify = p.buffer;
  if (!p.buffer) {
    CloseStreamAll();
    return 0;
  }
  p.dataEnded = p.writeCursor = p.loop = 0;
  PrefillStream();
  p.streaming = 1;
  p.done = 0;
  p.opened = 1;
  SetStreamVolume(p.volume);
  return 1;
}

int PlayStream(int loop) {
  StreamPlayerState& p = StreamPlayer;
  if (!p.opened || !p.buffer) return 0;
  RewindStream();
  if (!p.opened || !p.buffer) return 0;
  if (!p.streaming) {
    SetBufferPosition(p.buffer, 0);
    return PlayBuffer(p.buffer, loop ? kPlayLooping : 0);
  }
  p.loop = loop ? 1 : 0;  // before the thread starts, which reads it
  if (!StartStreamThread()) {
    p.loop = 0;
    return 0;
  }
  SetBufferPosition(p.buffer, 0);
  return PlayBuffer(p.buffer, kPlayLooping);
}

int StopStream() {
  StreamPlayerState& p = StreamPlayer;
  if (!p.opened) return 0;
  if (!p.streaming) return StopBuffer(p.buffer);
  RewindStream();
  return p.opened ? 1 : 0;
}

void CloseStream() { CloseStreamAll(); }

void SetStreamVolume(int v) {
  v = std::clamp(v, 0, 255);
  StreamPlayer.volume = static_cast<uint8_t>(v);
  if (StreamPlayer.buffer) SetBufferVolume(StreamPlayer.buffer, ((255 - v) * -10000) / 255);
}

void CloseStreamAll() {
  StreamPlayerState& p = StreamPlayer;
  EndStreamThread();
  ReleaseBuffer(p.buffer);
  CloseWaveFile(&p.file);
  uint8_t volume = p.volume;
  p = StreamPlayerState{};
  p.volume = volume;
}

int PrefillStream() {
  StreamPlayer.writeCursor = 0;
  return FillStream(StreamPlayer.bufferSize);
}

void RewindStream() {
  StreamPlayerState& p = StreamPlayer;
  if (p.opened) {
    EndStreamThread();
    StopBuffer(p.buffer);
  }
  p.dataEnded = p.loop = p.writeCursor = p.done = 0;
  p.endKnown = p.endOffset = 0;
  if (!p.opened || !p.streaming) return;
  if (!SeekWaveData(&p.file, &p.dataChunk, &p.riffChunk)) {
    CloseStreamAll();
    return;
  }
  PrefillStream();
}

int StartStreamThread() {
  StreamPlayerState& p = StreamPlayer;
  p.chunkEvent = platform::CreateSyncEvent();
  p.stopEvent = platform::CreateSyncEvent();
  const uint32_t c = p.chunkSize;
  const platform::SoundNotification at[5] = {
      {c, p.chunkEvent}, {2 * c, p.chunkEvent}, {3 * c, p.chunkEvent}, {4 * c - 1, p.chunkEvent},
      {platform::kNotifyAtStop, p.stopEvent}};
  platform::SyncEvent* events[2] = {p.chunkEvent, p.stopEvent};
  bool ok = platform::SetSoundNotifications(p.notify, at, 5);
  if (ok) p.thread = platform::StartEventThread(events, 2, StreamThreadProc, nullptr);
  if (!p.thread) {
    if (ok) platform::SetSoundNotifications(p.notify, nullptr, 0);
    platform::CloseSyncEvent(p.chunkEvent);
    platform::CloseSyncEvent(p.stopEvent);
    p.chunkEvent = nullptr;
    p.stopEvent = nullptr;
    return 0;
  }
  return 1;
}

// One wake of the refill thread (0 chunkEvent, 1 stopEvent); false ends the thread. The thread
// never closes or frees anything: a piece that does not loop stops its buffer once the chunk
// holding its last byte has been played, and the main thread closes it when it next stops,
// closes or replaces the music.
bool StreamThreadProc(int signalled, void*) {
  StreamPlayerState& p = StreamPlayer;
  if (p.done) return false;
  if (signalled != 0) {
    p.done = 1;
    StopBuffer(p.buffer);
    return false;
  }
  if (!p.dataEnded) {
    RefillStreamChunk();
    return true;
  }
  if (PlayedPastEnd()) {
    p.done = 1;
    StopBuffer(p.buffer);
    return false;
  }
  FillSilence(p.chunkSize);
  return true;
}

int RefillStreamChunk() { return FillStream(StreamPlayer.chunkSize); }

int GetStreamVolume() { return StreamPlayer.volume; }

int IsStreamFading() { return StreamPlayer.fadeDelta != 0 ? 1 : 0; }

void FadeStream(uint32_t ms, int up) {
  StreamPlayerState& p = StreamPlayer;
  p.fadeFrom = p.volume;
  p.fadeDelta = up ? 255 - p.volume : -static_cast<int32_t>(p.volume);
  p.fadeStart = platform::TimeMs();
  p.fadeDuration = ms;
  platform::SetTimer(kStreamFadeTimer, ms / 64);
}

void StreamFadeTimerProc(void*, uint32_t, uint32_t, uint32_t) {
  StreamPlayerState& p = StreamPlayer;
  if (!p.fadeDelta) return;
  uint32_t elapsed = platform::TimeMs() - p.fadeStart;
  if (elapsed < p.fadeDuration)
    SetStreamVolume(p.fadeFrom + static_cast<int>(static_cast<int64_t>(p.fadeDelta) * elapsed / p.fadeDuration));
  else
    StopStreamFade();
}

void StopStreamFade() {
  StreamPlayerState& p = StreamPlayer;
  p.fadeStart = p.fadeDuration = 0;
  p.fadeFrom = 0;
  p.fadeDelta = 0;
  platform::KillTimer(kStreamFadeTimer);
}

}  // namespace kt
