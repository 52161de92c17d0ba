// The cast and item menus in the game on the sample data, by keys on the tactical ticks of
// dungeon 0's first floor: the menu button (Space) turns the command ring in, up and Z open the
// action ring, left and Z the spell list; a line chosen by the keys starts the cast, whose own
// member choice takes the heal to a member; the SP is paid and the turn passes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "game/characters.h"
#include "game/party.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "menus/cast_menus.h"
#include "menus/command_ring.h"
#include "menus/menu_window.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/e2e/dungeon_ticks.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

namespace sc = platform::scan;

constexpr int kHealSpell = 18;  // the sample's member heal (target type 5)
constexpr int kTickLimit = 3000;

// The player's keys, each held from its tick until released.
void Hold(std::initializer_list<uint8_t> keys) {
  auto& in = platform::headless::Input();
  for (uint8_t k : keys) in.keys[k] = 0x80;
}
void ReleaseAll() {
  auto& in = platform::headless::Input();
  for (uint8_t k : {sc::Space, sc::Up, sc::Down, sc::Left, sc::Right, sc::Z, sc::X}) in.keys[k] = 0;
}

struct SpellFromTheList {
  std::string folder;
  int phase = 0, ticks = 0, wait = 0;
  int caster = -1, spBefore = -1, spAfter = -1, actingAfter = -2;
  int listLines = -1, healLine = -1, chosen = -1, castState = -1;
  bool ended = false, settled = false;

  void Capture(const std::string& name) { platform::headless::SaveFramePng(folder + "/" + name + ".png"); }

  void Tick() {
    if (++ticks > kTickLimit || settled) return;
    const MenuWindowRecord& ring = MenuWindow[kCommandRingMenu];
    const MenuWindowRecord& action = MenuWindow[kActionRingMenu];
    const MenuWindowRecord& spells = MenuWindow[kSpellCastMenu];
    switch (phase) {
      case 0:  // the leader waits for a command: the menu button
        if (!AwaitingCommand() || ActingMember > 0 || ++wait < 10) return;
        caster = static_cast<int>(FieldParty[0].character);
        spBefore = CharacterTable[caster].stats.sp;
        Hold({sc::Space});
        phase = 1;
        return;
      case 1:  // the ring turns in
        ReleaseAll();
        if (GetCurrentMenu() == kCommandRingMenu && ring.shown && MenuStack.opening == -1) phase = 2;
        return;
      case 2:  // up held until the highlight stands on the action slot, then the decide with it
        Hold({sc::Up});
        if (RingSettledSlot == 1 && RingCursor == 1) {
          Hold({sc::Z});
          phase = 3;
        }
        return;
      case 3:
        ReleaseAll();
        if (GetCurrentMenu() == kActionRingMenu && action.shown && MenuStack.opening == -1) phase = 4;
        return;
      case 4:  // left to the spell slot, then the decide
        Hold({sc::Left});
        if (RingSettledSlot == 0 && RingCursor == 0) {
          Hold({sc::Z});
          phase = 5;
        }
        return;
      case 5:
        ReleaseAll();
        if (GetCurrentMenu() == kSpellCastMenu && spells.STATE == kCastMenuChoosing) {
          listLines = spells.PRM3;
          for (int k = 0; k < kCastMenuLines; ++k)
            if (GetCastMenuEntry(kSpellCastMenu, k) == kHealSpell) healLine = k;
          phase = 6;
        }
        return;
      case 6:  // down a tick at a time (held, it moves a line every tick) to the heal's line
        if (spells.PRM4 < healLine && platform::headless::Input().keys[sc::Down] == 0) {
          Hold({sc::Down});
          return;
        }
        ReleaseAll();
        if (spells.PRM4 < healLine) return;
        chosen = GetCastMenuEntry(kSpellCastMenu, spells.PRM4);
        wait = 0;
        phase = 7;
        return;
      case 7:  // the list drawn with the cursor on the heal, then the decide
        if (++wait == 2) Capture("menus_spell_list");
        if (wait < 3) return;
        Hold({sc::Z});
        phase = 8;
        return;
      case 8:  // the cast's member choice: the member under its cursor
        ReleaseAll();
        if (!MagicCast.active) return;
        castState = MagicCast.state;
        wait = 0;
        phase = 9;
        return;
      case 9:
        if (++wait < 4) return;
        if (wait == 4) {
          Hold({sc::Z});
          return;
        }
        ReleaseAll();
        if (MagicCast.active) return;
        ended = true;
        spAfter = CharacterTable[caster].stats.sp;
        phase = 10;
        return;
      default:  // the turn passes on to the next member
        if (GetSceneState() != 0 || !AwaitingCommand()) return;
        settled = true;
        actingAfter = ActingMember;
        platform::headless::PushClose();
        return;
    }
  }
};

TEST_F(SampleGame, ASpellChosenFromTheListGoesThroughItsMemberChoicePaysAndPassesTheTurn) {
  SpellFromTheList run;
  run.folder = Game("captures").string();
  fs::create_directories(run.folder);
  DungeonTicks road;
  road.formCompany = [] {
    platform::SeedRandom(2024);
    ClearParty();
    for (int c : {0, 1, 2}) AddCharacter(c, 10);
    for (int c : {0, 1, 2}) JoinFieldParty(FindRosterSlot(c));
    MagicLearnTable[0][kHealSpell].flags |= kLearned;
    CharacterTable[1].stats.hp = static_cast<int16_t>(CharacterTable[1].stats.hp / 2);
  };
  road.onTick = [&] { run.Tick(); };
  log.onStep = [&](const std::string& step) { road.Step(log, step); };
  platform::headless::SetMaxMs(0xF0000000u);
  EXPECT_EQ(Play(test::kSkipOpening), 0);
  platform::headless::SetMaxMs(0);
  log.onStep = nullptr;
  ReleaseAll();

  ASSERT_GE(run.phase, 5) << "the menus did not open, phase " << run.phase << " after " << run.ticks << " ticks";
  EXPECT_EQ(run.listLines, 3);  // spells 0 and 1 and the heal
  EXPECT_EQ(run.chosen, kHealSpell);
  EXPECT_EQ(run.castState, kCastChooseMember);
  ASSERT_TRUE(run.ended) << "phase " << run.phase;
  ASSERT_TRUE(run.settled);
  EXPECT_EQ(run.spAfter, run.spBefore - GetMagicMpCost(kHealSpell));
  EXPECT_EQ(run.actingAfter, 1);
  EXPECT_EQ(IsMenuActive(), 0);

  test::RgbPicture list;
  ASSERT_TRUE(test::ReadPng(run.folder + "/menus_spell_list.png", &list));
  EXPECT_TRUE(test::MatchesStoredPicture(list, std::string(KT_SOURCE_DIR) + "/tests/e2e/menus_spell_list.png",
                                         Game("menus_spell_list-drawn.png").string()));
}

}  // namespace
}  // namespace kt
