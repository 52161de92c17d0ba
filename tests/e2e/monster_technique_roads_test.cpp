// The monster techniques the party meets when it plays a floor of dungeon 0 from the launcher:
// the slime's spray poisons the leader (its icon), the healer's call fades its companion in, the
// archer's beam crosses the screen, the bomb's blast strikes round it, the bat's theft shows its
// popup and takes from the purse. A road plays the party as a player would:
// off the stairs (the monsters' paths end at the block above the leader's, the stairs while the
// party stands below them), strike every monster beside a member but those of the awaited kind,
// never strike one of them, and hold the place or walk on. The road presses its keys through the
// input script at the virtual time it presses them, so that the built program plays the same run
// from the script the road made; both runs' captures match the stored pictures. A bat flees from
// the leader and steals only when it cannot: the theft's road walks the party into a room's corner
// and the test then moves a bat into the corner the party closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "techniques/monster_tech.h"
#include "techniques/monster_tech_effects.h"
#include "tests/e2e/input_lines.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

namespace sc = platform::scan;

constexpr uint32_t kClockStart = 0x00010000;  // the headless clock at a start; script times count from it
constexpr int kSlime = 1, kBat = 2, kArcher = 3, kHealer = 4, kBomb = 5, kWisp = 12;
constexpr int kPoison = 200;

// The launcher's party (characters 1-3 at level 5, all walking) on a floor of dungeon 0.
std::string LaunchLines(int floor) {
  return "at 500 launcher 1008 1\nat 500 launcher 1005 0\nat 500 launcher 1012 " + std::to_string(floor) +
         "\nat 500 launcher 1015 0\nat 500 launcher 1031 0\nat 500 launcher 1016 1\nat 500 launcher 1023 5\n"
         "at 500 launcher 1032 1\nat 500 launcher 1018 1\nat 500 launcher 1025 5\nat 500 launcher 1034 1\n"
         "at 500 launcher 1017 1\nat 500 launcher 1024 5\nat 500 launcher 1033 1\nat 600 launcher go\n";
}

struct Block {
  int x = 0, y = 0;
  bool operator==(const Block&) const = default;
};
Block BlockOf(int x, int y) { return {x / 4, y / 4}; }
Block MonsterBlock(int m) { return BlockOf(Monsters[m].x, Monsters[m].y); }
CharacterRecord& Member(int slot) { return CharacterTable[FieldParty[slot].character]; }
Block MemberBlock(int slot) { return BlockOf(Member(slot).x, Member(slot).y); }
bool FreeBlock(Block b) { return b.x > 0 && b.y > 0 && GetMapAttr(4 * b.x, 4 * b.y) == 0; }

// The direction from a to an adjacent b, -1 when b is not beside a.
int Towards(Block a, Block b) {
  for (int d = 0; d < 8; ++d)
    if (a.x + kDirDx[d] == b.x && a.y + kDirDy[d] == b.y) return d;
  return -1;
}

// The key of each direction (the arrows, the keypad's corners).
uint8_t DirectionKey(int d) {
  static const uint8_t kKeys[8] = {sc::Down, sc::Numpad1, sc::Left, sc::Numpad7, sc::Up, sc::Numpad9, sc::Right, sc::Numpad3};
  return kKeys[d & 7];
}

int PartyHp() {
  int hp = 0;
  for (const FieldPartySlot& f : FieldParty)
    if (f.active) hp += CharacterTable[f.character].stats.hp;
  return hp;
}

// In the dungeon the party waits for a command.
bool PartyWaits() {
  int r = 0, g = 0, b = 0;
  GetScreenTint(&r, &g, &b);
  return GetGameMode() == 7 && GetSceneState() == 0 && Member(0).action == 0 && GetDisplayMode() == 0 && r == 100;
}

// The awaited technique's run as the road saw it.
struct Seen {
  int user = -1, liveBefore = -1, liveAfter = -1;
  int hpBefore = -1, hpAfter = -1;
  int64_t goldBefore = -1, goldAfter = -1;
  bool popup = false, ended = false;
  int poisoned = 0, icon = -1;
  int summoned = -1, summonedNumber = -1, summonedAllied = -1;
  std::vector<int> fade;        // the summoned monster's brightness each tick of the call
  std::vector<int> techniques;  // every technique number begun, in order
};

enum class Road { Hold, Corner };

