// Shop tests on real state: an item table of the shops' ids, three members (characters 0-2),
// gold, and the shop opened with every animation at once.
#pragma once
#include <cstring>
#include <vector>

#include "frontend/facility_input.h"
#include "frontend/facility.h"
#include "frontend/item_shop.h"
#include "game/characters.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/party.h"
#include "game/save.h"
#include "tests/frontend/facility_fixture.h"
#include "tests/support/item_writer.h"

namespace kt::test {

class ShopFixture : public FacilityFixture {
 protected:
  void SetUp() override {
    FacilityFixture::SetUp();
    ClearParty();
    std::memset(CharacterTable, 0, sizeof CharacterTable);
    std::memset(ScenarioVars, 0, sizeof ScenarioVars);
    std::memset(ItemBag, 0, sizeof ItemBag);
    ResetHouseRooms(1);
    for (int c = 0; c < 3; ++c) {
      CharacterRecord& r = CharacterTable[c];
      r.present = 1;
      r.stats.level = 5;
      for (int16_t& e : r.equipment) e = -1;
      r.fieldSlot = -1;
      Roster[c] = {1, static_cast<uint32_t>(c), -1};
    }
    ScenarioVars[0] = 1;
    LoadItems(Items());
    Gold = 1000;
  }
  void TearDown() override {
    ClearParty();
    std::memset(CharacterTable, 0, sizeof CharacterTable);
    std::memset(ScenarioVars, 0, sizeof ScenarioVars);
    std::memset(ItemBag, 0, sizeof ItemBag);
    ResetItems();
    Gold = 0;
    FacilityFixture::TearDown();
  }

  // Rows 0-450: every id with a name, price 10; the ids the tests name have their own.
  static std::vector<ItemRow> Items(int count = 451) {
    std::vector<ItemRow> rows(static_cast<size_t>(count));
    for (size_t i = 1; i < rows.size(); ++i) {
      rows[i].name = "물건";
      rows[i].type = 1;
      rows[i].price = 10;
      rows[i].description = "첫째\x81\x40\x81\x40둘째";
    }
    auto set = [&](int id, int32_t price, uint32_t type = 1) {
      if (id < count) rows[static_cast<size_t>(id)].price = price, rows[static_cast<size_t>(id)].type = type;
    };
    set(1, 30);
    set(7, 15);
    set(19, 0);
    // Weapons: 170 raises character 0's attack, character 2 cannot wear it; 260 is weaker.
    set(170, 100, 6);
    set(260, 40, 7);
    set(240, 0, 8);
    set(400, 50, 19);
    set(430, 77, 21);
    for (int id : {170, 260, 240}) {
      if (id >= count) continue;
      rows[static_cast<size_t>(id)].equipMask = 0x3;
    }
    if (count > 170) rows[170].attack = 30;
    if (count > 260) rows[260].attack = 5;
    if (count > 400) rows[400].defence = 8, rows[400].equipMask = 0x7;
    if (count > 430) rows[430].magic2 = 4, rows[430].equipMask = 0x7;
    return rows;
  }
  static void LoadItems(const std::vector<ItemRow>& rows) {
    const Bytes file = ItemTableFile(rows);
    LoadItemDataFromMemory(file.data(), static_cast<uint32_t>(file.size()));
  }

  // Opens the shop with every animation at once and runs to its main menu, the cursor on row 0.
  void OpenToMenu(int type, int variant) {
    SettingsBlock.EffectSkip = 1;
    StartFacility(type, variant);
    ASSERT_TRUE(RunToStep(5));
    ASSERT_EQ(Facility.page, 0);
    Frame();
    Frame({kUp});
    ASSERT_EQ(Facility.cursor[0], 0);
    Sounds();
  }
  void Settle() {
    for (int n = 0; n < 40 && Facility.step != 5 && Facility.active; ++n) Frame();
  }
  void Press(std::initializer_list<int> keys) {
    Frame(keys);
    Settle();
  }
  // From the menu to the list of row 0 (buy) or 1 (sell), the cursor on the list's first row.
  void ToList(int menuRow) {
    for (int i = 0; i < menuRow; ++i) Frame({kDown});
    Press({kDecide});
    Frame({kUp});
  }
  // Down to the list's row.
  void ToRow(int row) {
    for (int i = 0; i < row; ++i) Frame({kDown});
  }
};

}  // namespace kt::test
