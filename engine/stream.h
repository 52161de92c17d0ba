// The streamed music player: one WAV piece, from a static buffer or through a four-second
// looping buffer refilled one second at a time by its thread.
#pragma once
#include <cstdint>

#include "engine/sound.h"
#include "platform/threads.h"

namespace kt {

struct StreamPlayerState {
  WaveFormat format;
  platform::File* file;
  WaveChunk dataChunk;  // size: the bytes not yet read
  WaveChunk riffChunk;
  platform::SyncEvent* chunkEvent;
  platform::SyncEvent* stopEvent;
  platform::Thread* thread;
  SoundBuffer* buffer;
  SoundBuffer* notify;  // the streaming buffer's notifications
  uint32_t bufferSize;
  uint32_t chunkSize;
  uint32_t writeCursor;
  uint32_t loop;
  uint32_t done;
  uint32_t dataEnded;
  uint32_t opened;
  uint32_t streaming;
  uint32_t fadeStart;
  uint32_t fadeDuration;
  uint8_t fadeFrom;
  int32_t fadeDelta;
  uint8_t volume;
  uint32_t endKnown;   // a piece that does not loop: its data end has been written,
  uint32_t endOffset;  // at this buffer offset (the byte after the last one)
};

extern StreamPlayerState StreamPlayer;

constexpr uint32_t kStreamFadeTimer = 5000;
constexpr uint32_t kStreamThreadWaitMs = 1000;  // one wait for the refill thread's end

int OpenStream(const char* file);
int OpenStreamFile(const char* file);
int PlayStream(int loop);
int StopStream();
void CloseStream();
void SetStreamVolume(int v);
void CloseStreamAll();
int PrefillStream();
void RewindStream();
int StartStreamThread();
bool StreamThreadProc(int signalled, void* unused);
int RefillStreamChunk();
int GetStreamVolume();
int IsStreamFading();
void FadeStream(uint32_t ms, int up);
void StreamFadeTimerProc(void* window, uint32_t message, uint32_t timerId, uint32_t time);
void StopStreamFade();

}  // namespace kt
