// The merchant's bell on dungeon 0's first floor of the sample data, by keys on the tactical
// ticks: the command ring's item slot, use, the bell, yes. The item menu hands the scene to the
// item shop's dungeon variant with the window skin loaded; the shop opens over the dungeon view,
// an item is bought by keys, and the close gives the scene back with the skin freed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "frontend/facility.h"
#include "frontend/item_shop.h"
#include "game/characters.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/party.h"
#include "maps/field_mode.h"
#include "menus/command_ring.h"
#include "menus/item_menu.h"
#include "menus/menu_window.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/e2e/dungeon_ticks.h"
#include "tests/e2e/road_to_dungeon.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

namespace sc = platform::scan;

constexpr int kTickLimit = 4000;

void Press(uint8_t key, bool down) { platform::headless::Input().keys[key] = down ? 0x80 : 0; }
void ReleaseKeys() {
  for (uint8_t k : {sc::Space, sc::Up, sc::Down, sc::Left, sc::Right, sc::Z, sc::X}) Press(k, false);
}

// The player's steps, one asked each tactical tick until it answers true.
struct Steps {
  std::vector<std::function<bool()>> list;
  size_t at = 0;
  int ticks = 0, wait = 0;
  bool done = false;

  void Tick() {
    if (done) return;
    if (++ticks > kTickLimit || at >= list.size()) {
      done = at >= list.size();
      ticks = kTickLimit + 1;
      platform::headless::PushClose();
      return;
    }
    if (list[at]()) ++at, wait = 0;
  }
  void Then(std::function<bool()> step) { list.push_back(std::move(step)); }
  // The key down for one tick once ready holds, up for the next few.
  void Tap(uint8_t key, std::function<bool()> ready = [] { return true; }) {
    Then([key, ready] {
      if (!ready()) return false;
      Press(key, true);
      return true;
    });
    Then([this] {
      ReleaseKeys();
      return ++wait >= 4;
    });
  }
};

class MerchantProgram : public FreshProgramGame {};

