/*
 * Checks how equipment is listed, previewed and exchanged, partly by calling the functions
 * directly and partly by working the page with keys and pointer. The page's window record carries
 * the state: STATE is 0 in the slot choice and 1 in the candidate list, PRM3 is the slot, PRM1 the
 * number of entries, PRM2 the scroll and PRM4 the highlighted row. The list holds what the member
 * can wear from the bag, or the learned spells for the talisman, followed by an empty entry of
 * value 0 that takes the equipment off. An exchange moves one unit out of the bag and the old item
 * back in.
 */
#include "menus/equip_page.h"

#include <gtest/gtest.h>

#include "engine/sprite.h"
#include "game/char_sprites.h"
#include "tests/menus/page_fixture.h"
#include "tests/support/msa_writer.h"

namespace kt::test {
namespace {

constexpr int kDaggerA = 40, kDaggerB = 41, kSpear = 42, kMailNotFor0 = 43, kShield = 44, kRing = 45;
// The rows of 177 and 185 are built like those of ordinary weapons and carry no mark of a curse.
// The curse follows from the item numbers, so these two cannot be moved to other rows as the
// ordinary gear could.
constexpr int kCursed = 177, kKindCursed = 185, kFirstBlade = 50;

class EquipPageTest : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    std::vector<ItemRow> rows = Items();
    // Makes room for the highest row used here, 185.
    rows.resize(200);
    rows[kDaggerA] = Gear("단검", 6, 10);
    rows[kDaggerB] = Gear("예검", 6, 20);
    rows[kSpear] = Gear("장창", 7, 30);
    // The mask has one bit for each member: 0xFE clears bit 0, which shuts out member 0 and still
    // admits member 1.
    rows[kMailNotFor0] = Gear("갑옷", 19, 0, 0xFE);
    rows[kMailNotFor0].defence = rows[kMailNotFor0].defence2 = 9;
    // Types 19 and 20 both belong to the armour slot, and type 21 to the accessory slot.
    rows[kShield] = Gear("방패", 20, 0);
    rows[kShield].defence = rows[kShield].defence2 = 4;
    rows[kRing] = Gear("반지", 21, 0);
    rows[kRing].magic = 6;
    // Fifteen distinct weapons, rows 50 to 64, enough to make the list longer than its 12 visible
    // rows.
    for (int k = 0; k < 15; ++k) rows[kFirstBlade + k] = Gear("칼날", 8, static_cast<int16_t>(k));
    rows[kCursed] = Gear("저주검", 6, 50);
    rows[kKindCursed] = Gear("마검", 6, 40);
    LoadItems(rows);
    CharacterRecord& leader = CharacterTable[0];
    leader.equipment[kWeaponSlot] = kDaggerA;
    leader.equipment[kArmourSlot] = -1;
    leader.equipment[kAccessorySlot] = -1;
    // Talisman values are the spell's index plus one, so 0 names no spell.
    leader.equipment[kTalismanSlot] = 0;
  }
  // The equipment page of the leader, standing in its slot choice.
  void OpenEquipPage() {
    OpenStatusPage();
    ToPage(kEquipPageMenu);
  }
  // Moves downwards only, so the slot must not lie above the current one, or the closing assertion
  // is reached in the wrong slot's list.
  void ChooseSlot(int slot) {
    while (Equip().PRM3 < slot) Press(kInputDown);
    Press(InputButton(1));
    ASSERT_EQ(Equip().STATE, 1u);
  }
  void ToRow(int row) {
    // Steps one row at a time in either direction. The limit of 20 presses exceeds the 12 visible
    // rows and ends the loop if the row cannot be reached.
    for (int k = 0; k < 20 && Equip().PRM4 != row; ++k) Press(Equip().PRM4 < row ? kInputDown : kInputUp);
  }
  static std::vector<int> Candidates(int c, int slot) {
    int32_t values[600];
    // Returns the bare candidates in list order; the empty entry is added by the page and does not
    // appear here.
    const int n = CollectEquipCandidates(c, slot, values, nullptr, 600);
    return std::vector<int>(values, values + n);
  }
};

