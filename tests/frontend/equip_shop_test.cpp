/*
 * Drives the weapon shop by keys, from the stock list through the keypad and the yes/no question
 * to the page that asks who wears the piece, and checks the comparison values directly. Buy makes
 * the whole purchase and leaves the shop on whichever page follows it, so each test goes on from
 * there. Pages are numbers in the shared Facility state, and the tests assert them between keys
 * because the same key means something else on another page.
 */
#include "frontend/equip_shop.h"

#include <gtest/gtest.h>

#include "game/stats.h"
#include "tests/frontend/shop_fixture.h"

namespace kt {
namespace {

// The town weapon shop at chapter 1: 170, 240, 260, 280, 320. Character 0 wears 260.
class EquipShopTest : public test::ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    CharacterTable[0].equipment[kWeaponSlot] = 260;
  }
  // Buys count of list row 0 (item 170) by keys and runs past the thanks.
  void Buy(int count) {
    OpenToMenu(1, 0);
    ToList(0);
    ASSERT_EQ(Facility.stock[0].item, 170);
    Press({kDecide});
    ASSERT_EQ(Facility.page, 2);
    // The keypad starts at 1 and each left adds a piece, so Buy(2) presses it once.
    for (int i = 1; i < count; ++i) Frame({kLeft});
    Press({kDecide});
    ASSERT_EQ(Facility.page, 3);
    Frame({kLeft});
    Frame({kDecide});
    for (int n = 0; n < 8; ++n) Frame();
    Settle();
  }
};

TEST_F(EquipShopTest, ASinglePieceIsWornByTheChosenMemberAndTheOldOneComesBack) {
  Buy(1);
  ASSERT_EQ(Facility.page, 4);
  EXPECT_EQ(CountItem(0, 170), 1);
  EXPECT_EQ(GetMoney(), 900u);
  Frame({kDown});
  Frame({kDown});
  ASSERT_EQ(Facility.cursor[4], 2);
  Sounds();
  Frame({kDecide});  // character 2 cannot wear it
  EXPECT_EQ(Facility.page, 4);
  EXPECT_TRUE(Sounds().empty());
  Frame({kRight});
  Frame({kDown});
  Frame({kDown});
  Frame({kDown});
  ASSERT_EQ(Facility.cursor[4], 7);
  Sounds();
  Frame({kDecide});  // an unused cell
  EXPECT_EQ(Facility.page, 4);
  EXPECT_TRUE(Sounds().empty());
  Frame({kLeft});
  Frame({kUp});
  Frame({kUp});
  Frame({kUp});
  ASSERT_EQ(Facility.cursor[4], 0);
  Sounds();
  Frame({kDecide});
  EXPECT_EQ(Sounds(), Names{"148"});
  Settle();
  EXPECT_EQ(Facility.page, 1);
  EXPECT_EQ(CharacterTable[0].equipment[kWeaponSlot], 170);
  // The bought piece moves from the bag to the slot and the replaced 260 takes its place in the
  // bag, which leaves the sale list a single row.
  EXPECT_EQ(CountItem(0, 170), 0);
  EXPECT_EQ(CountItem(0, 260), 1);
  EXPECT_EQ(Facility.list[1].count, 1);
}

// The shop goes straight back to the list, and both pieces stay in the bag at 100 gold each.
TEST_F(EquipShopTest, BuyingTwoNeverAsks) {
  Buy(2);
  EXPECT_EQ(Facility.page, 1);
  EXPECT_EQ(CountItem(0, 170), 2);
  EXPECT_EQ(GetMoney(), 800u);
}

TEST_F(EquipShopTest, LeavingTheKeypadShowsTheComparisonAgain) {
  OpenToMenu(1, 0);
  ToList(0);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  Press({kCancel});
  EXPECT_EQ(Facility.page, 1);
  Frame();
  // State 4 has the comparison painted again, while a panel in state 3 waits for a full repaint.
  EXPECT_EQ(Facility.panel[6].state, 4);
  EXPECT_EQ(Facility.panel[5].state, 3);
}

// Colour 9 marks a gain, 0 no change and 2 a loss. EquipStat takes the member, the value (0
// attack, 1 defence) and the item to try on, where item 0 means the equipment as worn.
TEST_F(EquipShopTest, ComparisonColoursAndValues) {
  struct Case {
    int now, with, colour;
  } cases[] = {{10, 12, 9}, {10, 10, 0}, {10, 7, 2}};
  for (const Case& c : cases) EXPECT_EQ(EquipCompareColour(c.now, c.with), c.colour) << c.now << " " << c.with;
  const int now = EquipStat(0, 0, 0);
  EXPECT_EQ(now, GetAttack(0));
  EXPECT_GT(EquipStat(0, 0, 170), now) << "the stronger weapon raises the attack";
  EXPECT_EQ(EquipStat(0, 0, 260), now) << "the weapon worn changes nothing";
  // With the stronger piece now worn, the same 260 that changed nothing above becomes a loss.
  CharacterTable[0].equipment[kWeaponSlot] = 170;
  EXPECT_LT(EquipStat(0, 0, 260), EquipStat(0, 0, 0)) << "the weaker weapon lowers it";
  EXPECT_EQ(EquipStat(0, 1, 400), GetDefenceWith(0, -1, 400, -1));
  EXPECT_EQ(EquipSlotOfKind(6), kWeaponSlot);
  EXPECT_EQ(EquipSlotOfKind(18), kWeaponSlot);
  EXPECT_EQ(EquipSlotOfKind(20), kArmourSlot);
  EXPECT_EQ(EquipSlotOfKind(21), kAccessorySlot);
  // A kind that belongs to no slot gives -1, which must not be used as an index into equipment.
  EXPECT_EQ(EquipSlotOfKind(5), -1);
}

}  // namespace
}  // namespace kt
