// The story's own files damaged in turn on copies of the sample data: map 63, its script, the
// dungeon table, the world map's picture, the sample slot, the opening's CD track, the map and
// graphics packs, the characters' table and the whole folder. The built program plays each copy
// headless in a child process (the runs of a test side by side, beside an undamaged run): it
// reaches the title as the undamaged run does, plays on as far as the damage allows, names the
// damaged file and why on its standard error, leaves no sanitizer report and ends with 0.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

namespace fs = std::filesystem;

using Damage = std::function<void(const fs::path&)>;

void Truncate(const fs::path& file, double share) {
  fs::resize_file(file, static_cast<uintmax_t>(static_cast<double>(fs::file_size(file)) * share));
}

void Poke(const fs::path& file, size_t at, size_t n, uint8_t value) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(at));
  for (size_t i = 0; i < n; ++i) f.put(static_cast<char>(value));
}

Damage Cut(const char* file, double share) {
  return [=](const fs::path& game) { Truncate(game / file, share); };
}
Damage Fill(const char* file, size_t at, size_t n, uint8_t value) {
  return [=](const fs::path& game) { Poke(game / file, at, n, value); };
}

// A report line as the program writes it (UTF-8).
std::string Line(const char8_t* text) { return "kestrel: " + std::string(reinterpret_cast<const char*>(text)); }

// Where a named entry's stored data begins in a pack (the 4 reserved bytes, then its stream),
// 0 when the pack has no such entry.
size_t PackEntryOffset(const fs::path& pack, const std::string& name) {
  const std::vector<uint8_t> bytes = ReadBytes(pack);
  if (bytes.size() < 13) return 0;
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + 9, 4);
  for (size_t i = 0; i < count && 13 + 20 * (i + 1) <= bytes.size(); ++i) {
    const char* entry = reinterpret_cast<const char*>(bytes.data() + 13 + 20 * i);
    if (std::string(entry, strnlen(entry, 16)) != name) continue;
    uint32_t offset = 0;
    std::memcpy(&offset, entry + 16, 4);
    return offset;
  }
  return 0;
}

// The world map's picture inside the graphics pack: its stream's unpacked size, or its packed
// bytes, overwritten.
Damage WorldMapPicture(size_t at, size_t n, uint8_t value) {
  return [=](const fs::path& game) {
    const size_t entry = PackEntryOffset(game / "grpdata.pac", "move00.bmp");
    ASSERT_NE(entry, 0u) << "no move00.bmp in the graphics pack";
    Poke(game / "grpdata.pac", entry + at, n, value);
  };
}

// The new game's road in the built program: the story's line, choice and answer, then running
// south off map 63 onto the world map, whose place under the pointer leads to map 1. The title
// is captured before the new game.
std::string TripScript() {
  std::string script = test::AfterNewGame(
      "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
      "at 7000 key 1c down\nat 7050 key 1c up\nat 7500 capture field.png\n"
      "at 7984 key d0 down\nat 7984 key 2a down\nat 9000 capture world.png\nat 9100 key d0 up\nat 9100 key 2a up\n"
      "at 9500 key 1c down\nat 9550 key 1c up\nat 12000 capture map1.png\nat 12500 close\n");
  script.insert(std::strlen(test::kSkipOpening), "at 3300 capture title.png\n");
  return script;
}

// The title's load window (down twice onto its item, decide) and the load of the first slot.
const char* const kLoadScript =
    "at 100 key 1c down\nat 2300 key 1c up\nat 3300 capture title.png\n"
    "at 3400 key d0 down\nat 3450 key d0 up\nat 3600 key d0 down\nat 3650 key d0 up\n"
    "at 3800 key 1c down\nat 3850 key 1c up\nat 4500 capture load.png\n"
    "at 4600 key d0 down\nat 4650 key d0 up\nat 4800 key 1c down\nat 4850 key 1c up\n"
    "at 7000 capture loaded.png\nat 7100 close\n";

// The developer start's launcher: dungeon 0, floor 1, GO.
const char* const kDungeonScript =
    "at 500 launcher 1008 1\nat 500 launcher 1012 1\nat 600 launcher go\n"
    "at 3000 capture dungeon.png\nat 3100 close\n";

struct ProgramRun {
  ProgramRun(std::string name, std::string script, Damage damage, std::string environment, std::string says = "")
      : name(std::move(name)),
        script(std::move(script)),
        damage(std::move(damage)),
        environment(std::move(environment)),
        says(std::move(says)) {}
  std::string name;
  std::string script;
  Damage damage;
  std::string environment;
  std::string says;  // a line its standard error holds
  // after the run
  int exit = -1;
  std::string errors;
  fs::path folder;

