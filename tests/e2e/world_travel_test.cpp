// Travels over the world map on the sample data: from map 63's south edge to place 5 and map 1,
// back out and cancelled, then through place 0 on to place 7, whose map 68 lies in the rain.
// The edges are started through the event glue (StartEvent) once the map has come up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/sprite_anime.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/script_vm.h"
#include "game/transitions.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/weather.h"
#include "maps/world_map.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

constexpr int kScanX = 0x2D;  // button 2

test::RgbPicture Shown() {
  return test::PictureFrom16(platform::headless::LastFrame().data(), 640, 640, 480);
}

::testing::AssertionResult MatchesFrame(const std::string& name) {
  return test::MatchesStoredPicture(Shown(), std::string(KT_SOURCE_DIR) + "/tests/e2e/" + name + ".png",
                                    std::string(KT_BINARY_DIR) + "/" + name + "_actual.png");
}

// The pixels of the shown frame in the streak colour.
int StreakPixels() {
  const PixelFormatRecord& f = PixelFormat;
  const uint16_t streak = static_cast<uint16_t>(20 << f.redShift | (160 >> f.greenLoss) << f.greenShift | 20 << f.blueShift);
  int n = 0;
  for (uint16_t p : platform::headless::LastFrame()) n += p == streak;
  return n;
}

// What the travel saw on the way.
struct Trip {
  std::vector<std::string> events;
  int boxesAtPlace0 = -1, boxesAtPlace5 = -1, boxesAfterCancel = -1;
  std::vector<int> map1Arrival, map1AfterCancel, map63Arrival, map68Arrival;
  int halfwayProgress = -1, halfwayX = -1, halfwayY = -1;
  uint32_t rainOn = 0, rainKind = 0;
  int rainLive = 0, streakPixels = 0;
  bool done = false;
};

// The leader's half-cell at the view's centre and its direction, and the map.
std::vector<int> Arrival() {
  const CharacterRecord& leader = CharacterTable[FieldParty[0].character];
  return {CurrentEventMap, FieldScroll.x * 8 + FieldScroll.subX + 288, FieldScroll.y * 8 + FieldScroll.subY + 240,
          leader.direction};
}

class WorldTravel : public SampleGame {
 protected:
  void SetUp() override {
    SampleGame::SetUp();
    WorldMapState = {};  // each test's clock starts afresh
    SetFieldModeState(0);  // an earlier game of the program may have ended in the field
    ClearWeather();
  }
  void TearDown() override {
    ClearWeather();
    SampleGame::TearDown();
  }
  // Mouse on box k of n, the left button down for one frame of the world map.
  void ClickBox(int k, int n) {
    platform::headless::InputState& in = platform::headless::Input();
    in.mouseX = 320;
    in.mouseY = ChoiceBoxY(k, n) + 10;
    clickFrames = 3;
  }
  // Once per world-map frame, just before it runs.
  void StepInput() {
    platform::headless::InputState& in = platform::headless::Input();
    if (clickFrames > 0) {
      --clickFrames;
      in.mouseLeft = clickFrames == 1;
      in.vk[0x01] = clickFrames == 1 ? 0x80 : 0;
      if (clickFrames == 0) in.mouseY = 470;
    }
    if (cancelFrames > 0) in.keys[kScanX] = --cancelFrames == 1 ? 0x80 : 0;
  }

  int clickFrames = 0, cancelFrames = 0;
};