class TechniqueRoad : public SampleGame {
 protected:
  // Plays the floor until the technique number of a monster of the kind ran to its end, then
  // closes; the captures "during" (when during() first holds while it runs) and "after" (ten
  // frames after its end). Answers the script the road made.
  std::string PlayRoad(int floor, int number, int kind, Road road, std::function<bool()> during) {
    number_ = number;
    kind_ = kind;
    road_ = road;
    during_ = std::move(during);
    lines_.Add(LaunchLines(floor));
    // no company, statuses or purse of an earlier run in this process
    ClearParty();
    for (int c = 0; c < kCharacterCount; ++c) ClearAllStatus(kWhoCharacter, c);
    Gold = 0;
    platform::headless::SetDeveloperStart(true);
    EXPECT_EQ(lines_.PlayRoad(log, Game("captures").string(), kLimitMs, [this] { Watch(); }, [this] { Frame(); },
                              [this](const std::string& script) { return Play(script); }),
              0)
        << "the road ran out of time; techniques " << ::testing::PrintToString(seen.techniques);
    FreeDungeonMap();
    return lines_.Text();
  }

  // The stored pictures against the captures of the last run in the game folder.
  void ExpectCaptures(const std::string& prefix) {
    for (const char* name : {"during", "after"}) {
      SCOPED_TRACE(name);
      test::RgbPicture picture;
      ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &picture));
      EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/" + prefix + name + ".png",
                                             kBuild + "/" + prefix + name + "_actual.png"));
    }
  }

  // The built program on the script the road made: its captures are the same.
  void ExpectBuiltProgramAgrees(const std::string& script, const std::string& prefix) {
    ASSERT_FALSE(lines_.Empty());
    fs::remove_all(Game("captures"));
    const std::string limit = std::to_string(lines_.LastAt() + 5000);
    EXPECT_EQ(RunProgram(script, "KT_DEVELOPER_START=1 KT_MAX_MS=" + limit), 0) << programErrors;
    ExpectCaptures(prefix);
  }

  Seen seen;
  int cornered = -1;  // the bat moved into the corner

 private:
  static constexpr uint32_t kLimitMs = 300000;
  // Every tick: the technique's start, its run and its end.
  void Watch() {
    const int step = MonsterTechState.step;
    if (step != 0 && lastStep_ == 0) {
      seen.techniques.push_back(MonsterTechState.number);
      if (MonsterTechState.number == number_ && seen.user < 0 && GetMonsterNo(MonsterTechState.user) == kind_) {
        seen.user = MonsterTechState.user;
        seen.liveBefore = GetMonsterCount();
        seen.hpBefore = PartyHp();
        seen.goldBefore = Gold;
        watching_ = true;
      }
    }
    if (watching_) {
      seen.popup = seen.popup || FoundPopup.active != 0;
      if (SummonedMonster >= 0) seen.summoned = SummonedMonster;
      if (seen.summoned >= 0 && step >= 2 && tick_ != MonsterTechState.frame) {
        tick_ = MonsterTechState.frame;
        seen.fade.push_back(SprAnimes[kMonsterSpriteAnime + seen.summoned].r);
      }
    }
    if (step == 0 && lastStep_ != 0 && watching_) {
      watching_ = false;
      seen.ended = true;
      seen.liveAfter = GetMonsterCount();
      seen.hpAfter = PartyHp();
      seen.goldAfter = Gold;
      seen.poisoned = GetStatus(kWhoCharacter, static_cast<int>(FieldParty[0].character), kPoison);
      seen.icon = SprAnimes[kMemberIconAnime].used ? SPR_GetSpriteAnimeNo(kMemberIconAnime) : -1;
      if (seen.summoned >= 0) {
        seen.summonedNumber = GetMonsterNo(seen.summoned);
        seen.summonedAllied = Monsters[seen.summoned].allied;
      }
    }
    lastStep_ = step;
  }

  // Every shown frame: the captures, the key let go, the next command.
  void Frame() {
    if (watching_ && !capturedDuring_ && during_()) {
      capturedDuring_ = true;
      lines_.Now("capture during.png");
    }
    if (lines_.Tapping()) return;
    if (seen.ended) {
      ++framesAfter_;
      if (framesAfter_ == 10) lines_.Now("capture after.png");
      // closed between turns: a run closed in a monster's action leaves it to the next run in
      // this process
      if (framesAfter_ >= 20 && !closed_ && PartyWaits() && MonsterTechState.step == 0) {
        closed_ = true;
        lines_.Now("close");
      }
      return;
    }
    if (!PartyWaits() || watching_) return;
    Decide();
  }

  bool Awaited(int m) const { return Monsters[m].active && GetMonsterNo(m) == kind_ && !Monsters[m].allied; }
  bool AwaitedAt(Block b) const {
    for (int m = 0; m < kMonsterCount; ++m)
      if (Awaited(m) && MonsterBlock(m) == b) return true;
    return false;
  }
  // An awaited monster within a weapon's reach ahead (a blow may reach past the block beside).
  bool AwaitedAhead(Block at, int d) const {
    for (int k = 1; k <= 3; ++k)
      if (AwaitedAt({at.x + k * kDirDx[d], at.y + k * kDirDy[d]})) return true;
    return false;
  }
  // A monster beside the block, the awaited kind left out; the one ahead first.
  int FoeBeside(Block at, int facing, int* direction) const {
    int found = -1;
    for (int m = 0; m < kMonsterCount; ++m) {
      if (!Monsters[m].active || Monsters[m].stats.hp <= 0 || Awaited(m) || Monsters[m].allied) continue;
      const int d = Towards(at, MonsterBlock(m));
      if (d >= 0 && (found < 0 || d == facing)) found = m, *direction = d;
    }
    return found;
  }

  // The corner road: the top-left corner block of the leader's room (up and left along its walls
  // round the stairs); the leader walks to
  // the block right of it, then down, then left to the block below the corner, so that the three
  // members close the corner's open side. Answers whether the leader stepped.
  bool WalkToCorner(Block at) {
    if (corner_.x == 0) {
      corner_ = at;
      for (bool moved = true; moved;) {
        moved = false;
        for (; FreeBlock({corner_.x, corner_.y - 1}); moved = true) --corner_.y;
        for (; FreeBlock({corner_.x - 1, corner_.y}); moved = true) --corner_.x;
      }
      goals_ = {{corner_.x + 1, corner_.y}, {corner_.x + 1, corner_.y + 1}, {corner_.x, corner_.y + 1}};
    }
    while (goal_ < goals_.size() && at == goals_[goal_]) ++goal_;
    if (goal_ >= goals_.size()) return false;
    const Block g = goals_[goal_];
    int d = Towards(at, g);
    if (d < 0) d = FindPathStep(nullptr, g.x, g.y, at.x, at.y, 200);
    if (d < 0) return false;
    lines_.Tap(DirectionKey(d));
    return true;
  }
  // Once the corner is closed: the nearest bat moved into it, and the purse filled.
  void CloseCorner() {
    if (cornered >= 0 || goal_ < goals_.size()) return;
    const Block r = {corner_.x + 1, corner_.y}, dr = {corner_.x + 1, corner_.y + 1};
    if (!(MemberBlock(1) == r && MemberBlock(2) == dr) && !(MemberBlock(1) == dr && MemberBlock(2) == r)) return;
    int best = 1 << 30;
    for (int m = 0; m < kMonsterCount; ++m) {
      if (!Awaited(m)) continue;
      const Block b = MonsterBlock(m);
      const int distance = std::abs(b.x - corner_.x) + std::abs(b.y - corner_.y);
      if (distance < best) best = distance, cornered = m;
    }
    if (cornered < 0) return;
    Monsters[cornered].x = 4 * corner_.x;
    Monsters[cornered].y = 4 * corner_.y + 1;
    AddMoney(5000, 0);
  }

  void Decide() {
    const int slot = GetActingMember() < 0 ? 0 : GetActingMember();
    if (slot >= kFieldSlots || !FieldParty[slot].active) return;
    const Block at = MemberBlock(slot);
    const int facing = Member(slot).direction & 7;
    // off the stairs first
    if (slot == 0 && !offStairs_) {
      offStairs_ = true;
      if (!FreeBlock({at.x, at.y - 1}) && FreeBlock({at.x, at.y + 1})) {
        lines_.Tap(sc::Down);
        return;
      }
    }
    int d = -1;
    if (FoeBeside(at, facing, &d) >= 0) {
      // a member turns on an arrow; the leader's step into a monster turns the leader
      lines_.Tap(d == facing ? sc::Z : DirectionKey(d));
      return;
    }
    if (slot == 0 && road_ == Road::Corner) {
      if (WalkToCorner(at)) return;
      CloseCorner();
    }
    if (!AwaitedAhead(at, facing)) {
      lines_.Tap(sc::Z);  // strikes the air: the turn passes
      return;
    }
    // turned away from the awaited kind (the leader with the turn key held)
    for (int k = 1; k < 8; ++k) {
      const int t = (facing + 4 + (k % 2 ? k / 2 : -(k / 2)) + 8) % 8;
      if (AwaitedAhead(at, t)) continue;
      lines_.Tap(DirectionKey(t), slot == 0 ? sc::LControl : 0);
      return;
    }
    lines_.Tap(sc::Z);
  }

  int number_ = 0, kind_ = 0;
  Road road_ = Road::Hold;
  std::function<bool()> during_;
  test::InputLines lines_{kClockStart};
  int lastStep_ = 0, framesAfter_ = 0, tick_ = -1;
  bool watching_ = false, capturedDuring_ = false, offStairs_ = false, closed_ = false;
  Block corner_;
  std::vector<Block> goals_;
  size_t goal_ = 0;
};

