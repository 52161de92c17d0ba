// The bidding shop (facility type 2): single pieces at a fixed price or to a winning bid. An
// offer's stock value is its threshold: 0 a fixed price, else the lowest bid step that wins.
// Bid step b (1-46) costs list price x (b + 4) / 10.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kt {

struct BidOffer {
  int16_t item;
  uint32_t threshold;
};
constexpr int kBidOffers = 8;
constexpr int kBidSteps = 46;
constexpr int kBidListStep = 6;  // the step that pays the list price

// Copied into the stock at every visit.
extern const BidOffer BidOffers[kBidOffers];
extern const char* const BidHeatNames[5];

// The type's logic by page: 0 the menu, 1 the offers, 2 a fixed-price purchase, 3 the bid pad,
// 4 the bid's outcome. Answers the next step.
int UpdateBiddingShop();
int UpdateBidConfirm(int step);
// The offers into the stock from place *n on.
void BuildBidStock(int* n);
// From the list's decide on a row that can be bought.
void BeginBid(int index, bool byKey);

// The price of bid step b on row index.
int GetBidPrice(int index, int b);
// The highest step the gold covers, at least the list price's step.
int GetBidMaximum(int index);
int IsBidWinning(int index, int b);
// Takes the bid's gold and puts the piece into bag 0: 0 when the gold or the bag refuses, and
// nothing changes.
int PayWinningBid(int index, int b);
// The heat word of a threshold.
const char* BidHeatName(uint32_t threshold);
// The line of the outcome page for the item's name.
void FormatBidOutcome(char* buffer, size_t size, int item, int won);

void DrawBiddingShopScreen();
void DrawBiddingList();
void DrawBidPad(int active);

}  // namespace kt
