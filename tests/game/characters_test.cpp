/*
 * Loads the six character table files and builds party members from them, comparing the resulting
 * globals with values worked out by hand. Most tests write the fixture's files, load them and then
 * call AddCharacter, which takes a roster slot and, for a level of 0 or more, builds the
 * character's record. The tables are globals that outlive a test. The fixture clears the records
 * and the party, but the tables read from files are left for the load itself to clear. Growth
 * draws random numbers, so a test that expects exact stats seeds the generator just before the
 * add.
 */
#include "game/characters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "game/party.h"
#include "game/stats.h"
#include "platform/system.h"
#include "tests/game/character_fixture.h"

namespace kt {
namespace {

using test::CharacterTest;
using test::LearnDef;

// Each total is the sum of the steps up to that level: factor 80 gives 14, then 14 + 28 = 42. The
// factors cross over on the way up: 100 is the cheapest of the three at level 1 (11) and the
// dearest at level 98 (10005555).
TEST(ExpTableTest, TotalsFollowTheStepFormulaForThreeFactors) {
  const int levels[7] = {1, 2, 3, 5, 9, 10, 98};
  const struct {
    int factor;
    uint32_t totals[7];
  } cases[] = {
      {80, {14, 42, 94, 320, 1722, 2390, 8813434}},
      {100, {11, 27, 54, 179, 1115, 1605, 10005555}},
      {60, {16, 55, 130, 452, 2304, 3145, 7618863}},
  };
  for (const auto& c : cases)
    for (int i = 0; i < 7; ++i) EXPECT_EQ(BuildExpTable(levels[i], c.factor), c.totals[i]) << c.factor << " " << levels[i];
  EXPECT_EQ(ExpStep(1, 80), 14u);
  EXPECT_EQ(ExpStep(2, 80), 28u);
}

// Entry n holds the experience at which level n + 1 begins, so entry 0 is zero and a character
// built at level 10 starts from entry 9.
TEST_F(CharacterTest, LoadingFillsTheExperienceCurveOfEachCharacterByItsFactor) {
  Load();
  // Characters 0, 3 and 2 have the factors 80, 100 and 60.
  EXPECT_EQ(ExpTable[0][0], 0u);
  EXPECT_EQ(ExpTable[0][10], 2390u);
  EXPECT_EQ(ExpTable[3][98], 10005555u);
  EXPECT_EQ(ExpTable[2][5], 452u);
  for (int c = 0; c < 8; ++c)
    for (int level = 1; level < 99; ++level) ASSERT_EQ(ExpTable[c][level], BuildExpTable(level, ExpFactors[c]));
}

// The tables loading fills, as bytes.
std::vector<uint8_t> TableBytes() {
  // The copy is raw bytes, so two loads compare equal only if unused entries match as well as the
  // records read.
  std::vector<uint8_t> out;
  auto add = [&out](const void* p, size_t n) {
    out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  };
  add(CharInitTable, sizeof CharInitTable);
  add(ClassTable, sizeof ClassTable);
  add(ClassSlotTable, sizeof ClassSlotTable);
  add(TechTable, sizeof TechTable);
  add(&TechCount, sizeof TechCount);
  add(MagicLearnTable, sizeof MagicLearnTable);
  add(TechLearnTable, sizeof TechLearnTable);
  add(ExpTable, sizeof ExpTable);
  return out;
}

// Both ways of loading must end in identical tables, including for a damaged and an absent file.
TEST_F(CharacterTest, TheTableFilesInMemoryLoadAsTheSameFiles) {
  files.spells = {{{3, 1, 2}}, {}, {}, {}, {}, {}, {}, {}};
  files.spellEntries = 2;
  std::vector<test::Bytes> bytes = {test::CharFile(files.characters),
                                    test::ClassFile(files.classes),
                                    test::ClassSlotFile(files.classSlots),
                                    test::TechFile(files.techniques),
                                    test::LearnFile(files.spells, files.spellEntries),
                                    test::LearnFile(files.techs, files.techEntries)};
  bytes[2].resize(bytes[2].size() - 1);  // refused
  bytes[5].clear();                      // missing
  const char* const paths[6] = {"DAT/Char.dat", "DAT/Class.dat", "DAT/ClssChng.dat",
                                "DAT/Tech.dat", "DAT/MgcLarn.dat", "DAT/TechLarn.dat"};
  for (int i = 0; i < 6; ++i)
    if (!bytes[i].empty()) folder.Write(paths[i], bytes[i]);
  // This first load has to be copied out before the second one, because both fill the same
  // globals.
  LoadCharacterData();
  const std::vector<uint8_t> fromFiles = TableBytes();
  // Guards the comparison below: two loads that both read nothing would also be equal.
  ASSERT_EQ(TechCount, 2u);

  test::ResetGameState();
  // ResetGameState leaves the class table alone. Filling it with a non-zero byte shows that the
  // memory load also overwrites the entries past the four records in the file.
  std::memset(ClassTable, 0x5A, sizeof ClassTable);
  const uint8_t* data[kCharacterTableFiles];
  uint32_t sizes[kCharacterTableFiles];
  // The blocks go in the same order as the paths above. The cleared sixth one has size 0, which
  // must count as a missing file.
  for (int i = 0; i < kCharacterTableFiles; ++i) {
    data[i] = bytes[i].data();
    sizes[i] = static_cast<uint32_t>(bytes[i].size());
  }
  LoadCharacterDataFromMemory(data, sizes);
  EXPECT_TRUE(TableBytes() == fromFiles);
}

TEST_F(CharacterTest, LoadingClearsTheCompanyAndThePresenceOfEveryRecord) {
  // Every record is dirtied first, so a zero found after the load was put there by the load and
  // not by SetUp.
  for (CharacterRecord& r : CharacterTable) {
    r.present = 1;
    r.fieldSlot = 2;
    r.stats.exp = 77;
    r.stats.gold = 5;
    r.stats.word36 = 9;
    r.stats.maxHp = 300;
  }
  Roster[0] = {1, 3, 0};
  FieldParty[0] = {1, 3, 0};
  MemberShadows[0] = {1, 0};
  UnitShadows[95] = {1, 95};
  Load();
  for (const CharacterRecord& r : CharacterTable) {
    EXPECT_EQ(r.present, 0);
    EXPECT_EQ(r.fieldSlot, -1);
    EXPECT_EQ(r.stats.exp, 0u);
    EXPECT_EQ(r.stats.gold, 0u);
    EXPECT_EQ(r.stats.word36, 0);
    EXPECT_EQ(r.stats.maxHp, 300);  // kept
  }
  // A free slot is marked by used = 0 and also by an index with all bits set, that is -1 in an
  // unsigned field.
  EXPECT_EQ(Roster[0].used, 0u);
  EXPECT_EQ(Roster[0].character, 0xFFFFFFFFu);
  EXPECT_EQ(FieldParty[0].active, 0u);
  EXPECT_EQ(FieldParty[0].rosterSlot, 0xFFFFFFFFu);
  EXPECT_EQ(IsMemberShadowOn(0), 0);
  EXPECT_EQ(IsMonsterShadowOn(95), 0);
}

TEST_F(CharacterTest, LevelOneTakesTheFilesAsTheyStandWithTheClassGrowthOnce) {
  Load();
  // Level 1 makes no random draws, so the stats are exact: the file's 51 max HP plus the growth of
  // class 2 gives 53.
  AddCharacter(1, 1);
  const CharacterRecord& r = CharacterTable[1];
  EXPECT_EQ(Roster[0].used, 1u);
  EXPECT_EQ(Roster[0].character, 1u);
  EXPECT_EQ(Roster[0].fieldSlot, -1);
  EXPECT_EQ(r.present, 1);
  EXPECT_EQ(std::string(r.name), "두리");
  // Class numbers in the files start at 1, while the stored id starts at 0.
  EXPECT_EQ(r.classId, 1);  // class number 2
  EXPECT_EQ(r.specialWeapon, 0);
  EXPECT_EQ(CharacterTable[0].specialWeapon, 0);  // not built
  EXPECT_EQ(r.stats.level, 1);
  EXPECT_EQ(r.stats.exp, 0u);
  // Class 2 adds 2 to max HP and 1 to strength.
  EXPECT_EQ(r.stats.maxHp, 53);
  EXPECT_EQ(r.stats.maxSp, 20);
  EXPECT_EQ(r.stats.strength, 11);
  EXPECT_EQ(r.stats.durability, 8);
  EXPECT_EQ(r.stats.magic, 6);
  EXPECT_EQ(r.stats.attackBonus, 1);
  EXPECT_EQ(r.stats.tension, 40);
  // HP and SP are the derived maxima: 53 - 15% = 46 (53 - 7), SP 20 + 5% = 21.
  EXPECT_EQ(r.stats.hp, 46);
  // Percentages are cut to whole points: 15% of 53 is 7.95 and takes off 7, and 5% of 20 adds
  // exactly 1.
  EXPECT_EQ(r.stats.sp, 21);
  // The file holds 1 to 7. The first six are stored a hundredfold and the seventh as it stands.
  const int16_t elements[7] = {100, 200, 300, 400, 500, 600, 7};
  for (int e = 0; e < 7; ++e) EXPECT_EQ(r.elements[e], elements[e]) << e;
  const int16_t equipment[4] = {5, 6, 7, -1};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(r.equipment[k], equipment[k]);
  // Class numbers from the class-slot file, class levels from the character file, no experience.
  for (int k = 0; k < 6; ++k) {
    // The character file carries class number 9 and experience 123 in each slot, and neither may
    // reach the record.
    EXPECT_EQ(r.classSlots[k].classNumber, 1 + (1 + k) % 3) << k;
    EXPECT_EQ(r.classSlots[k].classLevel, k % 4) << k;
    EXPECT_EQ(r.classSlots[k].classExp, 0) << k;
  }
}

TEST_F(CharacterTest, LevelTenGrowsNineTimesWithTheDrawsOfTheSeed) {
  Load();
  // Seeded again right before the add, so the draws begin at a known point whatever ran earlier.
  platform::SeedRandom(1);
  AddCharacter(0, 10);
  const CharacterRecord& r = CharacterTable[0];
  EXPECT_EQ(r.stats.level, 10);
  EXPECT_EQ(r.stats.exp, ExpTable[0][9]);
  EXPECT_EQ(r.stats.exp, 1722u);
  // Starts at 51 and gains 5 in each of nine levels, which makes 96. The draws add the other 13.
  EXPECT_EQ(r.stats.maxHp, 109);
  EXPECT_EQ(r.stats.maxSp, 46);
  EXPECT_EQ(r.stats.strength, 42);
  EXPECT_EQ(r.stats.durability, 23);
  EXPECT_EQ(r.stats.magic, 24);
  // 10% of 109 is 10.9, which is cut to 10.
  EXPECT_EQ(r.stats.hp, 119);  // +10%
  EXPECT_EQ(r.stats.sp, 46);
  EXPECT_EQ(r.specialWeapon, 1);

  platform::SeedRandom(1);
  AddCharacter(1, 10);
  const CharacterRecord& q = CharacterTable[1];
  // The same seed gives the same draws, so the gain is again 58, plus 9 because class 2 grows one
  // point more per level than class 1: 53 + 58 + 9 = 120. The getters then apply the class
  // percentages, here 120 - 18 = 102.
  EXPECT_EQ(q.stats.maxHp, 120);
  EXPECT_EQ(GetMaxHP(1), 102);
  EXPECT_EQ(GetMaxMP(1), 37);
  EXPECT_EQ(GetStrength(1), 50);
  EXPECT_EQ(GetDurability(1), 12);
}

TEST_F(CharacterTest, GrowthStaysInsideItsBoundsForEverySeedAndIsCappedAt999) {
  files.characters[2].growth.maxHp = 40;
  files.characters[2].growth.strength = 200;
  Load();
  // Character 0 in class 1: each level adds growth + 1 - 1 + (0..2).
  for (uint32_t seed = 2; seed < 40; ++seed) {
    platform::SeedRandom(seed);
    // Without this the roster would fill up, and an add to a full roster leaves the record as it
    // was.
    ClearParty();
    AddCharacter(0, 10);
    const StatBlock& s = CharacterTable[0].stats;
    const int start[5] = {51, 21, 11, 9, 7}, growth[5] = {5, 2, 2, 1, 1};
    const int16_t got[5] = {s.maxHp, s.maxSp, s.strength, s.durability, s.magic};
    for (int i = 0; i < 5; ++i) {
      // For max HP the bounds are 51 + 9 * 5 = 96 and 51 + 9 * 7 = 114.
      EXPECT_GE(got[i], start[i] + 9 * growth[i]) << seed << " " << i;
      EXPECT_LE(got[i], start[i] + 9 * (growth[i] + 2)) << seed << " " << i;
    }
  }
  // Class 3 adds no growth, so max HP gains at least 39 in each of 29 levels and strength at least
  // 199, both far past 999. Durability gains at most 2 per level and ends at 66 or less.
  AddCharacter(2, 30);
  EXPECT_EQ(CharacterTable[2].stats.maxHp, 999);
  EXPECT_EQ(CharacterTable[2].stats.strength, 999);
  EXPECT_LT(CharacterTable[2].stats.durability, 999);
}

TEST_F(CharacterTest, JoiningOnlyLeavesTheRecordByteForByte) {
  Load();
  AddCharacter(4, 7);
  // A mark that a rebuilt record would be unlikely to reproduce. The byte comparison below covers
  // it.
  CharacterTable[4].status.words[2] = 0x1234;
  CharacterRecord before;
  std::memcpy(&before, &CharacterTable[4], sizeof before);
  RemoveFromRoster(0);
  ASSERT_EQ(Roster[0].used, 0u);
  // Level -1 means join without building: the roster slot is taken and the stats are left alone.
  AddCharacter(4, -1);
  EXPECT_EQ(Roster[0].used, 1u);
  EXPECT_EQ(Roster[0].character, 4u);
  EXPECT_EQ(std::memcmp(&before, &CharacterTable[4], sizeof before), 0);

  // A record never built is only marked present.
  AddCharacter(5, -1);
  EXPECT_EQ(CharacterTable[5].present, 1);
  EXPECT_EQ(CharacterTable[5].stats.level, 0);
  EXPECT_EQ(CharacterTable[5].name[0], 0);
}

TEST_F(CharacterTest, ANinthJoinACharacterPastTheTableAndLevelsOutOfRangeAreHandled) {
  Load();
  for (int c = 0; c < 8; ++c) AddCharacter(c, 1);
  RosterSlot roster[8];
  std::memcpy(roster, Roster, sizeof roster);
  // A rebuild would refill HP and raise the level, so the 5 shows that the refused add did not
  // touch the record.
  CharacterTable[3].stats.hp = 5;
  AddCharacter(3, 20);
  EXPECT_EQ(std::memcmp(roster, Roster, sizeof roster), 0);
  EXPECT_EQ(CharacterTable[3].stats.hp, 5);
  EXPECT_EQ(CharacterTable[3].stats.level, 1);

  ClearParty();
  // Record 8 exists in CharacterTable, but the characters that can join are 0 to 7. Both calls are
  // refused before a slot is taken.
  AddCharacter(8, 1);
  AddCharacter(-2, 1);
  EXPECT_EQ(Roster[0].used, 0u);
  EXPECT_EQ(CharacterTable[8].present, 0);

  // The level is brought into 1 to 99: 0 becomes 1 with no experience, and 200 becomes 99 with the
  // total of entry 98.
  AddCharacter(1, 0);
  EXPECT_EQ(CharacterTable[1].stats.level, 1);
  EXPECT_EQ(CharacterTable[1].stats.exp, 0u);
  AddCharacter(2, 200);
  EXPECT_EQ(CharacterTable[2].stats.level, 99);
  EXPECT_EQ(CharacterTable[2].stats.exp, ExpTable[2][98]);
}

TEST_F(CharacterTest, ClassLevelsTeachExactlyTheEntriesTheyAllow) {
  // Character 0's slots hold classes 1, 2, 3, 1, 2, 3 at class levels 0, 1, 2, 3, 0, 1.
  struct Case {
    LearnDef entry;
    bool learned;
  };
  // An entry is flags, class, level. It is learned when bit 0 is set, bit 1 is clear and some slot
  // of that class has a class level strictly above the entry's. Class 1 sits in slots 0 and 3 at
  // levels 0 and 3, so an entry at level 2 is learned and one at level 3 is not.
  const Case cases[] = {
      {{0x01, 1, 2}, true},    // slot 3: class 1 at level 3
      {{0x01, 1, 3}, false},   // not above
      {{0x01, 2, 0}, true},    // slot 1 at level 1
      {{0x01, 2, 1}, false},
      {{0x01, 3, 1}, true},    // slot 2 at level 2
      {{0x02, 1, 0}, false},   // only by a grant
      {{0x03, 1, 0}, false},   // a grant entry even with bit 0
      {{0x00, 1, 0}, false},   // not available
      {{0x81, 3, 9}, true},    // learned already
      {{0x01, 4, 0}, false},   // a class the character lacks
      {{0x01, 0, 0}, false},
  };
  files.spells = {{}};
  for (const Case& c : cases) files.spells[0].push_back(c.entry);
  files.spellEntries = sizeof cases / sizeof cases[0];
  files.techs = {{}};
  for (const Case& c : cases) files.techs[0].push_back(c.entry);
  // More entries per character than cases, so the rest of the row is filler that must stay
  // unlearned.
  files.techEntries = 40;
  Load();
  AddCharacter(0, 1);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    // Learning adds bit 7 and keeps the other flags. An entry that already has the bit comes out
    // unchanged.
    const uint8_t flags = static_cast<uint8_t>(cases[i].entry.flags | (cases[i].learned ? 0x80 : 0));
    EXPECT_EQ(MagicLearnTable[0][i].flags, flags) << i;
    EXPECT_EQ(TechLearnTable[0][i].flags, flags) << i;
  }
  EXPECT_EQ(TechLearnTable[0][39].flags, 0);
  // Character 1's row stays as read: it has not joined.
  EXPECT_EQ(MagicLearnTable[1][0].flags, 0);
}

TEST_F(CharacterTest, ClassNumbersOutsideTheClassFileReadAsTheZeroRecord) {
  // The class file has records 0 to 3. 30 and 255 lie past them, and 0 names the empty record at
  // the front.
  files.characters[0].classNumber = 30;
  files.characters[1].classNumber = 255;
  files.characters[2].classNumber = 0;
  Load();
  for (int c = 0; c < 3; ++c) {
    AddCharacter(c, 5);
    const CharacterRecord& r = CharacterTable[c];
    // Growth without the class: 4 levels of growth - 1 + (0..2), no percentage.
    EXPECT_GE(r.stats.maxHp, 50 + c + 16) << c;
    EXPECT_LE(r.stats.maxHp, 50 + c + 24) << c;
    EXPECT_EQ(GetMaxHP(c), r.stats.maxHp) << c;
    // 28 is outside the class file too, so no percentage is applied.
    EXPECT_EQ(GetMaxHPForClass(c, 28), r.stats.maxHp) << c;
  }
  EXPECT_EQ(CharacterTable[0].classId, 29);
  // The id is the class number less one, and 0 wraps round to 255.
  EXPECT_EQ(CharacterTable[2].classId, 255);
}

TEST_F(CharacterTest, ALongNameIsCutToSixteenBytesAndKeepsTheClassId) {
  // 18 bytes against a limit of 16. The class id is checked as well, to show that the surplus does
  // not spill into it.
  files.characters[0].name = std::string(18, 'A');  // no terminator in the file
  files.characters[1].name = "가나다라마바사아";      // exactly 16 bytes
  Load();
  AddCharacter(0, 1);
  AddCharacter(1, 1);
  EXPECT_EQ(std::string(CharacterTable[0].name), std::string(16, 'A'));
  EXPECT_EQ(CharacterTable[0].classId, 0);
  EXPECT_EQ(std::string(CharacterTable[1].name), "가나다라마바사아");
}

TEST_F(CharacterTest, DamagedFilesAreRefusedWholeAndLeaveTheirTablesZero) {
  using test::Bytes;
  // Each case damages one file; zero tells whether that file's table is empty.
  struct Case {
    const char* name;
    const char* file;
    Bytes bytes;
    std::function<bool()> zero;
  };
  // Works on its own copy, so the undamaged bytes can be cut again for other cases.
  auto cut = [](Bytes b, size_t n) {
    b.resize(n);
    return b;
  };
  // Looks at the first and the last character, so a partly filled table does not pass as empty.
  const auto noCharacters = [] { return CharInitTable[0].name[0] == 0 && CharInitTable[7].base.maxHp == 0; };
  // Value 9 is the max HP growth and value 14 the max HP percentage. The good file sets both
  // entries looked at here.
  const auto noClasses = [] { return ClassTable[1].values[9] == 0 && ClassTable[2].values[14] == 0; };
  const auto noSlots = [] { return ClassSlotTable[0].classNumbers[0] == 0; };
  const auto noTechs = [] { return TechCount == 0 && TechTable[0].kind == 0; };
  const auto noSpells = [] { return MagicLearnTable[0][0].flags == 0; };
  const auto noTechLearning = [] { return TechLearnTable[0][0].flags == 0; };
  test::CharacterFiles f;
  f.spells = {{{1, 1, 0}}};
  f.spellEntries = 4;
  f.techs = f.spells;
  f.techEntries = 4;
  const Bytes chars = test::CharFile(f.characters);
  // Files that are complete but hold too many records. The loader has to refuse them by their
  // count, since no byte is missing.
  std::vector<test::CharDef> nine = f.characters;
  nine.push_back(f.characters[0]);
  std::vector<test::ClassDef> classes26(26, f.classes[1]);
  std::vector<std::array<int, 6>> slots9 = f.classSlots;
  slots9.push_back(slots9[0]);
  std::vector<test::TechDef> techs129(129);
  // The short spell file ends one byte early: a count of 4 bytes, then 8 characters with 4 entries
  // of 3 bytes make 100, and 99 are written. The two bad character counts keep eight real records
  // behind a count of 9 or 0xFFFFFFFF.
  const Case cases[] = {
      {"characters cut inside a record", "DAT/Char.dat", cut(chars, chars.size() - 1), noCharacters},
      {"characters cut inside the count", "DAT/Char.dat", cut(chars, 3), noCharacters},
      {"nine characters", "DAT/Char.dat", test::CharFile(nine), noCharacters},
      {"count one over", "DAT/Char.dat", test::CharFile(f.characters, 9), noCharacters},
      {"count huge", "DAT/Char.dat", test::CharFile(f.characters, 0xFFFFFFFF), noCharacters},
      {"twenty-six classes", "DAT/Class.dat", test::ClassFile(classes26), noClasses},
      {"classes cut short", "DAT/Class.dat", cut(test::ClassFile(f.classes), 40), noClasses},
      {"nine class-slot records", "DAT/ClssChng.dat", test::ClassSlotFile(slots9), noSlots},
      {"129 techniques", "DAT/Tech.dat", test::TechFile(techs129), noTechs},
      {"techniques cut short", "DAT/Tech.dat", cut(test::TechFile(f.techniques), 300), noTechs},
      {"49 spell entries", "DAT/MgcLarn.dat", test::LearnFile(f.spells, 49), noSpells},
      {"spell entries cut short", "DAT/MgcLarn.dat", cut(test::LearnFile(f.spells, 4), 4 + 3 * 4 * 8 - 1), noSpells},
      {"129 technique entries", "DAT/TechLarn.dat", test::LearnFile(f.techs, 129), noTechLearning},
  };
  // Gives the good technique file a non-zero kind, which stays in the table from the earlier
  // cases. A refused file must therefore clear it, not just skip reading.
  f.techniques[0].kind = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempGameFolder fresh;
    f.Write(fresh);
    fresh.Write(c.file, c.bytes);
    // Clears records and party but not the loaded tables, so those still hold the previous case
    // when the load starts.
    test::ResetGameState();
    LoadCharacterData();
    EXPECT_TRUE(c.zero());
    // The others are read.
    const std::string file = c.file;
    // One refused file must not stop the rest, so tables before and after it in the load order are
    // looked at.
    if (file != "DAT/Char.dat") {
      EXPECT_FALSE(noCharacters());
    }
    if (file != "DAT/TechLarn.dat") {
      EXPECT_FALSE(noTechLearning());
    }
    // The game goes on with what it has.
    AddCharacter(0, 50);
    EXPECT_EQ(CharacterTable[0].stats.level, 50);
  }
}

