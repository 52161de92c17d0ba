// A long fight on the sample data: the party goes down into dungeon 0, whose floor is filled up
// to 32 monsters of its kinds, and plays thousands of party turns of random input (steps, runs,
// turns, attacks, skips, clicks) drawn from the test's own seed. Every tick the fight is checked:
// no scene state but 0 holds for ever, HP stays within 0 and its maximum, the live count is the
// active monsters that are not falling, and no fallen or removed monster acts. A wipe or a won
// floor ends a round and a fresh floor follows; no monster technique or spell runs for ever, and
// SP stays within 0 and its maximum. A second soak plays floor 3, whose mage and healer cast. About
// 2,000 turns by default; KT_SOAK_TURNS=n runs n, KT_LONG_SWEEP=1 50,000.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "battle/monster_actions.h"
#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "engine/sound.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/stats.h"
#include "game/transitions.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"
#include "techniques/monster_tech.h"
#include "maps/dungeon_generator.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/map_file.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/e2e/dungeon_ticks.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

namespace sc = platform::scan;

// Ticks a scene state other than 0 may hold before the turn counts as stuck: a monster phase of
// 32 monsters that all act takes well under this.
constexpr int kStuckTicks = 20000;
constexpr int kMonsterGoal = 32;
// Ticks one monster technique or one spell may run: the longest sequence ends well inside.
constexpr int kTechniqueTicks = 3000;
constexpr int kCastTicks = 3000;
// Passes of the program without a tactical tick once the fight has begun: the party has left.
constexpr int kPassesAway = 2000;

int SoakTurns() {
  if (const char* n = std::getenv("KT_SOAK_TURNS")) return std::max(1, std::atoi(n));
  return std::getenv("KT_LONG_SWEEP") ? 50000 : 2000;
}

