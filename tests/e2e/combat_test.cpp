// A blow in the tactical mode on the sample data: down into dungeon 0 as on the main road, a
// monster stands in front of the leader, and the leader strikes it (Z): the swing, the hit
// effect and the bouncing number, the total over the monster, its fade, its experience and gold
// rising, and the gold grown. Each step is captured, looked at and stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/hit_sequences.h"
#include "battle/monster_data.h"
#include "engine/anime.h"
#include "engine/sprite_anime.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_renderer.h"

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
#include "battle/damage.h"
#include "game/triggers.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/road_to_dungeon.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/msa_writer.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// Enter on the title and through the story; west out of map 63 onto map 1, whose block 5 takes
// the party into dungeon 0; once the floor has faded in, Z strikes.
const char* const kBlowInput =
    "at 400 key 1c down\nat 450 key 1c up\n"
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
    if (start == 0) start = platform::TimeMs();
    if (block.OnStep(step)) return;
    if (step != "DungeonFrame" || NextTickTime == seenTick) return;
    seenTick = NextTickTime;
    ++ticks;
    // Once the party waits, the floor's first monster is made one of the test's own in front of
    // the leader: five HP, so that one blow slays it, and rewards the test can tell apart.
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
  EXPECT_EQ(Play(kBlowInput), 0);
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

// Every attack pose of the sample data carries one hit: the members' 16 (by direction, then the
// critical poses), the monsters' melee poses 0-7 and their spell and technique poses 8-15; the
// archer's arrows 16-23 carry none.
TEST_F(SampleGame, EverySampleAttackPoseCarriesOneHit) {
  ASSERT_EQ(test::StartSpriteSystem(), 1);
  auto hits = [](const char* name, int first, int last) {
    std::vector<int> n;
    if (SPR_LoadMsa("grpdata.pac", name, 900, 0) <= 0) return n;
    for (int a = first; a <= last; ++a) n.push_back(CountAnimeHits(900, a));
    SPR_FreeMsa(900, 1);
    return n;
  };
  const std::vector<int> one8(8, 1), one16(16, 1), none8(8, 0);
  EXPECT_EQ(hits("char0001.msa", 0, 15), one16);
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    char melee[24], other[24];
    std::snprintf(melee, sizeof melee, "mnst%03d1.msa", kind);
    std::snprintf(other, sizeof other, "mnst%03d2.msa", kind);
    EXPECT_EQ(hits(melee, 0, 7), one8);
    if (kind >= 2) {
      EXPECT_EQ(hits(other, 8, 15), one8);  // the archer's shot, the healer's spell
    }
  }
  EXPECT_EQ(hits("mnst0022.msa", 16, 23), none8);
  test::StopSpriteSystem();
}

// The developer start on dungeon 0's floor 1 with characters 1 (the spear) and 2 (the bow)
// walking behind the leader, all three at level 1; once the floor has faded in, Z for the leader,
// then for each member once the turn and the camera have come to it.
const std::string kFloorOneStart =
    "at 500 launcher 1008 1\nat 500 launcher 1005 0\nat 500 launcher 1012 1\nat 500 launcher 1022 1\n"
    "at 500 launcher 1016 1\nat 500 launcher 1023 1\nat 500 launcher 1032 1\n"
    "at 500 launcher 1017 1\nat 500 launcher 1024 1\nat 500 launcher 1033 1\nat 600 launcher go\n";
const std::string kThreeKillsInput = kFloorOneStart +
    "at 2000 key 2c down\nat 2060 key 2c up\n"
    "at 5500 key 2c down\nat 5560 key 2c up\n"
    "at 9000 key 2c down\nat 9060 key 2c up\n"
    "at 13000 close\n";

constexpr int kBatSlot = 1;  // floor 1's kinds: the slime, the bat, the archer

