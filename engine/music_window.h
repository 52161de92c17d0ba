// The music window: a hidden window of the class "MUSIC" whose procedure drives CD audio
// (mode 0), the MIDI sequencer (mode 1) or a MIDI stream (mode 2). Commands are messages sent
// on the main thread; the fade timer and the CD's end notification come through the loop.
#pragma once
#include <cstdint>

#include "platform/cd_audio.h"
#include "platform/midi.h"
#include "platform/threads.h"
#include "platform/window.h"

namespace kt {

constexpr int kMusicNameCount = 32;
constexpr int kMusicNameSize = 128;
constexpr int kMaxCdTrackCount = 50;
// The window's own messages (offsets from User).
constexpr uint32_t kMusicPlayMessage = 0;  // wParam loop, lParam track or file name
constexpr uint32_t kMusicStopMessage = 1;
constexpr uint32_t kMusicPauseMessage = 2;  // wParam 1 pause, 0 resume
constexpr uint32_t kMusicChannelVolumeMessage = 101;  // wParam channel, posted by the stream's callback
constexpr uint32_t kMusicFadeTimer = 0;

extern void* MusicWindow;
extern int MusicMode;        // 0 CD audio, 1 sequencer, 2 stream
extern int MusicDeviceOpen;  // the window's creation found the device usable
extern int MusicPlaying;     // from a successful play until a stop
extern int MusicLooping;
extern int MusicPaused;
extern int MusicFadeStep;   // volume change a timer tick, 0 no fade
extern int MusicVolume;     // 0..MusicMaxVolume
extern int MusicMaxVolume;  // -1 until the first play reads it
extern int MusicVolumeRead;  // 1 when MusicMaxVolume came from the device
extern int MidiMasterVolume;  // 0..1000
extern int MusicDevice;       // 1 while the CD device is open for a play
extern uint8_t CdTrackLengths[kMaxCdTrackCount][3];  // minutes, seconds, 1/75 s frames
extern int CdTrackCount;
extern int CdCurrentTrack;
extern uint32_t MusicStartTime;
extern int MusicNo;  // the piece last started through PlayMusic, 0 after StopMusic
extern char MusicNames[kMusicNameCount][kMusicNameSize];
extern char MusicFileName[kMusicNameSize];

// The stream player (mode 2). Its state and returned-buffer count change on the stream
// device's thread, under MidiPlayerMutex.
constexpr int kMidiStreamBufferBytes = 1024;
constexpr uint32_t kMidiStopWaitMs = 2000;
enum class MidiPlayerState { Stopped, Playing, Stopping, Ending };
extern MidiPlayerState MidiStreamState;
extern int MidiBuffersReturned;  // since the state became stopping or ending
extern platform::MidiBuffer MidiStreamBuffers[2];
extern int MidiChannelVolumes[16];  // 0..127, the file's own controller 7 values
extern platform::SyncEvent* BufferReturnEvent;

int CreateMusicWindow(void* owner, int mode);
void DestroyMusicWindow();
// Mode 0: CD track n; modes 1 and 2: the registered name n. Once or looping.
void PlayMusic(int n, int loop);
void PlayMusicTrack(int track, int loop);
void PlayMusicFile(const char* file, int loop);
void StopMusic();
void PauseMusic(int pause);
// Fades the music volume out (up 0) or in (up 1) in at most 32 steps of the timer's period
// ms / 50; ms 0 sets the volume at once.
void FadeMusic(int ms, int up);
void RestartMusic(int n, int loop);
int ChangeMusicMode(void* owner, int mode);
int RegisterMusicName(int n, const char* file);

int IsMusicFading();
uint32_t GetMusicPlayTime();
int IsMusicDeviceOpen();
int IsMusicPlaying();
int IsMusicLooping();
// The track or name number playing, 0 none.
int GetMusicNo();
int GetMusicMode();

// The window procedures of the three modes.
intptr_t CdAudioWindowProc(void* window, platform::EventKind message, uint32_t wParam, intptr_t lParam);
intptr_t SequencerWindowProc(void* window, platform::EventKind message, uint32_t wParam, intptr_t lParam);
intptr_t MidiStreamWindowProc(void* window, platform::EventKind message, uint32_t wParam, intptr_t lParam);
// Mode 2: opens the file and queues its first two buffers; 0, or 1 when nothing plays.
int StartMidiStream();
// Mode 2: stops, waits up to 2000 ms for both buffers, closes the stream and the file.
void StopMidiStream();
// Mode 2, on the stream device's thread: refills returned buffers, ends the song, follows the
// file's channel volumes.
void MidiStreamCallback(platform::MidiNotice notice, platform::MidiBuffer* buffer, uint32_t event, void* user);
// The device commands of the CD (device kCdAudioDevice) and the sequencer
// (platform::kMidiSequencerDevice), given through SendMciCommand.
constexpr int kCdAudioDevice = 1;
enum class MciCommand { Open, Close, Play, Stop, Seek, Status };
constexpr uint32_t kMciNotify = 1;        // Play: the end reaches parameters->window
constexpr uint32_t kMciStatusTracks = 2;  // Status: the CD's track count into value
constexpr uint32_t kMciStatusLength = 4;  // Status: the length of the CD's track into length
struct MciParameters {
  void* window = nullptr;
  int track = 0;
  const char* file = nullptr;  // the sequencer's Open: a file of the game folder
  uint32_t value = 0;
  platform::CdTime length;
};
constexpr uint32_t kMciErrorRefused = 1;      // the device refused the command
constexpr uint32_t kMciErrorUnsupported = 2;  // the device has no such command
// The error of a command, 0 on success; the text of an error is fetched and goes nowhere.
uint32_t SendMciCommand(int device, MciCommand command, uint32_t flags, MciParameters* parameters);
// The text of an error into text (size bytes with its NUL); 0 for an error that has none.
int GetMciErrorText(uint32_t error, char* text, int size);
// The disc's table of contents into CdTrackLengths and CdTrackCount; 1 or 0.
int OpenCdAudio();
// Stops a playing track, restores the volume and closes the device; 0 when that fails.
int StopCdAudio();

}  // namespace kt
