// The cast and item menus in the game on the sample data, by keys on the tactical ticks of
// dungeon 0's first floor. The menu button (Space) turns the command ring in; a direction held
// until the highlight stands on its slot and Z with it choose: up the action ring, whose left
// slot opens the spell list and right slot the technique list; right the item menu.
// - A line of the spell list chosen by the keys starts the heal, whose own member choice takes
//   it to a member; the SP is paid and the turn passes on.
// - Technique 62 chosen from the technique list heals the hurt leader through the technique
//   engine's member choice, and the turn passes on.
// - The return item asks, and yes takes the party out of the dungeon to map 1 with the life bars
//   shown again.
// And on field map 63 after a new game's story, on the field's frames: the ring's item slot, a
// herb on the wounded leader, the antidote on the poisoned leader, the sort, back out and walk on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/event_glue.h"
#include "game/script_vm.h"
#include "game/stats.h"
#include "game/status.h"
#include "maps/field_mode.h"
#include "menus/item_use.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "maps/event_map.h"
#include "menus/cast_menus.h"
#include "menus/command_ring.h"
#include "menus/item_menu.h"
#include "menus/menu_window.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "techniques/party_tech.h"
#include "tests/e2e/dungeon_ticks.h"
#include "tests/e2e/menu_keys.h"
#include "tests/e2e/road_to_dungeon.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

namespace sc = platform::scan;

constexpr int kHealSpell = 18;  // the sample's member heal (target type 5)
constexpr int kHealTech = 62;   // the sample's technique on a chosen member
constexpr int kReturnItem = 19;
constexpr int kTickLimit = 4000;

// A run of the player's steps on the tactical ticks: each step is asked every tick until it
// answers true, then the next one runs.
struct MenuRun {
  std::string folder;
  std::vector<std::function<bool()>> steps;
  size_t step = 0;
  int ticks = 0, wait = 0;
  bool done = false, closed = false;

  void Capture(const std::string& name) { platform::headless::SaveFramePng(folder + "/" + name + ".png"); }
  void Tick() {
    if (done || closed) return;
    if (++ticks > kTickLimit) {
      closed = true;  // stuck: the test reports the step
      platform::headless::PushClose();
      return;
    }
    if (step >= steps.size()) {
      done = true;
      platform::headless::PushClose();
      return;
    }
    if (steps[step]()) {
      ++step;
      wait = 0;
    }
  }

  // The leader waits for a command.
  void AwaitTurn() {
    steps.push_back([this] { return AwaitingCommand() && ActingMember <= 0 && ++wait >= 10; });
  }
  // A ring's slot by its direction, the list down to a line, Z for one tick (tests/e2e/menu_keys.h).
  void RingChoice(int menu, int slot, uint8_t direction) { test::AddRingChoice(steps, menu, slot, direction); }
  void Release() { test::AddReleaseKeys(steps); }
  void DownUntil(std::function<bool()> there) { test::AddDownUntil(steps, there); }
  void PressZWhen(std::function<bool()> ready) { test::AddPressZWhen(steps, ready); }
  void Until(std::function<bool()> condition) { steps.push_back(condition); }
};

// As a fresh program starts (the cursor bars' colour cycle from its start too).
class MenusProgram : public FreshProgramGame {
 protected:
  void SetUp() override {
    FreshProgramGame::SetUp();
    MenuFrameCounter = 0;
  }
  // Plays the run on dungeon 0's first floor with the company formed by form.
  void PlayRun(MenuRun& run, std::function<void()> form) {
    run.folder = Game("captures").string();
    fs::create_directories(run.folder);
    DungeonTicks road;
    road.formCompany = form;
    road.onTick = [&] { run.Tick(); };
    log.onStep = [&](const std::string& step) {
      road.Step(log, step);
      // Out of the dungeon again, the run goes on on the field's frames.
      if (step == "RunFieldMode" && road.entered && GetGameMode() == 4) run.Tick();
    };
    platform::headless::SetMaxMs(0xF0000000u);
    EXPECT_EQ(Play(test::kSkipOpening), 0);
    platform::headless::SetMaxMs(0);
    log.onStep = nullptr;
    test::ReleaseMenuKeys();
  }
  void ExpectStored(const MenuRun& run, const std::string& name) {
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(run.folder + "/" + name + ".png", &picture)) << name;
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/" + name + ".png",
                                           Game(name + "-drawn.png").string()));
  }
};

void Company(std::initializer_list<int> characters) {
  platform::SeedRandom(2024);
  ClearParty();
  for (int c : characters) AddCharacter(c, 10);
  for (int c : characters) JoinFieldParty(FindRosterSlot(c));
}

