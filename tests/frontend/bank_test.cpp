// The bank on real state: the digit pad's steps, its refusals and the money moved on yes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/bank.h"
#include "game/items.h"
#include "tests/frontend/shop_fixture.h"

namespace kt {
namespace {

// The bank's pages, as these tests meet them: 0 is the menu, 1 and 2 the deposit's pad and
// confirmation, 3 and 4 the withdrawal's. Facility, Gold and BankBalance are global state, which
// the tests set and read directly.
class BankTest : public test::ShopFixture {
 protected:
  // On the pad kMost enters the largest amount that can be moved in whole thousands, and kLeast
  // enters 1,000.
  static constexpr int kMost = InputButton(7), kLeast = InputButton(8);
  // The menu's row 0 (deposit) or 1 (withdrawal): its pad with 1,000 entered.
  void OpenPad(int row) {
    OpenToMenu(8, 0);
    for (int i = 0; i < row; ++i) Frame({kDown});
    Press({kDecide});
    ASSERT_EQ(Facility.page, row == 0 ? 1 : 3);
    ASSERT_EQ(Facility.amount, 1000u);
    // Reading the sounds also empties their record, so a test that goes on from here sees only the
    // sounds of its own keys.
    Sounds();
  }
};

TEST_F(BankTest, ThePadsStepsAndBoundsAsATable) {
  struct Case {
    const char* name;
    uint32_t gold, balance;
    int row;           // 0 deposit, 1 withdrawal
    uint32_t amount;   // entered before the keys
    // 0 is the thousands and 4 the ten-millions, so at digit 1 a step is worth 10,000.
    int digit;         // the digit cursor
    int key;
    uint32_t wantAmount;
    int wantPage, wantMessage;
    std::vector<std::string> wantSounds;
  };
  // A maximum is the smaller of the money at the source and the room under 999,999, cut to whole
  // thousands but at least 1,000: 10,346 gold leaves room for 989,653, so 989,000 is entered. On
  // OK, message 1 means more than the source holds, and message 2 a withdrawal that would bring
  // the gold to 100,000,000.
  const Case cases[] = {
      {"max of 12,345 gold", 12345, 0, 0, 1000, 0, kMost, 12000, 1, 0, {"148"}},
      {"ten-thousands of 91,000 raised", 0, 0, 0, 91000, 1, kUp, 1000, 1, 0, {"148"}},
      {"ten-thousands of 1,000 lowered", 0, 0, 0, 1000, 1, kDown, 91000, 1, 0, {"148"}},
      {"1,000 lowered", 5000, 0, 0, 1000, 0, kDown, 0, 1, 0, {"148"}},
      {"0 on OK", 5000, 0, 0, 0, 0, kDecide, 1000, 1, 0, {"028"}},
      {"more than the gold", 5000, 0, 0, 6000, 0, kDecide, 6000, 1, 1, {"028"}},
      {"998,000 kept: 1,000 more", 5000, 998000, 0, 1000, 0, kDecide, 1000, 2, 0, {"148"}},
      {"998,000 kept: 2,000 more is silent", 5000, 998000, 0, 2000, 0, kDecide, 2000, 1, 0, {}},
      {"a withdrawal past the gold limit", 99999000, 5000, 1, 1000, 0, kDecide, 1000, 3, 2, {"028"}},
      {"a withdrawal of more than kept", 0, 5000, 1, 6000, 0, kDecide, 6000, 3, 1, {"028"}},
      {"max with more than 999,999 gold", 1200000, 50000, 1, 1000, 0, kMost, 1000, 3, 0, {"148"}},
      {"max deposit with 998,000 kept", 12345, 998000, 0, 1000, 0, kMost, 1000, 1, 0, {"148"}},
      {"max withdrawal with 10,346 gold", 10346, 999999, 1, 1000, 0, kMost, 989000, 3, 0, {"148"}},
      {"the least", 0, 0, 0, 7000, 0, kLeast, 1000, 1, 0, {"148"}},
      {"the cursor past the ten-millions", 0, 0, 0, 1000, 4, kLeft, 1000, 1, 0, {"028"}},
      {"the cursor past the thousands", 0, 0, 0, 1000, 0, kRight, 1000, 1, 0, {"028"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFacility();
    Gold = c.gold;
    BankBalance = c.balance;
    OpenPad(c.row);
    // Opening the pad enters 1,000, so the case's own amount and digit can only be set afterwards.
    Facility.amount = c.amount;
    Facility.cursor[1] = static_cast<int16_t>(c.digit);
    Frame({c.key});
    Settle();
    EXPECT_EQ(Facility.amount, c.wantAmount);
    EXPECT_EQ(Facility.page, c.wantPage);
    EXPECT_EQ(Facility.message, c.wantMessage);
    EXPECT_EQ(Sounds(), c.wantSounds);
    EXPECT_EQ(Gold, c.gold) << "money moves only on yes";
    EXPECT_EQ(BankBalance, c.balance);
  }
}

TEST_F(BankTest, TheDigitCursorMovesAndIsKeptBetweenPads) {
  OpenPad(0);
  Frame({kLeft});
  Frame({kLeft});
  EXPECT_EQ(Facility.cursor[1], 2);
  // Two steps left of the thousands is the hundred-thousands, so one up turns 1,000 into 101,000.
  Frame({kUp});
  EXPECT_EQ(Facility.amount, 101000u);
  Press({kCancel});
  EXPECT_EQ(Facility.page, 0);
  Frame({kDown});
  Press({kDecide});
  EXPECT_EQ(Facility.page, 3);
  EXPECT_EQ(Facility.cursor[1], 2);
  EXPECT_EQ(Facility.amount, 1000u);
}

TEST_F(BankTest, ADepositAndAWithdrawalMoveTheMoneyOnYesAndTheNextFrameIsTheMenu) {
  Gold = 12345;
  BankBalance = 0;
  OpenPad(0);
  Frame({kMost});
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  Press({kCancel});  // no: back to the pad, nothing moved
  EXPECT_EQ(Facility.page, 1);
  EXPECT_EQ(Gold, 12345u);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  Sounds();
  // A single frame, because the money has to be seen moved while the confirmation is still the
  // current page.
  Frame({kDecide});
  EXPECT_EQ(Gold, 345u);
  EXPECT_EQ(BankBalance, 12000u);
  EXPECT_EQ(Facility.page, 2);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"148"}));
  Frame();
  EXPECT_EQ(Facility.page, 0);
  Settle();

