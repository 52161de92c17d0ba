/*
 * Runs a counter where gold buys coins and coins buy prizes. UpdateCoinExchange passes each call
 * to the handler of Facility.page; a handler answers 4 when the page changes or the menu closes,
 * and otherwise the step it was given. Handlers and drawing share the Facility record, in which
 * f.amount carries the purchase and f.message the refusal or the finished deal. BuildPrizeStock
 * has to fill the stock before the prize list is used, because rows are looked up there by index.
 */
#include "frontend/coin_exchange.h"

#include <algorithm>

#include "engine/mouse.h"
#include "frontend/bank.h"
#include "frontend/coins_race.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/facility_input.h"
#include "frontend/item_shop.h"
#include "game/items.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"

namespace kt {

// Each entry pairs an item id with its price in coins. The dearest, at 100,000 coins, equals
// 1,000,000 gold and still lies below kMaxCoins; a price above that limit could not be reached
// through AddCoins.
const Prize PrizeTable[kPrizeCount] = {{5, 20},     {58, 50},    {323, 100},   {242, 200},   {303, 500},    {456, 1000},
                                       {177, 2000}, {449, 5000}, {442, 10000}, {267, 20000}, {350, 50000}, {192, 100000}};

namespace {

constexpr int kMenuPage = 0, kPadPage = 1, kPadConfirmPage = 2, kListPage = 3, kListConfirmPage = 4;
constexpr int kLinePanel = 4, kListPanel = 5, kPadPanel = 6, kCoinPanel = 7, kMenuPanel = 3;
constexpr int kTopDigit = 5;  // the hundred-thousands
// The codes share numbers, so f.message has a meaning only together with the page: 1 is kNoGold on
// the pad, kFewCoins on the list and kDone on both confirmations.
constexpr uint8_t kNoGold = 1, kPastCoinLimit = 2, kFewCoins = 1, kSoldOut = 2, kDone = 1;

const char* const kMenuRows[3] = {"코인구입", "경품교환", "그만둔다"};

// Whether the prize was chosen with a button. It is kept from the list page for
// UpdatePrizeConfirm, which puts the cursor back on the row in a later call.
bool ByKey = false;

bool OneOnly(int item) { return item == 449 || item == 456; }

// Whether bag 0 takes one more of the item: a stack below 99, or a free stack.
bool BagTakes(int item) {
  // A held count of 99 refuses the item even when stacks are free; the free stack matters only
  // when none is held.
  const int held = CountItem(0, item);
  return held > 0 ? held < 99 : GetBagSize(0) < kBagStacks;
}

// From the coin pad back to the menu: the sub-title and the pad close.
void BackToMenu() { SetFacilityPanelStates(2, 1, 0, 2, 0, kMenuPage); }

}  // namespace

void BuildPrizeStock() {
  int n = 0;
  // The coin price goes in as the stock value, which PrizeRefusal compares with the coins held and
  // UpdatePrizeConfirm subtracts.
  for (const Prize& p : PrizeTable) AddStock(&n, p.item, p.coins);
  Facility.list[0].count = static_cast<int16_t>(n);
}

int PrizeRefusal(int index) {
  const int item = ShopRowItem(index, 0);
  if (item == 0) return kSoldOut;
  // Coins are checked before the bag, so the lack of coins is reported first. Item 456 costs 1000:
  // with 999 coins the answer is kFewCoins even if one is already held, with 1000 it is then
  // kSoldOut.
  if (GetCoins() < Facility.stock[index].value) return kFewCoins;
  if ((OneOnly(item) && CountItem(0, item) > 0) || !BagTakes(item)) return kSoldOut;
  return 0;
}

int UpdateCoinMenu(int step) {
  FacilityRecord& f = Facility;
  const int row = UpdateCounterMenu(3);
  if (row == kMenuClosed) return 4;
  if (row < 0) return step;
  if (row == 0) {
    SetFacilityPanelStates(1, 2, 0, 1, 0, kPadPage);
    // The pad opens at one coin, the amount that action 6 also restores.
    f.amount = 1;
  } else {
    SetFacilityPanelStates(1, 2, 1, 0, 0, kListPage);
    if (IsAnyButtonPressed()) MoveCursorToRegion(2, f.list[0].row);
  }
  PlaySe("148");
  return 4;
}

int UpdateCoinPurchase(int step) {
  FacilityRecord& f = Facility;
  f.panel[kPadPanel].state = 4;
  const bool byKey = IsAnyButtonPressed() != 0;
  if (IsCancelPressed()) {
    BackToMenu();
    PlaySe("149");
    return 4;
  }
  if (!ReadKeypad(3, &f.panel[kPadPanel].pressed)) return step;
  const int action = f.panel[kPadPanel].pressed;
  if (action < 1 || action > 7) return step;
  // Any accepted action drops the earlier refusal. The confirmation page also depends on this: it
  // must be entered with 0, since a non-zero message there carries out the purchase.
  f.message = 0;
  f.panel[kLinePanel].state = 4;
  // Whatever DigitPadAction deals with ends here; the switch below keeps 5 for the maximum, 6 for
  // one coin and 7 for the decision.
  if (DigitPadAction(action, kTopDigit, 1)) return step;
  switch (action) {
    // The division drops the remainder, so 2,345 gold counts as 234 affordable coins. The coin
    // limit and the coins held are passed along as well.
    case 5: f.amount = PadMaximum(std::min(kMaxCoins, GetMoney() / kGoldPerCoin), kMaxCoins, GetCoins()); break;
    case 6: f.amount = 1; break;
    case 7:
      // An amount of 0 is put back to 1 and refused, so no confirmation opens for an empty
      // purchase.
      if (f.amount == 0) {
        f.amount = 1;
        PlaySe("028");
        return step;
      }
      // The product is taken in 64 bits so that a large amount cannot wrap and look cheap. 500
      // coins need 5,000 gold, so 4,990 gold is refused.
      if (static_cast<uint64_t>(f.amount) * kGoldPerCoin > GetMoney()) {
        f.message = kNoGold;
        PlaySe("028");
        return step;
      }
      // Holding 999,000 coins, 999 more pass and 1,000 are refused. Without this check AddCoins
      // would cut the total at the limit while the gold for the full amount was still taken.
      if (static_cast<uint64_t>(f.amount) + GetCoins() > kMaxCoins) {
        f.message = kPastCoinLimit;
        PlaySe("028");
        return step;
      }
      SetFacilityPanelStates(0, 0, 0, 6, 0, kPadConfirmPage);
      if (byKey) MoveCursorToRegion(4, f.cursor[3]);
      PlaySe("148");
      return 4;
    default: return step;
  }
  PlaySe("148");
  return step;
}

int UpdateCoinPurchaseConfirm(int step) {
  FacilityRecord& f = Facility;
  f.yesNoCursor = 3;
  // The message is 0 on entry from the pad, so the question is asked first. Once it is non-zero
  // the deal is done, and the return to the menu in the same call keeps it from being charged
  // twice.
  if (f.message != 0) {
    AddCoins(f.amount);
    SubMoney(static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(f.amount) * kGoldPerCoin, UINT32_MAX)), 0);
    BackToMenu();
    return 4;
  }
  if (UpdateConfirmAnswer() == -1) {
    SetFacilityPanelStates(0, 0, 0, 3, 0, kPadPage);
    return 4;
  }
  return step;
}