TEST_F(MenusProgram, ASpellChosenFromTheListGoesThroughItsMemberChoicePaysAndPassesTheTurn) {
  MenuRun run;
  int caster = -1, spBefore = -1, spAfter = -1, lines = -1, chosen = -1, castState = -1, actingAfter = -2;
  run.AwaitTurn();
  run.Until([&] {
    caster = static_cast<int>(FieldParty[0].character);
    spBefore = CharacterTable[caster].stats.sp;
    return true;
  });
  run.RingChoice(kCommandRingMenu, 1, sc::Up);
  run.RingChoice(kActionRingMenu, 0, sc::Left);
  run.Release();
  run.Until([&] {
    const bool ready = GetCurrentMenu() == kSpellCastMenu && MenuWindow[kSpellCastMenu].STATE == kCastMenuChoosing;
    if (ready) lines = MenuWindow[kSpellCastMenu].PRM3;
    return ready;
  });
  run.DownUntil([] { return GetCastMenuEntry(kSpellCastMenu, MenuWindow[kSpellCastMenu].PRM4) == kHealSpell; });
  run.Until([&] {
    chosen = GetCastMenuEntry(kSpellCastMenu, MenuWindow[kSpellCastMenu].PRM4);
    if (++run.wait == 2) run.Capture("menus_spell_list");
    return run.wait >= 3;
  });
  run.PressZWhen([] { return true; });
  run.Until([&] {
    castState = MagicCast.state;
    return MagicCast.active != 0;
  });
  run.Until([&] { return ++run.wait >= 4; });
  run.PressZWhen([] { return true; });  // the member under the cast's cursor
  run.Until([&] {
    if (MagicCast.active) return false;
    spAfter = CharacterTable[caster].stats.sp;
    return true;
  });
  run.Until([&] {
    if (GetSceneState() != 0 || !AwaitingCommand()) return false;
    actingAfter = ActingMember;
    return true;
  });
  PlayRun(run, [] {
    Company({0, 1, 2});
    MagicLearnTable[0][kHealSpell].flags |= kLearned;
    CharacterTable[1].stats.hp = static_cast<int16_t>(CharacterTable[1].stats.hp / 2);
  });

  ASSERT_TRUE(run.done) << "stuck at step " << run.step << " after " << run.ticks << " ticks";
  EXPECT_EQ(lines, 3);  // spells 0 and 1 and the heal
  EXPECT_EQ(chosen, kHealSpell);
  EXPECT_EQ(castState, kCastChooseMember);
  EXPECT_EQ(spAfter, spBefore - GetMagicMpCost(kHealSpell));
  EXPECT_EQ(actingAfter, 1);
  EXPECT_EQ(IsMenuActive(), 0);
  ExpectStored(run, "menus_spell_list");
}

TEST_F(MenusProgram, TechniqueSixtyTwoFromTheListHealsTheHurtLeaderAndPassesTheTurn) {
  MenuRun run;
  int leader = -1, hpBefore = -1, hpAfter = -1, chosen = -1, actingAfter = -2;
  bool started = false;
  run.AwaitTurn();
  run.Until([&] {
    leader = static_cast<int>(FieldParty[0].character);
    hpBefore = CharacterTable[leader].stats.hp;
    return true;
  });
  run.RingChoice(kCommandRingMenu, 1, sc::Up);
  run.RingChoice(kActionRingMenu, 2, sc::Right);
  run.Release();
  run.Until([] {
    return GetCurrentMenu() == kTechCastMenu && MenuWindow[kTechCastMenu].STATE == kCastMenuChoosing;
  });
  run.DownUntil([] { return GetCastMenuEntry(kTechCastMenu, MenuWindow[kTechCastMenu].PRM4) == kHealTech; });
  run.Until([&] {
    chosen = GetCastMenuEntry(kTechCastMenu, MenuWindow[kTechCastMenu].PRM4);
    if (++run.wait == 2) run.Capture("menus_tech_list");
    return run.wait >= 3;
  });
  run.PressZWhen([] { return true; });
  run.Until([&] {
    started = IsTechRunning() != 0;
    return started;
  });
  // The technique's member choice: Z until the technique has run its course.
  run.Until([&] {
    if (!IsTechRunning()) return true;
    if (test::KeyHeld(sc::Z))
      test::ReleaseMenuKeys();
    else if (++run.wait % 6 == 0)
      test::HoldKeys({sc::Z});
    return false;
  });
  run.Release();
  run.Until([&] {
    if (GetSceneState() != 0 || !AwaitingCommand()) return false;
    hpAfter = CharacterTable[leader].stats.hp;
    actingAfter = ActingMember;
    return true;
  });
  PlayRun(run, [] {
    Company({1, 0, 2});  // the leader with the spear, a weapon the techniques take
    CharacterTable[1].stats.hp = static_cast<int16_t>(CharacterTable[1].stats.hp / 2);
  });

  ASSERT_TRUE(run.done) << "stuck at step " << run.step << " after " << run.ticks << " ticks";
  EXPECT_EQ(chosen, kHealTech);
  EXPECT_TRUE(started);
  EXPECT_GT(hpAfter, hpBefore);
  EXPECT_EQ(actingAfter, 1);
  EXPECT_EQ(IsMenuActive(), 0);
  ExpectStored(run, "menus_tech_list");
}