  test::RgbPicture Capture(const std::string& picture) const {
    test::RgbPicture p;
    if (!test::ReadPng((folder / "captures" / (picture + ".png")).string(), &p)) p = {};
    return p;
  }
};

bool Same(const test::RgbPicture& a, const test::RgbPicture& b) {
  return a.width == 640 && a.height == 480 && a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// Rows y0 to y1 of both pictures alike.
bool SameRows(const test::RgbPicture& a, const test::RgbPicture& b, int y0, int y1) {
  if (a.width != 640 || a.height != 480 || b.width != 640 || b.height != 480) return false;
  const size_t from = static_cast<size_t>(y0) * 640 * 3, to = static_cast<size_t>(y1) * 640 * 3;
  return std::equal(a.rgb.begin() + from, a.rgb.begin() + to, b.rgb.begin() + from);
}

bool Shows(const test::RgbPicture& p) {
  if (p.width != 640 || p.height != 480) return false;
  size_t lit = 0;
  for (uint8_t v : p.rgb) lit += v > 16;
  return lit > 3000;
}

struct StageDamage;

class SliceDamage : public ::testing::Test {
 protected:
  void PlayDamagedStageSlots(const std::vector<StageDamage>& damages);
  // Each run on its own copy of the sample data, all at once; the child's standard error kept.
  void PlayAll(std::vector<ProgramRun>& runs) {
    ASSERT_TRUE(fs::exists(SampleTemplate::Path() + "/grpdata.pac")) << "make_sample_data did not run";
    for (size_t i = 0; i < runs.size(); ++i) {
      ProgramRun& r = runs[i];
      r.folder = fs::path(root.path()) / ("run" + std::to_string(i));
      fs::copy(SampleTemplate::Path(), r.folder, fs::copy_options::recursive);
      fs::create_directories(r.folder / "captures");
      if (r.damage) r.damage(r.folder);
      std::ofstream(r.folder / "input.txt") << r.script;
    }
    std::vector<std::thread> children;
    for (ProgramRun& r : runs)
      children.emplace_back([&r] {
        const std::string f = r.folder.string();
        const std::string command = "cd '" + f + "' && env -u KT_DEVELOPER_START -u KT_GAME_DIR KT_BACKEND=headless " +
                                    "KT_MAX_MS=30000 KT_MESSAGE_BOXES=log KT_CONFIG_DIR='" + f + "/config' " +
                                    "KT_CAPTURE_DIR='" + f + "/captures' KT_INPUT_SCRIPT='" + f + "/input.txt' " +
                                    r.environment + " '" + kBuild + "/kestrel' > /dev/null 2> '" + f + "/stderr.txt'";
        const int status = std::system(command.c_str());
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const std::vector<uint8_t> err = ReadBytes(r.folder / "stderr.txt");
        r.errors.assign(err.begin(), err.end());
      });
    for (std::thread& t : children) t.join();
    for (const ProgramRun& r : runs) {
      SCOPED_TRACE(r.name);
      EXPECT_EQ(r.exit, 0) << r.errors;
      for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error"})
        EXPECT_EQ(r.errors.find(report), std::string::npos) << r.errors;
      if (!r.says.empty()) {
        EXPECT_NE(r.errors.find(r.says), std::string::npos) << r.errors;
      }
    }
  }

  // The run reached the same title as the undamaged one.
  static void ReachedTheTitle(const ProgramRun& r, const ProgramRun& undamaged) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(Shows(undamaged.Capture("title")));
    EXPECT_TRUE(Same(r.Capture("title"), undamaged.Capture("title")));
  }

  test::TempGameFolder root;
};

