// The CD audio device: a disc whose tracks are the files "track01.wav" .. "track50.wav" of the
// game folder, each played through the mixer as its own voice; and the CD's auxiliary volume.
#pragma once
#include <cstdint>

namespace platform {

constexpr int kMaxCdTracks = 50;
// A length or position: minutes, seconds and frames of 1/75 s.
struct CdTime {
  uint8_t minutes = 0, seconds = 0, frames = 0;
};
// The code of a CdNotify event (its value is the device, always 1).
constexpr uint32_t kCdNotifySuccessful = 1;  // the track played to its end
constexpr uint32_t kCdNotifySuperseded = 2;  // another play replaced it
constexpr uint32_t kCdNotifyAborted = 4;     // stopped or closed
constexpr uint32_t kCdFullVolume = 0xFFFFFFFFu;

// music window: opens the device and reads the disc's table of contents; false (closed) when
// the game folder holds no track file. Opening an open device answers true.
bool OpenCdDevice();
// stops a playing track (as StopCdTrack) and closes the device.
void CloseCdDevice();
bool CdDeviceOpen();
// the highest track number present (a missing lower number is a data track); 0 while closed.
int CdTrackCount();
// a track's length; 0:00:00 for a data track or a file the WAV checks refuse. False for a track
// outside 1..CdTrackCount or while closed.
bool CdTrackLength(int track, CdTime* length);
// plays a whole track once from its start; a playing track is replaced. notifyWindow (a hidden
// window, or nullptr) receives a CdNotify event at the end, stop or replacement. False (nothing
// plays) for a data track, a refused file or while closed.
bool PlayCdTrack(int track, void* notifyWindow);
// stops the track; false while closed.
bool StopCdTrack();
// true from a play until the track's end, a stop or the close.
bool CdTrackPlaying();
// the auxiliary volume: the low word left, the high word right, 0..0xFFFF each; full at start.
// The read can fail (a headless fault).
bool GetCdVolume(uint32_t* volume);
bool SetCdVolume(uint32_t volume);

namespace detail {
// the message loop's pump: ends a track whose time is up and posts its notification.
void PollCdAudio();
// headless Reset: the device closed, the volume full, faults and logs forgotten.
void ResetCdAudio();
}  // namespace detail

}  // namespace platform
