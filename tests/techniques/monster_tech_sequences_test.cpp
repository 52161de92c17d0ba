#include "techniques/monster_tech_sequences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/monster_actions.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "game/choice.h"
#include "game/items.h"
#include "game/message.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "techniques/monster_tech.h"
#include "techniques/monster_tech_effects.h"
#include "tests/techniques/monster_tech_fixture.h"

namespace kt::test {
namespace {

// The technique fixture with the first bag slot and the found-item popup empty and the screen
// untinted.
class MonsterTechSequences : public MonsterTechFixture {
 protected:
  void SetUp() override {
    MonsterTechFixture::SetUp();
    if (HasFatalFailure()) return;
    ItemBag[0] = {};
    FoundPopup = {};
    SetScreenTint(100, 100, 100);
    SetDisplayMode(0);
  }
  void TearDown() override {
    SetDisplayMode(-1);
    ItemBag[0] = {};
    FoundPopup = {};
    SetScreenTint(100, 100, 100);
    MonsterTechFixture::TearDown();
  }
  static int TintPercent() {
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    return r;
  }
  // One tactical tick as the game runs it, in the order of the display mode the technique set.
  static void Tick() { UpdateDisplayMode(); }
  // Ticks until the technique has ended and been polled: the ticks taken, -1 not within n.
  static int RunToEnd(int n = 200) {
    for (int f = 1; f <= n; ++f) {
      Tick();
      if (EndMonsterTech()) return f;
    }
    return -1;
  }
  // A type-1 item worth stealing.
  static void Stealable(int id, const char* name) {
    ItemRecord& r = ItemTable[id];
    r = {};
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.type = 1;
    r.price = 10;
  }
};

// A self-aimed status of a monster off the screen lands at once and ends without dimming.
TEST_F(MonsterTechSequences, ASelfStatusOffTheScreenAppliesOnceWithoutDimming) {
  Foe(0, kLeaderX + 200, kLeaderY);
  StartMonsterTech(0, 46);
  AddMonsterTechTarget(0);
  int lowest = 100;
  int ticks = 0;
  for (; ticks < 20 && !EndMonsterTech(); ++ticks) {
    Tick();
    lowest = std::min(lowest, TintPercent());
  }
  EXPECT_EQ(ticks, 3);  // step 1, step 4 on its first run, the end taken
  EXPECT_EQ(lowest, 100);
  EXPECT_NE(GetStatus(kWhoMonster, 0, 0), 0);
}

// A self status on the screen waits for the user's held pose; a pose whose last show lasts one
// tick ends that wait.
TEST_F(MonsterTechSequences, ASelfStatusEndsOnAHeldPoseWhoseLastShowLastsOneTick) {
  Foe(0, kLeaderX, Ahead(3));
  SetMonsterCount(1);
  MsaWriter w;
  w.AddImage("none.bmp");
  w.AddPattern({MsaPart(8, 8, 4, 4)});
  w.AddAnime({MsaShow(0, 6), MsaShow(0, 1)});
  LoadAnimes(40, w.Build(), 5000);
  SPR_SetSpriteAnime(kMonsterSpriteAnime, 320, 200, 40, 0);
  SPR_SetSpriteAnimeFlags(kMonsterSpriteAnime, kEndHold);
  StartMonsterTech(0, 46);
  AddMonsterTechTarget(0);
  EXPECT_GT(RunToEnd(), 0);
  SPR_FreeMsa(40, 1);
}

// The summon fades its monster in from black over 16 ticks while the screen comes back from
// 52 to 97 percent.
TEST_F(MonsterTechSequences, ASummonFadesItsMonsterIn) {
  Foe(0, kLeaderX, Ahead(3));
  SetMonsterCount(1);
  StartMonsterTech(0, 45);
  AddMonsterTechTarget(0);
  std::vector<int> tints, brightness;
  int summoned = -1;
  for (int f = 0; f < 60 && MonsterTechState.step != -1; ++f) {
    Tick();
    if (MonsterTechState.step == 3 && SummonedMonster >= 0) {
      summoned = SummonedMonster;
      tints.push_back(TintPercent());
      brightness.push_back(SprAnimes[kMonsterSpriteAnime + summoned].r);
    }
  }
  ASSERT_GE(summoned, 0);
  ASSERT_EQ(tints.size(), 16u);  // frames 0-15 of step 3; frame 16 ends the fade
  for (int f = 0; f < 16; ++f) {
    EXPECT_EQ(tints[f], 52 + 3 * f) << f;
    EXPECT_EQ(brightness[f], 8 * f) << f;
  }
  EXPECT_EQ(SummonedMonster, -1);
  EXPECT_EQ(SprAnimes[kMonsterSpriteAnime + summoned].mode, 0);
  EXPECT_EQ(SprAnimes[kMonsterSpriteAnime + summoned].r, 128);
  EXPECT_GT(RunToEnd(), 0);
  EXPECT_EQ(TintPercent(), 100);
  EXPECT_EQ(GetMonsterCount(), 2);
  EXPECT_EQ(Monsters[summoned].kindSlot, 1);
}

// A summon off the screen has no fade; the summoned monster is not faded again by the next
// self status on the screen, and freeing the monsters forgets it too.
TEST_F(MonsterTechSequences, ASummonOffTheScreenLeavesNoSummonBehind) {
  Foe(0, kLeaderX + 28, kLeaderY);
  Foe(1, kLeaderX, Ahead(3));
  SetMonsterCount(2);
  StartMonsterTech(0, 45);
  AddMonsterTechTarget(0);
  int x = 0, y = 0;
  GetMonsterScreenPos(0, &x, &y);
  ASSERT_GT(x, 672);
  ASSERT_GT(RunToEnd(), 0);
  ASSERT_EQ(GetMonsterCount(), 3);
  EXPECT_EQ(SummonedMonster, -1);
  const int summoned = 2;
  ASSERT_EQ(Monsters[summoned].kindSlot, 1);
  SprAnime& sprite = SprAnimes[kMonsterSpriteAnime + summoned];
  sprite.mode = 0;
  sprite.r = sprite.g = sprite.b = 128;
  StartMonsterTech(1, 46);
  AddMonsterTechTarget(1);
  int darkest = 128, modes = 0;
  for (int f = 0; f < 80 && !EndMonsterTech(); ++f) {
    Tick();
    darkest = std::min<int>(darkest, sprite.r);
    modes |= sprite.mode;
  }
  EXPECT_EQ(darkest, 128);
  EXPECT_EQ(modes, 0);
  SummonedMonster = summoned;
  FreeMonsterSystem();
  EXPECT_EQ(SummonedMonster, -1);
}

TEST_F(MonsterTechSequences, TheTheftTakesAnItemOrGold) {
  struct Case {
    const char* name;
    int candidates;
    uint32_t gold;
    std::vector<int> draws;  // the theft's own: r, then the stack or the gold share
    bool evading;
    int itemsLeft;  // pieces over all stacks
    uint32_t goldLeft;
    std::string text;
  };
  const Case cases[] = {
      {"an item of three, name without a final consonant", 3, 500, {4, 1}, false, 5,
       500, "<c3나비>를　도난당했다！"},
      {"an item with a final consonant", 1, 500, {0, 0}, false, 1, 500, "<c3검>을　도난당했다！"},
      {"a roll of 5 takes gold", 3, 10000, {5, 50}, false, 6, 9750, "<c3<d250>Ｇ>　도난당했다！"},
      {"32 candidates take gold", 32, 10000, {0, 50}, false, 64, 9750, "<c3<d250>Ｇ>　도난당했다！"},
      {"no candidate takes gold, in 64 bits", 0, 99999999, {1, 99}, false, 0, 97010001,
       "<c3<d2989998>Ｇ>　도난당했다！"},
      {"an evading member keeps all", 3, 10000, {}, true, 6, 10000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMonsterTech();
    ItemBag[0] = {};
    FoundPopup = {};
    for (int i = 0; i < c.candidates; ++i) {
      Stealable(10 + i, c.candidates == 1 ? "검" : "나비");
      AddItem(0, 10 + i, 2, 0);
    }
    Gold = c.gold;
    Foe(0, kLeaderX, Ahead(3));
    AttackTargets = {};
    if (c.evading) {
      AttackTargets.count = 1;
      AttackTargets.ids[0] = 0;
      AttackTargets.evade[0] = 1;
    }
    StartMonsterTech(0, 84);
    AddMonsterTechTarget(0);
    std::vector<int> answers = c.draws;
    Script(answers);
    EXPECT_GT(RunToEnd(), 0);
    AttackTargets = {};
    int pieces = 0;
    for (const ItemStack& s : ItemBag[0].stacks)
      if (s.count > 0) pieces += s.count;
    EXPECT_EQ(pieces, c.itemsLeft);
    EXPECT_EQ(GetMoney(), c.goldLeft);
    EXPECT_EQ(draws.size(), c.draws.size());
    if (!c.text.empty()) {
      EXPECT_EQ(std::string(FoundPopup.text), c.text);
    }
    if (c.evading) {
      EXPECT_EQ(FoundPopup.text[0], 0);
    }
    EXPECT_EQ(FoundPopup.active, 0u);
  }
}

// Self-destruction strikes the eight points one move round it, hides its user and leaves it to
// the engine's end to remove.
TEST_F(MonsterTechSequences, SelfDestructionStrikesRoundItsUser) {
  Foe(0, kLeaderX, kLeaderY - 4, 100);
  Foe(1, kLeaderX + 4, kLeaderY - 8, 500);
  Foe(2, kLeaderX + 8, kLeaderY - 4, 500);  // two moves away: untouched
  Monsters[0].stats.strength = 40;
  SetMonsterCount(3);
  StartMonsterTech(0, 104);
  EXPECT_GT(RunToEnd(), 0);
  EXPECT_EQ(Monsters[0].active, 0u);
  EXPECT_LT(Monsters[1].stats.hp, 500);
  EXPECT_EQ(Monsters[2].stats.hp, 500);
  EXPECT_EQ(GetMonsterCount(), 2);
  EXPECT_EQ(TintPercent(), 100);
}

// Hit sequences begun against character c over the ticks a technique runs.
class StrikeCounter {
 public:
  void Look(int c) {
    for (int i = 0; i < kHitSequences; ++i) {
      const bool used = (HitSequence[i].flags & 1) && HitSequence[i].target == c;
      if (used && !seen[i]) ++strikes;
      seen[i] = used;
    }
  }
  int strikes = 0;

 private:
  bool seen[kHitSequences] = {};
};

// A charge down the column passes the leader's cells and strikes it once, then the next
// member once, and the user ends on its start cell.
TEST_F(MonsterTechSequences, AChargeStrikesEachMemberOnceAndReturns) {
  Foe(0, kLeaderX, kLeaderY - 8).direction = 0;
  StartMonsterTech(0, 44);
  StrikeCounter leader, second;
  int ticks = 0, lowestY = 1 << 20, highestY = -1;
  for (; ticks < 200 && !EndMonsterTech(); ++ticks) {
    Tick();
    leader.Look(0);
    second.Look(1);
    highestY = std::max(highestY, Monsters[0].y);
    lowestY = std::min(lowestY, Monsters[0].y);
  }
  EXPECT_LT(ticks, 200);
  EXPECT_EQ(leader.strikes, 1);
  EXPECT_EQ(second.strikes, 1);
  EXPECT_EQ(highestY, kLeaderY - 8 + 17);  // one cell a tick over frames 0-16
  EXPECT_EQ(lowestY, kLeaderY - 8);
  EXPECT_EQ(Monsters[0].x, kLeaderX);
  EXPECT_EQ(Monsters[0].y, kLeaderY - 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(SprAnimes[kTechEffectAnime + i].used, 0) << i;
}

// A charge into a wall stops there; a charge at the map's edge stays on the map.
TEST_F(MonsterTechSequences, AChargeStopsAtWallsAndTheMapEdge) {
  Foe(0, 5, 2).direction = 4;  // up, two cells from the top row
  StartMonsterTech(0, 57);
  int lowestY = 1 << 20;
  int ticks = 0;
  for (; ticks < 200 && !EndMonsterTech(); ++ticks) {
    Tick();
    lowestY = std::min(lowestY, Monsters[0].y);
  }
  EXPECT_LT(ticks, 200);
  EXPECT_EQ(lowestY, 0);
  EXPECT_EQ(Monsters[0].y, 2);
}

// The leap finds the member two moves ahead, comes down 10 cells before it and 36 above, and
// moves one cell ahead and 4 down a tick for 8 ticks: it lands two cells before the member and
// four above; it strikes it and returns to its start cell; with nobody ahead it comes down on its
// start cell; its path stays on the map.
TEST_F(MonsterTechSequences, TheLeapLandsBeforeItsTargetAndReturns) {
  struct Case {
    const char* name;
    int startX, startY, direction;
    int target;  // walking-party slot, -1 none
    int landX, landY;  // where the fall ends
  };
  const Case cases[] = {
      {"a member two moves below", kLeaderX, kLeaderY - 8, 0, 0, kLeaderX, kLeaderY - 46 + 40},
      {"a member two moves right", kLeaderX - 8, kLeaderY, 6, 0, kLeaderX - 2, kLeaderY - 4},
      {"nobody ahead", kLeaderX, kLeaderY + 24, 0, -1, kLeaderX, kLeaderY + 24 - 46 + 40},
      {"from the top row", kLeaderX, 1, 0, -1, kLeaderX, 0 + 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMonsterTech();
    ResetCombat();
    Foe(0, c.startX, c.startY).direction = c.direction;
    StartMonsterTech(0, 121);
    StrikeCounter struck;
    int landedX = -1, landedY = -1, ticks = 0;
    for (; ticks < 200 && !EndMonsterTech(); ++ticks) {
      Tick();
      struck.Look(0);
      if (MonsterTechState.step == 5 && landedY < 0) {
        landedX = Monsters[0].x;
        landedY = Monsters[0].y;
      }
    }
    EXPECT_LT(ticks, 200);
    EXPECT_EQ(landedX, c.landX);
    EXPECT_EQ(landedY, c.landY);
    EXPECT_EQ(struck.strikes, c.target >= 0 ? 1 : 0);
    EXPECT_EQ(Monsters[0].x, c.startX);
    EXPECT_EQ(Monsters[0].y, c.startY);
    EXPECT_EQ(Monsters[0].direction, c.direction);
  }
}

// The swallow draws the member into the user, shrinking it, holds it, and gives it back on its
// own body slot with its offsets cleared.
TEST_F(MonsterTechSequences, TheSwallowPullsTheMemberInAndGivesItBack) {
  Foe(0, kLeaderX, kLeaderY - 12);
  SPR_SetSpriteAnime(1, 0, 0, 2, 0);  // walking-party slot 1's sprite
  StartMonsterTech(0, 107);
  AddMonsterTechTarget(1);
  int mx = 0, my = 0, cx = 0, cy = 0;
  GetMonsterScreenPos(0, &mx, &my);
  GetCharScreenPos(1, &cx, &cy);
  std::vector<int> offsets, scales;
  int ticks = 0;
  for (; ticks < 200 && !EndMonsterTech(); ++ticks) {
    Tick();
    if (MonsterTechState.step == 3) {
      offsets.push_back(C(1).offsetY);
      scales.push_back(SprAnimes[1].scaleX);
    }
  }
  EXPECT_LT(ticks, 200);
  ASSERT_GE(offsets.size(), 10u);
  for (int f = 0; f < 10; ++f) {
    EXPECT_EQ(offsets[f], 2 * ((my * f + cy * (10 - f)) / 10 - cy + 32 * f / 10)) << f;
    EXPECT_EQ(scales[f], 256 - 256 * f / 10) << f;
  }
  EXPECT_EQ(C(1).offsetX, 0);
  EXPECT_EQ(C(1).offsetY, 0);
  EXPECT_EQ(SprAnimes[1].used, 1);
  EXPECT_EQ(SprAnimes[1].dataSlot, 2);
}

// Numbers whose record was not read, odd target kinds and missing data run on to their end.
TEST_F(MonsterTechSequences, BadRecordsAndMissingDataStillEnd) {
  struct Case {
    const char* name;
    int number;
    int records;  // records read
    int kind;     // target kind of the record
  };
  const Case cases[] = {
      {"record 129 of an 89-record table", 129, kMonsterTechCount, 0},
      {"a heal of target kind 0", 74, kMonsterTechCount, 0},
      {"a heal of target kind 12", 75, kMonsterTechCount, 12},
      {"a summon without its record", 45, 4, 1},
      {"a theft without its record", 85, 4, 2},
      {"a swallow without its file", 107, kMonsterTechCount, 2},
      {"a probe from the map's edge", 106, kMonsterTechCount, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMonsterTech();
    MonsterTechCount = static_cast<uint32_t>(c.records);
    if (c.number - 40 < kMonsterTechCount) MonsterTechs[c.number - 40].aiKind = static_cast<uint8_t>(c.kind);
    Foe(0, c.number == 106 ? 0 : kLeaderX, c.number == 106 ? 0 : Ahead(3), 50).stats.hp = 10;
    Monsters[0].direction = 4;
    StartMonsterTech(0, c.number);
    AddMonsterTechTarget(c.kind == 1 ? 0 : 1);
    EXPECT_GT(RunToEnd(400), 0);
    EXPECT_EQ(Monsters[0].stats.hp, 10);
    EXPECT_EQ(TintPercent(), 100);
  }
}

// The two-armed strike reaches along the facing to the first member and strikes it once; at a
// wall or after 48 ticks it comes back without a strike.
TEST_F(MonsterTechSequences, TheArmsReachToTheFirstMemberOrAWall) {
  struct Case {
    const char* name;
    int number;
    int startY;
    int strikes;
  };
  const Case cases[] = {
      {"a member ahead", 11, kLeaderY - 8, 1},
      {"the same for 102", 102, kLeaderY - 8, 1},
      {"the map's edge ahead", 11, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMonsterTech();
    ResetCombat();
    Foe(0, kLeaderX, c.startY).direction = c.startY == 2 ? 4 : 0;
    StartMonsterTech(0, c.number);
    StrikeCounter struck;
    int ticks = 0;
    for (; ticks < 300 && !EndMonsterTech(); ++ticks) {
      Tick();
      struck.Look(0);
    }
    EXPECT_LT(ticks, 300);
    EXPECT_EQ(struck.strikes, c.strikes);
  }
}

// A technique whose user's pose loops for ever is ended after its bound of ticks with a
// report, without its effect, the screen untinted and its effect animation gone. Every pose of
// the user's body and action data loops, whichever the tick's pose update shows.
TEST_F(MonsterTechSequences, ATechniqueThatNeverEndsIsEndedAfterItsBound) {
  for (const int number : {41, 63}) {
    SCOPED_TRACE(number);
    ResetMonsterTech();
    Foe(0, kLeaderX, Ahead(3));
    SetMonsterCount(1);
    MsaWriter w;
    w.AddImage("none.bmp");
    w.AddPattern({MsaPart(8, 8, 4, 4)});
    for (int pose = 0; pose < 32; ++pose) w.AddAnime({MsaShow(0, 2), MsaRepeat(0), MsaShow(0, 2), MsaRepeatEnd()});
    LoadAnimes(40, w.Build(), 5000);
    LoadAnimes(41, w.Build(), 5100);
    Monsters[0].animeSlot = 40 - kKindBodyData;  // the body in 40, the actions in 41
    LoadAnimes(kMonsterTechAnimeSlot, w.Build(), 3712);
    MonsterTechs[number - 40].animation = 1;
    SPR_DeleteSpriteAnime(kMonsterSpriteAnime);
    SPR_SetSpriteAnime(kMonsterSpriteAnime, 320, 200, 40, 0);
    SPR_SetSpriteAnimeFlags(kMonsterSpriteAnime, kEndLoop);
    StartMonsterTech(0, number);
    AddMonsterTechTarget(0);
    draws.clear();
    testing::internal::CaptureStderr();
    const int ticks = RunToEnd(kMaxMonsterTechTicks + 200);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_GE(ticks, kMaxMonsterTechTicks);
    EXPECT_LE(ticks, kMaxMonsterTechTicks + 2);
    EXPECT_NE(report.find("technique " + std::to_string(number) + " "), std::string::npos) << report;
    EXPECT_NE(report.find("1800 ticks"), std::string::npos) << report;
    EXPECT_EQ(std::count(draws.begin(), draws.end(), 100), 0);  // the status roll of 41
    EXPECT_EQ(GetStatus(kWhoCharacter, static_cast<int>(FieldParty[0].character), 200), 0);
    EXPECT_EQ(TintPercent(), 100);
    EXPECT_EQ(SprAnimes[kTechEffectAnime].used, 0);
    EXPECT_EQ(SPR_GetAnimeCount(kMonsterTechAnimeSlot), 0);
    SPR_FreeMsa(40, 1);
    SPR_FreeMsa(41, 1);
  }
}

}  // namespace
}  // namespace kt::test