TEST_F(EquipPageTest, AnArmourWhoseMaskLeavesTheMemberOutIsNotListed) {
  Bag({kMailNotFor0, kShield, kRing, kDaggerB});
  // The results keep the bag's order, and the dagger the leader wears is not among them because it
  // is not in the bag.
  EXPECT_EQ(Candidates(0, kArmourSlot), (std::vector<int>{kShield}));
  EXPECT_EQ(Candidates(1, kArmourSlot), (std::vector<int>{kMailNotFor0, kShield}));
  EXPECT_EQ(Candidates(0, kAccessorySlot), (std::vector<int>{kRing}));
  EXPECT_EQ(Candidates(0, kWeaponSlot), (std::vector<int>{kDaggerB}));
  // Member 9 gets an empty list although the bag holds a dagger.
  EXPECT_EQ(Candidates(9, kWeaponSlot), (std::vector<int>{}));
}

TEST_F(EquipPageTest, FifteenCandidatesMakeSixteenEntriesAndHeldDownStopsAtScrollFourOnTheEmptyEntry) {
  std::vector<int> ids;
  for (int k = 0; k < 15; ++k) ids.push_back(kFirstBlade + k);
  Bag(ids, 1);
  OpenEquipPage();
  ChooseSlot(kWeaponSlot);
  EXPECT_EQ(Equip().PRM1, 16);
  InputRecord down = {};
  down.field[kInputDown] = 1;
  InputRecord none = {};
  // The key counts as pressed in the first frame only; the other steps come from its being held.
  // The 16 entries less 12 visible rows give the greatest scroll, 4, and row 11 at scroll 4 is
  // entry 15, the empty one.
  for (int k = 0; k < 30; ++k) Frame(down, k == 0 ? down : none);
  EXPECT_EQ(Equip().PRM4, 11);
  EXPECT_EQ(Equip().PRM2, 4);
  EXPECT_EQ(EquipCandidates[11], 0);
  // EquipCandidates holds the visible rows, not the whole list: at scroll 4 its first row is blade
  // 50 + 4.
  EXPECT_EQ(EquipCandidates[0], kFirstBlade + 4);
  // The arrows held with the left button scroll one entry a frame, within 0 .. 4.
  Mouse(480, 452, false, false, true);  // up arrow, region 16
  // Two frames more than the way from 4 to 0 needs, to show that the scroll stops there.
  for (int k = 0; k < 6; ++k) Frame();
  EXPECT_EQ(Equip().PRM2, 0);
  Mouse(510, 452, false, false, true);  // down arrow, region 17
  Frame();
  EXPECT_EQ(Equip().PRM2, 1);
  MouseAway();
}

TEST_F(EquipPageTest, WithTwelveEntriesOrFewerTheHeldArrowsDoNothingAndThePointerPicksARow) {
  Bag({kDaggerB, kSpear}, 1);
  OpenEquipPage();
  Mouse(100, 244);  // slot 1's region selects the armour slot
  Frame();
  EXPECT_EQ(Equip().PRM3, 1);
  Mouse(100, 220, true);  // a click on the weapon slot: chosen and decided
  Frame();
  Frame();
  EXPECT_EQ(Equip().PRM3, 0);
  EXPECT_EQ(Equip().STATE, 1u);
  // Two weapons from the bag and the empty entry. All three fit, so the arrow held below leaves
  // the scroll at 0.
  EXPECT_EQ(Equip().PRM1, 3);
  Mouse(510, 452, false, false, true);
  for (int k = 0; k < 3; ++k) Frame();
  EXPECT_EQ(Equip().PRM2, 0);
  // Rows are 20 pixels high from y = 214, so y = 314 is row 5; the highlight is limited to row 2,
  // the last entry.
  Mouse(500, 214 + 20 * 5);  // row 5 lies past the list: the last row
  Frame();
  EXPECT_EQ(Equip().PRM4, 2);
  Mouse(500, 234, true);  // row 1 clicked: the spear equipped
  Frame();
  Frame();
  EXPECT_EQ(CharacterTable[0].equipment[kWeaponSlot], kSpear);
  MouseAway();
}

TEST_F(EquipPageTest, TheEmptyWeaponEntryReturnsTheWeaponShowsBareHandsAndStoresMinusOne) {
  // With no weapon in the bag the list consists of the empty entry alone, so the first decision
  // already takes the dagger off.
  Bag({kRing}, 1);
  OpenEquipPage();
  ChooseSlot(kWeaponSlot);
  EXPECT_EQ(Equip().PRM1, 1);
  EXPECT_EQ(EquipCandidates[0], 0);
  Press(InputButton(1));
  EXPECT_EQ(Equip().STATE, 0u);
  EXPECT_EQ(CharacterTable[0].equipment[kWeaponSlot], -1);
  EXPECT_EQ(CountItem(0, kDaggerA), 1);
  char name[40];
  FormatEquipmentName(kWeaponSlot, CharacterTable[0], name, sizeof name);
  // The name contains a full-width space, which an ordinary one would not match.
  EXPECT_STREQ(name, "맨　손");
  // The key colour at this point means that nothing was drawn there.
  EXPECT_EQ(TextPixel(250, 134), MenuKeyColour());  // no weapon mark in the character window
}

