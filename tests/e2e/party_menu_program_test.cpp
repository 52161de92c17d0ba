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
  s.Capture(8400, "cards_sliding");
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

}  // namespace
}  // namespace kt
