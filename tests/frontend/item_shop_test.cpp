/*
 * Checks the item shop at three depths: the trade arithmetic called directly, the stock lists
 * built from variant, chapter and house room, and whole visits driven by keys or pointer one frame
 * at a time. The tests share the globals Facility, ItemBag and Gold, so looped cases reset or
 * overwrite what the previous one left. In a visit Facility.page goes 1, 2, 3 for list, quantity
 * and confirmation when buying and 4, 5, 6 when selling, with page 0 as the menu. Facility.list[0]
 * is the stock, list[1] the bag.
 */
#include "frontend/item_shop.h"
#include "frontend/equip_shop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/frontend/shop_fixture.h"

namespace kt {
namespace {

// The helpers write Facility and ItemBag directly, which lets the arithmetic tests run without
// opening the shop.
class ItemShopTest : public test::ShopFixture {
 protected:
  // Stock row 0 holds the item.
  static void StockOf(int item) {
    for (StockEntry& e : Facility.stock) e = {};
    Facility.stock[0] = {static_cast<int16_t>(item), 0};
    SortStockList();
  }
  static std::vector<int> Stock() {
    std::vector<int> ids;
    // Rows at or past list[0].count are not part of the list and are left out.
    for (int i = 0; i < Facility.list[0].count; ++i) ids.push_back(Facility.stock[i].item);
    return ids;
  }
  static void FillBag() {
    // Ids stay within 20 to 119, so neither item 1 nor item 7, which the tests trade, has a stack
    // to join.
    for (int i = 0; i < kBagStacks; ++i) ItemBag[0].stacks[i] = {0, 20 + i % 100, 1};
    ItemBag[0].used = kBagStacks;
  }
};

// Buying is bounded by gold / price and by 99 of an item: 95 / 30 gives 3, 98 held leaves room for
// 1, and a free item with 40 held gives 59. Selling pays half the total, rounded down, and gold
// may not pass 99999999. With room for 14, one item at 15 pays 7 and fits while two would pay 15;
// with room for 22, three pay 45 / 2 = 22 and fit. A limit of 0 carries a reason from 1 to 3.
TEST_F(ItemShopTest, TradeLimitByGoldHeldCountAndPrice) {
  struct Case {
    const char* name;
    int item, list;
    uint32_t gold;
    int held;
    int answer, reason;
  } cases[] = {
      {"price 30, 95 gold", 1, 0, 95, 0, 3, 0},
      {"98 held", 1, 0, 95, 98, 1, 0},
      {"99 held", 1, 0, 95, 99, 0, 2},
      {"29 gold", 1, 0, 29, 0, 0, 1},
      {"price 0, 40 held", 19, 0, 0, 40, 59, 0},
      {"selling at price 0", 19, 1, 0, 5, 0, 3},
      {"selling at price 15", 7, 1, 0, 5, 5, 0},
      {"selling at price 15 with room for 4 gold", 7, 1, 99999995, 3, 0, 3},
      {"selling at price 15 with room for 14 gold", 7, 1, 99999985, 3, 1, 0},
      {"selling at price 15 with room for 22 gold", 7, 1, 99999977, 3, 3, 0},
      {"price -1 buying", 460, 0, 1000, 0, 0, 1},
      {"price -1 selling", 460, 1, 1000, 3, 0, 3},
  };
  for (const Case& c : cases) {
    std::memset(ItemBag, 0, sizeof ItemBag);
    if (c.held) AddItem(0, c.item, c.held, 0);
    Gold = c.gold;
    StockOf(c.item);
    // Starts at -1, which no case expects, so a call that leaves the reason unwritten fails even
    // where 0 is due.
    int reason = -1;
    EXPECT_EQ(GetTradeLimit(0, c.list, &reason), c.answer) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
}

TEST_F(ItemShopTest, AFullBagRefusesANewItemButFillsAHeldStack) {
  FillBag();
  StockOf(1);
  int reason = -1;
  EXPECT_EQ(GetTradeLimit(0, 0, &reason), 0);
  EXPECT_EQ(reason, 2);
  // The bag is still full, but 99 - 90 = 9 more fit on this stack. The answer also needs gold for
  // 9 x 30 = 270.
  ItemBag[0].stacks[3] = {0, 1, 90};
  EXPECT_EQ(GetTradeLimit(0, 0, &reason), 9);
  EXPECT_EQ(reason, 0);
}

TEST_F(ItemShopTest, TradesTakeGoldOnlyForWhatTheBagTook) {
  FillBag();
  StockOf(1);
  Gold = 500;
  ExecuteTrade(0, 2, 0);
  EXPECT_EQ(GetMoney(), 500u);
  EXPECT_EQ(CountItem(0, 1), 0);
  std::memset(ItemBag, 0, sizeof ItemBag);
  AddItem(0, 7, 3, 0);
  ExecuteTrade(0, 3, 1);
  EXPECT_EQ(GetMoney(), 522u);  // 15 x 3 / 2
  EXPECT_EQ(GetBagSize(0), 0);
  // Near the gold limit only what the gold can take is sold.
  AddItem(0, 7, 3, 0);
  Gold = 99999985;
  // Room for 14 gold cuts the sale of three to one: 15 / 2 = 7 is paid and two stay in the bag.
  ExecuteTrade(0, 3, 1);
  EXPECT_EQ(GetMoney(), 99999992u);
  EXPECT_EQ(CountItem(0, 7), 2);
}

// A kind of -1 leaves the house without the room. House goods then list nothing, as they do at
// level 9, while house weapons give the same 27 ids in both cases.
TEST_F(ItemShopTest, StockListsByVariantChapterAndRoom) {
  struct Case {
    const char* name;
    int type, variant, chapter, kind, level;
    std::vector<int> ids;
  } cases[] = {
      {"town, chapter 4", 0, 0, 4, -1, 0, {1, 2, 7, 8, 9, 10, 11, 12, 13, 15, 19}},
      {"town, chapter 25", 0, 0, 25, -1, 0, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19}},
      {"merchant, chapter 20", 0, 2, 20, -1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19}},
      {"own assortment", 0, 3, 2, -1, 0, {30, 31, 32, 33, 34, 185, 249, 348, 385, 446}},
      {"house without a room", 0, 1, 5, -1, 0, {}},
      {"house level 1", 0, 1, 5, 2, 1, {1, 7, 8, 9, 10, 15, 19}},
      {"house level 2", 0, 1, 5, 2, 2, {1, 2, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 19}},
      {"house level 3", 0, 1, 5, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 19}},
      {"house level 9 from damaged data", 0, 1, 5, 2, 9, {}},
      {"variant outside the tables", 0, 7, 5, -1, 0, {}},
      {"weapons, chapter 2", 1, 0, 2, -1, 0, {170, 171, 220, 240, 260, 261, 280, 281, 300, 320, 321, 340}},
      {"house weapons without a room", 1, 3, 1, -1, 0,
       {172, 173, 174, 175, 176, 211, 222, 223, 224, 243, 244, 262, 263, 271, 281, 282, 283, 284, 301, 302, 304, 305,
        322, 324, 341, 342, 360}},
      {"house weapons at level 9", 1, 3, 1, 3, 9,
       {172, 173, 174, 175, 176, 211, 222, 223, 224, 243, 244, 262, 263, 271, 281, 282, 283, 284, 301, 302, 304, 305,
        322, 324, 341, 342, 360}},
      {"house accessories at level 2", 1, 5, 1, 5, 2, {432, 433, 434, 435, 436, 437, 439, 440}},
  };
  for (const Case& c : cases) {
    ResetHouseRooms(1);
    // The room sits in slot 1 here and in slot 0 in the six-row test; it is found in either place.
    if (c.kind >= 0) HouseRooms.rooms[1] = {static_cast<int16_t>(c.kind), static_cast<int16_t>(c.level)};
    ScenarioVars[0] = static_cast<uint32_t>(c.chapter);
    Facility.type = static_cast<uint8_t>(c.type);
    Facility.variant = static_cast<uint8_t>(c.variant);
    BuildStockList();
    EXPECT_EQ(Stock(), c.ids) << c.name;
  }
}

