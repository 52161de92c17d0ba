/*
 * Keeps the item table read from the data file, the two bags, gold and bank balance, the ten
 * forged items and a weighted list for drawing chest items. LoadItemDataFromMemory fills ItemTable
 * and ItemCount, and the lookups answer an empty record priced -1 for ids beyond that count. The
 * bag functions share one rule: used stacks lie at the front without gaps, so adding appends and
 * emptying a stack closes the hole. Money is worked out in 64 bits and then held to 0 to
 * kMoneyMax. BuildItemLottery reads the table, so it has to run after a load and before
 * LotteryItem can draw.
 */
#include "game/items.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/utils.h"
#include "platform/system.h"

namespace kt {

ItemRecord ItemTable[kItemTableSize] = {};
uint32_t ItemCount = 0;
ItemBagRecord ItemBag[kBagCount] = {};
uint32_t Gold = 0;
uint32_t BankBalance = 0;
ForgedItem ForgedItemTable[kForgedItemCount] = {{199, 0, 0}, {239, 0, 0}, {279, 0, 0}, {319, 0, 0},
                                                {359, 0, 0}, {399, 0, 0}, {427, 0, 0}, {428, 0, 0},
                                                {429, 0, 0}, {449, 0, 0}};
ItemLotteryRecord ItemLottery = {};

namespace {

// The 4-byte record count plus a full table: 4 + 512 * 260 = 133124 bytes.
constexpr uint32_t kItemFileCapacity = 4 + kItemTableSize * sizeof(ItemRecord);

// What every accessor answers for an id outside the table.
const ItemRecord kEmptyItem = [] {
  ItemRecord r{};
  r.price = -1;
  return r;
}();

// Row 0 is excluded here, whereas GetItemRecord accepts id 0 once a table is loaded.
bool IsTableId(int id) { return id >= 1 && static_cast<uint32_t>(id) < ItemCount; }

ItemBagRecord* Bag(int bag) {
  if (bag < 0 || bag >= kBagCount) {
    ErrorPrint("no item bag %d\n", bag);
    return nullptr;
  }
  return &ItemBag[bag];
}

// The used stacks of a bag, never more than it holds.
int Used(const ItemBagRecord& b) { return static_cast<int>(std::min<uint32_t>(b.used, kBagStacks)); }

// The first used stack with a count and this id, or -1.
int FindStack(const ItemBagRecord& b, int id) {
  // A stack whose count is 0 does not match, even if it still carries the id.
  for (int i = 0; i < Used(b); ++i)
    if (b.stacks[i].count != 0 && b.stacks[i].id == id) return i;
  return -1;
}

bool IsForgeIndex(int i) { return i >= 0 && i < kForgedItemCount; }

uint32_t ClampMoney(int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, kMoneyMax)); }

