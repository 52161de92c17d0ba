// The menus' sample slot in the built program: the title's load window on slot 1, and the game
// it holds on field map 63 with the wounded leader (the map's load has cured her poison), the
// possessed reserve standing and one down; then by keys the command ring (Space), its item slot
// (right held, Z), the use command, the herb in the list's first cell and the leader: the result
// line names her. Then the holy water (right, six rows down) on the possessed reserve (right three
// times), back to the commands (X), the sort (right twice, Z), which puts the bag's out-of-order
// tail in order, X back to the ring, X out of it, and the party walks west.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/menus_slot_script.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"
#include "tests/support/save_writer.h"

namespace kt {
namespace {

// The load, then the command ring's item slot, the use command, the herb and the leader.
const std::string kLoadSlotOne = std::string(test::kLoadMenusSlot) +
    "at 6500 capture loaded.png\n"
    "at 7000 key 39 down\n"
    "at 7050 key 39 up\n"
    "at 7500 key cd down\n"
    "at 7700 capture ring.png\n"
    "at 8000 key 2c down\n"
    "at 8100 key 2c up\n"
    "at 8100 key cd up\n"
    "at 9400 key 2c down\n"
    "at 9450 key 2c up\n"
    "at 9900 capture list.png\n"
    "at 10000 key 2c down\n"
    "at 10050 key 2c up\n"
    "at 10500 capture member.png\n"
    "at 10600 key 2c down\n"
    "at 10650 key 2c up\n"
    "at 11200 capture result.png\n";

// The script's lines after the herb, from 12600 on: each entry a pause, then what it does.
struct Act {
  int pause;
  const char* key;  // pressed for 50 ms; null for a capture
  const char* capture;
};
const Act kAfterHerb[] = {
    {0, "cd", nullptr},           // the holy water: right, then six rows down
    {200, "d0", nullptr},  {200, "d0", nullptr},  {200, "d0", nullptr},
    {200, "d0", nullptr},  {200, "d0", nullptr},  {200, "d0", nullptr},
    {200, "2c", nullptr},         // its member choice
    {500, "cd", nullptr},  {200, "cd", nullptr},  {200, "cd", nullptr},  // the reserve in slot 3
    {200, nullptr, "cure_member"},
    {100, "2c", nullptr},
    {600, nullptr, "cure_result"},
    {1500, "2d", nullptr},        // back to the commands, over to the sort
    {400, "cd", nullptr},  {200, "cd", nullptr},
    {200, nullptr, "unsorted"},
    {100, "2c", nullptr},
    {500, nullptr, "sorted"},
    {100, "2d", nullptr},         // the menu closes back to the ring
    {1500, nullptr, "ring_again"},
    {100, "2d", nullptr},         // and the ring closes
    {1000, nullptr, "closed"},
};

std::string SlotScript() {
  test::ScriptLines script{kLoadSlotOne};
  int at = 12600;
  for (const Act& a : kAfterHerb) {
    at += a.pause;
    if (a.key)
      script.Key(at, a.key);
    else
      script.Capture(at, a.capture);
  }
  script.Key(at + 100, "cb", 1000);  // west
  script.Capture(at + 1400, "walked");
  script.At(at + 1500, "close");
  return script.text;
}

std::vector<uint8_t> Box(const test::RgbPicture& p, int x, int y, int w, int h) {
  std::vector<uint8_t> out;
  for (int r = y; r < y + h; ++r) {
    const auto row = p.rgb.begin() + (static_cast<size_t>(r) * p.width + x) * 3;
    out.insert(out.end(), row, row + w * 3);
  }
  return out;
}

TEST_F(SampleGame, TheProgramLoadsTheMenusSlotHealsCuresSortsAndWalksOnFromMapSixtyThree) {
  const std::vector<uint8_t> slot = ReadBytes(Game("tpdata01.kts"));
  ASSERT_EQ(slot.size(), test::kSaveSlotBytes);
  ASSERT_EQ(RunProgram(SlotScript()), 0) << programErrors;
  std::map<std::string, test::RgbPicture> shots;
  for (const char* name : {"window", "loaded", "ring", "list", "member", "result", "cure_member", "cure_result",
                           "unsorted", "sorted", "ring_again", "closed", "walked"}) {
    SCOPED_TRACE(name);
    test::RgbPicture& shot = shots[name];
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &shot));
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    EXPECT_TRUE(test::MatchesStoredPicture(shot, std::string(KT_SOURCE_DIR) + "/tests/e2e/menus_slot_" + name + ".png",
                                           Game(std::string(name) + "-drawn.png").string()));
  }
  // The sort rewrote the page's last five cells (the left column's last two rows among them)
  // and kept the left column's first ten; the walk moved the map.
  EXPECT_TRUE(Box(shots["sorted"], 52, 302, 256, 44) != Box(shots["unsorted"], 52, 302, 256, 44));
  EXPECT_TRUE(Box(shots["sorted"], 52, 82, 256, 220) == Box(shots["unsorted"], 52, 82, 256, 220));
  EXPECT_TRUE(Box(shots["walked"], 32, 100, 576, 300) != Box(shots["closed"], 32, 100, 576, 300));
  // The herb raised the leader's HP bar; the other walkers' bars stayed.
  EXPECT_GT(test::LifeBar(shots["walked"], 0, true), test::LifeBar(shots["loaded"], 0, true));
  for (int m = 1; m < 3; ++m)
    EXPECT_EQ(test::LifeBar(shots["walked"], m, true), test::LifeBar(shots["loaded"], m, true)) << m;
  EXPECT_EQ(ReadBytes(Game("tpdata01.kts")), slot);
  EXPECT_EQ(FaultReports(programErrors), "");
}

}  // namespace
}  // namespace kt
