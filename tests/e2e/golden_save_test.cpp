// A recorded play-through of fresh sample data must leave the slot file stored beside its script,
// byte for byte: any change of game logic on the way shows as the regions and fields of the save
// that differ. The game's entry in this process and the built program play the same script and
// leave the same slot and captures; scripts/record-golden.sh stores a new reference
// (KT_RECORD_GOLDEN=1 on the first case).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/save_diff.h"
#include "tests/support/save_writer.h"

namespace kt {
namespace {

// The script tests/e2e/golden/<name>.txt and the slot file it leaves, <name>.sav.
const std::string kGolden = "slice";

// A fresh program's first seed of the generator.
constexpr uint32_t kProgramSeed = 1;
// Room after the script's last line for the run to end by itself (its close line).
constexpr uint32_t kEndRoomMs = 20000;

fs::path GoldenFile(const std::string& extension) {
  return fs::path(KT_SOURCE_DIR) / "tests/e2e/golden" / (kGolden + extension);
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The time of the script's last line.
uint32_t LastLineMs(const std::string& script) {
  std::istringstream in(script);
  std::string line;
  long last = 0;
  while (std::getline(in, line))
    if (line.rfind("at ", 0) == 0) last = std::max(last, std::strtol(line.c_str() + 3, nullptr, 10));
  return static_cast<uint32_t>(last);
}

// The pictures the script's capture lines name (a name captured again is one picture).
size_t CaptureNames(const std::string& script) {
  std::istringstream in(script);
  std::string line;
  std::set<std::string> names;
  while (std::getline(in, line)) {
    const size_t at = line.find(" capture ");
    if (line.rfind("at ", 0) == 0 && at != std::string::npos) names.insert(line.substr(at + 9));
  }
  return names.size();
}

std::string SlotName(int slot) {
  char name[16];
  std::snprintf(name, sizeof name, "tpdata%02d.kts", slot);
  return name;
}

class GoldenSave : public SampleGame {
 protected:
  void SetUp() override {
    SampleGame::SetUp();
    script = ReadText(GoldenFile(".txt"));
    ASSERT_FALSE(script.empty()) << GoldenFile(".txt");
    limitMs = LastLineMs(script) + kEndRoomMs;
  }

  // The game's entry in this process from a fresh program's state: the backend reset (its clock
  // at its start) and the generator at its first seed, whatever the fixture's set-up drew.
  int PlayHere() {
    platform::headless::Reset();
    platform::headless::SetMaxMs(limitMs);
    fs::create_directories(Game("captures"));  // where the script's capture lines write
    platform::headless::SetCaptureDir(Game("captures").string());
    platform::ScriptRandomMod({});
    platform::SeedRandom(kProgramSeed);
    const int code = Play(script);
    platform::headless::SetMaxMs(0);
    platform::headless::SetCaptureDir("");
    return code;
  }

  // Starts the built program on its own copy of the sample data in the folder "program" of the
  // game folder; it runs while this process plays. WaitProgram answers its exit code (-1 when it
  // did not end normally).
  void StartProgram() {
    const fs::path dir = Game("program");
    fs::create_directories(dir / "captures");
    fs::copy(SampleTemplate::Path(), dir, fs::copy_options::recursive);
    std::ofstream(dir / "input.txt", std::ios::binary) << script;
    const std::string d = dir.string();
    const std::string command = "cd '" + d + "' && env -u KT_DEVELOPER_START -u KT_GAME_DIR KT_BACKEND=headless " +
                                "KT_MAX_MS=" + std::to_string(limitMs) + " KT_CONFIG_DIR='" + d + "/config' " +
                                "KT_CAPTURE_DIR='" + d + "/captures' KT_INPUT_SCRIPT='" + d + "/input.txt' '" +
                                kBuild + "/kestrel' 2> '" + d + "/stderr.txt'";
    program = std::thread([this, command] {
      const int status = std::system(command.c_str());
      programCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    });
  }
  int WaitProgram() {
    if (program.joinable()) program.join();
    programErrors = ReadText(Game("program/stderr.txt"));
    return programCode;
  }
  void TearDown() override {
    WaitProgram();
    SampleGame::TearDown();
  }

  // The slot file the run wrote: the one slot that is new or no longer as the sample data has it.
  ::testing::AssertionResult WrittenSlot(test::Bytes* slot, const fs::path& dir) {
    std::vector<int> written;
    for (int s = 0; s < 9; ++s) {
      const fs::path now = dir / SlotName(s), before = fs::path(SampleTemplate::Path()) / SlotName(s);
      if (!fs::exists(now)) continue;
      if (!fs::exists(before) || ReadBytes(now) != ReadBytes(before)) written.push_back(s);
    }
    if (written.size() != 1) {
      std::string list;
      for (int s : written) list += " " + SlotName(s);
      return ::testing::AssertionFailure() << "the run wrote " << written.size() << " slot files, not one:" << list;
    }
    *slot = ReadBytes(dir / SlotName(written[0]));
    writtenName = SlotName(written[0]);
    return ::testing::AssertionSuccess();
  }

  // The pictures the script's capture lines wrote, by name.
  static std::map<std::string, test::Bytes> Captures(const fs::path& dir) {
    std::map<std::string, test::Bytes> out;
    if (!fs::exists(dir)) return out;
    for (const auto& entry : fs::directory_iterator(dir))
      out[entry.path().filename().string()] = ReadBytes(entry.path());
    return out;
  }

  // Equal slots, or the regions and fields that differ.
  static ::testing::AssertionResult SameSlot(const test::Bytes& expected, const test::Bytes& actual,
                                             const std::string& what) {
    if (expected == actual) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << "\n" << test::DescribeSaveDiff(expected, actual);
  }

  std::string script;
  uint32_t limitMs = 0;
  std::string writtenName;
  std::thread program;
  int programCode = -1;
};

TEST_F(GoldenSave, TheRecordedScriptLeavesTheStoredSlotByteForByte) {
  ASSERT_EQ(PlayHere(), 0) << "the script ends the game with its close line";
  test::Bytes slot;
  ASSERT_TRUE(WrittenSlot(&slot, folder.path()));
  ASSERT_EQ(slot.size(), test::kSaveSlotBytes) << writtenName;
  const test::Bytes reference = ReadBytes(GoldenFile(".sav"));

  if (std::getenv("KT_RECORD_GOLDEN")) {
    std::ofstream out(GoldenFile(".sav"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(slot.data()), static_cast<std::streamsize>(slot.size()));
    out.close();
    ASSERT_TRUE(out) << "cannot write " << GoldenFile(".sav");
    const std::string changes = reference.empty() ? "there was no reference\n" : test::DescribeSaveDiff(reference, slot);
    std::printf("%s written from %s of this run; %s", GoldenFile(".sav").c_str(), writtenName.c_str(),
                changes.empty() ? "no region changed\n"
                                : ("from the former reference (expected) to this run (actual):\n" + changes).c_str());
    return;
  }
  ASSERT_FALSE(reference.empty()) << GoldenFile(".sav") << " is missing: bash scripts/record-golden.sh";
  EXPECT_TRUE(SameSlot(reference, slot, writtenName + " of this run against " + GoldenFile(".sav").string()));
}

// A second run, in this process, and the built program, run at the same time, leave the stored
// slot and write the same captures.
TEST_F(GoldenSave, TheBuiltProgramLeavesTheSameSlotAndCapturesAsTheGameHere) {
  const test::Bytes reference = ReadBytes(GoldenFile(".sav"));
  ASSERT_FALSE(reference.empty()) << GoldenFile(".sav") << " is missing: bash scripts/record-golden.sh";
  StartProgram();
  EXPECT_EQ(PlayHere(), 0);
  ASSERT_EQ(WaitProgram(), 0) << programErrors;
  test::Bytes here, built;
  ASSERT_TRUE(WrittenSlot(&here, folder.path()));
  EXPECT_TRUE(SameSlot(reference, here, "this run's " + writtenName + " against " + GoldenFile(".sav").string()));
  ASSERT_TRUE(WrittenSlot(&built, Game("program")));
  EXPECT_TRUE(SameSlot(here, built, "the built program's " + writtenName + " against this run's"));
  const std::map<std::string, test::Bytes> capturesHere = Captures(Game("captures"));
  const std::map<std::string, test::Bytes> capturesBuilt = Captures(Game("program/captures"));
  EXPECT_EQ(capturesHere.size(), CaptureNames(script)) << "every capture line writes its picture";
  EXPECT_EQ(capturesBuilt.size(), capturesHere.size());
  for (const auto& [name, picture] : capturesHere) {
    const auto other = capturesBuilt.find(name);
    if (other == capturesBuilt.end())
      ADD_FAILURE() << name << " was not written by the built program";
    else
      EXPECT_TRUE(other->second == picture) << name << " differs between this run and the built program";
  }
}

}  // namespace
}  // namespace kt
