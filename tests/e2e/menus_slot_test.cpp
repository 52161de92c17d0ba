// The menus' sample slot in the built program: the title's load window on slot 1, and the game
// it holds on field map 63 with the wounded, poisoned leader, a reserve standing and one down;
// then by keys the command ring (Space), its item slot (right held, Z), the use command, the herb
// in the list's first cell and the leader: the result line names her.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"
#include "tests/support/save_writer.h"

namespace kt {
namespace {

// As the front end's load run, one more step down in the window: slot 1.
const char* const kLoadSlotOne =
    "at 100 key 1c down\n"
    "at 2300 key 1c up\n"
    "at 3400 key d0 down\n"
    "at 3450 key d0 up\n"
    "at 3600 key d0 down\n"
    "at 3650 key d0 up\n"
    "at 3800 key 1c down\n"
    "at 3850 key 1c up\n"
    "at 4200 key d0 down\n"
    "at 4250 key d0 up\n"
    "at 4350 key d0 down\n"
    "at 4400 key d0 up\n"
    "at 4600 capture window.png\n"
    "at 4700 key 1c down\n"
    "at 4750 key 1c up\n"
    "at 6000 mouse 630 470\n"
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
    "at 11200 capture result.png\n"
    "at 11300 close\n";

TEST_F(SampleGame, TheProgramLoadsTheMenusSlotOntoMapSixtyThreeAndAHerbHealsTheLeader) {
  const std::vector<uint8_t> slot = ReadBytes(Game("tpdata01.kts"));
  ASSERT_EQ(slot.size(), test::kSaveSlotBytes);
  ASSERT_EQ(RunProgram(kLoadSlotOne), 0) << programErrors;
  for (const char* name : {"window", "loaded", "ring", "list", "member", "result"}) {
    SCOPED_TRACE(name);
    test::RgbPicture shot;
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &shot));
    EXPECT_TRUE(test::MatchesStoredPicture(shot, std::string(KT_SOURCE_DIR) + "/tests/e2e/menus_slot_" + name + ".png",
                                           Game(std::string(name) + "-drawn.png").string()));
  }
  EXPECT_EQ(ReadBytes(Game("tpdata01.kts")), slot);
  EXPECT_EQ(FaultReports(programErrors), "");
}

}  // namespace
}  // namespace kt
