// The town slot on the sample data: slot 2 loaded from the title onto the street; down into map
// 63's walled yard and back; at the item shop two herbs bought by keys and one sold back with the
// mouse; at the weapon shop the steel sword bought and given to the second member; at the bidding
// shop a bid that loses and a fixed-price purchase. The same lines run in this process, where
// the game state is checked at every stop, and in the built program, whose captures were looked
// at and stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/facility.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/items.h"
#include "game/stats.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/town_timeline.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// The regions the pages set on the screen: the main menu's second row, the sell list's first
// row, the keypad's OK and the yes of the yes/no box; and a place over none of them.
constexpr int kSellRow[2] = {104, 120}, kFirstListRow[2] = {196, 100}, kPadOk[2] = {570, 221}, kYes[2] = {288, 260};
constexpr int kNowhere[2] = {600, 20};

std::string TownScript() {
  Timeline t;
  LoadTheTownSlot(t);
  // Down across the street's south part into the yard, through its story, Enter at its south
  // wall: back on the street at the arrival, facing the counters.
  t.At(6500);
  t.Key(kDown, 1000);
  t.At(8900);
  t.Capture("yard");
  for (int at : {10300, 11300, 12300, 14300}) {
    t.At(at);
    t.Key(kEnter);
  }
  // West to the end of the leader's reach and up into the item shop's counter. The pointer
  // lies over no row, so the first key picks the first.
  t.At(16800);
  t.Key(kLeft, 670);
  t.Key(kUp, 600);
  t.Key(kEnter, 50, 900);
  t.Key(kDown);
  t.Page(kEnter);  // buy
  t.Page(kEnter);  // the herbs
  t.Key(kLeft);    // a quantity of 2
  t.Capture("item_pad");
  t.Page(kEnter);
  t.Key(kEnter, 50, 800);  // yes
  t.Page(kEscape);
  // Selling one by the mouse: the sell row, the herbs, OK, yes.
  t.Click(kSellRow[0], kSellRow[1]);
  t.Click(kFirstListRow[0], kFirstListRow[1]);
  t.Click(kPadOk[0], kPadOk[1]);
  t.Pointer(kYes[0], kYes[1]);
  t.Click(kYes[0], kYes[1], 800);
  t.Capture("item_sold");
  t.Page(kEscape);
  t.Key(kEscape, 50, 1000);
  // Five half-cells east, up: the weapon shop. Down to the mace for the comparison, back up to
  // the steel sword; one bought, given to the second member.
  t.Key(kRight, 150);
  t.Key(kUp);
  t.Pointer(kNowhere[0], kNowhere[1]);
  t.Key(kEnter, 50, 900);
  t.Key(kDown);
  t.Page(kEnter);
  for (int i = 0; i < 4; ++i) t.Key(kDown);
  t.Capture("weapon_compare");
  t.Key(kUp);
  t.Key(kUp);
  t.Page(kEnter);
  t.Page(kEnter);
  t.Key(kEnter, 50, 900);
  t.Key(kDown);
  t.Page(kEnter);
  t.Capture("weapon_worn");
  t.Page(kEscape);
  t.Key(kEscape, 50, 1000);
  // Three half-cells east, up: the bidding shop. The bracelet (threshold 9) at step 4 loses;
  // the knight's sword, at a fixed price, is bought.
  t.Key(kRight, 90);
  t.Key(kUp);
  t.Pointer(kNowhere[0], kNowhere[1]);
  t.Key(kEnter, 50, 900);
  t.Key(kDown);
  t.Page(kEnter);
  for (int i = 0; i < 6; ++i) t.Key(kDown);
  t.Page(kEnter);
  for (int i = 0; i < 3; ++i) t.Key(kLeft);
  t.Capture("bid_pad");
  t.Page(kEnter);
  t.Key(kEnter, 50, 500);
  t.Capture("bid_lost");
  t.Page(kEnter);
  for (int i = 0; i < 6; ++i) t.Key(kUp);
  t.Page(kEnter);
  t.Key(kEnter, 50, 800);
  t.Capture("bid_bought");
  t.Page(kEscape);
  t.Key(kEscape, 50, 1000);
  t.Capture("street_after");
  return t.Close();
}

constexpr int kHerb = 1, kManaWater = 5, kSpear = 300, kSteelSword = 220, kKnightSword = 175, kBracelet = 432;
constexpr int kSecondMember = 1;

// The state at a stop: whenever gold, bag 0 or the second member's weapon changes, and when a
// shop closes.
struct Stop {
  int type;  // the open shop's type, -1 on the field
  uint32_t gold;
  int herbs, spears, steelSwords, knightSwords, bracelets;
  int weapon, attack;
  bool SameState(const Stop& o) const {
    return gold == o.gold && herbs == o.herbs && spears == o.spears && steelSwords == o.steelSwords &&
           knightSwords == o.knightSwords && bracelets == o.bracelets && weapon == o.weapon && attack == o.attack;
  }
  bool operator==(const Stop&) const = default;
};

