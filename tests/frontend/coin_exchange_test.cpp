// The coin exchange on real state: the coin pad's maximum and limits, the prizes' refusals and
// the trades one frame after the yes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/coin_exchange.h"
#include "frontend/coins_race.h"
#include "game/items.h"
#include "tests/frontend/shop_fixture.h"

namespace kt {
namespace {

// Both opening helpers end by calling Sounds() for its side effect: it drops the names collected
// so far, so a test's next Sounds() holds just what its own keys played. Coins is cleared before
// and after each test because it is a global that would leak into the next one.
class CoinExchangeTest : public test::ShopFixture {
 protected:
  static constexpr int kMost = InputButton(7);
  void SetUp() override {
    ShopFixture::SetUp();
    LoadItems(Items(512));
    Coins = 0;
  }
  void TearDown() override {
    Coins = 0;
    ShopFixture::TearDown();
  }
  // Row 0 of the menu leads to page 1, where the amount starts at 1 rather than 0.
  void OpenPad() {
    OpenToMenu(9, 0);
    Press({kDecide});
    ASSERT_EQ(Facility.page, 1);
    ASSERT_EQ(Facility.amount, 1u);
    Sounds();
  }
  void OpenPrizes() {
    OpenToMenu(9, 0);
    Frame({kDown});
    Press({kDecide});
    ASSERT_EQ(Facility.page, 3);
    Frame({kUp});
    Sounds();
  }
  // The prize list's cursor on the prize of table place k.
  void ToPrize(int k) {
    // The cap of 20 steps makes a cursor that cannot reach k fail the check below instead of
    // looping forever.
    for (int n = 0; n < 20 && SelectedIndex(0) != k; ++n) Frame({SelectedIndex(0) < k ? kDown : kUp});
    ASSERT_EQ(SelectedIndex(0), k);
  }
};

TEST_F(CoinExchangeTest, ThePrizesKeepTheTablesOrder) {
  OpenToMenu(9, 0);
  ASSERT_EQ(Facility.list[0].count, kPrizeCount);
  for (int k = 0; k < kPrizeCount; ++k) {
    EXPECT_EQ(Facility.stock[k].item, PrizeTable[k].item) << k;
    EXPECT_EQ(Facility.stock[k].value, PrizeTable[k].coins) << k;
  }
}

// A coin costs 10 gold and at most 999,999 can be held, so the maximum is the smaller of two
// limits: 95 gold buys 9, and 999,990 held leaves room for 9. It never drops below 1, even without
// gold. Message 1 refuses for gold and 2 for the coin limit, while an amount of 0 goes back to 1
// without a message.
TEST_F(CoinExchangeTest, ThePadsMaximumAndLimitsAsATable) {
  const struct {
    const char* name;
    uint32_t gold, coins, amount;
    int key;
    uint32_t wantAmount;
    int wantPage, wantMessage;
    std::string sound;
  } cases[] = {
      {"95 gold: most 9", 95, 0, 1, kMost, 9, 1, 0, "148"},
      {"999,990 held: most 9", 50000000, 999990, 1, kMost, 9, 1, 0, "148"},
      {"up to 999,999", 50000000, 999990, 9, kDecide, 9, 2, 0, "148"},
      {"one past 999,999", 50000000, 999990, 10, kDecide, 10, 1, 2, "028"},
      {"too little gold", 95, 0, 10, kDecide, 10, 1, 1, "028"},
      {"0 on OK", 95, 0, 0, kDecide, 1, 1, 0, "028"},
      {"no gold: most 1", 0, 0, 5, kMost, 1, 1, 0, "148"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFacility();
    Gold = c.gold;
    Coins = c.coins;
    OpenPad();
    // Written directly, so that a case can start from amounts past the limits, such as 10 with 95
    // gold.
    Facility.amount = c.amount;
    Frame({c.key});
    Settle();
    EXPECT_EQ(Facility.amount, c.wantAmount);
    EXPECT_EQ(Facility.page, c.wantPage);
    EXPECT_EQ(Facility.message, c.wantMessage);
    EXPECT_EQ(Sounds(), std::vector<std::string>{c.sound});
    // Even the accepted case only moves on to the question on page 2, so nothing is paid yet.
    EXPECT_EQ(Gold, c.gold);
    EXPECT_EQ(Coins, c.coins);
  }
}

TEST_F(CoinExchangeTest, CoinsAreBoughtOneFrameAfterTheYes) {
  Gold = 1234;
  OpenPad();
  Frame({kLeft});  // the tens
  Frame({kUp});
  // The pad opens at 1 and each up on the tens adds 10: 1 + 20 = 21.
  Frame({kUp});
  EXPECT_EQ(Facility.amount, 21u);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  Frame({kDecide});
  EXPECT_EQ(Coins, 0u) << "not in the frame of the yes";
  EXPECT_EQ(Gold, 1234u);
  Frame();
  EXPECT_EQ(Coins, 21u);
  // 21 coins at 10 gold cost 210, and 1234 - 210 = 1024.
  EXPECT_EQ(Gold, 1024u);
  Settle();
  EXPECT_EQ(Facility.page, 0);
}

TEST_F(CoinExchangeTest, AOneOnlyPrizeIsSoldOutWhileHeldAndAFullBagKeepsTheCoins) {
  Coins = 5000;
  OpenPrizes();
  ToPrize(5);  // 456, 1,000 coins
  Press({kDecide});
  ASSERT_EQ(Facility.page, 4);
  Frame({kDecide});
  EXPECT_EQ(CountItem(0, 456), 0) << "not in the frame of the yes";
  Frame();
  EXPECT_EQ(CountItem(0, 456), 1);
  EXPECT_EQ(Coins, 4000u);
  Settle();
  ASSERT_EQ(Facility.page, 3);
  Sounds();

  // Held: sold out.
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 2);
  EXPECT_EQ(Facility.page, 3);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"028"});
  EXPECT_EQ(Coins, 4000u);
  // Gone from the bag: takeable again.
  RemoveItem(0, 456, 1, 0);
  // The 4,000 coins left still cover the price of 1,000, so holding the piece was the sole
  // obstacle.
  EXPECT_EQ(PrizeRefusal(5), 0);

  // Too few coins for 449 (5,000).
  ToPrize(7);
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 1);

  // A full bag without a stack of the prize: sold out, the coins kept.
  ItemBag[0].used = kBagStacks;
  // The ids cycle through 1 to 4, so the bag has neither a free stack nor one of item 5 that could
  // grow.
  for (int s = 0; s < kBagStacks; ++s) ItemBag[0].stacks[s] = {0, 1 + s % 4, 1};
  ToPrize(0);  // item 5
  EXPECT_EQ(PrizeRefusal(0), 2);
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 2);
  EXPECT_EQ(Coins, 4000u);
}

}  // namespace
}  // namespace kt
