// The comparison of slot files on saves written field by field: a change in one region names that
// region and its field with both values, and nothing else.
#include "tests/support/save_diff.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/save_writer.h"

namespace kt {
namespace {

using test::Bytes;
using test::SaveSlotDef;

// A game of two members on map 68.
SaveSlotDef BaseSave() {
  // The header fields are filled by hand here and not derived, so a case can later change a header
  // value or the state behind it separately and still get a single difference.
  SaveSlotDef d;
  d.chapter = 1;
  d.mapByte = 68;
  // Character numbers in roster order; 255 marks a roster slot with nobody in it.
  d.members = {0, 1, 255, 255, 255, 255, 255, 255};
  d.levels = {3, 2};
  d.hp = {40, 30};
  d.maxHp = {40, 30};
  d.playTime = 23781;
  d.roster[0] = {1, 0, 0};
  d.roster[1] = {1, 1, 1};
  d.party[0] = {1, 0, 0};
  d.party[1] = {1, 1, 1};
  // Keeps the records in step with the header above: c = 0 gives level 3 and 40 HP, c = 1 gives
  // level 2 and 30 HP. The field slots 0 and 1 match the roster and party entries.
  for (int c = 0; c < 2; ++c) {
    d.records[c].present = 1;
    d.records[c].stats.level = 3 - c;
    d.records[c].stats.hp = 40 - 10 * c;
    d.records[c].fieldSlot = c;
    d.records[c].name = c ? "B" : "A";
  }
  d.techLearn[0] = {{1, 1, 2}};
  // The flags 0x81 of the second entry are the decimal 129 that the "spell 1.1 flags" case expects
  // as its old value.
  d.magicLearn[1] = {{1, 2, 0}, {0x81, 2, 1}};
  d.rooms[0] = {0, 1};
  d.bag = {{6, 1}, {2, 3}};
  d.chestFlags[90] = 1;
  d.scenarioVars[0] = 1;
  d.scenarioVars[20] = 2;
  d.gold = 300;
  d.forged[0] = {40, 0, 0};
  d.map = 68;
  d.leaderX = 44;
  d.leaderY = 36;
  d.leaderDirection = 4;
  return d;
}

// One edit of the base save and the single difference it must cause. The expected text is the
// value BaseSave gives that field, or the writer's default where BaseSave leaves it alone, so a
// change to BaseSave may need a change here.
struct RegionCase {
  const char* region;
  std::function<void(SaveSlotDef&)> change;
  const char* field;
  const char* expected;
  const char* actual;
};

// Both files are written from definitions that differ in one field, then compared by region, by
// field and as text. A case that touched two fields would fail the check for exactly one
// difference.
TEST(SaveDiff, AChangeInOneRegionNamesThatRegionAndItsFieldWithBothValues) {
  const std::vector<RegionCase> cases = {
      {"header", [](SaveSlotDef& d) { d.playTime = 24000; }, "play time ms", "23781", "24000"},
      {"header", [](SaveSlotDef& d) { d.hp[1] = 12; }, "hp 1", "30", "12"},
      {"roster", [](SaveSlotDef& d) { d.roster[1].fieldSlot = -1; }, "roster 1 field slot", "1", "-1"},
      {"roster", [](SaveSlotDef& d) { d.party[2].rosterSlot = 5; }, "party 2 roster slot", "-1", "5"},
      {"records", [](SaveSlotDef& d) { d.records[1].stats.hp = 7; }, "record 1 hp", "30", "7"},
      {"records", [](SaveSlotDef& d) { d.records[0].stats.exp = 70000; }, "record 0 exp", "0", "70000"},
      {"records", [](SaveSlotDef& d) { d.records[7].equipment[2] = 12; }, "record 7 equipment 2", "-1", "12"},
      {"records", [](SaveSlotDef& d) { d.records[0].name = "C"; }, "record 0 name",
       "41 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "43 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"learning tables", [](SaveSlotDef& d) { d.techLearn[0][0].classLevel = 5; }, "technique 0.0 class level", "2", "5"},
      {"learning tables", [](SaveSlotDef& d) { d.magicLearn[1][1].flags = 1; }, "spell 1.1 flags", "129", "1"},
      {"house", [](SaveSlotDef& d) { d.rooms[4].kind = 2; }, "room 4 kind", "-1", "2"},
      {"house", [](SaveSlotDef& d) { d.houseLevel = 3; }, "house level", "1", "3"},
      {"bag", [](SaveSlotDef& d) { d.bag[1].count = 4; }, "stack 1 count", "3", "4"},
      {"bag", [](SaveSlotDef& d) { d.bagUsed = 3; }, "used stacks", "2", "3"},
      {"chest flags", [](SaveSlotDef& d) { d.chestFlags[91] = 1; }, "chest 91", "0", "1"},
      {"story variables", [](SaveSlotDef& d) { d.scenarioVars[20] = 1; }, "var 20", "2", "1"},
      {"money", [](SaveSlotDef& d) { d.gold = 310; }, "gold", "300", "310"},
      {"money", [](SaveSlotDef& d) { d.coins = 5; }, "coins", "0", "5"},
      {"forged items", [](SaveSlotDef& d) { d.forged[9].level = -3; }, "forged 9 level", "0", "-3"},
      {"map and position", [](SaveSlotDef& d) { d.leaderX = 50; }, "leader x", "44", "50"},
      {"map and position", [](SaveSlotDef& d) { d.map = 63; }, "map", "68", "63"},
  };
  const Bytes base = test::SaveSlotFile(BaseSave());
  ASSERT_EQ(base.size(), test::kSaveSlotBytes);
  for (const RegionCase& c : cases) {
    SCOPED_TRACE(c.field);
    // Starts again from the base for each case, so edits do not add up from one case to the next.
    SaveSlotDef changed = BaseSave();
    c.change(changed);
    const Bytes other = test::SaveSlotFile(changed);
    EXPECT_EQ(test::DifferingSaveRegions(base, other), std::vector<std::string>{c.region});
    const std::vector<test::SaveFieldDiff> fields = test::DiffSaveFields(base, other);
    // Stops the test here on a wrong count, because the lines below read the first entry without
    // looking.
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].region, c.region);
    EXPECT_EQ(fields[0].field, c.field);
    EXPECT_EQ(fields[0].expected, c.expected);
    EXPECT_EQ(fields[0].actual, c.actual);
    const std::string text = test::DescribeSaveDiff(base, other);
    // The newline right after the region name proves that no second region follows it in the list.
    EXPECT_NE(text.find(std::string("regions that differ: ") + c.region + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(c.field) + ": expected " + c.expected + ", actual " + c.actual), std::string::npos)
        << text;
  }
}

