#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SelectBackend(platform::Backend::Headless);
    platform::headless::Reset();
    root = fs::temp_directory_path() / ("kt_files_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "DAT");
    std::ofstream(root / "DAT" / "Char.dat") << "abc";
    platform::SetGameFolder(root.string());
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(Files, PathsMatchInAnyLetterCaseWithBackslashes) {
  std::string host;
  ASSERT_TRUE(platform::ResolvePath("dat\\CHAR.DAT", false, &host));
  EXPECT_EQ(host, (root / "DAT" / "Char.dat").string());
  ASSERT_TRUE(platform::ResolvePath("dat\\font20.dat", true, &host));
  EXPECT_EQ(host, (root / "DAT" / "font20.dat").string());
}

TEST_F(Files, NamesThatLeaveTheGameFolderAreRefused) {
  std::string host;
  for (const char* bad : {"..\\x", "DAT\\..\\..\\x", "\\etc\\passwd", "/etc/passwd", "C:\\x", ""})
    EXPECT_FALSE(platform::ResolvePath(bad, true, &host)) << bad;
  EXPECT_FALSE(platform::IsSafeComponent(".."));
  EXPECT_FALSE(platform::IsSafeComponent("a\\b"));
  EXPECT_TRUE(platform::IsSafeComponent("bgm01"));
}

TEST_F(Files, SettingsRoundTripAndMissingValue) {
  platform::SetSettingsFolder((root / "cfg").string());
  uint8_t buf[8] = {};
  uint32_t size = sizeof buf;
  EXPECT_EQ(platform::SettingsQuery("SoftWare\\VRX\\KT", "KeyWait", buf, &size), -1);
  EXPECT_EQ(platform::SettingsWriteDword("SoftWare\\VRX\\KT", "KeyWait", 0x1FF), 1);
  size = sizeof buf;
  EXPECT_EQ(platform::SettingsQuery("SoftWare\\VRX\\KT", "KeyWait", buf, &size), 0);
  EXPECT_EQ(buf[0], 0xFF);
  EXPECT_EQ(buf[1], 0x01);
  size = sizeof buf;
  EXPECT_EQ(platform::SettingsQuery("SoftWare\\VRX\\KT", "Other", buf, &size), platform::kSettingsMissing);
  platform::headless::FailSettingsWrite(true);
  EXPECT_EQ(platform::SettingsWriteDword("SoftWare\\VRX\\KT", "KeyWait", 1), 0);
}

TEST(Random, FifteenBitGeneratorIsSeedable) {
  platform::SeedRandom(1);
  EXPECT_EQ(platform::Random(), 41);
  EXPECT_EQ(platform::Random(), 18467);
  EXPECT_EQ(platform::Random(), 6334);
}

}  // namespace
