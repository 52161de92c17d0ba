// Three walkers on dungeon 0's floor 2, started through the developer launcher: the party walks
// down and left and runs left with the followers trailing, the leader's step into a wall is refused,
// and each member in turn swings at nothing with its own weapon. Each step is captured, looked
// at and stored; the built program plays the same lines to the same pictures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "game/characters.h"
#include "game/party.h"
#include "maps/dungeon_generator.h"
#include "maps/map_file.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// Dungeon 0, floor 2; characters 1 (the spear) and 2 (the bow) join character 0 (the sword)
// and all three walk.
constexpr char kLauncherLines[] =
    "at 500 launcher 1008 1\n"
    "at 500 launcher 1005 0\n"
    "at 500 launcher 1012 2\n"
    "at 500 launcher 1016 1\n"
    "at 500 launcher 1023 7\n"
    "at 500 launcher 1032 1\n"
    "at 500 launcher 1017 1\n"
    "at 500 launcher 1024 9\n"
    "at 500 launcher 1033 1\n"
    "at 600 launcher go\n";

// The floor has faded in by 1000. A step down (D0), one left (CB) and one run left (with
// Shift), captured half-way through the run; down again into the wall below; then Z for the leader, for member 1 once the
// camera has reached it and for member 2 likewise, each captured in the tick of its swing; the
// camera back on the leader after the monsters' phase. Each swing runs its animation and the
// attack's closing frames, about a second. The Z at 2600 comes while the leader's swing still
// runs, when no command is taken.
constexpr char kPartyInput[] =
    "at 1200 key d0 down\nat 1260 key d0 up\n"
    "at 1500 key cb down\nat 1560 key cb up\n"
    "at 1800 key cb down\nat 1800 key 2a down\nat 1860 key cb up\nat 1860 key 2a up\nat 1870 capture trail.png\n"
    "at 2200 key d0 down\nat 2260 key d0 up\nat 2350 capture wall.png\n"
    "at 2500 key 2c down\nat 2560 key 2c up\nat 2520 capture swing0.png\n"
    "at 2600 key 2c down\nat 2640 key 2c up\n"
    "at 4300 key 2c down\nat 4360 key 2c up\nat 4320 capture swing1.png\n"
    "at 6100 key 2c down\nat 6160 key 2c up\nat 6120 capture swing2.png\n"
    "at 8000 capture after.png\n"
    "at 8100 close\n";

constexpr const char* kCaptures[] = {"trail", "wall", "swing0", "swing1", "swing2", "after"};

struct Spot {
  int x, y, direction;
  bool operator==(const Spot&) const = default;
};

// The party between commands: each walker's place and facing.
struct Formation {
  Spot member[3];
  bool operator==(const Formation&) const = default;
};

// An attack as it began: who, the action state and kind of the turn, the attack's kind and reach.
struct Swing {
  int acting, character, action, attackKind, kind, reach;
  bool operator==(const Swing&) const = default;
};

struct PartyWalk {
  uint32_t seenTick = kNoTick;
  std::vector<uint32_t> scenes;
  std::vector<int> acting;         // ActingMember, each change
  std::vector<Formation> resting;  // in state 0 with the party standing, each change
  std::vector<Swing> swings;
  std::vector<uint32_t> swingTimes;  // the script's time of each swing's first tick
  uint32_t start = 0;  // the time of the first traced step, the script's 0
  bool stepped = false;  // a step begun after the fourth formation
  std::vector<int> leaderActions, followerActions;  // each tick's, from the first step on
  int leftAction = -1;   // the action state an attack left behind

  void Tick() {
    if (NextTickTime == seenTick) return;
    seenTick = NextTickTime;
    scenes.push_back(TacticalScene);
    if (acting.empty() || acting.back() != ActingMember) acting.push_back(ActingMember);
    Formation f = {};
    bool standing = true;
    for (int s = 0; s < 3; ++s) {
      if (!FieldParty[s].active) return;
      const CharacterRecord& c = CharacterTable[FieldParty[s].character];
      f.member[s] = {c.x, c.y, c.direction};
      standing = standing && c.action == 0;
    }
    if (TacticalScene == 0 && standing && (resting.empty() || !(resting.back() == f))) resting.push_back(f);
    if (!resting.empty()) {
      leaderActions.push_back(CharacterTable[FieldParty[0].character].action);
      followerActions.push_back(CharacterTable[FieldParty[2].character].action);
    }
    if (resting.size() >= 4 && (TacticalScene == 3 || TacticalScene == 4)) stepped = true;
    if (WeaponAttack.active && (swings.empty() || swings.back().character != WeaponAttack.attacker)) {
      const CharacterRecord& c = CharacterTable[WeaponAttack.attacker];
      swings.push_back({ActingMember, WeaponAttack.attacker, c.action, AttackKind, WeaponAttack.kind,
                        WeaponAttack.reach});
      swingTimes.push_back(platform::TimeMs() - start);
    }
  }
};

void ExpectStoredCaptures(const fs::path& captures, const std::string& prefix = "launcher_party_") {
  for (const char* name : kCaptures) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng((captures / (std::string(name) + ".png")).string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture,
                                           std::string(KT_SOURCE_DIR) + "/tests/e2e/" + prefix + name + ".png",
                                           kBuild + "/" + prefix + name + "_actual.png"));
  }
}