TEST_F(ItemShopTest, HouseWeaponsAtLevelTwoOfferSixRows) {
  ResetHouseRooms(1);
  HouseRooms.rooms[0] = {3, 2};
  Facility.type = 1;
  Facility.variant = 3;
  BuildStockList();
  int expected = 0;
  // Level 2 takes the first six rows. A 0 in the table is a gap and not an item, so only the other
  // ids count.
  for (int r = 0; r < 6; ++r)
    for (int16_t id : HouseEquipStock[0][r]) expected += id != 0;
  EXPECT_EQ(Facility.list[0].count, expected);
  EXPECT_EQ(Stock().front(), 172);
  EXPECT_EQ(Stock().back(), 361);
}

TEST_F(ItemShopTest, BuyingTwoByKeysTradesOnTheEighthFrameAfterTheYes) {
  Gold = 60;  // exactly two at 30
  OpenToMenu(0, 0);
  ToList(0);
  ASSERT_EQ(Facility.page, 1);
  EXPECT_EQ(Facility.stock[0].item, 1);
  EXPECT_EQ(Facility.list[0].row, 0);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  EXPECT_EQ(Facility.limit, 2);
  EXPECT_EQ(Facility.cursor[2], 1);
  // Left raises the number, so the first press goes from 1 to 2, all that 60 gold buys.
  Frame({kLeft});
  Frame({kLeft});  // stops at the limit
  EXPECT_EQ(Facility.cursor[2], 2);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 3);
  Frame({kLeft});
  EXPECT_EQ(Facility.cursor[3], 0);
  // Empties the sound record, so the comparison below sees only what the confirming frame plays.
  Sounds();
  Frame({kDecide});
  EXPECT_EQ(Sounds(), Names{"148"});
  // The frame of the Yes and the seven after it leave the bag untouched; the goods arrive on the
  // eighth.
  for (int n = 1; n < 8; ++n) {
    Frame();
    EXPECT_EQ(CountItem(0, 1), 0) << n;
  }
  Frame();
  EXPECT_EQ(CountItem(0, 1), 2);
  EXPECT_EQ(GetMoney(), 0u);
  Settle();
  EXPECT_EQ(Facility.page, 1);
  // No gold is left, so the same row is now refused and the quantity page stays closed.
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 2);
  EXPECT_EQ(Sounds().back(), "028");
}

