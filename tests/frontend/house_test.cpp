/*
 * Plays the house facility (type 7) with key presses and checks what each choice does to
 * HouseRooms, Gold, the spoken line and the sounds. From the menu on page 0, extending uses page
 * 1, building pages 2 to 5, raising a room 6 and 7, and demolishing 8 and 9; the choice is refused
 * or confirmed there, and control returns to page 0. Cursor 1 picks a kind or the room to raise,
 * cursor 2 the room to build in or demolish, cursor 3 yes or no. Other tests query the room tables
 * directly, with damaged records among them, or check the drawn plan and the home village built
 * from the rooms.
 */
#include "frontend/house.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/inn.h"
#include "game/ev_map_commands.h"
#include "game/status.h"
#include "tests/frontend/town_fixture.h"
#include "tests/support/required_tool.h"

namespace kt {
namespace {

// The values are the rows' positions from the top, because ToMenuRow presses down that many times.
constexpr int kMenuRowExtend = 0, kMenuRowBuild = 1, kMenuRowUpgrade = 2, kMenuRowDemolish = 3;

class HouseTest : public test::TownFixture {
 protected:
  std::string Line() {
    char text[256];
    HouseLine(text, sizeof text);
    return text;
  }
  void ToMenuRow(int row) {
    // Three ups reach the top from any of the four rows, whichever one the last visit to the menu
    // left. This relies on up staying put on row 0.
    for (int i = 0; i < 3; ++i) Frame({kUp});
    Down(row);
    Press({kDecide});
  }
  // Cursor k to the row with keys.
  void MoveTo(int k, int target) {
    // Ten tries are more than the seven rows need. The bound makes a cursor that will not move
    // fail the assertion below instead of looping forever.
    for (int n = 0; n < 10 && Facility.cursor[k] < target; ++n) Frame({kDown});
    for (int n = 0; n < 10 && Facility.cursor[k] > target; ++n) Frame({kUp});
    ASSERT_EQ(Facility.cursor[k], target);
  }
  // From the menu: build the kind in the room, answering yes on both confirmations.
  void Build(int kind, int room) {
    // Walks pages 2, 3, 4, 5 and back to 0: kind, yes, room, yes. A failed ASSERT here leaves only
    // this helper, so the test that called it goes on and may report further failures.
    ToMenuRow(kMenuRowBuild);
    ASSERT_EQ(Facility.page, 2);
    Frame();
    MoveTo(1, kind);
    Press({kDecide});
    ASSERT_EQ(Facility.page, 3) << Line();
    Press({kDecide});
    ASSERT_EQ(Facility.page, 4);
    Frame();
    MoveTo(2, room);
    Press({kDecide});
    ASSERT_EQ(Facility.page, 5) << Line();
    Press({kDecide});
    ASSERT_EQ(Facility.page, 0);
    Frame();
  }
  static void EmptyHouse(int level) {
    // Kind -1 with level 0 is the record of an empty room. Demolishing leaves the same values.
    for (HouseRoom& r : HouseRooms.rooms) r = {-1, 0};
    HouseRooms.houseLevel = static_cast<uint16_t>(level);
  }
};

TEST_F(HouseTest, TheTablesAndTheRoomQueries) {
  EmptyHouse(2);
  HouseRooms.rooms[0] = {0, 1};
  HouseRooms.rooms[3] = {3, 2};
  HouseRooms.rooms[4] = {6, 3};
  HouseRooms.rooms[6] = {2, 1};  // beyond the five rooms of level 2: counted as used, never shown
  EXPECT_EQ(GetHouseRoomCount(), 5);
  EXPECT_EQ(CountUsedRooms(), 4);
  // Free rooms are the room count less the used ones, 5 - 4 = 1. The used count includes room 6,
  // so the result is 1 although both rooms 1 and 2 are empty.
  EXPECT_EQ(CountFreeRooms(), 1);
  EXPECT_EQ(GetRoomUpgradeCost(0), 5000);
  EXPECT_EQ(GetRoomUpgradeCost(3), 50000) << "level 2 to 3: the level-3 price";
  EXPECT_EQ(GetRoomUpgradeCost(4), 0) << "no price past level 3";
  EXPECT_EQ(GetRoomUpgradeCost(1), 0);
  EXPECT_EQ(GetRoomUpgradeCost(6), 0) << "not a room of the house level";
  EXPECT_EQ(GetHouseRoomLevel(kSmithyRoomKind), 3);

  // A kind needs its item in bag 0 and no room holding it yet.
  struct Case {
    int kind;
    bool item;
    int want;
  };
  // Kind 2 is refused with its item in the bag because room 6 holds it, even though that room lies
  // outside this house level. Kinds 7 and -1 are just past either end of the table and must answer
  // 0 without reading it.
  const Case cases[] = {{0, false, 0}, {1, false, 0}, {1, true, 1}, {2, true, 0}, {5, true, 1}, {7, true, 0}, {-1, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Emptied for each case, or the item added for an earlier kind would still be there.
    std::memset(ItemBag, 0, sizeof ItemBag);
    if (c.item && c.kind >= 0 && c.kind < 7) AddItem(0, RoomKindTable[c.kind].item, 1, 0);
    EXPECT_EQ(CanBuildRoomKind(c.kind), c.want);
  }
  std::memset(ItemBag, 0, sizeof ItemBag);
  EXPECT_EQ(CountBuildableKinds(), 0);
  // Kinds 0, 2, 3 and 6 stand already, so only 1, 4 and 5 can count; these two items belong to two
  // of them.
  AddItem(0, 456, 1, 0);
  AddItem(0, 460, 1, 0);
  EXPECT_EQ(CountBuildableKinds(), 2);
}

TEST_F(HouseTest, DamagedRoomsReadAsEmptyAndAStrangeLevelAsLevelOne) {
  struct Case {
    int houseLevel, kind, level;
    int wantRooms, wantKind, wantLevel;
  };
  // House levels 9 and 0 fall back to the 3 rooms of level 1. A kind or level outside the tables
  // makes the room read as empty, with both values replaced: kind 3 at level 7 gives -1 and 0, not
  // 3 and 0.
  const Case cases[] = {{9, 3, 1, 3, 3, 1}, {0, 3, 1, 3, 3, 1}, {1, 12, 1, 3, -1, 0},
                        {1, -5, 1, 3, -1, 0}, {1, 3, 7, 3, -1, 0}, {1, 3, 0, 3, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.houseLevel << "/" << c.kind << "/" << c.level);
    EmptyHouse(c.houseLevel);
    HouseRooms.rooms[1] = {static_cast<int16_t>(c.kind), static_cast<int16_t>(c.level)};
    EXPECT_EQ(GetHouseRoomCount(), c.wantRooms);
    EXPECT_EQ(GetRoomKind(1), c.wantKind);
    EXPECT_EQ(GetRoomLevel(1), c.wantLevel);
    // The price table is indexed by the present level and gives the price of the next one. An
    // empty room has no row in it, so the expected price is 0 without a lookup.
    EXPECT_EQ(GetRoomUpgradeCost(1), c.wantKind >= 0 ? RoomKindTable[c.wantKind].price[c.wantLevel] : 0);
  }
}

// A damaged room counts as free, takes a new facility, and leaves its kind free to be built.
TEST_F(HouseTest, ADamagedRoomIsFreeToTheCountsAndTakesANewFacility) {
  OpenToMenu(7);
  EmptyHouse(1);
  HouseRooms.rooms[0] = {0, 1};
  HouseRooms.rooms[1] = {3, 0};   // a level the tables do not have
  HouseRooms.rooms[2] = {50, 1};  // a kind past the table
  EXPECT_EQ(CountUsedRooms(), 1);
  EXPECT_EQ(CountFreeRooms(), 2);
  AddItem(0, RoomKindTable[3].item, 1, 0);
  // Room 1 names kind 3, but at level 0 it does not count as holding it, so the kind is not taken.
  EXPECT_EQ(CanBuildRoomKind(3), 1);
  Gold = 100000;
  Build(3, 2);
  EXPECT_EQ(HouseRooms.rooms[2].kind, 3);
  EXPECT_EQ(HouseRooms.rooms[2].level, 1);
  // Room 1 keeps its damaged record and is the one still counted as free: 3 - 2 = 1.
  EXPECT_EQ(CountUsedRooms(), 2);
  EXPECT_EQ(CountFreeRooms(), 1);
}

TEST_F(HouseTest, ABuildNeedsTheItemAndAFreeRoomAndEachKindOnce) {
  OpenToMenu(7);
  EXPECT_EQ(Line(), "뭘　하겠나？");
  EXPECT_EQ(Facility.panel[2].state, 3) << "the gold";

  // Without any item only nothing can be built: line 1, and decide goes back.
  ToMenuRow(kMenuRowBuild);
  Frame();
  EXPECT_EQ(Facility.message, 1);
  EXPECT_EQ(Line(), "흠，현재　제조할　수　있는　시설은　없는　것　같군．");
  // Sounds hands over the names played since the last call, so a bare call drops the earlier ones.
  // In these tests 148 goes with an accepted choice, 149 with going back and 028 with a refusal.
  Sounds();
  Press({kDecide});
  EXPECT_EQ(Facility.page, 0);
  EXPECT_EQ(Sounds(), Names{"149"});

  AddItem(0, 461, 1, 0);
  AddItem(0, 456, 1, 0);
  Build(kSmithyRoomKind, 1);
  EXPECT_EQ(HouseRooms.rooms[1].kind, kSmithyRoomKind);
  EXPECT_EQ(HouseRooms.rooms[1].level, 1);
  EXPECT_EQ(Gold, 500u);

  // The same kind twice: line 3 with the refusal sound; a kind without its item is refused too.
  ToMenuRow(kMenuRowBuild);
  Frame();
  MoveTo(1, kSmithyRoomKind);
  Sounds();
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 3);
  EXPECT_EQ(Facility.page, 2);
  EXPECT_EQ(Sounds(), Names{"028"});
  EXPECT_EQ(Line(), "그　시설은　현재　제조할　수　없네．");
  Frame({kUp});
  EXPECT_EQ(Facility.message, 0) << "a cursor change clears the line";
  MoveTo(1, 4);
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 3) << "the armour shop's item is missing";

