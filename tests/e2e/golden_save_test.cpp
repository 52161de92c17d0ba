// A recorded play-through of fresh sample data must leave the slot files stored beside its script,
// byte for byte: any change of game logic on the way shows as the regions and fields of the save
// that differ. The game's entry in this process and the built program play the same script and
// leave the same slots and captures; scripts/record-golden.sh stores new references
// (KT_RECORD_GOLDEN=1 on the first test). The script is the whole story's: its town's save point
// in slot 3, the last one before the ending in slot 8, saved over the sample's game there, and the
// ending's flag in the settings store.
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

#include "engine/utils.h"
#include "game/settings.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/save_diff.h"
#include "tests/support/save_writer.h"

namespace kt {
namespace {

// The script tests/e2e/golden/<name>.txt, the slots it writes and their reference files there.
struct GoldenSlot {
  int slot;
  const char* file;
};
struct GoldenCase {
  const char* name;
  std::vector<GoldenSlot> slots;
  bool ends = false;  // the run plays the ending, which sets "EndingFlag" in the settings store
};
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }
const GoldenCase kGoldenCases[] = {
    {"story", {{3, "story_town.sav"}, {8, "story_last.sav"}}, true},
};

// A fresh program's first seed of the generator.
constexpr uint32_t kProgramSeed = 1;
// Room after the script's last line for the run to end by itself (its close line).
constexpr uint32_t kEndRoomMs = 20000;

fs::path GoldenFile(const std::string& name) { return fs::path(KT_SOURCE_DIR) / "tests/e2e/golden" / name; }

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

class GoldenSave : public SampleGame, public ::testing::WithParamInterface<GoldenCase> {
 protected:
  void SetUp() override {
    SampleGame::SetUp();
    const fs::path path = GoldenFile(std::string(GetParam().name) + ".txt");
    script = ReadText(path);
    ASSERT_FALSE(script.empty()) << path;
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

  // The slot files the run wrote (new or no longer as the sample data has them): exactly the
  // case's slots, by slot number.
  ::testing::AssertionResult WrittenSlots(std::map<int, test::Bytes>* slots, const fs::path& dir) {
    std::vector<int> written, expected;
    for (int s = 0; s < 9; ++s) {
      const fs::path now = dir / SlotName(s), before = fs::path(SampleTemplate::Path()) / SlotName(s);
      if (!fs::exists(now)) continue;
      if (!fs::exists(before) || ReadBytes(now) != ReadBytes(before)) written.push_back(s);
    }
    for (const GoldenSlot& g : GetParam().slots) expected.push_back(g.slot);
    if (written != expected) {
      std::string list;
      for (int s : written) list += " " + SlotName(s);
      return ::testing::AssertionFailure() << "the run wrote " << written.size() << " slot files:" << list << ", not "
                                           << expected.size();
    }
    for (int s : written) (*slots)[s] = ReadBytes(dir / SlotName(s));
    return ::testing::AssertionSuccess();
  }

  // The settings store's "EndingFlag" after a run in this process, 0 when absent.
  static uint32_t EndingFlagHere() {
    SelectSettingsKey();
    uint32_t value = 0, size = sizeof value;
    return QueryRegValue("EndingFlag", &value, &size) == 0 ? value : 0;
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
  std::thread program;
  int programCode = -1;
};

TEST_P(GoldenSave, TheRecordedScriptLeavesTheStoredSlotByteForByte) {
  ASSERT_EQ(PlayHere(), 0) << "the script ends the game with its close line";
  if (GetParam().ends) { EXPECT_EQ(EndingFlagHere(), 1u); }
  std::map<int, test::Bytes> slots;
  ASSERT_TRUE(WrittenSlots(&slots, folder.path()));
  for (const GoldenSlot& g : GetParam().slots) {
    const test::Bytes& slot = slots[g.slot];
    const fs::path file = GoldenFile(g.file);
    ASSERT_EQ(slot.size(), test::kSaveSlotBytes) << SlotName(g.slot);
    const test::Bytes reference = ReadBytes(file);
    if (std::getenv("KT_RECORD_GOLDEN")) {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(slot.data()), static_cast<std::streamsize>(slot.size()));
      out.close();
      ASSERT_TRUE(out) << "cannot write " << file;
      const std::string changes = reference.empty() ? "there was no reference\n" : test::DescribeSaveDiff(reference, slot);
      std::printf("%s written from %s of this run; %s", file.c_str(), SlotName(g.slot).c_str(),
                  changes.empty() ? "no region changed\n"
                                  : ("from the former reference (expected) to this run (actual):\n" + changes).c_str());
      continue;
    }
    ASSERT_FALSE(reference.empty()) << file << " is missing: bash scripts/record-golden.sh";
    EXPECT_TRUE(SameSlot(reference, slot, SlotName(g.slot) + " of this run against " + file.string()));
  }
}

// A second run, in this process, and the built program, run at the same time, leave the stored
// slots and write the same captures.
TEST_P(GoldenSave, TheBuiltProgramLeavesTheSameSlotAndCapturesAsTheGameHere) {
  for (const GoldenSlot& g : GetParam().slots)
    ASSERT_FALSE(ReadBytes(GoldenFile(g.file)).empty()) << g.file << " is missing: bash scripts/record-golden.sh";
  StartProgram();
  EXPECT_EQ(PlayHere(), 0);
  ASSERT_EQ(WaitProgram(), 0) << programErrors;
  std::map<int, test::Bytes> here, built;
  ASSERT_TRUE(WrittenSlots(&here, folder.path()));
  ASSERT_TRUE(WrittenSlots(&built, Game("program")));
  for (const GoldenSlot& g : GetParam().slots) {
    const std::string name = SlotName(g.slot);
    EXPECT_TRUE(SameSlot(ReadBytes(GoldenFile(g.file)), here[g.slot], "this run's " + name + " against " + g.file));
    EXPECT_TRUE(SameSlot(here[g.slot], built[g.slot], "the built program's " + name + " against this run's"));
  }
  if (GetParam().ends) {
    const std::string store = ReadText(Game("program/config/SoftWare_VRX_KT.txt"));
    EXPECT_NE(store.find("EndingFlag=1\n"), std::string::npos) << "the built program's settings store";
  }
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

INSTANTIATE_TEST_SUITE_P(Golden, GoldenSave, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kt