// Left and Right move by one, the other keys by more, cut off at 5 and at 1. Starting at 11 is
// above the limit and out of reach by keys, so the cursor is written directly; Down takes it to 1,
// not back to 5.
TEST_F(ItemShopTest, KeypadStepsStopAtTheLimitAndAtOne) {
  struct Case {
    int start, key, expected;
  } cases[] = {{1, kLeft, 2}, {5, kLeft, 5}, {1, kRight, 1}, {3, kRight, 2}, {1, kUp, 5}, {11, kDown, 1},
               {2, InputButton(7), 5}, {4, InputButton(8), 1}};
  Gold = 150;  // five at 30
  OpenToMenu(0, 0);
  ToList(0);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  ASSERT_EQ(Facility.limit, 5);
  for (const Case& c : cases) {
    Facility.cursor[2] = static_cast<int16_t>(c.start);
    Frame({c.key});
    EXPECT_EQ(Facility.cursor[2], c.expected) << c.start << " " << c.key;
  }
}

TEST_F(ItemShopTest, SellingByTheMouseAndTheLastStackMovesTheRowUp) {
  AddItem(0, 1, 1, 0);
  AddItem(0, 7, 3, 0);
  Gold = 0;
  OpenToMenu(0, 0);
  ToList(1);
  ASSERT_EQ(Facility.page, 4);
  // Hovering alone moves the selection to row 1; only the pressed button below opens the quantity
  // page.
  PointerOn(2, 1);
  Frame();
  ASSERT_EQ(Facility.list[1].row, 1);
  PointerOn(2, 1, true);
  Frame();
  Settle();
  ASSERT_EQ(Facility.page, 5);
  EXPECT_EQ(Facility.limit, 3);
  PointerOn(3, 4, true);  // most
  Frame();
  EXPECT_EQ(Facility.cursor[2], 3);
  Frame();
  PointerOn(3, 6, true);  // OK
  Frame();
  Settle();
  ASSERT_EQ(Facility.page, 6);
  Frame();
  PointerOn(4, 0, true);
  Frame();
  for (int n = 0; n < 8; ++n) Frame();
  EXPECT_EQ(GetMoney(), 22u);
  EXPECT_EQ(CountItem(0, 7), 0);
  Settle();
  EXPECT_EQ(Facility.page, 4);
  EXPECT_EQ(Facility.list[1].count, 1);
  // The sold-out stack was the second of two rows. Row 1 would now lie past the end, so the
  // selection drops to 0.
  EXPECT_EQ(Facility.list[1].row, 0);
}

