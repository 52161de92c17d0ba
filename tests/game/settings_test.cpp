/*
 * Checks how settings travel between the live SettingsBlock and the stored values, through
 * LoadSettings and SaveSettings. The fixture gives a test a temporary game folder and fills the
 * live block with 9s, so a field that loading skipped shows up. Tests then plant stored values
 * with Store or by writing the settings file, load, and compare LiveValues and Stored with tables
 * kept in the order of kNames. Names, defaults and live values share one index, so a change to one
 * order has to be made in all three.
 */
#include "game/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/utils.h"
#include "platform/headless/headless.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

constexpr const char* kNames[10] = {"MessageWait", "KeyWait",     "EffectSkip",  "FrameSkip",
                                    "KeyConfig",   "PadConfig",   "VoiceSwitch", "MusicSwitch",
                                    "KeyMode",     "EndingFlag"};
// Same index as kNames: kDefaults[8] = 3 is the default of KeyMode, and kDefaults[9] = 0 that of
// EndingFlag.
constexpr uint32_t kDefaults[10] = {1, 1, 0, 0, 0, 0, 1, 1, 3, 0};

// The stored value, or -1 when the store has none.
int64_t Stored(const char* name) {
  SelectSettingsKey();
  uint32_t value = 0, size = sizeof value;
  // The return type is wider than the stored one so that -1 cannot clash with a value: 0xFFFFFFFF
  // comes back as 4294967295.
  if (QueryRegValue(name, &value, &size) != 0) return -1;
  return value;
}

void Store(const char* name, uint32_t value) {
  SelectSettingsKey();
  // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
  ASSERT_EQ(SetRegDword(name, value), 1) << name;
}

// The live values in the order of kNames.
void LiveValues(uint32_t out[10]) {
  const SettingsBlockRecord& s = SettingsBlock;
  const uint32_t v[10] = {s.MessageWait, s.KeyWait,     s.EffectSkip,  s.FrameSkip, s.KeyConfig,
                          s.PadConfig,   s.VoiceSwitch, s.MusicSwitch, s.KeyMode,   s.EndingFlag};
  for (int i = 0; i < 10; ++i) out[i] = v[i];
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { SettingsBlock = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9}; }
  test::TempGameFolder folder;
};

TEST_F(SettingsTest, AFirstStartCreatesAllTenValuesWithTheirDefaults) {
  for (const char* name : kNames) ASSERT_EQ(Stored(name), -1) << name;
  LoadSettings();
  uint32_t live[10];
  LiveValues(live);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Stored(kNames[i]), kDefaults[i]) << kNames[i];
    EXPECT_EQ(live[i], kDefaults[i]) << kNames[i];
  }
}

TEST_F(SettingsTest, StoredValuesAreReadAsTheirLowByteAndValuesPastTheChoicesFallBack) {
  struct Case {
    const char* name;
    uint32_t stored;
    uint32_t live;
  };
  const Case cases[] = {
      {"MessageWait", 0x1FF, 1},    {"KeyMode", 0x103, 3},   {"KeyWait", 0x200, 0},
      {"VoiceSwitch", 0, 0},        {"EndingFlag", 1, 1},    {"KeyConfig", 7, 0},
      {"KeyConfig", 2, 2},          {"KeyConfig", 0x102, 2}, {"PadConfig", 3, 0},
      {"PadConfig", 0xFFFFFFFF, 0}, {"FrameSkip", 2, 2},
  };
  // The cases share one store, so values from earlier rounds remain; only the setting named by the
  // case is checked. MessageWait 0x1FF has the low byte 255, past its choices, and reads as the
  // default 1, while KeyMode 0x103 keeps its low byte 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
    Store(c.name, c.stored);
    LoadSettings();
    uint32_t live[10];
    LiveValues(live);
    for (int i = 0; i < 10; ++i) {
      if (std::string(kNames[i]) == c.name) {
        EXPECT_EQ(live[i], c.live);
      }
    }
    EXPECT_EQ(Stored(c.name), c.stored);  // reading never rewrites a stored value
  }
}

TEST_F(SettingsTest, EveryValueOutsideItsChoicesIsReadAsItsDefaultWithOneReportEach) {
  const uint32_t outside[10] = {200, 3, 2, 9, 7, 255, 5, 2, 0, 4};
  for (int i = 0; i < 10; ++i) Store(kNames[i], outside[i]);
  ::testing::internal::CaptureStderr();
  LoadSettings();
  const std::string reports = ::testing::internal::GetCapturedStderr();
  uint32_t live[10];
  LiveValues(live);
  const std::string file = folder.path() + "/config/SoftWare_VRX_KT.txt";
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(kNames[i]);
    EXPECT_EQ(live[i], kDefaults[i]);
    EXPECT_EQ(Stored(kNames[i]), outside[i]);  // the file is left as it is
    const std::string line = "kestrel: settings file " + file + ": " + kNames[i] + "=" +
                             std::to_string(outside[i]) + " is not one of its choices: " +
                             std::to_string(kDefaults[i]) + " used\n";
    EXPECT_NE(reports.find(line), std::string::npos) << reports;
  }
  // Ten line ends mean ten reports and nothing else on stderr, so a setting reported twice fails
  // here.
  EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 10);
  // Every choice is kept as it stands.
  const uint32_t last[10] = {2, 2, 1, 2, 2, 2, 0, 0, 1, 1};
  for (int i = 0; i < 10; ++i) Store(kNames[i], last[i]);
  ::testing::internal::CaptureStderr();
  LoadSettings();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  LiveValues(live);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(live[i], last[i]) << kNames[i];
}

TEST_F(SettingsTest, AnUnreadableStoreLineCountsAsMissing) {
  Store("KeyWait", 2);
  // Writing the file directly gets past Store, which can only write numbers. The default for the
  // unreadable line is then stored as well as live.
  folder.Write("config/SoftWare_VRX_KT.txt", std::string("KeyWait=2\nMessageWait=fast\n"));
  LoadSettings();
  EXPECT_EQ(SettingsBlock.KeyWait, 2u);
  EXPECT_EQ(SettingsBlock.MessageWait, 1u);
  EXPECT_EQ(Stored("MessageWait"), 1);
}

TEST_F(SettingsTest, ARefusedWriteLeavesTheDefaultsLiveForThisRun) {
  platform::headless::FailSettingsWrite(true);
  LoadSettings();
  uint32_t live[10];
  LiveValues(live);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(live[i], kDefaults[i]) << kNames[i];
    EXPECT_EQ(Stored(kNames[i]), -1) << kNames[i];
  }
  SaveSettings();
  EXPECT_EQ(Stored("MessageWait"), -1);
}

TEST_F(SettingsTest, SavingWritesNineLiveValuesAndLeavesTheEndingFlagToTheEnding) {
  LoadSettings();
  Store("EndingFlag", 1);  // the ending writes the store only
  EXPECT_EQ(SettingsBlock.EndingFlag, 0u);

  SettingsBlock = {0, 2, 1, 2, 1, 2, 0, 0, 1, 0};
  SaveSettings();
  uint32_t live[10];
  LiveValues(live);
  // Stops before index 9, EndingFlag, whose live 0 must not overwrite the stored 1.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Stored(kNames[i]), live[i]) << kNames[i];
  EXPECT_EQ(Stored("EndingFlag"), 1);

  // It takes a fresh load to bring the stored flag into the live block.
  LoadSettings();
  EXPECT_EQ(SettingsBlock.EndingFlag, 1u);
  EXPECT_EQ(SettingsBlock.KeyMode, 1u);
}

}  // namespace
}  // namespace kt
