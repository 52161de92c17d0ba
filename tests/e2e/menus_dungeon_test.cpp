// The cast and item menus in the built program on the menus slot, by keys: from map 63's arrival
// south onto the world map, place 5 and map 1, its trigger into dungeon 0. On floor 1:
// - the leader's turn: the command ring (Space), its action slot (up held, Z), the spell slot
//   (left held, Z), two lines down onto the heal, Z; the spell's own member choice takes the
//   leader under its marker (Z). The leader's HP rises, her SP falls and the turn passes.
// - the second member's turn: the technique slot (right held), three lines down onto technique
//   62, Z; the pointer away, left onto the leader in the technique's member choice, Z: her HP
//   fills, the second member pays and the turn passes.
// - the third member's turn: the command ring's item slot, the use command, the merchant's bell
//   (right, eight rows down), Z and yes: the merchant's shop; X leaves it. Then the return item
//   (nine rows down), Z and yes: map 1 with the life bars shown.
// By the mouse on the same road: the right button turns the command ring in, clicks take its
// action slot, the spell slot, the revival's line and the fallen reserve's portrait; for the
// second member the item slot, the use command, the herb's cell and the leader's portrait, then
// the return item's cell and yes.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/e2e/menus_slot_script.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// The tactical tick comes every 31 ms: a press that long is one line of a cast list.
constexpr int kOneTick = 31;

// A slot of the command ring or the action ring: the direction held until the highlight stands
// on it, Z with it.
void RingSlot(test::ScriptLines& s, int at, const std::string& direction) {
  s.At(at, "key " + direction + " down");
  s.Key(at + 300, "2c", 100);
  s.At(at + 400, "key " + direction + " up");
}

// The load, then map 63 south onto the world map, place 5, map 1's trigger: floor 1 by 11039.
test::ScriptLines RoadToFloorOne() {
  test::ScriptLines s{test::kLoadMenusSlot};
  s.Key(6500, "d0", 800);
  s.At(8003, "mouse 320 234");
  s.Key(8135, "1c", 66);
  s.Key(9956, "cd", 136);
  s.Key(10126, "c8", 479);
  s.Capture(11039, "floor");
  return s;
}

std::string DungeonScript() {
  test::ScriptLines s = RoadToFloorOne();
  // The leader: the heal from the spell list on herself.
  s.Key(11500, "39");
  RingSlot(s, 12000, "c8");
  RingSlot(s, 13200, "cb");
  s.Key(14500, "d0", kOneTick);
  s.Key(14700, "d0", kOneTick);
  s.Capture(15000, "spell_list");
  s.Key(15100, "2c");
  s.Capture(15600, "spell_member");
  s.Key(16000, "2c");
  s.Capture(21000, "spell_passed");
  // The second member: technique 62 on the leader.
  s.Key(21500, "39");
  RingSlot(s, 22000, "c8");
  RingSlot(s, 23200, "cd");
  for (int at : {24500, 24700, 24900}) s.Key(at, "d0", kOneTick);
  s.Capture(25200, "tech_list");
  s.Key(25300, "2c", kOneTick);
  s.At(25400, "mouse 630 470");
  s.Key(25600, "cb");
  s.Capture(25900, "tech_member");
  s.Key(26000, "2c");
  s.Capture(30000, "tech_passed");
  // The third member: the bell.
  s.Key(30500, "39");
  RingSlot(s, 31000, "cd");
  s.Key(32700, "2c");
  s.Key(33400, "cd");
  for (int n = 0; n < 8; ++n) s.Key(33600 + 200 * n, "d0");
  s.Key(35300, "2c");
  s.Capture(35900, "bell_prompt");
  s.Key(36000, "2c");
  s.Capture(37300, "shop");
  s.Key(39400, "2d");
  s.At(40800, "mouse 630 470");
  s.Capture(41400, "shop_left");
  // And the return item.
  s.Key(41700, "39");
  RingSlot(s, 42200, "cd");
  s.Key(43900, "2c");
  for (int n = 0; n < 9; ++n) s.Key(44500 + 200 * n, "d0");
  s.Key(46400, "2c");
  s.Capture(47000, "return_prompt");
  s.Key(47100, "2c");
  s.Capture(51900, "map1");
  s.At(52000, "close");
  return s.text;
}

// The pointer onto (x, y), a left click there.
void Click(test::ScriptLines& s, int at, int x, int y) {
  const std::string point = "mouse " + std::to_string(x) + " " + std::to_string(y);
  s.At(at, point);
  s.At(at + 100, point + " left down");
  s.At(at + 150, point + " left up");
}

