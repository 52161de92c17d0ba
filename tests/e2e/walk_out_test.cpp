// Every sample field map is left on foot by each of the ways out it shows: the keys held from a
// loaded game, the launcher's start or the street's door take the leader to an edge, whose block
// leads on to the next map or the world map, or into the street's warp.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/characters.h"
#include "game/event_glue.h"
#include "maps/event_map.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

constexpr int kWorldMap = -1;  // the world map's frames, beside the field maps' numbers

// The title's load item, the slot's row under the pointer, decide: the field's first frame falls
// near 6 s.
std::string LoadSlot(int slot) {
  return test::AtTitle("at 1100 key d0 down\nat 1150 key d0 up\nat 1300 key d0 down\nat 1350 key d0 up\n"
                       "at 1500 key 1c down\nat 1550 key 1c up\nat 2300 mouse 200 " +
                       std::to_string(98 + 24 * slot) + "\nat 2900 key 1c down\nat 2950 key 1c up\n");
}

// The developer start on a map at a half-cell, character 0 walking.
std::string Launch(int map, int x, int y) {
  return "at 500 launcher 1005 " + std::to_string(map) + "\nat 500 launcher 1006 " + std::to_string(x) +
         "\nat 500 launcher 1007 " + std::to_string(y) + "\nat 500 launcher 1031 1\nat 600 launcher go\n";
}

// Keys held one after another from `at`, each with Shift (running) unless it is a short
// walk's; then the game closes.
struct Hold {
  const char* key;
  int ms;
  bool run;
};
std::string Walk(int at, const std::vector<Hold>& holds) {
  std::string lines;
  for (const Hold& h : holds) {
    const std::string down = std::to_string(at), up = std::to_string(at + h.ms);
    if (h.run) lines += "at " + down + " key 2a down\n";
    lines += "at " + down + " key " + h.key + " down\nat " + up + " key " + h.key + " up\n";
    if (h.run) lines += "at " + up + " key 2a up\n";
    at += h.ms + 100;
  }
  return lines + "at " + std::to_string(at + 2000) + " close\n";
}

constexpr const char *kUp = "c8", *kDown = "d0", *kLeft = "cb", *kRight = "cd";

struct Exit {
  const char* what;
  std::string start;  // the lines that bring the party onto the map
  int map;            // the map the walk starts on
  int at;             // when its first key goes down
  std::vector<Hold> holds;
  int edge;  // 1-4 the north, south, east or west edge the walk reaches; 0 a warp
  int next;  // the map (or kWorldMap) the way leads to
};

void PrintTo(const Exit& e, std::ostream* os) { *os << e.what; }

class WalkOut : public SampleGame, public testing::WithParamInterface<Exit> {};

TEST_P(WalkOut, TheWayOutLeadsOn) {
  const Exit& e = GetParam();
  platform::headless::SetDeveloperStart(e.start.find("launcher") != std::string::npos);
  std::vector<int> places;  // each map (or the world map) as the frames met it
  int x = -1, y = -1, w = 0, h = 0;
  log.onStep = [&](const std::string& step) {
    int place = -2;
    if (step == "RunFieldMode") {
      place = static_cast<int>(CurrentEventMap);
      if (place == e.map && (places.empty() || places.back() == e.map))
        if (const CharacterRecord* l = FieldMember(0)) x = l->x, y = l->y, w = MapSize.width, h = MapSize.height;
    }
    if (step == "RunWorldMapMode") place = kWorldMap;
    if (place != -2 && (places.empty() || places.back() != place)) places.push_back(place);
  };
  EXPECT_EQ(Play(e.start + Walk(e.at, e.holds)), 0);
  const auto start = std::find(places.begin(), places.end(), e.map);
  ASSERT_NE(start, places.end()) << "never on map " << e.map;
  ASSERT_NE(start + 1, places.end()) << "still on map " << e.map << " at half-cell (" << x << ", " << y << ")";
  EXPECT_EQ(start[1], e.next) << "left from half-cell (" << x << ", " << y << ")";
  // The leader stood where the view stops at that edge.
  const bool atEdge[5] = {true, y < 31, y >= 2 * h - 30, x >= 2 * w - 40, x < 37};
  EXPECT_TRUE(atEdge[e.edge]) << "left from half-cell (" << x << ", " << y << ")";
}

// The street's door into the home village: up off the arrival's row, right to the door's
// cell, down against it, Enter (the village's first frame near 10 s).
std::string IntoTheVillage() {
  return LoadSlot(2) + "at 7000 key c8 down\nat 7142 key c8 up\nat 7300 key cd down\nat 7896 key cd up\n"
                       "at 8000 key d0 down\nat 8800 key d0 up\nat 9000 key 1c down\nat 9050 key 1c up\n";
}

const Exit kExits[] = {
    // Map 63 from the menus' slot at the arrival (64, 48): the south edge to the world map, the
    // west edge (down into the wall's gap first) to map 1.
    {"Town_South", LoadSlot(1), 63, 7000, {{kDown, 1500, true}}, 2, kWorldMap},
    {"Town_West", LoadSlot(1), 63, 7000, {{kDown, 130, false}, {kLeft, 1500, true}}, 4, 1},
    // Map 1 from slot 0 at (44, 38): the east edge to map 63, the south edge (east of the way down
    // into the dungeon) to the world map.
    {"Field_East", LoadSlot(0), 1, 7000, {{kRight, 1500, true}}, 3, 63},
    {"Field_South", LoadSlot(0), 1, 7000, {{kRight, 200, false}, {kDown, 1500, true}}, 2, kWorldMap},
    // Map 68 from the launcher's start at the arrival (40, 40): the south edge to the world map.
    {"Rain_South", Launch(68, 40, 40), 68, 1500, {{kDown, 1500, true}}, 2, kWorldMap},
    // The world map's north hill (map 72) and the places on map 0, from the launcher's start at
    // their arrival (40, 40): the south edge to the world map.
    {"Hill_South", Launch(72, 40, 40), 72, 1500, {{kDown, 1500, true}}, 2, kWorldMap},
    {"Wood_South", Launch(0, 40, 40), 0, 1500, {{kDown, 1500, true}}, 2, kWorldMap},
    // The street from the town's slot at (48, 50): its warp across the south leads back to map
    // 63's yard.
    {"Street_South", LoadSlot(2), 70, 7000, {{kDown, 1500, true}}, 0, 63},
    // The home village from the street's door, at the arrival (214, 264); north east of the
    // counter above it. Every edge leads back to the street.
    {"Village_North", IntoTheVillage(), 73, 11000, {{kRight, 200, false}, {kUp, 6000, true}}, 1, 70},
    {"Village_East", IntoTheVillage(), 73, 11000, {{kRight, 6000, true}}, 3, 70},
    {"Village_South", IntoTheVillage(), 73, 11000, {{kDown, 6000, true}}, 2, 70},
    {"Village_West", IntoTheVillage(), 73, 11000, {{kLeft, 6000, true}}, 4, 70},
};

INSTANTIATE_TEST_SUITE_P(SampleMaps, WalkOut, testing::ValuesIn(kExits),
                         [](const testing::TestParamInfo<Exit>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kt