TEST_F(WorldTravel, FromMap63ToPlaceFiveAndBackThroughPlaceZeroToTheRainOfMap68) {
  Trip trip;
  int phase = 0, framesOnMap = 0, lastMap = -1, worldFrames = 0;
  const std::string captures = std::string(KT_BINARY_DIR) + "/world_travel_";
  log.onStep = [&](const std::string& step) {
    if (step == "RunFieldMode" && GetGameMode() == 4) {
      if (static_cast<int32_t>(platform::TimeMs() - FieldPacing.next) <= 0) return;  // no frame in this pass
      if (CurrentEventMap != lastMap) {
        lastMap = CurrentEventMap;
        framesOnMap = 0;
      }
      ++framesOnMap;
      const bool settled = LastScriptState == kScriptIdle && FieldFade.r == 128 && framesOnMap > 40;
      if (!settled) return;
      // The edge block of the map, as the walk to its south edge starts it.
      auto edge = [&](const char* what) {
        trip.events.push_back(what);
        StartEvent(2);
        ++phase;
      };
      if (phase == 0 && CurrentEventMap == 63) {
        edge("map 63 south edge");
      } else if (phase == 2 && CurrentEventMap == 1) {
        trip.map1Arrival = Arrival();
        platform::headless::SaveFramePng(captures + "map1.png");
        EXPECT_TRUE(MatchesFrame("world_travel_map1"));
        edge("map 1 south edge");
      } else if (phase == 4 && CurrentEventMap == 1) {
        trip.map1AfterCancel = Arrival();
        edge("map 1 south edge again");
      } else if (phase == 6 && CurrentEventMap == 63) {
        trip.map63Arrival = Arrival();
        edge("map 63 south edge again");
      } else if (phase == 8 && CurrentEventMap == 68 && framesOnMap > 70) {
        trip.map68Arrival = Arrival();
        trip.rainOn = WeatherState.on;
        trip.rainKind = WeatherState.kind;
        trip.rainLive = static_cast<int>(WeatherState.live);
        trip.streakPixels = StreakPixels();
        platform::headless::SaveFramePng(captures + "map68_rain.png");
        EXPECT_TRUE(MatchesFrame("world_travel_map68_rain"));
        trip.done = true;
        ++phase;
        platform::headless::PushClose();
      }
      return;
    }
    if (step != "RunWorldMapMode") return;
    lastMap = -1;  // the next field counts its frames afresh
    if (static_cast<int32_t>(platform::TimeMs() - WorldMapState.nextFrame) < 0) return;
    StepInput();
    ++worldFrames;
    const WorldMapRecord& w = WorldMapState;
    const bool open = w.step == 1 && ChoiceBoxes.opened && w.brightness == 128 && w.progress == 0 && clickFrames == 0;
    if (phase == 1 && open) {
      trip.boxesAtPlace0 = ChoiceBoxes.count;
      trip.events.push_back("world map at " + std::to_string(w.place));
      platform::headless::SaveFramePng(captures + "place0.png");
      EXPECT_TRUE(MatchesFrame("world_travel_place0"));
      ClickBox(3, 5);  // place 5
      ++phase;
    } else if (phase == 2 && w.progress == 17 && trip.halfwayProgress < 0) {  // the marker stood at t = 16
      trip.halfwayProgress = w.progress;
      trip.halfwayX = SprAnimes[0].x;
      trip.halfwayY = SprAnimes[0].y;
      platform::headless::SaveFramePng(captures + "halfway.png");
      EXPECT_TRUE(MatchesFrame("world_travel_halfway"));
    } else if (phase == 3 && open) {
      trip.boxesAtPlace5 = ChoiceBoxes.count;
      trip.events.push_back("world map at " + std::to_string(w.place));
      platform::headless::SaveFramePng(captures + "place5.png");
      cancelFrames = 3;
      ++phase;
    } else if (phase == 5 && open) {
      trip.events.push_back("world map at " + std::to_string(w.place));
      ClickBox(0, 1);  // place 0
      ++phase;
    } else if (phase == 7 && open) {
      trip.events.push_back("world map at " + std::to_string(w.place));
      ClickBox(4, 5);  // place 7
      ++phase;
    }
  };
  platform::headless::SetMaxMs(60000);
  // A new game, then the story of the first arrival on map 63: the leader's line, the
  // narration's box under the pointer, its line.
  EXPECT_EQ(Play(test::AfterNewGameHere("at 4000 key 1c down\nat 4050 key 1c up\n"
                                      "at 5000 key 1c down\nat 5050 key 1c up\n"
                                      "at 7000 key 1c down\nat 7050 key 1c up\n")),
            0);
  platform::headless::SetMaxMs(0);
  ASSERT_TRUE(trip.done) << "phase " << phase;
  EXPECT_EQ(trip.events, (std::vector<std::string>{"map 63 south edge", "world map at 0", "map 1 south edge",
                                                   "world map at 5", "map 1 south edge again", "world map at 5",
                                                   "map 63 south edge again", "world map at 0"}));
  EXPECT_EQ(trip.boxesAtPlace0, 5);
  EXPECT_EQ(trip.boxesAtPlace5, 1);
  // Halfway from place 0 (339, 158) to place 5 (271, 232), drawn at + (32, 16).
  EXPECT_EQ(trip.halfwayX, (339 + 271) / 2 + 32);
  EXPECT_EQ(trip.halfwayY, (158 + 232) / 2 + 16);
  // Map 1 at its arrival (38, 64) facing 6, after the walk and after the cancel; map 63 at its
  // own arrival; map 68 at (40, 40) in the rain.
  const std::vector<int> map1 = {1, 38 * 8, 64 * 8, 6};
  EXPECT_EQ(trip.map1Arrival, map1);
  EXPECT_EQ(trip.map1AfterCancel, map1);
  EXPECT_EQ(trip.map63Arrival, (std::vector<int>{63, 64 * 8, 48 * 8, 4}));
  EXPECT_EQ(trip.map68Arrival, (std::vector<int>{68, 40 * 8, 40 * 8, 4}));
  EXPECT_EQ(trip.rainOn, 1u);
  EXPECT_EQ(trip.rainKind, 1u);
  EXPECT_EQ(trip.rainLive, 38);
  EXPECT_GT(trip.streakPixels, 200);
  EXPECT_EQ(ScenarioVars[30], 0u);
  EXPECT_GT(worldFrames, 100);
}

// The town's other places: each box leads to its place's field map at the arrival (40, 40) facing
// up, whose south edge leads back to the world map at the place the field gives.
struct PlaceTrip {
  const char* what;
  int box;   // of place 0's five
  int map;   // the place's field map
  int back;  // the place its south edge leads to
};

