// Music by number, sound effects on sixteen channels, voice clips from the disc, and the
// volume fades of the music and of each channel, stepped once a frame. Volumes are 0-255.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kSeChannelCount = 16;

// A volume that fades linearly to its target over the remaining steps.
struct VolumeFade {
  int16_t volume;
  int16_t target;
  int16_t steps;
};

struct BgmStateRecord {
  int16_t current;     // track number, -1 none
  int16_t remembered;  // replayed by mode 2
  VolumeFade fade;
};

extern BgmStateRecord BgmState;
extern VolumeFade SeChannelFades[kSeChannelCount];

// The sound slot's volume in hundredths of a decibel for a volume 0-255.
int SoundVolumeToMb(int volume);

void PlayBgm(int number, int loop, int volume, int mode);
void StopBgm();
void FadeBgm(int target, int steps);
int GetBgmFadeCount();

int PlaySeChannel(int channel, const char* name, int loop);
int PlaySe(const char* name);
void StopSeChannel(int channel);
int IsSeChannelPlaying(int channel);
void FadeSeChannel(int channel, int target, int steps);
int GetSeFadeCount(int channel);

int PlayVoice(int channel, const char* folder, const char* name);

void UpdateSoundFades();

}  // namespace kt