  // The casino costs more than the gold left: line 4.
  Gold = 999;
  MoveTo(1, 1);
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 4);
  EXPECT_EQ(Line(), "그　시설은　제조하기엔　자금이　부족한　것　같군．");
  // The price is 1000, and gold equal to it is enough. The refusal still on screen does not block
  // the next decide, so no cursor move is needed in between.
  Gold = 1000;
  Frame({kDecide});
  EXPECT_EQ(Facility.page, 3);
  // Frame was used for the decide so that the page could be checked at once. The panels it set
  // moving must come to rest before the next key.
  Settle();

  // The plan's room choice: a used room is refused, cancel leaves without paying.
  Press({kDecide});
  ASSERT_EQ(Facility.page, 4);
  Frame();
  MoveTo(2, 0);
  Sounds();
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 1);
  EXPECT_EQ(Line(), "이　방은　이미　사용중이네．");
  EXPECT_EQ(Sounds(), Names{"028"});
  // Cancel on the room choice returns straight to the menu, not to the choice of kind. The first
  // yes has not cost anything: the gold is still 1000 afterwards.
  Press({kCancel});
  EXPECT_EQ(Facility.page, 0);
  EXPECT_EQ(Sounds(), Names{"149"});
  EXPECT_EQ(Gold, 1000u);
  EXPECT_EQ(HouseRooms.rooms[2].kind, -1);
  EXPECT_EQ(Facility.panel[3].state, 3) << "the menu is back";

  // Rooms full: line 2.
  HouseRooms.rooms[2] = {3, 1};
  ToMenuRow(kMenuRowBuild);
  Frame();
  EXPECT_EQ(Facility.message, 2);
  EXPECT_EQ(Line(), "흠，현재　비어있는　방은　없는　것　같군．");
}

