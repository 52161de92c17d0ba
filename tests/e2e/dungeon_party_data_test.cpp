// The sample data of the party that goes down into dungeon 0: who joins on the way, their weapons
// and the animations of their weapon variants.
#include <gtest/gtest.h>

#include <string>

#include "engine/anime.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/script_vm.h"
#include "game/transitions.h"
#include "maps/field_mode.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/msa_writer.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

TEST_F(SampleGame, TheWayDownJoinsCharactersOneAndTwoOnceWithTheirWeapons) {
  int rosterAfterFirst = -1, rosterAfterSecond = -1, level1 = 0, level1Again = 0;
  bool ran = false;
  ItemRecord spear = {}, bow = {}, sword = {};
  int weapon1 = 0, weapon2 = 0;
  char names[2][kCharAnimNameSize] = {};
  int bowAnimations = 0, spearAnimations = 0;
  log.onStep = [&](const std::string& step) {
    if (step != "RunTitleMode" || ran) return;
    ran = true;
    ClearParty();
    AddCharacter(0, 1);
    auto roster = [] {
      int n = 0;
      for (const RosterSlot& r : Roster) n += r.used ? 1 : 0;
      return n;
    };
    ASSERT_EQ(LoadScript("SCR\\scr_001.scr", &EventScript), 1);
    StartEvent(5);
    TickScript();
    rosterAfterFirst = roster();
    level1 = CharacterTable[1].stats.level;
    CharacterTable[1].stats.level = 7;
    StartEvent(5);  // again: those already in the roster stay as they are
    TickScript();
    rosterAfterSecond = roster();
    level1Again = CharacterTable[1].stats.level;
    StopEventScript();
    weapon1 = CharacterTable[1].equipment[kWeaponSlot];
    weapon2 = CharacterTable[2].equipment[kWeaponSlot];
    GetItemData(weapon1, &spear);
    GetItemData(weapon2, &bow);
    GetItemData(170, &sword);
    for (int c = 1; c <= 2; ++c) MakeCharAnimName(c, 1, names[c - 1], 0);
    ASSERT_EQ(test::StartSpriteSystem(), 1);
    if (SPR_LoadMsa("grpdata.pac", names[0], 900, 0) > 0) spearAnimations = SPR_GetAnimeCount(900);
    SPR_FreeMsa(900, 1);
    if (SPR_LoadMsa("grpdata.pac", names[1], 901, 0) > 0) bowAnimations = SPR_GetAnimeCount(901);
    SPR_FreeMsa(901, 1);
    FieldState.FieldExitFlag = 0;
  };
  EXPECT_EQ(Play(test::AtTitle("at 300 close\n")), 0);
  ASSERT_TRUE(ran);
  EXPECT_EQ(rosterAfterFirst, 3);
  EXPECT_EQ(rosterAfterSecond, 3);
  EXPECT_EQ(level1, 1);
  EXPECT_EQ(level1Again, 7);
  EXPECT_EQ(FieldParty[1].active, 0u);  // joining the roster does not make them walk

  EXPECT_EQ(spear.type, 14u);
  EXPECT_EQ(spear.values[2], 2);  // byte 77, the reach
  EXPECT_EQ(bow.type, 10u);
  EXPECT_EQ(bow.values[2], 4);
  EXPECT_EQ(bow.values[3], 0);  // byte 78, straight arrows
  EXPECT_EQ(sword.values[2], 1);
  // Both weapons are among their characters' graphic variants: variant 2 each.
  EXPECT_EQ(std::string(names[0]), "char0121.msa");
  EXPECT_EQ(std::string(names[1]), "char0221.msa");
  EXPECT_EQ(spearAnimations, 24);
  EXPECT_EQ(bowAnimations, 32);  // the 24 poses, then the arrow's eight directions
}

TEST_F(SampleGame, EveryMeleeWeaponReachesOneBlock) {
  bool ran = false;
  int melee = 0, unreached = 0;
  log.onStep = [&](const std::string& step) {
    if (step != "RunTitleMode" || ran) return;
    ran = true;
    for (int id = 1; id < static_cast<int>(ItemCount); ++id) {
      ItemRecord r;
      GetItemData(id, &r);
      const uint32_t t = r.type;
      if (r.price == -1 || !(t == 6 || t == 7 || t == 8 || (t >= 11 && t <= 13) || t == 16)) continue;
      ++melee;
      if (r.values[2] != 1) ++unreached;
    }
  };
  EXPECT_EQ(Play(test::AtTitle("at 300 close\n")), 0);
  EXPECT_GE(melee, 4);
  EXPECT_EQ(unreached, 0);
}

}  // namespace
}  // namespace kt
