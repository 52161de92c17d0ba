// The item shop (facility type 0) and the list, quantity and confirmation pages that the
// equipment shop and the bidding shop share with it. Variants: 0 the town shop, 1 the house's,
// 2 the dungeon merchant, 3 a shop with an assortment of its own.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kt {

constexpr int kStockChapters = 20;
constexpr int kShopLines = 11;

// Item ids by chapter row (row 0 = chapter 1) of assortments 0 (variant 0), 1 (variant 2) and
// 2 (variant 3).
extern const int16_t ItemStockTable[3][kStockChapters][8];
// The house shop's ids by the level of its room (row 0 = level 1).
extern const int16_t HouseItemStock[3][7];
// Set 0 for variants 0 and 1, set 1 for 2 and 3.
extern const char* const ShopkeeperLines[2][kShopLines];

// The type's logic by page: 0 the main menu, 1 and 4 the lists, 2 and 5 the quantity, 3 and 6
// the confirmation (1-3 buy from list 0, 4-6 sell from list 1). Answers the next step.
int UpdateItemShop();
// The shared pages; each answers the next step.
int UpdateShopList(int step, int list);
int UpdateShopQuantity(int step, int list, int max, int most);
int UpdateShopConfirm(int step, int list);

// The most of row index of the list that can be traded now; *reason receives 0, 1 (no gold or
// no price), 2 (no room in bag 0) or 3 (cannot be sold).
int GetTradeLimit(int index, int list, int* reason);
// Buys (list 0) or sells (list 1) count of row index; gold changes only for what bag 0 took or
// gave.
void ExecuteTrade(int index, int count, int list);
// 1 when bag 0 holds a stack.
int HasBagItems();
// The price of an item (-1 for an id item.dat lacks).
int ItemPrice(int item);
// The item of row index of list 0 (stock) or 1 (bag 0); 0 for none.
int ShopRowItem(int index, int list);
// Fills the stock of the item, equipment and bidding shops from their tables.
void BuildShopStock();
// Puts an item with its value at stock place *n and counts it; nothing for id 0 or a full stock.
void AddStock(int* n, int16_t id, uint32_t value);
// The row under list's cursor as an index into the list, or -1.
int SelectedIndex(int list);

// The item shop's screen and its painters.
void DrawItemShopScreen();
void DrawStockList();
void DrawBagList();
void DrawShopItemDescription(int list);
void DrawBuyKeypad(int active);
void DrawSellKeypad(int active);
void DrawOwnedCount(int list);
// The description of an item with runs of the 0x81 0x40 separator as one line break, read
// within its field; answers the length written.
size_t FormatItemDescription(int item, char* buffer, size_t size);

// Painters the other shops share: an item's name within its field; a number of digits in a
// colour; the list's scroll buttons at x 298; a list row (mark, name, price or the dash); the
// keypad of the buy or sell page; the main menu's rows.
void ItemName(int item, char* buffer, size_t size);
void DrawShopNumber(int panel, int x, int y, int value, int digits, int style, int colour);
// The same number drawn whether or not the panel is painted: a pad's amount over its digit frame.
void DrawShopNumberOverFrame(int panel, int x, int y, int value, int digits, int style, int colour);
struct FacilityList;
void DrawScrollButtons(int panel, const FacilityList& l);
void DrawShopRow(int panel, int y, int item, int price, bool dim, bool dash);
// The stock rows shown in list 0's window on a list panel, top down up to the first empty one,
// each by draw(index, item, y), then the scroll buttons; nothing while the panel is not painted.
void DrawStockRows(int panel, void (*draw)(int index, int item, int y));
void DrawTradePad(int active, bool selling);
// The seven keypad buttons of a pad panel, the top row at y top; the pressed one 2 pixels left
// and lower.
void DrawPadButtons(int panel, int top, int tone);
// Menu rows of panel 3, 24 pixels apart.
void DrawMenuRowTexts(const char* const* rows, int n);
void DrawMenuWords(const char* second);

// Pages the item and equipment shops share, each with its message text: the main menu; the
// keypad of the buy or sell page; the page after a trade; the list of what can be sold. Those
// with a row to point at answer whether *row holds it.
struct FacilityFrame;
bool DrawShopMainPage(const char* text, FacilityFrame* row);
void DrawShopPadPage(const char* text, bool selling);
void DrawShopDonePage(const char* text, bool selling);
bool DrawShopSellPage(const char* text, FacilityFrame* row);

// Weapon, armour and accessory of every roster character holding the item.
int CountEquippedItem(int item);

}  // namespace kt