// Map 63 cut short or claiming a huge width: the new game starts all the same and its road goes
// on (the field, the world map, map 1 are shown) to the close.
TEST_F(SliceDamage, ADamagedMap63StillStartsTheNewGameAndItsRoadGoesOn) {
  std::vector<ProgramRun> runs = {
      {"undamaged", TripScript(), nullptr, ""},
      {"map 63 cut in half", TripScript(), Cut("data_ud/Evt_063.map", 0.5), "",
       Line(u8"Evt_063.map: layer offsets outside the file\n")},
      {"map 63 cut inside its header", TripScript(), Cut("data_ud/Evt_063.map", 0.0004), "",
       Line(u8"MapFileじゃない[Evt_063.map]\n")},
      {"map 63 with a huge width", TripScript(), Fill("data_ud/Evt_063.map", 16, 2, 0xFF), "",
       Line(u8"Evt_063.map: map size 65535 x")},
  };
  PlayAll(runs);
  for (size_t i = 1; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].name);
    ReachedTheTitle(runs[i], runs[0]);
    EXPECT_FALSE(Same(runs[i].Capture("field"), runs[0].Capture("field")));
    for (const char* stage : {"field", "world", "map1"}) EXPECT_TRUE(Shows(runs[i].Capture(stage))) << stage;
  }
}

const char* const kScriptRefused = "kestrel: FileError[SCR\\scr_063.scr]: not a script, or cut inside its header\n";

// Map 63's script cut short or overwritten: the map's set-up and story are lost, the new game's
// field runs on without them until the close.
TEST_F(SliceDamage, ADamagedMap63ScriptLeavesTheFieldRunning) {
  std::vector<ProgramRun> runs = {
      {"undamaged", TripScript(), nullptr, ""},
      {"script cut short", TripScript(), Cut("SCR/scr_063.scr", 0.3), "", kScriptRefused},
      {"script cut inside its block table", TripScript(), Cut("SCR/scr_063.scr", 0.01), "", kScriptRefused},
      {"script overwritten", TripScript(), Fill("SCR/scr_063.scr", 0, 600, 0xFF), "", kScriptRefused},
  };
  PlayAll(runs);
  for (size_t i = 1; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].name);
    ReachedTheTitle(runs[i], runs[0]);
    EXPECT_FALSE(Same(runs[i].Capture("field"), runs[0].Capture("field")));
    for (const char* stage : {"field", "world", "map1"})
      EXPECT_TRUE(fs::exists(runs[i].folder / "captures" / (std::string(stage) + ".png"))) << stage;
  }
}

// The dungeon table cut inside dungeon 0's record, with a huge count, or with its piece, chip and
// object sets out of range: the title is reached, and GO into the dungeon plays on until the
// close.
TEST_F(SliceDamage, ADamagedDungeonTableLeavesTheTitleAndTheDungeonRunning) {
  const struct {
    const char* name;
    Damage damage;
    std::string says;  // on the way into the dungeon
  } damages[] = {
      {"table cut inside the first record", Cut("DAT/Dungeon.dat", 0.25),
       Line(u8"DAT\\Dungeon.dat: 43 bytes, too short for 2 records\n")},
      {"table with a huge count", Fill("DAT/Dungeon.dat", 0, 4, 0xFF),
       Line(u8"DAT\\Dungeon.dat: 4294967295 records, the table holds")},
      {"first record's sets out of range", Fill("DAT/Dungeon.dat", 4 + 36, 6, 0xFF),
       Line(u8"mapdata.pac: 파일을　찾을　수　없습니다．(DUN_-1")},
  };
  std::vector<ProgramRun> runs = {{"undamaged", kLoadScript, nullptr, ""},
                           {"undamaged launcher", kDungeonScript, nullptr, "KT_DEVELOPER_START=1"}};
  for (const auto& d : damages) {
    runs.push_back({std::string(d.name) + " (title)", kLoadScript, d.damage, ""});
    runs.push_back({std::string(d.name) + " (launcher)", kDungeonScript, d.damage, "KT_DEVELOPER_START=1", d.says});
  }
  PlayAll(runs);
  EXPECT_TRUE(Shows(runs[1].Capture("dungeon")));
  for (size_t i = 2; i < runs.size(); i += 2) {
    ReachedTheTitle(runs[i], runs[0]);
    // the load does not read the table: it goes on as undamaged
    EXPECT_TRUE(Same(runs[i].Capture("loaded"), runs[0].Capture("loaded"))) << runs[i].name;
    EXPECT_TRUE(fs::exists(runs[i + 1].folder / "captures/dungeon.png")) << runs[i + 1].name;
  }
}

