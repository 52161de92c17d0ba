/*
 * Drives a party member's change of class, from the member menu on page 0 through the class list
 * on page 1 to the confirmation on page 2. A member has six class slots, each with a class number
 * and a level; the list shows the open slots except that of the current class, so a row is not a
 * slot number. Mastering slots opens further ones. A confirmed change sets the class from the
 * row's slot, gives it level 1 if it was unused and restores the member by the new class's
 * maximums. Other tests cover the backdrop, whose palette turns with every frame, and drawing with
 * strange data.
 */
#include "frontend/class_change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/bmp.h"
#include "game/stats.h"
#include "game/status.h"
#include "tests/frontend/town_fixture.h"
#include "tests/support/required_tool.h"

namespace kt {
namespace {

// Character 0 (the first member) holds classes 1-6 (ids 0-5) in its six slots and is of class
// id 0; the classes' bonuses make each statistic differ.
class ClassChangeTest : public test::TownFixture {
 protected:
  void SetUp() override {
    test::TownFixture::SetUp();
    std::memset(ClassTable, 0, sizeof ClassTable);
    // Class numbers are ids plus one, and the table is indexed by number, so entry 3 belongs to id
    // 2. With these bonuses the member's maximums in that class are 150 HP and 20 SP.
    ClassTable[3].values[kClassBonusHp] = 50;       // class id 2: more HP
    ClassTable[3].values[kClassBonusHp + 1] = -50;  // and less SP
    CharacterRecord& r = CharacterTable[0];
    r.stats.strength = r.stats.durability = r.stats.magic = 20;
    // Slot s holds number s + 1, which is class id s. Number 0 would mean an empty slot.
    for (int s = 0; s < kClassSlotCount; ++s) r.classSlots[s] = {static_cast<uint8_t>(s + 1), 0, 0};
    Levels({3, 0, 0, 0, 0, 0});
    r.classId = 0;
  }
  void TearDown() override {
    // ClassTable is global, so the bonuses set here would otherwise reach the tests that run
    // later.
    std::memset(ClassTable, 0, sizeof ClassTable);
    test::TownFixture::TearDown();
  }
  // Needs one level for each of the six slots, as the loop reads them all from the vector.
  static void Levels(std::vector<int> levels) {
    for (int s = 0; s < kClassSlotCount; ++s) CharacterTable[0].classSlots[s].classLevel = static_cast<uint8_t>(levels[s]);
  }
  // Lists the slots behind the rows from the top until a negative result marks the end; the bound
  // of 8 lies past the six slots and ends the loop in any case.
  static std::vector<int> Rows() {
    std::vector<int> rows;
    for (int n = 0; n < 8; ++n) {
      const int s = GetClassChoiceSlot(0, n);
      if (s < 0) break;
      rows.push_back(s);
    }
    return rows;
  }
  // From the member menu to the class list of the first member.
  void ToChoices() {
    Press({kDecide});
    ASSERT_EQ(Facility.page, 1);
    Frame();
  }
};

TEST_F(ClassChangeTest, TheChoicesOpenWithTheMasteredSlots) {
  struct Case {
    std::vector<int> levels;
    int classId;
    int wantCount;
    std::vector<int> wantRows;
  };
  // Slots 0 to 2 are open from the start and level 9 is mastered. Slots 0 and 1 mastered open slot
  // 3, and slot 5 stays shut while slot 4 is only at 8. The slot of the current class is left out
  // of rows and count.
  const Case cases[] = {
      {{3, 0, 0, 0, 0, 0}, 0, 2, {1, 2}},
      {{9, 9, 0, 0, 0, 0}, 0, 3, {1, 2, 3}},
      {{9, 8, 9, 0, 0, 0}, 0, 3, {1, 2, 4}},  // 0 and 2 mastered open slot 4
      {{9, 9, 9, 9, 9, 0}, 0, 5, {1, 2, 3, 4, 5}},
      {{9, 9, 9, 9, 8, 0}, 0, 4, {1, 2, 3, 4}},
      {{9, 9, 1, 2, 0, 0}, 3, 3, {0, 1, 2}},  // the current class in slot 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.levels));
    Levels(c.levels);
    CharacterTable[0].classId = static_cast<uint8_t>(c.classId);
    EXPECT_EQ(FindClassRank(0), c.classId);
    EXPECT_EQ(CountClassChoices(0), c.wantCount);
    EXPECT_EQ(Rows(), c.wantRows);
  }
  // Slot numbers outside 0 to 5 give 0, no choice.
  EXPECT_EQ(GetClassSlotChoice(0, 6), 0);
  EXPECT_EQ(GetClassSlotChoice(0, -1), 0);
}

TEST_F(ClassChangeTest, ACurrentClassInNoSlotIsReportedAndSkipsNothing) {
  CharacterTable[0].classId = 20;
  EXPECT_EQ(FindClassRank(0), -1);
  EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(CountClassChoices(0), 2);
  // Of two slots with the current class the last is its rank.
  CharacterTable[0].classId = 1;
  // Number 2 is class id 1, so slots 1 and 2 now both hold the current class.
  CharacterTable[0].classSlots[2].classNumber = 2;
  EXPECT_EQ(FindClassRank(0), 2);
}

TEST_F(ClassChangeTest, AChangeTakesTheRowsSlotAndRestoresTheMember) {
  CharacterRecord& r = CharacterTable[0];
  // Starts the member knocked out, with no HP and three statuses set, so that the restoring can be
  // told from values that were right already.
  r.stats.hp = 0;
  r.stats.sp = 3;
  r.action = kActionDying;
  SetStatus(kWhoCharacter, 0, kStatusKnockedOut, 1, 0);
  SetStatus(kWhoCharacter, 0, 200, 1, 0);
  SetStatus(kWhoCharacter, 0, 207, 1, 0);
  OpenToMenu(6);
  EXPECT_EQ(Facility.panel[2].state, 0) << "no gold at the class change";
  ToChoices();
  EXPECT_EQ(Facility.cursor[1], 0);
  EXPECT_NE(Facility.memberFace.pixels, nullptr) << "face000.bmp";
  Down(1);
  ASSERT_EQ(Facility.cursor[1], 1);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  EXPECT_EQ(Facility.panel[5].state, 7);
  Sounds();
  Press({kDecide});
  EXPECT_EQ(Sounds(), Names{"148"});
  EXPECT_EQ(Facility.page, 0);
  EXPECT_EQ(r.classId, 2) << "row 1: slot 2, the current slot 0 skipped";
  EXPECT_EQ(r.classSlots[2].classLevel, 1) << "a class never used gets level 1";
  EXPECT_EQ(r.classSlots[0].classLevel, 3);
  EXPECT_EQ(GetMaxHP(0), 150);
  // HP and SP are filled to the new class's maximums, so the class has to be set before the member
  // is restored.
  EXPECT_EQ(r.stats.hp, 150);
  EXPECT_EQ(r.stats.sp, GetMaxMP(0));
  EXPECT_EQ(GetMaxMP(0), 20);
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, kStatusKnockedOut), 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, 200), 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, 207), 0);
  EXPECT_EQ(Facility.panel[3].state, 3);
  EXPECT_EQ(Facility.panel[5].state, 0);
}

