#include "game/settings.h"

#include "engine/utils.h"

namespace kt {

SettingsBlockRecord SettingsBlock = {1, 1, 0, 0, 0, 0, 1, 1, 3, 0};

namespace {

struct SettingEntry {
  const char* name;
  uint32_t SettingsBlockRecord::*value;
  uint32_t byDefault;
};

// The order of reading; SaveSettings writes the same but "EndingFlag".
constexpr SettingEntry kSettings[10] = {
    {"MessageWait", &SettingsBlockRecord::MessageWait, 1},
    {"KeyWait", &SettingsBlockRecord::KeyWait, 1},
    {"EffectSkip", &SettingsBlockRecord::EffectSkip, 0},
    {"FrameSkip", &SettingsBlockRecord::FrameSkip, 0},
    {"KeyConfig", &SettingsBlockRecord::KeyConfig, 0},
    {"PadConfig", &SettingsBlockRecord::PadConfig, 0},
    {"VoiceSwitch", &SettingsBlockRecord::VoiceSwitch, 1},
    {"MusicSwitch", &SettingsBlockRecord::MusicSwitch, 1},
    {"EndingFlag", &SettingsBlockRecord::EndingFlag, 0},
    {"KeyMode", &SettingsBlockRecord::KeyMode, 3},
};

// A preset number past the preset table falls back to the default preset.
void CheckPreset(const char* name, uint32_t* value) {
  if (*value < kKeyPresetCount) return;
  DebugPrint("%s %u has no key preset: preset 0 used\n", name, *value);
  *value = 0;
}

}  // namespace

void SelectSettingsKey() { SetRegistryKeyPath("SoftWare\\VRX\\KT"); }

void LoadSettings() {
  SelectSettingsKey();
  for (const SettingEntry& s : kSettings) {
    uint8_t buffer[8] = {};
    uint32_t size = sizeof buffer;
    if (QueryRegValue(s.name, buffer, &size) == 0) {
      SettingsBlock.*s.value = buffer[0];
    } else {
      SetRegDword(s.name, s.byDefault);
      SettingsBlock.*s.value = s.byDefault;
    }
  }
  CheckPreset("KeyConfig", &SettingsBlock.KeyConfig);
  CheckPreset("PadConfig", &SettingsBlock.PadConfig);
}

void SaveSettings() {
  SelectSettingsKey();
  for (const SettingEntry& s : kSettings)
    if (s.value != &SettingsBlockRecord::EndingFlag) SetRegDword(s.name, SettingsBlock.*s.value);
}

}  // namespace kt