TEST_F(MenusProgram, TheReturnItemTakesThePartyBackToMapOneWithTheLifeBarsShown) {
  MenuRun run;
  int scene = -1, count = -1;
  run.AwaitTurn();
  run.RingChoice(kCommandRingMenu, 2, sc::Right);
  run.Release();
  run.Until([] { return GetCurrentMenu() == kItemMenu && MenuWindow[kItemMenu].shown && MenuStack.opening == -1; });
  run.PressZWhen([] { return MenuWindow[kItemMenu].STATE == kItemCommands; });  // use
  run.Until([] { return MenuWindow[kItemMenu].STATE == kItemList && MenuWindow[kItemMenu].shown; });
  // Right and down a press at a time onto the return item's cell.
  run.Until([] {
    const MenuWindowRecord& r = MenuWindow[kItemMenu];
    if (ItemListIds[r.PRM1] == kReturnItem) {
      test::ReleaseMenuKeys();
      return true;
    }
    if (test::KeyHeld(sc::Right))
      test::ReleaseMenuKeys();
    else
      test::HoldKeys({sc::Right});
    return false;
  });
  run.PressZWhen([] { return true; });
  run.Until([&] {
    if (MenuWindow[kItemMenu].STATE != kItemPrompt || ++run.wait < 3) return false;
    run.Capture("menus_return_prompt");
    return true;
  });
  run.PressZWhen([] { return true; });  // yes
  run.Until([&] {
    scene = GetSceneState();
    count = CountItem(0, kReturnItem);
    return true;
  });
  run.Until([] {
    return GetGameMode() == 4 && CurrentEventMap == 1 && MenuWindow[kLifeBarMenu].open &&
           MenuWindow[kLifeBarMenu].shown && !IsFadeBusy();
  });
  run.Until([&] {
    if (++run.wait == 20) run.Capture("menus_back_on_map1");
    return run.wait >= 20;
  });
  PlayRun(run, [] {
    Company({0, 1, 2});
    AddItem(0, 1, 3, 0);
    AddItem(0, kReturnItem, 2, 0);
  });

  ASSERT_TRUE(run.done) << "stuck at step " << run.step << " after " << run.ticks << " ticks";
  EXPECT_EQ(scene, 24);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(MenuStack.hotKeyTarget, -1);
  ExpectStored(run, "menus_return_prompt");
  ExpectStored(run, "menus_back_on_map1");
}