// Gold := v when it lies within the limits (answer 1); else 0 and, unless strict, the limit.
int ChangeGold(int64_t v, int strict) {
  // The answer 0 does not mean that Gold is unchanged. With 50 gold, taking 80 gives v = -30:
  // strict leaves 50, otherwise Gold becomes 0, and both answer 0.
  if (v >= 0 && v <= kMoneyMax) {
    Gold = static_cast<uint32_t>(v);
    return 1;
  }
  if (!strict) Gold = ClampMoney(v);
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- table

void ResetItems() {
  // The bank balance, the forge levels and attributes and the built lottery keep their values.
  Gold = 0;
  for (ItemBagRecord& b : ItemBag) b = ItemBagRecord{};
  LoadItemData();
}

int LoadItemData() {
  std::vector<uint8_t> file(kItemFileCapacity);
  const uint32_t got = ReadWholeFile("DAT\\item.dat", file.data(), 0, kItemFileCapacity);
  return LoadItemDataFromMemory(file.data(), got);
}

int LoadItemDataFromMemory(const uint8_t* file, uint32_t size) {
  // Cleared before any check, so a failed load leaves an empty table with ItemCount 0 instead of
  // the previous rows.
  std::memset(ItemTable, 0, sizeof ItemTable);
  ItemCount = 0;
  if (size == 0) {
    ErrorPrint("DAT\\item.dat is missing\n");
    return 0;
  }
  if (size < 4) {
    ErrorPrint("DAT\\item.dat holds no record count\n");
    return 0;
  }
  // The count is little-endian. The top byte is widened to unsigned first because shifting it by
  // 24 as an int could reach the sign bit.
  const uint32_t n = file[0] | file[1] << 8 | file[2] << 16 | static_cast<uint32_t>(file[3]) << 24;
  if (n > kItemTableSize) {
    ErrorPrint("DAT\\item.dat: %u records, the table holds %d\n", n, kItemTableSize);
    return 0;
  }
  // Three records, for example, need 4 + 3 * 260 = 784 bytes; bytes beyond the last record are
  // ignored.
  if (size < 4 + n * sizeof(ItemRecord)) {
    ErrorPrint("DAT\\item.dat: %u bytes, too short for %u records\n", size, n);
    return 0;
  }
  std::memcpy(ItemTable, file + 4, n * sizeof(ItemRecord));
  for (uint32_t i = 0; i < n; ++i) {
    // The last byte is forced to zero so that both texts end inside their fields whatever the file
    // holds; a name keeps at most 19 bytes.
    ItemTable[i].name[sizeof ItemTable[i].name - 1] = 0;
    ItemTable[i].description[sizeof ItemTable[i].description - 1] = 0;
  }
  ItemCount = n;
  return 1;
}

// Answers a copy, which is why the forge attribute can be put in without touching ItemTable.
// Pointers from GetItemRecord show the table's own attribute instead.
void GetItemData(int id, ItemRecord* out) {
  if (!out) return;
  if (!IsTableId(id)) {
    *out = kEmptyItem;
    return;
  }
  *out = ItemTable[id];
  if (out->price == -1) return;
  const int f = FindForgedItem(id);
  if (f >= 0) out->attribute = static_cast<uint8_t>(ForgedItemTable[f].attribute);
}

// A bad bag or stack leaves out untouched. A stack whose id is not in the table fills out with the
// empty record and still answers 0.
int GetBagItemData(int bag, int stack, ItemRecord* out) {
  if (stack < 0 || stack >= kBagStacks || !out) return 0;
  const ItemBagRecord* b = Bag(bag);
  if (!b) return 0;
  const int id = b->stacks[stack].id;
  GetItemData(id, out);
  return IsTableId(id) ? id : 0;
}

// The answer is not null, but it points into the table itself, so the next load changes what it
// shows.
const ItemRecord* GetItemRecord(int id) {
  if (id < 0 || static_cast<uint32_t>(id) >= ItemCount) return &kEmptyItem;
  return &ItemTable[id];
}

uint32_t GetItemType(int id) { return GetItemRecord(id)->type; }
uint32_t GetItemUse(int id) { return GetItemRecord(id)->use; }
uint32_t GetItemMenuFlag(int id) { return GetItemRecord(id)->menuFlag; }

uint32_t GetBagItemType(int stack) {
  if (stack < 0 || stack >= kBagStacks) return kEmptyItem.type;
  return GetItemType(ItemBag[0].stacks[stack].id);
}

// ---------------------------------------------------------------- bags

int AddItem(int bag, int id, int n, int strict) {
  // Answers 0 when nothing can be added, 1 when all n went in, 2 when the stack was cut to 99 and
  // the rest lost, and 3 when strict forbids that cut and the bag stays as it was.
  ItemBagRecord* b = Bag(bag);
  if (!b) return 0;
  if (id < 1 || id >= kItemTableSize || n < 1) {
    ErrorPrint("item %d x %d cannot go into a bag\n", id, n);
    return 0;
  }
  // A new stack is opened just when the id has none, which keeps each id to one stack; CountItem
  // depends on this, as it reads the first match alone.
  const int i = FindStack(*b, id);
  if (i < 0) {
    const int used = Used(*b);
    if (used >= kBagStacks) return 0;
    if (n > kStackMax && strict) return 3;
    ItemStack& s = b->stacks[used];
    s.id = id;
    s.count = std::min(n, kStackMax);
    b->used = static_cast<uint32_t>(used + 1);
    return n > kStackMax ? 2 : 1;
  }
  ItemStack& s = b->stacks[i];
  // Summed in 64 bits because n has no upper limit. With 95 in the stack, adding 7 gives 102:
  // strict answers 3 and leaves 95, otherwise the stack becomes 99 and the answer is 2.
  const int64_t sum = static_cast<int64_t>(s.count) + n;
  if (sum <= kStackMax) {
    s.count = static_cast<int32_t>(sum);
    return 1;
  }
  if (strict) return 3;
  s.count = kStackMax;
  return 2;
}

int RemoveItem(int bag, int id, int n, int strict) {
  ItemBagRecord* b = Bag(bag);
  if (!b) return 0;
  // Answers 0 when nothing matches, 1 when some remain, 2 when the stack is gone, and 3 when
  // strict and the stack holds fewer than n.
  if (n < 0) {
    ErrorPrint("item %d: %d cannot be removed\n", id, n);
    return 0;
  }
  const int i = FindStack(*b, id);
  if (i < 0) return 0;
  ItemStack& s = b->stacks[i];
  if (s.count > n) {
    s.count -= n;
    return 1;
  }
  if (s.count < n && strict) return 3;
  // The stack is emptied: the later ones move up a place.
  const int used = Used(*b);
  // Keeps the order of the remaining stacks. Id and count move, while reserved stays with its
  // place. FindStack found a used stack, so used is at least 1 below.
  for (int j = i; j + 1 < used; ++j) {
    b->stacks[j].id = b->stacks[j + 1].id;
    b->stacks[j].count = b->stacks[j + 1].count;
  }
  b->stacks[used - 1].id = 0;
  b->stacks[used - 1].count = 0;
  b->used = static_cast<uint32_t>(used - 1);
  return 2;
}

int CountItem(int bag, int id) {
  const ItemBagRecord* b = Bag(bag);
  if (!b) return 0;
  for (int i = 0; i < Used(*b); ++i)
    if (b->stacks[i].id == id) return b->stacks[i].count;
  return 0;
}

int GetBagStackCount(int bag, int stack) {
  const ItemBagRecord* b = Bag(bag);
  if (!b || stack < 0 || stack >= Used(*b)) return 0;
  return b->stacks[stack].count;
}

int GetBagSize(int bag) {
  const ItemBagRecord* b = Bag(bag);
  return b ? Used(*b) : 0;
}

// Works on bag 0 alone and exchanges whole stacks, reserved included, unlike the shift in
// RemoveItem.
void SwapBagStacks(int a, int b) {
  ItemBagRecord& bag = ItemBag[0];
  const int used = Used(bag);
  if (a < 0 || b < 0 || a >= used || b >= used) {
    ErrorPrint("bag stacks %d and %d cannot be swapped\n", a, b);
    return;
  }
  if (bag.stacks[a].count == 0 || bag.stacks[b].count == 0) return;
  std::swap(bag.stacks[a], bag.stacks[b]);
}

// ---------------------------------------------------------------- money

uint32_t GetMoney() { return Gold; }

int SetMoney(int n) {
  // Zero is refused as well. Testing n < 1 first keeps a negative n from becoming a huge unsigned
  // value.
  if (n < 1 || static_cast<uint32_t>(n) > kMoneyMax) return 0;
  Gold = static_cast<uint32_t>(n);
  return 1;
}

// A negative n takes gold away under the same limits, since ChangeGold sees just the resulting
// sum.
int AddMoney(int n, int strict) { return ChangeGold(static_cast<int64_t>(Gold) + n, strict); }

int SubMoney(int n, int strict) { return ChangeGold(static_cast<int64_t>(Gold) - n, strict); }

uint32_t GetBankBalance() { return BankBalance; }

uint32_t SetBankBalance(int n) {
  BankBalance = ClampMoney(n);
  return BankBalance;
}

// Answers the balance after clamping, so a caller can see a cut: 99999990 + 20 is stored as
// 99999999.
uint32_t AddBankBalance(int n) {
  BankBalance = ClampMoney(static_cast<int64_t>(BankBalance) + n);
  return BankBalance;
}

// ---------------------------------------------------------------- forged items

int FindForgedItem(int id) {
  // Answers an index into ForgedItemTable, which is what the forge functions below take, not the
  // item id.
  for (int i = 0; i < kForgedItemCount; ++i)
    if (ForgedItemTable[i].id == id) return i;
  return -1;
}

int GetForgeLevel(int i) { return IsForgeIndex(i) ? ForgedItemTable[i].level : 0; }

int GetForgeAttribute(int i) { return IsForgeIndex(i) ? ForgedItemTable[i].attribute : 0; }

void AddForgeLevel(int i, int n) {
  if (!IsForgeIndex(i)) {
    ErrorPrint("no forged item %d\n", i);
    return;
  }
  ForgedItemTable[i].level = static_cast<int8_t>(ForgedItemTable[i].level + n);
}

void SetForgeAttribute(int i, int v) {
  if (!IsForgeIndex(i)) {
    ErrorPrint("no forged item %d\n", i);
    return;
  }
  ForgedItemTable[i].attribute = static_cast<int8_t>(v);
}

void FormatForgedItemName(char* buffer, int i) {
  // A null buffer or a bad index writes nothing, so the buffer keeps its former text.
  if (!buffer || !IsForgeIndex(i)) return;
  const char* name = GetItemRecord(ForgedItemTable[i].id)->name;
  const int length = static_cast<int>(strnlen(name, sizeof ItemRecord::name));
  const int level = ForgedItemTable[i].level;
  // Full-width digits are KS X 1001 0xA3B0 + digit, high byte first.
  const char wide = static_cast<char>(0xA3);
  // Level 0 and below show the plain name. Level 7 appends 0xA3 0xB7; level 12 appends 0xA3 0xB1
  // and 0xA3 0xB2.
  if (level < 1) {
    std::snprintf(buffer, kItemNameBufferSize, "%.*s", length, name);
  } else if (level < 10) {
    std::snprintf(buffer, kItemNameBufferSize, "%.*s＋%c%c", length, name, wide, 0xB0 + level);
  } else {
    std::snprintf(buffer, kItemNameBufferSize, "%.*s＋%c%c%c%c", length, name, wide, 0xB0 + level / 10, wide,
                  0xB0 + level % 10);
  }
}

const char* GetForgedItemName(int id) {
  // One buffer serves every call, so a name must be used or copied before the next call overwrites
  // it.
  static char name[kItemNameBufferSize];
  const int f = FindForgedItem(id);
  if (f >= 0) {
    FormatForgedItemName(name, f);
  } else {
    const char* plain = GetItemRecord(id)->name;
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(strnlen(plain, sizeof ItemRecord::name)), plain);
  }
  return name;
}