TEST_F(ClassChangeTest, EachCancelGoesBackAPageAndTheMenusLeaves) {
  OpenToMenu(6);
  ToChoices();
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  // The box opens on yes; right moves to no, which goes back to the list just as cancel does.
  Right();
  Sounds();
  Press({kDecide});  // no
  EXPECT_EQ(Facility.page, 1);
  EXPECT_EQ(Sounds(), Names{"149"});
  EXPECT_EQ(Facility.panel[5].state, 3);
  Press({kDecide});
  Press({kCancel});
  EXPECT_EQ(Facility.page, 1);
  Press({kCancel});
  EXPECT_EQ(Facility.page, 0);
  EXPECT_EQ(Facility.panel[6].state, 0);
  EXPECT_EQ(CharacterTable[0].classId, 0);
  Sounds();
  Frame({kCancel});
  EXPECT_EQ(Sounds(), Names{"149"});
  EXPECT_GT(RunToClose(), 0);
  // Closing the shop also gives up the face picture loaded for the class list.
  EXPECT_EQ(Facility.memberFace.pixels, nullptr);
}

TEST_F(ClassChangeTest, ARowThatOffersNothingChangesNothing) {
  CharacterTable[0].classSlots[1].classNumber = 0;  // an empty slot among the first three
  EXPECT_EQ(CountClassChoices(0), 2);
  EXPECT_EQ(Rows(), (std::vector<int>{2}));
  OpenToMenu(6);
  ToChoices();
  // Row 1 has no slot behind it, though the cursor can stand there. Deciding on it and then on yes
  // returns to the menu with class and levels unchanged.
  Down(1);
  ASSERT_EQ(Facility.cursor[1], 1);
  Press({kDecide});
  Press({kDecide});
  EXPECT_EQ(Facility.page, 0);
  EXPECT_EQ(CharacterTable[0].classId, 0);
  for (int s = 0; s < kClassSlotCount; ++s) EXPECT_EQ(CharacterTable[0].classSlots[s].classLevel, s == 0 ? 3 : 0) << s;
}

