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
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/save_diff.h"
#include "tests/support/save_writer.h"

namespace kt {
namespace {

// The script tests/e2e/golden/<name>.txt and the slot file it leaves, <name>.sav.
const std::string kGolden = "provisional";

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

// The pictures the script's capture lines name.
size_t CaptureLines(const std::string& script) {
  std::istringstream in(script);
  std::string line;
  size_t n = 0;
  while (std::getline(in, line)) n += line.rfind("at ", 0) == 0 && line.find(" capture ") != std::string::npos;
  return n;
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

  // The built program on a fresh copy of the sample data.
  int PlayProgram() {
    for (const auto& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry.path());
    fs::copy(SampleTemplate::Path(), folder.path(), fs::copy_options::recursive);
    return RunProgram(script, "KT_MAX_MS=" + std::to_string(limitMs));
  }

  // The slot file the run wrote: the one slot that is new or no longer as the sample data has it.
  ::testing::AssertionResult WrittenSlot(test::Bytes* slot) {
    std::vector<int> written;
    for (int s = 0; s < 9; ++s) {
      const fs::path now = Game(SlotName(s)), before = fs::path(SampleTemplate::Path()) / SlotName(s);
      if (!fs::exists(now)) continue;
      if (!fs::exists(before) || ReadBytes(now) != ReadBytes(before)) written.push_back(s);
    }
    if (written.size() != 1) {
      std::string list;
      for (int s : written) list += " " + SlotName(s);
      return ::testing::AssertionFailure() << "the run wrote " << written.size() << " slot files, not one:" << list;
    }
    *slot = ReadBytes(Game(SlotName(written[0])));
    writtenName = SlotName(written[0]);
    return ::testing::AssertionSuccess();
  }

  // The pictures the script's capture lines wrote, by name.
  std::map<std::string, test::Bytes> Captures() const {
    std::map<std::string, test::Bytes> out;
    if (!fs::exists(Game("captures"))) return out;
    for (const auto& entry : fs::directory_iterator(Game("captures")))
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
};

TEST_F(GoldenSave, TheRecordedScriptLeavesTheStoredSlotByteForByte) {
  ASSERT_EQ(PlayHere(), 0) << "the script ends the game with its close line";
  test::Bytes slot;
  ASSERT_TRUE(WrittenSlot(&slot));
  ASSERT_EQ(slot.size(), test::kSaveSlotBytes) << writtenName;
  const test::Bytes reference = ReadBytes(GoldenFile(".sav"));

  if (std::getenv("KT_RECORD_GOLDEN")) {
    std::ofstream out(GoldenFile(".sav"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(slot.data()), static_cast<std::streamsize>(slot.size()));
    out.close();
    ASSERT_TRUE(out) << "cannot write " << GoldenFile(".sav");
    const std::string changes = test::DescribeSaveDiff(reference, slot);
    std::printf("%s written from %s of this run; %s", GoldenFile(".sav").c_str(), writtenName.c_str(),
                changes.empty() ? "no region changed\n"
                                : ("from the former reference (expected) to this run (actual):\n" + changes).c_str());
    return;
  }
  ASSERT_FALSE(reference.empty()) << GoldenFile(".sav") << " is missing: bash scripts/record-golden.sh";
  EXPECT_TRUE(SameSlot(reference, slot, writtenName + " of this run against " + GoldenFile(".sav").string()));
}

// A second run, in this process, and the built program leave the stored slot and write the same
// captures.
TEST_F(GoldenSave, TheBuiltProgramLeavesTheSameSlotAndCapturesAsTheGameHere) {
  const test::Bytes reference = ReadBytes(GoldenFile(".sav"));
  ASSERT_FALSE(reference.empty()) << GoldenFile(".sav") << " is missing: bash scripts/record-golden.sh";
  test::Bytes here, program;
  ASSERT_EQ(PlayHere(), 0);
  ASSERT_TRUE(WrittenSlot(&here));
  const std::map<std::string, test::Bytes> capturesHere = Captures();
  EXPECT_EQ(capturesHere.size(), CaptureLines(script)) << "every capture line writes its picture";
  ASSERT_EQ(PlayProgram(), 0) << programErrors;
  ASSERT_TRUE(WrittenSlot(&program));
  EXPECT_TRUE(SameSlot(reference, here, "this run's " + writtenName + " against " + GoldenFile(".sav").string()));
  EXPECT_TRUE(SameSlot(here, program, "the built program's " + writtenName + " against this run's"));
  const std::map<std::string, test::Bytes> capturesProgram = Captures();
  EXPECT_EQ(capturesHere.size(), capturesProgram.size());
  for (const auto& [name, picture] : capturesHere) {
    const auto other = capturesProgram.find(name);
    if (other == capturesProgram.end())
      ADD_FAILURE() << name << " was not written by the built program";
    else
      EXPECT_TRUE(other->second == picture) << name << " differs between this run and the built program";
  }
}

}  // namespace
}  // namespace kt