TEST_F(MenusProgram, OnMapSixtyThreeTheBagHealsAndCuresTheLeaderSortsAndTheLeaderWalksOn) {
  MenuRun run;
  int leader = -1, hpBefore = -1, hpAfterHerb = -1, herbsAfter = -1, poisonAfter = -1, xBefore = -1;
  std::string herbLine;
  std::vector<int> sorted;
  auto item = [] { return MenuWindow[kItemMenu]; };
  // The field idle after the story: the bag filled and the leader wounded and poisoned.
  run.Until([&] {
    if (GetGameMode() != 4 || CurrentEventMap != 63 || !FieldParty[0].active || LastScriptState != kScriptIdle ||
        GetFieldSubState() != 0 || IsFadeBusy() || ++run.wait < 30)
      return false;
    leader = static_cast<int>(FieldParty[0].character);
    std::memset(ItemBag, 0, sizeof ItemBag);
    AddItem(0, 7, 2, 0);  // the antidote
    AddItem(0, 1, 3, 0);  // the herb
    CharacterTable[leader].stats.hp = 20;
    SetStatus(kWhoCharacter, leader, 200, 1, 0);
    hpBefore = CharacterTable[leader].stats.hp;
    return true;
  });
  run.RingChoice(kCommandRingMenu, 2, sc::Right);
  run.Release();
  run.Until([&] { return GetCurrentMenu() == kItemMenu && item().shown && MenuStack.opening == -1; });
  run.PressZWhen([&] { return item().STATE == kItemCommands; });  // use
  // The herb in cell 1, then the leader.
  run.Until([&] { return item().STATE == kItemList && item().shown; });
  run.Until([&] {
    if (test::KeyHeld(sc::Right)) test::ReleaseMenuKeys();
    else if (item().PRM1 == 0) test::HoldKeys({sc::Right});
    return item().PRM1 == 1 && !test::KeyHeld(sc::Right);
  });
  run.PressZWhen([] { return true; });
  run.Until([&] { return item().STATE == kItemChooseMember && item().shown && ++run.wait > 2; });
  run.Until([&] {
    if (++run.wait == 2) run.Capture("menus_member_choice");
    return run.wait >= 2;
  });
  run.PressZWhen([] { return true; });
  run.Until([&] {
    if (item().STATE != kItemResult) return false;
    char text[256];
    FormatItemResult(text, sizeof text);
    herbLine = text;
    hpAfterHerb = CharacterTable[leader].stats.hp;
    herbsAfter = CountItem(0, 1);
    return true;
  });
  run.Until([&] {
    if (++run.wait == 3) run.Capture("menus_result_line");
    return item().STATE == kItemList;  // the result ends by itself
  });
  // The antidote in cell 0 on the leader.
  run.Until([&] {
    if (test::KeyHeld(sc::Left)) test::ReleaseMenuKeys();
    else if (item().PRM1 != 0) test::HoldKeys({sc::Left});
    return item().PRM1 == 0 && !test::KeyHeld(sc::Left) && item().shown;
  });
  run.PressZWhen([] { return true; });
  run.Until([&] { return item().STATE == kItemChooseMember && item().shown && ++run.wait > 2; });
  run.PressZWhen([] { return true; });
  run.Until([&] {
    if (item().STATE != kItemList) return false;
    poisonAfter = GetStatus(kWhoCharacter, leader, 200);
    return true;
  });
  // Back to the commands, right twice to the sort and Z.
  run.Until([&] {
    if (item().STATE == kItemCommands) {
      test::ReleaseMenuKeys();
      return true;
    }
    test::HoldKeys({sc::X});
    return false;
  });
  run.Release();
  run.Until([&] {
    if (test::KeyHeld(sc::Right)) test::ReleaseMenuKeys();
    else if (item().PRM1 != 2) test::HoldKeys({sc::Right});
    return item().PRM1 == 2 && !test::KeyHeld(sc::Right);
  });
  run.PressZWhen([] { return true; });
  run.Until([&] {
    if (item().STATE != kItemCommands || ++run.wait < 3) return false;
    for (uint32_t i = 0; i < ItemBag[0].used; ++i) sorted.push_back(ItemBag[0].stacks[i].id);
    return true;
  });
  // Back out of the menu and the ring, and walk west.
  run.Until([&] {
    if (!IsMenuActive()) {
      test::ReleaseMenuKeys();
      return true;
    }
    if (test::KeyHeld(sc::X)) test::ReleaseMenuKeys();
    else test::HoldKeys({sc::X});
    return false;
  });
  run.Until([&] {
    xBefore = CharacterTable[leader].x;
    return FieldState.WalkLock == 0 && ++run.wait > 5;
  });
  run.Until([&] {
    test::HoldKeys({sc::Left});
    return ++run.wait > 20;
  });
  run.Release();

  run.folder = Game("captures").string();
  fs::create_directories(run.folder);
  uint32_t lastFrame = 0;
  log.onStep = [&](const std::string& step) {
    // One step of the run a field frame.
    if (step != "RunFieldMode" || FieldPacing.next == lastFrame) return;
    lastFrame = FieldPacing.next;
    run.Tick();
  };
  const std::string story =
      "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
      "at 7000 key 1c down\nat 7050 key 1c up\nat 90000 close\n";
  EXPECT_EQ(Play(test::AfterNewGameHere(story)), 0);
  log.onStep = nullptr;
  test::ReleaseMenuKeys();

  ASSERT_TRUE(run.done) << "stuck at step " << run.step << " after " << run.ticks << " ticks: mode " << GetGameMode()
                        << " map " << CurrentEventMap << " sub-state " << GetFieldSubState() << " script "
                        << LastScriptState << " fade " << IsFadeBusy() << " walking " << FieldParty[0].active;
  const int herb = ItemHpAmount(*GetItemRecord(1));
  ASSERT_GT(herb, 0);
  EXPECT_EQ(hpAfterHerb, std::min(hpBefore + herb, GetMaxHP(leader)));
  EXPECT_EQ(herbsAfter, 2);
  char name[32] = {};
  std::snprintf(name, sizeof name, "%s", CharInitTable[leader].name);
  EXPECT_EQ(herbLine.rfind(name, 0), 0u) << "the line names the leader";
  EXPECT_EQ(poisonAfter, 0);
  EXPECT_EQ(CountItem(0, 7), 1);
  EXPECT_EQ(sorted, (std::vector<int>{1, 7}));
  EXPECT_LT(CharacterTable[leader].x, xBefore);  // walked west
  ExpectStored(run, "menus_member_choice");
  ExpectStored(run, "menus_result_line");
}

}  // namespace
}  // namespace kt
