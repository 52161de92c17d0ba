/*
 * Moves the player settings between SettingsBlock and the settings store. One table ties a stored
 * name to its member, default and range, so loading and saving are two loops over it. Loading also
 * creates names it cannot read. Both select the settings key first, because the value calls that
 * follow carry only a name.
 */
#include "game/settings.h"

#include <cstring>

#include "engine/utils.h"
#include "platform/system.h"

namespace kt {

// Same values as the table's defaults, in member order: KeyMode's 3 comes before EndingFlag's 0,
// the reverse of the reading order.
SettingsBlockRecord SettingsBlock = {1, 1, 0, 0, 0, 0, 1, 1, 3, 0};

namespace {

struct SettingEntry {
  const char* name;
  uint32_t SettingsBlockRecord::*value;
  uint32_t byDefault;
  uint32_t last;        // the choices are 0..last
  bool joystickOrKeys;  // KeyMode: only 1 and 3
};

// The order of reading; SaveSettings writes the same but "EndingFlag".
constexpr SettingEntry kSettings[10] = {
    {"MessageWait", &SettingsBlockRecord::MessageWait, 1, 2, false},
    {"KeyWait", &SettingsBlockRecord::KeyWait, 1, 2, false},
    {"EffectSkip", &SettingsBlockRecord::EffectSkip, 0, 1, false},
    {"FrameSkip", &SettingsBlockRecord::FrameSkip, 0, 2, false},
    {"KeyConfig", &SettingsBlockRecord::KeyConfig, 0, kKeyPresetCount - 1, false},
    {"PadConfig", &SettingsBlockRecord::PadConfig, 0, kKeyPresetCount - 1, false},
    {"VoiceSwitch", &SettingsBlockRecord::VoiceSwitch, 1, 1, false},
    {"MusicSwitch", &SettingsBlockRecord::MusicSwitch, 1, 1, false},
    {"EndingFlag", &SettingsBlockRecord::EndingFlag, 0, 1, false},
    {"KeyMode", &SettingsBlockRecord::KeyMode, 3, 3, true},
};

// A range up to 3 would let 0 and 2 through for KeyMode, so its two values are tested singly.
bool IsChoice(const SettingEntry& s, uint32_t v) { return s.joystickOrKeys ? v == 1 || v == 3 : v <= s.last; }

}  // namespace

void SelectSettingsKey() { SetRegistryKeyPath("SoftWare\\VRX\\KT"); }

void LoadSettings() {
  SelectSettingsKey();
  for (const SettingEntry& s : kSettings) {
    // Zeroed so that a value shorter than four bytes still gives a defined number in the report
    // below.
    uint8_t buffer[8] = {};
    uint32_t size = sizeof buffer;
    if (QueryRegValue(s.name, buffer, &size) == 0) {
      SettingsBlock.*s.value = buffer[0];
      if (!IsChoice(s, buffer[0])) {
        // The store is outside input: a value no choice of the setting has is read as its default.
        uint32_t stored = 0;
        std::memcpy(&stored, buffer, sizeof stored);
        ErrorPrint("settings file %s: %s=%u is not one of its choices: %u used\n",
                   platform::SettingsFilePath(RegistryKeyPath).c_str(), s.name, stored, s.byDefault);
        SettingsBlock.*s.value = s.byDefault;
      }
    } else {
      // A failed read creates the entry with its default, EndingFlag included, which SaveSettings
      // leaves alone.
      SetRegDword(s.name, s.byDefault);
      SettingsBlock.*s.value = s.byDefault;
    }
  }
}

void SaveSettings() {
  SelectSettingsKey();
  for (const SettingEntry& s : kSettings)
    if (s.value != &SettingsBlockRecord::EndingFlag) SetRegDword(s.name, SettingsBlock.*s.value);
}

}  // namespace kt