int UpdatePrizeList(int step) {
  FacilityRecord& f = Facility;
  FacilityList& l = f.list[0];
  ScrollFacilityList(0, 0);
  int scroll = 0;
  // The last row the cursor may reach is the shorter of the visible rows and the entries left
  // below the top: with 12 prizes and top at 8, rows 0-3.
  const bool changed = UpdateListCursor(2, &l.row, 0, std::min(l.count - l.top, kFacilityListRows) - 1, &scroll) != 0;
  f.panel[kLinePanel].state = f.panel[kListPanel].state = changed || scroll != 0 ? 4 : 3;
  ScrollFacilityList(0, scroll);
  const bool decide = IsDecidePressed() != 0;
  const bool byKey = IsAnyButtonPressed() != 0;
  if (IsCancelPressed()) {
    SetFacilityPanelStates(2, 1, 2, 0, 0, kMenuPage);
    if (byKey) MoveCursorToRegion(1, f.cursor[0]);
    PlaySe("149");
    return 4;
  }
  const int index = SelectedIndex(0);
  if (index < 0) return step;
  const int refusal = PrizeRefusal(index);
  if (refusal != 0) {
    // A prize that cannot be taken may still be selected; the reason is shown only when the player
    // decides on it.
    if (!decide) return step;
    f.message = static_cast<uint8_t>(refusal);
    f.repaint = 1;
    PlaySe("028");
    return step;
  }
  // Cleared as soon as the selected prize can be taken, so an old refusal goes away and the
  // confirmation starts with 0.
  f.message = 0;
  if (!decide) return step;
  SetFacilityPanelStates(0, 0, 6, 0, 0, kListConfirmPage);
  ByKey = byKey;
  if (byKey) MoveCursorToRegion(4, f.cursor[3]);
  PlaySe("148");
  return 4;
}

int UpdatePrizeConfirm(int step) {
  FacilityRecord& f = Facility;
  f.yesNoCursor = 3;
  const int index = SelectedIndex(0);
  if (f.message != 0) {
    const int item = ShopRowItem(index, 0);
    // The coins go only for a prize the bag took.
    if (item != 0 && PrizeRefusal(index) == 0 && AddItem(0, item, 1, 0) != 0) SubCoins(f.stock[index].value);
    SetFacilityPanelStates(0, 0, 3, 0, 0, kListPage);
    if (ByKey) MoveCursorToRegion(2, f.list[0].row);
    return 4;
  }
  if (UpdateConfirmAnswer() == -1) {
    SetFacilityPanelStates(0, 0, 3, 0, 0, kListPage);
    return 4;
  }
  return step;
}

