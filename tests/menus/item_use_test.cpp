/*
 * Drives the item menu through its use command and checks the characters, the bag and the menu
 * state from the decide on a member to the result line. The tests work on globals: CharacterTable,
 * the learn tables, ItemMenuState and the current menu's record. A test puts these in place, plays
 * the input that leads to the member choice, then steps frames until STATE leaves kItemUseRunning.
 * Preparation has to come before the decide, because the decide's own frame already takes the unit
 * and runs the first step. Random draws are scripted beforehand, which fixes the rolled amounts
 * and the result texts.
 */
#include "menus/item_use.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "game/stats.h"
#include "platform/system.h"
#include "tests/menus/item_fixture.h"

namespace kt::test {
namespace {

class ItemUseTest : public ItemMenuFixture {
 public:
  // The item alone in the bag, three units, chosen under the use command and tried on a slot.
  void TryOn(int id, int slot) {
    Bag({id});
    OpenItems();
    Command(kUseCommand);
    Frame();
    UseOn(0, slot);
  }
  std::string Result() {
    char text[256];
    FormatItemResult(text, sizeof text);
    return text;
  }
  // Returns a reference into the global table, so a write through it changes the record the menu
  // code works on.
  CharacterRecord& C(int c) { return CharacterTable[c]; }
};

TEST_F(ItemUseTest, UsesOnRealState) {
  struct Case {
    const char* name;
    int id, slot;
    // Runs between Fresh and TryOn; null leaves the fixture's state as it is.
    std::function<void(ItemUseTest&)> before;
    std::function<void(ItemUseTest&)> check;
    const char* result;
  };
  const Case cases[] = {
      {"an HP item three below the maximum adds three and ends at once", 1, 1,
       [](ItemUseTest& t) { t.C(1).stats.hp = 97; },
       [](ItemUseTest& t) { EXPECT_EQ(t.C(1).stats.hp, 100); }, "보람의　ＨＰ가　회복되었습니다．"},
      {"a party HP item raises each member by up to the amount and passes over the fallen", 2, 0,
       [](ItemUseTest& t) { t.C(0).stats.hp = 50; },
       [](ItemUseTest& t) {
         // The amount is 30 a member: 50 becomes 80, and member 1 goes from 60 to 90.
         EXPECT_EQ(t.C(0).stats.hp, 80);
         EXPECT_EQ(t.C(1).stats.hp, 90);
         EXPECT_EQ(t.C(2).stats.hp, 100);
         EXPECT_EQ(t.C(3).stats.hp, 100);  // the reserve, capped at its maximum
         EXPECT_EQ(t.C(4).stats.hp, 0);    // knocked out
       },
       "파티의　ＨＰ가　회복되었습니다．"},
      {"an SP item", 5, 0, nullptr, [](ItemUseTest& t) { EXPECT_EQ(t.C(0).stats.sp, 40); },
       "아린의　ＳＰ가　회복되었습니다．"},
      {"the poison cure", 7, 1, nullptr,
       [](ItemUseTest&) { EXPECT_EQ(GetStatus(kWhoCharacter, 1, kStatusPoison), 0); }, "보람의　독이　치료되었습니다．"},
      {"the revival", 15, 4, nullptr,
       [](ItemUseTest& t) {
         EXPECT_EQ(t.C(4).stats.hp, 1);
         EXPECT_EQ(t.C(4).action, 0);
         EXPECT_EQ(GetStatus(kWhoCharacter, 4, kStatusKnockedOut), 0);
       },
       "한결의　의식이　돌아왔다．"},
      {"an amount below zero changes nothing", kNegativeHpItem, 1, nullptr,
       [](ItemUseTest& t) { EXPECT_EQ(t.C(1).stats.hp, 60); }, "보람의　ＨＰ가　회복되었습니다．"},
      {"a stat item counts up and raises the base by the rolled amount", kStatItem, 1,
       [](ItemUseTest&) { platform::ScriptRandomMod({2}); },
       [](ItemUseTest& t) { EXPECT_EQ(t.C(1).stats.strength, 53); }, "보람의　힘이　３상승했습니다．"},
      {"a stat raise stops at 999 and says what it gained", kStatItem, 0,
       [](ItemUseTest& t) {
         // The draw of 4 rolls 5, but one point fits below 999, and the result line names that 1
         // and not the 5.
         t.C(0).stats.strength = 998;
         platform::ScriptRandomMod({4});
       },
       [](ItemUseTest& t) { EXPECT_EQ(t.C(0).stats.strength, 999); }, "아린의　힘이　１상승했습니다．"},
      {"a spell book teaches and rouses its reader once", kSpellBook, 0,
       [](ItemUseTest&) { MagicLearnTable[0][2].flags = kLearnable; },
       [](ItemUseTest& t) {
         EXPECT_NE(MagicLearnTable[0][2].flags & kLearned, 0);
         // The tension is read five frames after the learned flag; these frames stay within the 33
         // for which the result remains open.
         for (int f = 0; f < 5; ++f) t.Frame();
         EXPECT_EQ(t.C(0).stats.tension, 4);
       },
       "아린은　『화염의서』를　익혔습니다．"},
      {"a technique book", kTechBook, 2, [](ItemUseTest&) { TechLearnTable[2][62].flags = kLearnable; },
       [](ItemUseTest&) { EXPECT_NE(TechLearnTable[2][62].flags & kLearned, 0); },
       "지훈은　『치유비전』을　익혔습니다．"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test body and edit global tables in place, so the state is rebuilt
    // before a case prepares its own.
    Fresh();
    if (c.before) c.before(*this);
    TryOn(c.id, c.slot);
    ASSERT_EQ(Menu().STATE, static_cast<uint32_t>(kItemUseRunning));
    EXPECT_EQ(CountItem(0, c.id), 2);  // one unit taken at the decide
    ASSERT_NE(RunToResult(), -1);
    Frame();
    c.check(*this);
    EXPECT_EQ(Result(), c.result);
  }
}

// Repeats the steps of TryOn by hand, because the listening and the capture have to bracket the
// deciding press alone. A refusal shows as one sound, an unchanged STATE, an unchanged count and,
// for some broken item data, a line on stderr.
TEST_F(ItemUseTest, RefusalsPlayTheSoundTakeNothingAndKeepTheChoiceOpen) {
  struct Case {
    const char* name;
    int id, slot;
    std::function<void(ItemUseTest&)> before;
    // Null skips the look at stderr; it does not demand that the output is empty.
    const char* report = nullptr;  // in the debug output of the refusal
  };
  const Case cases[] = {
      {"a spell already known", kSpellBook, 0, [](ItemUseTest&) { MagicLearnTable[0][2].flags = kLearnable | kLearned; }},
      {"a spell not available to the member", kSpellBook, 0, nullptr},
      {"a book of spell 0", kBookNoSpell, 0, [](ItemUseTest&) { MagicLearnTable[0][0].flags = kLearnable; },
       "names no spell"},
      {"a book of spell 200", kBookSpell200, 0, nullptr, "names no spell"},
      {"a book of technique 200", kBookTech200, 0, nullptr, "names no technique"},
      {"a stat item the mask leaves out", kStatItemNotFor1, 1, nullptr},
      {"a stat item that names no stat", kStatItem, 0,
       [](ItemUseTest&) {
         // Byte offsets into the item's record, hence the cast; two bytes are zeroed at each,
         // which leaves the item no stat to raise.
         for (size_t at : {0x2E, 0x32, 0x3A, 0x3C, 0x3E})
           std::memset(reinterpret_cast<uint8_t*>(&ItemTable[kStatItem]) + at, 0, 2);
       },
       "raises no stat"},
      {"an HP item on a full member", 1, 0, nullptr},
      {"an HP item on a member above the maximum", 1, 0, [](ItemUseTest& t) { t.C(0).stats.hp = 120; }},
      {"an SP item on a member whose maximum is 0", 5, 0,
       [](ItemUseTest& t) { t.C(0).stats.maxSp = t.C(0).stats.sp = 0; }},
      {"the cure-all on a member without a status", 16, 0, nullptr},
      {"a cure on a fallen member", 7, 4, [](ItemUseTest&) { SetStatus(kWhoCharacter, 4, kStatusPoison, 1, 0); }},
      {"an empty roster slot", 1, 6, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    if (c.before) c.before(*this);
    Bag({c.id});
    OpenItems();
    Command(kUseCommand);
    Frame();
    Press(InputButton(1));
    Frame();
    ASSERT_EQ(Menu().STATE, static_cast<uint32_t>(kItemChooseMember));
    while (Menu().PRM1 != c.slot) Press(kInputRight);
    // Listening starts after the cursor has reached the slot, so the count of one comes from the
    // refused decide and not from the moves before it.
    Listen("149");
    testing::internal::CaptureStderr();
    Press(InputButton(1));
    const std::string reports = testing::internal::GetCapturedStderr();
    if (c.report) { EXPECT_NE(reports.find(c.report), std::string::npos) << reports; }
    EXPECT_EQ(Heard(), 1u);
    EXPECT_EQ(Menu().STATE, static_cast<uint32_t>(kItemChooseMember));
    EXPECT_EQ(CountItem(0, c.id), 3);
  }
}

TEST_F(ItemUseTest, ADecideDuringARecoverySpeedsItFromFiveToTwentyPointsAFrame) {
  C(1).stats.hp = 10;
  TryOn(3, 1);  // the decide's frame runs the first step
  EXPECT_EQ(C(1).stats.hp, 15);
  Frame();
  EXPECT_EQ(C(1).stats.hp, 20);
  // The second decide already counts in its own frame: 20 + 20 = 40, where the slow step would
  // give 25.
  Press(InputButton(1));
  EXPECT_EQ(C(1).stats.hp, 40);
  Frame();
  EXPECT_EQ(C(1).stats.hp, 60);
  ASSERT_NE(RunToResult(), -1);
  EXPECT_EQ(C(1).stats.hp, 100);
}

TEST_F(ItemUseTest, AStatItemCountsUpEveryFourFramesThenRaisesTheBase) {
  platform::ScriptRandomMod({2});
  std::vector<int> rolls;
  // The log receives the divisors asked for. It points at a local vector, so it is detached again
  // right after the decide.
  platform::SetRandomModLog(&rolls);
  TryOn(kStatItem, 1);
  platform::SetRandomModLog(nullptr);
  EXPECT_EQ(rolls, std::vector<int>{5});  // rand() % maximum
  // The amount is the remainder plus one, 2 + 1 = 3, so a maximum of 5 gives 1 to 5.
  EXPECT_EQ(ItemMenuState.rolledAmount, 3);
  std::vector<int> strength;
  for (int f = 0; f < 30 && Menu().STATE == static_cast<uint32_t>(kItemUseRunning); ++f) {
    Frame();
    // Sampled after the frame, so the last entry belongs to the frame that ended the run.
    strength.push_back(C(1).stats.strength);
  }
  // The base rises when amount + 2 < frames / 4: on the 24th frame of the count, the decide's
  // frame being the first.
  EXPECT_EQ(strength.size(), 23u);
  // Index 22 is the 24th frame, where 24 / 4 = 6 exceeds 3 + 2 = 5. Index 21 is the 23rd, where 23
  // / 4 gives 5 and the base is still 50.
  EXPECT_EQ(strength.back(), 53);
  EXPECT_EQ(strength[21], 50);
}

// The result line tells what the strength gained: the whole roll below the cap, up to the cap past it.
TEST_F(ItemUseTest, AStatItemsResultLineTellsWhatTheStatGainedUpToTheCap) {
  // The draws 32766 and 32767 roll 32767 and 32768: the largest value a signed 16-bit number
  // holds, and the first it does not. From 50 both reach the cap, a gain of 999 - 50 = 949.
  struct Case {
    int draw;
    int strength;
    const char* result;
  };
  for (const Case& c : {Case{2, 53, "보람의　힘이　３상승했습니다．"}, Case{32766, 999, "보람의　힘이　９４９상승했습니다．"},
                        Case{32767, 999, "보람의　힘이　９４９상승했습니다．"}}) {
    SCOPED_TRACE(c.draw);
    Fresh();
    // The field stores 40000 as -25536. The draws lie below 40,000, so the remainder is the draw
    // itself.
    ItemTable[kStatItem].attack2 = static_cast<int16_t>(40000);  // read unsigned: a maximum of 40,000
    platform::ScriptRandomMod({c.draw});
    TryOn(kStatItem, 1);
    EXPECT_EQ(ItemMenuState.rolledAmount, c.draw + 1);
    // The count-up runs to the cap: about 4,000 updates, run without drawing.
    for (int f = 0; f < 5000 && Menu().STATE == static_cast<uint32_t>(kItemUseRunning); ++f) UpdateMenus();
    // Tells a count that finished from a loop that ran into its bound of 5,000.
    ASSERT_EQ(Menu().STATE, static_cast<uint32_t>(kItemResult));
    Frame();
    EXPECT_EQ(C(1).stats.strength, c.strength);
    EXPECT_EQ(Result(), c.result);
  }
}

TEST_F(ItemUseTest, TheResultClosesByItselfAfterThirtyThreeFramesAndCancelLeavesTheChoice) {
  C(1).stats.hp = 97;
  TryOn(1, 1);
  ASSERT_NE(RunToResult(), -1);
  int frames = 0;
  // The bound of 60 ends the loop if the result never closes; the frame that leaves kItemResult is
  // counted too.
  while (Menu().STATE == static_cast<uint32_t>(kItemResult) && frames < 60) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 33);
  EXPECT_EQ(Menu().STATE, static_cast<uint32_t>(kItemList));
  EXPECT_EQ(ItemMenuState.portraits, 0);
  // The choice cancelled: back to the list on the same cell.
  Press(InputButton(1));
  Frame();
  ASSERT_EQ(Menu().STATE, static_cast<uint32_t>(kItemChooseMember));
  EXPECT_EQ(ItemMenuState.portraits, 1);
  Press(InputButton(2));
  EXPECT_EQ(Menu().STATE, static_cast<uint32_t>(kItemList));
  EXPECT_EQ(ItemMenuState.portraits, 0);
  // Three units less the one used; the cancelled choice took none.
  EXPECT_EQ(CountItem(0, 1), 2);
}

TEST_F(ItemUseTest, TheMemberChoiceWrapsAndFollowsThePointer) {
  Bag({1});
  OpenItems();
  Command(kUseCommand);
  Frame();
  Press(InputButton(1));
  Frame();
  Press(kInputLeft);
  EXPECT_EQ(Menu().PRM1, 7);
  Press(kInputRight);
  EXPECT_EQ(Menu().PRM1, 0);
  // The cells start at x 88 and are 64 wide, so 88 + 192 + 10 = 290 lies ten pixels inside slot 3.
  Mouse(88 + 64 * 3 + 10, 400);
  Frame();
  EXPECT_EQ(Menu().PRM1, 3);
  MouseAway();
}

TEST_F(ItemUseTest, TheStoredPicturesOfTheChoiceTheCountAndTheResult) {
  C(1).stats.hp = 40;
  Bag({1, kStatItem});
  PaintChecks(BackBuffer);
  // State 1 asks for a capture, and the draw that follows freezes the checks as the backdrop of
  // the pictures.
  MenuCapture.state = 1;
  DrawMenuCapture(BackBuffer);
  OpenItems();
  Command(kUseCommand);
  Frame();
  Press(InputButton(1));
  Frame();
  Press(kInputRight);
  EXPECT_TRUE(MatchesMenuPicture(SurfaceArea(BackBuffer, 0, 0, 640, 480), "item_member_choice"));
  Press(InputButton(1));
  ASSERT_NE(RunToResult(), -1);
  Frame();
  EXPECT_TRUE(MatchesMenuPicture(SurfaceArea(BackBuffer, 0, 0, 640, 480), "item_result"));
  while (Menu().STATE != static_cast<uint32_t>(kItemList)) Frame();
  Frame();
  Press(kInputRight);
  platform::ScriptRandomMod({4});
  Press(InputButton(1));
  Frame();
  Press(kInputRight);
  Press(InputButton(1));
  // A roll of 5 needs frames / 4 above 7, thus 32 frames; eleven, the decide's included, stop in
  // the middle of the count.
  for (int f = 0; f < 10; ++f) Frame();
  EXPECT_TRUE(MatchesMenuPicture(SurfaceArea(BackBuffer, 0, 0, 640, 480), "item_stat_count"));
}

}  // namespace
}  // namespace kt::test
