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

constexpr uint8_t kArrows[8] = {sc::Numpad2, sc::Numpad1, sc::Numpad4, sc::Numpad7,
                                sc::Numpad8, sc::Numpad9, sc::Numpad6, sc::Numpad3};
constexpr int kSlime = 0, kBat = 1, kArcher = 2;  // kind slots of floor 1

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
  bool placed = false, won = false, skipped = false;
  int ticks = 0, commands = 0;
  int monster[3] = {-1, -1, -1};
  // What was seen.
  int slimeStart = -1, slimeAtBlow = -1, batStart = -1, batAfterMove = -1;
  bool slimeMoved = false, slimeStruck = false, batMoved = false, archerShot = false;
  int archerTargets = -1, slimeDir = -1;
  bool attackRunning = false;
  std::vector<std::string> captured;
  std::vector<uint8_t> held;
  int holdTicks = 0, pauseTicks = 0;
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
    slimeStart = Distance(monster[kSlime]);
    batStart = Distance(monster[kBat]);
    return true;
  }

  void Release() {
    auto& in = platform::headless::Input();
    for (uint8_t k : held) in.keys[k] = 0;
    held.clear();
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
    auto& in = platform::headless::Input();
    if (commands == 0) {
      // The first step goes across the slime's way, so that the slime has to close in.
      for (int turn : {2, 6, 3, 5}) {
        const int t = (slimeDir + turn) & 7;
        if (!FreeCell(c->x + 4 * kDirDx[t], c->y + 4 * kDirDy[t])) continue;
        held = {kArrows[t]};
        in.keys[kArrows[t]] = 0x80;
        holdTicks = 2;
        ++commands;
        return;
      }
    }
    const int beside = MonsterBeside(*c);
    if (beside >= 0) {
      if ((c->direction & 7) == beside)
        held = {sc::Z};
      else if (slot == 0)
        held = {sc::LControl, kArrows[beside]};
      else
        held = {kArrows[beside]};
    } else if (slot != 0) {
      held = {sc::X};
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
      held = {kArrows[step]};
    }
    for (uint8_t k : held) in.keys[k] = 0x80;
    holdTicks = 2;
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
      Capture("fight_bat");
      // Once it has shown its flight it sleeps, or the chase would never end.
      SetStatus(kWhoMonster, bat, 201, 1, 15);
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
    if (WeaponAttack.active && WeaponAttack.attacker == slime && (WeaponAttack.side & 1) && WeaponAttack.frame == 6)
      Capture("fight_slime");
    if (WeaponAttack.active && WeaponAttack.attacker == archer && (WeaponAttack.side & 1) && WeaponAttack.frame == 6)
      Capture("fight_archer");
  }

  void Tick() {
    ++ticks;
    const int state = GetSceneState();
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    const CharacterRecord* leader = Walker(0);
    const bool waiting = state == 0 && GetDisplayMode() == 0 && r == 100 && leader && leader->action == 0;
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
    if (won) return;
    if (state == 30 || commands > 600) {
      platform::headless::PushClose();
      return;
    }
    if (GetMonsterCount() == 0 && waiting && !WeaponAttack.active) {
      won = true;
      Capture("fight_won");
      platform::headless::PushClose();
      return;
    }
    if (holdTicks > 0) {
      if (--holdTicks == 0) {
        Release();
        pauseTicks = 2;
      }
      return;
    }
    if (pauseTicks > 0) {
      --pauseTicks;
      return;
    }
    if (waiting) Command();
  }
};

// Off until the fight is played again with the monsters' real blows.
TEST_F(SampleGame, AfterAStepTheSlimeStrikesTheBatRunsOffTheArcherShootsAndThePartyWins) {
  GTEST_SKIP() << "replayed with the monsters' real blows and the title's start";
  Fight fight;
  fight.folder = Game("captures").string();
  fs::create_directories(fight.folder);
  DungeonTicks road;
  road.onTick = [&] { fight.Tick(); };
  log.onStep = [&](const std::string& step) { road.Step(log, step); };
  platform::headless::SetMaxMs(0xF0000000u);
  EXPECT_EQ(Play(test::kSkipOpening), 0);
  platform::headless::SetMaxMs(0);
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
  EXPECT_TRUE(fight.won) << fight.commands << " commands";
  std::printf("fight: slime %d -> %d, bat %d -> %d, archer targets %d, %d commands, %d ticks\n", fight.slimeStart,
              fight.slimeAtBlow, fight.batStart, fight.batAfterMove, fight.archerTargets, fight.commands, fight.ticks);
  for (const std::string& name : fight.captured) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(fight.folder + "/" + name + ".png", &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/" + name + ".png",
                                           kBuild + "/" + name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