TEST_F(HouseTest, TheExtensionAddsRoomsAndStopsAtTheThirdLevel) {
  // Pays for both extensions exactly: 60000 - 5000 = 55000, then 55000 - 50000 = 5000 left. The
  // last 5000 must survive the refused third attempt.
  Gold = 60000;
  OpenToMenu(7);
  ToMenuRow(kMenuRowExtend);
  ASSERT_EQ(Facility.page, 1);
  Frame();
  EXPECT_EQ(Line(), "증축하려면　<c3<d5000>Ｇ>필요하다네．\n증축하겠나？");
  Sounds();
  Press({kDecide});
  EXPECT_EQ(Sounds(), Names{"148"});
  EXPECT_EQ(HouseRooms.houseLevel, 2);
  EXPECT_EQ(Gold, 55000u);
  EXPECT_EQ(GetHouseRoomCount(), 5);
  EXPECT_EQ(CountFreeRooms(), 4);
  EXPECT_EQ(Facility.page, 0);
  EXPECT_EQ(Facility.panel[5].picture.height, 24 * 5 + 24 + 4) << "the room list laid out again";
  EXPECT_EQ(Facility.extra[0].width, 500) << "the level-2 plan";

  // 50,000 more for the third; there the line refuses and no box shows.
  Frame();
  ToMenuRow(kMenuRowExtend);
  Frame();
  EXPECT_EQ(Line(), "증축하려면　<c3<d50000>Ｇ>필요하다네．\n증축하겠나？");
  Press({kDecide});
  EXPECT_EQ(HouseRooms.houseLevel, 3);
  EXPECT_EQ(Gold, 5000u);
  Frame();
  ToMenuRow(kMenuRowExtend);
  // The frame's logic is run by hand here, so that the message and yesNoCursor are read before
  // DrawFacility is called below.
  Keys({});
  PollMouse();
  RunFacility();
  EXPECT_EQ(Facility.message, 1);
  EXPECT_EQ(Facility.yesNoCursor, 0) << "no yes/no box";
  EXPECT_EQ(Line(), "흠，이제　더이상은　증축할　수　없다네．");
  DrawFacility(surface);
  Sounds();
  Press({kDecide});
  EXPECT_EQ(Facility.page, 0);
  EXPECT_EQ(Sounds(), Names{"149"});
  EXPECT_EQ(HouseRooms.houseLevel, 3);
  EXPECT_EQ(Gold, 5000u);
}