TEST_F(EquipPageTest, ThePreviewedValuesAreTheValuesAfterTheEquip) {
  Bag({kDaggerB, kSpear, kShield, kRing}, 2);
  struct Case {
    int slot, value;
  };
  for (const Case& c : {Case{kWeaponSlot, kDaggerB}, Case{kWeaponSlot, kSpear}, Case{kWeaponSlot, 0},
                        Case{kArmourSlot, kShield}, Case{kAccessorySlot, kRing}, Case{kAccessorySlot, 0}}) {
    SCOPED_TRACE(c.slot * 1000 + c.value);
    int args[3] = {-1, -1, -1};
    // For the functions with trial equipment -1 keeps what the slot wears and -2 leaves it empty,
    // so the empty entry's 0 has to be translated.
    args[c.slot] = c.value > 0 ? c.value : -2;
    // The trial values are taken before the exchange, because afterwards the worn equipment they
    // build on has changed. The cases run on from one another: the shield, for example, is tried
    // after the weapon has been taken off.
    const int attack = GetAttackWith(0, args[0], args[1], args[2]);
    const int defence = GetDefenceWith(0, args[0], args[1], args[2]);
    const int magic = GetMagicWith(0, args[0], args[1], args[2]);
    ASSERT_EQ(EquipFromPage(0, c.slot, c.value), 1);
    EXPECT_EQ(GetAttack(0), attack);
    EXPECT_EQ(GetDefence(0), defence);
    EXPECT_EQ(GetMagic(0), magic);
  }
}

// The preview's three numbers as the slots window holds them, and as the digit font draws values.
std::vector<uint16_t> PreviewArea(const uint16_t* text) {
  std::vector<uint16_t> area;
  // Cuts 40 by 72 pixels out of the 352 wide text layer, enough for the three numbers, which stand
  // 24 rows apart.
  for (int y = 12; y < 84; ++y)
    for (int x = 304; x < 344; ++x) area.push_back(text[y * 352 + x]);
  return area;
}
std::vector<uint16_t> DrawnPreview(int attack, int defence, int magic) {
  // Filled with the key colour, as the empty parts of the window's own text are, so that the
  // comparison covers the background too. The layer only borrows this memory, so the vector must
  // outlive the drawing.
  std::vector<uint16_t> scratch(352 * 120, MenuKeyColour());
  ImageRecord layer = {352, 120, reinterpret_cast<uint8_t*>(scratch.data()), nullptr};
  SetNumberStyle(12, 3, 0, 0);
  DrawNumber(&layer, 306, 13, attack, 0);
  DrawNumber(&layer, 306, 37, defence, 0);
  DrawNumber(&layer, 306, 61, magic, 0);
  return PreviewArea(scratch.data());
}

TEST_F(EquipPageTest, ThePreviewShowsTheValuesWithTheHighlightedCandidateAndNoneForTheTalisman) {
  Bag({kDaggerB, kSpear}, 1);
  OpenEquipPage();
  // Taken in the slot choice, before a candidate is highlighted, as the picture of a preview
  // without numbers.
  const std::vector<uint16_t> idle = PreviewArea(EquipWindowText(0));
  ChooseSlot(kWeaponSlot);
  struct Case {
    int row, weapon;
  };
  for (const Case& c : {Case{0, kDaggerB}, Case{1, kSpear}, Case{2, -2}}) {
    SCOPED_TRACE(c.row);
    ToRow(c.row);
    EXPECT_EQ(PreviewArea(EquipWindowText(0)),
              DrawnPreview(GetAttackWith(0, c.weapon, -1, -1), GetDefenceWith(0, c.weapon, -1, -1),
                           GetMagicWith(0, c.weapon, -1, -1)));
  }
  EXPECT_NE(PreviewArea(EquipWindowText(0)), idle);
  Press(InputButton(2));
  EXPECT_EQ(PreviewArea(EquipWindowText(0)), idle);
  // One learned spell gives the talisman list a candidate to highlight, so the missing numbers are
  // not due to an empty list.
  MagicLearnTable[0][2].flags = kLearned;
  ChooseSlot(kTalismanSlot);
  EXPECT_EQ(PreviewArea(EquipWindowText(0)), idle);
}

