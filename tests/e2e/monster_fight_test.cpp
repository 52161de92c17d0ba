// A fight on the sample data: down into dungeon 0, where a slime, a bat and an archer of floor 1
// stand round the party (the floor's other monsters are taken away). The player walks at the
// nearest monster and strikes what stands beside the acting member: after a step the slime
// closes in and strikes, the bat runs off (and is then put to sleep, so that the chase ends), the
// archer shoots along a line, and the party wins.
// The slime's blow, the bat's flight, the arrow and the won floor are captured and stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "engine/sprite_anime.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/status.h"
#include "game/transitions.h"
#include "magic/screen_tint.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/map_file.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/e2e/dungeon_ticks.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

namespace sc = platform::scan;

constexpr int kSlime = 0, kBat = 1, kArcher = 2;  // kind slots of floor 1
// The fight takes about 800 ticks, a level-1 party's fall against floor 1 a few thousand.
constexpr int kTickLimit = 30000;

int Key(int v) { return v & ~3; }
int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
int DirectionOf(int dx, int dy) {
  for (int d = 0; d < 8; ++d)
    if (kDirDx[d] == dx && kDirDy[d] == dy) return d;
  return -1;
}
// Distance in cells between two positions.
int Cells(int x0, int y0, int x1, int y1) { return std::max(std::abs(Key(x0) - Key(x1)), std::abs(Key(y0) - Key(y1))) / 4; }

bool Standing(int m) { return m >= 0 && Monsters[m].active && Monsters[m].action < kActionDying; }

const CharacterRecord* Walker(int slot) {
  return FieldParty[slot].active ? &CharacterTable[FieldParty[slot].character] : nullptr;
}

bool FreeCell(int x, int y) {
  return GetMapAttr(Key(x), Key(y)) == 0 && !FindMemberAtCell(x, y) && FindMonsterAtCell(-1, x, y) < 0;
}

struct Fight {
  // Floor 1's whole set (a second archer beside the first), the bat left awake, and a player
  // who ignores the monsters: the leader swings at nothing, the followers pass.
  bool wholeFloor = false, batSleeps = true, careless = false;
  bool placed = false, won = false, skipped = false, wiped = false, gameOver = false;
  int ticks = 0, commands = 0;
  int monster[3] = {-1, -1, -1};
  int secondArcher = -1;
  int standingAtEnd = -1;  // the monsters standing when the fight was won or lost
  // What was seen.
  int slimeStart = -1, slimeAtBlow = -1, batStart = -1, batAfterMove = -1;
  bool slimeMoved = false, slimeStruck = false, batMoved = false, archerShot = false;
  int archerTargets = -1, slimeDir = -1;
  bool attackRunning = false;
  // Ticks each member has held its hurt pose, and the longest seen.
  int hurtTicks[kFieldSlots] = {}, longestHurt = 0;
  std::vector<std::string> captured;
  KeyHold keys;
  std::string folder;

  int Leader(int* x, int* y) const {
    const CharacterRecord* l = Walker(0);
    *x = l ? l->x : 0;
    *y = l ? l->y : 0;
    return l != nullptr;
  }
  int Distance(int m) const {
    int lx = 0, ly = 0;
    Leader(&lx, &ly);
    return Cells(Monsters[m].x, Monsters[m].y, lx, ly);
  }
  void Capture(const std::string& name) {
    if (std::find(captured.begin(), captured.end(), name) != captured.end()) return;
    captured.push_back(name);
    platform::headless::SaveFramePng(folder + "/" + name + ".png");
  }