// Floor 1: the slime walks up to the leader and sprays; the leader is poisoned and shows the
// poison icon (or the spray misses and no icon shows).
TEST_F(TechniqueRoad, TheSlimesSprayPoisonsTheLeaderAndTheBuiltProgramShowsTheSame) {
  int framesIn = 0;
  const std::string script = PlayRoad(1, 41, kSlime, Road::Hold, [&] { return ++framesIn == 12; });
  ASSERT_TRUE(seen.ended) << ::testing::PrintToString(seen.techniques);
  EXPECT_EQ(seen.hpAfter, seen.hpBefore) << "the spray deals no damage";
  if (seen.poisoned) {
    EXPECT_EQ(seen.icon, 0) << "the poison icon";
  } else {
    EXPECT_EQ(seen.icon, -1);
  }
  ExpectCaptures("monster_road_spray_");
  ExpectBuiltProgramAgrees(script, "monster_road_spray_");
}

// Floor 2: once a monster has fallen (the floor is full before), the healer beside the party
// calls its companion, which fades in over 16 ticks as an allied wisp.
TEST_F(TechniqueRoad, TheHealersCallFadesItsCompanionInAndTheBuiltProgramShowsTheSame) {
  const std::string script = PlayRoad(2, 45, kHealer, Road::Hold, [this] {
    return seen.summoned >= 0 && SprAnimes[kMonsterSpriteAnime + seen.summoned].r >= 64;
  });
  ASSERT_TRUE(seen.ended) << ::testing::PrintToString(seen.techniques);
  EXPECT_EQ(seen.summonedNumber, kWisp);
  EXPECT_EQ(seen.summonedAllied, 0) << "a companion of the monsters";
  EXPECT_EQ(seen.liveAfter, seen.liveBefore + 1);
  std::vector<int> rising;
  for (int b : seen.fade)
    if (rising.empty() || rising.back() != b) rising.push_back(b);
  const std::vector<int> expected = {0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128};
  EXPECT_EQ(rising, expected);
  ExpectCaptures("monster_road_call_");
  ExpectBuiltProgramAgrees(script, "monster_road_call_");
}