int UpdateCoinExchange() {
  const int step = Facility.step;
  switch (Facility.page) {
    case kMenuPage: return UpdateCoinMenu(step);
    case kPadPage: return UpdateCoinPurchase(step);
    case kPadConfirmPage: return UpdateCoinPurchaseConfirm(step);
    case kListPage: return UpdatePrizeList(step);
    case kListConfirmPage: return UpdatePrizeConfirm(step);
    default: return step;
  }
}

void DrawCoinPad() {
  if (!IsPanelPainted(kPadPanel)) return;
  const FacilityRecord& f = Facility;
  const SheetPlace& labels = ShopSheetPlaces[kSheetPadLabels];
  DrawPanelSheet(kPadPanel, 0, 0, labels.x, labels.y, labels.w, labels.h, 128);
  DrawPanelBar(kPadPanel, 0, 22, 200, 2);
  DrawPanelBar(kPadPanel, 0, 46, 200, 2);
  DrawShopNumber(kPadPanel, 94, 2, static_cast<int>(std::min(f.amount, kMaxCoins)), 6, 3, 11);
  DrawFacilityText(kPadPanel, 168, 0, "개", 0, 11);
  const uint64_t gold = static_cast<uint64_t>(f.amount) * kGoldPerCoin;
  DrawShopNumber(kPadPanel, 70, 26, static_cast<int>(std::min<uint64_t>(gold, 99999999)), 8, 1, 11);
  DrawPadButtons(kPadPanel, 52, 128);
}

void DrawPrizeList() {
  DrawStockRows(kListPanel, [](int index, int item, int y) {
    // Dimming uses the same test as the decision in UpdatePrizeList, so a row looks unavailable
    // exactly when it would be refused.
    const bool dim = PrizeRefusal(index) != 0;
    char name[32];
    ItemName(item, name, sizeof name);
    DrawPanelItemMark(kListPanel, 0, y, static_cast<int>(GetItemType(item)), dim ? 64 : 128);
    DrawFacilityText(kListPanel, 20, y, name, 0, dim ? 1 : 0);
    DrawShopNumber(kListPanel, 200, y + 1, static_cast<int>(Facility.stock[index].value), 6, 0, dim ? 1 : 0);
    DrawFacilityText(kListPanel, 274, y, "개", 0, dim ? 1 : 0);
  });
}

void DrawCoinExchangeScreen() {
  if (!BeginFacilityPage(9, 1)) return;
  const FacilityRecord& f = Facility;
  if (IsPanelPainted(kCoinPanel)) {
    DrawShopNumber(kCoinPanel, 5, 2, static_cast<int>(std::min(GetCoins(), kMaxCoins)), 8, 0, 0);
    DrawFacilityText(kCoinPanel, 102, 0, "개", 0, 0);
  }
  const int m = f.message;
  FacilityFrame row = {};
  // Stays null on pages without a row frame; otherwise it points at the local row, which lives
  // until EndFacilityPage has used it.
  const FacilityFrame* selection = nullptr;
  switch (f.page) {
    case kMenuPage:
      DrawShopMessage(0, "어떻게　하겠습니까？");
      DrawMenuRowTexts(kMenuRows, 3);
      if (GetMenuRowFrame(kMenuPanel, f.cursor[0], {0, 0, 0, 0}, &row)) selection = &row;
      break;
    case kPadPage:
      DrawShopMessage(10, m == kNoGold          ? "돈이　부족한　것　같군요．"
                          : m == kPastCoinLimit ? "그렇게　가지고　있지　않습니다．"
                                                : "코인　１개에　<c3<d10>Ｇ>입니다．얼마나　필요합니까？");
      DrawCoinPad();
      // Digit 0, the ones, is rightmost at offset 163 and each higher digit lies 12 pixels further
      // left, which puts digit 5 at 103. The clamp keeps the frame on the six digits.
      DrawDigitFrame(f.panel[kPadPanel].x + 115 + (4 - std::clamp<int>(f.cursor[1], 0, kTopDigit)) * 12,
                     f.panel[kPadPanel].y + 10);
      // The digits stand over the frame: it runs round the digit under it, behind its neighbours.
      DrawShopNumberOverFrame(kPadPanel, 94, 2, static_cast<int>(std::min(f.amount, kMaxCoins)), 6, 3, 11);
      break;
    case kPadConfirmPage:
      DrawShopMessage(10, m == kDone ? "감사합니다☆" : "이거면　됐습니까？");
      DrawCoinPad();
      break;
    case kListPage:
      DrawShopMessage(9, m == kFewCoins ? "코인이　부족한　것　같군요．"
                         : m == kSoldOut ? "미안합니다．그　경품은　현재　품절입니다．"
                                         : "어느　것과　교환하겠습니까？");
      DrawPrizeList();
      if (GetListRowFrame(kListPanel, 0, {0, 4, -16, 0}, &row)) selection = &row;
      break;
    case kListConfirmPage:
      DrawShopMessage(9, m == kDone ? "감사합니다☆" : "이　경품으로　하겠습니까？");
      DrawPrizeList();
      break;
    default: break;
  }
  EndFacilityPage(selection);
}

}  // namespace kt