// Each member's turn finds a bat of the floor's own kind in its line: the leader's and the
// spear's one cell ahead, the bow's three. The floor's own monsters are taken away first, so
// that nothing else stands in the lines.
struct ThreeKills {
  uint32_t start = 0, seenTick = kNoTick;
  bool cleared = false;
  int placedFor = -1, placedMonster[3] = {-1, -1, -1};
  int kills = 0, levelBefore = 0, killsAtLevelUp = -1;
  bool killed[3] = {};
  int launchFrame = -1, attackerOfShot = -1;
  int arrow[2] = {}, bow[2] = {}, bat[2] = {};  // screen positions as the shot was captured
  test::RgbPicture shot, levelUp;

  static test::RgbPicture Presented() {
    return test::PictureFrom16(platform::headless::LastFrame().data(), 640, 640, 480);
  }

  void Step(const std::string& step) {
    if (start == 0) start = platform::TimeMs();
    if (step != "DungeonFrame" || NextTickTime == seenTick) return;
    seenTick = NextTickTime;
    if (GetGameMode() != 7 || FieldParty[2].character >= kCharacterCount) return;
    const uint32_t t = platform::TimeMs() - start;
    if (!cleared && t > 1500 && TacticalScene == 0) {
      cleared = true;
      for (int m = 0; m < kMonsterCount; ++m)
        if (Monsters[m].active) RemoveMonster(m);
      levelBefore = CharacterTable[FieldParty[0].character].stats.level;
    }
    if (!cleared) return;
    const int acting = GetActingMember() < 0 ? 0 : GetActingMember();
    if (TacticalScene == 0 && acting != placedFor && acting < 3 && !IsCameraScrolling()) {
      placedFor = acting;
      const CharacterRecord& c = CharacterTable[FieldParty[acting].character];
      const int d = c.direction & 7, n = acting == 2 ? 3 : 1;
      placedMonster[acting] = RegisterMonsterAt(kBatSlot, 1, c.x + kDirDx[d] * 4 * n, c.y + kDirDy[d] * 4 * n, (d + 4) & 7);
    }
    for (int a = 0; a < 3; ++a)
      if (placedMonster[a] >= 0 && !Monsters[placedMonster[a]].active && !killed[a]) {
        ++kills;
        killed[a] = true;
      }
    // The shot: a few frames after its launch, the arrow on its way.
    if (WeaponAttack.active && WeaponAttack.side == kSideMember && WeaponAttack.launchFrames[0] >= 0) {
      if (launchFrame < 0) {
        launchFrame = WeaponAttack.launchFrames[0];
        attackerOfShot = WeaponAttack.attacker;
      }
      if (shot.rgb.empty() && WeaponAttack.frame == launchFrame + 4 && SprAnimes[kProjectileSprite].used) {
        shot = Presented();
        arrow[0] = SprAnimes[kProjectileSprite].x;
        arrow[1] = SprAnimes[kProjectileSprite].y;
        GetCharScreenPos(WeaponAttack.attacker, &bow[0], &bow[1]);
        GetMonsterScreenPos(placedMonster[2], &bat[0], &bat[1]);
      }
    }
    const CharacterRecord& leader = CharacterTable[FieldParty[0].character];
    if (killsAtLevelUp < 0 && leader.stats.level > levelBefore) killsAtLevelUp = kills;
    if (levelUp.rgb.empty() && WeaponAttack.active && WeaponAttack.phase == 2 && LevelUpFlags[FieldParty[0].character] &&
        WeaponAttack.levelUpTimer == 8)
      levelUp = Presented();
  }
};

