// Walking on the sample data: the first arrival's camera pan on map 63, walking and running with
// the keys, the column and the shaded patch, the slope onto the terrace, the wall and its gap, and
// the way through the west edge to map 1 and back by its east edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/characters.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "maps/event_map.h"
#include "maps/field_camera.h"
#include "maps/map_file.h"
#include "tests/e2e/first_floor_keys.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

// Enter on the title; after the pan, Enter through the story's line, its choice and its answer;
// then right (CD) walking and with Shift (2A) running, up (C8) the slope and down (D0) again, left
// (CB) running to the wall, through its gap and out by the west edge; on map 1 right to its east
// edge. Each step is captured.
const std::string kWalkInput =
    "at 1000 capture pan.png\nat 1750 capture arrival.png\n"
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\n"
    "at 7984 key cd down\nat 8144 capture walk.png\nat 8184 key cd up\n"
    "at 8284 key cd down\nat 8284 key 2a down\nat 8404 capture run.png\nat 8424 key cd up\nat 8424 key 2a up\n"
    "at 8584 key c8 down\nat 8684 capture slope.png\nat 8964 capture terrace.png\nat 8984 key c8 up\n"
    "at 9084 key d0 down\nat 9484 key d0 up\n"
    "at 9584 key cb down\nat 9584 key 2a down\nat 10114 capture wall.png\nat 10384 key 2a up\nat 10384 key cb up\n"
    "at 11484 capture map1.png\nat 11584 key cd down\nat 11784 key cd up\n"
    "at 12984 capture back.png\nat 13084 close\n";

// Map, leader half-cell and height, scroll, as the field frames leave them.
using Place = std::tuple<int, int, int, int, int, int>;

Place Now() {
  const CharacterRecord& l = CharacterTable[0];
  return {CurrentEventMap, l.x, l.y, l.z, FieldScroll.x, FieldScroll.y};
}

// The index of the first place at or after from that matches (map, x, y, z), -1 when none.
int Find(const std::vector<Place>& seen, size_t from, int map, int x, int y, int z) {
  for (size_t i = from; i < seen.size(); ++i) {
    const auto& [m, px, py, pz, sx, sy] = seen[i];
    if (m == map && px == x && py == y && pz == z) return static_cast<int>(i);
  }
  return -1;
}

TEST_F(SampleGame, TheLeaderWalksRunsClimbsSlidesThroughTheGapAndCrossesToMap1AndBack) {
  std::vector<Place> seen;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode") return;
    const Place p = Now();
    if (seen.empty() || seen.back() != p) seen.push_back(p);
  };
  EXPECT_EQ(Play(test::AfterNewGameHere(kWalkInput)), 0);
  ASSERT_FALSE(seen.empty());

  // The pan: the view runs its loop (12 half-cells right, 6 up) while the leader stands, and
  // comes back to the leader.
  const int far = static_cast<int>(std::find(seen.begin(), seen.end(), Place{63, 64, 48, 0, 40, 12}) - seen.begin());
  ASSERT_LT(far, static_cast<int>(seen.size()));
  const int back = static_cast<int>(std::find(seen.begin() + far, seen.end(), Place{63, 64, 48, 0, 28, 18}) - seen.begin());
  ASSERT_LT(back, static_cast<int>(seen.size()));
  EXPECT_EQ(ScenarioVars[130], 1u);

  // Walking a half-cell a frame, then running two.
  const int walked = Find(seen, back, 63, 70, 48, 0);
  ASSERT_GE(walked, 0);
  EXPECT_EQ(std::get<1>(seen[walked - 1]), 69);
  const int ran = Find(seen, walked, 63, 74, 48, 0);
  ASSERT_GE(ran, 0);
  EXPECT_EQ(std::get<1>(seen[ran - 1]), 72);

  // Up the slope: 8 pixels of height a step and the view 16 pixels; the terrace keeps the height.
  const struct {
    int y, z, scrollY;
  } slope[] = {{47, 8, 16}, {46, 16, 14}, {45, 24, 12}, {44, 32, 10}, {43, 32, 9}, {36, 32, 2}};
  int at = ran;
  for (const auto& s : slope) {
    SCOPED_TRACE(s.y);
    at = Find(seen, static_cast<size_t>(at), 63, 78, s.y, s.z);
    ASSERT_GE(at, 0);
    EXPECT_EQ(std::get<5>(seen[at]), s.scrollY);
  }
  at = Find(seen, static_cast<size_t>(at), 63, 78, 48, 0);  // and down again
  ASSERT_GE(at, 0);

  // Running west the wall stops the leader at x 48; it slides down into the gap and through.
  const int wall = Find(seen, static_cast<size_t>(at), 63, 48, 48, 0);
  ASSERT_GE(wall, 0);
  ASSERT_LT(static_cast<size_t>(wall + 3), seen.size());
  const std::vector<std::pair<int, int>> slide = {{48, 50}, {48, 52}, {46, 52}};
  for (size_t i = 0; i < slide.size(); ++i) {
    EXPECT_EQ(std::get<1>(seen[wall + 1 + i]), slide[i].first) << i;
    EXPECT_EQ(std::get<2>(seen[wall + 1 + i]), slide[i].second) << i;
  }
  at = Find(seen, static_cast<size_t>(wall), 63, 46, 52, 0);
  ASSERT_GE(at, 0);

  // The west edge: block 4 takes the party to map 1's east side; its east edge brings it back
  // to map 63's west side, inside the gap, without a second pan.
  at = Find(seen, static_cast<size_t>(at), 63, 36, 52, 0);
  ASSERT_GE(at, 0);
  at = Find(seen, static_cast<size_t>(at), 1, 52, 38, 0);
  ASSERT_GE(at, 0);
  at = Find(seen, static_cast<size_t>(at), 1, 56, 38, 0);
  ASSERT_GE(at, 0);
  at = Find(seen, static_cast<size_t>(at), 63, 40, 52, 0);
  ASSERT_GE(at, 0);
  EXPECT_EQ(seen.back(), (Place{63, 40, 52, 0, 4, 22}));
  EXPECT_EQ(ScenarioVars[11], 0u);
  EXPECT_EQ(IsCameraBusy(), 0);
}

