// The monster race's betting counter on real state: the stake's limit, the refusal without
// coins, a placed bet, leaving without one, a new field at each opening (also while a bet stands)
// and the odds stored at the opening.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/monster_data.h"
#include "frontend/coins_race.h"
#include "frontend/race_betting.h"
#include "platform/system.h"
#include "tests/frontend/shop_fixture.h"

namespace kt {
namespace {

class RaceBettingTest : public test::ShopFixture {
 protected:
  static constexpr int kMost = InputButton(7);
  void SetUp() override {
    ShopFixture::SetUp();
    // "DAT\mnstr.dat": 4 header bytes, then 92-byte records named "M<n>".
    std::vector<uint8_t> bytes(4 + 92 * 130, 0);
    for (int n = 0; n < 130; ++n) {
      char name[17];
      std::snprintf(name, sizeof name, "M%d", n);
      std::memcpy(&bytes[4 + 92 * static_cast<size_t>(n)], name, std::strlen(name));
    }
    folder.Write("DAT/mnstr.dat", bytes);
    platform::SeedRandom(7);
    Coins = 0;
    Race = {};
  }
  void TearDown() override {
    Coins = 0;
    Race = {};
    ShopFixture::TearDown();
  }
  void ToRunners() {
    OpenToMenu(10, 0);
    Press({kDecide});
    ASSERT_EQ(Facility.page, 1);
    Frame({kUp});
    ASSERT_EQ(Facility.cursor[1], 0);
    Sounds();
  }
};

TEST_F(RaceBettingTest, TheStakeStopsAtTheCoinsOrAtAHundred) {
  for (uint32_t coins : {35u, 500u}) {
    SCOPED_TRACE(coins);
    ResetFacility();
    Coins = coins;
    ToRunners();
    Press({kDecide});
    ASSERT_EQ(Facility.page, 2);
    EXPECT_EQ(Facility.cursor[2], 1);
    Frame({kMost});
    EXPECT_EQ(Facility.cursor[2], static_cast<int>(std::min(coins, 100u)));
    Frame({kUp});  // + 10 stays at the limit
    EXPECT_EQ(Facility.cursor[2], static_cast<int>(std::min(coins, 100u)));
    EXPECT_EQ(GetBetLimit(), static_cast<int>(std::min(coins, 100u)));
  }
}

TEST_F(RaceBettingTest, WithoutCoinsARunnerCannotBeChosen) {
  ToRunners();
  Frame({kDecide});
  EXPECT_EQ(Sounds(), std::vector<std::string>{"028"});
  EXPECT_EQ(Facility.page, 1);
  EXPECT_EQ(Facility.message, 0) << "the line stays";
}

TEST_F(RaceBettingTest, APlacedBetEndsTheVisit) {
  Coins = 50;
  ToRunners();
  ASSERT_GE(Facility.amount, 2u);
  Frame({kDown});
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  for (int i = 0; i < 11; ++i) Frame({kLeft});  // 12 coins
  EXPECT_EQ(Facility.cursor[2], 12);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 3);
  Frame({kDecide});
  EXPECT_EQ(Coins, 50u) << "not in the frame of the yes";
  Frame();
  EXPECT_EQ(Race.betRunner, 1);
  EXPECT_EQ(Race.bet, 12);
  EXPECT_EQ(Coins, 38u);
  EXPECT_EQ(ScenarioVars[kRaceBetVar], 1u);
  Settle();
  EXPECT_EQ(Facility.active, 0);
}

TEST_F(RaceBettingTest, LeavingFromTheMenuPlacesNoBet) {
  Coins = 50;
  ScenarioVars[kRaceBetVar] = 7;
  OpenToMenu(10, 0);
  Frame({kDown});
  Press({kDecide});
  EXPECT_EQ(Facility.active, 0);
  EXPECT_EQ(ScenarioVars[kRaceBetVar], 7u);
  EXPECT_EQ(Coins, 50u);
}

TEST_F(RaceBettingTest, EachOpeningDrawsAFieldAndStoresItsOdds) {
  Coins = 50;
  std::vector<std::vector<int>> fields;
  for (int visit = 0; visit < 3; ++visit) {
    OpenToMenu(10, 0);
    // The list has not been drawn (no surface): the odds come from the opening.
    const int n = static_cast<int>(Facility.amount);
    ASSERT_GE(n, 2);
    std::vector<int> field;
    for (int i = 0; i < n; ++i) {
      EXPECT_GE(Race.odds[i], 11) << i;
      field.push_back(Race.runners[i] * 1000 + Race.strength[i]);
    }
    const std::vector<int16_t> odds(Race.odds, Race.odds + n);
    ComputeRaceOdds();
    EXPECT_EQ(std::vector<int16_t>(Race.odds, Race.odds + n), odds);
    fields.push_back(field);
    Frame({kCancel});
    Settle();
    ASSERT_EQ(Facility.active, 0);
    ResetFacility();
  }
  EXPECT_TRUE(fields[0] != fields[1] || fields[1] != fields[2]);
}

// The counter opened again while a bet stands: a new field and its odds, the bet and its flag
// untouched.
TEST_F(RaceBettingTest, ReopeningWhileABetStandsDrawsANewFieldAndKeepsTheBet) {
  Race.betRunner = 1;
  Race.bet = 12;
  ScenarioVars[kRaceBetVar] = 1;
  Coins = 38;
  std::vector<int> fields[2];
  for (auto& field : fields) {
    OpenToMenu(10, 0);
    for (int i = 0; i < static_cast<int>(Facility.amount); ++i) {
      EXPECT_GE(Race.odds[i], 11) << i;
      field.push_back(Race.runners[i] * 1000 + Race.strength[i]);
    }
    Frame({kCancel});
    Settle();
    ResetFacility();
  }
  EXPECT_NE(fields[0], fields[1]);
  EXPECT_EQ(Race.betRunner, 1);
  EXPECT_EQ(Race.bet, 12);
  EXPECT_EQ(ScenarioVars[kRaceBetVar], 1u);
  EXPECT_EQ(Coins, 38u);
}

TEST_F(RaceBettingTest, AFullNameIsCutToItsField) {
  std::memset(KindMonsterData[0].name, 'A', sizeof KindMonsterData[0].name);  // no terminator
  char name[32];
  RunnerName(0, name, sizeof name);
  EXPECT_EQ(std::string(name), std::string(sizeof KindMonsterData[0].name, 'A'));
  RunnerName(5, name, sizeof name);
  EXPECT_EQ(std::string(name), "");
  KindMonsterData[0] = {};
}

}  // namespace
}  // namespace kt