std::string MouseScript() {
  test::ScriptLines s = RoadToFloorOne();
  // The leader: the revival on the fallen reserve (roster slot 4).
  s.At(11400, "mouse 560 420");
  s.At(11500, "mouse 560 420 right down");
  s.At(11550, "mouse 560 420 right up");
  s.Capture(12200, "ring");
  Click(s, 12300, 368, 256);  // the action slot, above the ring's centre
  Click(s, 13300, 336, 288);  // the spell slot, left
  s.At(14300, "mouse 150 179");  // the list's fourth line
  s.Capture(14500, "spell_hover");
  s.At(14600, "mouse 150 179 left down");
  s.At(14650, "mouse 150 179 left up");
  s.At(15300, "mouse 364 415");  // the fifth portrait
  s.Capture(15500, "revive");
  s.At(15600, "mouse 364 415 left down");
  s.At(15650, "mouse 364 415 left up");
  s.Capture(22000, "revived");
  // The second member: the herb on the leader, then the return item.
  s.At(22300, "mouse 560 420");
  s.At(22400, "mouse 560 420 right down");
  s.At(22450, "mouse 560 420 right up");
  Click(s, 23300, 400, 288);  // the item slot, right
  Click(s, 24800, 104, 42);   // the use command
  Click(s, 25600, 150, 93);   // the first cell
  s.Capture(26300, "member");
  Click(s, 26400, 98, 400);   // the leader's portrait
  s.Capture(27000, "result");
  Click(s, 29100, 150, 291);  // the return item's cell
  s.Capture(29800, "return_prompt");
  Click(s, 29900, 78, 408);   // yes
  s.Capture(34500, "map1");
  s.At(34600, "close");
  return s.text;
}

TEST_F(SampleGame, TheBuiltProgramCastsAndUsesTechniquesFromTheListsCallsTheMerchantAndReturns) {
  ASSERT_EQ(RunProgram(DungeonScript()), 0) << programErrors;
  // The battle's heal spell and technique 62 say nothing on standard error.
  EXPECT_EQ(programErrors, "");
  std::map<std::string, test::RgbPicture> shots;
  for (const char* name : {"floor", "spell_list", "spell_member", "spell_passed", "tech_list", "tech_member",
                           "tech_passed", "bell_prompt", "shop", "shop_left", "return_prompt", "map1"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &shots[name]));
    ASSERT_EQ(shots[name].width, 640);
    ASSERT_EQ(shots[name].height, 480);
  }
  for (const char* name : {"spell_list", "spell_member", "spell_passed", "tech_list", "tech_member", "tech_passed",
                           "bell_prompt", "shop", "return_prompt", "map1"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(test::MatchesStoredPicture(shots[name],
                                           std::string(KT_SOURCE_DIR) + "/tests/e2e/menus_dungeon_" + name + ".png",
                                           Game(std::string(name) + "-drawn.png").string()));
  }
  // The heal: the leader's HP up, her SP down, the others untouched.
  const test::RgbPicture &floor = shots["floor"], &spell = shots["spell_passed"], &tech = shots["tech_passed"];
  EXPECT_GT(test::LifeBar(spell, 0, true), test::LifeBar(floor, 0, true));
  EXPECT_LT(test::LifeBar(spell, 0, false), test::LifeBar(floor, 0, false));
  EXPECT_EQ(test::LifeBar(spell, 1, false), test::LifeBar(floor, 1, false));
  // Technique 62: the leader whole (her bar as long as the second member's, who is unhurt), the
  // second member's SP down.
  EXPECT_GT(test::LifeBar(tech, 0, true), test::LifeBar(spell, 0, true));
  EXPECT_EQ(test::LifeBar(tech, 0, true), test::LifeBar(tech, 1, true));
  EXPECT_LT(test::LifeBar(tech, 1, false), test::LifeBar(spell, 1, false));
  EXPECT_EQ(test::LifeBar(tech, 0, false), test::LifeBar(spell, 0, false));
  // After the shop and on map 1 the life bars stand where they stood.
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(test::LifeBar(shots["shop_left"], m, true), test::LifeBar(tech, m, true)) << m;
    EXPECT_EQ(test::LifeBar(shots["map1"], m, true), test::LifeBar(tech, m, true)) << m;
  }
}

TEST_F(SampleGame, TheBuiltProgramRevivesAndUsesTheBagByTheMouse) {
  ASSERT_EQ(RunProgram(MouseScript()), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");
  std::map<std::string, test::RgbPicture> shots;
  for (const char* name : {"floor", "ring", "spell_hover", "revive", "revived", "member", "result", "return_prompt",
                           "map1"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &shots[name]));
    ASSERT_EQ(shots[name].width, 640);
    ASSERT_EQ(shots[name].height, 480);
    if (std::string(name) == "floor" || std::string(name) == "revived") continue;
    EXPECT_TRUE(test::MatchesStoredPicture(shots[name],
                                           std::string(KT_SOURCE_DIR) + "/tests/e2e/menus_mouse_" + name + ".png",
                                           Game(std::string(name) + "-drawn.png").string()));
  }
  // The revival paid by the leader; the herb raised her HP, on map 1's bars.
  EXPECT_LT(test::LifeBar(shots["revived"], 0, false), test::LifeBar(shots["floor"], 0, false));
  EXPECT_EQ(test::LifeBar(shots["revived"], 0, true), test::LifeBar(shots["floor"], 0, true));
  EXPECT_GT(test::LifeBar(shots["map1"], 0, true), test::LifeBar(shots["floor"], 0, true));
}

}  // namespace
}  // namespace kt
