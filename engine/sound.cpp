/*
 * Loads WAV files into sound buffers and plays them from two sets of holders: numbered slots,
 * which callers load and free themselves, and channels, which PlaySoundOnce fills and a timer
 * empties. A file goes through OpenWaveFile, SeekWaveData and ReadWaveData into memory, and
 * CreateWaveBuffer copies it into a buffer that the slot or channel then owns. InitSound must
 * succeed first: until DirectSoundObject is set, the slot calls and PlaySoundOnce do nothing.
 * ShutdownSound releases the held buffers and closes the device.
 */
#include "engine/sound.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/stream.h"
#include "engine/utils.h"
#include "platform/window.h"

namespace kt {

void* DirectSoundObject = nullptr;
void* PrimarySoundBuffer = nullptr;
void* SoundWindow = nullptr;
SoundBuffer* SoundSlots[kSoundSlotCount] = {};
// Channel 0 is kept for the looping sound; the others hold one-shots.
SoundBuffer* SoundChannels[kSoundChannelCount] = {};
// Counts the successful PlaySoundOnce calls since the channel was filled, its own included; 0 for
// an empty channel and for channel 0.
uint32_t SoundChannelAges[kSoundChannelCount] = {};

namespace {

int g_deviceToken = 0;  // what DirectSoundObject points at while the device is open
int g_primaryToken = 0;
bool g_initialisedOnce = false;

// Puts the first character in the lowest byte, the order U32 reads, so "RIFF" is 0x46464952 on
// both sides of a comparison.
constexpr uint32_t FourCc(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool SoundOn() { return DirectSoundObject != nullptr; }
bool ValidSlot(int slot) { return slot >= 0 && slot < kSoundSlotCount; }

platform::SoundFormat PlatformFormat(const WaveFormat& f) {
  platform::SoundFormat s;
  s.channels = f.channels;
  s.rate = f.samplesPerSec;
  s.bits = f.bitsPerSample;
  s.blockAlign = f.blockAlign;
  return s;
}

// Finds the sub-chunk id of the RIFF form, searching from its first sub-chunk, and leaves the
// file at its contents. A sub-chunk starts inside the form; its contents are bounded by the
// file's real size, whatever the RIFF size says. An odd size has a pad byte.
bool FindSubChunk(platform::File* f, const WaveChunk& riff, uint32_t id, WaveChunk* out) {
  const int64_t fileSize = platform::FileSize(f);
  if (fileSize < 0) return false;
  const uint64_t fileEnd = static_cast<uint64_t>(fileSize);
  // The RIFF size counts from byte 8: a 100-byte file normally states 92, and the form ends at 8 +
  // 92 = 100. A larger size is cut to the file.
  const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(riff.dataOffset) + riff.size, fileEnd);
  // Skips the 4-byte form type; with dataOffset 8 the first sub-chunk starts at byte 12.
  uint64_t at = static_cast<uint64_t>(riff.dataOffset) + 4;
  while (at + 8 <= end) {
    uint8_t header[8];
    if (!platform::SeekTo(f, static_cast<int64_t>(at)) || platform::ReadBytes(f, header, 8) != 8) return false;
    uint32_t size = U32(header + 4);
    uint64_t body = at + 8;
    if (body + size > fileEnd) return false;
    if (U32(header) == id) {
      out->id = id;
      out->size = size;
      out->formType = 0;
      out->dataOffset = static_cast<uint32_t>(body);
      return true;
    }
    // A 5-byte chunk with its contents at 20 is followed by one pad byte, so the next chunk starts
    // at 26.
    at = body + size + (size & 1);
  }
  return false;
}

// Gives the refusals of OpenWaveFile one exit: the reason is logged, the file closed and the
// caller's handle cleared; the false becomes its 0.
bool Refuse(platform::File** handle, const char* file, const char* why) {
  ErrorPrint("sound: %s: %s\n", file, why);
  platform::CloseFile(*handle);
  *handle = nullptr;
  return false;
}

// Frees a channel: its timer, its buffer and its age.
void FreeChannel(int channel) {
  // Killed along with the sound, or it could fire for whatever the channel holds next.
  platform::KillTimer(kSoundChannelTimer + channel);
  ReleaseBuffer(SoundChannels[channel]);
  SoundChannels[channel] = nullptr;
  SoundChannelAges[channel] = 0;
}

}  // namespace

// ---------------------------------------------------------------- sound system

int InitSound(void* window) {
  if (SoundOn()) ShutdownSound();
  if (!platform::OpenSoundDevice()) {
    ShutdownSound();
    return 0;
  }
  DirectSoundObject = &g_deviceToken;
  PrimarySoundBuffer = &g_primaryToken;
  for (int i = 0; i < kSoundSlotCount; ++i) SoundSlots[i] = nullptr;
  for (int i = 0; i < kSoundChannelCount; ++i) SoundChannels[i] = nullptr, SoundChannelAges[i] = 0;
  // The stream's volume outlives a restart of the device, though the rest of StreamPlayer is
  // reset; the first successful call sets 255.
  uint8_t volume = g_initialisedOnce ? StreamPlayer.volume : 255;
  StreamPlayer = StreamPlayerState{};
  StreamPlayer.volume = volume;
  g_initialisedOnce = true;
  SoundWindow = window;
  return 1;
}

// Stream, slots and channels are let go while the device is still open, and DirectSoundObject is
// cleared last, which turns SoundOn false. It also runs after a failed opening, where empty slots
// and channels are passed over.
void ShutdownSound() {
  CloseStreamAll();
  for (int i = 0; i < kSoundSlotCount; ++i) {
    ReleaseBuffer(SoundSlots[i]);
    SoundSlots[i] = nullptr;
  }
  StopAllChannels();
  PrimarySoundBuffer = nullptr;
  platform::CloseSoundDevice();
  DirectSoundObject = nullptr;
}

// ---------------------------------------------------------------- slots

int LoadSoundSlot(int slot, const char* file) {
  if (!SoundOn() || !ValidSlot(slot)) return 0;
  // The old sound goes first, so a failed load leaves the slot empty.
  FreeSoundSlot(slot);
  SoundSlots[slot] = LoadWave(file);
  return SoundSlots[slot] ? 1 : 0;
}

int PlaySoundSlot(int slot, int loop) {
  if (!SoundOn() || !ValidSlot(slot) || !SoundSlots[slot]) return 0;
  // A sound still playing is sent back to its start, so a repeated call restarts it.
  if (IsBufferPlaying(SoundSlots[slot])) SetBufferPosition(SoundSlots[slot], 0);
  return PlayBuffer(SoundSlots[slot], loop ? kPlayLooping : 0);
}

int StopSoundSlot(int slot) {
  if (!SoundOn() || !ValidSlot(slot)) return 0;
  return StopBuffer(SoundSlots[slot]);
}

int SetSoundSlotPan(int slot, int pan) {
  if (!SoundOn() || !ValidSlot(slot)) return 0;
  return SetBufferPan(SoundSlots[slot], pan);
}

int SetSoundSlotVolume(int slot, int volume) {
  if (!SoundOn() || !ValidSlot(slot)) return 0;
  return SetBufferVolume(SoundSlots[slot], volume);
}

int LoadAndPlaySoundSlot(int slot, const char* file, int loop) {
  if (!LoadSoundSlot(slot, file)) return 0;
  return PlayBuffer(SoundSlots[slot], loop ? kPlayLooping : 0);
}

int IsSoundSlotPlaying(int slot) {
  if (!SoundOn() || !ValidSlot(slot)) return 0;
  return IsBufferPlaying(SoundSlots[slot]);
}

void FreeSoundSlot(int slot) {
  if (!SoundOn() || !ValidSlot(slot)) return;
  ReleaseBuffer(SoundSlots[slot]);
  SoundSlots[slot] = nullptr;
}

// ---------------------------------------------------------------- WAV files

int OpenWaveFile(const char* file, platform::File** handle, WaveFormat* format, WaveChunk* riffChunk) {
  // Success leaves the file open for the caller, who ends with CloseWaveFile; a refusal after this
  // check has already closed it and set the handle to null.
  if (!file || !handle || !format || !riffChunk) return 0;
  *handle = platform::OpenRead(file);
  if (!*handle) return Refuse(handle, file, "cannot be opened");
  uint8_t header[12];
  if (platform::ReadBytes(*handle, header, 12) != 12 || U32(header) != FourCc("RIFF") ||
      U32(header + 8) != FourCc("WAVE"))
    return Refuse(handle, file, "not a RIFF WAVE file");
  riffChunk->id = FourCc("RIFF");
  riffChunk->size = U32(header + 4);
  riffChunk->formType = FourCc("WAVE");
  riffChunk->dataOffset = 8;
  if (riffChunk->size < 4) return Refuse(handle, file, "RIFF form too short");
  WaveChunk fmt;
  uint8_t f[16];
  // FindSubChunk leaves the file at the chunk's contents, so the read takes its first 16 bytes; a
  // longer chunk is accepted and its extra bytes are skipped.
  if (!FindSubChunk(*handle, *riffChunk, FourCc("fmt "), &fmt) || fmt.size < 16 ||
      platform::ReadBytes(*handle, f, 16) != 16)
    return Refuse(handle, file, "no format chunk");
  format->formatTag = U16(f);
  format->channels = U16(f + 2);
  format->samplesPerSec = U32(f + 4);
  format->avgBytesPerSec = U32(f + 8);
  format->blockAlign = U16(f + 12);
  format->bitsPerSample = U16(f + 14);
  format->cbSize = 0;
  if (format->formatTag != 1) return Refuse(handle, file, "not PCM");
  if (!platform::ValidSoundFormat(PlatformFormat(*format))) return Refuse(handle, file, "unplayable PCM format");
  if (!platform::SeekTo(*handle, static_cast<int64_t>(fmt.dataOffset) + fmt.size + (fmt.size & 1)))
    return Refuse(handle, file, "cannot be read");
  return 1;
}

// Searches again from the form's first sub-chunk, so neither the file's present position nor the
// order of the chunks matters. A failure leaves the file open.
int SeekWaveData(platform::File** handle, WaveChunk* dataChunk, const WaveChunk* riffChunk) {
  if (!handle || !*handle || !dataChunk || !riffChunk) return 0;
  return FindSubChunk(*handle, *riffChunk, FourCc("data"), dataChunk) ? 1 : 0;
}

// The chunk's size counts the bytes still unread: with 1000 left, calls for 400 deliver 400, 400,
// 200 and then 0, each a success. A short read fails and leaves the size as it was.
int ReadWaveData(platform::File* handle, void* destination, uint32_t n, WaveChunk* dataChunk, uint32_t* read) {
  if (!handle || !dataChunk || (n && !destination)) return 0;
  uint32_t count = n < dataChunk->size ? n : dataChunk->size;
  if (count && platform::ReadBytes(handle, destination, count) != count) return 0;
  dataChunk->size -= count;
  if (read) *read = count;
  return 1;
}

void CloseWaveFile(platform::File** handle) {
  if (!handle) return;
  platform::CloseFile(*handle);
  *handle = nullptr;
}

uint8_t* ReadWaveFile(const char* file, uint32_t* size, WaveFormat* format) {
  platform::File* handle = nullptr;
  WaveChunk riff, data;
  if (!size || !format || !OpenWaveFile(file, &handle, format, &riff)) return nullptr;
  uint8_t* memory = nullptr;
  uint32_t got = 0;
  if (SeekWaveData(&handle, &data, &riff) && data.size > 0) {
    // Kept aside because ReadWaveData counts data.size down to 0.
    uint32_t want = data.size;
    memory = static_cast<uint8_t*>(std::calloc(want, 1));
    if (memory && (!ReadWaveData(handle, memory, want, &data, &got) || got != want)) {
      std::free(memory);
      memory = nullptr;
    }
  }
  CloseWaveFile(&handle);
  if (!memory) {
    ErrorPrint("sound: %s: no data\n", file);
    return nullptr;
  }
  *size = got;
  return memory;
}

// ---------------------------------------------------------------- buffers

SoundBuffer* CreateWaveBuffer(const void* data, uint32_t size, uint32_t, const WaveFormat* format) {
  if (!SoundOn() || !format) return nullptr;
  SoundBuffer* buffer = platform::CreateSoundBuffer(PlatformFormat(*format), size);
  if (!buffer) return nullptr;
  if (data) {
    platform::SoundLock lock;
    if (!platform::LockSoundBuffer(buffer, 0, size, &lock)) {
      platform::ReleaseSoundBuffer(buffer);
      return nullptr;
    }
    // The locked range can come in two parts; the second goes on in data where the first stopped.
    std::memcpy(lock.part1, data, lock.size1);
    if (lock.size2) std::memcpy(lock.part2, static_cast<const uint8_t*>(data) + lock.size1, lock.size2);
    platform::UnlockSoundBuffer(buffer, lock);
  }
  platform::SetSoundPosition(buffer, 0);
  platform::SetSoundPan(buffer, 0);
  return buffer;
}

SoundBuffer* LoadWave(const char* file) {
  uint32_t size = 0;
  WaveFormat format;
  uint8_t* memory = ReadWaveFile(file, &size, &format);
  if (!memory) return nullptr;
  SoundBuffer* buffer = CreateWaveBuffer(memory, size, kSoundBufferFlags, &format);
  // The samples are in the buffer by now, so the file's memory can go. If the creation failed,
  // buffer is null and SetBufferVolume does nothing.
  std::free(memory);
  SetBufferVolume(buffer, 0);
  return buffer;
}

// A null buffer is answered with 0 here and in the buffer functions below, so callers can pass an
// empty slot or channel unchecked.
int PlayBuffer(SoundBuffer* buffer, uint32_t flags) {
  return buffer && platform::PlaySoundBuffer(buffer, (flags & kPlayLooping) != 0) ? 1 : 0;
}

int StopBuffer(SoundBuffer* buffer) { return buffer && platform::StopSoundBuffer(buffer) ? 1 : 0; }

int ReleaseBuffer(SoundBuffer* buffer) {
  if (!buffer) return 0;
  platform::StopSoundBuffer(buffer);
  platform::ReleaseSoundBuffer(buffer);
  return 1;
}

int IsBufferPlaying(SoundBuffer* buffer) { return (GetBufferStatus(buffer) & kBufferPlaying) ? 1 : 0; }

uint32_t GetBufferStatus(SoundBuffer* buffer) {
  if (!buffer || !platform::SoundBufferPlaying(buffer)) return 0;
  return kBufferPlaying | (platform::SoundBufferLooping(buffer) ? kBufferLooping : 0);
}

int GetBufferPosition(SoundBuffer* buffer, uint32_t* play, uint32_t* write) {
  return buffer && platform::GetSoundPosition(buffer, play, write) ? 1 : 0;
}

int SetBufferPosition(SoundBuffer* buffer, uint32_t position) {
  return buffer && platform::SetSoundPosition(buffer, position) ? 1 : 0;
}

int GetBufferPan(SoundBuffer* buffer, int* pan) {
  int32_t v = 0;
  if (!buffer || !pan || !platform::GetSoundPan(buffer, &v)) return 0;
  *pan = v;
  return 1;
}

int SetBufferPan(SoundBuffer* buffer, int pan) { return buffer && platform::SetSoundPan(buffer, pan) ? 1 : 0; }

int GetBufferVolume(SoundBuffer* buffer, int* volume) {
  int32_t v = 0;
  if (!buffer || !volume || !platform::GetSoundVolume(buffer, &v)) return 0;
  *volume = v;
  return 1;
}

int SetBufferVolume(SoundBuffer* buffer, int volume) {
  return buffer && platform::SetSoundVolume(buffer, volume) ? 1 : 0;
}

// ---------------------------------------------------------------- one-shot channels

int PlaySoundOnce(const char* file, int loop, int volume) {
  if (!SoundOn()) return 0;
  // A loop replaces whatever channel 0 holds; a one-shot takes a free channel or cuts off the
  // oldest. The old sound is freed before the load, so it is lost even when the new file fails.
  int channel = loop ? 0 : PickSoundChannel();
  if (SoundChannels[channel]) FreeChannel(channel);
  SoundChannels[channel] = LoadWave(file);
  if (!SoundChannels[channel]) return 0;
  SetBufferVolume(SoundChannels[channel], volume);
  PlayBuffer(SoundChannels[channel], loop ? kPlayLooping : 0);
  // Runs once the new channel is filled, so that one starts at age 1: two one-shots into empty
  // channels end with ages 2 and 1.
  AgeSoundChannels();
  // The timer's id carries the channel number, which SoundChannelTimerProc subtracts out again to
  // free the channel once its sound has stopped.
  platform::SetTimer(kSoundChannelTimer + channel, 1000);
  return 1;
}

// Takes the lowest free channel from 1 up; with none free, the one with the highest age, the lower
// number winning a tie. Nothing is freed here: PlaySoundOnce does that.
int PickSoundChannel() {
  int oldest = 1;
  for (int i = 1; i < kSoundChannelCount; ++i) {
    if (!SoundChannels[i]) return i;
    if (SoundChannelAges[i] > SoundChannelAges[oldest]) oldest = i;
  }
  return oldest;
}

void AgeSoundChannels() {
  for (int i = 1; i < kSoundChannelCount; ++i)
    if (SoundChannels[i]) ++SoundChannelAges[i];
}

// Ids outside the channels' range are ignored. An empty channel counts as not playing, so a late
// tick just clears it again. A looping sound keeps its channel for as long as its buffer plays.
void SoundChannelTimerProc(void*, uint32_t, uint32_t timerId, uint32_t) {
  if (timerId < kSoundChannelTimer || timerId >= kSoundChannelTimer + kSoundChannelCount) return;
  int channel = static_cast<int>(timerId - kSoundChannelTimer);
  if (!IsBufferPlaying(SoundChannels[channel])) FreeChannel(channel);
}

void StopLoopChannel() { FreeChannel(0); }

void StopAllChannels() {
  for (int i = 0; i < kSoundChannelCount; ++i) FreeChannel(i);
}

}  // namespace kt
