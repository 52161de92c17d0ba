// Chests and traps on a floor of the test's own: their sprites and marks, the opening sequence,
// the traps' key cells and the damage floors.
#include "battle/party_turns.h"
#include "engine/input.h"
#include "game/choice.h"
#include "game/items.h"
#include "game/stats.h"
#include "magic/screen_tint.h"
#include "platform/system.h"
#include "tests/maps/dungeon_fixture.h"

namespace kt::test {
namespace {

class ChestsTrapsTest : public DungeonViewFixture {
 protected:
  void SetUp() override {
    DungeonViewFixture::SetUp();
    folder.Write("grpdata.pac", ChestAndTrapPack().Build());
    Load(MapLayers::Blank(100, 80));
    FloorState.sprungTrap = -1;
    FloorState.damageFloorsOn = 1;
    LoadChestGraphics();
    LoadTrapGraphics();
  }
  // Character 0 walking alone, with HP, at (x, y).
  static void OneWalker(int x, int y) {
    CharacterRecord& c = CharacterTable[0];
    c = {};
    c.present = 1;
    c.stats.level = 1;
    c.stats.hp = c.stats.maxHp = 30;
    c.x = static_cast<int16_t>(x);
    c.y = static_cast<int16_t>(y);
    c.direction = 4;
    c.fieldSlot = 0;
    FieldParty[0] = {1, 0, 0};
    Roster[0] = {1, 0, 0};
  }
  // The decide button pressed in this tick, which lets the found popup go.
  static void PressDecide() { PressedInput.field[InputButton(1)] = 1; }
  void TearDown() override {
    PressedInput.field[InputButton(1)] = 0;
    ClearChests();
    ClearTraps();
    for (auto& r : CharacterTable) r = {};
    for (auto& r : Roster) r = {};
    DungeonViewFixture::TearDown();
  }
};

TEST_F(ChestsTrapsTest, AddedChestsAndTrapsGetTheirSpritesAndMarks) {
  DungeonView.scrollX = 10;
  DungeonView.scrollY = 5;
  DungeonView.pixelX = 3;
  DungeonView.pixelY = -2;
  ASSERT_EQ(AddChest(22, 19, 4, -1), 0);
  AddTrap(30, 23, 6);
  const SprAnime& chest = SprAnimes[454];
  EXPECT_EQ(chest.used, 1);
  EXPECT_EQ(chest.x, (22 - 10) * 16 + 32 - 3);
  EXPECT_EQ(chest.y, (19 - 5) * 16 + 2);
  EXPECT_EQ(chest.dataSlot, 84);
  EXPECT_EQ(chest.animeNo, 0);
  const SprAnime& trap = SprAnimes[419];
  EXPECT_EQ(trap.used, 1);
  EXPECT_EQ(trap.x, (30 - 10) * 16 + 32 - 3);
  EXPECT_EQ(trap.y, (23 - 5) * 16 + 2 - 48);
  EXPECT_EQ(trap.dataSlot, 80);
  EXPECT_EQ(trap.layer, 0);
  for (int r = 16; r <= 19; ++r)
    for (int c = 20; c <= 23; ++c) EXPECT_EQ(GetMapAttr(c, r), 0x40);
  EXPECT_EQ(GetMapAttr(24, 19), 0);
  EXPECT_EQ(GetMapAttr(30, 23), 0x80);
  EXPECT_EQ(GetMapAttr(28, 20), 0x80);

  // a 33rd chest and a 17th trap are not added
  for (int i = 1; i < kTreasureChests; ++i) EXPECT_EQ(AddChest(2 + 4 * (i % 20), 40 + 4 * (i / 20), 1, -1), i);
  EXPECT_EQ(AddChest(90, 70, 1, -1), -1);
  for (int i = 1; i < kFloorTraps; ++i) AddTrap(2 + 4 * i, 60, 0);
  AddTrap(90, 76, 0);
  EXPECT_EQ(GetTrapCount(), 16u);
  EXPECT_EQ(GetMapAttr(90, 76), 0);

  // the traps' graphics again: the traps and their sprites go, the chests' stay
  SPR_SetSpriteAnime2(600, 0, 0, 0, 84, 0);
  LoadTrapGraphics();
  EXPECT_EQ(SprAnimes[419].used, 0);
  EXPECT_EQ(FloorTrap[0].state, 0);
  EXPECT_EQ(SprAnimes[454].used, 1);
  EXPECT_EQ(SprAnimes[600].used, 1);
  SPR_DeleteSpriteAnime(600);
}

TEST_F(ChestsTrapsTest, AGoldChestOpensOnceAndLeavesItsBlockWalkable) {
  SetMoney(100);
  ASSERT_EQ(AddChest(22, 19, -1, 37), 0);
  int x = 0, y = 0;
  EXPECT_EQ(GetChestPos(0, &x, &y), 1);
  EXPECT_EQ(x, 22);
  EXPECT_EQ(GetChestPos(1, &x, &y), 0);
  // its box: cells 20..23 by 15..19
  EXPECT_EQ(FindChestAt(20, 15), 1);
  EXPECT_EQ(FindChestAt(24, 19), 0);
  EXPECT_EQ(OpenChestAt(40, 40), 0);
  ASSERT_EQ(OpenChestAt(21, 18), 1);
  EXPECT_EQ(TreasureChest[0].state, 2);
  EXPECT_EQ(SprAnimes[454].animeNo, 1);
  EXPECT_EQ(GetOpeningChest(), 0);
  EXPECT_EQ(OpenChestAt(21, 18), 2);

  SetSceneState(19);
  RunChestOpening();
  EXPECT_EQ(GetMoney(), 137u);
  RunChestOpening();  // the popup is still opening
  EXPECT_EQ(GetSceneState(), 19);
  FoundPopup.counter = 5;
  RunChestOpening();  // the player has not answered yet
  EXPECT_EQ(GetSceneState(), 19);
  PressDecide();
  RunChestOpening();
  RunChestOpening();
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(TreasureChest[0].state, 0);
  EXPECT_EQ(SprAnimes[454].used, 0);
  EXPECT_EQ(GetMapAttr(22, 19), 0);
  EXPECT_EQ(GetMapAttr(20, 16), 0);
  EXPECT_EQ(GetOpeningChest(), -1);
  EXPECT_EQ(FindChestAt(22, 19), 0);
}

TEST_F(ChestsTrapsTest, AnItemThatCannotBeCarriedStaysInItsClosedChest) {
  ResetItems();
  ASSERT_NE(AddItem(0, 5, 99, 0), 0);
  ASSERT_EQ(AddChest(22, 19, 5, -1), 0);
  ASSERT_EQ(OpenChestAt(22, 19), 1);
  SetSceneState(19);
  RunChestOpening();
  FoundPopup.counter = 5;
  PressDecide();
  RunChestOpening();
  RunChestOpening();
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(TreasureChest[0].state, 1);
  EXPECT_EQ(TreasureChest[0].item, 5);
  EXPECT_EQ(GetMapAttr(22, 19), 0x40);
  EXPECT_EQ(SprAnimes[454].used, 1);
  EXPECT_EQ(CountItem(0, 5), 99);
  ResetItems();
}

// The chest in front of a leader at (22, 23) facing up, opened and run through its popup to the
// decide button: what the bag, the gold, the popup and the chest's block show.
TEST_F(ChestsTrapsTest, ItemGoldEmptyAndFullBagChests) {
  const struct {
    const char* what;
    int item, gold, carried;  // carried: the item already in bag 0
    int bagAfter, goldAfter, kind, icon;
    bool stays;  // the chest stays closed with its item and blocks
  } cases[] = {
      {"item", 5, -1, 3, 4, 100, 1, 2, false},
      {"first of its kind", 5, -1, 0, 1, 100, 1, 2, false},
      {"gold", -1, 60, 0, 0, 160, 2, 60, false},
      {"empty", -1, -1, 0, 0, 100, 1, 0, false},
      {"99 carried", 5, -1, 99, 99, 100, 1, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetItems();  // the bag empty, no item table
    ItemCount = 10;
    ItemTable[5].type = 2;
    SetMoney(100);
    if (c.carried) {
      ASSERT_NE(AddItem(0, 5, c.carried, 0), 0);
    }
    OneWalker(22, 23);
    DungeonView.scrollX = DungeonView.scrollY = 10;
    ASSERT_EQ(AddChest(22, 19, c.item, c.gold), 0);
    SetStepDirection(4 + 1);
    EXPECT_EQ(CheckStepCell(), 1);  // the chest blocks
    ASSERT_EQ(OpenChestAt(22, 19), 1);
    SetSceneState(19);
    RunChestOpening();
    EXPECT_EQ(FoundPopup.active, 1u);
    EXPECT_EQ(FoundPopup.kind, c.kind);
    EXPECT_EQ(FoundPopup.icon, c.icon);
    if (c.item < 0 && c.gold < 0) {
      EXPECT_STREQ(FoundPopup.text, "텅　비었다···．");
    }
    FoundPopup.counter = 5;
    PressDecide();
    RunChestOpening();
    RunChestOpening();
    EXPECT_EQ(GetSceneState(), 0);
    EXPECT_EQ(FoundPopup.active, 0u);
    EXPECT_EQ(CountItem(0, 5), c.bagAfter);
    EXPECT_EQ(GetMoney(), static_cast<uint32_t>(c.goldAfter));
    EXPECT_EQ(GetOpeningChest(), -1);
    if (c.stays) {
      EXPECT_EQ(TreasureChest[0].state, 1);
      EXPECT_EQ(TreasureChest[0].item, c.item);
      EXPECT_EQ(SprAnimes[454].animeNo, 0);
      EXPECT_EQ(GetMapAttr(21, 17), 0x40);
      EXPECT_EQ(CheckStepCell(), 1);
      EXPECT_EQ(OpenChestAt(22, 19), 1);  // and opens again
      RunChestOpening();
      FoundPopup.counter = 5;
      RunChestOpening();
      RunChestOpening();
    } else {
      EXPECT_EQ(TreasureChest[0].state, 0);
      EXPECT_EQ(SprAnimes[454].used, 0);
      EXPECT_EQ(GetMapAttr(21, 17), 0);
      EXPECT_EQ(CheckStepCell(), 0);  // a step into its block
    }
    PressedInput.field[InputButton(1)] = 0;
    ClearChests();
    LoadChestGraphics();
  }
  ResetItems();
  ItemTable[5] = {};
  ItemCount = 0;
}

TEST_F(ChestsTrapsTest, MissingChestAndTrapAnimationsLeaveTheirRecordsWorking) {
  folder.Write("grpdata.pac", PackWriter().AddEntry("dmoji.bmp", SmallFont()).Build());
  LoadChestGraphics();
  LoadTrapGraphics();
  EXPECT_EQ(SPR_GetAnimeCount(kChestAnimeSlot), 0);
  EXPECT_EQ(SPR_GetAnimeCount(kTrapAnimeSlot), 0);
  ASSERT_EQ(AddChest(22, 19, -1, 5), 0);
  AddTrap(32, 25, 1);
  AddTrap(36, 25, 8);  // no such type
  OneWalker(32, 25);
  EXPECT_EQ(GetTrapCount(), 1u);
  EXPECT_EQ(GetMapAttr(36, 25), 0);
  EXPECT_EQ(OpenChestAt(22, 19), 1);
  EXPECT_EQ(StepOnTrap(32, 25), 1);
  SetSceneState(20);
  platform::ScriptRandomMod({5, 0});
  for (int i = 0; i < 40 && GetSceneState() == 20; ++i) {
    RunTrap();
    SPR_UpdateSpriteAnimes();
  }
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(GetSprungTrap(), -1);
}

TEST_F(ChestsTrapsTest, ATrapSpringsFromItsKeyCellOnceAndEndsItsTurn) {
  // a trap of the block at (30, 22): it stands at (32, 25), its key is (32, 24)
  AddTrap(32, 25, 3);
  EXPECT_EQ(GetSprungTrap(), -1);
  EXPECT_EQ(StepOnTrap(32, 28), 0);  // the block below
  EXPECT_EQ(StepOnTrap(28, 25), 0);  // the block to the left
  EXPECT_EQ(FindTrapAt(32, 24), 1);  // the key
  EXPECT_EQ(FindTrapAt(33, 27), 1);  // any cell of the same key
  ASSERT_EQ(StepOnTrap(32, 25), 1);  // the leader's cell on it
  EXPECT_EQ(FloorTrap[0].state, 2);
  EXPECT_EQ(GetSprungTrap(), 0);
  EXPECT_EQ(StepOnTrap(32, 24), 2);

  OneWalker(32, 25);
  SetSceneState(20);
  RunTrap();  // the springing animation still plays
  EXPECT_EQ(GetSceneState(), 20);
  EXPECT_EQ(TrapSequence.step, 0);
  for (int i = 0; i < 10; ++i) SPR_UpdateSpriteAnimes();
  EXPECT_EQ(SprAnimes[419].used, 0);  // played once, then gone
  platform::ScriptRandomMod({5, 0});  // all monsters on the minimap: no numbers
  for (int i = 0; i < 40 && GetSceneState() == 20; ++i) {
    RunTrap();
    SPR_UpdateSpriteAnimes();
  }
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(GetSprungTrap(), -1);
  EXPECT_EQ(GetMapAttr(32, 25), 0);
  EXPECT_EQ(GetMapAttr(30, 22), 0);
  EXPECT_EQ(FloorTrap[0].state, 2);
}

// Clearing the traps for the next floor ends the sprung ones too: none is found at its old key,
// none keeps its record, and the next floor's sixteen traps all find room.
TEST_F(ChestsTrapsTest, ClearingTheTrapsEndsTheSprungOnesAndTheirCount) {
  for (int i = 0; i < kFloorTraps; ++i) AddTrap(2 + 4 * i, 25, 0);
  ASSERT_EQ(StepOnTrap(6, 25), 1);
  ASSERT_EQ(FloorTrap[1].state, 2);
  LoadTrapGraphics();
  for (const auto& t : FloorTrap) EXPECT_EQ(t.state, 0);
  EXPECT_EQ(GetTrapCount(), 0u);
  EXPECT_EQ(FindTrapAt(6, 24), 0);
  EXPECT_EQ(FindMapObjectAt(1, 6, 25), 0);
  for (int i = 0; i < kFloorTraps; ++i) AddTrap(2 + 4 * i, 61, 1);
  EXPECT_EQ(GetTrapCount(), 16u);
  for (int i = 0; i < kFloorTraps; ++i) EXPECT_EQ(FloorTrap[i].y, 61) << i;
}

TEST_F(ChestsTrapsTest, DamageFloorsHurtTheMembersStandingOnThemAndFlash) {
  const uint16_t events[3] = {0x400, 0x800, 0xC00};
  for (int s = 0; s < 3; ++s) {
    CharacterTable[s] = {};
    CharacterTable[s].present = 1;
    CharacterTable[s].stats.hp = 50;
    CharacterTable[s].stats.maxHp = 50;
    CharacterTable[s].x = static_cast<int16_t>(10 + 4 * s);
    CharacterTable[s].y = 11;
    CharacterTable[s].action = 3;
    FieldParty[s] = {1, static_cast<uint32_t>(s), static_cast<uint32_t>(s)};
    Roster[s] = {1, static_cast<uint32_t>(s), s};
    CharacterTable[s].fieldSlot = static_cast<int16_t>(s);
    FloorMap.events[11 * FloorMap.width + 10 + 4 * s] = events[s];
  }
  EXPECT_EQ(CheckDamageFloors(), 1);
  EXPECT_EQ(CharacterTable[0].stats.hp, 48);
  EXPECT_EQ(CharacterTable[1].stats.hp, 48);
  EXPECT_EQ(CharacterTable[2].stats.hp, 46);
  EXPECT_EQ(CharacterTable[0].action, 3);
  ApplyStepDamage();
  int r, g, b;
  GetScreenTint(&r, &g, &b);
  EXPECT_EQ(r, 199);
  EXPECT_EQ(g, 60);  // the last floor's kind: 0x800
  ClearStepDamageTint();
  GetScreenTint(&r, &g, &b);
  EXPECT_EQ(g, 100);
  EnableDamageFloors(0);
  EXPECT_EQ(AreDamageFloorsEnabled(), 0);
  EXPECT_EQ(CheckDamageFloors(), 0);
  EXPECT_EQ(CharacterTable[0].stats.hp, 46);
  for (int s = 0; s < 3; ++s) {
    FieldParty[s] = {};
    Roster[s] = {};
  }
  SetScreenTint(100, 100, 100);
}

}  // namespace
}  // namespace kt::test