  // The three monsters round the leader: the slime two cells to one side, the bat two cells to
  // another, the archer three cells along a free line.
  bool Place() {
    int lx = 0, ly = 0;
    if (!Leader(&lx, &ly)) return false;
    for (int m = 0; m < kMonsterCount; ++m) RemoveMonster(m);
    SetMonsterCount(0);
    for (int m = 0; m < kMonsterCount; ++m) ClearMonsterPlan(m);
    auto at = [&](int d, int n, int* x, int* y) {
      *x = lx + 4 * n * kDirDx[d];
      *y = ly + 4 * n * kDirDy[d];
    };
    // the archer's line: three free cells in a row
    int archerDir = -1;
    for (int d : {6, 2, 4, 0}) {
      bool clear = true;
      for (int n = 1; n <= 3 && clear; ++n) {
        int x, y;
        at(d, n, &x, &y);
        clear = FreeCell(x, y) && GetMapWallAttr(Key(x), Key(y)) == 0;
      }
      if (clear) {
        archerDir = d;
        break;
      }
    }
    if (archerDir < 0) return false;
    int x, y;
    at(archerDir, 3, &x, &y);
    monster[kArcher] = RegisterMonsterAt(kArcher, 1, x, y, (archerDir + 4) & 7);
    for (int kind : {kSlime, kBat}) {
      for (int d = 0; d < 8 && monster[kind] < 0; ++d) {
        if (d == archerDir || d == (archerDir + 1) % 8 || d == (archerDir + 7) % 8) continue;
        if (kind == kBat && monster[kSlime] >= 0 && Cells(Monsters[monster[kSlime]].x, Monsters[monster[kSlime]].y,
                                                          lx + 8 * kDirDx[d], ly + 8 * kDirDy[d]) < 2)
          continue;
        at(d, 2, &x, &y);
        int mx, my;
        at(d, 1, &mx, &my);
        if (!FreeCell(x, y) || !FreeCell(mx, my)) continue;
        monster[kind] = RegisterMonsterAt(kind, 1, x, y, (d + 4) & 7);
        if (kind == kSlime) slimeDir = d;
      }
    }
    if (monster[kSlime] < 0 || monster[kBat] < 0 || monster[kArcher] < 0) return false;
    if (wholeFloor) {
      // the second archer three cells off on a free cell of its own
      for (int d = 0; d < 8 && secondArcher < 0; ++d) {
        if (d == archerDir) continue;
        at(d, 3, &x, &y);
        if (FreeCell(x, y) && GetMapWallAttr(Key(x), Key(y)) == 0)
          secondArcher = RegisterMonsterAt(kArcher, 1, x, y, (d + 4) & 7);
      }
      if (secondArcher < 0) return false;
    }
    slimeStart = Distance(monster[kSlime]);
    batStart = Distance(monster[kBat]);
    return true;
  }

  // The nearest standing monster beside a member: its direction, -1 none.
  static int MonsterBeside(const CharacterRecord& c) {
    for (int d = 0; d < 8; ++d) {
      const int m = FindMonsterAtCell(-1, c.x + 4 * kDirDx[d], c.y + 4 * kDirDy[d]);
      if (Standing(m)) return d;
    }
    return -1;
  }

  // The player: strike what stands beside the acting member (turning to it first); the leader
  // walks at the nearest monster; a follower with nothing beside it passes.
  void Command() {
    const int slot = ActingMember < 0 ? 0 : ActingMember;
    const CharacterRecord* c = Walker(slot);
    if (!c) return;
    if (commands == 0) {
      // The first step goes across the slime's way, so that the slime has to close in.
      for (int turn : {2, 6, 3, 5}) {
        const int t = (slimeDir + turn) & 7;
        if (!FreeCell(c->x + 4 * kDirDx[t], c->y + 4 * kDirDy[t])) continue;
        keys.Press({kStepKeys[t]});
        ++commands;
        return;
      }
    }
    const int beside = MonsterBeside(*c);
    if (beside >= 0) {
      if ((c->direction & 7) == beside)
        keys.Press({sc::Z});
      else if (slot == 0)
        keys.Press({sc::LControl, kStepKeys[beside]});
      else
        keys.Press({kStepKeys[beside]});
    } else if (slot != 0) {
      keys.Press({sc::X});
    } else {
      int best = -1;
      for (int m = 0; m < kMonsterCount; ++m)
        if (Standing(m) && (best < 0 || Distance(m) < Distance(best))) best = m;
      if (best < 0) return;
      const int d = DirectionOf(Sign(Key(Monsters[best].x) - Key(c->x)), Sign(Key(Monsters[best].y) - Key(c->y)));
      int step = -1;
      for (int turn : {0, 1, 7, 2, 6}) {
        const int t = (d + turn) & 7;
        if (FreeCell(c->x + 4 * kDirDx[t], c->y + 4 * kDirDy[t])) {
          step = t;
          break;
        }
      }
      if (step < 0) step = (d + 4) & 7;
      keys.Press({kStepKeys[step]});
    }
    ++commands;
  }