TEST_F(SampleGame, ThreeWalkersTrailTheLeaderAWallStopsItAndEachSwingsItsOwnWeapon) {
  platform::headless::SetDeveloperStart(true);
  NextTickTime = kNoTick;  // the virtual clock starts again for every test of the program
  PartyWalk walk;
  log.onStep = [&walk](const std::string& step) {
    if (walk.start == 0) walk.start = platform::TimeMs();
    if (step != "DungeonFrame") return;
    // The floor's monsters would step in and strike between the walkers' turns.
    for (int m = 0; m < kMonsterCount; ++m)
      if (Monsters[m].active) RemoveMonster(m);
    walk.Tick();
  };
  fs::create_directories(Game("captures"));
  platform::headless::SetCaptureDir(Game("captures").string());
  EXPECT_EQ(Play(std::string(kLauncherLines) + kPartyInput), 0);
  platform::headless::SetCaptureDir("");

  ASSERT_EQ(FieldParty[0].character, 0u);
  ASSERT_EQ(FieldParty[1].character, 1u);
  ASSERT_EQ(FieldParty[2].character, 2u);

  // Down, left, left: after each step member 1 stands where the leader stood and member 2 where
  // member 1 stood (on the first step member 2 catches up from the leader's far side).
  const std::vector<Formation>& r = walk.resting;
  ASSERT_GE(r.size(), 5u);
  const int leader[4][2] = {{164, 101}, {164, 105}, {160, 105}, {156, 105}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(r[k].member[0].x, leader[k][0]);
    EXPECT_EQ(r[k].member[0].y, leader[k][1]);
    if (k == 0) continue;
    EXPECT_EQ(r[k].member[1].x, r[k - 1].member[0].x);
    EXPECT_EQ(r[k].member[1].y, r[k - 1].member[0].y);
    EXPECT_EQ(r[k].member[2].x, r[k - 1].member[1].x);
    EXPECT_EQ(r[k].member[2].y, r[k - 1].member[1].y);
  }
  EXPECT_EQ(r[0].member[1].x, 168);
  EXPECT_EQ(r[0].member[2].x, 160);
  EXPECT_EQ(r[3].member[0].direction, 2);
  // Two walked steps of 8 ticks, then the run of 4, the followers walking and running along; the
  // tick that ends a step leaves the party standing, so 7 and 3 ticks show it moving.
  std::vector<std::pair<int, int>> moves;  // each stretch of ticks in one moving action: action, ticks
  for (size_t i = 0; i < walk.leaderActions.size(); ++i) {
    const int a = walk.leaderActions[i];
    if (a != 4 && a != 5) continue;
    EXPECT_EQ(walk.followerActions[i], a) << i;
    if (i == 0 || walk.leaderActions[i - 1] != a) moves.push_back({a, 0});
    ++moves.back().second;
  }
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{4, 7}, {4, 7}, {5, 3}}));

  // The step down runs into the wall block: refused, the leader only turns to face it, the
  // followers stay, and no step began.
  EXPECT_NE(GetMapAttr(156, 108) & 0x0F, 0);
  const Formation turned = {{{156, 105, 0}, r[3].member[1], r[3].member[2]}};
  EXPECT_EQ(r[4], turned);
  EXPECT_FALSE(walk.stepped);

  // Z for each in turn: the sword swings at nothing in reach 1, the spear pierces two cells
  // ahead, the bow shoots with its reach of 4; then the monsters' phase and the leader again.
  const std::vector<Swing> swings = {
      {0, 0, 9, kAttackMelee, 1, 1},
      {1, 1, 9, kAttackPierce, 2, 2},
      {2, 2, 8, kAttackBow, 3, 4},
  };
  EXPECT_EQ(walk.swings, swings);
  ASSERT_EQ(walk.swingTimes.size(), 3u);
  // Each began within a few ticks of its own press; the press at 2600 started nothing.
  const uint32_t presses[3] = {2500, 4300, 6100};
  for (int k = 0; k < 3; ++k) {
    EXPECT_GE(walk.swingTimes[k], presses[k]) << k;
    EXPECT_LT(walk.swingTimes[k], presses[k] + 100) << k;
  }
  EXPECT_EQ(walk.acting, (std::vector<int>{-1, 0, 1, 2, -1}));
  bool phase = false;
  for (uint32_t s : walk.scenes) phase = phase || s == 12;
  EXPECT_TRUE(phase);
  EXPECT_EQ(walk.scenes.back(), 0u);
  EXPECT_EQ(walk.resting.back().member[0], turned.member[0]);

  ExpectStoredCaptures(Game("captures"), "launcher_walk_");  // the floor without its monsters
  FreeDungeonMap();
}

// The built program with the same lines, its monsters acting between the turns.
TEST_F(SampleGame, TheBuiltProgramShowsTheThreeWalkersTheWallAndTheirSwings) {
  EXPECT_EQ(RunProgram(std::string(kLauncherLines) + kPartyInput, "KT_DEVELOPER_START=1"), 0) << programErrors;
  ExpectStoredCaptures(Game("captures"));
}

}  // namespace
}  // namespace kt
