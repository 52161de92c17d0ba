// The town slot's race on the sample data: after the money counters' bet of 10 coins on the
// first runner, the betting counter's script takes the party to the race course, lines the
// runners up, runs the race in the tactical mode, tells the result and pays, then brings the
// leader back below the counter. The seeded draw gives two runners; the second wins, so the bet on
// the first is lost and the bet on the second won; runners that cannot fell each other run out of
// rounds and the bet comes back. The built program plays the lost and the won race.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "battle/monsters.h"
#include "battle/tactical_frame.h"
#include "frontend/coins_race.h"
#include "frontend/race_betting.h"
#include "game/actors.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/message.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/town_timeline.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

constexpr int kRaceCourse = 74;
// The race of runners that cannot fell each other tells its result at 197.6 s.
constexpr int kRoundsOutResultMs = 201000;

std::string RaceScript(int runner = 0, int resultMs = 52000) {
  Timeline t;
  LoadTheTownSlot(t);
  MoneyCounters(t, runner);
  t.At(40000);
  t.Capture("race");
  t.At(resultMs);
  t.Capture("race_result");
  t.Key(kEnter, 50, 2000);
  t.Capture("street_back");
  return t.Close();
}

struct Stop {
  int map;
  uint32_t mode;
  int running;
  uint32_t coins, betFlag;
  bool operator==(const Stop&) const = default;
};

void PrintTo(const Stop& s, std::ostream* os) {
  *os << "{map " << s.map << ", mode " << s.mode << ", running " << s.running << ", coins " << s.coins << ", flag "
      << s.betFlag << "}";
}

// The race after a bet of 10 coins on runner: the game's stops from the bet on, and the runner
// places as the race's monsters.
struct RaceRun {
  std::vector<Stop> stops;
  std::vector<int> placesAsMonsters;
  int runners = -1;
};

class TownRace : public SampleGame {
 protected:
  RaceRun Run(int runner, int resultMs = 52000) {
    RaceRun run;
    log.onStep = [&](const std::string& step) {
      if (step != "RunFieldMode" && step != "DungeonFrame") return;
      if (CurrentEventMap != kRaceCourse && CurrentEventMap != 70) return;
      const Stop s = {CurrentEventMap, GameMode == 7 ? 7u : 4u, Race.running, Coins, ScenarioVars[kRaceBetVar]};
      if (run.stops.empty() || !(s == run.stops.back())) run.stops.push_back(s);
      if (GameMode == 7 && run.runners < 0) {
        run.runners = 0;
        for (int p = 0; p < kRacePlaces; ++p) run.runners += Race.runners[p] != -1 ? 1 : 0;
        for (int m = 0; m < kMonsterCount; ++m)
          if (Monsters[m].active) run.placesAsMonsters.push_back(Monsters[m].kindSlot);
      }
    };
    EXPECT_EQ(Play(RaceScript(runner, resultMs)), 0);
    log.onStep = nullptr;
    // Monster m of the race is runner place m: the index the race's end hands over is the place.
    EXPECT_EQ(run.runners, 2);
    EXPECT_EQ(run.placesAsMonsters, (std::vector<int>{0, 1}));
    EXPECT_EQ(Race.betRunner, runner);
    EXPECT_EQ(Race.winner, 1);
    int32_t x = 0, y = 0, z = 0, direction = 0;
    GetUnitPos(kPartyActorId, &x, &y, &z, &direction);
    // Back below the betting counter (pixels).
    EXPECT_EQ(x, 8 * 2 * 35);
    EXPECT_EQ(y, 8 * 38);
    return run;
  }
  // The stops from the bet on for a result that leaves the coins at after.
  static std::vector<Stop> Expected(uint32_t after) {
    return {
        {70, 4, 0, 370, 1},    // the bet placed
        {74, 4, 1, 370, 1},    // lined up
        {74, 7, 1, 370, 1},    // the race
        {74, 7, 0, 370, 1},    // its end
        {74, 4, 0, 370, 1},    // the result's line
        {74, 4, 0, after, 1},  // paid (or not)
        {74, 4, 0, after, 0},  // the flag cleared
        {70, 4, 0, after, 0},
    };
  }
  static std::vector<Stop> Tail(const std::vector<Stop>& stops, size_t n) {
    return stops.size() < n ? stops : std::vector<Stop>(stops.end() - static_cast<long>(n), stops.end());
  }
};

TEST_F(TownRace, ABetOnTheFirstRunnerIsLostToTheSecond) {
  const RaceRun run = Run(0);
  EXPECT_EQ(IsRaceBetWon(), 0);
  std::vector<Stop> expected = Expected(370);
  expected.erase(expected.begin() + 5);  // nothing paid
  EXPECT_EQ(Tail(run.stops, expected.size()), expected);
}

