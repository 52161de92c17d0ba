#include "frontend/frontend.h"

#include <gtest/gtest.h>

namespace kt {
namespace {

TEST(Coins, AddingStopsAtTheMaximum) {
  SetCoins(999990);
  EXPECT_EQ(AddCoins(20), 999999u);
  SetCoins(0xFFFFFFF0u);  // a stored count is taken unchanged
  EXPECT_EQ(AddCoins(0x20), 999999u);
  SetCoins(5);
  EXPECT_EQ(AddCoins(7), 12u);
  EXPECT_EQ(GetCoins(), 12u);
}

TEST(Race, PayoutByOutcome) {
  struct Case {
    int winner, betRunner, bet, odds;
    int won, payout;
  };
  const Case cases[] = {
      {-1, 2, 7, 25, -1, 7},  // no winner: the bet comes back
      {3, 2, 7, 25, 0, 0},    // lost
      {2, 2, 7, 25, 1, 17},   // won: bet x odds / 10
      {0, 0, 100, 11, 1, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.winner);
    Race = {};
    Race.betRunner = static_cast<int16_t>(c.betRunner);
    Race.bet = static_cast<int16_t>(c.bet);
    Race.odds[c.betRunner] = static_cast<int16_t>(c.odds);
    SetRaceWinner(c.winner);
    EXPECT_EQ(IsRaceBetWon(), c.won);
    EXPECT_EQ(GetRacePayout(), c.payout);
    EXPECT_EQ(GetRaceBet(), c.bet);
  }
}

}  // namespace
}  // namespace kt