// The same walk in the built program: every step's capture as it was looked at and stored.
TEST_F(SampleGame, TheBuiltProgramShowsEachStepOfTheWalk) {
  EXPECT_EQ(RunProgram(test::AfterNewGame(kWalkInput)), 0) << programErrors;
  for (const char* name : {"pan", "arrival", "walk", "run", "slope", "terrace", "wall", "map1", "back"}) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/walk_" + name + ".png",
                                           std::string(KT_BINARY_DIR) + "/walk_" + name + "_actual.png"));
  }
}

// A new game's lines up to its first step right after the arrival's story (the opening, a new
// game, the story), then from that step's time on (9997 in the script these times were made for):
// right to the slope, up onto the terrace, left against its west wall (which slides the leader
// down the slope), and, clear of the walled yard's door, down off the map's south edge.
std::string TerraceLoopInput() {
  const std::string script = test::FirstFloorKeysBefore(" key cd down");
  const std::string keys = test::kFirstFloorKeys;
  const size_t first = keys.find(" key cd down");
  const int walk = first == std::string::npos ? 9997 : std::stoi(keys.substr(keys.rfind('\n', first) + 4));
  const int later = walk - 9997;
  std::ostringstream out;
  for (const auto& [at, what] : std::vector<std::pair<int, const char*>>{
           {10000, "key cd down"}, {10700, "key cd up"}, {10700, "key c8 down"}, {11050, "key c8 up"},
           {11050, "key cb down"}, {11400, "capture terrace_wall.png"}, {12250, "key cb up"}, {12250, "key cd down"},
           {12400, "key cd up"}, {12400, "key d0 down"}, {16400, "key d0 up"}, {17000, "close"}})
    out << "at " << at + later << " " << what << "\n";
  return script + out.str();
}

// The terrace's cells: event cells 38-45 by 16-23, read at the leader's half-cell.
bool OnTerrace(int x, int y) { return x / 2 >= 38 && x / 2 <= 45 && y / 2 >= 16 && y / 2 <= 23; }

TEST_F(SampleGame, TheTerraceIsLeftOnlyByItsSlopesAndTheSouthEdgeStillLeadsToTheWorldMap) {
  std::vector<Place> seen;
  bool world = false;
  log.onStep = [&](const std::string& step) {
    world = world || step == "RunWorldMapMode";
    if (step != "RunFieldMode" || CurrentEventMap != 63) return;
    const Place p = Now();
    if (seen.empty() || seen.back() != p) seen.push_back(p);
  };
  EXPECT_EQ(Play(TerraceLoopInput()), 0);
  int highest = 0;
  for (const auto& [map, x, y, z, sx, sy] : seen) {
    highest = std::max(highest, z);
    if (!OnTerrace(x, y)) { EXPECT_EQ(z, 0) << "at (" << x << ", " << y << ")"; }
  }
  EXPECT_EQ(highest, 32);
  EXPECT_TRUE(world);
}

// The built program shows the leader on the terrace against its west wall.
TEST_F(SampleGame, TheBuiltProgramShowsTheTerracesWall) {
  EXPECT_EQ(RunProgram(TerraceLoopInput()), 0) << programErrors;
  test::RgbPicture picture;
  ASSERT_TRUE(test::ReadPng(Game("captures/terrace_wall.png").string(), &picture));
  EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/walk_terrace_wall.png",
                                         std::string(KT_BINARY_DIR) + "/walk_terrace_wall_actual.png"));
}

// Without map 63 the field runs on an empty map: the keys move nothing and the game goes on.
TEST_F(SampleGame, AMap63ThatFailsToLoadLeavesTheLeaderStanding) {
  fs::remove(Game("data_ud/Evt_063.map"));
  std::vector<Place> seen;
  log.onStep = [&](const std::string& step) {
    if (step == "RunFieldMode") seen.push_back(Now());
  };
  EXPECT_EQ(Play(test::AfterNewGameHere("at 2000 key cb down\nat 2000 key 2a down\n"
                                      "at 2600 key cb up\nat 2700 key c8 down\nat 3000 close\n")),
            0);
  EXPECT_EQ(MapSize.width, 0);
  // From the script's placement on, nothing moves the leader: every step is blocked.
  auto placed = std::find_if(seen.begin(), seen.end(), [](const Place& p) { return std::get<0>(p) == 63; });
  ASSERT_NE(placed, seen.end());
  for (auto p = placed; p != seen.end(); ++p) {
    EXPECT_EQ(std::get<1>(*p), 64);
    EXPECT_EQ(std::get<2>(*p), 48);
  }
}

}  // namespace
}  // namespace kt