TEST_F(MerchantProgram, TheBellOpensTheShopOverTheFloorAndItsCloseGivesTheSceneBack) {
  const std::string captures = Game("captures").string();
  fs::create_directories(captures);
  auto capture = [&](const char* name) { platform::headless::SaveFramePng(captures + "/" + name + ".png"); };
  Steps s;
  int sceneAfterYes = -1, variant = -1, bells = -1, boughtId = 0, boughtPrice = -1, sceneAtClose = -1;
  bool skinAtYes = false, viewUnder = false, skinAfter = true;
  uint32_t goldBefore = 0;
  int countBefore = -1;

  s.Then([] { return AwaitingCommand() && ActingMember <= 0; });
  // The ring in, right until its item slot settles, Z.
  s.Then([] {
    Press(sc::Space, true);
    return true;
  });
  s.Then([] {
    ReleaseKeys();
    return GetCurrentMenu() == kCommandRingMenu && MenuWindow[kCommandRingMenu].shown && MenuStack.opening == -1;
  });
  s.Then([] {
    Press(sc::Right, true);
    if (RingSettledSlot != 2 || RingCursor != 2) return false;
    Press(sc::Z, true);
    return true;
  });
  s.Tap(0, [] {
    ReleaseKeys();
    return GetCurrentMenu() == kItemMenu && MenuWindow[kItemMenu].shown && MenuStack.opening == -1 &&
           MenuWindow[kItemMenu].STATE == kItemCommands;
  });
  s.Tap(sc::Z);  // use
  // Right a press at a time onto the bell's cell, Z, then yes.
  s.Then([] {
    const MenuWindowRecord& r = MenuWindow[kItemMenu];
    if (r.STATE != kItemList || !r.shown) return false;
    if (ItemListIds[r.PRM1] == kMerchantBell) {
      ReleaseKeys();
      return true;
    }
    Press(sc::Right, platform::headless::Input().keys[sc::Right] == 0);
    return false;
  });
  s.Tap(sc::Z);
  s.Tap(sc::Z, [] { return MenuWindow[kItemMenu].STATE == kItemPrompt; });
  s.Then([&] {
    sceneAfterYes = GetSceneState();
    variant = Facility.active ? Facility.type * 10 + Facility.variant : -1;
    skinAtYes = FieldState.windowSkin.pixels != nullptr;
    bells = CountItem(0, kMerchantBell);
    return true;
  });
  // The opening: the view lies under the shop until its picture is up.
  s.Then([&] {
    if (Facility.step < 1 || Facility.step > 3 || GetFacilityDrawMode() >= 2 || ++s.wait < 3) return false;
    viewUnder = true;
    capture("merchant_opening");
    return true;
  });
  s.Then([&] {
    if (Facility.step != 5 || ++s.wait < 20) return false;
    capture("merchant_shop");
    goldBefore = Gold;
    return true;
  });
  // Down onto buy and onto the first row (the pointer lies over none), a quantity of one, yes:
  // the trade 8 frames after it.
  s.Tap(sc::Down);
  s.Tap(sc::Z);
  s.Then([&] { return Facility.page == 1 && ++s.wait >= 20; });
  s.Tap(sc::Down);
  s.Tap(sc::Z, [&] {
    boughtId = ShopRowItem(SelectedIndex(0), 0);
    countBefore = CountItem(0, boughtId);
    boughtPrice = boughtId > 0 ? ItemPrice(boughtId) : -1;
    return true;
  });
  s.Then([&] { return Facility.page == 2 && ++s.wait >= 20; });
  s.Tap(sc::Z);
  s.Then([&] { return Facility.page == 3 && ++s.wait >= 20; });
  s.Tap(sc::Left);
  s.Tap(sc::Z);
  s.Then([&] { return ++s.wait >= 40; });
  // Cancel to the main menu, cancel again: the close.
  s.Tap(sc::X);
  s.Then([&] { return Facility.page == 0 && ++s.wait >= 20; });
  s.Tap(sc::X);
  s.Then([&] {
    if (GetSceneState() == 25) return false;
    sceneAtClose = GetSceneState();
    skinAfter = FieldState.windowSkin.pixels != nullptr;
    return true;
  });

  DungeonTicks road;
  road.formCompany = [] {
    platform::SeedRandom(2024);
    ClearParty();
    for (int c : {0, 1, 2}) AddCharacter(c, 10);
    for (int c : {0, 1, 2}) JoinFieldParty(FindRosterSlot(c));
    AddItem(0, kMerchantBell, 2, 0);
    Gold = 1000;
    ScenarioVars[0] = 4;  // the chapter, which the stock follows
  };
  road.onTick = [&] { s.Tick(); };
  log.onStep = [&](const std::string& step) { road.Step(log, step); };
  platform::headless::SetMaxMs(0xF0000000u);
  EXPECT_EQ(Play(test::kSkipOpening), 0);
  platform::headless::SetMaxMs(0);
  log.onStep = nullptr;
  ReleaseKeys();

  ASSERT_TRUE(s.done) << "stuck at step " << s.at << " after " << s.ticks << " ticks";
  EXPECT_EQ(sceneAfterYes, 25);
  EXPECT_EQ(variant, 2) << "the item shop's dungeon variant";
  EXPECT_TRUE(skinAtYes);
  EXPECT_EQ(bells, 1) << "the bell is spent";
  EXPECT_TRUE(viewUnder);
  ASSERT_GT(boughtId, 0);
  ASSERT_GE(boughtPrice, 0);
  EXPECT_EQ(CountItem(0, boughtId), countBefore + 1);
  EXPECT_EQ(Gold, goldBefore - static_cast<uint32_t>(boughtPrice));
  EXPECT_EQ(sceneAtClose, 0);
  EXPECT_FALSE(skinAfter) << "the close frees the window skin";
  EXPECT_EQ(Facility.active, 0);
  for (const char* name : {"merchant_opening", "merchant_shop"}) {
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(captures + "/" + name + ".png", &picture)) << name;
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/" + name + ".png",
                                           std::string(KT_BINARY_DIR) + "/" + name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
