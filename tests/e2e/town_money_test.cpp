// The town slot's money counters on the sample data: slot 2 loaded from the title onto the
// street; at the bank 10,000 deposited and 3,000 withdrawn; at the coin exchange 100 coins bought
// and a prize taken; at the betting counter a bet of 10 coins on the first runner, which takes
// the party to the race course. The same lines run in this process, where the game state is
// checked at every stop, and in the built program, whose captures were looked at and stored.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "frontend/coins_race.h"
#include "frontend/facility.h"
#include "frontend/race_betting.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/town_timeline.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

std::string MoneyScript() {
  Timeline t;
  LoadTheTownSlot(t);
  MoneyCounters(t);
  return t.Close();
}

constexpr int kManaWater = 5, kMedal = 456;

struct Stop {
  int type;  // the open facility's type, -1 on the field
  uint32_t gold, bank, coins;
  int manaWater, medals;
  int bet, betRunner;
  uint32_t betFlag;
  bool SameState(const Stop& o) const {
    return gold == o.gold && bank == o.bank && coins == o.coins && manaWater == o.manaWater && medals == o.medals &&
           bet == o.bet && betRunner == o.betRunner && betFlag == o.betFlag;
  }
  bool operator==(const Stop&) const = default;
};

void PrintTo(const Stop& s, std::ostream* os) {
  *os << "{type " << s.type << ", gold " << s.gold << ", bank " << s.bank << ", coins " << s.coins << ", mana "
      << s.manaWater << ", medals " << s.medals << ", bet " << s.bet << " on " << s.betRunner << ", flag "
      << s.betFlag << "}";
}

Stop Now() {
  return {Facility.active ? Facility.type : -1,
          Gold,
          BankBalance,
          Coins,
          CountItem(0, kManaWater),
          CountItem(0, kMedal),
          Race.bet,
          Race.betRunner,
          ScenarioVars[kRaceBetVar]};
}

TEST_F(SampleGame, TheTownSlotBanksBuysCoinsTakesAPrizeAndBets) {
  std::vector<Stop> stops;
  std::vector<int> opened;
  int lastType = -1;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode" || CurrentEventMap != 70) return;
    const Stop s = Now();
    if (s.type >= 0 && s.type != lastType) opened.push_back(s.type);
    const bool closed = s.type == -1 && lastType != -1;
    lastType = s.type;
    if (stops.empty() || !s.SameState(stops.back()) || closed) stops.push_back(s);
  };
  EXPECT_EQ(Play(MoneyScript()), 0);

  EXPECT_EQ(opened, (std::vector<int>{8, 9, 10}));
  ASSERT_FALSE(stops.empty());
  const Stop& start = stops.front();
  EXPECT_EQ(start.gold, 150000u);
  EXPECT_EQ(start.bank, 20000u);
  EXPECT_EQ(start.coins, 300u);
  EXPECT_EQ(start.medals, 1);
  EXPECT_EQ(start.betFlag, 0u);
  const int m = start.manaWater, b = start.bet, r = start.betRunner;
  const std::vector<Stop> expected = {
      {-1, 150000, 20000, 300, m, 1, b, r, 0},
      {8, 140000, 30000, 300, m, 1, b, r, 0},   // 10,000 deposited
      {8, 143000, 27000, 300, m, 1, b, r, 0},   // 3,000 withdrawn
      {-1, 143000, 27000, 300, m, 1, b, r, 0},  // out
      {9, 142000, 27000, 400, m, 1, b, r, 0},   // 100 coins at 10 gold
      {9, 142000, 27000, 380, m + 1, 1, b, r, 0},  // the first prize, mana water, at 20 coins
      {-1, 142000, 27000, 380, m + 1, 1, b, r, 0},
      {10, 142000, 27000, 370, m + 1, 1, 10, 0, 1},  // 10 coins on the first runner
      {-1, 142000, 27000, 370, m + 1, 1, 10, 0, 1},
  };
  EXPECT_EQ(stops, expected);
}

TEST_F(SampleGame, TheBuiltProgramPlaysTheTownSlotsMoneyCountersToTheStoredPictures) {
  ASSERT_EQ(RunProgram(MoneyScript()), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");
  for (const char* name : {"bank_pad", "bank_done", "coin_pad", "prize_list", "runners", "race_course"}) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/town_money_" + name + ".png",
                                           std::string(KT_BINARY_DIR) + "/town_money_" + name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
