/*
 * Takes forged weapons through the blacksmith's two services, raising their power and changing
 * their element. Power runs from the weapon list on page 1 to the confirmation on page 2; an
 * element goes from the weapon list on page 3 through the element list on page 4 to the
 * confirmation on page 5. A yes starts a wait, and gold and weapon change together on the seventh
 * frame after it. The smithy's level in the house limits the power, while the forged item table
 * holds each weapon's level and element. Message numbers have a meaning only within their page, so
 * the tests check the spoken line as well.
 */
#include "frontend/blacksmith.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/frontend/town_fixture.h"
#include "tests/support/required_tool.h"

namespace kt {
namespace {

constexpr int kSword = 0;  // forged entry 0: item 199 "검"
constexpr int kSpear = 1;  // entry 1: item 239 "창"

// Bag 0 holds the forged sword 199 and spear 239, and an ordinary item between them.
class BlacksmithTest : public test::TownFixture {
 protected:
  // The spear goes in before the sword, so a stock in bag order would differ from the id order the
  // shop has to show.
  void SetUp() override {
    test::TownFixture::SetUp();
    AddItem(0, 239, 1, 0);
    AddItem(0, 5, 3, 0);
    AddItem(0, 199, 1, 0);
  }
  std::string Line() {
    char text[256];
    BlacksmithLine(text, sizeof text);
    return text;
  }
  // Clears every room first, so the smithy in room 2 is the only one; level 0 leaves the house
  // without a smithy.
  static void Smithy(int level) {
    for (HouseRoom& r : HouseRooms.rooms) r = {-1, 0};
    HouseRooms.rooms[0] = {0, 1};
    if (level) HouseRooms.rooms[2] = {kSmithyRoomKind, static_cast<int16_t>(level)};
  }
  // From the menu to the weapon list of menu row 0 (power) or 1 (element), on weapon row.
  void ToWeapon(int menuRow, int row) {
    for (int i = 0; i < menuRow; ++i) Frame({kDown});
    Press({kDecide});
    Frame();
    for (int i = 0; i < row; ++i) Frame({kDown});
    ASSERT_EQ(Facility.cursor[1], row);
  }
};

TEST_F(BlacksmithTest, TheSmithysLevelSetsTheLimit) {
  const struct {
    int level, limit;
  } cases[] = {{0, 0}, {1, 30}, {2, 60}, {3, 99}, {7, 0}};
  for (const auto& c : cases) {
    Smithy(c.level);
    EXPECT_EQ(GetForgeLimit(), c.limit) << c.level;
  }
  // A step costs 100 times the level it leads to: from +29 to +30 is 3,000.
  EXPECT_EQ(GetForgePowerPrice(0), 100);
  EXPECT_EQ(GetForgePowerPrice(29), 3000);
  EXPECT_STREQ(GetElementName(40), "무속성");
  EXPECT_STREQ(GetElementName(-3), "무속성");
  EXPECT_STREQ(GetElementName(6), "성속성");
}

TEST_F(BlacksmithTest, TheStockHoldsTheForgedWeaponsOfTheBagInIdOrder) {
  OpenToMenu(11);
  // The ordinary item 5 is left out. Each entry's value is the weapon's index in the forged table,
  // through which its level and element are found.
  EXPECT_EQ(Facility.limit, 2);
  EXPECT_EQ(Facility.stock[0].item, 199);
  EXPECT_EQ(Facility.stock[0].value, static_cast<uint32_t>(kSword));
  EXPECT_EQ(Facility.stock[1].item, 239);
  EXPECT_EQ(Facility.stock[1].value, static_cast<uint32_t>(kSpear));
  EXPECT_EQ(Facility.panel[0].state, 3) << "the title";
}

TEST_F(BlacksmithTest, WithoutASmithyTheGoldIsAskedFirstThenTheLimitRefuses) {
  Smithy(0);
  ForgedItemTable[kSword].level = 5;
  // From +5 a step costs 600. One gold less brings the money line; the exact price passes that
  // check and meets the limit of 0.
  Gold = 599;
  OpenToMenu(11);
  ToWeapon(0, 0);
  EXPECT_EQ(Line(), "어떤　무기를　단련시켜줄까？");
  Sounds();
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 2);
  EXPECT_EQ(Line(), "돈이　부족한　것　같군．");
  EXPECT_EQ(Sounds(), Names{"028"});
  Gold = 600;
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 1);
  EXPECT_EQ(Line(), "더이상　단련시켜줄　수　없어．");
  EXPECT_EQ(Facility.page, 1);
  EXPECT_EQ(GetForgeLevel(kSword), 5);
}

