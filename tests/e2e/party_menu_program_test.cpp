// The party menu and the character pages in the built program, on the menus' sample slot over
// map 63: the ring's party slot slides the cards in; the leader's status page, the equipment page
// with a stronger sword's preview and its equip; the status page again with the new attack; the
// next member; the spell and technique pages; cancel back to the cards. The leader's card carried
// onto card 3 with button 6 makes a new leader, who walks the map; a walker leaves by its portrait
// and the standing reserve joins. The item menu then lists the returned sword. The captures are
// looked at and stored beside this test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/first_floor_keys.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"
#include "tests/support/save_writer.h"

namespace kt {
namespace {

// Keys of the first key layout: Z decides (button 1), Escape cancels (button 2), C is button 3,
// Space button 6 (the ring, and the carry), S button 8 (the next member).
struct Script {
  std::string text;
  void At(int ms, const std::string& line) { text += "at " + std::to_string(ms) + " " + line + "\n"; }
  void Key(int ms, const char* code, int hold = 50) {
    At(ms, std::string("key ") + code + " down");
    At(ms + hold, std::string("key ") + code + " up");
  }
  void Capture(int ms, const std::string& name) { At(ms, "capture " + name + ".png"); }
};

// The title's load window on slot 1, as the menus slot's own run.
void LoadSlotOne(Script& s) {
  s.At(100, "key 1c down");
  s.At(2300, "key 1c up");
  s.Key(3400, "d0");
  s.Key(3600, "d0");
  s.Key(3800, "1c");
  s.Key(4200, "d0");
  s.Key(4350, "d0");
  s.Key(4700, "1c");
  s.At(6000, "mouse 630 470");
}

std::string MapRun() {
  Script s;
  LoadSlotOne(s);
  // The ring, its party slot (left held, Z): the cards slide in.
  s.Key(7000, "39");
  s.At(7500, "key cb down");
  s.Key(8000, "2c", 100);
  s.At(8100, "key cb up");
  s.Capture(8800, "cards_sliding");
  s.Capture(9000, "cards");
  // The leader's status page, then the equipment page by the right key.
  s.Key(9200, "2c");
  s.Capture(10000, "status_opening");
  s.Capture(10700, "status");
  s.Key(10900, "cd");
  s.Capture(12000, "equipment");
  // The weapon slot, the pointer onto the third row (the knight's sword): its preview; Z equips it.
  s.Key(12200, "2c");
  s.At(12500, "mouse 500 258");
  s.Capture(12900, "equipment_preview");
  s.Key(13000, "2c");
  s.At(13100, "mouse 630 470");
  s.Capture(13400, "equipment_done");
  // Left back to the status page; the next member by S.
  s.Key(13600, "cb");
  s.Capture(14800, "status_after");
  s.Key(15000, "1f");
  s.Capture(15100, "status_next_empty");
  s.Capture(15700, "status_next");
  // Right twice to the spell page, once more to the technique page; Escape back to the cards.
  s.Key(15900, "cd");
  s.Key(17000, "cd");
  s.Capture(17900, "spells");
  s.Key(18100, "cd");
  s.Capture(18800, "techniques");
  s.Key(19000, "01");
  s.Capture(19900, "cards_back");
  // Card 0 carried with Space held: right, down onto card 3; Space let go.
  s.At(20100, "key 39 down");
  s.Key(20300, "cd");
  s.Capture(20450, "carried");
  s.Key(20600, "d0");
  s.At(20900, "key 39 up");
  s.Capture(21100, "carried_dropped");
  // Escape closes the cards (the ring comes back), Escape closes the ring; the new leader walks.
  s.Key(21300, "01");
  s.Key(23000, "01");
  s.Capture(23600, "new_leader");
  s.At(23800, "key cd down");
  s.At(24300, "key cd up");
  s.Capture(24600, "new_leader_walked");
  // The cards again: C on card 1 (a walker leaves), then on card 3 (the standing reserve joins).
  s.Key(24800, "39");
  s.At(25300, "key cb down");
  s.Key(25800, "2c", 100);
  s.At(25900, "key cb up");
  s.Key(27200, "cd");
  s.Key(27400, "2e");
  s.Capture(27600, "walker_left");
  s.Key(27800, "d0");
  s.Key(28000, "2e");
  s.Capture(28200, "reserve_joined");
  s.Key(28400, "01");
  s.Key(30100, "01");
  s.Capture(30700, "joined_walking");
  // F1: the item menu's use list, scrolled to its end: the returned wooden sword.
  s.At(30900, "vk 70 down");
  s.At(30960, "vk 70 up");
  s.Key(32000, "2c");
  s.At(32300, "key d0 down");
  s.At(33800, "key d0 up");
  s.Capture(34100, "item_list");
  s.At(34300, "close");
  return s.text;
}

// A new game's keys into dungeon 0, up to its first floor's capture, where the leader walks
// alone; then F2: card 1 joins by its portrait (C) and leaves again, card 2 (the standing reserve)
// joins beside the last walker; Space held and up: the leader changes places with that follower;
// Escape.
std::string FloorRun() {
  Script s;
  s.text = test::kFirstFloorKeys;
  s.At(19800, "vk 71 down");
  s.At(19860, "vk 71 up");
  s.Capture(21000, "floor_cards");
  s.Key(21100, "cd");
  s.Key(21300, "2e");
  s.Capture(21500, "floor_first_joined");
  s.Key(21700, "2e");
  s.Capture(21900, "floor_left");
  s.Key(22100, "cb");
  s.Key(22300, "d0");
  s.Key(22500, "2e");
  s.Capture(22700, "floor_joined");
  s.At(22900, "key 39 down");
  s.Key(23000, "c8");
  s.At(23200, "key 39 up");
  s.Capture(23300, "floor_swapped");
  s.Key(23500, "01");
  s.Capture(24900, "floor_after");
  s.At(25000, "close");
  return s.text;
}

// The pointer on the cards and the pages (keyboard and mouse): card 3 dragged by its corner box
// with the right button and dropped on card 0; card 1's portrait clicked (that walker leaves);
// card 0 clicked (its status page); the equipment tab, the weapon slot and the list's second row
// clicked; the next-member arrow; the close tab; a right click closes the cards, Escape the ring.
std::string MouseRun() {
  Script s;
  LoadSlotOne(s);
  s.Key(7000, "39");
  s.At(7500, "key cb down");
  s.Key(8000, "2c", 100);
  s.At(8100, "key cb up");
  auto click = [&s](int ms, int x, int y, const char* button = "left") {
    s.At(ms, "mouse " + std::to_string(x) + " " + std::to_string(y));
    s.At(ms + 100, "mouse " + std::to_string(x) + " " + std::to_string(y) + " " + button + " down");
    s.At(ms + 150, "mouse " + std::to_string(x) + " " + std::to_string(y) + " " + button + " up");
  };
  s.At(9200, "mouse 330 140");
  s.At(9300, "mouse 330 140 right down");
  s.At(9500, "mouse 140 74");
  s.Capture(9550, "mouse_dragged");
  s.At(9600, "mouse 140 74 right up");
  s.Capture(9800, "mouse_dropped");
  click(10000, 350, 80);
  s.Capture(10300, "mouse_portrait");
  click(10500, 200, 60);
  s.Capture(11900, "mouse_status");
  click(12000, 390, 30);
  click(13200, 100, 222);
  click(13600, 500, 238);
  s.Capture(13900, "mouse_equipped");
  click(14100, 590, 45);
  s.Capture(14700, "mouse_next");
  click(14900, 556, 30);
  s.Capture(16200, "mouse_cards_again");
  click(16400, 630, 470, "right");
  s.Key(18000, "01");
  s.Capture(18700, "mouse_closed");
  s.At(18800, "close");
  return s.text;
}

// The pad (KeyMode 1): the title's load window and slot 1 by the pad; button 6 the ring, left
// held and button 1 its party slot; button 6 held and right: cards 0 and 1 change places; button
// 3: the cursor card's walker leaves; button 1: its status page; button 8 the next member; right:
// the equipment page, button 1 its list, button 2 back; button 7 the previous member; button 2
// three times: the set, the cards and the ring closed.
std::string PadRun() {
  Script s;
  s.At(100, "joy button 1 down");
  s.At(2300, "joy button 1 up");
  auto tap = [&s](int ms, const std::string& what) {
    s.At(ms, "joy " + what + " down");
    s.At(ms + 50, "joy " + what + " up");
  };
  auto axis = [&s](int ms, const char* a, int v, int hold = 50) {
    s.At(ms, std::string("joy ") + a + " " + std::to_string(v));
    s.At(ms + hold, std::string("joy ") + a + " 0");
  };
  axis(3400, "y", 1000);
  axis(3600, "y", 1000);
  tap(3800, "button 1");
  axis(4200, "y", 1000);
  axis(4350, "y", 1000);
  tap(4700, "button 1");
  s.Capture(6500, "pad_loaded");
  tap(7000, "button 6");
  s.At(7500, "joy x -1000");
  tap(8000, "button 1");
  s.At(8100, "joy x 0");
  s.Capture(9000, "pad_cards");
  s.At(9200, "joy button 6 down");
  axis(9300, "x", 1000);
  s.At(9500, "joy button 6 up");
  s.Capture(9700, "pad_carried");
  tap(9900, "button 3");
  s.Capture(10100, "pad_left");
  tap(10300, "button 1");
  tap(11700, "button 8");
  s.Capture(12300, "pad_next");
  axis(12500, "x", 1000);
  tap(13700, "button 1");
  s.Capture(14000, "pad_list");
  tap(14200, "button 2");
  tap(14600, "button 7");
  s.Capture(15200, "pad_previous");
  tap(15400, "button 2");
  tap(16700, "button 2");
  tap(18000, "button 2");
  s.Capture(18700, "pad_closed");
  s.At(18800, "close");
  return s.text;
}

class PartyMenuProgram : public SampleGame {
 protected:
  ::testing::AssertionResult Stored(const std::string& name) {
    test::RgbPicture shot;
    if (!test::ReadPng(Game("captures/" + name + ".png").string(), &shot))
      return ::testing::AssertionFailure() << "no capture " << name;
    return test::MatchesStoredPicture(shot, std::string(KT_SOURCE_DIR) + "/tests/e2e/party_menu_program_" + name + ".png",
                                      kBuild + "/party_menu_program_" + name + "_actual.png");
  }
};

TEST_F(PartyMenuProgram, OnMapSixtyThreeThePagesOpenTheSwordIsEquippedAndTheWalkingPartyChanges) {
  ASSERT_EQ(RunProgram(MapRun()), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");
  for (const char* name : {"cards_sliding", "cards", "status_opening", "status", "equipment", "equipment_preview",
                           "equipment_done", "status_after", "status_next_empty", "status_next", "spells",
                           "techniques", "cards_back", "carried", "carried_dropped", "new_leader",
                           "new_leader_walked", "walker_left", "reserve_joined", "joined_walking", "item_list"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Stored(name));
  }
}

TEST_F(PartyMenuProgram, OnTheFirstFloorAWalkerLeavesAndJoinsBesideTheLastAndTheLeaderChangesPlaces) {
  ASSERT_EQ(RunProgram(FloorRun()), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");
  for (const char* name : {"floor_cards", "floor_first_joined", "floor_left", "floor_joined", "floor_swapped",
                           "floor_after"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Stored(name));
  }
}

TEST_F(PartyMenuProgram, ThePointerDragsACardClicksAPortraitTheTabsTheRowsAndTheArrows) {
  ASSERT_EQ(RunProgram(MouseRun()), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");
  for (const char* name : {"mouse_dragged", "mouse_dropped", "mouse_portrait", "mouse_status", "mouse_equipped",
                           "mouse_next", "mouse_cards_again", "mouse_closed"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Stored(name));
  }
}

TEST_F(PartyMenuProgram, ThePadCarriesACardLetsAWalkerLeaveAndTurnsThePagesAndTheMembers) {
  folder.Write("program-config/SoftWare_VRX_KT.txt", "KeyMode=1\n");
  ASSERT_EQ(RunProgram(PadRun()), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");
  for (const char* name : {"pad_loaded", "pad_cards", "pad_carried", "pad_left", "pad_next", "pad_list",
                           "pad_previous", "pad_closed"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Stored(name));
  }
}

}  // namespace
}  // namespace kt
