// The sample data set that tools/make_sample_data writes, made once per build with the game's
// fonts already built, and a test base that plays it in a game folder of its own.
#pragma once
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/tactical_frame.h"
#include "engine/font.h"
#include "engine/shell.h"
#include "game/characters.h"
#include "game/ev_game_commands.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "maps/field_mode.h"
#include "maps/map_file.h"
#include "maps/world_map.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/e2e/game_steps.h"
#include "tests/e2e/process_state.h"
#include "tests/support/temp_folder.h"

namespace kt {

namespace fs = std::filesystem;

const std::string kBuild = KT_BINARY_DIR;
const char* const kFontFiles[3] = {"DAT/font20.dat", "DAT/font12.dat", "DAT/font16.dat"};

inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program's standard error without the reports that every start makes (the processor and
// the sprite tables' sizes): what is left reports a fault.
inline std::string FaultReports(const std::string& errors) {
  static const char* const kStartReports[] = {"kestrel: CPU Type: ", "kestrel: GraphicTable: ", "kestrel: Anime:\t",
                                              "kestrel: SprAnime:\t", "kestrel: Sprite:\t", "kestrel: MemorySize:\t"};
  std::string left;
  for (size_t at = 0; at < errors.size();) {
    const size_t end = std::min(errors.find('\n', at), errors.size() - 1) + 1;
    const std::string line = errors.substr(at, end - at);
    bool start = false;
    for (const char* report : kStartReports) start = start || line.rfind(report, 0) == 0;
    if (!start) left += line;
    at = end;
  }
  return left;
}

// The sample data set with the game's three fonts already built, made once for the build and
// copied into each test's game folder. Every test program of the build shares it: the first to
// need it makes it (the others wait on a lock), named after the tool and the test program that
// made it, so that either rebuilt makes it again.
class SampleTemplate {
 public:
  static const std::string& Path() {
    static SampleTemplate sample;
    return sample.path_;
  }

 private:
  // Size and modification time of a file, as a name part.
  static std::string Stamp(const std::string& file) {
    struct stat st = {};
    if (::stat(file.c_str(), &st) != 0) return "x";
    return std::to_string(st.st_size) + "-" + std::to_string(st.st_mtim.tv_sec) + "-" + std::to_string(st.st_mtim.tv_nsec);
  }
  SampleTemplate() {
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string program = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    const std::string family = kBuild + "/sample-template-" + fs::path(program).filename().string() + "-";
    path_ = family + Stamp(kBuild + "/tools/make_sample_data") + "-" + Stamp(program);
    const int lock = ::open((kBuild + "/sample-template.lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    if (!fs::exists(path_)) Make(family);
    if (lock >= 0) ::close(lock);
  }
  // Makes the set in a folder of its own and moves it into place once complete; drops the sets
  // an earlier build of this program made.
  void Make(const std::string& family) {
    const std::string work = path_ + ".part";
    std::error_code ec;
    fs::remove_all(work, ec);
    const std::string command = "'" + kBuild + "/tools/make_sample_data' '" + work + "' > /dev/null";
    if (std::system(command.c_str()) != 0) return;
    const std::string game = platform::GameFolder();
    platform::SetGameFolder(work);
    InitFontSystem();
    const int sizes[3] = {20, 12, 16};
    for (int c = 0; c < 3; ++c) LoadFont(c, sizes[c]);
    FreeFonts();
    platform::SetGameFolder(game);
    for (const auto& entry : fs::directory_iterator(kBuild, ec)) {
      const std::string other = entry.path().string();
      if (other.rfind(family, 0) == 0 && other != work) fs::remove_all(entry.path(), ec);
    }
    fs::rename(work, path_, ec);
  }
  std::string path_;
};

// The sample company with the generator seeded at 2024: characters 0-3 at levels 1, 5, 10 and
// 20, the first three walking.
inline void FormSampleCompany() {
  platform::SeedRandom(2024);
  ClearParty();
  AddCharacter(0, 1);
  AddCharacter(1, 5);
  AddCharacter(2, 10);
  AddCharacter(3, 20);
  for (int r = 0; r < 3; ++r) JoinFieldParty(r);
}

// The loose map 63 as the sample data holds it.
struct LooseMap {
  LooseMap(const fs::path& game) {
    const std::string game0 = platform::GameFolder();
    platform::SetGameFolder(game.string());
    loaded = LoadMapFromFile("data_ud\\Evt_063.map", &map) == 1;
    platform::SetGameFolder(game0);
  }
  ~LooseMap() {
    for (void* layer : {static_cast<void*>(map.chips), static_cast<void*>(map.objects),
                        static_cast<void*>(map.attributes), static_cast<void*>(map.events)})
      std::free(layer);
  }
  bool loaded = false;
  MapRecord map = {};
};

class SampleGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // Earlier games in this process leave state that a new program does not have.
    StartAsANewProgram();
    SetGameMode(0);
    DebugLaunch = 0;
    // The virtual clock starts again for every test: no frame waits for an earlier test's time.
    FieldPacing.next = 0;
    WorldMapState.nextFrame = 0;
    NextTickTime = kNoTick;
    DebugMode = 0;
    // A game closed on the field leaves its mode machine running (the next game's field would
    // go on with the old map) and, closed in a shop, the script's visit waiting for it.
    SetFieldModeState(0);
    FacilityActive = 0;
    ASSERT_TRUE(fs::exists(SampleTemplate::Path() + "/grpdata.pac")) << "make_sample_data did not run";
    for (const char* font : kFontFiles) ASSERT_TRUE(fs::exists(SampleTemplate::Path() + "/" + font)) << font;
    fs::copy(SampleTemplate::Path(), folder.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    DebugLaunch = 0;
    DebugMode = 0;
    platform::headless::SetDeveloperStart(false);
  }

  fs::path Game(const std::string& relative) const { return fs::path(folder.path()) / relative; }

  // The game's entry in this process, driven by an input script.
  int Play(const std::string& script) {
    std::string error;
    EXPECT_TRUE(platform::headless::ParseInputScript(script, &error)) << error;
    return WinMain(nullptr, nullptr, nullptr, 0);
  }

  // The built program in the game folder, with a settings folder of its own; answers its exit code
  // (-1 when it did not end normally) and keeps what it wrote on standard error.
  int RunProgram(const std::string& script, const std::string& environment = "") {
    const std::string scriptPath = folder.path() + "/input.txt";
    folder.Write("input.txt", script);
    fs::create_directories(Game("captures"));
    const std::string command = "cd '" + folder.path() + "' && env -u KT_DEVELOPER_START -u KT_GAME_DIR " +
                                "KT_BACKEND=headless KT_MAX_MS=60000 KT_CONFIG_DIR='" + folder.path() +
                                "/program-config' KT_CAPTURE_DIR='" + folder.path() + "/captures' " +
                                "KT_INPUT_SCRIPT='" + scriptPath + "' " + environment + " '" + kBuild +
                                "/kestrel' 2> '" + folder.path() + "/stderr.txt'";
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> err = folder.Read("stderr.txt");
    programErrors.assign(err.begin(), err.end());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  test::TempGameFolder folder;
  test::StepLog log;
  std::string programErrors;
};

}  // namespace kt