TEST_F(CharacterTest, ATechniqueRangeOrAreaPastTheViewIsTakenAsFiveStepsWithAReport) {
  struct Case {
    int range, area, wantRange, wantArea;
    const char* report;  // null: none
  };
  // Values above 5 become 5 and are reported, while 5 itself, 0 and negative values pass
  // unchanged. The report counts techniques from 0.
  const Case cases[] = {
      {5, 5, 5, 5, nullptr},
      {0, -3, 0, -3, nullptr},
      {6, 1, 5, 1, "DAT\\Tech.dat: technique 1: range 6, taken as 5"},
      {32767, 0, 5, 0, "DAT\\Tech.dat: technique 1: range 32767, taken as 5"},
      {2, 32767, 2, 5, "DAT\\Tech.dat: technique 1: area 32767, taken as 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    SCOPED_TRACE(c.area);
    files.techniques[1].range = c.range;
    files.techniques[1].area = c.area;
    files.Write(folder);
    // Capturing starts after the files are written, so the text holds what the load itself
    // reports.
    testing::internal::CaptureStderr();
    LoadCharacterData();
    const std::string reports = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TechTable[1].range, c.wantRange);
    EXPECT_EQ(TechTable[1].area, c.wantArea);
    // The neighbouring technique keeps its range, so the limit touches just the record at fault.
    EXPECT_EQ(TechTable[0].range, 1);
    if (c.report) {
      EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
    } else {
      // Looks for the file's name instead of an empty text, so reports on other matters do not
      // fail the case.
      EXPECT_EQ(reports.find("Tech.dat"), std::string::npos) << reports;
    }
  }
}

