// The equipment shop (facility type 1): variants 0-2 the town's weapon, armour and accessory
// shops, 3-5 the same in the party's house. It trades with the item shop's pages, compares the
// members' attack, defence and magic with the piece under the cursor and, after a single
// purchase, asks who wears it.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kEquipShopLines = 12;

// Item ids by chapter row (row 0 = chapter 1): weapons, armour, accessories.
extern const int16_t EquipStockTable[3][20][8];
// The house shops' rows of 12 (0 an empty place); a room level gives 3 weapon rows or 1 row.
extern const int16_t HouseEquipStock[3][9][12];
extern const char* const EquipShopLines[3][kEquipShopLines];

// The type's logic by page: 0 the menu, 1 and 5 the lists, 2 and 6 the quantity, 3 and 7 the
// confirmation, 4 who wears the piece just bought. Answers the next step.
int UpdateEquipShop();
int UpdateEquipBuyer(int step);
// The stock of the open variant from place *n on.
void BuildEquipStock(int* n, int chapters);
// The piece a single purchase bought, for the buyer page.
void EquipShopBought(int item);

// The equipment slot (0-2) of an item kind, -1 for a kind nobody wears.
int EquipSlotOfKind(int kind);
// A member's value of stat (0 attack, 1 defence, 2 magic), now or with the item in its slot.
int EquipStat(int character, int stat, int item);
// The colour of a value with the item against the value now: 9 higher, 0 equal, 2 lower.
int EquipCompareColour(int now, int with);

void DrawEquipShopScreen();
void DrawEquipComparison();

}  // namespace kt
