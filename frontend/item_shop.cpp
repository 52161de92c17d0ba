/*
 * Runs a shop visit and paints it, both from the one Facility record. The list page stores the
 * selected row's trade limit and sets the quantity to 1, the quantity page moves that number
 * between 1 and its upper bound, and the confirmation page holds its thanks for a few frames
 * before it makes the trade. The selected row is worked out again on each page from the list's
 * window and cursor, so these must not move before the trade is done. The painters pick their
 * texts by the same page and message numbers that the update functions set.
 */
#include "frontend/item_shop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/digit_font.h"
#include "engine/mouse.h"
#include "engine/utils.h"
#include "frontend/bidding_shop.h"
#include "frontend/equip_shop.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "frontend/facility_input.h"
#include "game/characters.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/message.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "maps/field_mode.h"

namespace kt {

// The rows add up: a shop in chapter 3 offers rows 0 to 2. Places a row leaves out are 0, which
// AddStock skips, so an empty row just means nothing new in that chapter.
const int16_t ItemStockTable[3][kStockChapters][8] = {
    {{1, 7, 19}, {8, 9, 10, 15}, {11, 12}, {13, 2}, {14, 5}, {}, {}, {3}, {4}, {}, {}, {16}},
    {{1, 7, 19}, {8, 9, 10, 15}, {11, 12}, {13, 2}, {14, 5}, {}, {}, {3}, {4}, {}, {}, {16}, {6},
     {}, {}, {}, {}, {}, {}, {17}},
    {{185, 249, 348, 385, 446}, {30, 31, 32, 33, 34}},
};

// Also cumulative: a room of level 2 offers rows 0 and 1, 7 + 6 = 13 items.
const int16_t HouseItemStock[3][7] = {{1, 7, 19, 8, 9, 10, 15}, {11, 12, 13, 14, 2, 5}, {3, 4, 6}};

// The index is fixed by the pages: 0 main menu, 1 buy list, 2 too little gold, 3 no room, 4 how
// many to buy, 5 thanks, 6 the yes or no question, 7 nothing to sell, 8 sell list, 9 how many to
// sell, 10 an item the shop will not take. Both sets must keep this order.
const char* const ShopkeeperLines[2][kShopLines] = {
    {"이런，손님인가？", "구경은　사절이야．", "돈없으면　돌아가．１Ｇ도　깍아줄　수　없으니까．",
     "안됐지만　다　팔렸어．", "얼마나　살라구？", "또　오슈！", "그거면　됐어？",
     "살만한　게　하나도　없는데．", "뭘　팔라구？", "얼마나　팔라구？", "그건　살　수　없겠어．"},
    {"무슨　일이십니까？", "뭐가　필요하십니까？", "···돈이　모자랍니다．", "더이상　갖는　건　무리입니다．",
     "얼마나　구입하시겠습니까？", "감사합니다．", "이제　되셨습니까？", "살만한　하나도　없으십니다．",
     "어떤　걸　파시겠습니까？", "얼마나　파시겠습니까？", "그건　살　수　없을　것　같은데···．"},
};

namespace {

constexpr int kItemShopKind = 2;  // the house room that holds the item shop

// Whether the yes was chosen with a key, for the pointer's return to the list row.
bool ConfirmedByKey = false;

bool IsEquipShop() { return Facility.type == 1; }
bool IsBiddingShop() { return Facility.type == 2; }

// Pages by type: the bidding shop has no selling.
bool IsSelling(int list) { return list == 1; }

// A level outside 1 to 3 counts as 0, which gives an empty stock and keeps the loop over
// HouseItemStock within its three rows.
int HouseLevel(int kind) {
  const int level = GetHouseRoomLevel(kind);
  return level >= 1 && level <= 3 ? level : 0;
}

void BackToMenu(bool byKey) {
  FacilityRecord& f = Facility;
  f.message = 0;
  // The fourth state depends on the page being left, so it is worked out here while f.page still
  // holds the old page; the last argument is the page to go to.
  SetFacilityPanelStates(2, 1, 2, IsEquipShop() && f.page == 1 ? 2 : 0, 2, 0);
  if (byKey) MoveCursorToRegion(1, f.cursor[0]);
  PlaySe("149");
}

// Moves the pointer only for key users; someone using the mouse keeps it where it is.
void PointerToListRow(bool byKey, int list) {
  if (byKey) MoveCursorToRegion(2, Facility.list[list].row);
}

// Answers null for a number outside the table, so a caller's text may be null.
const char* Line(int n) {
  const int set = Facility.variant >= 2 && Facility.variant <= 3 ? 1 : 0;
  return n >= 0 && n < kShopLines ? ShopkeeperLines[set][n] : nullptr;
}

}  // namespace

void AddStock(int* n, int16_t id, uint32_t value) {
  // A full stock drops further items without a message, and *n moves on only when something was
  // stored, so the entries stay without gaps.
  if (id == 0 || *n >= kStockEntries) return;
  Facility.stock[(*n)++] = {id, value};
}

int SelectedIndex(int list) {
  if (list < 0 || list > 1) return -1;
  const FacilityList& l = Facility.list[list];
  // Catches a cursor left beyond the end of a shortened list: with top 3 and row 2, a count of 6
  // gives index 5, a count of 5 gives -1. An empty list gives -1 too.
  if (l.row < 0 || l.top + l.row >= l.count) return -1;
  return l.top + l.row;
}

// The record is read without a null test, so GetItemRecord has to answer one for id 0 as well:
// GetTradeLimit and ExecuteTrade ask for the price before they test the item.
int ItemPrice(int item) { return GetItemRecord(item)->price; }

int HasBagItems() { return GetBagSize(0) > 0 ? 1 : 0; }

// Index -1 from SelectedIndex is accepted and gives 0, so callers can pass it straight on and test
// only the item.
int ShopRowItem(int index, int list) {
  if (list == 0) return index >= 0 && index < kStockEntries ? Facility.stock[index].item : 0;
  if (list != 1 || index < 0 || index >= GetBagSize(0)) return 0;
  ItemRecord r;
  const int id = GetBagItemData(0, index, &r);
  return GetBagStackCount(0, index) > 0 ? id : 0;
}

namespace {

// The most items at this price whose half price the gold can still take below its limit.
int SaleRoom(int price) {
  // Also keeps the division below from a price of 0.
  if (price <= 0) return 0;
  // Signed 64-bit arithmetic, so gold already above the limit gives a room of 0 and not a wrapped
  // value.
  const int64_t room = std::max<int64_t>(static_cast<int64_t>(kMoneyMax) - GetMoney(), 0);
  // The largest n whose price * n / 2, rounded down, still fits. With a price of 5 and room for 7
  // gold, 15 / 5 = 3, and three sell for 7; a fourth would make it 10.
  return static_cast<int>((2 * room + 1) / price);
}

}  // namespace

// Buying takes the smallest of what the gold pays for, what the stack can still hold up to 99, and
// 99. With 250 gold, a price of 30 and 95 held, the gold allows 8 and the stack 4, so the answer
// is 4. An item priced 0 is limited by room alone. The reason pointer may be null.
int GetTradeLimit(int index, int list, int* reason) {
  int why = 0;
  int answer = 0;
  const int item = ShopRowItem(index, list);
  if (list == 0) {
    if (item != 0) {
      const int price = ItemPrice(item);
      int n = 99;
      if (price < 0) {
        n = 0;
        why = 1;
      } else if (price > 0) {
        n = static_cast<int>(std::min<uint32_t>(GetMoney() / static_cast<uint32_t>(price), 99));
        if (n == 0) why = 1;
      }
      const int held = CountItem(0, item);
      int room = std::max(99 - held, 0);
      if (held == 0 && GetBagSize(0) >= kBagStacks) room = 0;  // neither a stack nor a free place
      // Tested after the gold, so with neither gold nor room the reason is the missing room.
      if (room == 0) why = 2;
      answer = std::min(n, room);
    }
  } else {
    const int price = ItemPrice(item);
    if (item == 0 || price <= 0) {
      why = 3;
    } else {
      answer = std::min(GetBagStackCount(0, index), SaleRoom(price));
      // Reached when the gold is so near its limit that not even one sale fits; the player then
      // gets the same answer as for an item that cannot be sold.
      if (answer == 0) why = 3;
    }
  }
  if (reason) *reason = why;
  return answer;
}

// Tests everything again and does not rely on the limit found on the list page. An invalid row or
// count, or a purchase beyond the party's gold, is logged and changes nothing.
void ExecuteTrade(int index, int count, int list) {
  const int item = ShopRowItem(index, list);
  const int price = ItemPrice(item);
  if (item == 0 || count < 1 || price < 0) {
    ErrorPrint("Shop: row %d of list %d cannot be traded\n", index, list);
    return;
  }
  if (!IsSelling(list)) {
    // Multiplied in 64 bits, so a large price times the count cannot overflow before it is
    // compared with the gold.
    const int64_t cost = static_cast<int64_t>(price) * count;
    if (cost > GetMoney()) {
      ErrorPrint("Shop: %lld gold for item %d is more than the party has\n", static_cast<long long>(cost), item);
      return;
    }
    const int before = CountItem(0, item);
    // The payment follows the change in the bag, not the count asked for: if 5 are asked for at 30
    // gold and the bag takes 3, the party pays 90. A refused AddItem costs nothing.
    const int added = AddItem(0, item, count, 0) ? CountItem(0, item) - before : 0;
    if (added > 0) SubMoney(price * added, 1);
    return;
  }
  if (price == 0) return;
  // Cut to the stack and to the gold limit again, because a sale beyond the limit would take items
  // without full payment.
  const int n = std::min({count, GetBagStackCount(0, index), SaleRoom(price)});
  const int removed = n > 0 ? RemoveItem(0, item, n, 1) : 0;
  // Paid only once the removal has succeeded. The total is halved, not the single price: three
  // items at 5 bring 15 / 2 = 7, not 3 * 2 = 6, the same rounding SaleRoom counts with.
  if (removed == 1 || removed == 2) AddMoney(static_cast<int>(static_cast<int64_t>(price) * n / 2), 0);
}

// Fills from place 0, with the running count n passed through whichever builder the type needs;
// the sort comes last, once the entries are in.
void BuildShopStock() {
  FacilityRecord& f = Facility;
  int n = 0;
  // Capped at the table's rows before the cast: a chapter value of 25 reads 20 rows.
  const int chapters = static_cast<int>(std::min<uint32_t>(ScenarioVars[0], kStockChapters));
  if (f.type == 0) {
    if (f.variant == 1) {
      const int level = HouseLevel(kItemShopKind);
      for (int r = 0; r < level; ++r)
        for (int16_t id : HouseItemStock[r]) AddStock(&n, id, 0);
    } else if (f.variant == 0 || f.variant == 2 || f.variant == 3) {
      // Variant 1, the house, has its own table, so variants 0, 2 and 3 map to assortments 0, 1
      // and 2.
      const int a = f.variant == 0 ? 0 : f.variant == 2 ? 1 : 2;
      for (int r = 0; r < chapters; ++r)
        for (int16_t id : ItemStockTable[a][r]) AddStock(&n, id, 0);
    } else {
      ErrorPrint("Item shop: variant %d has no stock\n", f.variant);
    }
  } else if (f.type == 1) {
    BuildEquipStock(&n, chapters);
  } else if (f.type == 2) {
    BuildBidStock(&n);
  }
  SortStockList();
}

// ------------------------------------------------------------------------------ the pages

int UpdateShopList(int step, int list) {
  FacilityRecord& f = Facility;
  if (list < 0 || list > 1) return step;
  FacilityList& l = f.list[list];
  ScrollFacilityList(list, 0);
  int scroll = 0;
  // The last row the cursor may reach is the smaller of the entries left below the window's top
  // and the window's height, less one; an empty list gives -1.
  const bool changed = UpdateListCursor(2, &l.row, 0, std::min(l.count - l.top, kFacilityListRows) - 1, &scroll) != 0;
  // State 4 marks a frame in which the row or the window moved, else 3. Panels 4, 5 and 7 hold the
  // description, the list and the owned count, which depend on the row.
  const uint8_t state = changed || scroll != 0 ? 4 : 3;
  f.panel[4].state = f.panel[5].state = f.panel[7].state = state;
  if (IsEquipShop() && !IsSelling(list)) f.panel[6].state = 4;
  ScrollFacilityList(list, scroll);
  const bool selling = IsSelling(list);
  // The test for message 0 requests the repaint once and not on every frame.
  if (selling && !HasBagItems() && f.message == 0) {
    f.message = 1;
    f.repaint = 1;
  }
  const bool decide = IsDecidePressed() != 0;
  const bool byKey = IsAnyButtonPressed() != 0;
  // With an empty bag there is nothing to choose, so the decide button leaves like cancel.
  if (IsCancelPressed() || (decide && selling && !HasBagItems())) {
    BackToMenu(byKey);
    return 4;
  }
  const int index = SelectedIndex(list);
  if (index < 0) return step;
  int reason = 0;
  // Kept in the record because the quantity page takes its upper bound from here.
  f.limit = static_cast<int16_t>(GetTradeLimit(index, list, &reason));
  if (f.limit == 0) {
    if (!decide) return step;
    // Turns the reason into the message number that picks the shopkeeper's line: no gold 2, no
    // room 3. The refusal is spoken only on a decide, and stays until the cursor reaches a row
    // that can be traded.
    if (!selling) f.message = reason == 1 ? 2 : reason == 2 ? 3 : f.message;
    if (selling && reason == 3) f.message = 4;
    f.repaint = 1;
    PlaySe("028");
    return step;
  }
  f.message = 0;
  if (!decide) return step;
  if (IsBiddingShop()) {
    BeginBid(index, byKey);
  } else if (IsEquipShop() && !selling) {
    SetFacilityPanelStates(0, 0, 6, 0, 0, f.page + 1);
  } else {
    SetFacilityPanelStates(0, 0, 6, 1, 0, f.page + 1);
  }
  // The quantity starts at 1, which is within bounds because a limit of 0 has returned above.
  f.cursor[2] = 1;
  PlaySe("148");
  return 4;
}

// Here max bounds the quantity, while most is what button 5 jumps to; the item shop passes the
// same limit for both.
int UpdateShopQuantity(int step, int list, int max, int most) {
  FacilityRecord& f = Facility;
  f.panel[6].state = 4;
  const bool byKey = IsAnyButtonPressed() != 0;
  if (IsCancelPressed()) {
    // The equipment shop's buy list shows its comparison in panel 6 again.
    const bool comparison = IsEquipShop() && !IsSelling(list);
    // The list lies one page back, but two in the bidding shop.
    SetFacilityPanelStates(0, 0, 3, comparison ? 0 : 2, 0, f.page - (IsBiddingShop() ? 2 : 1));
    PointerToListRow(byKey, list);
    PlaySe("149");
    return 4;
  }
  if (!ReadKeypad(3, &f.panel[6].pressed)) return step;
  const int q = f.cursor[2];
  int next = q;
  switch (f.panel[6].pressed) {
    case 1: next = q + 1; break;
    case 2: next = q - 1; break;
    case 3: next = q + 10; break;
    case 4: next = q - 10; break;
    case 5: next = most; break;
    case 6: next = 1; break;
    case 7:
      PlaySe("148");
      // Moves on by changing the page directly, and clears the message because the confirmation
      // page uses it as its counter.
      f.page = static_cast<int16_t>(f.page + 1);
      f.message = 0;
      f.repaint = 1;
      if (byKey) MoveCursorToRegion(4, f.cursor[3]);
      return 4;
    default: return step;
  }
  // The inner max keeps the upper bound at 1 or more, since std::clamp needs its bounds in order.
  // At 95 with a limit of 99, button 3 gives 105, cut to 99; at 5, button 4 gives -5, raised to 1.
  f.cursor[2] = static_cast<int16_t>(std::clamp(next, 1, std::max(max, 1)));
  return step;
}

// The message number is both state and timer: 0 asks the question, a yes sets it to 1, later calls
// count it up to 8, and the call that finds 8 makes the trade. While it counts, yes, no and cancel
// have no effect and the screen shows the thanks.
int UpdateShopConfirm(int step, int list) {
  FacilityRecord& f = Facility;
  f.yesNoCursor = 3;
  f.panel[4].state = UpdateGridCursor(4, &f.cursor[3], 2, 1) ? 4 : 3;
  const bool decide = IsDecidePressed() != 0;
  if (f.message == 0) {
    if (IsCancelPressed() || (decide && f.cursor[3] == 1)) {
      f.page = static_cast<int16_t>(f.page - 1);
      f.repaint = 1;
      if (IsBiddingShop()) PointerToListRow(IsAnyButtonPressed() != 0, list);
      PlaySe("149");
      return 4;
    }
    if (decide && f.cursor[3] == 0) {
      PlaySe("148");
      // Remembered now because the pointer is moved several frames later, when the key may have
      // been released.
      ConfirmedByKey = IsAnyButtonPressed() != 0;
      f.message = 1;
      f.repaint = 1;
    }
    return step;
  }
  if (f.message < 8) {
    ++f.message;
    return step;
  }
  f.message = 0;
  const int index = SelectedIndex(list);
  // Item and quantity are read before the trade, as a sale can change what the bag holds at this
  // index.
  const int bought = ShopRowItem(index, list);
  const int quantity = f.cursor[2];
  if (index >= 0) ExecuteTrade(index, quantity, list);
  // Buying and selling both change bag 0, so its list is fitted again after either.
  ClampFacilityList(1, 0);
  if (IsBiddingShop()) {
    // A lot won by bidding is gone, so it leaves the stock and list 0 is fitted to the shorter
    // length.
    RemoveStockEntry(index);
    ClampFacilityList(0, 0);
    SetFacilityPanelStates(0, 0, 3, 2, 0, f.page - 1);
    PointerToListRow(ConfirmedByKey, list);
  } else if (IsEquipShop() && !IsSelling(list) && quantity == 1) {
    // A single bought piece leads on to the equipment shop's next page; two or more return to the
    // list.
    EquipShopBought(bought);
    SetFacilityPanelStates(0, 0, 0, 0, 0, f.page + 1);
    if (ConfirmedByKey) MoveCursorToRegion(5, f.cursor[4]);
  } else {
    SetFacilityPanelStates(0, 0, 3, IsEquipShop() && !IsSelling(list) ? 0 : 2, 0, f.page - 2);
    PointerToListRow(ConfirmedByKey, list);
  }
  return 4;
}

int UpdateItemShop() {
  FacilityRecord& f = Facility;
  const int step = f.step;
  switch (f.page) {
    case 0: return UpdateFacilityMainMenu(step);
    case 1: return UpdateShopList(step, 0);
    case 2: return UpdateShopQuantity(step, 0, f.limit, f.limit);
    case 3: return UpdateShopConfirm(step, 0);
    case 4: return UpdateShopList(step, 1);
    case 5: return UpdateShopQuantity(step, 1, f.limit, f.limit);
    case 6: return UpdateShopConfirm(step, 1);
    default: return step;
  }
}

// ------------------------------------------------------------------------------ drawing

size_t FormatItemDescription(int item, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  const ItemRecord* r = GetItemRecord(item);
  const char* d = r->description;
  const size_t field = sizeof r->description;
  size_t out = 0;
  bool broke = false;
  for (size_t i = 0; i < field && d[i] != 0 && out + 1 < size;) {
    if (i + 1 < field && static_cast<uint8_t>(d[i]) == 0x81 && static_cast<uint8_t>(d[i + 1]) == 0x40) {
      if (!broke) buffer[out++] = '\n';
      broke = true;
      i += 2;
      continue;
    }
    broke = false;
    buffer[out++] = d[i++];
  }
  buffer[out] = 0;
  return out;
}

namespace {

constexpr int kListPanel = 5, kPadPanel = 6, kOwnedPanel = 7, kLinePanel = 4;

}  // namespace

void ItemName(int item, char* buffer, size_t size) {
  const ItemRecord* r = GetItemRecord(item);
  // A name may fill its field without a terminator, so its length is bounded first and passed as
  // the precision.
  const size_t n = strnlen(r->name, sizeof r->name);
  std::snprintf(buffer, size, "%.*s", static_cast<int>(n), r->name);
}

void DrawShopNumber(int panel, int x, int y, int value, int digits, int style, int colour) {
  const int advance = style == 2 ? 8 : 12;  // the small digits or the large ones
  // The number style and layout are settings shared by later numbers, so both are set again before
  // each draw.
  SetNumberStyle(advance, digits, 0, colour);
  SetNumberLayout(advance, digits, 0);
  DrawPanelNumber(panel, x, y, value, style);
}

void DrawShopNumberOverFrame(int panel, int x, int y, int value, int digits, int style, int colour) {
  if (panel < 0 || panel >= kFacilityPanels || !Facility.work.pixels || Facility.stepFrames == 0) return;
  const int advance = style == 2 ? 8 : 12;
  SetNumberStyle(advance, digits, 0, colour);
  SetNumberLayout(advance, digits, 0);
  const FacilityPanel& p = Facility.panel[panel];
  // Draws straight onto the work surface, so the panel's position and a margin of 10 are added
  // here: x 64 on a panel at 100 lands at 174.
  DrawNumber(&Facility.work, p.x + 10 + x, p.y + 10 + y, value, style);
}

void DrawScrollButtons(int panel, const FacilityList& l) {
  for (int k = 0; k < 4; ++k) {
    // Four strips of 55 pixels from top to bottom: the upper two belong to scrolling up, the lower
    // two to scrolling down.
    const bool lit = k < 2 ? l.canScrollUp != 0 : l.canScrollDown != 0;
    DrawPanelSheet(panel, 298, 55 * k, ShopSheetPlaces[kSheetScroll].x + 16 * k, ShopSheetPlaces[kSheetScroll].y, 16,
                   55, lit ? 128 : 80);
  }
}

// A dimmed row darkens mark, name and price; the dash keeps its full tone.
void DrawShopRow(int panel, int y, int item, int price, bool dim, bool dash) {
  char name[32];
  ItemName(item, name, sizeof name);
  DrawPanelItemMark(panel, 0, y, static_cast<int>(GetItemType(item)), dim ? 64 : 128);
  DrawFacilityText(panel, 20, y, name, 0, dim ? 1 : 0);
  if (dash) {
    const SheetPlace& d = ShopSheetPlaces[kSheetDash];
    DrawPanelSheet(panel, 200, y + 1, d.x, d.y, d.w, d.h, 128);
  } else {
    DrawShopNumber(panel, 200, y + 1, price, 6, 1, dim ? 1 : 0);
  }
}

void DrawStockRows(int panel, void (*draw)(int index, int item, int y)) {
  if (!IsPanelPainted(panel)) return;
  const FacilityList& l = Facility.list[0];
  for (int i = 0; i < kFacilityListRows; ++i) {
    const int index = l.top + i;
    const int item = ShopRowItem(index, 0);
    // The stock has no gaps, so the first empty row ends the list; the bag's painter skips an
    // empty row and goes on.
    if (item == 0) break;
    draw(index, item, 4 + 24 * i);
  }
  DrawScrollButtons(panel, l);
}

void DrawStockList() {
  DrawStockRows(kListPanel, [](int index, int item, int y) {
    int reason = 0;
    DrawShopRow(kListPanel, y, item, ItemPrice(item), GetTradeLimit(index, 0, &reason) == 0, false);
  });
}

void DrawBagList() {
  if (!IsPanelPainted(kListPanel)) return;
  const FacilityList& l = Facility.list[1];
  for (int i = 0; i < kFacilityListRows; ++i) {
    const int item = ShopRowItem(l.top + i, 1);
    if (item == 0) continue;
    const int price = ItemPrice(item);
    // Shows half the price of one, rounded down: 2 for a price of 5, though two of them together
    // sell for 5.
    DrawShopRow(kListPanel, 4 + 24 * i, item, price / 2, price <= 0, price <= 0);
  }
  DrawScrollButtons(kListPanel, l);
}

void DrawShopItemDescription(int list) {
  const int item = ShopRowItem(SelectedIndex(list), list);
  if (item == 0) return;
  char text[200];
  FormatItemDescription(item, text, sizeof text);
  // Starts below the message's rows of 24 pixels in the same panel; the list pages here draw their
  // message first.
  DrawFacilityText(kLinePanel, 0, 24 * ShopMessageRows, text, 18, 9);
}

void DrawTradePad(int active, bool selling) {
  if (!IsPanelPainted(kPadPanel)) return;
  const FacilityRecord& f = Facility;
  const int list = selling ? 1 : 0;
  const int item = ShopRowItem(SelectedIndex(list), list);
  const int tone = active || selling ? 128 : 96;  // the sale keypad is never dimmed
  const SheetPlace& labels = ShopSheetPlaces[kSheetPadLabels];
  DrawPanelSheet(kPadPanel, 0, 48, labels.x, labels.y, labels.w, labels.h, tone);
  DrawPanelBar(kPadPanel, 0, 46, 200, 3);
  DrawPanelBar(kPadPanel, 0, 92, 200, 3);
  if (item != 0) {
    char name[32];
    ItemName(item, name, sizeof name);
    DrawPanelItemMark(kPadPanel, 10, 26, static_cast<int>(GetItemType(item)), tone);
    DrawFacilityText(kPadPanel, 30, 26, name, 0, 13);
  }
  const int q = f.cursor[2];
  DrawShopNumber(kPadPanel, 142, 51, q, 2, 0, 11);
  DrawFacilityText(kPadPanel, 142 + 2 * 12, 51, "개", 0, 11);  // after the two digits
  // An unknown item's price of -1 counts as 0, so the total is never negative.
  const int price = std::max(ItemPrice(item), 0);
  // Rounded as in ExecuteTrade, so the total shown is what a sale pays; the next line cuts it to
  // the eight digits there is room for.
  const int64_t total = selling ? static_cast<int64_t>(q) * price / 2 : static_cast<int64_t>(q) * price;
  DrawShopNumber(kPadPanel, 70, 74, static_cast<int>(std::min<int64_t>(total, 99999999)), 8, 1, 11);
  DrawPadButtons(kPadPanel, 100, tone);
}

void DrawPadButtons(int panel, int top, int tone) {
  if (panel < 0 || panel >= kFacilityPanels) return;
  const FacilityPanel& p = Facility.panel[panel];
  // x, y below the top row, w, h of actions 1-7.
  static const int kButtons[7][4] = {{0, 16, 40, 34},  {82, 16, 40, 34}, {41, 0, 40, 34}, {41, 36, 40, 34},
                                     {123, 0, 40, 34}, {123, 36, 40, 34}, {164, 0, 40, 70}};
  // Action numbers are those UpdateShopQuantity switches on, so order and meaning must change
  // together in both places.
  for (int a = 1; a <= 7; ++a) {
    const int* b = kButtons[a - 1];
    const SheetPlace& s = ShopSheetPlaces[kSheetKey1 + a - 1];
    const int d = p.pressed == a ? 2 : 0;
    DrawPanelSheet(panel, b[0] - d, top + b[1] + d, s.x, s.y, b[2], b[3], tone);
  }
}

void DrawBuyKeypad(int active) { DrawTradePad(active, false); }
void DrawSellKeypad(int active) { DrawTradePad(active, true); }

// The left number counts bag 0, the right one what the roster wears; with no row selected both
// show a dash.
void DrawOwnedCount(int list) {
  if (!IsPanelPainted(kOwnedPanel)) return;
  const SheetPlace& plate = ShopSheetPlaces[kSheetOwnedPlate];
  DrawPanelSheet(kOwnedPanel, 0, 0, plate.x, plate.y, plate.w, plate.h, 128);
  DrawPanelBar(kOwnedPanel, 60, 18, 30, 2);
  DrawPanelBar(kOwnedPanel, 160, 18, 30, 2);
  const int item = ShopRowItem(SelectedIndex(list), list);
  if (item == 0) {
    const SheetPlace& d = ShopSheetPlaces[kSheetDash];
    DrawPanelSheet(kOwnedPanel, 64, 2, d.x, d.y, d.w, d.h, 128);
    DrawPanelSheet(kOwnedPanel, 164, 2, d.x, d.y, d.w, d.h, 128);
    return;
  }
  DrawShopNumber(kOwnedPanel, 64, 2, CountItem(0, item), 2, 0, 0);
  DrawShopNumber(kOwnedPanel, 164, 2, CountEquippedItem(item), 2, 0, 0);
}

void DrawMenuRowTexts(const char* const* rows, int n) {
  for (int i = 0; i < n; ++i) DrawFacilityText(3, 0, 24 * i, rows[i], 0, 0);
}

void DrawMenuWords(const char* second) {
  const char* const rows[3] = {"산다", second, "나간다"};
  DrawMenuRowTexts(rows, 3);
}

bool DrawShopMainPage(const char* text, FacilityFrame* row) {
  DrawShopMessage(0, text);
  DrawMenuWords("판다");
  return GetMenuRowFrame(3, Facility.cursor[0], {0, 0, 0, 0}, row);
}

void DrawShopPadPage(const char* text, bool selling) {
  DrawShopMessage(5, text);
  if (!selling) DrawStockList(); else DrawBagList();
  DrawTradePad(1, selling);
  DrawOwnedCount(selling ? 1 : 0);
}

void DrawShopDonePage(const char* text, bool selling) {
  DrawShopMessage(5, text);
  DrawTradePad(0, selling);
  DrawOwnedCount(selling ? 1 : 0);
}

bool DrawShopSellPage(const char* text, FacilityFrame* row) {
  DrawShopMessage(4, text);
  DrawBagList();
  DrawShopItemDescription(1);
  DrawOwnedCount(1);
  // Message 1 means an empty bag, where there is no row to point at.
  return Facility.message != 1 && GetListRowFrame(kListPanel, 1, {0, 4, -16, 0}, row);
}

void DrawItemShopScreen() {
  if (!BeginFacilityPage(2, 1)) return;
  const FacilityRecord& f = Facility;
  // Declared outside the switch because selection points to it until EndFacilityPage has used it.
  FacilityFrame row = {};
  const FacilityFrame* selection = nullptr;
  const bool thanks = f.message != 0;
  switch (f.page) {
    case 0:
      if (DrawShopMainPage(Line(0), &row)) selection = &row;
      break;
    case 1:
      DrawShopMessage(3, Line(f.message == 2 ? 2 : f.message == 3 ? 3 : 1));
      DrawStockList();
      DrawShopItemDescription(0);
      DrawOwnedCount(0);
      if (GetListRowFrame(kListPanel, 0, {0, 4, -16, 0}, &row)) selection = &row;
      break;
    case 2:
    case 5: DrawShopPadPage(Line(f.page == 2 ? 4 : 9), f.page == 5); break;
    case 3:
    case 6: DrawShopDonePage(Line(thanks ? 5 : 6), f.page == 6); break;
    case 4:
      if (DrawShopSellPage(Line(f.message == 1 ? 7 : f.message == 4 ? 10 : 8), &row)) selection = &row;
      break;
    default: break;
  }
  EndFacilityPage(selection);
}

// Counts slots, not characters: one who wears the item in two slots adds 2. Unused roster places
// and characters without a record are passed over.
int CountEquippedItem(int item) {
  if (item < 1) return 0;  // -1 marks an empty slot
  int n = 0;
  for (const RosterSlot& slot : Roster) {
    if (!slot.used) continue;
    const CharacterRecord* r = FindCharacter(static_cast<int>(slot.character));
    if (!r) continue;
    for (int k = kWeaponSlot; k <= kAccessorySlot; ++k)
      if (r->equipment[k] == item) ++n;
  }
  return n;
}

}  // namespace kt
