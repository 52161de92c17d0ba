// The built program at the inn of map 68, driven by timed keys on the headless backend: a new
// game's empty purse is refused, the gold chest of map 63 fills it, a night at the counter goes
// black and comes back 30 gold lighter, the save point writes slot 3, and after F4 the title's
// load window lists slot 3 and loads the party back in front of the save point.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/inn.h"
#include "game/save.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// From the field's first frame on, as the scenarios before the title were timed (see
// title_prefix.h). Scan codes: 1c Enter, 01 Escape, c8 up, d0 down, cd right, 2a Shift, 50 the
// keypad's down; vk 73 is F4.
const char* const kInnVisit =
    // The story of the first arrival.
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\n"
    // Running off map 63's south edge into the world map at place 0; the box of place 7.
    "at 7984 key d0 down\nat 7984 key 2a down\nat 9100 key d0 up\nat 9100 key 2a up\n"
    "at 9300 mouse 320 290\nat 9500 key 1c down\nat 9550 key 1c up\n"
    // Map 68: east into the inn counter, its menu, the stay refused.
    "at 13000 key cd down\nat 14500 key cd up\nat 14700 key 1c down\nat 14750 key 1c up\n"
    "at 15800 key c8 down\nat 15850 key c8 up\nat 16000 key 1c down\nat 16050 key 1c up\n"
    "at 16300 capture refusal.png\nat 16500 key 01 down\nat 16550 key 01 up\n"
    // Off the south edge, place 7's one box leads back to map 63; north into the gold chest.
    "at 17500 key d0 down\nat 17500 key 2a down\nat 19000 key d0 up\nat 19000 key 2a up\n"
    "at 19600 mouse 320 195\nat 19800 key 1c down\nat 19850 key 1c up\n"
    "at 23000 key c8 down\nat 24000 key c8 up\nat 24200 key 1c down\nat 24250 key 1c up\n"
    "at 25300 capture chest.png\nat 25500 key 1c down\nat 25550 key 1c up\n"
    // Back to map 68 and the counter: the stay, yes; the night goes black and the field returns.
    "at 26200 key d0 down\nat 26200 key 2a down\nat 27800 key d0 up\nat 27800 key 2a up\n"
    "at 28100 mouse 320 290\nat 28300 key 1c down\nat 28350 key 1c up\n"
    "at 31500 key cd down\nat 33000 key cd up\nat 33200 key 1c down\nat 33250 key 1c up\n"
    "at 34300 key c8 down\nat 34350 key c8 up\nat 34500 key 1c down\nat 34550 key 1c up\n"
    "at 35200 capture stay.png\nat 35400 key 1c down\nat 35450 key 1c up\n"
    "at 37300 capture black.png\nat 39000 capture back.png\n"
    // North into the save point: "ＳＡＶＥ", slot 3 under the pointer, decide, yes; leave.
    "at 39500 key c8 down\nat 40500 key c8 up\nat 40700 key 1c down\nat 40750 key 1c up\n"
    "at 41800 key c8 down\nat 41850 key c8 up\nat 42000 key 1c down\nat 42050 key 1c up\n"
    "at 42800 mouse 200 170\nat 43200 capture slots.png\nat 43400 key 1c down\nat 43450 key 1c up\n"
    "at 44200 key 1c down\nat 44250 key 1c up\nat 44900 key 01 down\nat 44950 key 01 up\n"
    // F4, the prompt's first box: the title. Its load item, slot 3 under the pointer, decide.
    "at 46000 mouse 600 450\nat 46200 vk 73 down\nat 46250 vk 73 up\n"
    "at 46800 key 50 down\nat 46850 key 50 up\nat 47000 key 1c down\nat 47050 key 1c up\n"
    "at 50600 key d0 down\nat 50650 key d0 up\nat 50800 key d0 down\nat 50850 key d0 up\n"
    "at 51000 key 1c down\nat 51050 key 1c up\nat 51800 mouse 200 170\nat 52200 capture load.png\n"
    "at 52400 key 1c down\nat 52450 key 1c up\nat 57000 capture loaded.png\n"
    // Enter where the game was loaded: the save point opens again.
    "at 57500 key 1c down\nat 57550 key 1c up\nat 58800 capture again.png\nat 59500 close\n";

template <typename T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

TEST_F(SampleGame, TheBuiltProgramRefusesSleepsSavesIntoSlotThreeAndLoadsItFromTheTitle) {
  ASSERT_EQ(RunProgram(test::AfterNewGame(kInnVisit), "KT_MAX_MS=90000"), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");

  // Slot 3 holds the game at the save point: map 68, 300 gold from the chest less the night's
  // 30, the night over, the leader at full HP.
  const std::vector<uint8_t> slot = ReadBytes(Game("tpdata03.kts"));
  ASSERT_EQ(slot.size(), kSaveFileSize);
  const SaveHeader header = At<SaveHeader>(slot, 0);
  EXPECT_EQ(header.used, 2);
  EXPECT_EQ(header.map, 68);
  EXPECT_EQ(header.characters[0], 0);
  EXPECT_EQ(header.hp[0], header.maxHp[0]);
  EXPECT_GT(header.playTime, 0u);
  EXPECT_EQ(At<uint32_t>(slot, offsetof(SaveBuffer, gold)), 300u - kInnNightGold);
  EXPECT_EQ(At<uint32_t>(slot, offsetof(SaveBuffer, scenarioVars) + 4 * 10), 0u);
  EXPECT_EQ(At<uint32_t>(slot, offsetof(SaveBuffer, map)), 68u);
  // No other slot was written: 0-2 and 4-8 are as the sample has them.
  for (int s : {0, 1, 2, 4, 5, 6, 7, 8}) {
    const std::string name = "tpdata0" + std::to_string(s) + ".kts";
    EXPECT_EQ(ReadBytes(Game(name)), ReadBytes(fs::path(SampleTemplate::Path()) / name)) << s;
  }

  for (const char* name : {"refusal", "chest", "stay", "black", "back", "slots", "load", "loaded", "again"}) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/inn_program_" + name + ".png",
                                           std::string(KT_BINARY_DIR) + "/inn_program_" + name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