TEST_F(HouseTest, WithoutTheGoldTheExtensionRefusesAndNoGoesBack) {
  // One gold short of the price of 5000. The refusal shows on entering the page, before any
  // decide, and decide then only goes back.
  Gold = 4999;
  OpenToMenu(7);
  ToMenuRow(kMenuRowExtend);
  Frame();
  EXPECT_EQ(Facility.message, 2);
  EXPECT_EQ(Line(), "증축하려면　<c3<d5000>Ｇ>필요하다네．\n돈이　부족하군．");
  Press({kDecide});
  EXPECT_EQ(Facility.page, 0);
  Gold = 5000;
  Frame();
  ToMenuRow(kMenuRowExtend);
  Frame();
  // Moves the yes/no cursor from yes (0) to no (1). The gold would now be enough, so an unchanged
  // house level shows that the answer was respected.
  Right();
  EXPECT_EQ(Facility.cursor[3], 1);
  Press({kDecide});
  EXPECT_EQ(Facility.page, 0);
  EXPECT_EQ(HouseRooms.houseLevel, 1);
  EXPECT_EQ(Gold, 5000u);
}

TEST_F(HouseTest, RaisingARoomCostsTheNextLevelsPrice) {
  EmptyHouse(1);
  HouseRooms.rooms[0] = {0, 2};
  HouseRooms.rooms[2] = {6, 3};
  // The lodging goes from level 2 to 3 for 25000, which leaves 1000. The house itself is at level
  // 1, so a room's level is not held down by that of the house.
  Gold = 26000;
  OpenToMenu(7);
  ToMenuRow(kMenuRowUpgrade);
  ASSERT_EQ(Facility.page, 6);
  EXPECT_EQ(Facility.panel[5].state, 3);
  Frame();
  Frame({kDecide});
  Settle();
  ASSERT_EQ(Facility.page, 7);
  EXPECT_EQ(Line(), "이　시설의　레벨을　올리겠나？");
  Press({kDecide});
  EXPECT_EQ(HouseRooms.rooms[0].level, 3);
  EXPECT_EQ(Gold, 1000u) << "the lodging's level-3 price";
  EXPECT_EQ(Facility.page, 0);

  // An empty room, a room at level 3 and a price beyond the gold are refused, each until the
  // next decide.
  Frame();
  ToMenuRow(kMenuRowUpgrade);
  Frame();
  const struct {
    // Room 0 is refused like room 2, because the raise above has already brought it to level 3.
    int room, message;
  } cases[] = {{1, 1}, {2, 2}, {0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    MoveTo(1, c.room);
    Sounds();
    Frame({kDecide});
    EXPECT_EQ(Facility.message, c.message);
    EXPECT_EQ(Sounds(), Names{"028"});
  }
  // Back at level 1 its next price is 5000 against the 1000 left, which gives the message about
  // gold. The cursor is still on this room from the last case.
  HouseRooms.rooms[0] = {0, 1};
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 3);
  EXPECT_EQ(Line(), "그　시설의　레벨을　올리기엔　자금이　부족한　것　같군．");

  // With no room at all: line 4, and decide goes back.
  for (HouseRoom& r : HouseRooms.rooms) r = {-1, 0};
  Frame();
  EXPECT_EQ(Facility.message, 4);
  Press({kDecide});
  EXPECT_EQ(Facility.page, 0);
  EXPECT_EQ(Facility.panel[5].state, 0);
}