TEST_F(TownRace, ABetOnTheSecondRunnerWinsTheBetTimesTheOddsOverTen) {
  // This race runs longer: its result is told at 57.7 s.
  const RaceRun run = Run(1, 60000);
  EXPECT_EQ(IsRaceBetWon(), 1);
  ASSERT_GT(Race.odds[1], 0);
  const std::vector<Stop> expected = Expected(370 + static_cast<uint32_t>(10 * Race.odds[1] / 10));
  EXPECT_EQ(Tail(run.stops, expected.size()), expected);
}

// Runners that cannot hurt each other (HP far above what 50 rounds of blows take): the race
// runs out of rounds, tells its time-limit line and returns the bet.
TEST_F(TownRace, ARaceOfRunnersThatCannotFellEachOtherEndsAfter50RoundsAndReturnsTheBet) {
  bool hardened = false;
  int rounds = -1;
  std::vector<Stop> stops;
  std::string told;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode" && step != "DungeonFrame") return;
    if (CurrentEventMap != kRaceCourse && CurrentEventMap != 70) return;
    if (GameMode == 7 && !hardened) {
      hardened = true;
      for (MonsterRecord& m : Monsters)
        if (m.active) m.stats.hp = m.stats.maxHp = 30000;
    }
    if (GameMode == 7 && MonsterRaceFlag) rounds = static_cast<int>(RaceRoundCount);
    if (MessageWindow.visible && told.empty() && CurrentEventMap == kRaceCourse && !Race.running && GameMode == 4)
      told = MessageWindow.text;
    const Stop s = {CurrentEventMap, GameMode == 7 ? 7u : 4u, Race.running, Coins, ScenarioVars[kRaceBetVar]};
    if (stops.empty() || !(s == stops.back())) stops.push_back(s);
  };
  EXPECT_EQ(Play(RaceScript(0, kRoundsOutResultMs)), 0);
  log.onStep = nullptr;
  ASSERT_TRUE(hardened);
  EXPECT_EQ(rounds, 49) << "the last round counted before the race ended";
  EXPECT_EQ(Race.winner, 0xFFFF) << "no winner";
  EXPECT_EQ(IsRaceBetWon(), -1);
  EXPECT_NE(told.find("제한시간입니다．건　코인은　반환됩니다．"), std::string::npos) << told;
  std::vector<Stop> expected = Expected(380);
  EXPECT_EQ(Tail(stops, expected.size()), expected);
}

// A "DAT\mnstr.dat" cut short inside the second runner's record (the seeded draw's runners are
// monsters 41 and 61, records 42 and 62): the betting counter and the race report the record they
// miss and go on; the race is told and settled and the leader is back on the street.
TEST_F(TownRace, AShortMonsterFileIsReportedAndTheRaceGoesOn) {
  fs::resize_file(Game("DAT/mnstr.dat"), 4 + 62 * 92 + 40);
  std::vector<Stop> stops;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode" && step != "DungeonFrame") return;
    if (CurrentEventMap != kRaceCourse && CurrentEventMap != 70) return;
    const Stop s = {CurrentEventMap, GameMode == 7 ? 7u : 4u, Race.running, Coins, ScenarioVars[kRaceBetVar]};
    if (stops.empty() || !(s == stops.back())) stops.push_back(s);
  };
  ::testing::internal::CaptureStderr();
  const int exit = Play(RaceScript(0));
  const std::string reports = ::testing::internal::GetCapturedStderr();
  log.onStep = nullptr;
  EXPECT_EQ(exit, 0);
  EXPECT_NE(reports.find("LoadRaceMonsters: DAT\\mnstr.dat holds no record"), std::string::npos) << reports;
  EXPECT_NE(reports.find("DAT\\mnstr.dat holds no whole record for monster"), std::string::npos) << reports;
  ASSERT_FALSE(stops.empty());
  EXPECT_EQ(stops.back().map, 70);
  EXPECT_EQ(stops.back().betFlag, 0u);
  EXPECT_EQ(Race.runners[0], 41);
  EXPECT_EQ(Race.runners[1], 61);
}

class BuiltRace : public SampleGame {
 protected:
  // The built program on the race after a bet on runner; its captures against the stored
  // pictures named with prefix.
  void PlayTo(int runner, int resultMs, const std::string& prefix) {
    // the run ends past the program run's usual minute
    ASSERT_EQ(RunProgram(RaceScript(runner, resultMs), "KT_MAX_MS=" + std::to_string(resultMs + 15000)), 0)
        << programErrors;
    // The tactical mode's traces (the turns' times, the same action) stay off outside the debug mode.
    EXPECT_EQ(FaultReports(programErrors), "");
    for (const char* name : {"race", "race_result", "street_back"}) {
      SCOPED_TRACE(name);
      test::RgbPicture picture;
      ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &picture));
      EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/" + prefix + name + ".png",
                                             std::string(KT_BINARY_DIR) + "/" + prefix + name + "_actual.png"));
    }
  }
};

TEST_F(BuiltRace, ALostBetPlaysToTheStoredPictures) { PlayTo(0, 52000, "town_race_"); }

TEST_F(BuiltRace, AWonBetPlaysToTheStoredPictures) { PlayTo(1, 60000, "town_race_won_"); }

}  // namespace
}  // namespace kt