  // The careless player: the leader turns from what stands in front of it and swings at nothing;
  // a follower passes.
  void Stand() {
    const int slot = ActingMember < 0 ? 0 : ActingMember;
    const CharacterRecord* c = Walker(slot);
    if (!c) return;
    if (slot != 0) {
      keys.Press({sc::X});
    } else {
      const int d = c->direction & 7;
      if (!FreeCell(c->x + 4 * kDirDx[d], c->y + 4 * kDirDy[d]) &&
          FindMonsterAtCell(-1, c->x + 4 * kDirDx[d], c->y + 4 * kDirDy[d]) >= 0) {
        for (int t = 1; t < 8; ++t) {
          const int n = (d + t) & 7;
          if (FindMonsterAtCell(-1, c->x + 4 * kDirDx[n], c->y + 4 * kDirDy[n]) < 0) {
            keys.Press({sc::LControl, kStepKeys[n]});
            return;
          }
        }
      }
      keys.Press({sc::Z});
    }
    ++commands;
  }

  void Watch() {
    const int slime = monster[kSlime], bat = monster[kBat], archer = monster[kArcher];
    if (Standing(slime) && Monsters[slime].action == 4) slimeMoved = true;
    if (Standing(bat) && Monsters[bat].action == 4 && !batMoved) {
      batMoved = true;
    }
    if (batMoved && batAfterMove < 0 && Standing(bat) && Monsters[bat].action == 0 && GetSceneState() != 5) {
      batAfterMove = Distance(bat);
      if (!wholeFloor) Capture("fight_bat");
      // Once it has shown its flight it sleeps, or the chase would never end.
      if (batSleeps) SetStatus(kWhoMonster, bat, 201, 1, 15);
    }
    const bool starting = WeaponAttack.active && !attackRunning;
    attackRunning = WeaponAttack.active != 0;
    if (starting && (WeaponAttack.side & 1)) {
      if (WeaponAttack.attacker == slime && !slimeStruck) {
        slimeStruck = true;
        slimeAtBlow = Distance(slime);
      }
      if (WeaponAttack.attacker == archer && WeaponAttack.kind == 3 && !archerShot) {
        archerShot = true;
        archerTargets = AttackTargets.count;
      }
    }
    if (WeaponAttack.active && WeaponAttack.attacker == slime && (WeaponAttack.side & 1) && WeaponAttack.frame == 6 &&
        !wholeFloor)
      Capture("fight_slime");
    // The arrow is captured in flight once it is on the screen.
    if (WeaponAttack.active && WeaponAttack.attacker == archer && (WeaponAttack.side & 1) && WeaponAttack.kind == 3 &&
        SPR_GetSpriteAnimeNo(kProjectileSprite) >= 0 && !wholeFloor) {
      int x = 0, y = 0, z = 0, anime = 0;
      SPR_GetSpriteAnime2(kProjectileSprite, &x, &y, &z, &anime);
      if (x >= 64 && x < 576 && y >= 64 && y < 448) Capture("fight_archer");
    }
    for (int s = 0; s < kFieldSlots; ++s) {
      const CharacterRecord* c = Walker(s);
      hurtTicks[s] = c && c->action == kActionHurt ? hurtTicks[s] + 1 : 0;
      longestHurt = std::max(longestHurt, hurtTicks[s]);
    }
  }

  void Tick() {
    ++ticks;
    const int state = GetSceneState();
    const bool waiting = AwaitingCommand();
    if (!placed) {
      if (!waiting) return;
      placed = true;
      if (GetMonsterAttackNo(0, kSlime) != KindMonsterData[kSlime].actions[0]) {
        skipped = true;  // no monster thinks yet
        platform::headless::PushClose();
        return;
      }
      if (!Place()) platform::headless::PushClose();
      return;
    }
    Watch();
    if (won || gameOver) return;
    if (state == 30 && !wiped) {
      wiped = true;
      standingAtEnd = GetMonsterCount();
    }
    if (wiped) {
      // The wipe runs on into the game over's picture.
      if (GetDisplayMode() == 99) {
        gameOver = true;
        platform::headless::PushClose();
      } else if (ticks > kTickLimit) {
        platform::headless::PushClose();
      }
      return;
    }
    // A fight that no longer goes on (a pose or a turn that never ends).
    if (commands > 600 || ticks > kTickLimit) {
      platform::headless::PushClose();
      return;
    }
    if (GetMonsterCount() == 0 && waiting && !WeaponAttack.active) {
      won = true;
      if (!wholeFloor) Capture("fight_won");
      platform::headless::PushClose();
      return;
    }
    if (keys.Busy()) return;
    if (waiting) careless ? Stand() : Command();
  }
};