TEST_F(EquipPageTest, TheCurseFollowsWhatIsWorn) {
  Bag({kCursed, kKindCursed, kShield, kDaggerB}, 2);
  auto cursed = [] { return GetStatus(kWhoCharacter, 0, 9998); };
  ASSERT_EQ(EquipFromPage(0, kWeaponSlot, kCursed), 1);
  EXPECT_EQ(cursed(), 1);
  ASSERT_EQ(EquipFromPage(0, kArmourSlot, kShield), 1);
  EXPECT_EQ(cursed(), 1);  // a new armour keeps it
  ASSERT_EQ(EquipFromPage(0, kWeaponSlot, kDaggerB), 1);
  EXPECT_EQ(cursed(), 0);
  // With specialWeapon at 0 this weapon curses its wearer. With 1 it does not, and since an
  // exchange in any slot works the curse out anew, taking off the armour is enough to lift it
  // while the weapon stays on.
  CharacterTable[0].specialWeapon = 0;
  ASSERT_EQ(EquipFromPage(0, kWeaponSlot, kKindCursed), 1);
  EXPECT_EQ(cursed(), 1);
  CharacterTable[0].specialWeapon = 1;
  ASSERT_EQ(EquipFromPage(0, kArmourSlot, 0), 1);
  EXPECT_EQ(cursed(), 0);
}

TEST_F(EquipPageTest, TheTalismanListHoldsLearnedSpellsOnlyBelowTheSpellCount) {
  MagicLearnTable[0][2].flags = kLearnable | kLearned;
  MagicLearnTable[0][5].flags = kLearnable | kLearned;
  // Index 7 can be learned but has not been, and index 40 is learned but lies past the spell
  // count; both stay out of the list. Indices 2 and 5 give the values 3 and 6.
  MagicLearnTable[0][7].flags = kLearnable;
  MagicLearnTable[0][40].flags = kLearnable | kLearned;
  EXPECT_EQ(Candidates(0, kTalismanSlot), (std::vector<int>{3, 6}));
  OpenEquipPage();
  ChooseSlot(kTalismanSlot);
  EXPECT_EQ(Equip().PRM1, 3);
  ToRow(1);
  Press(InputButton(1));
  EXPECT_EQ(CharacterTable[0].equipment[kTalismanSlot], 6);
  ChooseSlot(kTalismanSlot);
  ToRow(2);
  Press(InputButton(1));
  // The empty entry stores -1 here as well, not the 0 the slot began with.
  EXPECT_EQ(CharacterTable[0].equipment[kTalismanSlot], -1);
}

TEST_F(EquipPageTest, AnOldItemTheBagCannotTakeBackRefusesTheEquip) {
  struct Case {
    const char* name;
    int oldCount;    // stacks of the old item held (0 none)
    int newCount;    // units of the new item's stack
    bool fullBag;
    int answer;
  };
  // A stack holds at most 99 units. In the full bag a stack of 2 leaves 1 behind and frees no
  // place for the old dagger, whereas a stack of 1 disappears and makes room. With 98 held the
  // returned dagger is the 99th; with 99 there is no room for it.
  for (const Case& c : {Case{"full bag", 0, 2, true, 0}, Case{"99 held", 99, 2, false, 0},
                        Case{"the new stack frees one", 0, 1, true, 1}, Case{"98 held", 98, 2, false, 1}}) {
    SCOPED_TRACE(c.name);
    Fresh();
    std::memset(ItemBag, 0, sizeof ItemBag);
    ItemBag[0].stacks[ItemBag[0].used++] = {0, kDaggerB, c.newCount};
    if (c.oldCount) ItemBag[0].stacks[ItemBag[0].used++] = {0, kDaggerA, c.oldCount};
    while (c.fullBag && ItemBag[0].used < kBagStacks) ItemBag[0].stacks[ItemBag[0].used++] = {0, kRing, 1};
    const ItemBagRecord before = ItemBag[0];
    OpenEquipPage();
    ChooseSlot(kWeaponSlot);
    const uint32_t heard = Heard();
    Press(InputButton(1));
    if (c.answer == 0) {
      EXPECT_EQ(Heard(), heard + 1);  // "149"
      EXPECT_EQ(CharacterTable[0].equipment[kWeaponSlot], kDaggerA);
      // A refused exchange must leave the bag exactly as it was: no unit of the new item may be
      // missing and no stack moved.
      EXPECT_EQ(std::memcmp(&before, &ItemBag[0], sizeof before), 0);
      EXPECT_EQ(Equip().STATE, 1u);
    } else {
      EXPECT_EQ(CharacterTable[0].equipment[kWeaponSlot], kDaggerB);
      EXPECT_EQ(CountItem(0, kDaggerA), c.oldCount + 1);
    }
  }
}

