// Sound-effect slots and channels, PCM WAV files and sound buffers.
#pragma once
#include <cstdint>

#include "platform/sound.h"
#include "platform/system.h"

namespace kt {

// The PCM format of a WAV file's "fmt " chunk (cbSize always 0).
struct WaveFormat {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  uint16_t cbSize;
};

// A chunk of a RIFF file: its id, size (for "data": the bytes not yet read), the form type of a
// "RIFF" chunk and the file offset of its contents.
struct WaveChunk {
  uint32_t id;
  uint32_t size;
  uint32_t formType;
  uint32_t dataOffset;
};

using SoundBuffer = platform::SoundBuffer;

constexpr int kSoundSlotCount = 16;
constexpr int kSoundChannelCount = 16;
constexpr uint32_t kPlayLooping = 1;         // play flag
constexpr uint32_t kBufferPlaying = 0x1;     // buffer status bits
constexpr uint32_t kBufferLooping = 0x4;
constexpr uint32_t kSoundBufferFlags = 0x141E0;  // position 2, sticky focus, notify, volume, pan, frequency
constexpr uint32_t kSoundChannelTimer = 9000;    // + channel

extern void* DirectSoundObject;  // non-null while sound is available
extern void* PrimarySoundBuffer;
extern void* SoundWindow;
extern SoundBuffer* SoundSlots[kSoundSlotCount];
extern SoundBuffer* SoundChannels[kSoundChannelCount];
extern uint32_t SoundChannelAges[kSoundChannelCount];

// Sound system.
int InitSound(void* window);
void ShutdownSound();

// Slots.
int LoadSoundSlot(int slot, const char* file);
int PlaySoundSlot(int slot, int loop);
int StopSoundSlot(int slot);
int SetSoundSlotPan(int slot, int pan);
int SetSoundSlotVolume(int slot, int volume);
int LoadAndPlaySoundSlot(int slot, const char* file, int loop);
int IsSoundSlotPlaying(int slot);
void FreeSoundSlot(int slot);

// WAV files and buffers.
int OpenWaveFile(const char* file, platform::File** handle, WaveFormat* format, WaveChunk* riffChunk);
int SeekWaveData(platform::File** handle, WaveChunk* dataChunk, const WaveChunk* riffChunk);
int ReadWaveData(platform::File* handle, void* destination, uint32_t n, WaveChunk* dataChunk, uint32_t* read);
void CloseWaveFile(platform::File** handle);
uint8_t* ReadWaveFile(const char* file, uint32_t* size, WaveFormat* format);  // freed with std::free
SoundBuffer* CreateWaveBuffer(const void* data, uint32_t size, uint32_t flags, const WaveFormat* format);
SoundBuffer* LoadWave(const char* file);
int PlayBuffer(SoundBuffer* buffer, uint32_t flags);
int StopBuffer(SoundBuffer* buffer);
int ReleaseBuffer(SoundBuffer* buffer);
int IsBufferPlaying(SoundBuffer* buffer);
uint32_t GetBufferStatus(SoundBuffer* buffer);
int GetBufferPosition(SoundBuffer* buffer, uint32_t* play, uint32_t* write);
int SetBufferPosition(SoundBuffer* buffer, uint32_t position);
int GetBufferPan(SoundBuffer* buffer, int* pan);
int SetBufferPan(SoundBuffer* buffer, int pan);
int GetBufferVolume(SoundBuffer* buffer, int* volume);
int SetBufferVolume(SoundBuffer* buffer, int volume);

// One-shot channels, freed by their window timer once finished.
int PlaySoundOnce(const char* file, int loop, int volume);
int PickSoundChannel();
void AgeSoundChannels();
void SoundChannelTimerProc(void* window, uint32_t message, uint32_t timerId, uint32_t time);
void StopLoopChannel();
void StopAllChannels();

}  // namespace kt