// Floor 1: the archer in line fires its beam across the screen at the party (97), which a member
// takes; the capture while the beam stands at its spread.
TEST_F(TechniqueRoad, TheArchersBeamCrossesTheScreenAndTheBuiltProgramShowsTheSame) {
  const std::string script = PlayRoad(1, 97, kArcher, Road::Hold, [] {
    return MonsterTechState.step == 3 && MonsterTechState.frame >= 24;
  });
  ASSERT_TRUE(seen.ended) << ::testing::PrintToString(seen.techniques);
  EXPECT_LT(seen.hpAfter, seen.hpBefore) << "the beam hurt no member";
  EXPECT_EQ(seen.liveAfter, seen.liveBefore);
  ExpectCaptures("monster_road_beam_");
  ExpectBuiltProgramAgrees(script, "monster_road_beam_");
}

// Floor 2: the bomb walks up beside the party and blows itself up (104): the blast strikes round
// it and the bomb is gone from the floor; the built program shows the same.
TEST_F(TechniqueRoad, TheBombsBlastStrikesTheParty) {
  const std::string script = PlayRoad(2, 104, kBomb, Road::Hold, [] {
    return MonsterTechState.step == 3 && MonsterTechState.frame >= 6;
  });
  ASSERT_TRUE(seen.ended) << ::testing::PrintToString(seen.techniques);
  EXPECT_LT(seen.hpAfter, seen.hpBefore) << "the blast hurt no member";
  EXPECT_EQ(seen.liveAfter, seen.liveBefore - 1);
  EXPECT_FALSE(Monsters[seen.user].active && GetMonsterNo(seen.user) == kBomb);
  ExpectCaptures("monster_road_blast_");
  ExpectBuiltProgramAgrees(script, "monster_road_blast_");
}

// Floor 1: the party closes a room's corner; the bat moved into it cannot flee and steals: its
// popup shows and the purse is lighter. In this process only: the bat was moved by the test.
TEST_F(TechniqueRoad, ABatInACornerStealsFromThePurse) {
  PlayRoad(1, 84, kBat, Road::Corner, [] { return FoundPopup.active && IsPopupReady(); });
  ASSERT_GE(cornered, 0) << "the party never closed the corner";
  ASSERT_TRUE(seen.ended) << ::testing::PrintToString(seen.techniques);
  EXPECT_EQ(seen.user, cornered);
  EXPECT_TRUE(seen.popup);
  EXPECT_LT(seen.goldAfter, seen.goldBefore);
  ExpectCaptures("monster_road_theft_");
}

}  // namespace
}  // namespace kt
