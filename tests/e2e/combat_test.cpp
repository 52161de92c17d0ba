// A blow in the tactical mode on the sample data: down into dungeon 0 as on the main road, a
// monster stands in front of the leader, and the leader strikes it (Z): the swing, the hit
// effect and the bouncing number, the total over the monster, its fade, its experience and gold
// rising, and the gold grown. Each step is captured, looked at and stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/triggers.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/road_to_dungeon.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// A new game from the title, then Enter through the story; west out of map 63 onto map 1, whose block 5 takes
// the party into dungeon 0; once the floor has faded in, Z strikes.
const std::string kBlowInput =
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\n"
    "at 7984 key cb down\nat 7984 key 2a down\nat 9050 key cb up\nat 9050 key 2a up\n"
    "at 10700 key 2c down\nat 10760 key 2c up\n"
    "at 10880 capture swing.png\n"
    "at 11170 capture number.png\n"
    "at 11320 capture fade.png\n"
    "at 11820 capture experience.png\n"
    "at 12310 capture gold.png\n"
    "at 14500 capture after.png\n"
    "at 14600 close\n";

constexpr uint32_t kMonsterGold = 25;
constexpr uint32_t kMonsterExp = 40;

struct Blow {
  MapOneDungeonBlock block;
  bool placed = false;
  uint32_t start = 0, goldBefore = 0, expBefore = 0;
  int hitTick = -1, removedTick = -1, doneTick = -1, ticks = 0;
  int shownTotal = -1;
  uint32_t seenTick = kNoTick;

  void Step(const std::string& step) {
    if (start == 0) start = platform::TimeMs() + test::kNewGameShiftMs - 1;  // the scenario's 0 in this process
    if (block.OnStep(step)) return;
    if (step != "DungeonFrame" || NextTickTime == seenTick) return;
    seenTick = NextTickTime;
    ++ticks;
    // No monster kinds are placed on the sample floors yet: once the party waits, one stands in
    // front of the leader, as a registration would leave it.
    const CharacterRecord& l = CharacterTable[FieldParty[0].character];
    if (!placed && platform::TimeMs() - start > 10500 && TacticalScene == 0) {
      placed = true;
      const int d = l.direction & 7;
      MonsterRecord& m = Monsters[0];
      m = {};
      m.active = 1;
      m.kindSlot = 0;
      m.x = l.x + kDirDx[d] * 4;
      m.y = l.y + kDirDy[d] * 4;
      m.direction = (d + 4) & 7;
      m.stats.level = 1;
      m.stats.hp = m.stats.maxHp = 5;
      m.stats.exp = kMonsterExp;
      m.stats.gold = kMonsterGold;
      goldBefore = Gold;
      expBefore = l.stats.exp;
    }
    if (!placed) return;
    if (hitTick < 0 && Monsters[0].stats.hp < 5) hitTick = ticks;
    if (UnitDamageShown[0] > shownTotal) shownTotal = UnitDamageShown[0];
    if (removedTick < 0 && hitTick >= 0 && !Monsters[0].active) removedTick = ticks;
    if (doneTick < 0 && removedTick >= 0 && !WeaponAttack.active) doneTick = ticks;
  }
};

TEST_F(SampleGame, TheLeaderStrikesAMonsterThatFadesAndLeavesItsExperienceAndGold) {
  Blow blow;
  log.onStep = [&blow](const std::string& step) { blow.Step(step); };
  NextTickTime = kNoTick;
  fs::create_directories(Game("captures"));
  platform::headless::SetCaptureDir(Game("captures").string());
  EXPECT_EQ(Play(test::AfterNewGameHere(kBlowInput)), 0);
  ASSERT_TRUE(blow.block.blockStarted);
  ASSERT_TRUE(blow.placed);
  ASSERT_GE(blow.hitTick, 0);
  EXPECT_GT(blow.shownTotal, 0);  // the total over the monster
  ASSERT_GE(blow.removedTick, 0);
  EXPECT_GE(blow.removedTick - blow.hitTick, 16);  // the fade
  ASSERT_GE(blow.doneTick, 0);
  EXPECT_GE(blow.doneTick - blow.removedTick, 34);  // the experience and gold rise first
  EXPECT_EQ(Gold, blow.goldBefore + kMonsterGold);
  EXPECT_GE(CharacterTable[FieldParty[0].character].stats.exp, blow.expBefore + kMonsterExp);

  for (const char* name : {"swing", "number", "fade", "experience", "gold", "after"}) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/combat_" + name + ".png",
                                           kBuild + "/combat_" + name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
