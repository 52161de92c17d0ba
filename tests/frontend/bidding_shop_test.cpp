/*
 * Plays the bidding shop against real shop state, from the offers on its list to the money and
 * items that change hands. An offer pairs an item with a threshold: a bid step at or above it
 * wins, and a threshold of 0 marks a fixed price. From the list on page 1 a fixed price leads to
 * page 2, a bid to the pad on page 3 and then to page 4, where it is confirmed and its outcome
 * shown. Payment comes only when a won outcome is dismissed, so gold or bag space lost in between
 * can still turn it into a loss. Either way the offer then leaves the list.
 */
#include "frontend/bidding_shop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/frontend/shop_fixture.h"

namespace kt {
namespace {

class BiddingShopTest : public test::ShopFixture {
 protected:
  // Replaces the whole stock. Entries not named are cleared first, so none of the shop's own
  // offers remain, and the sort puts the new ones in list order.
  static void Offers(std::initializer_list<StockEntry> offers) {
    for (StockEntry& e : Facility.stock) e = {};
    int i = 0;
    for (const StockEntry& o : offers) Facility.stock[i++] = o;
    SortStockList();
  }
  // At the list with these offers, the cursor on row 0.
  void OpenWith(std::initializer_list<StockEntry> offers) {
    OpenToMenu(2, 0);
    ToList(0);
    ASSERT_EQ(Facility.page, 1);
    // Opening the shop fills its stock, so the test's offers can only go in once the list is
    // reached.
    Offers(offers);
    Frame();
  }
  // A bid of step b on row 0, to the outcome line.
  void Bid(int b) {
    Press({kDecide});
    ASSERT_EQ(Facility.page, 3);
    // Sets the step directly instead of walking the pad's cursor to it, so no limit of the pad's
    // keys applies.
    Facility.cursor[2] = static_cast<int16_t>(b);
    Press({kDecide});
    ASSERT_EQ(Facility.page, 4);
    // Left selects yes, and the decide after it settles the bid: message 1 is won, 2 is lost.
    Frame({kLeft});
    Frame({kDecide});
  }
};

TEST_F(BiddingShopTest, BidPricesByStep) {
  struct Case {
    // The list price of item 170 is 100. Step 1 asks half of it and each further step adds a
    // tenth: step 6 is 100 and step 46 is 500.
    int item, step, price;
  } cases[] = {{170, 6, 100}, {170, 1, 50}, {170, 46, 500}, {7, 1, 7}};
  for (const Case& c : cases) {
    Offers({{static_cast<int16_t>(c.item), 5}});
    EXPECT_EQ(GetBidPrice(0, c.step), c.price) << c.item << " " << c.step;
  }
}

TEST_F(BiddingShopTest, TheOffersAreBackAtEveryVisitSorted) {
  OpenToMenu(2, 3);
  EXPECT_EQ(Facility.list[0].count, kBidOffers);
  EXPECT_EQ(Facility.stock[0].item, 175);
  EXPECT_EQ(Facility.stock[7].item, 440);
  EXPECT_EQ(Facility.stock[3].value, 47u);
}

TEST_F(BiddingShopTest, ABidBelowTheThresholdLosesTheOfferWithoutPayment) {
  OpenWith({{170, 10}});
  Bid(9);
  EXPECT_EQ(Facility.message, 2);
  char line[160];
  FormatBidOutcome(line, sizeof line, ShopRowItem(SelectedIndex(0), 0), Facility.message == 1);
  EXPECT_EQ(std::string(line), "<c1물건>은　다른　사람에게　넘어갔습니다．");
  Press({kDecide});
  EXPECT_EQ(Facility.page, 1);
  EXPECT_EQ(GetMoney(), 1000u);
  EXPECT_EQ(CountItem(0, 170), 0);
  EXPECT_EQ(Facility.list[0].count, 0);
}

TEST_F(BiddingShopTest, ABidAtTheThresholdWinsAndPays) {
  OpenWith({{170, 10}, {260, 0}});
  Bid(10);
  EXPECT_EQ(Facility.message, 1);
  Press({kDecide});
  EXPECT_EQ(Facility.page, 1);
  // Step 10 costs 100 * (4 + 10) / 10 = 140.
  EXPECT_EQ(GetMoney(), 1000u - 140u);
  EXPECT_EQ(CountItem(0, 170), 1);
  EXPECT_EQ(Facility.list[0].count, 1);
  EXPECT_EQ(Facility.stock[0].item, 260);
}

TEST_F(BiddingShopTest, AWonBidWhosePaymentFailsShowsTheLostLineAndTheOfferLeavesWithoutPayment) {
  struct Case {
    const char* name;
    // Runs between the won outcome and the key that pays for it.
    void (*spoil)();
    uint32_t gold;
  };
  const Case cases[] = {
      {"the gold spent meanwhile", [] { Gold = 100; }, 100},
      {"the bag full meanwhile",
       [] {
         // The stacks hold items 1 to 100, so there is neither a free stack nor one of item 170 to
         // add to.
         for (int i = 0; i < kBagStacks; ++i) ItemBag[0].stacks[i] = {0, 1 + i % 100, 99};
         ItemBag[0].used = kBagStacks;
       },
       1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFacility();
    std::memset(ItemBag, 0, sizeof ItemBag);
    Gold = 1000;
    OpenWith({{170, 10}, {260, 0}});
    Bid(10);
    ASSERT_EQ(Facility.message, 1);
    c.spoil();
    Sounds();
    Press({kDecide});
    // The failed payment keeps the page and swaps the won line for the lost one; a second decide
    // is needed to return to the list.
    EXPECT_EQ(Facility.page, 4);
    EXPECT_EQ(Facility.message, 2);
    EXPECT_EQ(Sounds(), Names{"028"});
    char line[160];
    FormatBidOutcome(line, sizeof line, ShopRowItem(SelectedIndex(0), 0), Facility.message == 1);
    EXPECT_EQ(std::string(line), "<c1물건>은　다른　사람에게　넘어갔습니다．");
    Press({kDecide});
    EXPECT_EQ(Facility.page, 1);
    EXPECT_EQ(GetMoney(), c.gold);
    EXPECT_EQ(CountItem(0, 170), 0);
    EXPECT_EQ(Facility.list[0].count, 1);
    EXPECT_EQ(Facility.stock[0].item, 260);
  }
}

TEST_F(BiddingShopTest, AFixedPriceOfferIsBoughtOnceAndLeaves) {
  OpenWith({{170, 0}, {260, 10}});
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  Frame({kLeft});
  Frame({kDecide});
  for (int n = 0; n < 8; ++n) Frame();
  Settle();
  EXPECT_EQ(Facility.page, 1);
  EXPECT_EQ(GetMoney(), 900u);
  EXPECT_EQ(CountItem(0, 170), 1);
  EXPECT_EQ(Facility.list[0].count, 1);
  EXPECT_EQ(Facility.stock[0].item, 260);
}

TEST_F(BiddingShopTest, ThePadStopsAtTheStepTheGoldCovers) {
  Gold = 240;  // step 20 of a list price of 100
  OpenWith({{170, 30}});
  // 100 * (4 + 20) / 10 is exactly 240, so a step whose price equals the gold is still allowed.
  EXPECT_EQ(GetBidMaximum(0), 20);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 3);
  Facility.cursor[2] = 15;
  Frame({kUp});
  EXPECT_EQ(Facility.cursor[2], 20);
  Frame({InputButton(7)});
  EXPECT_EQ(Facility.cursor[2], kBidListStep);
  Gold = 100;
  EXPECT_EQ(GetBidMaximum(0), kBidListStep);
  EXPECT_EQ(PayWinningBid(0, 7), 0) << "110 gold is more than the party has";
  EXPECT_EQ(CountItem(0, 170), 0);
  EXPECT_EQ(GetMoney(), 100u);
}

TEST_F(BiddingShopTest, ThresholdFortySevenCanNeverBeWon) {
  Offers({{170, 47}, {260, 46}});
  // kBidSteps, the highest bid, meets a threshold of 46 but not one of 47.
  EXPECT_EQ(IsBidWinning(0, kBidSteps), 0);
  EXPECT_EQ(IsBidWinning(1, kBidSteps), 1);
}

TEST_F(BiddingShopTest, HeatWords) {
  struct Case {
    uint32_t t;
    const char* word;
  } cases[] = {{0, "차갑다"}, {5, "차갑다"}, {6, "보통"},  {10, "보통"}, {11, "뜨겁다"},
               {15, "뜨겁다"}, {16, "비등"},  {25, "비등"}, {26, "폭발"}, {46, "폭발"}, {47, "폭발"}};
  for (const Case& c : cases) EXPECT_STREQ(BidHeatName(c.t), c.word) << c.t;
}

TEST_F(BiddingShopTest, OutcomeLinesTakeTheParticleOfTheName) {
  std::vector<test::ItemRow> rows = Items();
  rows[170].name = "검";    // a final consonant
  rows[260].name = "도끼";  // none
  LoadItems(rows);
  char line[160];
  // The won line takes 을 or 를 and the lost line 은 or 는, chosen by whether the name ends in a
  // consonant.
  FormatBidOutcome(line, sizeof line, 170, 1);
  EXPECT_EQ(std::string(line), "<c1검>을　낙찰했습니다．");
  FormatBidOutcome(line, sizeof line, 260, 0);
  EXPECT_EQ(std::string(line), "<c1도끼>는　다른　사람에게　넘어갔습니다．");
}

}  // namespace
}  // namespace kt
