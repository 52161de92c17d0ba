// The street's slot machine on the sample data: the developer start on the street with the
// 999,999 coins a fresh start holds, a walk up to machine 0, a game of three units whose stops
// give symbol 0 on the middle line (the reach after the second reel, the win after the third),
// the bonus game it opens, and the way out. The start positions are the generator's draws on a
// virtual clock, so the same lines give the same reels every run. The game is checked on real
// state in this process; the built program plays the same lines to captures that were looked at.
// The street and map 63's walled yard lead into each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/coins_race.h"
#include "frontend/slot_machine.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "maps/field_mode.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// Event map 70, the street, with character 0 walking.
constexpr char kToTheStreet[] =
    "at 500 launcher 1005 70\n"
    "at 500 launcher 1006 48\n"
    "at 500 launcher 1007 50\n"
    "at 500 launcher 1031 1\n"
    "at 600 launcher go\n";

// Up to machine 0 and Enter at it. The panel's yes, three units and the start (Escape); the
// reels spin from 4922 at 17 ms a frame, and the stops fall in the frames that bring symbol 0 to
// the middle row of each reel: reel 0 at 5670, reel 1 at 5976 (the reach), reel 2 at 6690 (the
// win, paid at 7200). The bonus game: one unit, the start, three stops (a reach of symbol 1 and
// no win), then Escape at the replay prompt; the field is back by 10940.
constexpr char kSlotGame[] =
    "at 1500 key c8 down\nat 3000 key c8 up\nat 3050 capture street.png\nat 3100 key 1c down\nat 3150 key 1c up\n"
    "at 3260 capture fade.png\n"
    "at 3800 key 1c down\nat 3850 key 1c up\nat 4000 key 1c down\nat 4050 key 1c up\n"
    "at 4200 key 1c down\nat 4250 key 1c up\nat 4400 key 01 down\nat 4450 key 01 up\n"
    "at 5300 capture spin.png\n"
    "at 5662 key 1c down\nat 5700 key 1c up\nat 5968 key 1c down\nat 6000 key 1c up\n"
    "at 6300 capture reach.png\n"
    "at 6682 key 1c down\nat 6720 key 1c up\n"
    "at 7100 capture win.png\n"
    "at 7400 key 1c down\nat 7450 key 1c up\nat 7600 key 01 down\nat 7650 key 01 up\n"
    "at 8400 capture bonus.png\n"
    "at 8700 key 1c down\nat 8750 key 1c up\nat 9000 key 1c down\nat 9050 key 1c up\n"
    "at 9800 key 1c down\nat 9850 key 1c up\nat 10600 key 01 down\nat 10650 key 01 up\n"
    "at 11500 capture back.png\nat 12000 close\n";

constexpr const char* kCaptures[] = {"street", "fade", "spin", "reach", "win", "bonus", "back"};

// The machine as each new play state found it.
struct PlayStep {
  int state;
  uint32_t coins;
  int multiplier, inserted, reachSymbol, reachLine;
  int middle[3];  // the middle row's symbols
};