// The game from the opening's skip with the fight on its tactical ticks, the company formed by
// formCompany (the sample company when null).
template <typename PlayScript>
void PlayFight(Fight& fight, test::StepLog& log, PlayScript play, void (*formCompany)() = nullptr) {
  DungeonTicks road;
  if (formCompany) road.formCompany = formCompany;
  road.onTick = [&] { fight.Tick(); };
  EXPECT_EQ(road.PlayThrough(log, play), 0);
}

TEST_F(SampleGame, AfterAStepTheSlimeStrikesTheBatRunsOffTheArcherShootsAndThePartyWins) {
  Fight fight;
  fight.folder = Game("captures").string();
  fs::create_directories(fight.folder);
  PlayFight(fight, log, [&](const std::string& script) { return Play(script); });
  if (fight.skipped) GTEST_SKIP() << "the monsters do not think yet";
  ASSERT_TRUE(fight.placed);
  ASSERT_GE(fight.monster[kArcher], 0) << "no free line round the leader";
  EXPECT_TRUE(fight.slimeMoved);
  EXPECT_TRUE(fight.slimeStruck);
  EXPECT_LT(fight.slimeAtBlow, fight.slimeStart);  // it closed in first
  EXPECT_TRUE(fight.batMoved);
  EXPECT_GT(fight.batAfterMove, fight.batStart - 1);  // away from the party, not at it
  EXPECT_TRUE(fight.archerShot);
  EXPECT_GE(fight.archerTargets, 1);  // a member on its line
  EXPECT_TRUE(fight.won) << fight.commands << " commands, " << fight.ticks << " ticks";
  // A member struck stands again once its hurt pose has played.
  EXPECT_LT(fight.longestHurt, 40);
  std::printf("fight: slime %d -> %d, bat %d -> %d, archer targets %d, %d commands, %d ticks, longest hurt pose %d\n",
              fight.slimeStart, fight.slimeAtBlow, fight.batStart, fight.batAfterMove, fight.archerTargets, fight.commands,
              fight.ticks, fight.longestHurt);
  for (const std::string& name : fight.captured) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(fight.folder + "/" + name + ".png", &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/" + name + ".png",
                                           kBuild + "/" + name + "_actual.png"));
  }
}

// The company of the new game's level: characters 0-2 at level 1.
void FormLevelOneCompany() {
  platform::SeedRandom(2024);
  ClearParty();
  for (int c = 0; c < 3; ++c) AddCharacter(c, 1);
  for (int r = 0; r < 3; ++r) JoinFieldParty(r);
}

struct FloorOneCase {
  const char* name;
  bool careless;
};

class FloorOneFight : public SampleGame, public ::testing::WithParamInterface<FloorOneCase> {};

// Floor 1's slime, bat and two archers round a party of level 1: played with care (closing in
// on the nearest, striking what stands beside) the party wins; standing still while they strike
// it falls, and the wipe ends in the game over.
TEST_P(FloorOneFight, IsWonWithCareAndLostWithout) {
  Fight fight;
  fight.wholeFloor = true;
  fight.batSleeps = false;
  fight.careless = GetParam().careless;
  fight.folder = Game("captures").string();
  PlayFight(fight, log, [&](const std::string& script) { return Play(script); }, FormLevelOneCompany);
  if (fight.skipped) GTEST_SKIP() << "the monsters do not think yet";
  ASSERT_TRUE(fight.placed);
  ASSERT_GE(fight.secondArcher, 0) << "no free cell for the second archer";
  std::printf("%s: %d commands, %d ticks, %d monsters standing at the end, won %d, wiped %d, game over %d\n",
              GetParam().name, fight.commands, fight.ticks, fight.standingAtEnd, fight.won, fight.wiped, fight.gameOver);
  if (GetParam().careless) {
    EXPECT_FALSE(fight.won);
    EXPECT_GE(fight.standingAtEnd, 1);
    EXPECT_TRUE(fight.wiped);
    EXPECT_TRUE(fight.gameOver);
  } else {
    EXPECT_TRUE(fight.won) << fight.commands << " commands, " << fight.ticks << " ticks";
    EXPECT_FALSE(fight.wiped);
  }
}

INSTANTIATE_TEST_SUITE_P(Play, FloorOneFight,
                         ::testing::Values(FloorOneCase{"with_care", false}, FloorOneCase{"without_care", true}),
                         [](const ::testing::TestParamInfo<FloorOneCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kt