// ---------------------------------------------------------------- lottery

void BuildItemLottery(int floor) {
  // Weights by rarity 0-4 of the items without a floor level, per band of floors.
  static const int kBands[3][5] = {{0, 0, 1, 4, 24}, {0, 1, 2, 12, 12}, {0, 2, 8, 12, 4}};
  static const int kNear[5] = {1, 2, 3, 2, 1};  // by floor - level
  // Each id is entered as many times as its weight, so an even draw over the list gives weighted
  // odds. Table rows past the loaded ones are zero, and rarity 0 without a floor level weighs 0 in
  // every band.
  ItemLottery.count = 0;
  for (int id = 0; id < kItemTableSize; ++id) {
    const ItemRecord& r = ItemTable[id];
    int w = 0;
    if (r.floorLevel != 0) {
      const int64_t d = static_cast<int64_t>(floor) - r.floorLevel;
      // An item appears from its own floor level to four floors deeper, most often two floors in.
      // Level 10 on floor 12 gives d = 2 and p = 3, so rarity 4 gets 12 entries; on floor 15 it
      // gets none.
      const int p = d >= 0 && d <= 4 ? kNear[d] : 0;
      switch (r.rarity) {
        case 0: w = 0; break;
        case 1: w = 1; break;
        case 2: w = p; break;
        case 3: w = 2 * p; break;
        case 4: w = 4 * p; break;
        default: w = p; break;
      }
      // Needed for rarity 1, whose weight of 1 does not depend on p and would otherwise apply on
      // every floor.
      if (p == 0) w = 0;
    } else if (r.rarity <= 4) {
      // Floors up to 9 use the first row, 10 to 19 the second, and 20 onward the third; rarity 3
      // on floor 10 weighs 12.
      w = kBands[floor < 10 ? 0 : floor < 20 ? 1 : 2][r.rarity];
    }
    for (int k = 0; k < w; ++k) {
      // The list fills in id order, so once it is full the remaining ids have no chance.
      if (ItemLottery.count >= kLotterySize) return;
      ItemLottery.ids[ItemLottery.count++] = static_cast<uint16_t>(id);
    }
  }
}

int LotteryItem() {
  // Answers -1 for an empty list, which also keeps a modulus of 0 from reaching RandomMod.
  if (ItemLottery.count == 0) return -1;
  return ItemLottery.ids[platform::RandomMod(ItemLottery.count)];
}

}  // namespace kt
