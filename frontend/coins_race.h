// Casino coins and the monster race between the betting counter, the race scripts and the
// tactical race scene.
#pragma once
#include <cstdint>

namespace kt {

// Casino coins, separate from gold.
constexpr uint32_t kMaxCoins = 999999;
extern uint32_t Coins;
uint32_t GetCoins();
// Stores n unchanged (a saved count is taken as it stands).
void SetCoins(uint32_t n);
// min(coins + n, 999,999); marks the slot machine's coin display.
uint32_t AddCoins(uint32_t n);
// coins - n, 0 when that is 0 or less; marks the slot machine's coin display.
uint32_t SubCoins(uint32_t n);

// The monster race.
constexpr int kRacePlaces = 5;
constexpr int kRacePoolSize = 120;
constexpr int kRaceFixedSetCount = 10;
constexpr int kRunnerPowerCount = 128;
constexpr int kRaceMaxChapter = 20;  // (20 + 4) x 5 fills the pool

struct RaceRecord {
  int16_t running;
  int16_t runners[kRacePlaces];  // monster ids, -1 for an empty place; the filled come first
  int16_t strength[kRacePlaces];  // 0-200
  int16_t odds[kRacePlaces];      // payout factor x 10
  int16_t betRunner;
  uint16_t winner;  // 0xFFFF no winner
  int16_t bet;
};
extern RaceRecord Race;
extern const int16_t RacePool[kRacePoolSize];
extern const int16_t RaceFixedSets[kRaceFixedSetCount][kRacePlaces];
extern const int16_t RunnerPower[kRunnerPowerCount];

int IsRaceRunning();
void SetRaceRunning(int flag);
const int16_t* GetRaceRunners();
void SetRaceWinner(int runner);
void SetRaceBet(int place, int coins);
int GetRaceBetRunner();
int GetRaceBet();
int IsRaceBetWon();
int GetRacePayout();
// Draws the runners and their strengths (story variable 0 is the chapter); the runner count 2-5.
int SetupMonsterRace();
// Computes the odds of the filled places into Race.odds; the number of places computed.
int ComputeRaceOdds();
// ids: runner id + 1 for each place, 0 for an empty one; each record goes into kind slot i.
void LoadRaceMonsters(const int32_t ids[kRacePlaces]);

}  // namespace kt