  // 3,000 back out.
  Frame({kDown});
  Press({kDecide});
  ASSERT_EQ(Facility.page, 3);
  // The digit cursor is still on the thousands, so two ups turn 1,000 into 3,000.
  Frame({kUp});
  Frame({kUp});
  EXPECT_EQ(Facility.amount, 3000u);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 4);
  Frame({kDecide});
  EXPECT_EQ(Gold, 3345u);
  EXPECT_EQ(BankBalance, 9000u);
  Frame();
  EXPECT_EQ(Facility.page, 0);
}

TEST_F(BankTest, TheMaximumsNearTheBoundsMoveWholeThousandsSoNoGoldIsLeftBehind) {
  Gold = 12345;
  BankBalance = 998000;
  OpenPad(0);
  // 998,000 kept leaves room for 1,999, which is cut to 1,000 although the party has 12,345.
  Frame({kMost});
  EXPECT_EQ(Facility.amount, 1000u);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  Frame({kDecide});
  Frame();
  ASSERT_EQ(Facility.page, 0);
  Settle();
  EXPECT_EQ(Gold, 11345u);
  EXPECT_EQ(BankBalance, 999000u);
  Frame({kDown});
  Press({kDecide});
  ASSERT_EQ(Facility.page, 3);
  // The room is now 999,999 - 11,345 = 988,654, cut to 988,000; the other 11,000 stay in the bank.
  Frame({kMost});
  EXPECT_EQ(Facility.amount, 988000u);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 4);
  Frame({kDecide});
  EXPECT_EQ(Gold, 999345u);
  EXPECT_EQ(BankBalance, 11000u);
  EXPECT_EQ(Gold + BankBalance, 12345u + 998000u);
}

TEST_F(BankTest, LeavingFromTheMenuClosesTheBank) {
  OpenToMenu(8, 0);
  Frame({kDown});
  Frame({kDown});
  Press({kDecide});
  EXPECT_EQ(Facility.active, 0);
  EXPECT_EQ(Sounds().back(), "149");
}

// RaiseDigit and LowerDigit wrap a digit within its own place, without a carry. PadMaximum takes
// the source, the limit, what the target already holds and a step that is 1 when left out:
// 2,000,000 against 999,999 with 10 held gives 999,989, or 999,000 in steps of 1,000. An empty
// source still gives one step.
TEST(BankPad, DigitStepsAndTheMaximum) {
  EXPECT_EQ(RaiseDigit(91000, 10000), 1000u);
  EXPECT_EQ(RaiseDigit(1000, 1000), 2000u);
  EXPECT_EQ(LowerDigit(1000, 1000), 0u);
  EXPECT_EQ(LowerDigit(1000, 10000), 91000u);
  EXPECT_EQ(PadMaximum(12000, 999999, 0), 12000u);
  EXPECT_EQ(PadMaximum(0, 999999, 0), 1u);
  EXPECT_EQ(PadMaximum(50000, 999999, 1200000), 1u);
  EXPECT_EQ(PadMaximum(2000000, 999999, 10), 999989u);
  EXPECT_EQ(PadMaximum(2000000, 999999, 10, 1000), 999000u);
  EXPECT_EQ(PadMaximum(12000, 999999, 998000, 1000), 1000u);
  EXPECT_EQ(PadMaximum(0, 999999, 0, 1000), 1000u);
}

}  // namespace
}  // namespace kt
