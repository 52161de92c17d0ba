#include "frontend/inn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/facility_input.h"
#include "frontend/facility.h"
#include "frontend/house.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/party.h"
#include "game/save.h"
#include "game/sound_wrappers.h"
#include "game/status.h"
#include "maps/event_map.h"
#include "tests/frontend/facility_fixture.h"

namespace kt {
namespace {

// The inn on real state: three members (characters 0-2, character 0 leading), gold, the
// headers read from the folder.
class InnTest : public test::FacilityFixture {
 protected:
  void SetUp() override {
    test::FacilityFixture::SetUp();
    ClearParty();
    std::memset(CharacterTable, 0, sizeof CharacterTable);
    std::memset(ScenarioVars, 0, sizeof ScenarioVars);
    std::memset(SaveHeaderTable, 0, sizeof SaveHeaderTable);
    ResetHouseRooms(1);
    PlayTime = {};
    CurrentEventMap = 63;
    for (int c = 0; c < 3; ++c) {
      CharacterRecord& r = CharacterTable[c];
      r.present = 1;
      r.stats.level = static_cast<uint8_t>(5 + c);
      r.stats.maxHp = 100;
      r.stats.maxSp = 40;
      r.stats.hp = 100;
      r.stats.sp = 40;
      for (int16_t& e : r.equipment) e = -1;
      r.fieldSlot = -1;
      Roster[c] = {1, static_cast<uint32_t>(c), -1};
    }
    FieldParty[0] = {1, 0, 0};
    Roster[0].fieldSlot = 0;
    CharacterTable[0].fieldSlot = 0;
    Gold = 30;
    BgmState.fade = {};
  }
  void TearDown() override {
    ClearParty();
    std::memset(CharacterTable, 0, sizeof CharacterTable);
    std::memset(ScenarioVars, 0, sizeof ScenarioVars);
    Gold = 0;
    test::FacilityFixture::TearDown();
  }

  // Opens the variant with every animation at once and runs to its main menu, where the pointer
  // is over no row until a key puts it on row 0.
  void OpenToMenu(int variant) {
    SettingsBlock.EffectSkip = 1;
    StartFacility(3, variant);
    ASSERT_TRUE(RunToStep(5));
    ASSERT_EQ(Facility.page, 0);
    Frame();
    ASSERT_EQ(Facility.cursor[0], -1);
    Frame({kUp});
    ASSERT_EQ(Facility.cursor[0], 0);
    Sounds();
  }
  // Frames with the keys until the facility is back in its running step (panels still).
  void Settle() {
    for (int n = 0; n < 40 && Facility.step != 5 && Facility.active; ++n) Frame();
  }
  // One frame of keys, then the panels' animation.
  void Press(std::initializer_list<int> keys) {
    Frame(keys);
    Settle();
  }
  std::string Line() {
    char text[256];
    InnLine(text, sizeof text);
    return text;
  }
  static std::vector<uint8_t> States() {
    std::vector<uint8_t> s;
    for (const FacilityPanel& p : Facility.panel) s.push_back(p.state);
    return s;
  }
  // Runs the visit to its close; the frames run.
  int RunToClose(int limit = 200) {
    for (int n = 0; n < limit; ++n)
      if (Frame()) return n + 1;
    return -1;
  }
};

TEST_F(InnTest, WithoutThirtyGoldTheInnRefusesAndTheLineGoesAfterSixteenFrames) {
  Gold = 29;
  OpenToMenu(0);
  const std::string greeting = Line();
  EXPECT_EQ(greeting, "어서　오십시오．여기는　<c3여관>입니다．");
  Frame({kDecide});
  EXPECT_EQ(Sounds(), Names{"028"});
  EXPECT_EQ(Facility.page, 0);
  EXPECT_EQ(Facility.step, 5);
  EXPECT_EQ(Line(), "돈이　부족하군요···．");
  EXPECT_EQ(Gold, 29u);
  for (int n = 0; n < 15; ++n) Frame();
  EXPECT_EQ(Line(), "돈이　부족하군요···．") << "16 frames of the line";
  Frame();
  EXPECT_EQ(Line(), greeting);
  EXPECT_EQ(Facility.message, 0);
}

TEST_F(InnTest, ANightCostsThirtyGoldRestoresThePartyAndEndsInTheDark) {
  CharacterTable[0].stats.hp = 7;
  CharacterTable[1].stats.sp = 0;
  SetStatus(kWhoCharacter, 1, 200, 1, 0);
  SetStatus(kWhoCharacter, 1, 206, 1, 0);
  CharacterTable[2].stats.hp = 0;
  CharacterTable[2].action = kActionDying;
  SetStatus(kWhoCharacter, 2, kStatusKnockedOut, 1, 0);
  OpenToMenu(0);

  Press({kDecide});  // the stay
  EXPECT_EQ(Facility.page, 1);
  EXPECT_EQ(Sounds(), Names{"148"});
  EXPECT_EQ(Line(), "숙박은　１박에　<c3３０Ｇ>입니다．\n묵으시겠습니까？");
  EXPECT_EQ(Facility.panel[3].state, 7) << "the menu dims";
  Frame();
  EXPECT_EQ(Facility.panel[6].state, 4) << "the party is shown every frame";
  EXPECT_EQ(InnShownHeader(), &SaveHeaderTable[kLiveHeader]);

  Frame({kDecide});  // yes
  EXPECT_EQ(Gold, 0u);
  EXPECT_EQ(CharacterTable[0].stats.hp, 100);
  EXPECT_EQ(CharacterTable[1].stats.sp, 40);
  EXPECT_EQ(GetStatus(kWhoCharacter, 1, 200), 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 1, 206), 0);
  EXPECT_EQ(CharacterTable[2].stats.hp, 0) << "a knocked-out member stays down";
  EXPECT_NE(GetStatus(kWhoCharacter, 2, kStatusKnockedOut), 0);
  EXPECT_EQ(ScenarioVars[10], 1u);
  EXPECT_EQ(BgmState.fade.target, 200);
  EXPECT_EQ(BgmState.fade.steps, 60);
  EXPECT_EQ(Sounds(), (Names{"092", "148"}));