void PrintTo(const PlaceTrip& t, std::ostream* os) { *os << t.what; }

class TownPlaces : public WorldTravel, public testing::WithParamInterface<PlaceTrip> {};

TEST_P(TownPlaces, EachBoxLeadsToItsFieldWhoseSouthEdgeLeadsBack) {
  const PlaceTrip& t = GetParam();
  int phase = 0, framesOnMap = 0, lastMap = -1, back = -1;
  std::vector<int> arrival;
  log.onStep = [&](const std::string& step) {
    if (step == "RunFieldMode" && GetGameMode() == 4) {
      if (static_cast<int32_t>(platform::TimeMs() - FieldPacing.next) <= 0) return;
      if (CurrentEventMap != lastMap) {
        lastMap = CurrentEventMap;
        framesOnMap = 0;
      }
      ++framesOnMap;
      if (LastScriptState != kScriptIdle || FieldFade.r != 128 || framesOnMap <= 40) return;
      if ((phase == 0 && CurrentEventMap == 63) || (phase == 2 && CurrentEventMap == t.map)) {
        if (phase == 2) arrival = Arrival();
        StartEvent(2);
        ++phase;
      }
      return;
    }
    if (step != "RunWorldMapMode") return;
    lastMap = -1;
    if (static_cast<int32_t>(platform::TimeMs() - WorldMapState.nextFrame) < 0) return;
    StepInput();
    const WorldMapRecord& w = WorldMapState;
    const bool open = w.step == 1 && ChoiceBoxes.opened && w.brightness == 128 && w.progress == 0 && clickFrames == 0;
    if (phase == 1 && open) {
      ClickBox(t.box, 5);
      ++phase;
    } else if (phase == 3 && open) {
      back = w.place;
      ++phase;
      platform::headless::PushClose();
    }
  };
  platform::headless::SetMaxMs(60000);
  EXPECT_EQ(Play(test::AfterNewGameHere("at 4000 key 1c down\nat 4050 key 1c up\n"
                                      "at 5000 key 1c down\nat 5050 key 1c up\n"
                                      "at 7000 key 1c down\nat 7050 key 1c up\n")),
            0);
  platform::headless::SetMaxMs(0);
  ASSERT_EQ(phase, 4) << "never walked out of map " << t.map;
  EXPECT_EQ(arrival, (std::vector<int>{t.map, 40 * 8, 40 * 8, 4}));
  EXPECT_EQ(back, t.back);
}

const PlaceTrip kTownPlaces[] = {
    {"NorthHill", 0, 72, 1},
    {"WestWood", 1, 0, 3},
    {"OldCastle", 2, 0, 3},
};

INSTANTIATE_TEST_SUITE_P(Sample, TownPlaces, testing::ValuesIn(kTownPlaces),
                         [](const testing::TestParamInfo<PlaceTrip>& info) { return std::string(info.param.what); });

// The built program, walking: after the story the leader runs down (D0 with Shift) off map 63's
// south edge into the world map at place 0 (five boxes); the box under the pointer, place 5,
// walks the marker (halfway captured) to map 1; map 1's south edge shows place 5's one box,
// cancelled (X) back to map 1; out again, its box leads to map 63, whose edge leads to place 0
// again and on to place 7: map 68 in the rain.
const std::string kWalkedTrip =
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\n"
    "at 7984 key d0 down\nat 7984 key 2a down\nat 9000 capture world.png\nat 9100 key d0 up\nat 9100 key 2a up\n"
    "at 9500 key 1c down\nat 9550 key 1c up\nat 10030 capture halfway.png\nat 12000 capture map1.png\n"
    "at 12500 key d0 down\nat 12500 key 2a down\nat 13500 capture box5.png\nat 13600 key d0 up\nat 13600 key 2a up\n"
    "at 14000 key 2d down\nat 14050 key 2d up\nat 15500 capture cancelled.png\n"
    "at 16000 key d0 down\nat 16000 key 2a down\nat 17100 key d0 up\nat 17100 key 2a up\n"
    "at 17300 mouse 320 195\nat 17500 key 1c down\nat 17550 key 1c up\nat 20000 capture map63.png\n"
    "at 20500 key d0 down\nat 20500 key 2a down\nat 21500 key d0 up\nat 21500 key 2a up\n"
    "at 21700 mouse 320 290\nat 22000 key 1c down\nat 22050 key 1c up\nat 24500 capture rain.png\n"
    "at 25000 close\n";

TEST_F(SampleGame, TheBuiltProgramWalksOffTheMapEdgesAcrossTheWorldMapToTheRainOfMap68) {
  ASSERT_EQ(RunProgram(test::AfterNewGame(kWalkedTrip)), 0) << programErrors;
  for (const char* name : {"world", "halfway", "map1", "box5", "cancelled", "map63", "rain"}) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/world_walk_" + name + ".png",
                                           std::string(KT_BINARY_DIR) + "/world_walk_" + name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
