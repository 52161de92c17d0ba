/*
 * Drives the spell and technique menus of member 0 frame by frame, and checks the menu stack, the
 * screen tint, the sounds and the cast or technique that a choice starts. The set-up fills the
 * tables and puts the two rings up; a test then teaches some entries, opens the menu and runs
 * frames until the list takes input. Teaching comes before the opening, because a menu with
 * nothing to list refuses to open. The menu, magic and technique records are globals shared
 * between the tests, so the set-up rewrites what the tests rely on.
 */
#include "menus/cast_menus.h"

#include <gtest/gtest.h>

#include <functional>

#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "maps/dungeon_renderer.h"
#include "menus/command_ring.h"
#include "techniques/party_tech.h"
#include "tests/menus/item_fixture.h"

namespace kt::test {
namespace {

// The action ring current over the command ring, as the tactical mode leaves them for a member.
class CastMenuTest : public ItemMenuFixture {
 public:
  void SetUp() override {
    ItemMenuFixture::SetUp();
    SetGameMode(7);
    ActingMember = 0;
    ResetMagicCast();
    for (MagicRecord& s : MagicTable) s = {};
    for (int i = 0; i < 38; ++i) {
      static const char* const kDigits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
      // Tens and units pick their digits separately, so spell 7 is numbered ０７ and spell 37 is ３７.
      std::snprintf(MagicTable[i].name, sizeof MagicTable[i].name, "주문%s%s", kDigits[i / 10], kDigits[i % 10]);
      MagicTable[i].spCost = 5;
      MagicTable[i].spellClass = 1;
      MagicTable[i].targetType = 1;
      std::snprintf(MagicTable[i].description, sizeof MagicTable[i].description, "%s",
                    "적　한　명에게　불꽃을　던진다．　불에　약한　적에게는　효과가　크다．");
    }
    MagicCount = 38;
    // With 30 SP against a cost of 5 the member can pay for each spell as filled in above; a test
    // that wants a refusal changes a cost, the SP, a status or the battle kind.
    CharacterTable[0].stats.sp = 30;
    RingsUp();
  }
  void TearDown() override {
    ResetMagicCast();
    for (MagicRecord& s : MagicTable) s = {};
    MagicCount = 0;
    SetEventBattle(0);
    ItemMenuFixture::TearDown();
  }
  // The command ring lies at stack[0] under the current action ring, and depth 0 goes with that
  // single stacked menu. Opening a cast menu hides the rings, so a test that opens one a second
  // time after closing everything calls this again.
  static void RingsUp() {
    MenuStack = kMenuStackStart;
    MenuStack.current = kActionRingMenu;
    MenuStack.depth = 0;
    MenuStack.stack[0] = kCommandRingMenu;
    for (int m : {kCommandRingMenu, kActionRingMenu}) MenuWindow[m].open = MenuWindow[m].shown = 1;
    // A recognisable value: the cancel test expects the ring to come back with the same 32.
    MenuWindow[kActionRingMenu].PRM1 = 32;
  }
  // Marks the spells for member 0, the acting member. The order of the arguments does not matter,
  // since the menu lists spells by number.
  static void Learn(std::initializer_list<int> spells) {
    for (int s : spells) MagicLearnTable[0][s].flags = kLearnable | kLearned;
  }
  MenuWindowRecord& Spells() { return MenuWindow[kSpellCastMenu]; }
  // The spell menu opened, shown and drawn once.
  void OpenSpells() {
    OpenMenu(kSpellCastMenu);
    ASSERT_EQ(MenuStack.current, kSpellCastMenu);
    // Opening takes nine frames and the first draw one more, so 12 is enough; the limit ends the
    // loop if the state is not reached. A failed ASSERT here leaves only this helper, and the
    // calling test goes on.
    for (int f = 0; f < 12 && Spells().STATE != static_cast<uint32_t>(kCastMenuChoosing); ++f) Frame();
    ASSERT_EQ(Spells().STATE, static_cast<uint32_t>(kCastMenuChoosing));
  }
  // Red alone stands for the tint. The tests see 40 under an open menu and 100 once the screen is
  // back to normal.
  static int Tint() {
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    return r;
  }
};

TEST_F(CastMenuTest, WithNothingLearnedTheMenuRefusesSilentlyAndTheRingsStay) {
  // Refused lines play this sound, so a count of 0 below shows that refusing to open is silent.
  Listen("149");
  OpenMenu(kSpellCastMenu);
  EXPECT_EQ(MenuStack.current, kActionRingMenu);
  EXPECT_EQ(MenuStack.depth, 0);
  EXPECT_EQ(MenuStack.stack[0], kCommandRingMenu);
  EXPECT_EQ(MenuStack.stack[1], -1);
  EXPECT_EQ(MenuStack.opening, -1);
  for (int m : {kCommandRingMenu, kActionRingMenu}) {
    EXPECT_EQ(MenuWindow[m].open, 1u);
    EXPECT_EQ(MenuWindow[m].shown, 1u);
  }
  EXPECT_EQ(Spells().open, 0u);
  EXPECT_EQ(Heard(), 0u);
  EXPECT_EQ(CastListBuffer, nullptr);
}

TEST_F(CastMenuTest, TheOpeningDimsOverEightFramesAndTheFirstShownFrameDrawsThePanels) {
  Learn({0, 1});
  OpenMenu(kSpellCastMenu);
  EXPECT_EQ(MenuWindow[kActionRingMenu].shown, 0u);  // the rings hidden at once
  EXPECT_EQ(MenuWindow[kCommandRingMenu].open, 0u);
  int frames = 0;
  while (!Spells().shown && frames < 20) {
    Frame();
    ++frames;
  }
  // Eight frames of dimming, then the frame that sets shown. The panels come one frame later, with
  // the step from the first draw to choosing.
  EXPECT_EQ(frames, 9);
  EXPECT_EQ(Tint(), 40);
  EXPECT_EQ(GetMenuCaptureState(), 2);
  EXPECT_EQ(Spells().STATE, static_cast<uint32_t>(kCastMenuFirstDraw));
  Frame();
  EXPECT_EQ(Spells().STATE, static_cast<uint32_t>(kCastMenuChoosing));
}

TEST_F(CastMenuTest, TwelveSpellsScrollByOneFromTheNinthLineAndTheDownArrowDims) {
  Learn({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  OpenSpells();
  EXPECT_EQ(Spells().PRM3, 12);
  auto down = [] { return SurfacePixel(BackBuffer, 184 + 16, 304 + 8); };
  EXPECT_EQ(down(), MenuMarkPicture.palette[kArrowDownLit]);
  InputRecord held = {};
  held.field[kInputDown] = 1;
  for (int f = 0; f < 8; ++f) Frame(held, {});
  EXPECT_EQ(Spells().PRM4, 8);
  EXPECT_EQ(Spells().PRM5, 0);
  // From the last visible line the list moves instead of the cursor: PRM5, the entries scrolled
  // off the top, goes to 3 while PRM4 stays 8.
  for (int f = 0; f < 3; ++f) Frame(held, {});
  EXPECT_EQ(Spells().PRM4, 8);
  EXPECT_EQ(Spells().PRM5, 3);
  EXPECT_EQ(GetCastMenuEntry(kSpellCastMenu, 8), 11);
  Frame();
  EXPECT_EQ(down(), MenuMarkPicture.palette[kArrowDownDim]);
  EXPECT_EQ(SurfacePixel(BackBuffer, 152 + 16, 304 + 8), MenuMarkPicture.palette[kArrowUpLit]);
  // At the end of the list a further step down changes nothing; the list does not wrap.
  Frame(held, {});
  EXPECT_EQ(Spells().PRM5, 3);
}

TEST_F(CastMenuTest, GreyedLinesRefuseAndLaterLinesStillStartWhatTheyShow) {
  struct Case {
    const char* name;
    std::function<void()> grey;
  } const cases[] = {
      {"the SP cost above the member's SP", [] { MagicTable[2].spCost = 31; }},
      {"a silenced member", [] { SetStatus(kWhoCharacter, 0, 204, 1, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Learn({0, 2, 5});
    c.grey();
    OpenSpells();
    Press(kInputDown);
    Listen("149");
    Press(InputButton(1));
    EXPECT_EQ(Heard(), 1u);
    EXPECT_EQ(MenuStack.current, kSpellCastMenu);
    EXPECT_EQ(MagicCast.active, 0);
  }
  // Spell 37 in a scripted battle: greyed and refused; the line after it still casts its own.
  Fresh();
  SetEventBattle(1);
  Learn({37, 1});
  MagicTable[36].targetType = 1;
  OpenSpells();
  EXPECT_EQ(GetCastMenuEntry(kSpellCastMenu, 1), 37);
  Press(kInputDown);
  Listen("149");
  Press(InputButton(1));
  EXPECT_EQ(Heard(), 1u);
  Press(kInputUp);
  Press(InputButton(1));
  EXPECT_EQ(MagicCast.active, 1);
  EXPECT_EQ(MagicCast.spell, 1);
}

TEST_F(CastMenuTest, AChoiceStartsTheCastClosesEveryMenuAndHandsTheTurnToIt) {
  Learn({3, 4});
  OpenSpells();
  Press(kInputDown);
  Listen("148");
  Press(InputButton(1));
  EXPECT_EQ(Heard(), 2u);  // the decide and the start
  EXPECT_EQ(MagicCast.active, 1);
  EXPECT_EQ(MagicCast.spell, 4);
  EXPECT_EQ(MagicCast.caster, 0);
  EXPECT_EQ(IsMenuActive(), 0);
  EXPECT_EQ(GetSceneState(), 9);
  EXPECT_EQ(Tint(), 100);
  // The list's buffer exists only while the menu does, so a started cast must leave none behind.
  EXPECT_EQ(CastListBuffer, nullptr);
}

class ReviveTest : public CastMenuTest {
 public:
  void SetUp() override {
    CastMenuTest::SetUp();
    Learn({kReviveSpell});
    OpenSpells();
    Press(InputButton(1));
    ASSERT_EQ(Spells().STATE, static_cast<uint32_t>(kCastMenuReviveChoice));
  }
};

TEST_F(ReviveTest, TheLeftKeyWrapsAStandingSlotDoesNothingAndAFallenOneIsRevived) {
  EXPECT_EQ(Spells().PRM1, 0);
  Press(kInputLeft);
  // PRM1 now holds the chosen slot, 0 to 7, so one step left of 0 is 7.
  EXPECT_EQ(Spells().PRM1, 7);
  Press(kInputRight);
  EXPECT_EQ(Spells().PRM1, 0);
  Press(InputButton(1));  // slot 0 stands
  EXPECT_EQ(MagicCast.active, 0);
  EXPECT_EQ(Spells().STATE, static_cast<uint32_t>(kCastMenuReviveChoice));
  Press(kInputLeft);
  Press(InputButton(1));  // slot 7 is empty
  EXPECT_EQ(MagicCast.active, 0);
  for (int k = 0; k < 4; ++k) Press(kInputLeft);  // slot 4: knocked out
  // Four steps left of slot 7 end at 3; the step right below reaches slot 4 and also tries that
  // key next to the fallen member.
  ASSERT_EQ(Spells().PRM1, 3);
  Press(kInputRight);
  Press(InputButton(1));
  EXPECT_EQ(MagicCast.active, 1);
  EXPECT_EQ(MagicCast.spell, kReviveSpell);
  EXPECT_EQ(ReviveTarget, 4);
  EXPECT_EQ(GetSceneState(), 9);
  EXPECT_EQ(IsMenuActive(), 0);
}

TEST_F(ReviveTest, ARefusedStartKeepsTheChoiceAndTheCancelReturnsToTheList) {
  for (int k = 0; k < 4; ++k) Press(kInputRight);
  // The SP drops from 30 to below the cost of 5 only after the line was chosen. Lowered earlier,
  // it would grey the line and the choice would not open.
  CharacterTable[0].stats.sp = 2;  // the cast cannot be paid now
  Listen("149");
  Press(InputButton(1));
  EXPECT_EQ(Heard(), 1u);
  EXPECT_EQ(MagicCast.active, 0);
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(Spells().STATE, static_cast<uint32_t>(kCastMenuReviveChoice));
  // One cancel press returns to the list; the menu stays.
  Press(InputButton(2));
  EXPECT_EQ(Spells().STATE, static_cast<uint32_t>(kCastMenuChoosing));
  // 8 lies just past the slots 0 to 7, so PRM1 names no slot while the list is in use.
  EXPECT_EQ(Spells().PRM1, 8);
  EXPECT_EQ(MenuStack.current, kSpellCastMenu);
  EXPECT_EQ(MenuStack.closing, -1);
  // A cancel still held does not close it.
  InputRecord held = {};
  held.field[InputButton(2)] = 1;
  Frame(held, {});
  EXPECT_EQ(MenuStack.closing, -1);
}

TEST_F(CastMenuTest, TheCancelClosesInNineFramesBackToTheActionRingOnItsPage) {
  Learn({0});
  OpenSpells();
  Press(InputButton(2));
  EXPECT_EQ(MenuStack.closing, kSpellCastMenu);
  EXPECT_EQ(MenuWindow[kActionRingMenu].open, 1u);
  // The count starts at 1 because the press above already ran the first closing frame.
  int frames = 1;
  while (MenuStack.closing != -1 && frames < 30) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 9);
  EXPECT_EQ(MenuStack.current, kActionRingMenu);
  EXPECT_EQ(MenuWindow[kActionRingMenu].PRM1, 32);
  EXPECT_EQ(MouseRegionState.page, kActionRingPage);
  EXPECT_EQ(GetMenuCaptureState(), 0);
  EXPECT_EQ(CastListBuffer, nullptr);
  Frame();
  EXPECT_EQ(Tint(), 100);
}

TEST_F(CastMenuTest, WithEffectSkipTheOpeningAndTheCloseEndOnTheirFirstFrame) {
  SettingsBlock.EffectSkip = 1;
  Learn({0});
  OpenMenu(kSpellCastMenu);
  // The full dimming is there before any frame has run, where the normal opening needs eight.
  EXPECT_EQ(Tint(), 40);
  Frame();
  EXPECT_EQ(Spells().shown, 1u);
  Frame();
  EXPECT_EQ(Spells().STATE, static_cast<uint32_t>(kCastMenuChoosing));
  Press(InputButton(2));
  EXPECT_EQ(MenuStack.current, kActionRingMenu);
  EXPECT_EQ(MenuStack.closing, -1);
}

TEST_F(CastMenuTest, InTheJoystickModeTheListIgnoresThePointer) {
  SettingsBlock.KeyMode = 1;
  Learn({0, 1, 2, 3});
  OpenSpells();
  Mouse(100, 102 + 22 * 3 + 5);
  Frame();
  EXPECT_EQ(Spells().PRM4, 0);
  // The pointer has not moved; only the mode differs, and the next frame takes the line under it.
  SettingsBlock.KeyMode = 3;
  Frame();
  EXPECT_EQ(Spells().PRM4, 3);
  MouseAway();
}

TEST_F(CastMenuTest, AShortSpellTableListsOnlyTheSpellsItHolds) {
  Learn({1, 3, 30, 47});
  // Spell 47 lies beyond even the 38 filled records, and here it keeps the learned flag alone.
  MagicLearnTable[0][47].flags = kLearned;
  MagicCount = 4;  // a short "DAT\Magic.dat"
  OpenSpells();
  // Of 1, 3, 30 and 47 only 1 and 3 are below the count of 4; the line after them answers -1.
  EXPECT_EQ(Spells().PRM3, 2);
  EXPECT_EQ(GetCastMenuEntry(kSpellCastMenu, 0), 1);
  EXPECT_EQ(GetCastMenuEntry(kSpellCastMenu, 1), 3);
  EXPECT_EQ(GetCastMenuEntry(kSpellCastMenu, 2), -1);
  InputRecord held = {};
  held.field[kInputDown] = 1;
  for (int f = 0; f < 5; ++f) Frame(held, {});
  EXPECT_EQ(Spells().PRM4, 1);
  EXPECT_EQ(Spells().PRM5, 0);
  // A table whose learned spells all lie past its end opens nothing.
  CloseAllMenus();
  RingsUp();
  // The lowest learned spell is 1, and a table of one record holds only spell 0.
  MagicCount = 1;
  OpenMenu(kSpellCastMenu);
  EXPECT_EQ(MenuStack.current, kActionRingMenu);
}

TEST_F(CastMenuTest, TheStoredPicturesOfTheSpellListAndTheReviveChoice) {
  Learn({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, kReviveSpell});
  // 40 is above the 30 SP, so the stored picture includes a greyed line.
  MagicTable[2].spCost = 40;
  PaintChecks(BackBuffer);
  OpenSpells();
  InputRecord held = {};
  held.field[kInputDown] = 1;
  for (int f = 0; f < 10; ++f) Frame(held, {});
  Frame();
  EXPECT_TRUE(MatchesMenuPicture(SurfaceArea(BackBuffer, 0, 0, 640, 480), "cast_spell_list"));
  Frame(held, {});
  Press(InputButton(1));
  ASSERT_EQ(Spells().STATE, static_cast<uint32_t>(kCastMenuReviveChoice));
  for (int k = 0; k < 4; ++k) Press(kInputRight);
  EXPECT_TRUE(MatchesMenuPicture(SurfaceArea(BackBuffer, 0, 0, 640, 480), "cast_revive_choice"));
}

class TechMenuTest : public CastMenuTest {
 public:
  void SetUp() override {
    CastMenuTest::SetUp();
    for (TechRecord& t : TechTable) t = {};
    for (int t = 0; t < 20; ++t) {
      static const char* const kDigits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
      std::snprintf(TechTable[t].name, sizeof TechTable[t].name, "기술%s%s", kDigits[t / 10], kDigits[t % 10]);
      TechTable[t].spCost = 4;
      TechTable[t].kind = 1;
      TechTable[t].weaponKinds = 1;  // weapons of type 7
      std::snprintf(TechTable[t].description, sizeof TechTable[t].description, "%s",
                    "앞의　적　하나를　힘껏　벤다．　무기에　따라　위력이　바뀐다．");
    }
    TechCount = 20;
    // The techniques accept only weapons of type 7, so the member must carry one; without it the
    // lines would fail for the weapon and not for the reason under test.
    CharacterTable[0].equipment[kWeaponSlot] = kWeapon;
    ItemTable[kWeapon].type = 7;
  }
  void TearDown() override {
    // Some tests end with a technique still running; it is stopped before its record in TechTable
    // is cleared.
    AbortTech();
    // The member-choice test writes this global directly, and a press left in it would reach the
    // next test.
    ClearInputRecord(&PressedInput);
    for (TechRecord& t : TechTable) t = {};
    TechCount = 0;
    ItemMenuFixture::TearDown();
  }
  static void LearnTechs(std::initializer_list<int> techs) {
    for (int t : techs) TechLearnTable[0][t].flags = kLearnable | kLearned;
  }
  MenuWindowRecord& Techs() { return MenuWindow[kTechCastMenu]; }
  void OpenTechs() {
    OpenMenu(kTechCastMenu);
    ASSERT_EQ(MenuStack.current, kTechCastMenu);
    for (int f = 0; f < 12 && Techs().STATE != static_cast<uint32_t>(kCastMenuChoosing); ++f) Frame();
    ASSERT_EQ(Techs().STATE, static_cast<uint32_t>(kCastMenuChoosing));
  }
};

TEST_F(TechMenuTest, WithNoTechniqueLearnedTheMenuRefusesAndTheRingsStay) {
  OpenMenu(kTechCastMenu);
  EXPECT_EQ(MenuStack.current, kActionRingMenu);
  EXPECT_EQ(MenuStack.depth, 0);
  EXPECT_EQ(MenuWindow[kActionRingMenu].shown, 1u);
  EXPECT_EQ(Techs().open, 0u);
}

TEST_F(TechMenuTest, TheListsTheLearnedTechniquesBelow114AndARefusedLineKeepsTheMenu) {
  LearnTechs({2, 7, 15});
  TechLearnTable[0][119].flags = kLearned;  // past the techniques a member can learn
  // Raised above 119 so that the table's size does not keep technique 119 out; only the limit on
  // learnable techniques does.
  TechCount = 128;
  TechTable[7].spCost = 99;
  OpenTechs();
  EXPECT_EQ(Techs().PRM3, 3);
  EXPECT_EQ(GetCastMenuEntry(kTechCastMenu, 1), 7);
  Press(kInputDown);
  Listen("149");
  Press(InputButton(1));
  EXPECT_EQ(Heard(), 1u);
  EXPECT_EQ(IsTechRunning(), 0);
  EXPECT_EQ(MenuStack.current, kTechCastMenu);
}

TEST_F(TechMenuTest, AChoiceClosesTheMenusAndStartsTheTechnique) {
  LearnTechs({2, 7});
  OpenTechs();
  Press(kInputDown);
  Listen("148");
  Press(InputButton(1));
  // One sound, where a spell plays two: starting a technique adds none to that of the decide.
  EXPECT_EQ(Heard(), 1u);
  EXPECT_NE(IsTechRunning(), 0);
  EXPECT_EQ(GetTechId(), 7);
  EXPECT_EQ(IsMenuActive(), 0);
  EXPECT_EQ(Tint(), 100);
}

// The technique's member choice runs later in the tick of the decide: the key and the click that
// chose the line do not also confirm the member under the choice.
TEST_F(TechMenuTest, ThePressThatChoosesAMemberTechniqueLeavesItsMemberChoiceOpen) {
  // This kind asks for a member before it runs, unlike kind 1 from the set-up.
  TechTable[7].kind = 3;
  LearnTechs({2, 7});
  OpenTechs();
  Press(kInputDown);
  InputRecord decide = {};
  decide.field[InputButton(1)] = 1;
  // UpdateTech takes no input record, so the press also has to be in the global one, where a
  // leftover would confirm the member at once.
  PressedInput = decide;
  // The pointer on the acting member's tile, clicked.
  const CharacterRecord& actor = CharacterTable[0];
  int x = 0, y = 0;
  TileToScreen(actor.x, actor.y, &x, &y);
  Mouse(x + 8, y + 8, true);
  Frame(decide, decide);
  ASSERT_EQ(IsTechRunning(), kTechChooseMember);
  // Called by hand for the later part of the same tick. The state must stay at the choice, with
  // the SP unpaid and both the key and the click used up.
  UpdateTech();
  EXPECT_EQ(IsTechRunning(), kTechChooseMember);
  EXPECT_EQ(CharacterTable[0].stats.sp, 30);  // paid only on the member's confirmation
  EXPECT_EQ(PressedInput.field[InputButton(1)], 0u);
  EXPECT_EQ(MouseState.leftPressed, 0u);
}

TEST_F(TechMenuTest, TheRightButtonCancelsAlsoInTheJoystickMode) {
  LearnTechs({2});
  OpenTechs();
  // Switched only after the list is open, so the mode affects just the right click below.
  SettingsBlock.KeyMode = 1;
  Mouse(300, 300, false, true);
  Frame();
  MouseAway();
  EXPECT_EQ(MenuStack.closing, kTechCastMenu);
  // Twelve frames cover the nine that a close takes.
  for (int f = 0; f < 12; ++f) Frame();
  EXPECT_EQ(MenuStack.current, kActionRingMenu);
  EXPECT_EQ(MouseRegionState.page, kActionRingPage);
}

TEST_F(TechMenuTest, TheStoredPictureOfTheTechniqueList) {
  LearnTechs({0, 3, 5, 8});
  // 60 is above the 30 SP, which puts a greyed line into the stored picture; the cursor stands on
  // the line before it, technique 3.
  TechTable[5].spCost = 60;
  PaintChecks(BackBuffer);
  OpenTechs();
  Press(kInputDown);
  Frame();
  EXPECT_TRUE(MatchesMenuPicture(SurfaceArea(BackBuffer, 0, 0, 640, 480), "cast_tech_list"));
}

}  // namespace
}  // namespace kt::test