TEST_F(CharacterTest, MissingFilesLeaveTheTablesZeroAndTheLoadAnswersWhetherAnyWasRead) {
  // The folder is still empty here. The answer is 0 when no file could be read and 1 as soon as
  // one was.
  EXPECT_EQ(LoadCharacterTables(), 0);
  EXPECT_EQ(CharInitTable[0].name[0], 0);
  folder.Write("DAT/Class.dat", test::ClassFile(files.classes));
  EXPECT_EQ(LoadCharacterTables(), 1);
  EXPECT_EQ(ClassTable[2].values[14], -15);
  EXPECT_EQ(ClassTable[2].values[9], 2);
  // Files of no records are read.
  folder.Write("DAT/Class.dat", test::ClassFile({}));
  // A count of zero is a valid file. It answers 1 and also wipes the class table left by the load
  // before.
  folder.Write("DAT/MgcLarn.dat", test::LearnFile({}, 0));
  EXPECT_EQ(LoadCharacterTables(), 1);
  EXPECT_EQ(ClassTable[2].values[9], 0);
  // Built from zero tables, a character is still sound.
  AddCharacter(0, 99);
  EXPECT_EQ(CharacterTable[0].stats.level, 99);
  // With no class percentages the derived maximum is the stored one, and building had set HP to
  // it.
  EXPECT_EQ(GetMaxHP(0), CharacterTable[0].stats.hp);
}

}  // namespace
}  // namespace kt
