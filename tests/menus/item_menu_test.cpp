/*
 * Plays the item menu through keys, pointer and frames, then reads the outcome from its window
 * record, the bag, the sounds and the drawn pixels. A test usually fills the bag with Bag, opens
 * the menu with OpenItems, enters a list with Command and presses on from there. STATE tells which
 * part of the menu is active, PRM1 is the cursor in that part and PRM4 is the list's scroll in
 * rows. Sounds are counted one at a time: Listen leaves a single sound file on disc and restarts
 * the count, so it has to come before the action that is measured. Two smaller groups cover
 * damaged pictures and the pointer.
 */
#include "menus/item_menu.h"

#include <gtest/gtest.h>

#include <functional>

#include "frontend/facility.h"
#include "menus/life_bars.h"
#include "tests/menus/item_fixture.h"

namespace kt::test {
namespace {

using ItemMenuTest = ItemMenuFixture;

// The loops stop at 20 and 30 frames, so a menu that never finishes fails the count instead of
// hanging the test.
TEST_F(ItemMenuTest, TheOpeningTakesNineFramesAndTheCancelSixteenBackToNothing) {
  OpenMenu(kItemMenu);
  EXPECT_EQ(MenuStack.opening, kItemMenu);
  EXPECT_EQ(MenuWindow[kLifeBarMenu].open, 0u);  // the life bars slide away
  int frames = 0;
  while (!Menu().shown && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 9);
  EXPECT_EQ(MenuStack.opening, -1);
  EXPECT_EQ(Menu().PRM3, 448);
  Press(InputButton(2));
  EXPECT_EQ(Heard(), 1u);
  EXPECT_EQ(MenuStack.closing, kItemMenu);
  // A closing menu has already left the stack and is known only through MenuStack.closing until
  // its last frame.
  EXPECT_EQ(MenuStack.current, -1);
  frames = 0;
  while (MenuStack.closing != -1 && frames < 30) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 15);  // the cancel's own frame counted the first
  EXPECT_EQ(Menu().shown, 0u);
  EXPECT_EQ(MenuWindow[kLifeBarMenu].open, 1u);
  // The end of the closing also releases the menu's two picture buffers.
  EXPECT_EQ(fg_buf[0], nullptr);
  EXPECT_EQ(fg_buf[1], nullptr);
}

TEST_F(ItemMenuTest, WithEffectSkipOpeningAndClosingEndOnTheirFirstFrame) {
  SettingsBlock.EffectSkip = 1;
  OpenMenu(kItemMenu);
  Frame();
  EXPECT_EQ(Menu().shown, 1u);
  EXPECT_EQ(MenuStack.opening, -1);
  // The press runs one frame, and the closing begins and ends within it, where the animated one
  // takes 16.
  Press(InputButton(2));
  EXPECT_EQ(MenuStack.closing, -1);
  EXPECT_EQ(Menu().shown, 0u);
}

TEST_F(ItemMenuTest, TheCommandCursorWrapsBothWays) {
  OpenItems();
  // The bar has three commands, 0 to 2, so left from 0 lands on 2 and right from 2 returns to 0.
  Press(kInputLeft);
  EXPECT_EQ(Menu().PRM1, 2);
  Press(kInputRight);
  EXPECT_EQ(Menu().PRM1, 0);
  // A direction held without its press does not step.
  InputRecord held = {};
  held.field[kInputRight] = 1;
  Frame(held, {});
  EXPECT_EQ(Menu().PRM1, 0);
}

// Equal ids stay separate stacks: {7, 3, 9, 3, 1} becomes {1, 3, 3, 7, 9}, with both 3s kept. The
// single stack and the empty bag must pass through unchanged.
TEST_F(ItemMenuTest, SortingPutsTheBagInAscendingIdsAndReturnsToTheUseCommand) {
  struct Case {
    std::vector<int> bag, sorted;
  } const cases[] = {
      {{7, 3, 9, 3, 1}, {1, 3, 3, 7, 9}},
      {{5}, {5}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bag.size());
    Bag(c.bag);
    // Starts away from 0 so that the reset made by the sort can be seen.
    ItemMenuState.savedScroll = 2;
    OpenItems();
    Command(kSortCommand);
    Frame();
    EXPECT_EQ(BagIds(), c.sorted);
    EXPECT_EQ(Menu().STATE, static_cast<uint32_t>(kItemCommands));
    EXPECT_EQ(Menu().PRM1, 0);
    EXPECT_EQ(ItemMenuState.savedScroll, 0);
    CloseAllMenus();
  }
}

TEST_F(ItemMenuTest, TwentyFiveStacksLightTheDownArrowUntilOneScrollAndKeysNeverRestOnAnEmptyCell) {
  std::vector<int> ids;
  // A page has 24 cells in two columns, 12 rows. 25 stacks need 13 rows, so exactly one row of
  // scrolling is possible. The ids run from 33 to 39, the table's filler items.
  for (int k = 0; k < 25; ++k) ids.push_back(33 + k % 7);
  Bag(ids);
  OpenItems();
  Command(kUseCommand);
  Frame();
  // Samples one dot 16 to the right of an arrow's left edge, enough to tell its lit colour from
  // its dim one.
  auto arrow = [](int x) { return SurfacePixel(BackBuffer, x + 16, 358); };
  const uint16_t lit = MenuMarkPicture.palette[kArrowDownLit], dim = MenuMarkPicture.palette[kArrowDownDim];
  EXPECT_EQ(arrow(320), lit);
  EXPECT_EQ(arrow(288), MenuMarkPicture.palette[kArrowUpDim]);
  // Cell 22 is the left cell of the bottom row, where a further step down must scroll instead of
  // moving the cursor.
  ToCell(22);
  Press(kInputDown);  // the bottom row: one row down
  EXPECT_EQ(Menu().PRM4, 1);
  EXPECT_EQ(ItemMenuState.savedScroll, 1);
  Frame();
  EXPECT_EQ(arrow(320), dim);
  EXPECT_EQ(arrow(288), MenuMarkPicture.palette[kArrowUpLit]);
  EXPECT_EQ(Menu().PRM1, 22);  // stack 24, the last
  Press(kInputRight);
  EXPECT_EQ(Menu().PRM1, 22);  // cell 23 holds nothing
  Press(kInputDown);
  EXPECT_EQ(Menu().PRM1, 22);
  EXPECT_EQ(Menu().PRM4, 1);
  // The up arrow held scrolls back one row a frame.
  Listen("147");
  // Only the held flag is set, without a press: the arrow works for as long as the button is down.
  Mouse(300, 358, false, false, true);
  Frame();
  EXPECT_EQ(Menu().PRM4, 0);
  EXPECT_EQ(Heard(), 1u);
  // The list is already at the top, so the second frame neither scrolls nor sounds.
  Frame();
  EXPECT_EQ(Menu().PRM4, 0);
  EXPECT_EQ(Heard(), 1u);
}

TEST_F(ItemMenuTest, HoldingDownMovesAtThePressThenOnTheSixthFrameAndEverySecond) {
  // 24 stacks fill the page exactly, so nothing can scroll and each step shows up in PRM1. The
  // four moves take the cursor from 0 to 8, well short of the bottom row.
  std::vector<int> ids(24, 33);
  Bag(ids);
  OpenItems();
  Command(kUseCommand);
  InputRecord held = {}, pressed = {};
  held.field[kInputDown] = pressed.field[kInputDown] = 1;
  std::vector<int> moves;
  int last = Menu().PRM1;
  for (int f = 0; f <= 10; ++f) {
    // The press is passed in frame 0 only; later frames report the key as held, which leaves the
    // repeat timing to the menu.
    Frame(held, f == 0 ? pressed : InputRecord{});
    if (Menu().PRM1 != last) moves.push_back(f);
    last = Menu().PRM1;
  }
  EXPECT_EQ(moves, (std::vector<int>{0, 6, 8, 10}));
}

TEST_F(ItemMenuTest, ThePartsEdgeCases) {
  struct Case {
    const char* name;
    std::vector<int> bag;
    int command, cell;
    // The checks capture nothing and receive the fixture as t, because the table is built once and
    // each case runs after the loop has opened the menu for it.
    std::function<void(ItemMenuTest&)> check;
  };
  const Case cases[] = {
      {"the last unit of the last stack goes and the cursor takes the new last entry",
       {1, 2, 3},
       kDiscardCommand,
       2,
       [](ItemMenuTest& t) {
         // With one unit left the discard removes the whole stack, so the bag shrinks to two
         // entries and the cursor drops from cell 2 to cell 1. The freed cell must list id 0.
         ItemBag[0].stacks[2].count = 1;
         t.Press(InputButton(1));
         t.Frame();
         t.Frame();
         EXPECT_EQ(BagIds(), (std::vector<int>{1, 2}));
         EXPECT_EQ(t.Menu().STATE, static_cast<uint32_t>(kItemList));
         EXPECT_EQ(t.Menu().PRM1, 1);
         EXPECT_EQ(ItemListIds[2], 0);
       }},
      {"a discard takes one unit", {1}, kDiscardCommand, 0,
       [](ItemMenuTest& t) {
         t.Press(InputButton(1));
         t.Frame();
         // Bag puts 3 units in each stack, so one discard leaves 2.
         EXPECT_EQ(ItemBag[0].stacks[0].count, 2);
       }},
      {"type 8 keeps", {kKeyItem}, kDiscardCommand, 0,
       [](ItemMenuTest& t) {
         t.Press(InputButton(1));
         // A refusal is heard once through sound 149 and leaves the stack whole.
         EXPECT_EQ(t.Heard(), 1u);
         EXPECT_EQ(ItemBag[0].stacks[0].count, 3);
         EXPECT_EQ(t.Menu().STATE, static_cast<uint32_t>(kItemList));
       }},
      {"type 22 keeps", {kType22Item}, kDiscardCommand, 0,
       [](ItemMenuTest& t) {
         t.Press(InputButton(1));
         EXPECT_EQ(t.Heard(), 1u);
         EXPECT_EQ(ItemBag[0].stacks[0].count, 3);
       }},
      {"menu flag 2 keeps", {kFlag2Item}, kDiscardCommand, 0,
       [](ItemMenuTest& t) {
         t.Press(InputButton(1));
         // The item is of type 5, so here it is the menu flag and not the type that protects it.
         EXPECT_EQ(t.Heard(), 1u);
         EXPECT_EQ(ItemBag[0].stacks[0].count, 3);
       }},
      {"the return item in the field", {19}, kUseCommand, 0,
       [](ItemMenuTest& t) {
         t.Press(InputButton(1));
         EXPECT_EQ(t.Heard(), 1u);
         EXPECT_EQ(t.Menu().STATE, static_cast<uint32_t>(kItemList));
       }},
      {"the return item in a scripted battle", {19}, kUseCommand, 0,
       [](ItemMenuTest& t) {
         // Mode 7 alone would bring up the leaving prompt; the event battle flag is what turns it
         // into a refusal. The flag is cleared before the checks so that it cannot reach the next
         // case.
         SetGameMode(7);
         SetEventBattle(1);
         t.Press(InputButton(1));
         SetEventBattle(0);
         EXPECT_EQ(t.Heard(), 1u);
         EXPECT_EQ(t.Menu().STATE, static_cast<uint32_t>(kItemList));
         EXPECT_EQ(CountItem(0, 19), 3);
       }},
      {"a weapon is refused", {kWeapon}, kUseCommand, 0,
       [](ItemMenuTest& t) {
         t.Press(InputButton(1));
         EXPECT_EQ(t.Heard(), 1u);
       }},
      {"type 6 is silent", {kWeapon}, kUseCommand, 0,
       [](ItemMenuTest& t) {
         // This rewrites the shared table row, and the loop does not load the items again. The one
         // case after it has an empty bag; a case added later must not count on this item's old
         // type.
         ItemTable[kWeapon].type = 6;
         t.Press(InputButton(1));
         EXPECT_EQ(t.Heard(), 0u);
         EXPECT_EQ(t.Menu().STATE, static_cast<uint32_t>(kItemList));
       }},
      {"an empty bag lists nothing and a decide finds nothing", {}, kUseCommand, 0,
       [](ItemMenuTest& t) {
         t.Press(InputButton(1));
         EXPECT_EQ(t.Heard(), 0u);
         EXPECT_EQ(t.Menu().STATE, static_cast<uint32_t>(kItemList));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bag(c.bag);
    OpenItems();
    Command(c.command);
    Frame();
    ToCell(c.cell);
    // Restarts the count after the menu has been opened and the cursor placed, so only the sounds
    // of the check itself are counted.
    Listen("149");
    c.check(*this);
    CloseAllMenus();
    // The battle case leaves mode 7 behind, while the other cases expect the field's mode 4.
    SetGameMode(4);
  }
}

// The item asks first and is used up only by the yes: sound 148 comes once for the prompt and once
// for the answer, and the stack goes from 2 to 1.
TEST_F(ItemMenuTest, TheReturnItemInADungeonLeavesWithTheLifeBarsBack) {
  SetGameMode(7);
  Bag({19});
  ItemBag[0].stacks[0].count = 2;
  OpenItems();
  Command(kUseCommand);
  Listen("148");
  Press(InputButton(1));
  EXPECT_EQ(Menu().STATE, static_cast<uint32_t>(kItemPrompt));
  EXPECT_EQ(Heard(), 1u);
  Frame();
  // The prompt starts on answer 0, which is yes, so a decide without moving accepts it.
  Press(InputButton(1));
  EXPECT_EQ(GetSceneState(), 24);
  EXPECT_EQ(CountItem(0, 19), 1);
  EXPECT_EQ(IsMenuActive(), 0);
  EXPECT_EQ(MenuWindow[kLifeBarMenu].open, 1u);
  EXPECT_EQ(Heard(), 2u);
}

TEST_F(ItemMenuTest, TheBellCallsTheShopWhereThePartyStands) {
  SetGameMode(7);
  Bag({18});
  OpenItems();
  Command(kUseCommand);
  Press(InputButton(1));
  ASSERT_EQ(Menu().STATE, static_cast<uint32_t>(kItemPrompt));
  // No first, then back to the list; the bell again and yes.
  Press(kInputRight);
  EXPECT_EQ(Menu().PRM1, 1);
  // Answer 1 is no. It costs nothing, so the later count of 2 comes from the single yes, 3 - 1.
  Press(InputButton(1));
  EXPECT_EQ(Menu().STATE, static_cast<uint32_t>(kItemList));
  Frame();
  Press(InputButton(1));
  Frame();
  Press(InputButton(1));
  EXPECT_EQ(GetSceneState(), 25);
  EXPECT_EQ(CountItem(0, 18), 2);
  EXPECT_EQ(Facility.active, 1);
  EXPECT_EQ(Facility.type, 0);
  EXPECT_EQ(Facility.variant, 2);
  // The bell has filled this global, so the test empties it again for whatever runs next.
  Facility = {};
  EXPECT_EQ(IsMenuActive(), 0);
}

TEST_F(ItemMenuTest, AClickOnAStaleCellPastThePageDoesNothing) {
  std::vector<int> ids;
  // The last stack gets id 1 and the others 33, so a change at the end of the bag would show in
  // the ids.
  for (int k = 0; k < 25; ++k) ids.push_back(k < 24 ? 33 : 1);
  Bag(ids);
  OpenItems();
  Command(kDiscardCommand);
  ToCell(22);
  Press(kInputDown);  // scrolled by one row: cell 23 would be stack 25
  Frame();
  ASSERT_EQ(Menu().PRM4, 1);
  EXPECT_EQ(ItemListIds[23], 0);
  const std::vector<int> before = BagIds();
  // Cells are numbered row by row, two to a row, with rows 22 dots high from y 84 and the right
  // column at x 348. Row 11, right column, gives 2 * 11 + 1 = 23.
  Mouse(348 + 10, 84 + 22 * 11 + 5, true);  // cell 23
  Frame();
  MouseAway();
  Frame();
  EXPECT_EQ(Menu().PRM1, 22);  // hover stops at the last cell shown
  EXPECT_EQ(Menu().STATE, kItemList);
  EXPECT_EQ(BagIds(), before);
  int total = 0;
  for (uint32_t i = 0; i < ItemBag[0].used; ++i) total += ItemBag[0].stacks[i].count;
  // The discard command is active, so a click wrongly passed on to the last item would cost a unit
  // and make this 74 instead of 75.
  EXPECT_EQ(total, 25 * 3);
}

TEST_F(ItemMenuTest, AClickOnAnEmptyCellDoesNothingUnderUseOrDiscard) {
  for (const int command : {kUseCommand, kDiscardCommand}) {
    SCOPED_TRACE(command);
    // Rebuilds the fixture for the second command; on the first pass it does nothing, because
    // SetUp has just run.
    Fresh();
    Bag({1, 2, 3});
    OpenItems();
    Command(command);
    Frame();
    const std::vector<int> before = BagIds();
    // Sound 148 answers an accepted decide, so a count of zero shows that the click chose nothing.
    Listen("148");
    Mouse(348 + 10, 84 + 22 * 4 + 5, true);  // cell 9, past the three entries
    Frame();
    MouseAway();
    Frame();
    EXPECT_EQ(Menu().PRM1, 2);  // the hover rests on the last entry
    EXPECT_EQ(Menu().STATE, kItemList);
    EXPECT_EQ(BagIds(), before);
    EXPECT_EQ(ItemBag[0].stacks[2].count, 3u);
    EXPECT_EQ(Heard(), 0u);
  }
}

TEST_F(ItemMenuTest, ASavedScrollPastTheBagsLastRowIsLowered) {
  Bag({1, 2, 3});
  // Three stacks fill two rows of a 12-row page, so the highest valid scroll is 0. Entering the
  // list must lower the kept value as well, or the next visit would start from 9 again.
  ItemMenuState.savedScroll = 9;
  OpenItems();
  Command(kUseCommand);
  EXPECT_EQ(Menu().PRM4, 0);
  EXPECT_EQ(ItemMenuState.savedScroll, 0);
  Frame();
  EXPECT_EQ(ItemListIds[0], 1);
}

TEST_F(ItemMenuTest, TheInfoWindowCutsTheDescriptionBetweenCharactersAndNamesReadWithinTheirField) {
  Bag({1, kType0Item, kType255Item});
  // A name that fills its field without a terminator, and a description with one-byte characters.
  std::memset(ItemTable[kType0Item].name, 'A', sizeof ItemTable[kType0Item].name);
  std::memset(ItemTable[1].description, 0, sizeof ItemTable[1].description);
  // The single one-byte letter in front shifts the two-byte characters to odd positions, so a line
  // cut at a fixed even width would split one of them.
  std::snprintf(ItemTable[1].description, sizeof ItemTable[1].description, "%s",
                "a약초약초약초약초약초약초약초약초약초약초약초약초약초약초약초약초약초");
  // Fills the field with lead bytes and no terminator, so reading has to stop at the field's size.
  std::memset(ItemTable[kType255Item].description, 0xB0, sizeof ItemTable[kType255Item].description);
  OpenItems();
  Command(kUseCommand);
  Frame();
  for (int cell : {1, 2, 0}) {
    // Sets the cursor directly so that the info window draws each of the three odd texts in turn.
    Menu().PRM1 = static_cast<uint8_t>(cell);
    Frame();
  }
  EXPECT_EQ(ItemListIds[1], kType0Item);
  // Type 0 draws no mark: its place left of the name stays the window's picture.
  EXPECT_NE(FrozenBackground[(84 + 10) * 640 + 348 - 10], ItemMarkPicture.palette[ItemMarkIndex(1)]);
}

// Hangul takes two bytes here. In a field of 4 bytes, the letter a and one syllable use 3, and the
// next would need bytes 4 and 5, so the copy ends after the first syllable.
TEST_F(ItemMenuTest, FieldTextsAreCopiedWithinTheirFieldAndNeverCutACharacter) {
  struct Case {
    const char* field;
    size_t size;
    const char* copied;
  } const cases[] = {
      {"약초", 20, "약초"},
      {"ABCD", 3, "ABC"},                // no terminator inside the field
      {"a약초", 4, "a약"},               // the second syllable would cross the end
      {"약\xB0", 4, "약"},               // a lead byte without its second byte
  };
  for (const Case& c : cases) {
    char out[32];
    CopyFieldText(c.field, c.size, out);
    EXPECT_STREQ(out, c.copied) << c.size;
  }
}

TEST_F(ItemMenuTest, TheStoredPicturesOfTheCommandBarTheListAndThePrompt) {
  SetGameMode(7);
  // Mixes usable items, books, a weapon and a key item so that the picture covers several marks.
  // The first stack's 12 units add a two-digit count beside the single digits.
  std::vector<int> ids = {1, 2, 5, 7, 15, 18, 19, kStatItem, kSpellBook, kTechBook, kWeapon, kKeyItem};
  Bag(ids);
  ItemBag[0].stacks[0].count = 12;
  // A painted pattern is captured as the background before the menu opens, so the stored pictures
  // do not depend on what was drawn earlier.
  PaintChecks(BackBuffer);
  MenuCapture.state = 1;
  DrawMenuCapture(BackBuffer);
  OpenItems();
  EXPECT_TRUE(MatchesMenuPicture(SurfaceArea(BackBuffer, 0, 0, 640, 480), "item_commands"));
  Command(kUseCommand);
  Frame();
  Press(kInputRight);
  EXPECT_TRUE(MatchesMenuPicture(SurfaceArea(BackBuffer, 0, 0, 640, 480), "item_list"));
  // Cell 5 holds id 18, the bell, which opens the prompt for the third picture.
  ToCell(5);
  Press(InputButton(1));
  Frame();
  EXPECT_TRUE(MatchesMenuPicture(SurfaceArea(BackBuffer, 0, 0, 640, 480), "item_prompt"));
}

}  // namespace
}  // namespace kt::test

namespace kt::test {
namespace {

// Changes only what the pack contains. The inherited SetUp then loads one picture that is too
// narrow and fails to find another, whose pixels stay null.
class ItemMenuBadDataTest : public ItemMenuFixture {
 public:
  void AddPictures(PackWriter& pack) override {
    // Marks only 20 wide and no "menumark.bmp".
    pack.AddEntry("LifeBar2.bmp", LifeBarSheetBmp());
    pack.AddEntry("dmoji.bmp", BarFontBmp());
    pack.AddEntry("grp004.bmp", PanelMenuSheetBmp());
    pack.AddEntry("itmmrk.bmp", ItemMarksBmp(20));
    pack.AddEntry("Hdigit.bmp", DigitBmp());
  }
};

TEST_F(ItemMenuBadDataTest, AFullBagOfOddIdsAndMissingPicturesDrawNothingAmiss) {
  EXPECT_EQ(MenuMarkPicture.pixels, nullptr);
  std::memset(ItemBag, 0, sizeof ItemBag);
  for (int i = 0; i < kBagStacks; ++i) {
    // 600 lies far past the 40-row item table and 0 is the empty id; cycling through six ids
    // spreads the odd ones over each page.
    static const int kIds[6] = {1, 0, 600, kType0Item, kType255Item, kWeapon};
    ItemBag[0].stacks[i] = {0, kIds[i % 6], 99};
  }
  ItemBag[0].used = kBagStacks;
  // The largest 32-bit amount gives the gold display its longest number.
  Gold = 0xFFFFFFFFu;
  OpenItems();
  Command(kUseCommand);
  InputRecord held = {};
  // The loop passes this record as pressed on the even frames too, so 600 frames bring 300 fresh
  // presses on top of the key being held.
  held.field[kInputDown] = 1;
  // Down held through the whole bag: 256 rows, the page's last at the bottom.
  for (int f = 0; f < 600; ++f) Frame(held, f % 2 ? InputRecord{} : held);
  EXPECT_EQ(Menu().PRM4, (kBagStacks - kItemPageCells) / 2);
  EXPECT_EQ(ItemMenuState.savedScroll, Menu().PRM4);
  for (int c = 0; c < kItemPageCells; ++c) {
    // A cell's stack is its own number plus two for each scrolled row. An id outside the table is
    // listed as 0, like an empty cell.
    const int id = ItemBag[0].stacks[c + 2 * Menu().PRM4].id;
    EXPECT_EQ(ItemListIds[c], id == 600 ? 0 : id) << c;
  }
  // A decide on the id-600 stack's cell finds no item.
  for (int c = 0; c < kItemPageCells; ++c)
    if (ItemBag[0].stacks[c + 2 * Menu().PRM4].id == 600) Menu().PRM1 = static_cast<uint8_t>(c);
  Press(InputButton(1));
  EXPECT_EQ(Menu().STATE, static_cast<uint32_t>(kItemList));
  // Only type 1's mark fits the 20-wide picture.
  Menu().shown = 0;
  Frame();
}

}  // namespace
}  // namespace kt::test

namespace kt::test {
namespace {

using ItemMenuPointerTest = ItemMenuFixture;

// Moving the pointer sets the cursor, and a left press also decides in the same frame. Mode 7 is
// needed for the bell to reach its prompt.
TEST_F(ItemMenuPointerTest, ThePointerChoosesCommandsCellsAndThePromptsAnswerAndTheRightButtonGoesBack) {
  SetGameMode(7);
  Bag({1, 2, 3, 18, 5});
  OpenItems();
  Mouse(168 + 10, 32 + 5);  // over the discard command
  Frame();
  EXPECT_EQ(Menu().PRM1, 1);
  Mouse(168 + 10, 32 + 5, true);
  Frame();
  EXPECT_EQ(Menu().STATE, static_cast<uint32_t>(kItemList));
  EXPECT_EQ(ItemMenuState.command, kDiscardCommand);
  Frame();
  // Row 1 of the right column is 2 * 1 + 1 = 3, the place of the bell in this bag.
  Mouse(348 + 30, 84 + 22 * 1 + 5);  // cell 3
  Frame();
  EXPECT_EQ(Menu().PRM1, 3);
  // The point lies on no list cell: the right button goes back wherever the pointer is.
  Mouse(100, 420, false, true);  // the right button: back to the commands
  Frame();
  EXPECT_EQ(Menu().STATE, static_cast<uint32_t>(kItemCommands));
  // Use, then the bell by a click on its cell: the prompt, its "no" under the pointer.
  Mouse(64 + 10, 32 + 5, true);
  Frame();
  Frame();
  Mouse(348 + 30, 84 + 22 * 1 + 5, true);
  Frame();
  ASSERT_EQ(Menu().STATE, static_cast<uint32_t>(kItemPrompt));
  // The prompt switches to its own page of mouse regions, and the answer has to switch back so
  // that the list's cells respond again.
  EXPECT_EQ(MouseRegionState.page, kItemPromptPage);
  Mouse(112 + 10, 400 + 5);
  Frame();
  EXPECT_EQ(Menu().PRM1, 1);
  Mouse(112 + 10, 400 + 5, true);
  Frame();
  EXPECT_EQ(Menu().STATE, static_cast<uint32_t>(kItemList));
  EXPECT_EQ(MouseRegionState.page, kItemMenuPage);
  EXPECT_EQ(CountItem(0, 18), 3);
  MouseAway();
}

TEST_F(ItemMenuPointerTest, InTheJoystickModeThePointerIsIgnoredAndTheKeysStillWork) {
  // In this mode the click on the discard command must neither move the cursor nor choose
  // anything.
  SettingsBlock.KeyMode = 1;
  Bag({1, 2, 3});
  OpenItems();
  Mouse(168 + 10, 32 + 5, true);
  Frame();
  EXPECT_EQ(Menu().PRM1, 0);
  EXPECT_EQ(Menu().STATE, static_cast<uint32_t>(kItemCommands));
  Command(kUseCommand);
  Frame();
  // The pointer rests on cell 1 while the cursor stays at 0; the key press that follows is what
  // takes it there.
  Mouse(348 + 30, 84 + 5);
  Frame();
  EXPECT_EQ(Menu().PRM1, 0);
  Press(kInputRight);
  EXPECT_EQ(Menu().PRM1, 1);
  MouseAway();
}

}  // namespace
}  // namespace kt::test
