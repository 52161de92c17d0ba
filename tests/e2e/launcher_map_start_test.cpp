// The developer launcher's start straight onto a field map: the first frame the player walks
// finds the leader where the map's block 0 placed it, away from the edges that start blocks 1-4.
#include <gtest/gtest.h>

#include <string>

#include "game/event_glue.h"
#include "maps/event_map.h"
#include "maps/unit_movement.h"
#include "tests/e2e/sample_game.h"

namespace kt {
namespace {

struct MapStart {
  const char* what;
  int map, x, y;  // the launcher's map and arrival (half-cells)
};

void PrintTo(const MapStart& s, std::ostream* os) { *os << s.what; }

class LauncherMapStart : public SampleGame, public testing::WithParamInterface<MapStart> {};

TEST_P(LauncherMapStart, TheFirstIdleFrameFindsTheLeaderAwayFromTheMapsEdges) {
  const MapStart& s = GetParam();
  platform::headless::SetDeveloperStart(true);
  bool scripted = false, idle = false;
  LeaderPosRecord first = {};
  int w = 0, h = 0;
  // At a field frame's start the previous frame's walk has run: the first one after block 0 whose
  // script was idle read LastLeaderPos for its edges.
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode" || idle || CurrentEventMap != s.map) return;
    if (LastScriptState != kScriptIdle) scripted = true;
    if (!scripted || LastScriptState != kScriptIdle) return;
    idle = true;
    first = LastLeaderPos;
    w = MapSize.width, h = MapSize.height;
  };
  const std::string start = "at 500 launcher 1005 " + std::to_string(s.map) + "\nat 500 launcher 1006 " +
                            std::to_string(s.x) + "\nat 500 launcher 1007 " + std::to_string(s.y) +
                            "\nat 500 launcher 1031 1\nat 600 launcher go\nat 4000 close\n";
  EXPECT_EQ(Play(start), 0);
  ASSERT_TRUE(idle) << "no idle frame on map " << s.map;
  EXPECT_GE(first.y, 31) << "north edge, half-cell (" << first.x << ", " << first.y << ")";
  EXPECT_LT(first.y, 2 * h - 30) << "south edge, half-cell (" << first.x << ", " << first.y << ")";
  EXPECT_LT(first.x, 2 * w - 40) << "east edge, half-cell (" << first.x << ", " << first.y << ")";
  EXPECT_GE(first.x, 37) << "west edge, half-cell (" << first.x << ", " << first.y << ")";
}

// Map 1's block 0 places the party at its own cell; the village's, map 68's and the street's line
// it up at the arrival the load centred the view on.
const MapStart kStarts[] = {
    {"Field", 1, 44, 38},
    {"Rain", 68, 40, 40},
    {"Street", 70, 48, 50},
    {"Village", 73, 214, 264},
};

INSTANTIATE_TEST_SUITE_P(Sample, LauncherMapStart, testing::ValuesIn(kStarts),
                         [](const testing::TestParamInfo<MapStart>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kt