TEST_F(BlacksmithTest, ALevelOneSmithyRaisesPlus29ToPlus30OnTheSeventhFrameThenNoMore) {
  Smithy(1);
  ForgedItemTable[kSword].level = 29;
  Gold = 10000;
  OpenToMenu(11);
  ToWeapon(0, 0);
  // 10,000 gold covers the 3,000 for this step.
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  EXPECT_EQ(Line(), "진짜　괜찮겠어？");
  EXPECT_EQ(Facility.panel[5].state, 7);
  Sounds();
  Frame({kDecide});  // yes
  EXPECT_EQ(Facility.message, 1);
  EXPECT_EQ(Line(), "그럼　잠깐　기다려．");
  EXPECT_EQ(Sounds(), Names{"148"});
  // For six frames neither gold nor level may change; both do on the next one.
  for (int n = 1; n < 7; ++n) {
    Frame();
    EXPECT_EQ(Gold, 10000u) << n;
    EXPECT_EQ(GetForgeLevel(kSword), 29) << n;
  }
  EXPECT_TRUE(Sounds().empty());
  Frame();  // the seventh
  EXPECT_EQ(Gold, 7000u);
  EXPECT_EQ(GetForgeLevel(kSword), 30);
  EXPECT_EQ(Sounds(), Names{"132"});
  EXPECT_EQ(Facility.message, 8);
  EXPECT_EQ(Line(), "<c3검＋３０>이　되었다！");
  EXPECT_EQ(Facility.yesNoCursor, 0) << "no box while working";
  // The result waits for a key however long it is shown, and the unchanged gold proves that the
  // work is not paid for twice.
  for (int n = 0; n < 300; ++n) Frame();
  EXPECT_EQ(Facility.message, 9) << "the counter waits";
  EXPECT_EQ(Facility.page, 2);
  EXPECT_EQ(Gold, 7000u);
  Press({kDecide});
  EXPECT_EQ(Facility.page, 1);
  EXPECT_EQ(Facility.panel[5].state, 3);

  // +30 is the level-1 smithy's limit.
  Frame({kDecide});
  // The next step would cost 3,100 and 7,000 gold is left, so it is the limit that refuses.
  EXPECT_EQ(Facility.message, 1);
  EXPECT_EQ(GetForgeLevel(kSword), 30);
}

TEST_F(BlacksmithTest, NoOnThePowerConfirmationGoesBackToTheList) {
  Smithy(3);
  OpenToMenu(11);
  ToWeapon(0, 1);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  // The box opens on yes; right moves to no.
  Right();
  Press({kDecide});
  EXPECT_EQ(Facility.page, 1);
  EXPECT_EQ(GetForgeLevel(kSpear), 0);
  EXPECT_EQ(Gold, 1000u);
}

