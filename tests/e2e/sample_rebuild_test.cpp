// The run command writes the sample data into the game folder before every start: a game the
// player saved into the load window's first slot ("tpdata00.kts", the sample's own slot) is
// still there afterwards and loads as it was saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/save.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// From the field's first frame (title_prefix.h): the arrival's story, south off map 63 onto the
// world map and its place into map 68, east and north to the save point, "ＳＡＶＥ", the first
// slot under the pointer, decide, yes, leave. Scan codes: 1c Enter, 01 Escape, c8 up, d0 down,
// cd right, 2a Shift.
const char* const kSaveIntoTheFirstSlot =
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\n"
    "at 7984 key d0 down\nat 7984 key 2a down\nat 9100 key d0 up\nat 9100 key 2a up\n"
    "at 9300 mouse 320 290\nat 9500 key 1c down\nat 9550 key 1c up\n"
    "at 13000 key cd down\nat 14500 key cd up\nat 14700 key c8 down\nat 15700 key c8 up\n"
    "at 15900 key 1c down\nat 15950 key 1c up\nat 17000 key c8 down\nat 17050 key c8 up\n"
    "at 17200 key 1c down\nat 17250 key 1c up\nat 18000 mouse 200 100\n"
    "at 18600 key 1c down\nat 18650 key 1c up\nat 19400 key 1c down\nat 19450 key 1c up\n"
    "at 20100 key 01 down\nat 20150 key 01 up\nat 21000 close\n";

// The title's load item (down twice), its window, the first slot, decide; the loaded field.
std::string LoadTheFirstSlot(const std::string& capture) {
  return "at 100 key 1c down\nat 2300 key 1c up\nat 3400 key d0 down\nat 3450 key d0 up\n"
         "at 3600 key d0 down\nat 3650 key d0 up\nat 3800 key 1c down\nat 3850 key 1c up\n"
         "at 4200 key d0 down\nat 4250 key d0 up\nat 4600 key 1c down\nat 4650 key 1c up\n"
         "at 4700 mouse 319 240\nat 6000 capture " +
         capture + "\nat 6100 close\n";
}

TEST_F(SampleGame, ASaveInTheSampleSlotSurvivesTheSampleDataWrittenAgain) {
  const std::vector<uint8_t> sample = ReadBytes(Game("tpdata00.kts"));
  ASSERT_EQ(RunProgram(test::AfterNewGame(kSaveIntoTheFirstSlot)), 0) << programErrors;
  const std::vector<uint8_t> saved = ReadBytes(Game("tpdata00.kts"));
  ASSERT_EQ(saved.size(), kSaveFileSize);
  ASSERT_NE(saved, sample) << "the save did not go into the first slot";
  SaveHeader header;
  std::memcpy(&header, saved.data(), sizeof header);
  EXPECT_EQ(header.map, 68);  // the save point's map; the sample's slot is on map 1
  ASSERT_EQ(RunProgram(LoadTheFirstSlot("before.png")), 0) << programErrors;

  // The run command's data step.
  const std::string step = "'" + kBuild + "/tools/make_sample_data' '" + folder.path() + "' > /dev/null";
  ASSERT_EQ(std::system(step.c_str()), 0);
  EXPECT_EQ(ReadBytes(Game("tpdata00.kts")), saved);
  EXPECT_TRUE(fs::exists(Game("grpdata.pac")));

  ASSERT_EQ(RunProgram(LoadTheFirstSlot("after.png")), 0) << programErrors;
  test::RgbPicture before, after, sampleLoaded;
  ASSERT_TRUE(test::ReadPng(Game("captures/before.png").string(), &before));
  ASSERT_TRUE(test::ReadPng(Game("captures/after.png").string(), &after));
  ASSERT_TRUE(test::ReadPng(std::string(KT_SOURCE_DIR) + "/tests/e2e/front_end_loaded.png", &sampleLoaded));
  EXPECT_TRUE(after.rgb == before.rgb) << "the saved game loads as it did before";
  EXPECT_FALSE(after.rgb == sampleLoaded.rgb) << "the sample's game was loaded";
  EXPECT_EQ(FaultReports(programErrors), "");
}

}  // namespace
}  // namespace kt