TEST_F(HouseTest, DemolishingCostsTenGoldAndTheBedroomThenGivesNoRecovery) {
  // Enough for one demolition at 10, with 5 left over.
  Gold = 15;
  OpenToMenu(7);
  ToMenuRow(kMenuRowDemolish);
  ASSERT_EQ(Facility.page, 8);
  Frame();
  MoveTo(2, 1);
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 1) << "an empty room";
  Frame({kUp});
  Press({kDecide});
  ASSERT_EQ(Facility.page, 9);
  EXPECT_EQ(Line(), "시설을　철거하려면　<c3<d10>Ｇ>든다네．\n이　시설을　철거하겠나？");
  Press({kDecide});
  EXPECT_EQ(Facility.page, 0);
  EXPECT_EQ(Gold, 5u);
  EXPECT_EQ(HouseRooms.rooms[0].kind, -1);
  EXPECT_EQ(HouseRooms.rooms[0].level, 0);
  EXPECT_EQ(GetHouseRoomLevel(kLodgingRoomKind), 0);

  // No room left: line 3, and decide goes back.
  Frame();
  ToMenuRow(kMenuRowDemolish);
  Frame();
  EXPECT_EQ(Facility.message, 3);
  EXPECT_EQ(Line(), "흠，현재　시설이　하나도　없는　것　같군．");
  Press({kDecide});
  EXPECT_EQ(Facility.page, 0);
  // The house has to be left and run to its close before the bedroom can be opened as a new visit.
  Frame({kCancel});
  EXPECT_GT(RunToClose(), 0);

  // The bedroom: the night comes, without recovery.
  CharacterTable[0].stats.hp = 9;
  ScenarioVars[10] = 0;
  OpenToMenu(3, 1);
  Press({kDecide});
  Frame({kDecide});
  EXPECT_EQ(ScenarioVars[10], 1u);
  EXPECT_EQ(CharacterTable[0].stats.hp, 9);
}

// The refusal comes at the choice of room, before the yes/no page, and the room is left as it was.
// Cancel is then needed to leave the list.
TEST_F(HouseTest, TooLittleGoldForADemolitionIsRefused) {
  Gold = 9;
  OpenToMenu(7);
  ToMenuRow(kMenuRowDemolish);
  Frame();
  Sounds();
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 2);
  EXPECT_EQ(Sounds(), Names{"028"});
  EXPECT_EQ(Line(), "그　시설을　철거하기엔　자금이　부족한　것　같군．");
  EXPECT_EQ(HouseRooms.rooms[0].kind, 0);
  Press({kCancel});
  EXPECT_EQ(Facility.page, 0);
}

TEST_F(HouseTest, ABuiltSmithyGivesTheHomeVillageItsKeeperAndRoom) {
  AddItem(0, 461, 1, 0);
  OpenToMenu(7);
  Build(kSmithyRoomKind, 2);
  HomeVillagePlan plan;
  PlanHomeVillage(HouseRooms, &plan);
  bool keeper = false, trigger = false;
  // The smithy is kind 6, so the plan must hold a keeper with id 69 and a trigger for event 166.
  // Their place in the lists does not matter.
  for (int i = 0; i < plan.keeperCount; ++i) keeper = keeper || plan.keepers[i].id == 63 + kSmithyRoomKind;
  for (int i = 0; i < plan.triggerCount; ++i) trigger = trigger || plan.triggers[i].event == 160 + kSmithyRoomKind;
  EXPECT_TRUE(keeper);
  EXPECT_TRUE(trigger);
}