TEST_F(SampleGame, TheStreetsMachineZeroPaysSymbolZeroOnTheMiddleLineAndOpensTheBonusGame) {
  platform::headless::SetDeveloperStart(true);
  std::vector<PlayStep> steps;
  std::vector<int> subStates;
  std::vector<uint32_t> periodsInPlay;
  int machine = -1, coinsPerPlay = -1, mapThen = -1;
  uint32_t periodAfter = 0;
  bool left = false;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode") return;
    const int sub = GetFieldSubState();
    if (SlotMachine.active || !subStates.empty()) {
      if (subStates.empty() || subStates.back() != sub) subStates.push_back(sub);
    }
    if (SlotMachine.active) {
      machine = SlotMachine.machine;
      coinsPerPlay = SlotMachine.coinsPerPlay;
      if (SlotMachine.step == 3 && (periodsInPlay.empty() || periodsInPlay.back() != FieldState.framePeriod))
        periodsInPlay.push_back(FieldState.framePeriod);
      if (steps.empty() || steps.back().state != SlotMachine.playState)
        steps.push_back({SlotMachine.playState, Coins, SlotMachine.multiplier, SlotMachine.coinsInserted,
                         SlotMachine.reachSymbol, SlotMachine.reachLine,
                         {SlotSymbolAt(0, 2), SlotSymbolAt(1, 2), SlotSymbolAt(2, 2)}});
    } else if (!steps.empty() && !left) {
      left = true;
      mapThen = CurrentEventMap;
      periodAfter = FieldState.framePeriod;
    }
  };
  EXPECT_EQ(Play(std::string(kToTheStreet) + kSlotGame), 0);

  EXPECT_EQ(machine, 0);
  EXPECT_EQ(coinsPerPlay, 1);
  std::vector<int> states;
  for (const PlayStep& s : steps) states.push_back(s.state);
  EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 3, 4, 5, 6, 7, 8, 9, 11, 12, 0}));
  ASSERT_EQ(steps.size(), 21u);
  // A fresh start's 999,999 coins, three units taken for the first game.
  EXPECT_EQ(steps[3].coins, 999998u);
  EXPECT_EQ(steps[4].coins, 999996u);
  EXPECT_EQ(steps[4].inserted, 3);
  // The reach after the second reel and the win after the third, both symbol 0 on the middle line.
  EXPECT_EQ(steps[8].reachSymbol, 0);
  EXPECT_EQ(steps[8].reachLine, 0);
  EXPECT_EQ(steps[10].middle[0], 0);
  EXPECT_EQ(steps[10].middle[1], 0);
  EXPECT_EQ(steps[10].middle[2], 0);
  // Paid 5 after the banner, which the cap holds at 999,999; the multiplier doubled.
  EXPECT_EQ(steps[10].coins, kMaxCoins);
  EXPECT_EQ(steps[10].multiplier, 2);
  // The bonus game: one unit, a reach of symbol 1, no win, and the multiplier kept.
  EXPECT_EQ(steps[12].coins, kMaxCoins - 1);
  EXPECT_EQ(steps[12].inserted, 1);
  EXPECT_EQ(steps[16].reachSymbol, 1);
  EXPECT_EQ(steps[18].coins, kMaxCoins - 1);
  EXPECT_EQ(steps[18].multiplier, 2);

  // The field ran at 60 frames a second in the play and at 30 again afterwards, on the street.
  EXPECT_EQ(subStates, (std::vector<int>{3, 4, 3, 0}));
  EXPECT_EQ(periodsInPlay, (std::vector<uint32_t>{1000 / 60}));
  EXPECT_TRUE(left);
  EXPECT_EQ(periodAfter, 1000u / 30);
  EXPECT_EQ(mapThen, 70);
  EXPECT_EQ(SlotMachine.active, 0);
}

// Down across the street's south part into map 63's walled yard, facing its south wall; through
// the first arrival's story there; Enter at the wall, and back onto the street, facing the
// machines.
constexpr char kYardAndBack[] =
    "at 1500 key d0 down\nat 2500 key d0 up\n"
    "at 5300 key 1c down\nat 5350 key 1c up\nat 6300 key 1c down\nat 6350 key 1c up\n"
    "at 7300 key 1c down\nat 7350 key 1c up\nat 9300 key 1c down\nat 9350 key 1c up\nat 11300 close\n";

TEST_F(SampleGame, TheStreetLeadsIntoMapSixtyThreesWalledYardAndBack) {
  platform::headless::SetDeveloperStart(true);
  struct Stand {
    int map, x, y, direction;
    bool operator==(const Stand&) const = default;
  };
  std::vector<Stand> arrivals;
  log.onStep = [&](const std::string& step) {
    const CharacterRecord* l = FieldMember(0);
    if (step != "RunFieldMode" || !l || (CurrentEventMap != 63 && CurrentEventMap != 70)) return;
    if (arrivals.empty() || arrivals.back().map != CurrentEventMap)
      arrivals.push_back({CurrentEventMap, l->x, l->y, l->direction});
  };
  EXPECT_EQ(Play(std::string(kToTheStreet) + kYardAndBack), 0);
  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_EQ(arrivals[0].map, 70);
  EXPECT_EQ(arrivals[1], (Stand{63, 54, 60, 0}));
  EXPECT_EQ(arrivals[2], (Stand{70, 48, 50, 4}));
}

TEST_F(SampleGame, TheBuiltProgramPlaysTheStreetsMachineToTheStoredPictures) {
  ASSERT_EQ(RunProgram(std::string(kToTheStreet) + kSlotGame, "KT_DEVELOPER_START=1"), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");
  for (const char* name : kCaptures) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/slot_street_" + name + ".png",
                                           std::string(KT_BINARY_DIR) + "/slot_street_" + name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
