// The coin exchange (facility type 9): coins bought for gold, 10 gold a coin, on a digit pad, and
// traded for the prizes of a fixed table.
#pragma once
#include <cstdint>

namespace kt {

struct Prize {
  int16_t item;
  uint32_t coins;
};
constexpr int kPrizeCount = 12;
constexpr uint32_t kGoldPerCoin = 10;
// In the order the list shows them; 449 and 456 are given only while bag 0 holds none.
extern const Prize PrizeTable[kPrizeCount];

// The type's logic by page: 0 the menu, 1 the coin pad, 2 its confirmation, 3 the prize list,
// 4 its confirmation. Answers the next step.
int UpdateCoinExchange();
int UpdateCoinMenu(int step);
int UpdateCoinPurchase(int step);
int UpdateCoinPurchaseConfirm(int step);
int UpdatePrizeList(int step);
int UpdatePrizeConfirm(int step);
// The prize table copied into the stock in its order (not sorted); list 0 counts it.
void BuildPrizeStock();
// Why row index of the prize list cannot be taken now: 0 it can, 1 too few coins, 2 sold out (a
// one-only prize already held, or bag 0 without room for it).
int PrizeRefusal(int index);

void DrawCoinExchangeScreen();
void DrawCoinPad();
void DrawPrizeList();

}  // namespace kt