// The world map's picture with a huge unpacked size or its packed bytes overwritten: the world
// map is shown without it, and its place still leads on to map 1 as it does undamaged.
TEST_F(SliceDamage, ADamagedWorldMapPictureStillLeadsOnToMap1) {
  std::vector<ProgramRun> runs = {
      {"undamaged", TripScript(), nullptr, ""},
      {"picture's unpacked size huge", TripScript(), WorldMapPicture(8, 4, 0x7F), "",
       Line(u8"grpdata.pac: entry move00.bmp has a bad size\n")},
      {"picture's packed bytes overwritten", TripScript(), WorldMapPicture(12, 3000, 0xA5), "",
       Line(u8"move00.bmp: bad header size\n")},
  };
  PlayAll(runs);
  for (size_t i = 1; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].name);
    ReachedTheTitle(runs[i], runs[0]);
    EXPECT_TRUE(Same(runs[i].Capture("field"), runs[0].Capture("field")));
    EXPECT_FALSE(Same(runs[i].Capture("world"), runs[0].Capture("world")));
    EXPECT_TRUE(Shows(runs[0].Capture("map1")));
    EXPECT_TRUE(Same(runs[i].Capture("map1"), runs[0].Capture("map1")));
  }
}

// The sample slot cut short: the load window lists it as unused and refuses to load it, exactly
// as without the file. With its header overwritten it is listed and its intact body loads.
TEST_F(SliceDamage, ADamagedSampleSlotIsRefusedOrLoadedAsItsBytesAllow) {
  std::vector<ProgramRun> runs = {
      {"undamaged", kLoadScript, nullptr, ""},
      {"no slot", kLoadScript, [](const fs::path& game) { fs::remove(game / "tpdata00.kts"); }, ""},
      {"slot cut inside its header", kLoadScript, Cut("tpdata00.kts", 0.002), "",
       Line(u8"tpdata00.kts: 크기 43는 세이브 파일이 아닙니다\n")},
      {"slot cut in half", kLoadScript, Cut("tpdata00.kts", 0.5), "",
       Line(u8"tpdata00.kts: 크기 10852는 세이브 파일이 아닙니다\n")},
      {"slot's header overwritten", kLoadScript, Fill("tpdata00.kts", 0, 88, 0xFF), ""},
  };
  PlayAll(runs);
  const ProgramRun &undamaged = runs[0], &none = runs[1];
  EXPECT_FALSE(Same(none.Capture("load"), undamaged.Capture("load")));
  EXPECT_FALSE(Same(none.Capture("loaded"), undamaged.Capture("loaded")));
  for (size_t i = 2; i <= 3; ++i) {
    SCOPED_TRACE(runs[i].name);
    ReachedTheTitle(runs[i], undamaged);
    EXPECT_TRUE(Same(runs[i].Capture("load"), none.Capture("load")));
    EXPECT_TRUE(Same(runs[i].Capture("loaded"), none.Capture("loaded")));
  }
  const ProgramRun& header = runs[4];
  ReachedTheTitle(header, undamaged);
  EXPECT_FALSE(Same(header.Capture("load"), none.Capture("load")));
  EXPECT_TRUE(Same(header.Capture("loaded"), undamaged.Capture("loaded")));
}

// The title's load window on a stage slot: the menu's load item, the pointer off the window's
// lines, down onto the slot's line (the first step lands on slot 0), decide; then a few seconds
// of walking and Enter wherever the load has left the game.
std::string StageLoadScript(int slot) {
  std::string s =
      "at 100 key 1c down\nat 2300 key 1c up\nat 3300 capture title.png\n"
      "at 3400 key d0 down\nat 3450 key d0 up\nat 3600 key d0 down\nat 3650 key d0 up\n"
      "at 3800 key 1c down\nat 3850 key 1c up\nat 4300 mouse 630 470\n";
  for (int k = 0; k <= slot; ++k)
    s += "at " + std::to_string(4400 + 100 * k) + " key d0 down\nat " + std::to_string(4450 + 100 * k) + " key d0 up\n";
  return s +
         "at 5300 capture window.png\nat 5400 key 1c down\nat 5450 key 1c up\n"
         "at 7900 capture loaded.png\n"
         "at 8000 key cd down\nat 9000 key cd up\nat 9100 key d0 down\nat 10100 key d0 up\n"
         "at 10200 key 1c down\nat 10250 key 1c up\nat 11000 key 1 down\nat 11050 key 1 up\n"
         "at 11500 key c8 down\nat 12500 key c8 up\nat 12600 capture played.png\nat 12700 close\n";
}

