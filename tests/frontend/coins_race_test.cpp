#include "frontend/coins_race.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/monster_data.h"
#include "frontend/race_betting.h"
#include "frontend/slot_machine.h"
#include "game/event_ops.h"
#include "platform/system.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

TEST(Coins, AddAndSubStopAtTheirBoundsAndMarkTheSlotDisplay) {
  struct Case {
    uint32_t held;
    bool add;
    uint32_t n, result;
  };
  const Case cases[] = {
      {999990, true, 20, 999999},
      {0xFFFFFFF0u, true, 0x20, 999999},  // a stored count is taken unchanged
      {5, true, 7, 12},
      {12, false, 12, 0},  // all the coins
      {12, false, 13, 0},  // more than held
      {12, false, 0xFFFFFFFFu, 0},
      {12, false, 5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    SetCoins(c.held);
    EXPECT_EQ(GetCoins(), c.held);
    SlotCoinRedraw = 0;
    EXPECT_EQ(c.add ? AddCoins(c.n) : SubCoins(c.n), c.result);
    EXPECT_EQ(GetCoins(), c.result);
    EXPECT_EQ(SlotCoinRedraw, 1);
  }
}

TEST(Race, TablesHoldTheirEntries) {
  EXPECT_EQ(RacePool[0], 15);
  EXPECT_EQ(RacePool[119], 40);
  EXPECT_EQ(RunnerPower[0], 8);
  EXPECT_EQ(RunnerPower[109], 100);
  EXPECT_EQ(RunnerPower[127], 40);
  EXPECT_EQ(RaceFixedSets[2][4], 94);
  for (int16_t id : RacePool) EXPECT_LT(id, kRunnerPowerCount);  // every runner has a power
}

TEST(Race, OddsFromPowerAndStrength) {
  struct Case {
    int16_t runners[5], strength[5];
    int count;
    int16_t odds[5];
  };
  const Case cases[] = {
      // power 8, strength 0: weights 4 and 4
      {{0, 10, -1, -1, -1}, {0, 0, 0, 0, 0}, 2, {20, 20, 0, 0, 0}},
      // power 100 at 200 -> weight 150; power 4 at 0 -> weight 2: the floor of 11, then 760
      {{109, 15, -1, -1, -1}, {200, 0, 0, 0, 0}, 2, {11, 760, 0, 0, 0}},
      // weights 3 and 4; the place after the first empty one is not counted
      {{16, 0, -1, 5, -1}, {0, 0, 0, 0, 0}, 2, {23, 17, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runners[0]);
    Race = {};
    std::memcpy(Race.runners, c.runners, sizeof Race.runners);
    std::memcpy(Race.strength, c.strength, sizeof Race.strength);
    EXPECT_EQ(ComputeRaceOdds(), c.count);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Race.odds[i], c.odds[i]) << i;
  }
}

TEST(Race, PayoutByOutcome) {
  struct Case {
    int winner, betRunner, bet, odds;
    int won, payout;
  };
  const Case cases[] = {
      {0xFFFF, 2, 7, 25, -1, 7},  // no winner: the bet comes back
      {3, 2, 7, 25, 0, 0},        // lost
      {2, 2, 7, 23, 1, 16},       // won: bet x odds / 10
      {0, 0, 100, 11, 1, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.winner);
    Race = {};
    SetRaceBet(c.betRunner, c.bet);
    Race.odds[c.betRunner] = static_cast<int16_t>(c.odds);
    SetRaceWinner(c.winner);
    EXPECT_EQ(GetRaceBetRunner(), c.betRunner);
    EXPECT_EQ(IsRaceBetWon(), c.won);
    EXPECT_EQ(GetRacePayout(), c.payout);
    EXPECT_EQ(GetRaceBet(), c.bet);
  }
}

TEST(Race, SetupDrawsFromThePoolOfTheBoundedChapter) {
  struct Case {
    int chapter;
    std::vector<int> answers;
    int n;
    int16_t runners[5];
    int poolDraw;  // the n of the pool draw, 0 for a fixed set
  };
  const Case cases[] = {
      // nine in ten: 2 + 1 runners, pool entries 3, 0 and 19
      {0, {8, 1, 3, 10, 20, 0, 0, 0, 19, 100, 100}, 3, {10, 15, 30, -1, -1}, 20},
      {-5, {0, 0, 1, 0, 0, 2, 0, 0}, 2, {16, 94, -1, -1, -1}, 20},  // below 0 taken as 0
      {20, {0, 0, 119, 0, 0, 118, 0, 0}, 2, {40, 76, -1, -1, -1}, 120},
      {25, {0, 0, 119, 0, 0, 118, 0, 0}, 2, {40, 76, -1, -1, -1}, 120},  // above 20 taken as 20
      // one in ten: the fixed set 2
      {0, {9, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5, {5, 23, 41, 54, 94}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    ScenarioVars[0] = static_cast<uint32_t>(c.chapter);
    std::vector<int> log;
    platform::SetRandomModLog(&log);
    platform::ScriptRandomMod(c.answers);
    EXPECT_EQ(SetupMonsterRace(), c.n);
    platform::SetRandomModLog(nullptr);
    platform::ScriptRandomMod({});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Race.runners[i], c.runners[i]) << i;
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0], 10);
    if (c.poolDraw) {
      EXPECT_EQ(log[1], 4);
      EXPECT_EQ(log[2], c.poolDraw);
      EXPECT_EQ(log[3], 101);
      EXPECT_EQ(log[4], 101);
    } else {
      EXPECT_EQ(log[1], 10);
    }
  }
  EXPECT_EQ(Race.strength[0], 1 + 2);  // the fixed set's first strength
  ScenarioVars[0] = 0;
}