double Seconds() {
  timespec t = {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool Acting(int action) { return action == 4 || action == 5 || action == 8 || action == 17 || action == 18; }
bool Standing(const MonsterRecord& r) { return r.active && r.action < kActionDying; }

struct Soak {
  int floor = 1;  // the floor number every round plays
  std::mt19937 rng{20261216};
  int turnsWanted = SoakTurns();
  int turns = 0, rounds = 0, kills = 0, wipes = 0, ticks = 0, floors = 0, stairs = 0, monsterAttacks = 0;
  int passesAway = 0;  // passes of the program without a tactical tick
  int techniques = 0, techniqueTicks = 0, longestTechnique = 0;  // monster techniques begun, the running one's ticks
  bool attackRunning = false;
  int casts = 0, castTicks = 0, longestCast = 0;  // spells begun (a monster's or a member's), the running one's ticks
  int castBy[2] = {};                            // spells begun by members and by monsters
  int ticksAway = 0, longestAway = 0;  // ticks since scene state 0
  bool fill = false, done = false;
  KeyHold keys;  // the running command's input
  bool standing[kMonsterCount] = {};
  std::vector<std::string> faults;

  void Fault(const std::string& what) {
    if (faults.size() < 20) faults.push_back("tick " + std::to_string(ticks) + ": " + what);
  }

  // The floor's monsters freed and 32 of its kinds registered on free cells drawn at random.
  void FillFloor() {
    for (int m = 0; m < kMonsterCount; ++m) RemoveMonster(m);
    SetMonsterCount(0);
    std::vector<int> kinds;
    for (int k = 0; k < kKindSlotCount; ++k)
      if (MonsterKindSlots[k].number > 0) kinds.push_back(k);
    if (kinds.empty()) return;
    SetMaxMonsters(kMonsterGoal);
    std::vector<std::pair<int, int>> cells;
    for (int by = 14; by + 4 <= MapSize.height - 14; by += 4)
      for (int bx = 18; bx + 4 <= MapSize.width - 18; bx += 4)
        if (GetMapAttr(bx, by) == 0) cells.push_back({bx + 2, by + 3});
    std::shuffle(cells.begin(), cells.end(), rng);
    int placed = 0;
    for (const auto& [x, y] : cells) {
      if (placed == kMonsterGoal) break;
      if (FindMemberAtCell(x, y) || FindMonsterAtCell(-1, x, y) >= 0) continue;
      if (RegisterMonster(kinds[placed % kinds.size()], 1, x, y) >= 0) ++placed;
    }
    for (int m = 0; m < kMonsterCount; ++m) standing[m] = Standing(Monsters[m]);
  }

  void NewRound() {
    ++rounds;
    keys.Release();
    TransitionRequest.aux1 = static_cast<uint32_t>(floor);  // the floor a fresh entry builds
    SetPendingFloorChange(0);
    SetSceneState(21);
    fill = true;  // the scene runs on into its fade-in within the tick
  }

  // One command of the player, drawn from the seed.
  void Command() {
    const int what = static_cast<int>(rng() % 100);
    const uint8_t arrow = kStepKeys[rng() % 8];
    if (what < 40) {
      keys.Press({arrow});  // a step
    } else if (what < 50) {
      keys.Press({sc::X, arrow});  // a run
    } else if (what < 58) {
      keys.Press({sc::LControl, arrow});  // a turn
    } else if (what < 80) {
      keys.Press({sc::Z});  // an attack on what stands in front
    } else if (what < 88) {
      keys.Press({sc::X});  // a follower skips its turn
    } else {
      const int x = 32 + static_cast<int>(rng() % 576);
      keys.Click(x, 16 + static_cast<int>(rng() % 448));
    }
    ++turns;
  }

  void Check() {
    const int state = GetSceneState();
    int standingNow = 0;
    for (int m = 0; m < kMonsterCount; ++m) {
      const MonsterRecord& r = Monsters[m];
      if (Standing(r)) ++standingNow;
      if (r.active && (r.stats.hp < 0 || r.stats.hp > r.stats.maxHp))
        Fault("monster " + std::to_string(m) + " HP " + std::to_string(r.stats.hp));
      if (r.active && (r.stats.sp < 0 || r.stats.sp > r.stats.maxSp))
        Fault("monster " + std::to_string(m) + " SP " + std::to_string(r.stats.sp));
      if (!Standing(r) && Acting(r.action) && r.active)
        Fault("falling monster " + std::to_string(m) + " acts");
      if (!r.active && Acting(r.action) && standing[m])
        Fault("removed monster " + std::to_string(m) + " was acting");
      if (!standing[m] && Standing(r) && Acting(r.action)) Fault("fallen monster " + std::to_string(m) + " starts");
      if (standing[m] && !Standing(r)) ++kills;
      standing[m] = Standing(r);
    }
    if (GetMonsterCount() != standingNow)
      Fault("live count " + std::to_string(GetMonsterCount()) + ", standing " + std::to_string(standingNow));
    if (WeaponAttack.active && (WeaponAttack.side & 1) &&
        (WeaponAttack.attacker < 0 || WeaponAttack.attacker >= kMonsterCount || !Standing(Monsters[WeaponAttack.attacker])))
      Fault("a fallen monster's attack runs");
    if (WeaponAttack.active && !attackRunning && (WeaponAttack.side & 1)) ++monsterAttacks;
    attackRunning = WeaponAttack.active != 0;
    for (const RosterSlot& slot : Roster) {
      if (!slot.used) continue;
      const CharacterRecord* c = FindCharacter(static_cast<int>(slot.character));
      if (c && (c->stats.hp < 0 || c->stats.hp > GetMaxHP(static_cast<int>(slot.character))))
        Fault("member " + std::to_string(slot.character) + " HP " + std::to_string(c->stats.hp));
      if (c && (c->stats.sp < 0 || c->stats.sp > GetMaxMP(static_cast<int>(slot.character))))
        Fault("member " + std::to_string(slot.character) + " SP " + std::to_string(c->stats.sp));
    }
    if (MonsterTechState.step != 0) {
      if (techniqueTicks++ == 0) ++techniques;
      longestTechnique = std::max(longestTechnique, techniqueTicks);
      if (techniqueTicks == kTechniqueTicks)
        Fault("monster technique " + std::to_string(MonsterTechState.number) + " holds at step " +
              std::to_string(MonsterTechState.step));
    } else {
      techniqueTicks = 0;
    }
    if (GetCastState() != kCastNone) {
      if (castTicks++ == 0) {
        ++casts;
        ++castBy[MagicCast.casterKind & 1];
      }
      longestCast = std::max(longestCast, castTicks);
      if (castTicks == kCastTicks)
        Fault("spell " + std::to_string(MagicCast.spell) + " holds in state " + std::to_string(GetCastState()));
    } else {
      castTicks = 0;
    }
    ticksAway = state == 0 ? 0 : ticksAway + 1;
    longestAway = std::max(longestAway, ticksAway);
    if (ticksAway == kStuckTicks) Fault("scene state " + std::to_string(state) + " holds");
  }

  void Tick() {
    ++ticks;
    const int state = GetSceneState();
    if (state == 21) {
      fill = true;
      return;
    }
    if (state == 22 && GetPendingFloorChange() != 0) {
      // Stairs the input walked onto lead to a fresh floor of the same number: the way up from
      // floor 1 would leave the dungeon.
      ++stairs;
      SetPendingFloorChange(0);
      SetSceneState(21);
      fill = true;
      return;
    }
    if (rounds == 0 && floor != static_cast<int>(FloorState.floor)) {
      NewRound();  // the first round's floor built afresh as the soak's own
      return;
    }
    if (fill) {
      fill = false;
      ++floors;
      if (static_cast<int>(FloorState.floor) != floor) Fault("floor " + std::to_string(FloorState.floor) + " entered");
      FillFloor();
      return;
    }
    Check();
    if (ticksAway >= kStuckTicks || turns >= turnsWanted) {
      done = turns >= turnsWanted;
      keys.Release();
      platform::headless::PushClose();
      return;
    }
    if (state == 30) {
      ++wipes;
      // The fallen company stands up again for the next round.
      FormSampleCompany();
      NewRound();
      return;
    }
    if (state == 0 && GetMonsterCount() == 0 && !WeaponAttack.active) {
      NewRound();
      return;
    }
    if (keys.Busy()) return;
    if (AwaitingCommand()) Command();
    else if (state == 19) keys.Press({sc::Z});  // a chest's popup is answered
  }
};

class MonsterSoak : public SampleGame {
 protected:
  // The soak on a floor of dungeon 0; the soak's own record afterwards.
  Soak Run(int floor, int turns = SoakTurns());
};

Soak MonsterSoak::Run(int floor, int turns) {
  Soak soak;
  soak.floor = floor;
  soak.turnsWanted = turns;
  const double start = Seconds();
  DungeonTicks road;
  // The fight, not its drawing or its sound.
  road.onTitle = [] {
    SettingsBlock.FrameSkip = 15;
    ShutdownSound();
  };
  road.onTick = [&] { soak.Tick(); };
  log.onStep = [&](const std::string& step) {
    // Every pass of the program runs a tactical tick while the party stays in the dungeon.
    if (step == "DungeonFrame") soak.passesAway = 0;
    else if (soak.ticks > 0 && ++soak.passesAway == kPassesAway) {
      soak.Fault("the party has left the dungeon");
      platform::headless::PushClose();
    }
    road.Step(log, step);
  };
  platform::headless::SetMaxMs(0xF0000000u);
  EXPECT_EQ(Play(test::kSkipOpening), 0);
  platform::headless::SetMaxMs(0);
  log.onStep = nullptr;
  const double seconds = Seconds() - start;
  std::printf(
      "soak on floor %d: %d turns, %d rounds, %d floors, %d stairs, %d kills, %d wipes, %d monster attacks, %d "
      "monster techniques (longest %d ticks), %d spells (%d by members, %d by monsters, longest %d ticks), %d ticks, "
      "longest turn %d ticks, %.1f s\n",
      floor, soak.turns, soak.rounds, soak.floors, soak.stairs, soak.kills, soak.wipes, soak.monsterAttacks,
      soak.techniques, soak.longestTechnique, soak.casts, soak.castBy[0], soak.castBy[1], soak.longestCast, soak.ticks,
      soak.longestAway, seconds);
  EXPECT_TRUE(soak.done) << "the soak stopped after " << soak.turns << " turns";
  EXPECT_GE(soak.floors, 1);
  for (const std::string& f : soak.faults) ADD_FAILURE() << f;
  return soak;
}

TEST_F(MonsterSoak, ThePartyFightsThirtyTwoMonstersForThousandsOfTurnsOfRandomInput) {
  const Soak soak = Run(1);
  EXPECT_GT(soak.techniques, 0);  // the floor's kinds use theirs
}

// Floor 3: the mage casts its bolt, place spell, silence and drain, the healer heals; half the
// turns, their casts being long.
TEST_F(MonsterSoak, TheMageAndTheHealerCastThroughThousandsOfTurnsOfRandomInput) {
  const Soak soak = Run(3, std::max(1, SoakTurns() / 2));
  EXPECT_GT(soak.castBy[1], 0) << "no monster cast a spell";
}

}  // namespace
}  // namespace kt