// The plan on the room choice: the lodging built (red), an empty room, the smithy under the
// cursor pulsing, the plates at their spots.
TEST_F(HouseTest, ThePlanShowsBuiltAndEmptyRoomsAndTheSelection) {
  if (!test::RealFace()) KT_MISSING_TOOL("the Baekmuk Gulim face (fonts-baekmuk)");
  EmptyHouse(2);
  HouseRooms.rooms[0] = {0, 1};
  HouseRooms.rooms[3] = {6, 2};
  AddItem(0, 457, 1, 0);
  Gold = 5000;
  OpenToMenu(7);
  ToMenuRow(kMenuRowBuild);
  Frame();
  MoveTo(1, 2);
  Press({kDecide});
  Press({kDecide});
  ASSERT_EQ(Facility.page, 4);
  Frame();
  MoveTo(2, 3);
  // The plan fades in over these frames. The pixels are compared only once the fade stands at 8.
  for (int n = 0; n < 8; ++n) Frame();
  EXPECT_EQ(GetHouseFloorPlanFade(), 8);
  // Ground, an empty square (its own colour), the lodging's square tinted red.
  EXPECT_EQ(ScreenPixel(70 + 2, 80 + 2), HueColour(test::kPlanIndex + 20));
  // The plan's corner is at 70, 80 on the screen, and the 12 added each way reaches into the
  // square. Room 2 is empty and keeps the plain square colour, while the same spot in room 0 must
  // differ.
  EXPECT_EQ(ScreenPixel(70 + test::kPlanSquares[2][0] + 12, 80 + test::kPlanSquares[2][1] + 12),
            HueColour(test::kSquareIndex));
  EXPECT_NE(ScreenPixel(70 + test::kPlanSquares[0][0] + 12, 80 + test::kPlanSquares[0][1] + 12),
            HueColour(test::kSquareIndex));
  // Fixing the counter makes the last frame the same in every run, which the comparison with a
  // stored picture needs.
  FieldState.frameCounter = 4;
  Frame();
  EXPECT_TRUE(MatchesTownPicture(Screen(), "house_plan"));
}

TEST_F(HouseTest, APlanTooSmallAndMissingPlatesDrawNothingOutside) {
  EmptyHouse(3);
  for (int r = 0; r < 7; ++r) HouseRooms.rooms[r] = {static_cast<int16_t>(r % 7), 1};
  HouseRooms.rooms[5] = {12, 7};  // damaged
  // Written before the facility opens, so that it finds these pictures. The plan is only 60 by 30,
  // far smaller than the squares' usual spots, and the lambda is called at once to build the pack.
  folder.Write("grpdata.pac", [&] {
    test::PackWriter pack;
    pack.AddEntry("home3.bmp", test::PlanBmp(3, 60, 30));
    pack.AddEntry("home4.bmp", test::StripBmp(20, 10, 40));
    pack.AddEntry("shop00c.bmp", test::FacilitySheetBmp());
    pack.AddEntry("win.bmp", test::WindowSkinBmp());
    pack.AddEntry("Hdigit.bmp", test::DigitBmp());
    return pack.Build();
  }());
  OpenToMenu(7);
  ToMenuRow(kMenuRowDemolish);
  // Five ups and five downs in turn end on row 1, an intact room, so the decide below reaches the
  // confirmation.
  for (int n = 0; n < 10; ++n) Frame({n % 2 ? kDown : kUp});
  Press({kDecide});
  EXPECT_EQ(Facility.page, 9);
  // The first cancel leaves the confirmation for the room list, the second the list for the menu.
  Press({kCancel});
  Press({kCancel});
  ToMenuRow(kMenuRowUpgrade);
  // Eight downs on seven rows: the cursor passes the damaged room 5 and stops at 6 instead of
  // wrapping.
  for (int n = 0; n < 8; ++n) Frame({kDown});
  EXPECT_EQ(Facility.cursor[1], 6);
  Press({kCancel});
  EXPECT_EQ(Facility.page, 0);
}

}  // namespace
}  // namespace kt
