/*
 * Checks how game paths, disc paths and settings reach the host's file system, and what is left on
 * disk when a write fails. The fixture builds a small game folder in the temporary directory, with
 * one file of known contents, and makes it the game folder of the headless backend. Faults are
 * armed through the headless calls just before the write they should hit. Disc roots come from the
 * environment variable KT_CDROM, which belongs to the whole process, so the tests that set it also
 * remove it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/utils.h"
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
    // The process id keeps test runs side by side apart; removing the folder first clears what an
    // earlier run with the same id may have left.
    root = fs::temp_directory_path() / ("kt_files_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "DAT");
    // The stream is a temporary, so it is closed and its bytes are on disk when the statement
    // ends.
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
  // With true the last name may be missing: it keeps the spelling asked for, while the folder
  // still takes the spelling on disk, DAT. With false above, the file had to exist.
  ASSERT_TRUE(platform::ResolvePath("dat\\font20.dat", true, &host));
  EXPECT_EQ(host, (root / "DAT" / "font20.dat").string());
}

TEST_F(Files, NamesThatLeaveTheGameFolderAreRefused) {
  std::string host;
  // Missing files are allowed here, so each refusal is due to the form of the name. DAT\..\..\x
  // goes down one folder and up two, which ends outside.
  for (const char* bad : {"..\\x", "DAT\\..\\..\\x", "\\etc\\passwd", "/etc/passwd", "C:\\x", ""})
    EXPECT_FALSE(platform::ResolvePath(bad, true, &host)) << bad;
  EXPECT_FALSE(platform::IsSafeComponent(".."));
  EXPECT_FALSE(platform::IsSafeComponent("a\\b"));
  EXPECT_TRUE(platform::IsSafeComponent("bgm01"));
}

// What FindOnDisc answers is a host path; only a path below a disc root opens as it stands.
TEST_F(Files, APathUnderADiscRootOpensAsTheDiscSearchAnsweredIt) {
  fs::create_directories(root / "disc1" / "CV");
  fs::create_directories(root / "elsewhere");
  std::ofstream(root / "disc1" / "CV" / "vo001.wav") << "clip";
  std::ofstream(root / "elsewhere" / "x.wav") << "x";
  const std::string disc = (root / "disc1").string();
  EXPECT_EQ(platform::OpenRead((disc + "/CV/vo001.wav").c_str()), nullptr);  // no disc roots yet
  // The roots are separated by colons and counted from 0, so disc is number 1, even though
  // /nowhere does not exist.
  setenv("KT_CDROM", ("/nowhere:" + disc).c_str(), 1);
  std::string host;
  ASSERT_TRUE(platform::FindOnDisc(1, "cv\\VO001.wav", &host));
  platform::File* f = platform::OpenRead(host.c_str());
  ASSERT_NE(f, nullptr);
  char text[8] = {};
  // Eight bytes are asked for and the file has four; the zeros in text then end the string for the
  // comparison.
  EXPECT_EQ(platform::ReadBytes(f, text, 8), 4);
  EXPECT_STREQ(text, "clip");
  platform::CloseFile(f);
  // Refused are paths that start under the root but climb out, a file outside it, the root and a
  // folder themselves, and disc1x, which merely begins with the same letters as the root.
  for (const std::string& bad : {disc + "/../elsewhere/x.wav", disc + "/CV/../../elsewhere/x.wav",
                                 (root / "elsewhere" / "x.wav").string(), disc, disc + "/CV", disc + "x/CV/vo001.wav"})
    EXPECT_EQ(platform::OpenRead(bad.c_str()), nullptr) << bad;
  EXPECT_EQ(platform::OpenWrite((disc + "/CV/new.wav").c_str()), nullptr);  // discs are read only
  unsetenv("KT_CDROM");
}

TEST_F(Files, SettingsRoundTripAndMissingValue) {
  platform::SetSettingsFolder((root / "cfg").string());
  uint8_t buf[8] = {};
  uint32_t size = sizeof buf;
  EXPECT_EQ(platform::SettingsQuery("SoftWare\\VRX\\KT", "KeyWait", buf, &size), -1);
  EXPECT_EQ(platform::SettingsWriteDword("SoftWare\\VRX\\KT", "KeyWait", 0x1FF), 1);
  // The size is passed by pointer, so it is set again before each query.
  size = sizeof buf;
  EXPECT_EQ(platform::SettingsQuery("SoftWare\\VRX\\KT", "KeyWait", buf, &size), 0);
  // 0x1FF comes back as bytes with the lowest first: FF, then 01.
  EXPECT_EQ(buf[0], 0xFF);
  EXPECT_EQ(buf[1], 0x01);
  size = sizeof buf;
  EXPECT_EQ(platform::SettingsQuery("SoftWare\\VRX\\KT", "Other", buf, &size), platform::kSettingsMissing);
  platform::headless::FailSettingsWrite(true);
  EXPECT_EQ(platform::SettingsWriteDword("SoftWare\\VRX\\KT", "KeyWait", 1), 0);
}

TEST_F(Files, SettingsFileWithGarbageLinesIsReadAroundThem) {
  fs::create_directories(root / "cfg");
  platform::SetSettingsFolder((root / "cfg").string());
  std::ofstream(root / "cfg" / "SoftWare_VRX_KT.txt", std::ios::binary)
      << "KeyWait=3\n\x01\x02garbage\nMessageWait=\nFrameSkip=-1\n=5\nKeyMode= 3\nEndingFlag=7x\n"
      << "Big=4294967296\nVoiceSwitch=1\r\nno newline at the end";
  testing::internal::CaptureStderr();
  uint32_t v = 0, size = 4;
  EXPECT_EQ(platform::SettingsQuery("SoftWare\\VRX\\KT", "KeyWait", &v, &size), 0);
  EXPECT_EQ(v, 3u);
  size = 4;
  EXPECT_EQ(platform::SettingsQuery("SoftWare\\VRX\\KT", "VoiceSwitch", &v, &size), 0);
  EXPECT_EQ(v, 1u);
  for (const char* bad : {"MessageWait", "FrameSkip", "KeyMode", "EndingFlag", "Big"}) {
    size = 4;
    EXPECT_EQ(platform::SettingsQuery("SoftWare\\VRX\\KT", bad, &v, &size), platform::kSettingsMissing) << bad;
  }
  std::string report = testing::internal::GetCapturedStderr();
  // Each bad line is reported, once however often the file is read.
  for (const char* line : {"line 2 ", "line 3 ", "line 4 ", "line 5 ", "line 6 ", "line 7 ", "line 8 ", "line 10 "})
    EXPECT_NE(report.find(line), std::string::npos) << line;
  EXPECT_EQ(report.find("line 1 "), std::string::npos);
  EXPECT_EQ(report.find("line 2 "), report.rfind("line 2 "));
  // A write keeps the good values and drops the bad lines.
  EXPECT_EQ(platform::SettingsWriteDword("SoftWare\\VRX\\KT", "FrameSkip", 2), 1);
  size = 4;
  EXPECT_EQ(platform::SettingsQuery("SoftWare\\VRX\\KT", "KeyWait", &v, &size), 0);
  EXPECT_EQ(v, 3u);
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A save written through the game's whole-file write: a write that stops part way and a rename
// that is refused each fail it, and the file holds the last save whole; no temporary is left.
TEST_F(Files, AFailedWholeFileWriteLeavesTheOldFileWhole) {
  const fs::path save = root / "DAT" / "Char.dat";
  const char next[] = "0123456789";
  struct Case {
    const char* name;
    void (*fault)();
  } cases[] = {
      {"write stops after 4 bytes", [] { platform::headless::FailNextWriteAfter(4); }},
      {"nothing written", [] { platform::headless::FailNextWriteAfter(0); }},
      {"rename refused", [] { platform::headless::RefuseNextRename(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.fault();
    EXPECT_EQ(kt::WriteWholeFile("dat\\char.dat", next, 10), 0u);
    EXPECT_EQ(Contents(save), "abc");
    // One entry means that neither a temporary nor a second file spelled char.dat lies beside
    // Char.dat.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "DAT"), fs::directory_iterator()), 1);
  }
  // Each fault takes one write; the next replaces the file.
  EXPECT_EQ(kt::WriteWholeFile("dat\\char.dat", next, 10), 10u);
  EXPECT_EQ(Contents(save), "0123456789");
  EXPECT_EQ(kt::WriteWholeFile("DAT\\New.dat", next, 3), 3u);
  EXPECT_EQ(Contents(root / "DAT" / "New.dat"), "012");
}

TEST_F(Files, ARefusedRenameKeepsTheOldSettings) {
  platform::SetSettingsFolder((root / "cfg").string());
  ASSERT_EQ(platform::SettingsWriteDword("SoftWare\\VRX\\KT", "KeyWait", 5), 1);
  // Settings are also replaced by a rename, so refusing it fails the write and leaves the 5
  // readable.
  platform::headless::RefuseNextRename();
  EXPECT_EQ(platform::SettingsWriteDword("SoftWare\\VRX\\KT", "KeyWait", 6), 0);
  uint32_t v = 0, size = 4;
  EXPECT_EQ(platform::SettingsQuery("SoftWare\\VRX\\KT", "KeyWait", &v, &size), 0);
  EXPECT_EQ(v, 5u);
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "cfg"), fs::directory_iterator()), 1);
}

// A disc root is searched with the rules of the game folder, which stays the game folder.
TEST_F(Files, FilesOnADiscRootAreFoundLikeGameFiles) {
  fs::create_directories(root / "disc" / "CV");
  std::ofstream(root / "disc" / "CV" / "VO01.wav") << "x";
  setenv("KT_CDROM", ((root / "nodisc").string() + ":" + (root / "disc").string()).c_str(), 1);
  std::string host;
  EXPECT_FALSE(platform::FindOnDisc(0, "cv\\vo01.wav", &host));
  ASSERT_TRUE(platform::FindOnDisc(1, "cv\\vo01.wav", &host));
  EXPECT_EQ(host, (root / "disc" / "CV" / "VO01.wav").string());
  // From disc/CV the two steps up reach the game folder, where DAT/Char.dat does exist, so it is
  // refused for leaving the disc root, not for being absent.
  EXPECT_FALSE(platform::FindOnDisc(1, "cv\\..\\..\\DAT\\Char.dat", &host));
  EXPECT_FALSE(platform::FindOnDisc(2, "cv\\vo01.wav", &host));
  EXPECT_EQ(platform::GameFolder(), root.string());
  unsetenv("KT_CDROM");
}

// The exact answers after seed 1 are pinned, so another generator of the same range could not take
// its place unnoticed.
TEST(Random, FifteenBitGeneratorIsSeedable) {
  platform::SeedRandom(1);
  EXPECT_EQ(platform::Random(), 41);
  EXPECT_EQ(platform::Random(), 18467);
  EXPECT_EQ(platform::Random(), 6334);
}

}  // namespace