// "DAT\mnstr.dat": 4 header bytes, then 92-byte records named "M<n>".
std::vector<uint8_t> MonsterFile(int records) {
  std::vector<uint8_t> bytes(4 + 92 * static_cast<size_t>(records), 0);
  for (int n = 0; n < records; ++n) {
    char name[17];
    std::snprintf(name, sizeof name, "M%d", n);
    std::memcpy(&bytes[4 + 92 * static_cast<size_t>(n)], name, std::strlen(name));
  }
  return bytes;
}

TEST(Race, LoadRaceMonstersFillsTheKindSlots) {
  test::TempGameFolder folder;
  for (MonsterData& d : KindMonsterData) d = {};
  std::strcpy(KindMonsterData[3].name, "kept");
  folder.Write("DAT/mnstr.dat", MonsterFile(130));
  const int32_t ids[5] = {1, 121, 17, 0, 128};
  LoadRaceMonsters(ids);
  EXPECT_STREQ(KindMonsterData[0].name, "M1");
  EXPECT_STREQ(KindMonsterData[1].name, "M121");
  EXPECT_STREQ(KindMonsterData[2].name, "M17");
  EXPECT_STREQ(KindMonsterData[3].name, "kept");  // an empty place
  EXPECT_STREQ(KindMonsterData[4].name, "M128");
}

TEST(Race, LoadRaceMonstersWithAMissingOrShortFileChangesNothing) {
  test::TempGameFolder folder;
  for (MonsterData& d : KindMonsterData) std::strcpy(d.name, "old");
  const int32_t ids[5] = {1, 2, 3, 4, 5};
  LoadRaceMonsters(ids);  // no file
  for (const MonsterData& d : KindMonsterData) EXPECT_STREQ(d.name, "old");
  std::vector<uint8_t> shortFile = MonsterFile(3);
  shortFile.resize(shortFile.size() - 1);  // record 2 cut by one byte
  folder.Write("DAT/mnstr.dat", shortFile);
  LoadRaceMonsters(ids);
  EXPECT_STREQ(KindMonsterData[0].name, "M1");
  for (int i = 1; i < 5; ++i) EXPECT_STREQ(KindMonsterData[i].name, "old") << i;
}

TEST(Race, ARunnersNameFillingItsSeventeenBytesIsListedWholeThroughTheLoader) {
  test::TempGameFolder folder;
  for (MonsterData& d : KindMonsterData) d = {};
  std::vector<uint8_t> file = MonsterFile(3);
  // "A" and eight two-byte syllables: the last byte of the field ends a syllable.
  std::string full = "A";
  for (int k = 0; k < 8; ++k) full += "\xB0\xA1";
  ASSERT_EQ(full.size(), sizeof KindMonsterData[0].name);
  std::memcpy(&file[4 + 92 * 2], full.data(), full.size());
  file[4 + 92 * 2 + 17] = 5;  // the body kind right after the name
  folder.Write("DAT/mnstr.dat", file);
  const int32_t ids[5] = {2, 1, 0, 0, 0};
  LoadRaceMonsters(ids);
  char name[32];
  RunnerName(0, name, sizeof name);
  EXPECT_EQ(std::string(name), full);
  EXPECT_EQ(KindMonsterData[0].bodyKind, 5);
  RunnerName(1, name, sizeof name);
  EXPECT_EQ(std::string(name), "M1");
}

}  // namespace
}  // namespace kt