void PrintTo(const Stop& s, std::ostream* os) {
  *os << "{type " << s.type << ", gold " << s.gold << ", herbs " << s.herbs << ", spears " << s.spears << ", steel "
      << s.steelSwords << ", knight " << s.knightSwords << ", bracelets " << s.bracelets << ", weapon " << s.weapon
      << ", attack " << s.attack << "}";
}

Stop Now() {
  return {Facility.active ? Facility.type : -1,
          Gold,
          CountItem(0, kHerb),
          CountItem(0, kSpear),
          CountItem(0, kSteelSword),
          CountItem(0, kKnightSword),
          CountItem(0, kBracelet),
          CharacterTable[kSecondMember].equipment[kWeaponSlot],
          GetAttack(kSecondMember)};
}

TEST_F(SampleGame, TheTownSlotBuysSellsEquipsAndBidsAtTheStreetsShops) {
  struct Stand {
    int map, x, y, direction;
    bool operator==(const Stand&) const = default;
  };
  std::vector<Stand> arrivals;
  std::vector<Stop> stops;
  std::vector<int> opened, offers;
  int bagAtLoad = -1, manaAtLoad = -1, attackWithSword = -1, lastType = -1;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode") return;
    const CharacterRecord* l = FieldMember(0);
    if (l && CurrentEventMap != 0 && (arrivals.empty() || arrivals.back().map != CurrentEventMap)) {
      arrivals.push_back({CurrentEventMap, l->x, l->y, l->direction});
      if (arrivals.size() == 1) bagAtLoad = GetBagSize(0), manaAtLoad = CountItem(0, kManaWater);
    }
    const Stop s = Now();
    if (s.type >= 0 && s.type != lastType) opened.push_back(s.type);
    if (s.type == 2 && (offers.empty() || offers.back() != Facility.list[0].count)) offers.push_back(Facility.list[0].count);
    const bool closed = s.type == -1 && lastType != -1;
    lastType = s.type;
    if (stops.empty()) {
      const int16_t* e = CharacterTable[kSecondMember].equipment;
      attackWithSword = GetAttackWith(kSecondMember, kSteelSword, e[1], e[2]);
    }
    if (stops.empty() || !s.SameState(stops.back()) || closed) stops.push_back(s);
  };
  EXPECT_EQ(Play(TownScript()), 0);

  // Loaded on the street at the arrival, facing the counters; the yard and back.
  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_EQ(arrivals[0], (Stand{70, 48, 50, 4}));
  EXPECT_EQ(arrivals[1], (Stand{63, 54, 60, 0}));
  EXPECT_EQ(arrivals[2], (Stand{70, 48, 50, 4}));
  EXPECT_EQ(bagAtLoad, 6);
  EXPECT_EQ(manaAtLoad, 1);
  EXPECT_EQ(opened, (std::vector<int>{0, 1, 2}));

  // 150,000 gold; herbs at 10 gold, sold at 5; the steel sword at 400 in place of the spear, the
  // attack it promised; the bracelet's bid lost, gold unchanged and its offer gone; the knight's
  // sword at 1,500.
  ASSERT_FALSE(stops.empty());
  const int a = stops.front().attack, b = attackWithSword;
  EXPECT_GT(b, a);
  const std::vector<Stop> expected = {
      {-1, 150000, 3, 0, 0, 0, 0, kSpear, a},           // loaded
      {0, 149980, 5, 0, 0, 0, 0, kSpear, a},            // two bought by keys
      {0, 149985, 4, 0, 0, 0, 0, kSpear, a},            // one sold with the mouse
      {-1, 149985, 4, 0, 0, 0, 0, kSpear, a},           // out
      {1, 149585, 4, 0, 1, 0, 0, kSpear, a},            // bought
      {1, 149585, 4, 1, 0, 0, 0, kSteelSword, b},   // worn, the spear in the bag
      {-1, 149585, 4, 1, 0, 0, 0, kSteelSword, b},  // out
      {2, 148085, 4, 1, 0, 1, 0, kSteelSword, b},   // the fixed price paid
      {-1, 148085, 4, 1, 0, 1, 0, kSteelSword, b},  // out
  };
  EXPECT_EQ(stops, expected);
  EXPECT_EQ(offers, (std::vector<int>{8, 7, 6}));
  EXPECT_EQ(CurrentEventMap, 70);
}

TEST_F(SampleGame, TheBuiltProgramPlaysTheTownSlotsShopsToTheStoredPictures) {
  ASSERT_EQ(RunProgram(TownScript()), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");
  for (const char* name : {"load", "street", "yard", "item_pad", "item_sold", "weapon_compare", "weapon_worn", "bid_pad",
                           "bid_lost", "bid_bought", "street_after"}) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/town_shops_" + name + ".png",
                                           std::string(KT_BINARY_DIR) + "/town_shops_" + name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