TEST_F(BlacksmithTest, AnElementCostsAThousandAndTheWeaponsOwnIsRefused) {
  ForgedItemTable[kSpear].attribute = 2;
  Gold = 2500;
  OpenToMenu(11);
  ToWeapon(1, 1);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 4);
  EXPECT_EQ(Facility.panel[6].state, 3);
  Frame();
  Frame({kDown});
  // The list has no row for element 0, so row n stands for element n + 1.
  ASSERT_EQ(Facility.cursor[2], 1);  // element 2, the spear's own
  Sounds();
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 1);
  EXPECT_EQ(Line(), "이미　그　속성이라구．");
  EXPECT_EQ(Sounds(), Names{"028"});
  EXPECT_EQ(Facility.page, 4);

  Frame({kDown});  // element 3
  Press({kDecide});
  ASSERT_EQ(Facility.page, 5);
  Frame({kDecide});
  // The decide frame is not counted: these are the six waiting frames, and the next one changes
  // the element and takes the 1,000 gold.
  for (int n = 1; n < 7; ++n) Frame();
  EXPECT_EQ(GetForgeAttribute(kSpear), 2);
  Frame();
  EXPECT_EQ(GetForgeAttribute(kSpear), 3);
  EXPECT_EQ(Gold, 1500u);
  EXPECT_EQ(Line(), "<c3창>은　<c2풍속성>이　되었다！");
  Frame();
  Press({kDecide});
  // After the work the shop returns to the weapons, not to the elements.
  EXPECT_EQ(Facility.page, 3);
  EXPECT_EQ(Facility.panel[6].state, 0);
  EXPECT_EQ(Facility.panel[5].state, 3);

  // With less than 1,000 gold the weapon list refuses.
  Gold = 999;
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 1);
  EXPECT_EQ(Line(), "돈이　부족한　것　같군．");
  // Cancel on the element list goes back to the weapons.
  Gold = 1000;
  Press({kDecide});
  ASSERT_EQ(Facility.page, 4);
  Press({kCancel});
  EXPECT_EQ(Facility.page, 3);
}

TEST_F(BlacksmithTest, TheResultLineTakesTheParticleOfTheLastSyllable) {
  const struct {
    const char* weapon;
    const char* element;
    const char* want;
  } cases[] = {
      {"검", nullptr, "<c3검>이　되었다！"},
      {"도끼", nullptr, "<c3도끼>가　되었다！"},
      {"검＋２", nullptr, "<c3검＋２>가　되었다！"},
      {"도끼", "바다", "<c3도끼>는　<c2바다>가　되었다！"},
      {"도끼", "염속성", "<c3도끼>는　<c2염속성>이　되었다！"},
      {"검", "바다", "<c3검>은　<c2바다>가　되었다！"},
      {"검", "염속성", "<c3검>은　<c2염속성>이　되었다！"},
  };
  for (const auto& c : cases) {
    char line[128];
    FormatForgeResult(line, sizeof line, c.weapon, c.element);
    EXPECT_STREQ(line, c.want);
  }
}

TEST_F(BlacksmithTest, WithoutAForgedWeaponBothListsSayNoneAndDecideGoesBack) {
  std::memset(ItemBag, 0, sizeof ItemBag);
  OpenToMenu(11);
  EXPECT_EQ(Facility.limit, 0);
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    // Brings the menu cursor to the top, so the downs that follow count from row 0.
    for (int i = 0; i < 3; ++i) Frame({kUp});
    for (int i = 0; i < row; ++i) Frame({kDown});
    Press({kDecide});
    Frame();
    EXPECT_EQ(Facility.message, row == 0 ? 3 : 2);
    EXPECT_EQ(Line(), row == 0 ? "유감스럽게도　넌　<c3궁극의　무기>가　없군．"
                               : "유감스럽게도　넌　<c3궁극의　무기>를　가지고　있지　않군．");
    Press({kDecide});
    EXPECT_EQ(Facility.page, 0);
  }
}

// The power list: the sword at +30 (at the level-1 limit: dimmed, a dash), the spear at +12 with
// element 40 from a damaged save, read as none; the gold allows the spear's price.
TEST_F(BlacksmithTest, TheForgeListWithADimmedRowAndADash) {
  // The stored picture contains text drawn with this face, so without it no comparison is
  // possible.
  if (!test::RealFace()) KT_MISSING_TOOL("the Baekmuk Gulim face (fonts-baekmuk)");
  Smithy(1);
  ForgedItemTable[kSword].level = 30;
  ForgedItemTable[kSpear].level = 12;
  ForgedItemTable[kSpear].attribute = 40;
  // The spear's step from +12 costs 1,300.
  Gold = 1500;
  OpenToMenu(11);
  ToWeapon(0, 1);
  // A fixed counter and a forced repaint make the picture independent of the frames run before it.
  FieldState.frameCounter = 0;
  Facility.repaint = 1;
  Frame();
  EXPECT_TRUE(MatchesTownPicture(Screen(), "blacksmith_forge_list"));
}

}  // namespace
}  // namespace kt
