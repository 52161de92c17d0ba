/*
 * Drives the status, equipment, spell and technique pages that stand above the party menu, and the
 * tab strip they share, checking page and member changes, frame counts, drawn pixels and freed
 * buffers. TabIndex is 0 to 3 for the pages and 4 for the close tab; TabSetState is 2 while the
 * set closes and 0 once it is gone. Page changes take several frames, so tests wait with
 * FramesUntil before they go on, and a result of -1 means that the awaited state did not come.
 * Some tests skip the frames and call the drawing or listing functions directly.
 */
#include "menus/tab_set.h"

#include <gtest/gtest.h>

#include "tests/menus/page_fixture.h"

namespace kt::test {
namespace {

class TabSetTest : public PageFixture {};

TEST_F(TabSetTest, RightOnTheTechniqueTabGivesStatusAndLeftOnStatusGivesTechniques) {
  OpenStatusPage();
  EXPECT_EQ(TabIndex, 0);
  // Left from tab 0 goes to tab 3 and not to 4, because the arrows pass over the close tab.
  Press(kInputLeft);
  EXPECT_EQ(TabIndex, 3);
  EXPECT_EQ(MenuStack.current, kTechPageMenu);
  ASSERT_NE(FramesUntil([] { return Idle() && MenuWindow[kTechPageMenu].shown == 1; }), -1);
  Press(kInputRight);
  EXPECT_EQ(TabIndex, 0);
  EXPECT_EQ(MenuStack.current, kStatusMenu);
  ASSERT_NE(FramesUntil([this] { return Idle() && Status().shown == 1; }), -1);
  // Exactly one page stands above the party menu.
  EXPECT_EQ(MenuStack.stack[MenuStack.depth], kPartyMenu);
  EXPECT_EQ(MenuWindow[kTechPageMenu].open, 0u);
}

TEST_F(TabSetTest, TheMemberKeysSkipEmptyRosterSlotsBothWays) {
  // The member of slot 4 moves to slot 5, which leaves only slots 0 and 5 in use. The cases run on
  // from each other, so their order matters: button 8 goes from 0 to 5 and wraps back to 0, then
  // button 7 does the same the other way round.
  Roster[1] = Roster[2] = Roster[3] = {};
  Roster[5] = Roster[4];
  Roster[4] = {};
  OpenStatusPage();
  struct Case {
    int button, from, to;
  };
  for (const Case& c : {Case{8, 0, 5}, Case{8, 5, 0}, Case{7, 0, 5}, Case{7, 5, 0}}) {
    SCOPED_TRACE(c.button * 10 + c.from);
    ASSERT_EQ(TabMemberSlot(), c.from);
    Press(InputButton(c.button));
    EXPECT_EQ(TabMemberSlot(), c.to);
    EXPECT_EQ(Party().PRM3 + 2 * Party().PRM4, c.to);  // the party menu's cursor follows
    ASSERT_NE(FramesUntil([this] { return Status().STATE == 0; }), -1);
  }
}

TEST_F(TabSetTest, AfterAMemberChangeTheWindowsStandEmptyAndFillElevenFramesLater) {
  OpenStatusPage();
  // The values window's label cell (56, 206) shows in the frozen picture while filled.
  const uint16_t label = IndexColour(20);
  EXPECT_EQ(Frozen(60, 210), label);
  Press(InputButton(8));
  EXPECT_EQ(Status().STATE, 2u);
  EXPECT_NE(Frozen(60, 210), label);
  // STATE 2 is the wait with empty windows. The label must return in the very frame that ends this
  // state, so it is checked as missing in each frame before. The limit of 20 keeps the loop from
  // running for ever if the state never ends.
  int frames = 0;
  while (Status().STATE != 0 && frames < 20) {
    Frame();
    ++frames;
    if (Status().STATE != 0) {
      EXPECT_NE(Frozen(60, 210), label) << frames;
    }
  }
  EXPECT_EQ(frames, 11);
  EXPECT_EQ(Frozen(60, 210), label);
}

TEST_F(TabSetTest, EmptySlotsShowTheirWordsAndNoMarks) {
  CharacterRecord& r = CharacterTable[0];
  // A weapon slot is empty at -1, while a talisman slot is empty at 0 and is treated the same for
  // numbers without an entry, such as -1 and 999. The two kinds of slot have different words.
  r.equipment[kWeaponSlot] = -1;
  r.equipment[kTalismanSlot] = 0;
  char name[40];
  FormatEquipmentName(kWeaponSlot, r, name, sizeof name);
  EXPECT_STREQ(name, "맨　손");
  for (int talisman : {0, -1, 999}) {
    r.equipment[kTalismanSlot] = static_cast<int16_t>(talisman);
    FormatEquipmentName(kTalismanSlot, r, name, sizeof name);
    EXPECT_STREQ(name, "미착용") << talisman;
  }
  r.equipment[kTalismanSlot] = 3;
  FormatEquipmentName(kTalismanSlot, r, name, sizeof name);
  EXPECT_STREQ(name, "주문C");
  r.equipment[kTalismanSlot] = 0;
  OpenStatusPage();
  const uint16_t key = MenuKeyColour();
  EXPECT_EQ(TextPixel(250, 134), key);  // no weapon mark
  EXPECT_EQ(TextPixel(434, 158), key);  // no talisman mark
  r.equipment[kWeaponSlot] = kWeapon;
  r.equipment[kTalismanSlot] = 1;
  DrawStatusPage(0);
  EXPECT_EQ(TextPixel(250, 134), IndexColour(ItemMarkIndex(7)));
  EXPECT_EQ(TextPixel(434, 158), IndexColour(ItemMarkIndex(3)));
}

TEST_F(TabSetTest, TheCloseTabAndTheCancelCloseTheSetAndThePartyMenuOpensAgain) {
  for (int way : {0, 1}) {
    SCOPED_TRACE(way);
    Fresh();
    OpenStatusPage();
    if (way == 0) {
      // Tabs start at x 312 and are 56 wide, so tab 4 starts at 536 and this click lands at 546.
      Mouse(312 + 56 * 4 + 10, 30, true);  // the close tab
      Frame();
      EXPECT_EQ(TabIndex, 4);
    } else {
      Press(InputButton(2));
      EXPECT_EQ(TabIndex, 0);
    }
    // State 2 is set in the frame of the click or press itself, with the party menu already
    // current. The shared buffers are only checked after the closing has run.
    EXPECT_EQ(TabSetState, 2);
    EXPECT_EQ(MenuStack.current, kPartyMenu);
    MouseAway();
    ASSERT_NE(FramesUntil([this] { return Party().shown == 1 && Idle(); }), -1);
    EXPECT_EQ(TabSetState, 0);
    EXPECT_EQ(fg_buf[2], nullptr);
    EXPECT_EQ(TabSnapshotText, nullptr);
    EXPECT_EQ(MouseRegionState.page, kPartyMenuPage);
  }
}

// An arrow and the cancel in one frame (a diagonal held with the cancel key): one of them is
// taken, and the party menu stands again after the cancel with no page left open or closing.
TEST_F(TabSetTest, AnArrowAndTheCancelInOneFrameLeaveThePartyMenuStandingAfterTheCancel) {
  for (int arrow : {kInputLeft, kInputRight}) {
    SCOPED_TRACE(arrow);
    Fresh();
    OpenStatusPage();
    InputRecord both = {};
    both.field[arrow] = 1;
    both.field[InputButton(2)] = 1;
    Frame(both, both);
    ASSERT_NE(FramesUntil(Idle), -1);
    // Which of the two inputs wins is left open. If the arrow did, another page is current now and
    // needs a cancel of its own; if the cancel did, the party menu is already back.
    if (MenuStack.current != kPartyMenu) {
      Press(InputButton(2));
      ASSERT_NE(FramesUntil(Idle), -1);
    }
    EXPECT_EQ(MenuStack.current, kPartyMenu);
    EXPECT_EQ(Party().shown, 1u);
    for (int page : {kStatusMenu, kEquipPageMenu, kSpellPageMenu, kTechPageMenu}) {
      EXPECT_EQ(MenuWindow[page].open, 0u) << page;
      EXPECT_EQ(MenuWindow[page].shown, 0u) << page;
    }
  }
}

TEST_F(TabSetTest, TheStripDropsTo24FromThePartyMenuAndRisesAwayTo24Above) {
  OpenParty();
  Press(InputButton(1));
  int highest = -100;
  int frames = FramesUntil([&] {
    highest = std::max(highest, MenuStack.tabStripOffset);
    return Status().shown == 1 && Idle();
  });
  ASSERT_NE(frames, -1);
  EXPECT_EQ(MenuStack.tabStripOffset, 24);
  // The party menu's 20 closing frames from the press's own, then the page's 14 from the last of
  // them.
  EXPECT_EQ(frames, 19 + 13);
  Press(InputButton(2));
  for (int k = 0; k < 13 && TabSetState != 0; ++k) Frame();
  EXPECT_EQ(MenuStack.tabStripOffset, -24);
}

TEST_F(TabSetTest, TabClicksAndTheMemberArrowsWorkByThePointer) {
  OpenStatusPage();
  Mouse(312 + 56 * 2 + 10, 30, true);  // the spell tab
  Frame();
  EXPECT_EQ(MenuStack.current, kSpellPageMenu);
  EXPECT_EQ(TabIndex, 2);
  MouseAway();
  ASSERT_NE(FramesUntil([] { return Idle() && MenuWindow[kSpellPageMenu].shown == 1; }), -1);
  Mouse(590, 40, true);  // the next member
  Frame();
  EXPECT_EQ(TabMemberSlot(), 1);
  MouseAway();
  ASSERT_NE(FramesUntil([this] { return Status().STATE == 0; }), -1);
  Mouse(40, 40, true);  // the previous member
  Frame();
  EXPECT_EQ(TabMemberSlot(), 0);
  MouseAway();
  // In KeyMode 1 the pointer opens nothing; the pad's buttons 7 and 8 change the member.
  SettingsBlock.KeyMode = 1;
  ASSERT_NE(FramesUntil([this] { return Status().STATE == 0; }), -1);
  Mouse(312 + 10, 30, true);
  Frame();
  EXPECT_EQ(MenuStack.current, kSpellPageMenu);
  Press(InputButton(8));
  EXPECT_EQ(TabMemberSlot(), 1);
  SettingsBlock.KeyMode = 3;
}

TEST_F(TabSetTest, ClosingEveryMenuAtOnceFreesThePagesAndTheSetOpensAgainFromTheStart) {
  OpenStatusPage();
  ToPage(kEquipPageMenu);
  ASSERT_NE(EquipWindowText(0), nullptr);
  // No frame is run after this call, so the buffers must be freed inside it and not at the end of
  // a closing animation. The second round closes from the spell page, whose text buffer is a
  // different one.
  CloseAllMenus();
  EXPECT_EQ(TabSetState, 0);
  EXPECT_EQ(fg_buf[2], nullptr);
  EXPECT_EQ(TabSnapshotText, nullptr);
  EXPECT_EQ(EquipWindowText(0), nullptr);
  OpenStatusPage();
  EXPECT_EQ(MenuStack.tabStripOffset, 24);
  ToPage(kSpellPageMenu);
  CloseAllMenus();
  EXPECT_EQ(ListPageText(kSpellPageMenu), nullptr);
}

// ------------------------------------------------------------------ the status page

TEST(StatusPageValues, TensionMarksAndElementBarLengths) {
  struct Case {
    int tension, mark;
  };
  // The values stand on both sides of each limit: the mark changes between 20 and 21, 60 and 61,
  // 139 and 140, and 179 and 180.
  for (const Case& c : {Case{0, 0}, Case{20, 0}, Case{21, 1}, Case{60, 1}, Case{61, 2}, Case{139, 2}, Case{140, 3},
                        Case{179, 3}, Case{180, 4}, Case{200, 4}})
    EXPECT_EQ(TensionMark(c.tension), c.mark) << c.tension;
  // 144 pixels stand for 30000, so 15000 gives 15000 * 144 / 30000 = 72. A negative value gives an
  // empty bar and not a negative length.
  EXPECT_EQ(ElementBarLength(15000), 72);
  EXPECT_EQ(ElementBarLength(30000), 144);
  EXPECT_EQ(ElementBarLength(-30000), 0);
}

TEST_F(TabSetTest, ClassSlotsShowStarsByLevelAndLevelZeroWithoutExperienceIsBlank) {
  ClassSlot* slots = CharacterTable[0].classSlots;
  slots[0] = {1, 0, 0};
  slots[1] = {2, 9, 500};
  slots[2] = {3, 1, 0};
  CharacterTable[0].stats.tension = 139;
  OpenStatusPage();
  const uint16_t key = MenuKeyColour(), filled = IndexColour(kFilledStar), empty = IndexColour(kEmptyStar);
  // Looks 8 pixels inside a star. Rows are 22 apart from y 321, so star(1, 160) reads (168, 351).
  auto star = [](int row, int x) { return TextPixel(x + 8, 321 + 22 * row + 8); };
  // Slot 0 blank: no plate, no star, no title.
  EXPECT_EQ(TextPixel(80, 325), key);
  EXPECT_EQ(star(0, 180), key);
  EXPECT_EQ(TextPixel(470, 325), key);
  int filledCount = 0, emptyCount = 0;
  // Nine star positions, from x 160 to 320. Level 9 fills the eight from 180 on, and level 1 shows
  // eight empty stars.
  for (int j = 0; j < 9; ++j) {
    filledCount += star(1, 160 + 20 * j) == filled;
    emptyCount += star(2, 160 + 20 * j) == empty;
  }
  EXPECT_EQ(filledCount, 8);
  EXPECT_EQ(emptyCount, 8);
  EXPECT_EQ(star(1, 160), key);  // level 9: filled stars from x 180
  EXPECT_EQ(TextPixel(470, 321 + 22 + 4), IndexColour(LevelTitleIndex(9)));
  EXPECT_EQ(TextPixel(78, 321 + 22 + 4), IndexColour(ClassPlateIndex(1, 2)));
  EXPECT_EQ(TextPixel(380, 220), IndexColour(kTensionMark0 + 2));
}

TEST_F(TabSetTest, FromThePartyMenuTheCharacterWindowSlidesByATabOnlyTheLowerWindows) {
  OpenParty();
  Press(InputButton(1));
  ASSERT_NE(FramesUntil([this] { return MenuStack.closing == -1; }), -1);
  // PRM5 tells how the page was reached: 1 from the party menu, when the character window slides
  // in too, and 0 by a tab, when only the lower windows move.
  EXPECT_EQ(Status().PRM5, 1);
  ASSERT_NE(FramesUntil([this] { return Status().shown == 1; }), -1);
  Press(kInputRight);
  ASSERT_NE(FramesUntil([] { return Idle() && MenuWindow[kEquipPageMenu].shown == 1; }), -1);
  Press(kInputLeft);
  EXPECT_EQ(Status().PRM5, 0);
  // The equipment page's 14 closing frames from the press's own, then the status page's 14 from
  // the last of them.
  EXPECT_EQ(FramesUntil([this] { return Status().shown == 1; }), 13 + 13);
  // The status page's close takes 13 frames.
  Press(kInputRight);
  EXPECT_EQ(FramesUntil([] { return MenuStack.closing != kStatusMenu; }), 12);
}

// ------------------------------------------------------------------ the spell and technique pages

TEST_F(TabSetTest, ThePagesListLearnedEntriesInTableOrderWithinTheirRanges) {
  // Set out of order to show that the list follows the table, 1 before 3. Entry 40 is learned as
  // well but lies outside the spell page's range; of techniques 113 and 114 only one is inside the
  // other page's range.
  MagicLearnTable[0][3].flags = kLearned;
  MagicLearnTable[0][1].flags = kLearned;
  MagicLearnTable[0][40].flags = kLearned;
  int out[128];
  ASSERT_EQ(ListPageEntries(kSpellPageMenu, 0, out, 128), 2);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 3);
  EXPECT_EQ(ListPageEntries(kSpellPageMenu, 1, out, 128), 0);
  TechLearnTable[0][113].flags = kLearned;
  TechLearnTable[0][114].flags = kLearned;
  EXPECT_EQ(ListPageEntries(kTechPageMenu, 0, out, 128), 1);
  TechCount = 100;  // a short table
  EXPECT_EQ(ListPageEntries(kTechPageMenu, 0, out, 128), 0);
  EXPECT_EQ(ListPageEntries(kSpellPageMenu, 9, out, 128), 0);
}

TEST_F(TabSetTest, AMemberWithoutSpellsHasAnEmptyFramedWindowAndTheSpellPageGivesWayToTheTechniques) {
  OpenStatusPage();
  ToPage(kSpellPageMenu);
  const uint16_t* text = ListPageText(kSpellPageMenu);
  ASSERT_NE(text, nullptr);
  // Only the frame's tiles: the inside holds no name.
  int inside = 0;
  for (int y = 8; y < 252; ++y)
    for (int x = 8; x < 552; ++x) inside += text[y * kListPageW + x] != MenuKeyColour();
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(text[0], IndexColour(kTileTopLeft));
  Press(kInputRight);
  // PRM5 of the two pages, frame by frame, moving in steps of 48. The fall goes on from 284 to 236
  // and down to 44; one more step would pass 0, and by then the page no longer counts as closing,
  // so that frame is not recorded. The rise is recorded only once nothing is closing, which keeps
  // the two movements apart.
  std::vector<int> falling, rising;
  for (int k = 0; k < 16 && !(Idle() && MenuWindow[kTechPageMenu].shown); ++k) {
    Frame();
    if (MenuStack.closing == kSpellPageMenu) falling.push_back(MenuWindow[kSpellPageMenu].PRM5);
    if (MenuStack.opening == kTechPageMenu && MenuStack.closing == -1) rising.push_back(MenuWindow[kTechPageMenu].PRM5);
  }
  // The press's own frame moved the spell page from 332 to 284.
  EXPECT_EQ(falling, (std::vector<int>{236, 188, 140, 92, 44}));
  EXPECT_EQ(rising, (std::vector<int>{48, 96, 144, 192, 240, 288}));
  EXPECT_EQ(ListPageText(kSpellPageMenu), nullptr);
}

// ------------------------------------------------------------------ bad data

TEST_F(TabSetTest, AnEmptyMaximumDrawsAnEmptyBarAndAFillNeverExceedsItsBar) {
  OpenStatusPage();
  StatBlock& st = CharacterTable[0].stats;
  auto gauges = [&](int hp, int maxHp, int sp, int maxSp) {
    st.hp = static_cast<int16_t>(hp);
    st.maxHp = static_cast<int16_t>(maxHp);
    st.sp = static_cast<int16_t>(sp);
    st.maxSp = static_cast<int16_t>(maxSp);
    DrawStatusPage(0);
    std::vector<uint16_t> area;
    for (int y = 88; y < 120; ++y)
      for (int x = 256; x < 396; ++x) area.push_back(TextPixel(x, y));
    return area;
  };
  EXPECT_EQ(gauges(500, 0, 30, 0), gauges(0, 0, 0, 0));
  EXPECT_EQ(gauges(500, 100, 90, 40), gauges(100, 100, 40, 40));
  // Without this check the two equalities above would also hold if the rectangle showed no bar at
  // all.
  EXPECT_NE(gauges(50, 100, 20, 40), gauges(100, 100, 40, 40));
}

TEST_F(TabSetTest, BadRecordsAndPicturesDrawEveryPageWithoutACrash) {
  // The values lie outside their tables or ranges on purpose: class 255, items 32767 and -5,
  // talisman 999, maxima of 0. No picture is compared; the test passes when the pages have been
  // gone through and the party menu stands again.
  CharacterRecord& r = CharacterTable[0];
  r.classId = 255;
  r.classSlots[0] = {255, 200, 65535};
  r.classSlots[1] = {0, 3, 10};
  r.equipment[kWeaponSlot] = 32767;
  r.equipment[kArmourSlot] = -5;
  r.equipment[kAccessorySlot] = 32767;
  r.equipment[kTalismanSlot] = 999;
  r.stats.maxHp = 0;
  r.stats.maxSp = 0;
  r.stats.hp = 500;
  r.stats.sp = -20;
  for (int e = 0; e < 6; ++e) r.elements[e] = 30000;
  CharacterTable[1].elements[0] = -30000;
  Roster[2].character = 9;
  CharInitTable[0] = {};
  // No faces, a cons.bmp 16 pixels high.
  PackWriter pack;
  AddPagePictures(pack, PageConsBmp(16), false);
  folder.Write("grpdata.pac", pack.Build());
  LoadPackImage("grpdata.pac", "cons.bmp", &ConsPicture);
  TechCount = 3;
  TechLearnTable[0][50].flags = kLearned;
  OpenStatusPage();
  for (int page : {kEquipPageMenu, kSpellPageMenu, kTechPageMenu, kStatusMenu}) ToPage(page);
  // Moves on from slot 0 so that the other bad records are met too: character 1 with an element of
  // -30000 and slot 2 holding character 9.
  for (int k = 0; k < 3; ++k) {
    Press(InputButton(8));
    ASSERT_NE(FramesUntil([this] { return Status().STATE == 0; }), -1);
  }
  ToPage(kEquipPageMenu);
  Press(InputButton(1));
  for (int k = 0; k < 5; ++k) Press(kInputDown);
  Press(InputButton(2));
  Press(InputButton(2));
  ASSERT_NE(FramesUntil([this] { return Party().shown == 1 && Idle(); }), -1);
}

}  // namespace
}  // namespace kt::test