TEST_F(ClassChangeTest, TheBackdropCyclesEntries16To31InSixteenFrames) {
  OpenToMenu(6);
  const uint16_t* palette = Facility.extra[1].palette;
  ASSERT_NE(palette, nullptr);
  // A copy, because the pointer above shows the live palette, which changes with each frame.
  const std::vector<uint16_t> start(palette, palette + 256);
  // With equal end entries the turn of the palette could not be seen.
  ASSERT_NE(start[16], start[31]);
  Frame();
  EXPECT_EQ(palette[17], start[16]);
  EXPECT_EQ(palette[16], start[31]);
  // Entries 15 and 32 border the cycled range and must stay as they are.
  EXPECT_EQ(palette[32], start[32]);
  EXPECT_EQ(palette[15], start[15]);
  // With the frame above this makes sixteen, a full turn of the sixteen entries.
  for (int n = 1; n < 16; ++n) Frame();
  EXPECT_EQ(std::vector<uint16_t>(palette, palette + 256), start);
}

// Panel 7 is never laid out at the class change: on the member menu the backdrop's tone follows
// panel 5's counter alone.
TEST_F(ClassChangeTest, OnTheMemberMenuTheBackdropFollowsPanelFiveOnly) {
  OpenToMenu(6);
  ASSERT_EQ(Facility.page, 0);
  std::vector<uint16_t> pixels(640 * 480, 0);
  ImageRecord screen = {640, 480, reinterpret_cast<uint8_t*>(pixels.data()), nullptr};
  // Blanks the buffer, draws only the backdrop and tells whether any pixel was written with a
  // colour other than 0.
  const auto drawn = [&] {
    std::fill(pixels.begin(), pixels.end(), 0);
    DrawClassChangeBackdrop(&screen);
    return std::count(pixels.begin(), pixels.end(), 0) != static_cast<std::ptrdiff_t>(pixels.size());
  };
  Facility.panel[5].openCount = 0;
  // An open panel 7 must not bring the backdrop out while panel 5 is shut.
  Facility.panel[7].openCount = 8;
  EXPECT_FALSE(drawn());
  Facility.panel[5].openCount = 8;
  Facility.panel[7].openCount = 0;
  EXPECT_TRUE(drawn());
}

TEST_F(ClassChangeTest, ThePreviewShowsHigherEqualAndLowerInTheirColours) {
  const struct {
    int now, next, colour;
  } cases[] = {{100, 150, 9}, {40, 40, 0}, {40, 20, 2}};
  for (const auto& c : cases) EXPECT_EQ(ClassStatColour(c.now, c.next), c.colour) << c.now << "->" << c.next;
  // The figures for class id 2 are worked out while the member is still of class id 0, and equal
  // those found after a real change.
  EXPECT_EQ(GetMaxHPForClass(0, 2), 150);
  EXPECT_EQ(GetMaxMPForClass(0, 2), 20);
  EXPECT_EQ(GetStrengthForClass(0, 2), 20);
}

// The list of a member with slots 0 and 1 mastered: three rows, the selected one larger, the
// stars by level, the mastered plate on slot 1; the backdrop and the face beside.
TEST_F(ClassChangeTest, TheChoicesWithStarsAndTheMasteredPlate) {
  if (!test::RealFace()) KT_MISSING_TOOL("the Baekmuk Gulim face (fonts-baekmuk)");
  // Slots 0 and 1 at 9 open slot 3, so the rows are slots 1, 2 and 3, and one down selects slot 2.
  Levels({9, 9, 4, 0, 0, 0});
  OpenToMenu(6);
  ToChoices();
  Down(1);
  // The backdrop's palette turns once a frame, so the number of frames run here is part of the
  // expected picture.
  for (int n = 0; n < 4; ++n) Frame();
  FieldState.frameCounter = 0;
  Facility.repaint = 1;
  Frame();
  EXPECT_TRUE(MatchesTownPicture(Screen(), "class_change_choices"));
}

// Class ids past the plates, a small "cons.bmp" and a backdrop with a short palette: each a
// report, drawn within the pictures.
class ClassChangeBadPicturesTest : public ClassChangeTest {
 protected:
  void Pictures(std::map<std::string, test::Bytes>& p) override {
    // The base set has to come first, as the lines below replace or remove single pictures in it.
    ClassChangeTest::Pictures(p);
    p["cons.bmp"] = test::ConsBmp(90, 40);
    // The palette has 20 entries, so the cycled range of 16 to 31 runs past its end.
    p["shop60c0.bmp"] = test::BackdropBmp(20);
    p.erase("shop60c2.bmp");
  }
};

TEST_F(ClassChangeBadPicturesTest, StrangeClassesAndSmallPicturesDrawWithinThePictures) {
  CharacterTable[0].classSlots[1].classNumber = 200;
  CharacterTable[0].classSlots[2].classNumber = 0xFF;
  // Level 250 lies far above the mastered level of 9, to try the stars and the plate with it.
  Levels({9, 250, 9, 9, 9, 9});
  OpenToMenu(6);
  ToChoices();
  for (int n = 0; n < 6; ++n) Frame({n % 2 ? kDown : kUp});
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  // One frame more than a full turn of the palette, so the short one is taken past every position.
  for (int n = 0; n < 17; ++n) Frame();
  Press({kDecide});
  EXPECT_EQ(Facility.page, 0);
}

}  // namespace
}  // namespace kt
