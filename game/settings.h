// The ten player settings, read once at start from the settings store.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kt {

// The live settings. The first eight are one block, copied whole by the settings window;
// KeyMode and EndingFlag stand apart.
struct SettingsBlockRecord {
  uint32_t MessageWait;  // 0 whole at once, else the typing speed
  uint32_t KeyWait;      // 0-2: key repeat delay of the field
  uint32_t EffectSkip;   // 1 ends every slide, fade and effect animation at once
  uint32_t FrameSkip;    // 0-2: frames skipped between drawn frames
  uint32_t KeyConfig;    // 0-2: keyboard preset
  uint32_t PadConfig;    // 0-2: joystick preset
  uint32_t VoiceSwitch;
  uint32_t MusicSwitch;
  uint32_t KeyMode;     // 3 keyboard and mouse, 1 joystick
  uint32_t EndingFlag;  // 1 once the ending has been reached
};
static_assert(sizeof(SettingsBlockRecord) == 40);
static_assert(offsetof(SettingsBlockRecord, KeyMode) == 32);

extern SettingsBlockRecord SettingsBlock;

constexpr uint32_t kKeyPresetCount = 3;  // presets that KeyConfig and PadConfig select

void SelectSettingsKey();
void LoadSettings();
void SaveSettings();

}  // namespace kt