  // Even with the animations at once the night fades to black one step a frame.
  ASSERT_TRUE(RunToStep(3));
  Frame();
  EXPECT_EQ(FieldFade.targetR, 0);
  EXPECT_EQ(FieldFade.targetG, 0);
  EXPECT_EQ(FieldFade.frames, 60);
  EXPECT_EQ(Facility.fade, 7);
  EXPECT_EQ(RunToClose(), 8);
  EXPECT_EQ(GetFieldSubState(), 0);
  EXPECT_EQ(ScenarioVars[10], 1u) << "the script clears the night";
}

TEST_F(InnTest, CancelAndNoOnTheStayGoBackToTheMenu) {
  OpenToMenu(0);
  for (bool byNo : {false, true}) {
    SCOPED_TRACE(byNo);
    Press({kDecide});
    ASSERT_EQ(Facility.page, 1);
    Sounds();
    if (byNo) {
      Frame({kRight});
      EXPECT_EQ(Facility.cursor[1], 1);
      Sounds();
      Press({kDecide});
    } else {
      Press({kCancel});
    }
    EXPECT_EQ(Facility.page, 0);
    EXPECT_EQ(Sounds(), Names{"149"});
    EXPECT_EQ(Gold, 30u);
    EXPECT_EQ(ScenarioVars[10], 0u);
    EXPECT_EQ(Facility.panel[3].state, 3);
    EXPECT_EQ(Facility.panel[6].state, 0);
    EXPECT_EQ(Facility.panel[1].state, 0);
    Frame({kLeft});  // back to yes for the next round
  }
}

TEST_F(InnTest, TheBedroomRecoversByTheLodgingsLevel) {
  struct Case {
    int level;  // 0: no lodging room
    int wantMode;
  };
  const Case cases[] = {{1, 2}, {2, 1}, {3, 3}, {0, -1}, {4, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    for (HouseRoom& r : HouseRooms.rooms) r = {-1, 0};
    if (c.level) HouseRooms.rooms[2] = {0, static_cast<int16_t>(c.level)};
    Facility.variant = 1;
    EXPECT_EQ(InnCureMode(), c.wantMode);
  }

  // Level 2 revives with full HP; without a lodging the night still comes, with no recovery.
  for (int level : {2, 0}) {
    SCOPED_TRACE(level);
    for (HouseRoom& r : HouseRooms.rooms) r = {-1, 0};
    if (level) HouseRooms.rooms[0] = {0, static_cast<int16_t>(level)};
    CharacterTable[1].stats.hp = 0;
    CharacterTable[1].action = kActionDying;
    SetStatus(kWhoCharacter, 1, kStatusKnockedOut, 1, 0);
    CharacterTable[0].stats.hp = 9;
    ScenarioVars[10] = 0;
    OpenToMenu(1);
    EXPECT_EQ(Facility.panel[2].state, 0) << "no gold at the bedroom";
    Press({kDecide});
    EXPECT_EQ(Line(), "쉬고　가시겠습니까？");
    Frame({kDecide});
    EXPECT_EQ(Gold, 30u) << "free";
    EXPECT_EQ(ScenarioVars[10], 1u);
    EXPECT_EQ(CharacterTable[1].stats.hp, level ? 100 : 0);
    EXPECT_EQ(CharacterTable[0].stats.hp, level ? 100 : 9);
    EXPECT_GT(RunToClose(), 0);
  }
}

TEST_F(InnTest, ASaveWritesTheSlotAndEachCancelGoesBackOnePage) {
  OpenToMenu(0);
  Press({kDown});
  Press({kDecide});  // "ＳＡＶＥ"
  ASSERT_EQ(Facility.page, 2);
  EXPECT_EQ(Sounds(), (Names{"147", "148"}));
  EXPECT_EQ(States(), (std::vector<uint8_t>{3, 3, 3, 0, 3, 3, 3, 3, 0}));
  for (int n = 0; n < 4; ++n) Frame({kDown});
  EXPECT_EQ(Facility.cursor[2], 4);

  // Cancel on the confirmation goes back to the list, cancel on the list to the menu.
  Press({kDecide});
  ASSERT_EQ(Facility.page, 3);
  EXPECT_EQ(Facility.panel[5].state, 7) << "the list dims";
  EXPECT_EQ(Line(), "이곳에　<c3ＳＡＶＥ>해도　좋습니까？");
  Press({kCancel});
  EXPECT_EQ(Facility.page, 2);
  EXPECT_EQ(Facility.panel[5].state, 3);
  Press({kCancel});
  EXPECT_EQ(Facility.page, 0);
  EXPECT_EQ(Facility.panel[3].state, 3);
  for (int i : {1, 5, 6, 7}) EXPECT_EQ(Facility.panel[i].state, 0) << i;
  EXPECT_FALSE(folder.Exists("tpdata04.kts"));
  Sounds();

  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  EXPECT_EQ(Facility.cursor[2], 4) << "the slot cursor is kept";
  Press({kDecide});
  Frame({kDecide});  // yes
  EXPECT_EQ(Sounds(), (Names{"148", "148", "148"}));
  EXPECT_EQ(Facility.message, 1);
  EXPECT_EQ(Line(), "<c3ＳＡＶＥ>했습니다！");
  ASSERT_TRUE(folder.Exists("tpdata04.kts"));
  EXPECT_EQ(SaveHeaderTable[4].used, 2) << "the headers are read again";
  char title[128];
  EXPECT_EQ(GetSlotTitle(4, title, sizeof title), 2);
  Frame();  // the next frame goes back to the menu
  EXPECT_EQ(Facility.page, 0);
  Settle();
  EXPECT_EQ(Facility.panel[3].state, 3);

  // The slot holds what SaveGame writes of the same state.
  const std::vector<uint8_t> saved = folder.Read("tpdata04.kts");
  ASSERT_EQ(SaveGame(5), 1);
  EXPECT_EQ(saved, folder.Read("tpdata05.kts"));
  EXPECT_EQ(saved.size(), kSaveFileSize);
}

TEST_F(InnTest, AFailedSaveIsShownAsFailedAndTheOldSlotStays) {
  ASSERT_EQ(SaveGame(2), 1);
  const std::vector<uint8_t> old = folder.Read("tpdata02.kts");
  Gold = 31;
  OpenToMenu(2);
  Press({kDecide});  // "ＳＡＶＥ" is the save point's first row
  ASSERT_EQ(Facility.page, 2);
  Press({kDown});
  Press({kDown});
  Press({kDecide});
  ASSERT_EQ(Facility.page, 3);
  Sounds();
  platform::headless::FailNextWriteAfter(100);
  Frame({kDecide});
  EXPECT_EQ(Sounds(), Names{"028"});
  EXPECT_EQ(Facility.message, 2);
  EXPECT_EQ(Line(), "<c3ＳＡＶＥ>하지　못했습니다．");
  EXPECT_EQ(folder.Read("tpdata02.kts"), old);
  Frame();
  EXPECT_EQ(Facility.page, 0) << "back to the menu as after a save";
}

TEST_F(InnTest, ASavePointHasTwoRowsAndItsSecondLeaves) {
  OpenToMenu(2);
  EXPECT_EQ(Line(), "이곳은　<c3세이브포인트　>입니다．<c3ＳＡＶＥ>하겠습니까？");
  EXPECT_EQ(InnTitlePlate(), 8);
  Frame({kDown});
  Frame({kDown});
  EXPECT_EQ(Facility.cursor[0], 1) << "no hidden third row";
  Sounds();
  Frame({kDecide});
  EXPECT_EQ(Sounds(), Names{"149"});
  EXPECT_GT(RunToClose(), 0);
  EXPECT_EQ(ScenarioVars[10], 0u);
  EXPECT_EQ(GetFieldSubState(), 0);
}

TEST_F(InnTest, TheSavePointOpensTheSlotsWithTheSubTitle) {
  OpenToMenu(2);
  Frame({kDecide});
  EXPECT_EQ(Facility.page, 2);
  EXPECT_EQ(Facility.panel[1].state, 1);
  EXPECT_EQ(Facility.panel[3].state, 2);
  for (int i : {5, 6, 7}) EXPECT_EQ(Facility.panel[i].state, 1) << i;
  // A key choice puts the pointer on the slot row of the cursor.
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_NE(GetMouseRegion(2, 0, &x, &y, &w, &h), 0);
  EXPECT_EQ(PointerAt(), std::make_pair(x, y + h - 1));
}

TEST_F(InnTest, ThePartyAndPlayTimeShowTheSlotUnderTheCursorOrTheLiveGame) {
  SaveHeaderTable[1].used = 2;
  SaveHeaderTable[1].playTime = 3723000;
  SaveHeaderTable[kLiveHeader].used = 2;
  OpenToMenu(2);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  SaveHeaderTable[1].used = 2;
  SaveHeaderTable[1].playTime = 3723000;  // as if read from its file
  struct Case {
    int slot;
    const SaveHeader* want;
    uint32_t wantTime;
  };
  const Case cases[] = {{1, &SaveHeaderTable[1], 3723000}, {0, nullptr, 0}};
  for (const Case& c : cases) {
    Facility.cursor[2] = static_cast<int16_t>(c.slot);
    EXPECT_EQ(InnShownHeader(), c.want);
    EXPECT_EQ(InnShownPlayTime(), c.wantTime);
  }
  // The pointer off every slot shows the running game.
  SetPlayTime(5000);
  PointerOff();
  Frame();
  EXPECT_EQ(Facility.cursor[2], -1);
  EXPECT_EQ(InnShownHeader(), &SaveHeaderTable[kLiveHeader]);
  EXPECT_GE(InnShownPlayTime(), 5000u);
  EXPECT_EQ(Facility.panel[7].state, 4) << "the play time is shown every frame";
}

// Slot files the game did not write: a short one, one of another size and one whose members are
// no characters; the list shows what it can and the save still writes the chosen slot whole.
TEST_F(InnTest, DamagedSlotsListWithoutHarmAndTakeANewSave) {
  folder.Write("tpdata00.kts", std::vector<uint8_t>(40, 2));
  folder.Write("tpdata01.kts", std::vector<uint8_t>(kSaveFileSize + 7, 2));
  std::vector<uint8_t> odd(kSaveFileSize, 0xFF);
  odd[0] = 2;
  folder.Write("tpdata02.kts", odd);
  OpenToMenu(2);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 2);
  for (int slot = 0; slot < kSaveSlotCount; ++slot) {
    Facility.cursor[2] = static_cast<int16_t>(slot);
    const SaveHeader* h = InnShownHeader();
    EXPECT_TRUE(h == nullptr || h == &SaveHeaderTable[slot]) << slot;
    EXPECT_FALSE(Line().empty());
  }
  Frame();  // the pointer's slot again
  Frame({kDown});
  Frame({kDown});
  ASSERT_EQ(Facility.cursor[2], 2);
  Press({kDecide});
  ASSERT_EQ(Facility.page, 3);
  Frame({kDecide});
  EXPECT_EQ(Facility.message, 1);
  EXPECT_EQ(folder.Read("tpdata02.kts").size(), kSaveFileSize);
  EXPECT_EQ(SaveHeaderTable[2].characters[0], 0) << "the new save's leader";
}

TEST(InnPoints, ColoursByValue) {
  struct Case {
    int value, maximum, want;
  };
  const Case cases[] = {{10, 10, 3}, {0, 10, 2}, {1, 10, 8}, {2, 10, 5}, {9, 10, 5}, {0, 0, 3}, {19, 100, 8}, {20, 100, 5}};
  for (const Case& c : cases) EXPECT_EQ(InnPointsColour(c.value, c.maximum), c.want) << c.value << "/" << c.maximum;
}

}  // namespace
}  // namespace kt