TEST_F(SampleGame, TheBowMembersShotFliesAndTheThirdKillRaisesTheLeadersLevel) {
  platform::headless::SetDeveloperStart(true);
  NextTickTime = kNoTick;
  ThreeKills run;
  log.onStep = [&run](const std::string& step) { run.Step(step); };
  EXPECT_EQ(Play(kThreeKillsInput), 0);
  ASSERT_TRUE(run.cleared);
  for (int a = 0; a < 3; ++a) EXPECT_GE(run.placedMonster[a], 0) << a;
  EXPECT_EQ(run.kills, 3);
  EXPECT_EQ(run.attackerOfShot, static_cast<int>(FieldParty[2].character));
  // Two bats (6 experience each) leave the leader at level 1; the third raises it.
  EXPECT_EQ(run.levelBefore, 1);
  EXPECT_EQ(run.killsAtLevelUp, 3);
  EXPECT_EQ(CharacterTable[FieldParty[0].character].stats.level, 2);
  ASSERT_FALSE(run.shot.rgb.empty());
  for (int axis = 0; axis < 2; ++axis) {  // the arrow on its way from the bow to the bat
    EXPECT_LE(std::min(run.bow[axis], run.bat[axis]), run.arrow[axis]) << axis;
    EXPECT_GE(std::max(run.bow[axis], run.bat[axis]), run.arrow[axis]) << axis;
  }
  EXPECT_NE(run.arrow[0] - run.bow[0] + run.arrow[1] - run.bow[1], 0);
  ASSERT_FALSE(run.levelUp.rgb.empty());
  const std::string source = std::string(KT_SOURCE_DIR) + "/tests/e2e/";
  EXPECT_TRUE(test::MatchesStoredPicture(run.shot, source + "combat_shot.png", Game("shot-drawn.png").string()));
  EXPECT_TRUE(test::MatchesStoredPicture(run.levelUp, source + "combat_level_up.png", Game("level-up-drawn.png").string()));
  FreeDungeonMap();
}

// The blows of the sample kinds at level 1 and of the level-1 party, drawn many times on the
// floor the developer start builds: a bat falls to any member's first blow, a slime or an
// archer to the second; a monster's blow takes 3 to 6 of a member's HP.
TEST_F(SampleGame, TheSampleKindsAndTheLevelOnePartyTradeBlowsAsBalanced) {
  platform::headless::SetDeveloperStart(true);
  NextTickTime = kNoTick;
  struct Blows { int memberMin = 999, memberMax = 0, monsterMin = 999, monsterMax = 0, hp = 0; };
  Blows blows[3][3];  // by kind slot, then member
  bool probed = false;
  uint32_t start = 0;
  log.onStep = [&](const std::string& step) {
    if (start == 0) start = platform::TimeMs();
    if (probed || step != "DungeonFrame" || GetGameMode() != 7 || TacticalScene != 0 ||
        platform::TimeMs() - start < 1500 || FieldParty[2].character >= kCharacterCount)
      return;
    probed = true;
    for (int m = 0; m < kMonsterCount; ++m)
      if (Monsters[m].active) RemoveMonster(m);
    const CharacterRecord& leader = CharacterTable[FieldParty[0].character];
    for (int k = 0; k < 3; ++k) {
      const int m = RegisterMonsterAt(k, 1, leader.x, leader.y + 12, 4);
      if (m < 0) continue;
      for (int s = 0; s < 3; ++s) {
        const int c = static_cast<int>(FieldParty[s].character);
        Blows& b = blows[k][s];
        b.hp = Monsters[m].stats.hp;
        for (int i = 0; i < 40; ++i) {
          const int given = CalcDamage(kSideMember, c, m, 0), taken = CalcDamage(kSideMonster, m, c, 0);
          b.memberMin = std::min(b.memberMin, given);
          b.memberMax = std::max(b.memberMax, given);
          b.monsterMin = std::min(b.monsterMin, taken);
          b.monsterMax = std::max(b.monsterMax, taken);
        }
      }
      RemoveMonster(m);
    }
  };
  EXPECT_EQ(Play(kFloorOneStart + "at 2500 close\n"), 0);
  ASSERT_TRUE(probed);
  for (int k = 0; k < 3; ++k)
    for (int s = 0; s < 3; ++s) {
      SCOPED_TRACE(testing::Message() << "kind slot " << k << ", member " << s);
      const Blows& b = blows[k][s];
      ASSERT_GT(b.hp, 0);
      if (k == kBatSlot) {
        EXPECT_GE(b.memberMin, b.hp);
      } else {
        EXPECT_LT(b.memberMax, b.hp);
        EXPECT_GE(2 * b.memberMin, b.hp);
      }
      EXPECT_GE(b.monsterMin, 3);
      EXPECT_LE(b.monsterMax, 6);
    }
  FreeDungeonMap();
}

}  // namespace
}  // namespace kt
