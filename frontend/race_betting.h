// The betting counter of the monster race (facility type 10): a runner of the field drawn at the
// opening and a stake of 1 to 100 coins; the bet ends the visit, and the event script runs the
// race and pays out.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kt {

constexpr int kMaxRaceBet = 100;
// The story variable that a placed bet sets to 1.
constexpr int kRaceBetVar = 11;

// The type's logic by page: 0 the menu, 1 the runners, 2 the stake, 3 its confirmation. Answers
// the next step.
int UpdateRaceBetting();
int UpdateBettingMenu(int step);
int UpdateRunnerChoice(int step);
int UpdateBetAmount(int step);
int UpdateBetConfirm(int step);
// The most that can be staked now: min(coins, 100).
int GetBetLimit();
// The name of the runner at a place (its kind slot's record), terminated within size.
void RunnerName(int place, char* buffer, size_t size);

void DrawRaceBettingScreen();
void DrawRunnerList();
void DrawBetPad();

}  // namespace kt