// Walks the regions with a running end offset: each must start where the one before stopped, which
// rules out gaps and overlaps, and the last must stop at the file size.
TEST(SaveDiff, TheRegionsCoverTheFileOnceInOrder) {
  size_t at = 0;
  for (const test::SaveRegion& r : test::SaveRegions()) {
    EXPECT_EQ(r.offset, at) << r.name;
    at = r.offset + r.size;
  }
  EXPECT_EQ(at, test::kSaveSlotBytes);
  EXPECT_EQ(test::SaveRegions().size(), 11u);
}

TEST(SaveDiff, BytesNoFieldNamesAreCountedFromTheirRecordAndRunsBecomeOneEntry) {
  const Bytes base = test::SaveSlotFile(BaseSave());
  Bytes other = base;
  // The records start at byte 220, so this is the start of the third one, counted from 0.
  const size_t record2 = 220 + 2 * test::kSaveRecordBytes;
  // Two neighbouring bytes must merge into one entry, "bytes 300-301", while the lone byte 1 gets
  // its own. The bytes are set out of order, yet the entries come back by rising offset.
  other[record2 + 300] = 0x11;
  other[record2 + 301] = 0x22;
  other[record2 + 1] = 0x05;
  const std::vector<test::SaveFieldDiff> fields = test::DiffSaveFields(base, other);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].field, "record 2 byte 1");
  EXPECT_EQ(fields[0].actual, "05");
  EXPECT_EQ(fields[1].field, "record 2 bytes 300-301");
  EXPECT_EQ(fields[1].expected, "00 00");
  EXPECT_EQ(fields[1].actual, "11 22");
}

TEST(SaveDiff, EqualFilesGiveNothingAndManyChangesAreCutPerRegion) {
  const Bytes base = test::SaveSlotFile(BaseSave());
  EXPECT_EQ(test::DescribeSaveDiff(base, base), "");
  EXPECT_TRUE(test::DifferingSaveRegions(base, base).empty());
  EXPECT_TRUE(test::DiffSaveFields(base, base).empty());

  SaveSlotDef changed = BaseSave();
  // Twenty variables change and the limit is 5, so 100 to 104 are printed and the other 15 are
  // only counted.
  for (int v = 100; v < 120; ++v) changed.scenarioVars[v] = 1;
  // The gold line must still appear after the story variables have used up their five, since the
  // limit counts within a region.
  changed.gold = 0;
  const std::string text = test::DescribeSaveDiff(base, test::SaveSlotFile(changed), 5);
  EXPECT_NE(text.find("regions that differ: story variables, money\n"), std::string::npos) << text;
  EXPECT_NE(text.find("var 104: expected 0, actual 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("var 105:"), std::string::npos) << text;
  EXPECT_NE(text.find("... and 15 more fields"), std::string::npos) << text;
  EXPECT_NE(text.find("gold: expected 300, actual 0"), std::string::npos) << text;
}

TEST(SaveDiff, AShortFileNamesTheRegionsItDoesNotHoldWhole) {
  const Bytes base = test::SaveSlotFile(BaseSave());
  // Gold lies at 21632 and coins at 21640, so the cut keeps the gold but loses the coins and the
  // 60 bytes after them.
  const Bytes cut(base.begin(), base.begin() + 21640);  // ends inside the money
  EXPECT_EQ(test::DifferingSaveRegions(base, cut),
            (std::vector<std::string>{"money", "forged items", "map and position"}));
  // No field is listed: the regions before the money are equal, and those not held whole are
  // reported by name without comparing their fields.
  EXPECT_TRUE(test::DiffSaveFields(base, cut).empty());
  const std::string text = test::DescribeSaveDiff(base, cut);
  EXPECT_NE(text.find("sizes differ: expected 21704 bytes, actual 21640"), std::string::npos) << text;
  EXPECT_NE(text.find("money: not held whole by both files"), std::string::npos) << text;
  // An empty file holds no region whole, so all eleven are named.
  EXPECT_EQ(test::DifferingSaveRegions(Bytes{}, base).size(), 11u);
}

}  // namespace
}  // namespace kt
