/*
 * Keeps the coin count and the state of one monster race. SetupMonsterRace draws runners and
 * strengths into Race, ComputeRaceOdds turns them into odds, and GetRacePayout combines those odds
 * with the stored bet and winner. The odds must be computed after each new draw, because the draw
 * leaves the old odds, bet and winner in place. LoadRaceMonsters separately copies the runners'
 * records from the monster file.
 */
#include "frontend/coins_race.h"

#include <cstring>

#include "battle/monster_data.h"
#include "engine/utils.h"
#include "frontend/slot_machine.h"
#include "game/event_ops.h"
#include "platform/system.h"

namespace kt {

uint32_t Coins = kMaxCoins;
RaceRecord Race = {0, {-1, -1, -1, -1, -1}, {}, {}, 0, 0xFFFF, 0};

// Order matters: the draw uses only the first (chapter + 4) x 5 entries, 20 in chapter 0 and all
// 120 in chapter 20. Repeated ids are likelier; 15 fills two of the first 20 entries.
const int16_t RacePool[kRacePoolSize] = {
    15,  16, 94,  10,  89,  0,   29,  117, 66,  61, 11,  15,  116, 66,  60,  23,  95,  54,  17,  30,
    46,  41, 83,  99,  118, 104, 90,  1,   55,  56, 24,  42,  5,   31,  67,  84,  100, 47,  51,  12,
    63,  91, 113, 56,  43,  85,  25,  7,   18,  62, 68,  48,  35,  119, 97,  57,  101, 7,   114, 19,
    26,  44, 52,  92,  105, 32,  13,  2,   69,  102, 86, 49,  8,   110, 120, 98,  58,  63,  115, 78,
    93,  87, 36,  77,  71,  78,  72,  79,  37,  27, 3,   103, 106, 111, 21,  33,  4,   9,   50,  38,
    22,  14, 88,  45,  70,  39,  53,  34,  107, 59, 27,  65,  112, 80,  74,  81,  75,  82,  76,  40};

const int16_t RaceFixedSets[kRaceFixedSetCount][kRacePlaces] = {
    {0, 1, 2, 3, 4},      {15, 15, 15, 15, 15}, {5, 23, 41, 54, 94}, {99, 99, 99, 99, 99},
    {0, 1, 2, 3, 4},      {0, 1, 2, 3, 4},      {0, 1, 2, 3, 4},     {0, 1, 2, 3, 4},
    {0, 1, 2, 3, 4},      {0, 1, 2, 3, 4}};

// Indexed by monster id, the same id that RacePool and RaceFixedSets hold.
const int16_t RunnerPower[kRunnerPowerCount] = {
    8,  25, 45, 65, 70, 28, 35, 40, 48, 70, 8,  13, 33, 45, 75, 4,  6,  20, 38, 43, 55, 70,
    75, 18, 28, 35, 43, 68, 80, 8,  20, 30, 45, 70, 80, 38, 63, 65, 70, 75, 85, 23, 28, 35,
    43, 75, 20, 30, 38, 48, 70, 30, 43, 75, 20, 28, 35, 43, 50, 80, 18, 10, 38, 33, 50, 80,
    10, 30, 38, 48, 75, 65, 70, 75, 85, 90, 95, 70, 75, 80, 85, 90, 95, 23, 30, 35, 48, 60,
    75, 8,  25, 33, 45, 58, 10, 18, 28, 40, 50, 23, 30, 40, 48, 68, 25, 45, 68, 80, 50, 100,
    48, 68, 80, 33, 40, 53, 15, 10, 25, 40, 50, 20, 20, 10, 13, 15, 20, 40};

uint32_t GetCoins() { return Coins; }

void SetCoins(uint32_t n) { Coins = n; }

uint32_t AddCoins(uint32_t n) {
  // Summed in 64 bits, since a 32-bit sum could wrap and slip under the limit.
  const uint64_t sum = static_cast<uint64_t>(Coins) + n;
  Coins = sum > kMaxCoins ? kMaxCoins : static_cast<uint32_t>(sum);
  SlotCoinRedraw = 1;
  return Coins;
}

uint32_t SubCoins(uint32_t n) {
  Coins = Coins > n ? Coins - n : 0;
  SlotCoinRedraw = 1;
  return Coins;
}

int IsRaceRunning() { return Race.running; }

void SetRaceRunning(int flag) { Race.running = static_cast<int16_t>(flag); }

const int16_t* GetRaceRunners() { return Race.runners; }

// Passing -1 stores 0xFFFF, the mark for no winner.
void SetRaceWinner(int runner) { Race.winner = static_cast<uint16_t>(runner); }

// Both values are kept in 16 bits, so the bet must not exceed 32,767.
void SetRaceBet(int place, int coins) {
  Race.betRunner = static_cast<int16_t>(place);
  Race.bet = static_cast<int16_t>(coins);
}

int GetRaceBetRunner() { return Race.betRunner; }

int GetRaceBet() { return Race.bet; }

int IsRaceBetWon() {
  if (Race.winner == 0xFFFF) return -1;
  return Race.betRunner == Race.winner ? 1 : 0;
}

// Without a winner the stake is returned, and a lost bet pays 0. A won bet pays stake times odds
// over 10, rounded down: 15 coins at odds 25 give 37.
int GetRacePayout() {
  switch (IsRaceBetWon()) {
    case -1: return Race.bet;
    case 1: {
      const int place = Race.betRunner >= 0 && Race.betRunner < kRacePlaces ? Race.betRunner : 0;
      return Race.bet * Race.odds[place] / 10;
    }
    default: return 0;
  }
}

int SetupMonsterRace() {
  int chapter = static_cast<int32_t>(ScenarioVars[0]);
  if (chapter < 0) chapter = 0;
  if (chapter > kRaceMaxChapter) chapter = kRaceMaxChapter;
  int n;
  // Nine times in ten 2-5 runners are drawn from the pool, each on its own, so one monster can
  // appear twice. Otherwise one of the fixed sets fills all five places.
  if (platform::RandomMod(10) < 9) {
    n = 2 + platform::RandomMod(4);
    for (int i = 0; i < kRacePlaces; ++i) {
      if (i < n) {
        Race.runners[i] = RacePool[platform::RandomMod((chapter + 4) * 5)];
        const int a = platform::RandomMod(101);
        // The sum of two draws of 0-100 lies in 0-200 and gathers around 100, so extreme strengths
        // are rare.
        Race.strength[i] = static_cast<int16_t>(a + platform::RandomMod(101));
      } else {
        // Unused places must be reset, because ComputeRaceOdds counts runners up to the first
        // negative id.
        Race.runners[i] = -1;
        Race.strength[i] = 0;
      }
    }
  } else {
    n = kRacePlaces;
    const int s = platform::RandomMod(kRaceFixedSetCount);
    for (int i = 0; i < kRacePlaces; ++i) {
      Race.runners[i] = RaceFixedSets[s][i];
      const int a = platform::RandomMod(101);
      Race.strength[i] = static_cast<int16_t>(a + platform::RandomMod(101));
    }
  }
  return n;
}

namespace {

int RunnerWeight(int place) {
  const int id = Race.runners[place];
  const int power = id >= 0 && id < kRunnerPowerCount ? RunnerPower[id] : 0;
  // Strength scales power from half at 0 to one and a half times at 200: power 25 with strength 50
  // gives 25 x 150 / 200 = 18. The minimum of 1 keeps the division in ComputeRaceOdds from
  // dividing by zero.
  const int w = power * (Race.strength[place] + 100) / 200;
  return w > 1 ? w : 1;
}

}  // namespace

int ComputeRaceOdds() {
  int64_t sum = 0;
  int n = 0;
  while (n < kRacePlaces && Race.runners[n] >= 0) sum += RunnerWeight(n++);
  for (int i = 0; i < n; ++i) {
    // Weights 30, 20 and 10 add up to 60 and give odds 20, 30 and 60, so the weakest pays most.
    // The floor of 11 makes even a sure favourite pay 1.1 times the stake; the ceiling fits
    // int16_t.
    const int64_t odds = sum * 10 / RunnerWeight(i);
    Race.odds[i] = static_cast<int16_t>(odds < 11 ? 11 : odds > 32767 ? 32767 : odds);
  }
  return n;
}

void LoadRaceMonsters(const int32_t ids[kRacePlaces]) {
  platform::File* f = platform::OpenRead("DAT\\mnstr.dat");
  if (!f) {
    ErrorPrint("LoadRaceMonsters: DAT\\mnstr.dat is missing\n");
    return;
  }
  for (int i = 0; i < kRacePlaces; ++i) {
    if (ids[i] <= 0) continue;
    const int64_t offset = static_cast<int64_t>(ids[i]) * sizeof(MonsterData) + 4;
    // Read into a local first, so a short read leaves the kind slot as it was and the loop goes on
    // with the next place.
    MonsterData record;
    if (!platform::SeekTo(f, offset) ||
        platform::ReadBytes(f, &record, sizeof record) != static_cast<int64_t>(sizeof record)) {
      ErrorPrint("LoadRaceMonsters: DAT\\mnstr.dat holds no record %d\n", ids[i]);
      continue;
    }
    KindMonsterData[i] = record;
  }
  platform::CloseFile(f);
}

}  // namespace kt