// A stage slot's file name, and its bytes at a layout offset overwritten by a 32-bit value.
std::string SlotFile(int slot) { return "tpdata0" + std::to_string(slot) + ".kts"; }
Damage SlotWord(int slot, size_t at, uint32_t value) {
  return [=](const fs::path& game) {
    std::fstream f(game / SlotFile(slot), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    for (int b = 0; b < 4; ++b) f.put(static_cast<char>(value >> (8 * b) & 0xFF));
  };
}

// Offsets in a slot file: the walking party's and the roster's first entries, the bag's first
// stack and its used count, story variable 0 (the chapter), the map, the leader's place.
constexpr size_t kRoster0Character = 92, kParty0RosterSlot = 192;
constexpr size_t kBagStack0Id = 14208, kBagStack0Count = 14212, kBagUsed = 20348;
constexpr size_t kChapterVar = 20608, kSlotMap = 21684, kLeaderX = 21688, kLeaderY = 21692, kLeaderDir = 21700;

struct StageDamage {
  const char* name;
  int slot;
  Damage damage;
  const char8_t* says;  // null: no report expected
  bool refused;         // listed as unused or refused: the window stays as it was
  bool lit = true;      // the field shown after the walk
};

// Plays each damaged stage slot beside an undamaged one: the title is reached, a slot the game
// cannot restore is listed as unused or refused at the decide and the window stays; the others
// load and play on.
void SliceDamage::PlayDamagedStageSlots(const std::vector<StageDamage>& damages) {
  std::vector<ProgramRun> runs = {{"undamaged", StageLoadScript(4), nullptr, ""}};
  for (const StageDamage& d : damages)
    runs.push_back({d.name, StageLoadScript(d.slot), d.damage, "", d.says ? Line(d.says) : ""});
  PlayAll(runs);
  EXPECT_FALSE(SameRows(runs[0].Capture("window"), runs[0].Capture("loaded"), 330, 480));
  for (size_t i = 0; i < damages.size(); ++i) {
    const ProgramRun& r = runs[i + 1];
    SCOPED_TRACE(r.name);
    ReachedTheTitle(r, runs[0]);
    // The window's caption and its detail panel (the cursor's rainbow moves between them).
    EXPECT_EQ(SameRows(r.Capture("window"), r.Capture("loaded"), 0, 64) && SameRows(r.Capture("window"), r.Capture("loaded"), 330, 480),
              damages[i].refused);
    if (damages[i].lit) { EXPECT_TRUE(Shows(r.Capture("played"))); }
  }
}

// Each stage slot damaged in turn so that the game cannot restore it: cut short, too long, zeros,
// and indexes or places out of range.
TEST_F(SliceDamage, DamagedStageSlotsTheGameCannotRestoreAreRefused) {
  PlayDamagedStageSlots({
      {"slot 4 cut short", 4, Cut("tpdata04.kts", 0.6), u8"tpdata04.kts: 크기 13022는 세이브 파일이 아닙니다\n", true},
      {"slot 5 a byte too long", 5, [](const fs::path& g) { std::ofstream(g / "tpdata05.kts", std::ios::app | std::ios::binary).put(0); },
       u8"tpdata05.kts: 크기 21705는 세이브 파일이 아닙니다\n", true},
      {"slot 6 all zeros", 6, Fill("tpdata06.kts", 0, 21704, 0), nullptr, true},
      {"slot 7 map past the place names", 7, SlotWord(7, kSlotMap, 200), u8"tpdata07.kts: 맵 200은 범위 밖입니다\n", true},
      {"slot 8 roster character 50", 8, SlotWord(8, kRoster0Character, 50), u8"tpdata08.kts: 동료 0 (캐릭터 50, 필드 0)가 잘못되었습니다\n", true},
      {"slot 4 walking party's roster slot 9", 4, SlotWord(4, kParty0RosterSlot, 9), u8"tpdata04.kts: 파티 0 (캐릭터 0, 동료 9)가 잘못되었습니다\n", true},
      {"slot 5 bag item 600", 5, SlotWord(5, kBagStack0Id, 600), u8"tpdata05.kts: 아이템 0의 번호 600가 잘못되었습니다\n", true},
      {"slot 6 bag count of stacks huge", 6, SlotWord(6, kBagUsed, 0x7FFFFFFF), u8"tpdata06.kts: 아이템 수 2147483647가 너무 큽니다\n", true},
      {"slot 7 roster and walking party zeroed", 7, Fill("tpdata07.kts", 88, 132, 0), u8"tpdata07.kts: 선두 캐릭터가 없습니다\n", true},
      {"slot 4 leader past any map's east side", 4, SlotWord(4, kLeaderX, 30000),
       u8"tpdata04.kts: 선두의 위치 (30000, 50), 방향 4가 잘못되었습니다\n", true},
      {"slot 7 leader north of the map", 7, SlotWord(7, kLeaderY, 0xFFFFF000),
       u8"tpdata07.kts: 선두의 위치 (48, -4096), 방향 4가 잘못되었습니다\n", true},
      {"slot 6 leader facing 99", 6, SlotWord(6, kLeaderDir, 99), u8"tpdata06.kts: 선두의 위치 (64, 48), 방향 99가 잘못되었습니다\n",
       true},
  });
}

// Stage slots with odd values the game can hold: they load, and the game plays on.
TEST_F(SliceDamage, StageSlotsWithOddValuesLoadAndPlayOn) {
  PlayDamagedStageSlots({
      {"slot 7 bag stack count 5000", 7, SlotWord(7, kBagStack0Count, 5000), nullptr, false},
      {"slot 8 bag stack count negative", 8, SlotWord(8, kBagStack0Count, 0xFFFFFFFD), nullptr, false},
      {"slot 5 chapter 200", 5, SlotWord(5, kChapterVar, 200), nullptr, false},
      // the list's bytes: a chapter past the titles and a member past the portraits
      {"slot 6 header's chapter 255", 6, Fill("tpdata06.kts", 1, 1, 0xFF), nullptr, false},
      {"slot 4 header's first member 100", 4, Fill("tpdata04.kts", 4, 1, 100), nullptr, false},
      // a map without a script stays black around the party, which walks on
      {"slot 8 map with no data", 8, SlotWord(8, kSlotMap, 5), u8"FileOpenError[SCR\\scr_005.scr]", false, false},
  });
}

// The map pack cut short, the characters' table cut short or missing: the title is reached, the
// new game goes on as far as it can, and each says which file failed and why. A folder without
// any data says so for every file the game reads.
TEST_F(SliceDamage, ADamagedPackOrTableOrAnEmptyFolderSaysWhichFileFailedAndWhy) {
  const Damage empty = [](const fs::path& game) {
    for (const fs::directory_entry& e : fs::directory_iterator(game))
      if (e.path().filename() != "captures") fs::remove_all(e.path());
  };
  std::vector<ProgramRun> runs = {
      {"undamaged", TripScript(), nullptr, ""},
      {"map pack cut short", TripScript(), Cut("mapdata.pac", 0.3), "",
       Line(u8"mapdata.pac: entry Fld000.bmp runs outside the pack\n")},
      {"characters' table cut short", TripScript(), Cut("DAT/Char.dat", 0.5), "",
       Line(u8"DAT\\Char.dat: 수 8에 비해 파일이 짧습니다\n")},
      {"characters' table missing", TripScript(), [](const fs::path& game) { fs::remove(game / "DAT/Char.dat"); },
       "", Line(u8"DAT\\Char.dat: 파일이 없거나 비어 있습니다\n")},
      {"empty folder", TripScript(), empty, "", Line(u8"grpdata.pac: the pack cannot be opened\n")},
  };
  PlayAll(runs);
  for (size_t i = 1; i <= 3; ++i) ReachedTheTitle(runs[i], runs[0]);
  for (const char8_t* line : {u8"DAT\\Char.dat: 파일이 없거나 비어 있습니다\n", u8"DAT\\item.dat is missing\n",
                           u8"FileOpenError[SCR\\scr_063.scr]"})
    EXPECT_NE(runs[4].errors.find(Line(line)), std::string::npos) << Line(line);
}

// "track02.wav" cut inside its header or inside its samples: the opening runs silent, says so,
// and the title and the load go on as undamaged.
TEST_F(SliceDamage, ATruncatedCdTrackLeavesTheOpeningSilentAndSaysSo) {
  std::vector<ProgramRun> runs = {
      {"undamaged", kLoadScript, nullptr, ""},
      {"track cut inside its header", kLoadScript, Cut("track02.wav", 0.00005), ""},
      {"track cut inside its samples", kLoadScript, Cut("track02.wav", 0.5), ""},
  };
  PlayAll(runs);
  EXPECT_EQ(runs[0].errors.find("track02.wav"), std::string::npos) << runs[0].errors;
  for (size_t i = 1; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i].name);
    ReachedTheTitle(runs[i], runs[0]);
    EXPECT_NE(runs[i].errors.find("track02.wav is not a PCM WAV file"), std::string::npos) << runs[i].errors;
    EXPECT_TRUE(Same(runs[i].Capture("loaded"), runs[0].Capture("loaded")));
  }
}

}  // namespace
}  // namespace kt
