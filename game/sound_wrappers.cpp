/*
 * Plays music through the one stream, effects and voices through the sound slots, and runs their
 * volume fades. Starting a sound sets its fade record to the starting volume with no steps left;
 * the fade calls only write a target and a step count into that record. UpdateSoundFades then
 * moves the volumes and hands changed ones to the engine, so fades stand still between its calls.
 * The settings can switch off music and voices, but not effects.
 */
#include "game/sound_wrappers.h"

#include <algorithm>
#include <cstdio>

#include "engine/sound.h"
#include "engine/stream.h"
#include "engine/utils.h"
#include "game/settings.h"

namespace kt {

BgmStateRecord BgmState = {-1, -1, {0, 0, 0}};
VolumeFade SeChannelFades[kSeChannelCount] = {};

namespace {

// Channel numbers come from scripts: the fade table has sixteen entries.
bool IsChannel(int channel) {
  if (channel >= 0 && channel < kSeChannelCount) return true;
  ErrorPrint("no sound channel %d\n", channel);
  return false;
}

// A volume at the start of a sound: no fade running.
void StartAt(VolumeFade* fade, int volume) {
  fade->volume = fade->target = static_cast<int16_t>(volume);
  fade->steps = 0;
}

// One step of a fade; true when the volume changed and must be applied.
bool StepFade(VolumeFade* fade) {
  if (fade->volume == fade->target) {
    // Clears leftover steps, so the fade counts read 0 once the target is reached, even ahead of
    // time.
    fade->steps = 0;
    return false;
  }
  if (fade->steps > 0) {
    // Dividing by the steps still left spreads the rounding and lands exactly on the target: 255
    // to 0 in 4 steps gives 192, 128, 64, 0.
    fade->volume = static_cast<int16_t>(fade->volume + (fade->target - fade->volume) / fade->steps);
    --fade->steps;
  } else {
    // A fade of zero or fewer steps jumps to its target at the next update.
    fade->volume = fade->target;
  }
  return true;
}

// Loads and plays a file on a channel at full volume; 1 when it plays.
int PlayFullOnChannel(int channel, const char* file, int loop) {
  const int played = LoadAndPlaySoundSlot(channel, file, loop);
  SetSoundSlotVolume(channel, SoundVolumeToMb(255));
  // Drops a fade left over from the channel's previous sound, which would otherwise go on changing
  // the new one.
  StartAt(&SeChannelFades[channel], 255);
  return played;
}

}  // namespace

// Linear in decibels: 255 gives 0, 128 gives -4980 and 0 gives -10000.
int SoundVolumeToMb(int volume) { return -(255 - std::clamp(volume, 0, 255)) * 10000 / 255; }

// ---------------------------------------------------------------- music

void PlayBgm(int number, int loop, int volume, int mode) {
  // Stored before the checks below, so the piece is remembered even when the music switch is off.
  if (mode == 1) BgmState.remembered = static_cast<int16_t>(number);
  if (mode == 2) {
    if (BgmState.current == -1) return;
    number = BgmState.remembered;
  }
  const int16_t track = static_cast<int16_t>(number);
  if (track < 0) return;  // no piece: nothing remembered to replay
  // A piece already current plays on without a restart, and the new volume is not applied to it.
  if (track == BgmState.current || !SettingsBlock.MusicSwitch) return;
  BgmState.current = track;
  char file[32];
  std::snprintf(file, sizeof file, "BGM\\BGM%02d.wav", track);
  OpenStream(file);
  PlayStream(loop);
  SetStreamVolume(volume);
  StartAt(&BgmState.fade, volume);
}

void StopBgm() {
  // Lets the same number start again later. Until another piece starts, mode 2 does nothing.
  BgmState.current = -1;
  StopStream();
  CloseStream();
}

void FadeBgm(int target, int steps) {
  BgmState.fade.target = static_cast<int16_t>(target);
  BgmState.fade.steps = static_cast<int16_t>(steps);
}

int GetBgmFadeCount() { return BgmState.fade.steps; }

// ---------------------------------------------------------------- effects

int PlaySeChannel(int channel, const char* name, int loop) {
  if (!IsChannel(channel)) return -1;
  char file[272];
  const int n = std::snprintf(file, sizeof file, "WAV\\%s.wav", name ? name : "");
  // A result of 272 or more means the path was cut off, so names may have up to 263 characters.
  if (!name || n < 0 || static_cast<size_t>(n) >= sizeof file) {
    ErrorPrint("sound name too long for channel %d\n", channel);
    return -1;
  }
  PlayFullOnChannel(channel, file, loop);
  return channel;
}

int PlaySe(const char* name) {
  // Stays 0 when all channels are busy, so the new effect then replaces the one on channel 0.
  int channel = 0;
  for (int c = 0; c < kSeChannelCount; ++c)
    if (!IsSoundSlotPlaying(c)) {
      channel = c;
      break;
    }
  return PlaySeChannel(channel, name, 0);
}

void StopSeChannel(int channel) {
  if (!IsChannel(channel)) return;
  StopSoundSlot(channel);
  FreeSoundSlot(channel);
}

int IsSeChannelPlaying(int channel) { return IsChannel(channel) ? IsSoundSlotPlaying(channel) : 0; }

void FadeSeChannel(int channel, int target, int steps) {
  if (!IsChannel(channel)) return;
  SeChannelFades[channel].target = static_cast<int16_t>(target);
  SeChannelFades[channel].steps = static_cast<int16_t>(steps);
}

int GetSeFadeCount(int channel) { return IsChannel(channel) ? SeChannelFades[channel].steps : 0; }

// ---------------------------------------------------------------- voices

int PlayVoice(int channel, const char* folder, const char* name) {
  if (!IsChannel(channel) || !SettingsBlock.VoiceSwitch) return 0;
  const char* path = FindOnCdrom(folder, name, ".wav");
  if (!path) {
    ErrorPrint("voice %s is on no disc\n", name ? name : "");
    return 0;
  }
  return PlayFullOnChannel(channel, path, 0);
}

// ---------------------------------------------------------------- fades

void UpdateSoundFades() {
  if (StepFade(&BgmState.fade)) SetStreamVolume(BgmState.fade.volume);
  for (int c = 0; c < kSeChannelCount; ++c)
    if (StepFade(&SeChannelFades[c])) SetSoundSlotVolume(c, SoundVolumeToMb(SeChannelFades[c].volume));
}

}  // namespace kt