TEST_F(ItemShopTest, AnEmptyBagShowsLineSevenAndDecideLeaves) {
  OpenToMenu(0, 0);
  ToList(1);
  ASSERT_EQ(Facility.page, 4);
  Frame();
  EXPECT_EQ(Facility.message, 1);
  Sounds();
  Press({kDecide});
  EXPECT_EQ(Facility.page, 0);
  EXPECT_EQ(Sounds(), Names{"149"});
}

TEST_F(ItemShopTest, AnEmptyStockSelectsNothing) {
  ScenarioVars[0] = 0;
  OpenToMenu(0, 0);
  ToList(0);
  ASSERT_EQ(Facility.page, 1);
  EXPECT_EQ(Facility.list[0].count, 0);
  Sounds();
  Frame({kDecide});
  Frame({kDown});
  Frame({kDecide});
  EXPECT_EQ(Facility.page, 1);
  EXPECT_EQ(Facility.limit, 0);
  EXPECT_EQ(Facility.message, 0);
  // Down moves the cursor onto row 0 and the pointer, over no row, takes it off again: two cursor
  // sounds, and neither the confirmation nor the refusal.
  EXPECT_EQ(Sounds(), (Names{"147", "147"}));
}

// The message is the trade limit's reason plus one: too little gold is reason 1 and message 2, 99
// held is reason 2 and message 3, an impossible sale is reason 3 and message 4.
TEST_F(ItemShopTest, RefusalsPlayTheRefusalSoundAndShowTheirLine) {
  struct Case {
    uint32_t gold;
    int held;
    int message;
  } cases[] = {{29, 0, 2}, {1000, 99, 3}};
  for (const Case& c : cases) {
    ResetFacility();
    std::memset(ItemBag, 0, sizeof ItemBag);
    if (c.held) AddItem(0, 1, c.held, 0);
    Gold = c.gold;
    OpenToMenu(0, 0);
    ToList(0);
    Sounds();
    Frame({kDecide});
    EXPECT_EQ(Facility.message, c.message);
    EXPECT_EQ(Sounds(), Names{"028"});
    EXPECT_EQ(Facility.page, 1);
  }
  // An item the shop will not buy, and a sale whose gold would pass the limit.
  struct Sale {
    int item;
    uint32_t gold;
  };
  // Item 19 has price 0, and one item 7 would pay 7 where only 4 gold fit. Both must leave bag and
  // gold as they were.
  for (const Sale& c : {Sale{19, 0}, Sale{7, 99999995}}) {
    SCOPED_TRACE(c.item);
    ResetFacility();
    std::memset(ItemBag, 0, sizeof ItemBag);
    AddItem(0, c.item, 3, 0);
    Gold = c.gold;
    OpenToMenu(0, 0);
    ToList(1);
    Sounds();
    Frame({kDecide});
    EXPECT_EQ(Facility.message, 4);
    EXPECT_EQ(Sounds(), Names{"028"});
    EXPECT_EQ(Facility.page, 4);
    EXPECT_EQ(CountItem(0, c.item), 3);
    EXPECT_EQ(GetMoney(), c.gold);
  }
}

TEST_F(ItemShopTest, DescriptionsTurnSeparatorRunsIntoOneBreakWithinTheField) {
  char text[200];
  FormatItemDescription(1, text, sizeof text);
  EXPECT_EQ(std::string(text), "첫째\n둘째");
  std::vector<test::ItemRow> rows = Items();
  // The buffers are larger than the results, 200 against 163 and 32 against 19, so the cut comes
  // from the item's own field sizes.
  rows[1].description = std::string(200, 'a');
  rows[1].name = std::string(40, 'b');
  LoadItems(rows);
  EXPECT_EQ(FormatItemDescription(1, text, sizeof text), 163u);
  char name[32];
  ItemName(1, name, sizeof name);
  EXPECT_EQ(std::string(name).size(), 19u);
}

TEST_F(ItemShopTest, TheEquippedCountLeavesTheTalismanSlotOut) {
  CharacterTable[0].equipment[0] = 170;
  CharacterTable[1].equipment[0] = 170;
  // Slot 3 is the one left out, so three wearers count as 2.
  CharacterTable[2].equipment[3] = 170;
  EXPECT_EQ(CountEquippedItem(170), 2);
  EXPECT_EQ(CountEquippedItem(-1), 0);
}

}  // namespace
}  // namespace kt
