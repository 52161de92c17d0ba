// The sample's field maps keep a party that has just arrived: from every place a map's script
// puts the leader, a step in each direction but back the way it came leads to no exit of the map.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "maps/field_walk.h"
#include "maps/map_file.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/sample_scripts.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

constexpr int kLoadNamedScript = 0x42, kPlacePartyLeader = 0x79, kRegisterAreaTrigger = 0x90,
              kRegisterWarpEvent = 0x9D, kGoToWorldMap = 0xB4, kEnterDungeon = 0xB5, kEnd = 0x01;

// The members' feet, half-cells.
constexpr int kFootWidth = 8, kFootHeight = 4;

// A step: eight half-cells, about what a quarter of a second's press walks at a half-cell a frame.
constexpr int kStep = 8;

// Directions as the field counts them: 0 down, 2 left, 4 up, 6 right; -1 none.
constexpr int kDirections[4][3] = {{0, 0, 1}, {2, -1, 0}, {4, 0, -1}, {6, 1, 0}};

// Each place the sample's scripts put the leader, and the way back through the edge it came by
// (-1: none beside it, a door or counter that is examined, a first arrival or a load).
struct Arrival {
  const char* file;
  int x, y, back;
  bool load = false;  // a loaded game's place, beside what its stage was saved for
};
const Arrival kArrivals[] = {
    {"SCR/scr_001.scr", 52, 38, 6},     // from map 63: its east edge
    {"SCR/scr_001.scr", 44, 38, -1, true},  // a loaded game, right above the way down
    {"SCR/scr_000.scr", 40, 40, 0},         // from the world map: the south edge
    {"SCR/scr_072.scr", 40, 40, 0},         // from the world map: the south edge
    {"SCR/scr_001.scr", 38, 64, 0},     // from the world map: the south edge
    {"SCR/scr_063.scr", 64, 48, -1},    // the first arrival, and out of the dungeon's lower exit
    {"SCR/scr_063.scr", 40, 52, 2},     // from map 1: the west edge
    {"SCR/scr_063.scr", 54, 60, -1},    // from the street, above the yard's south wall
    {"SCR/scr_068.scr", 40, 40, 0},     // from the world map: the south edge
    {"SCR/scr_070.scr", 48, 50, -1},    // from the yard, below slot machine 0
    {"SCR/scr_070.scr", 68, 50, -1},    // from the home village, above its door
    {"SCR/scr_070.scr", 70, 38, -1},    // from the race, below the betting counter
    {"SCR/scr_073.scr", 214, 264, -1},  // from the street, below the counter of room 1
    {"SCR/scr_074.scr", 202, 88, -1},   // the race course, where the party watches
};

struct Box {
  int x0, y0, x1, y1;
  std::string what;
};

struct MapExits {
  std::vector<Box> boxes;
  std::set<int> edges;  // blocks 1-4 that leave
};

TEST_F(SampleGame, AStepAwayFromTheWayInKeepsTheArrivedPartyOnTheMap) {
  std::string fault;
  const std::vector<test::ScriptInstruction> code = test::SampleScriptInstructions(Game(""), &fault);
  ASSERT_EQ(fault, "");
  std::map<std::string, std::vector<const test::ScriptInstruction*>> files;
  for (const test::ScriptInstruction& in : code) files[in.file].push_back(&in);

  std::map<std::string, MapExits> exits;
  std::set<std::string> placed;  // "file x y" of every placement with its place in the code
  for (const auto& [file, list] : files) {
    const std::vector<uint8_t> bytes = ReadBytes(Game(file));
    ASSERT_GE(bytes.size(), kScriptHeaderSize) << file;
    // Whether block n leaves the map: a script loaded, the world map or a dungeon, before its end.
    auto leaves = [&](int n) {
      const uint32_t entry = bytes[8 + 4 * n] | bytes[9 + 4 * n] << 8 | bytes[10 + 4 * n] << 16 |
                             static_cast<uint32_t>(bytes[11 + 4 * n]) << 24;
      if (entry == 0) return false;
      bool inside = false;
      for (const test::ScriptInstruction* in : list) {
        if (in->pc == entry - 1) inside = true;
        if (!inside) continue;
        if (in->op == kLoadNamedScript || in->op == kGoToWorldMap || in->op == kEnterDungeon) return true;
        if (in->op == kEnd) return false;
      }
      return false;
    };
    MapExits& e = exits[file];
    for (int block = 1; block <= 4; ++block)
      if (leaves(block)) e.edges.insert(block);
    for (const test::ScriptInstruction* in : list) {
      auto v = [&](size_t k) { return in->Fixed(k) ? in->Fixed(k)->value : -1; };
      const std::string at = file + " at " + std::to_string(in->pc);
      if (in->op == kPlacePartyLeader) placed.insert(file + " " + std::to_string(v(0)) + " " + std::to_string(v(1)));
      if (in->op == kRegisterWarpEvent && v(7) == 1 && leaves(v(8)))
        e.boxes.push_back({v(1), v(2), v(4), v(5), "the warp event of " + at});
      if (in->op == kRegisterAreaTrigger && v(8) == 1 && leaves(v(7)))
        e.boxes.push_back({v(1), v(2), v(4), v(5), "the trigger of " + at});
    }
  }

  std::set<std::string> listed;
  for (const Arrival& a : kArrivals) listed.insert(std::string(a.file) + " " + std::to_string(a.x) + " " + std::to_string(a.y));
  // At the title, each map loaded in turn: the leader's walk from the arrival, a half-cell at a
  // time as far as a step goes or a blocked cell stops it, and the first exit on its way.
  std::vector<std::string> left;
  bool ran = false;
  log.onStep = [&](const std::string& step) {
    if (step != "RunTitleMode" || ran) return;
    ran = true;
    for (const Arrival& a : kArrivals) {
      if (a.load) continue;
      char name[32];
      std::snprintf(name, sizeof name, "Evt_%03d.map", std::atoi(a.file + 8));
      if (LoadEventMap(name) != 1) {
        name[0] = 'e';
        if (LoadEventMap(name) != 1) {
          left.push_back(std::string(a.file) + ": no map");
          continue;
        }
      }
      const MapExits& e = exits[a.file];
      const int W = MapSize.width, H = MapSize.height;
      for (const auto& d : kDirections) {
        if (d[0] == a.back) continue;
        int x = a.x, y = a.y;
        std::string out;
        for (int k = 1; k <= kStep && out.empty(); ++k) {
          if (CanStep(0, d[0], x, y, kFootWidth, kFootHeight, 0) != d[0]) break;
          x += d[1];
          y += d[2];
          const std::string here = " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
          for (const Box& b : e.boxes)
            if (b.x0 <= x && x <= b.x1 && b.y0 <= y && y <= b.y1) out = b.what + here;
          const bool edge[5] = {false, y < 31, y >= 2 * H - 30, x >= 2 * W - 40, x < 37};
          for (int block : e.edges)
            if (edge[block] && out.empty()) out = "edge block " + std::to_string(block) + here;
        }
        if (!out.empty())
          left.push_back(std::string(a.file) + " from (" + std::to_string(a.x) + ", " + std::to_string(a.y) +
                         "), direction " + std::to_string(d[0]) + ": " + out);
      }
    }
    FreeEventMapLayers();
    MapSize = {};
  };
  EXPECT_EQ(Play(test::AtTitle("at 300 close\n")), 0);
  ASSERT_TRUE(ran);
  EXPECT_EQ(left, std::vector<std::string>{}) << "a step that leaves the map";
  EXPECT_EQ(placed, listed) << "every place a script puts the leader, and only those";
}

}  // namespace
}  // namespace kt
