// Sound: secondary buffers of PCM sound mixed in software onto the output device.
#pragma once
#include <cstdint>

#include "platform/threads.h"

namespace platform {

// 8-bit unsigned or 16-bit signed PCM, 1 or 2 interleaved channels.
struct SoundFormat {
  uint16_t channels = 0;
  uint32_t rate = 0;  // frames per second
  uint16_t bits = 0;
  uint16_t blockAlign = 0;  // bytes per frame: channels x bits / 8
};
constexpr uint32_t kMinSoundRate = 100;
constexpr uint32_t kMaxSoundRate = 192000;
constexpr uint32_t kMaxSoundBufferBytes = 0x0FFFFFFF;
constexpr uint32_t kMixRate = 44100;  // output frames per second, stereo
// WAV reader and buffer creation: a format the mixer plays.
bool ValidSoundFormat(const SoundFormat& format);

// InitSound: opens the output device; false leaves sound off (every call then does nothing).
bool OpenSoundDevice();
// ShutdownSound: closes it; buffers still held keep their data but are no longer heard.
void CloseSoundDevice();
bool SoundDeviceOpen();

struct SoundBuffer;
// LoadWave and the stream player: a stopped buffer of size bytes (silent), position 0, full
// volume, centred; null without a device or for a bad format or size.
SoundBuffer* CreateSoundBuffer(const SoundFormat& format, uint32_t size);
// stops the buffer (no stop notification) and frees it.
void ReleaseSoundBuffer(SoundBuffer* buffer);

// filling a buffer: bytes at offset, in two parts when the range wraps past the end.
struct SoundLock {
  uint8_t* part1 = nullptr;
  uint32_t size1 = 0;
  uint8_t* part2 = nullptr;
  uint32_t size2 = 0;
};
bool LockSoundBuffer(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, SoundLock* lock);
void UnlockSoundBuffer(SoundBuffer* buffer, const SoundLock& lock);

// plays from the current position, once or looping; playing again only changes the loop flag.
bool PlaySoundBuffer(SoundBuffer* buffer, bool loop);
// stops where it is; the stop notification fires when it was playing.
bool StopSoundBuffer(SoundBuffer* buffer);
// a buffer played once stops by itself after its last frame, back at position 0.
bool SoundBufferPlaying(SoundBuffer* buffer);
bool SoundBufferLooping(SoundBuffer* buffer);
// byte positions: the next frame to be played, and where writing is safe (the same here).
bool GetSoundPosition(SoundBuffer* buffer, uint32_t* play, uint32_t* write);
bool SetSoundPosition(SoundBuffer* buffer, uint32_t offset);  // rounded down to a whole frame
// volume in hundredths of a decibel, -10000 (silent) .. 0 (full); pan -10000 (left) .. 10000
// (right), attenuating the other side by |pan| / 100 dB. Out of range: false, unchanged.
bool SetSoundVolume(SoundBuffer* buffer, int32_t volume);
bool GetSoundVolume(SoundBuffer* buffer, int32_t* volume);
bool SetSoundPan(SoundBuffer* buffer, int32_t pan);
bool GetSoundPan(SoundBuffer* buffer, int32_t* pan);

// stream player: events set when the play position passes the byte at an offset, or at stop
// (a Stop call or the end of a buffer played once). Only while stopped; count 0 clears them.
constexpr uint32_t kNotifyAtStop = 0xFFFFFFFFu;
constexpr int kMaxSoundNotifications = 8;
struct SoundNotification {
  uint32_t offset = 0;
  SyncEvent* event = nullptr;
};
bool SetSoundNotifications(SoundBuffer* buffer, const SoundNotification* notifications, int count);

}  // namespace platform
