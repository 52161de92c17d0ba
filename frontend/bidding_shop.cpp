/*
 * Runs the bidding shop: the stock is filled from a fixed table, and the page number in the shared
 * Facility record picks both the update and the painter. A row whose stock value is 0 goes to the
 * plain purchase page, while one with a threshold goes to the bid pad and then to a confirmation.
 * The bid step sits in cursor[2] and the yes/no in cursor[3], and on the confirmation page message
 * is 0 while asking, 1 for won and 2 for lost. Gold and the piece change hands only at the decide
 * that dismisses a won outcome. The stock entry stays until then, because payment and painting
 * both look the item up by its row.
 */
#include "frontend/bidding_shop.h"

#include <algorithm>
#include <cstdio>

#include "engine/mouse.h"
#include "engine/utils.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/facility_input.h"
#include "frontend/item_shop.h"
#include "game/items.h"
#include "game/message.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"

namespace kt {

const BidOffer BidOffers[kBidOffers] = {{175, 0}, {263, 0}, {405, 4},  {432, 9},
                                        {184, 14}, {412, 20}, {440, 35}, {313, 47}};

const char* const BidHeatNames[5] = {"차갑다", "보통", "뜨겁다", "비등", "폭발"};

namespace {

constexpr int kListPanel = 5, kPadPanel = 6;

// Whether the bid was confirmed with a key, for the pointer's return to the list row.
bool BidByKey = false;

// An index outside the stock reads as 0, the same as a fixed price, so such a row can never be bid
// on or won.
uint32_t Threshold(int index) {
  return index >= 0 && index < kStockEntries ? Facility.stock[index].value : 0;
}

}  // namespace

void BuildBidStock(int* n) {
  for (const BidOffer& o : BidOffers) AddStock(n, o.item, o.threshold);
}

// The threshold decides the page, which is the last argument: 2 for a fixed price, 3 for the bid
// pad. The pointer is moved onto the yes/no only for a key press on the fixed-price way, as that
// page opens with the question.
void BeginBid(int index, bool byKey) {
  FacilityRecord& f = Facility;
  if (Threshold(index) == 0) {
    SetFacilityPanelStates(0, 0, 7, 0, 0, 2);
    if (byKey) MoveCursorToRegion(4, f.cursor[3]);
  } else {
    SetFacilityPanelStates(0, 0, 6, 1, 0, 3);
  }
}

// Works in tenths of the list price, so step 6 gives exactly the list price and step 46 five times
// it. The product is taken in 64 bits before the division, which drops the fraction: a price of 25
// at step 1 gives 125 / 10 = 12. An item without a positive price costs 0.
int GetBidPrice(int index, int b) {
  const int price = ItemPrice(ShopRowItem(index, 0));
  if (price <= 0) return 0;
  return static_cast<int>(static_cast<int64_t>(price) * (b + 4) / 10);
}

// Walks down from the top step until the gold covers the price. With a list price of 100 and 250
// gold it stops at step 21, since 100 x 25 / 10 = 250. The walk ends at step 6 even when the gold
// does not reach that far, so a caller can't take the result as proof that the bid can be paid;
// PayWinningBid tests that again.
int GetBidMaximum(int index) {
  int b = kBidSteps;
  while (b > kBidListStep && static_cast<uint32_t>(GetBidPrice(index, b)) > GetMoney()) --b;
  return b;
}

// A threshold of 4 is met by step 4 but not by step 3. The test for a negative b must come before
// the cast, which would turn -1 into a huge step that beats every threshold.
int IsBidWinning(int index, int b) {
  const uint32_t t = Threshold(index);
  return t != 0 && b >= 0 && t <= static_cast<uint32_t>(b) ? 1 : 0;
}

int PayWinningBid(int index, int b) {
  const int item = ShopRowItem(index, 0);
  const int cost = GetBidPrice(index, b);
  int reason = 0;
  // Only reason 2, the full bag, stops the bid here. Any other reason is passed over, and the gold
  // is tested by SubMoney itself.
  if (item == 0 || (GetTradeLimit(index, 0, &reason) == 0 && reason == 2)) {
    ErrorPrint("Bidding shop: bag 0 has no room for item %d\n", item);
    return 0;
  }
  if (!SubMoney(cost, 1)) {
    ErrorPrint("Bidding shop: %d gold for item %d is more than the party has\n", cost, item);
    return 0;
  }
  // The gold is already gone at this point, so a refused item has to be followed by giving back
  // the same cost; otherwise the party would pay for nothing.
  if (!AddItem(0, item, 1, 1)) {
    AddMoney(cost, 0);
    return 0;
  }
  return 1;
}

const char* BidHeatName(uint32_t t) {
  // The upper ends are exclusive: 5 is still the first word, 6 to 10 the second, 11 to 15 the
  // third, 16 to 25 the fourth, and 26 or more the last.
  const int k = t < 6 ? 0 : t < 11 ? 1 : t < 16 ? 2 : t < 26 ? 3 : 4;
  return BidHeatNames[k];
}

void FormatBidOutcome(char* buffer, size_t size, int item, int won) {
  if (!buffer || size == 0) return;
  char name[32];
  ItemName(item, name, sizeof name);
  // Korean particles depend on whether the name ends in a vowel, so both outcomes have two forms:
  // 를 or 을 for the won piece, 는 or 은 for the lost one.
  const bool vowel = EndsWithVowel(name) != 0;
  if (won)
    std::snprintf(buffer, size, vowel ? "<c1%s>를　낙찰했습니다．" : "<c1%s>을　낙찰했습니다．", name);
  else
    std::snprintf(buffer, size, vowel ? "<c1%s>는　다른　사람에게　넘어갔습니다．" : "<c1%s>은　다른　사람에게　넘어갔습니다．",
                  name);
}

// Works in two phases told apart by message. At 0 it asks: a no returns to the bid pad, a yes
// stores the outcome as 1 or 2 and stays on the page. After that it waits for one more decide,
// which pays for a won piece and goes back to the list.
int UpdateBidConfirm(int step) {
  FacilityRecord& f = Facility;
  f.yesNoCursor = 3;
  f.panel[4].state = UpdateGridCursor(4, &f.cursor[3], 2, 1) ? 4 : 3;
  const bool decide = IsDecidePressed() != 0;
  const int index = SelectedIndex(0);
  if (f.message == 0) {
    if (IsCancelPressed() || (decide && f.cursor[3] == 1)) {
      f.page = 3;
      f.repaint = 1;
      PlaySe("149");
      return 4;
    }
    if (!decide || f.cursor[3] != 0) return step;
    f.message = IsBidWinning(index, f.cursor[2]) ? 1 : 2;
    f.repaint = 1;
    // Remembered now because the pointer is moved only after a later decide, when the buttons no
    // longer tell how the bid itself was confirmed.
    BidByKey = IsAnyButtonPressed() != 0;
    PlaySe("148");
    return step;
  }
  if (!decide) return step;
  if (f.message == 1 && !PayWinningBid(index, f.cursor[2])) {
    // A refused payment wins nothing: the line says so before the offer leaves.
    f.message = 2;
    f.repaint = 1;
    PlaySe("028");
    return step;
  }
  // Must follow PayWinningBid, which finds item and price through this row. Removing the entry
  // shortens the list, so the list is clamped afterwards and before its row is used for the
  // pointer.
  RemoveStockEntry(index);  // the offer is gone, won or lost
  ClampFacilityList(0, 0);
  ClampFacilityList(1, 0);
  SetFacilityPanelStates(0, 0, 3, 2, 0, 1);
  if (BidByKey) MoveCursorToRegion(2, f.list[0].row);
  PlaySe("148");
  return 4;
}

int UpdateBiddingShop() {
  FacilityRecord& f = Facility;
  const int step = f.step;
  switch (f.page) {
    case 0: return UpdateFacilityMainMenu(step);
    case 1: return UpdateShopList(step, 0);
    case 2: return UpdateShopConfirm(step, 0);
    case 3: return UpdateShopQuantity(step, 0, GetBidMaximum(SelectedIndex(0)), kBidListStep);
    case 4: return UpdateBidConfirm(step);
    default: return step;
  }
}

void DrawBiddingList() {
  // A row refused by GetTradeLimit is painted dim but still listed, whether it has a price or is
  // up for bidding.
  DrawStockRows(kListPanel, [](int index, int item, int y) {
    int reason = 0;
    const bool dim = GetTradeLimit(index, 0, &reason) == 0;
    if (Threshold(index) == 0) {
      DrawShopRow(kListPanel, y, item, ItemPrice(item), dim, false);
      return;
    }
    // An offer up for bidding shows the word in the price's place, and nothing under it.
    char name[32];
    ItemName(item, name, sizeof name);
    DrawPanelItemMark(kListPanel, 0, y, static_cast<int>(GetItemType(item)), dim ? 64 : 128);
    DrawFacilityText(kListPanel, 20, y, name, 0, dim ? 1 : 0);
    DrawFacilityText(kListPanel, 200, y, "－입찰－", 0, dim ? 1 : 0);
  });
}

void DrawBidPad(int active) {
  if (!IsPanelPainted(kPadPanel)) return;
  const FacilityRecord& f = Facility;
  const int index = SelectedIndex(0);
  const int item = ShopRowItem(index, 0);
  const int tone = active ? 128 : 96;
  const SheetPlace& labels = ShopSheetPlaces[kSheetBidLabels];
  DrawPanelSheet(kPadPanel, 0, 0, labels.x, labels.y, labels.w, labels.h, tone);
  const uint32_t t = Threshold(index);
  DrawFacilityText(kPadPanel, 120, 0, BidHeatName(t), 0, 0);
  // The cap is applied while the value is still unsigned, so a very large threshold shows as 999
  // and can't turn negative in the cast.
  DrawShopNumber(kPadPanel, 160, 0, static_cast<int>(std::min<uint32_t>(t, 999)), 3, 0, 1);
  if (item != 0) {
    char name[32];
    ItemName(item, name, sizeof name);
    DrawPanelItemMark(kPadPanel, 20, 24, static_cast<int>(GetItemType(item)), tone);
    DrawFacilityText(kPadPanel, 40, 24, name, 0, 0);
  }
  DrawShopNumber(kPadPanel, 70, 48, std::max(ItemPrice(item), 0), 8, 1, 1);
  DrawShopNumber(kPadPanel, 70, 72, GetBidPrice(index, f.cursor[2]), 8, 1, 1);
  // Each row holds the button's number, its x and y on the panel, and its width and height. Number
  // 5 has a sheet place of its own; the others count on from kSheetKey1.
  static const int kButtons[6][5] = {{1, 0, 116, 40, 35},  {2, 82, 116, 40, 35},  {3, 41, 100, 40, 35},
                                     {4, 41, 136, 40, 35}, {5, 123, 100, 40, 70}, {7, 164, 100, 40, 70}};
  for (const auto& b : kButtons) {
    const SheetPlace& s = ShopSheetPlaces[b[0] == 5 ? kSheetBidKey5 : kSheetKey1 + b[0] - 1];
    // The button held down is drawn 2 pixels to the left and 2 lower, which makes it look pushed
    // in.
    const int d = f.panel[kPadPanel].pressed == b[0] ? 2 : 0;
    DrawPanelSheet(kPadPanel, b[1] - d, b[2] + d, s.x, s.y, b[3], b[4], tone);
  }
}

void DrawBiddingShopScreen() {
  if (!BeginFacilityPage(0, 1)) return;
  const FacilityRecord& f = Facility;
  // selection points at this local once a row frame was found, so it has to live until
  // EndFacilityPage; pages without a row cursor pass null.
  FacilityFrame row = {};
  const FacilityFrame* selection = nullptr;
  char line[160];
  switch (f.page) {
    case 0:
      DrawShopMessage(0, "어서옵쇼！　싸게　팔아요！");
      DrawMenuWords("정보");
      if (GetMenuRowFrame(3, f.cursor[0], {0, 0, 0, 0}, &row)) selection = &row;
      break;
    case 1:
      DrawShopMessage(3, "자자，일단　사면　손해는　없습니다．");
      DrawBiddingList();
      DrawOwnedCount(0);
      if (GetListRowFrame(kListPanel, 0, {0, 4, -16, 0}, &row)) selection = &row;
      break;
    case 2:
      DrawShopMessage(3, f.message == 0 ? "됐수？" : "대단히　감사합니다！");
      DrawBidPad(0);
      DrawOwnedCount(0);
      break;
    case 3:
      DrawShopMessage(3, "얼마　낼　수　있수？\n그냥　도망가면　그걸로　끝장이요．");
      DrawBiddingList();
      DrawBidPad(1);
      DrawOwnedCount(0);
      break;
    case 4:
      if (f.message == 0)
        std::snprintf(line, sizeof line, "%s", "됐수？");
      else
        FormatBidOutcome(line, sizeof line, ShopRowItem(SelectedIndex(0), 0), f.message == 1);
      DrawShopMessage(3, line);
      DrawBidPad(0);
      DrawOwnedCount(0);
      break;
    default: break;
  }
  EndFacilityPage(selection);
}

}  // namespace kt
