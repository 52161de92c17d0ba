// Items, bags and money: the item table of "DAT\item.dat", the two bags, gold and the bank
// balance, the forged items and the chests' item lottery.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kt {

// One row of "DAT\item.dat"; item id = row number, row 0 the empty item.
struct ItemRecord {
  char name[20];        // KS X 1001, zero-terminated
  uint32_t type;        // 6-18 weapons, 19 and 20 armour, 21 accessory, others not equipped
  uint32_t use;         // use effect of a usable item
  int32_t price;        // -1 marks a missing item
  uint8_t unread0[20];
  int16_t attack;
  int16_t defence;
  int16_t magic;
  int16_t attack2;
  int16_t defence2;
  int16_t magic2;
  uint16_t critical;  // critical bonus of a weapon
  uint16_t magicResistance;  // percent, of armour and accessories
  uint8_t unread1[6];
  uint8_t attribute;  // replaced by the forge attribute of a forged item in GetItemData
  uint8_t values[4];  // read by the party turn and the item menus
  uint8_t unread2;
  uint32_t equipMask;   // bit c: character c may equip it
  uint32_t menuFlag;    // 2 refuses the item-menu action
  uint32_t floorLevel;  // of the lottery; 0 = by rarity band only
  uint32_t rarity;      // 0-4
  char description[164];
};
static_assert(sizeof(ItemRecord) == 260);
static_assert(offsetof(ItemRecord, type) == 20);
static_assert(offsetof(ItemRecord, price) == 28);
static_assert(offsetof(ItemRecord, attack) == 52);
static_assert(offsetof(ItemRecord, magic2) == 62);
static_assert(offsetof(ItemRecord, critical) == 64);
static_assert(offsetof(ItemRecord, magicResistance) == 66);
static_assert(offsetof(ItemRecord, attribute) == 74);
static_assert(offsetof(ItemRecord, values) == 75);
static_assert(offsetof(ItemRecord, equipMask) == 80);
static_assert(offsetof(ItemRecord, menuFlag) == 84);
static_assert(offsetof(ItemRecord, floorLevel) == 88);
static_assert(offsetof(ItemRecord, rarity) == 92);
static_assert(offsetof(ItemRecord, description) == 96);

// Bytes that mean other things by item type, read by the item menus and the shops: a stat
// item's maxima (0x2E maximum HP, 0x32 maximum SP, 0x3A strength, 0x3C durability, 0x3E magic),
// a recovery item's HP and SP amounts (0x34, 0x36), a book's spell number (1-based, 0x4B) and
// technique number (0-based, 0x4C).
enum ItemStatLimit { kLimitMaxHp, kLimitMaxSp, kLimitStrength, kLimitDurability, kLimitMagic };
inline int ItemField16(const ItemRecord& r, size_t offset, bool isSigned) {
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof v);
  return isSigned ? static_cast<int16_t>(v) : v;
}
inline int ItemStatMaximum(const ItemRecord& r, int stat) {
  static constexpr size_t kOffsets[5] = {0x2E, 0x32, 0x3A, 0x3C, 0x3E};
  return stat >= 0 && stat < 5 ? ItemField16(r, kOffsets[stat], false) : 0;
}
inline int ItemHpAmount(const ItemRecord& r) { return ItemField16(r, 0x34, true); }
inline int ItemSpAmount(const ItemRecord& r) { return ItemField16(r, 0x36, true); }
inline int ItemSpellNumber(const ItemRecord& r) { return r.values[0]; }
inline int ItemTechNumber(const ItemRecord& r) { return r.values[1]; }
static_assert(offsetof(ItemRecord, values) == 0x4B);

constexpr int kItemTableSize = 512;
constexpr int kBagCount = 2;
constexpr int kBagStacks = 512;
constexpr int kStackMax = 99;
constexpr uint32_t kMoneyMax = 99999999;
constexpr int kForgedItemCount = 10;
constexpr int kLotterySize = 1024;
constexpr size_t kItemNameBufferSize = 32;  // a name with "＋" and two full-width digits

struct ItemStack {
  uint32_t reserved;
  int32_t id;
  int32_t count;  // 1-99 in a used stack
};
static_assert(sizeof(ItemStack) == 12);

// The used stacks are always the first ones, without gaps.
struct ItemBagRecord {
  ItemStack stacks[kBagStacks];
  uint32_t used;
};
static_assert(sizeof(ItemBagRecord) == 6148);

struct ForgedItem {
  int16_t id;
  int8_t level;  // +N
  int8_t attribute;
};
static_assert(sizeof(ForgedItem) == 4);

struct ItemLotteryRecord {
  uint16_t ids[kLotterySize];
  uint16_t count;
};

extern ItemRecord ItemTable[kItemTableSize];
extern uint32_t ItemCount;  // records read from the file
extern ItemBagRecord ItemBag[kBagCount];  // bag 0 is the party's and is saved
extern uint32_t Gold;
extern uint32_t BankBalance;
extern ForgedItem ForgedItemTable[kForgedItemCount];
extern ItemLotteryRecord ItemLottery;

// Table.
void ResetItems();
int LoadItemData();
// The bytes of "DAT\\item.dat" (size 0: the file is missing), as LoadItemData reads them.
int LoadItemDataFromMemory(const uint8_t* file, uint32_t size);
void GetItemData(int id, ItemRecord* out);
int GetBagItemData(int bag, int stack, ItemRecord* out);
const ItemRecord* GetItemRecord(int id);
uint32_t GetItemType(int id);
uint32_t GetItemUse(int id);
uint32_t GetItemMenuFlag(int id);
uint32_t GetBagItemType(int stack);

// Bags.
int AddItem(int bag, int id, int n, int strict);
int RemoveItem(int bag, int id, int n, int strict);
int CountItem(int bag, int id);
int GetBagStackCount(int bag, int stack);
int GetBagSize(int bag);
void SwapBagStacks(int a, int b);

// Money.
uint32_t GetMoney();
int SetMoney(int n);
int AddMoney(int n, int strict);
int SubMoney(int n, int strict);
uint32_t GetBankBalance();
uint32_t SetBankBalance(int n);
uint32_t AddBankBalance(int n);

// Forged items.
int FindForgedItem(int id);
int GetForgeLevel(int i);
int GetForgeAttribute(int i);
void AddForgeLevel(int i, int n);
void SetForgeAttribute(int i, int v);
void FormatForgedItemName(char* buffer, int i);  // buffer of kItemNameBufferSize bytes
const char* GetForgedItemName(int id);

// Lottery of a floor's chests.
void BuildItemLottery(int floor);
int LotteryItem();

}  // namespace kt