// A base animation of `parts` one-part patterns over "c.bmp".
Bytes BaseAnimation(int parts) {
  MsaWriter w;
  w.AddImage("c.bmp");
  // The number of patterns tells the variants apart: whichever file was loaded shows in how many
  // graphics the member takes up.
  for (int k = 0; k < parts; ++k) w.AddPattern({MsaPart(4, 4, 0, 0, 4 * (k % 4))});
  w.AddAnime({MsaRepeat(0), MsaShow(0, 3), MsaRepeatEnd()});
  return w.Build();
}

TEST_F(EquipPageTest, AWeaponOfAnotherTypeReloadsAWalkersAnimationsOnAFloor) {
  PackWriter pack;
  // The pack written below replaces the fixture's own, so the page's pictures have to go into it
  // again.
  AddPagePictures(pack, PageConsBmp(), false);
  IndexPicture picture(16, 4);
  picture.Fill(0, 0, 16, 4, 9);
  pack.AddEntry("c.bmp", picture.Bmp());
  pack.AddEntry("char0000.msa", BaseAnimation(4));  // the variant of type 6
  pack.AddEntry("char0010.msa", BaseAnimation(8));  // the variant of type 7
  folder.Write("grpdata.pac", pack.Build());
  SPR_InitSpriteSystem(1, "grpdata.pac", BackBuffer);
  SetGameMode(7);
  CharInitTable[0].weaponTypes[0] = 6;
  CharInitTable[0].weaponTypes[1] = 7;
  LoadMemberAnimeData(0, 0);
  // The leader wears a type 6 dagger, so the file with 4 patterns is loaded first.
  ASSERT_EQ(MemberNextGraphic[0], MemberGraphicBase[0] + 4);
  Bag({kSpear, kDaggerB}, 2);
  ASSERT_EQ(EquipFromPage(0, kWeaponSlot, kSpear), 1);
  EXPECT_EQ(MemberNextGraphic[0], MemberGraphicBase[0] + 8);
  // A false value as a marker: a reload would overwrite it, so finding 0 again shows that none
  // took place.
  MemberNextGraphic[0] = 0;
  ASSERT_EQ(EquipFromPage(0, kWeaponSlot, kSpear), 1);  // the same weapon again: no reload
  EXPECT_EQ(MemberNextGraphic[0], 0);
  ASSERT_EQ(EquipFromPage(0, kWeaponSlot, kDaggerB), 1);
  EXPECT_EQ(MemberNextGraphic[0], MemberGraphicBase[0] + 4);
  // A member who does not walk is not reloaded.
  CharInitTable[3].weaponTypes[1] = 7;
  const int32_t before[3] = {MemberNextGraphic[0], MemberNextGraphic[1], MemberNextGraphic[2]};
  ASSERT_EQ(EquipFromPage(3, kWeaponSlot, kSpear), 1);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(MemberNextGraphic[s], before[s]) << s;
  SPR_FreeSpriteSystem();
}

TEST_F(EquipPageTest, EquipmentOutsideTheItemTableCountsAsNone) {
  Bag({kDaggerB}, 1);
  for (int bad : {32767, -5}) {
    SCOPED_TRACE(bad);
    // 32767 lies far past the 200 rows and -5 before the first; both must read as bare hands. The
    // -5 of the last pass is still worn in the exchange below, where the single dagger leaves the
    // bag and no old item enters it.
    CharacterTable[0].equipment[kWeaponSlot] = static_cast<int16_t>(bad);
    char name[40];
    FormatEquipmentName(kWeaponSlot, CharacterTable[0], name, sizeof name);
    EXPECT_STREQ(name, "맨　손");
  }
  ASSERT_EQ(EquipFromPage(0, kWeaponSlot, kDaggerB), 1);
  EXPECT_EQ(GetBagSize(0), 0);  // nothing came back
}

}  // namespace
}  // namespace kt::test
