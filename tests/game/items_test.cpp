/*
 * Checks the item table, the two bags, gold and bank, the forge slots and the item lottery against
 * small tables written to a temporary folder. Most cases write DAT/item.dat, load it into the
 * global table and then query it by id or by bag stack. Bags refer to items by id only, so a bag
 * can hold ids that the loaded table lacks, and several cases depend on that. The fixture clears
 * money and bags and restores the forge table, but the item table stays loaded between cases, so a
 * case that reads it loads its own first.
 */
#include "game/items.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/support/item_writer.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

using test::ItemRow;
using test::ItemTableFile;

// Rows 0-199: row 0 empty, unused rows priced -1; a few real items and the forgeable 199.
std::vector<ItemRow> SampleRows() {
  std::vector<ItemRow> rows(200);
  // Price -1 marks a row as absent even though its id is below the count. Row 0 is skipped and
  // keeps the row type's default price.
  for (size_t i = 1; i < rows.size(); ++i) rows[i].price = -1;
  ItemRow& sword = rows[1];
  sword.name = "목검";
  sword.type = 6;
  sword.price = 50;
  sword.attack = 8;
  sword.attack2 = 2;
  sword.critical = 7;
  sword.attribute = 3;
  sword.values[0] = 11;
  sword.values[3] = 44;
  sword.equipMask = 0x05;
  sword.menuFlag = 2;
  sword.floorLevel = 4;
  sword.rarity = 2;
  sword.description = "나무로 만든 검.";
  ItemRow& herb = rows[5];
  herb.name = "약초";
  herb.type = 1;
  herb.use = 9;
  herb.price = 10;
  // The last row of the table, and the id that forge slot 0 refers to.
  ItemRow& blade = rows[199];
  blade.name = "명검";
  blade.type = 7;
  blade.price = 5000;
  blade.attack = 40;
  blade.attribute = 1;
  return rows;
}

class ItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The forge table starts with ids the lookups need, so it is saved and put back rather than
    // cleared like the bags.
    std::memcpy(savedForge, ForgedItemTable, sizeof savedForge);
    Gold = 0;
    BankBalance = 0;
    for (ItemBagRecord& b : ItemBag) b = ItemBagRecord{};
  }
  void TearDown() override { std::memcpy(ForgedItemTable, savedForge, sizeof savedForge); }

  void WriteTable(const test::Bytes& bytes) { folder.Write("DAT/item.dat", bytes); }
  void LoadSample() {
    WriteTable(ItemTableFile(SampleRows()));
    // A failed ASSERT here leaves only this helper; the calling test carries on with whatever
    // table is loaded.
    ASSERT_EQ(LoadItemData(), 1);
  }
  // The id and count of each used stack of a bag.
  static std::vector<std::pair<int, int>> BagStacks(int bag) {
    std::vector<std::pair<int, int>> out;
    // The used count is trusted as the bound, so call this only while it is at most kBagStacks.
    for (uint32_t i = 0; i < ItemBag[bag].used; ++i) out.push_back({ItemBag[bag].stacks[i].id, ItemBag[bag].stacks[i].count});
    return out;
  }
  static ItemRecord Garbage() {
    ItemRecord r;
    // A non-zero fill, so a field that a read fails to write shows up instead of passing as 0.
    std::memset(&r, 0x5A, sizeof r);
    return r;
  }

  test::TempGameFolder folder;
  ForgedItem savedForge[kForgedItemCount];
};

using Stacks = std::vector<std::pair<int, int>>;

TEST_F(ItemsTest, RecordsReadBackFieldByField) {
  LoadSample();
  EXPECT_EQ(ItemCount, 200u);
  ItemRecord r = Garbage();
  GetItemData(1, &r);
  EXPECT_STREQ(r.name, "목검");
  EXPECT_EQ(r.type, 6u);
  EXPECT_EQ(r.price, 50);
  EXPECT_EQ(r.attack, 8);
  EXPECT_EQ(r.attack2, 2);
  EXPECT_EQ(r.critical, 7);
  EXPECT_EQ(r.attribute, 3);
  EXPECT_EQ(r.values[0], 11);
  EXPECT_EQ(r.values[3], 44);
  EXPECT_EQ(r.equipMask, 5u);
  EXPECT_EQ(r.menuFlag, 2u);
  EXPECT_EQ(r.floorLevel, 4u);
  EXPECT_EQ(r.rarity, 2u);
  EXPECT_STREQ(r.description, "나무로 만든 검.");
  EXPECT_EQ(GetItemType(5), 1u);
  EXPECT_EQ(GetItemUse(5), 9u);
  EXPECT_EQ(GetItemMenuFlag(1), 2u);
  EXPECT_EQ(GetItemRecord(199)->attack, 40);
}

TEST_F(ItemsTest, IdsOutsideTheTableReadAsTheEmptyRecord) {
  LoadSample();
  // 200 is the first id past the loaded count, 511 still fits the array but was not loaded, and
  // 512 is the first past the array.
  for (int id : {0, -1, -32768, 200, 511, 512, 100000}) {
    SCOPED_TRACE(id);
    ItemRecord r = Garbage();
    GetItemData(id, &r);
    EXPECT_EQ(r.price, -1);
    EXPECT_EQ(r.name[0], 0);
    EXPECT_EQ(r.type, 0u);
    EXPECT_EQ(r.attack, 0);
    EXPECT_EQ(r.description[0], 0);
    // Id 0 is left out because GetItemRecord answers with the table's own row 0, as checked below,
    // while GetItemData gives the empty record.
    if (id != 0) {
      EXPECT_EQ(GetItemRecord(id)->price, -1);
      EXPECT_EQ(GetItemType(id), 0u);
      EXPECT_EQ(GetItemUse(id), 0u);
      EXPECT_EQ(GetItemMenuFlag(id), 0u);
    }
  }
  EXPECT_EQ(GetItemRecord(0), &ItemTable[0]);
  // The argument is a stack position in the bag, not an item id, so these are the positions just
  // outside its 512 stacks.
  EXPECT_EQ(GetBagItemType(-1), 0u);
  EXPECT_EQ(GetBagItemType(512), 0u);
}

TEST_F(ItemsTest, AForgedItemReadsWithItsForgeAttribute) {
  LoadSample();
  ForgedItemTable[0].attribute = 5;
  ItemRecord r;
  GetItemData(199, &r);
  EXPECT_EQ(r.attribute, 5);
  EXPECT_EQ(GetItemRecord(199)->attribute, 1);  // the table keeps its own
  ForgedItemTable[0].attribute = -2;
  GetItemData(199, &r);
  // The forge attribute is signed but the record's is read as an unsigned byte: -2 becomes 256 - 2
  // = 254, or 0xFE.
  EXPECT_EQ(r.attribute, 0xFE);
  // A forged id whose record is missing keeps the missing record as it is.
  ForgedItemTable[1].id = 2;
  ForgedItemTable[1].attribute = 6;
  // Row 2 is inside the table but priced -1, so it counts as absent and the forge attribute 6 must
  // not be laid over it.
  GetItemData(2, &r);
  EXPECT_EQ(r.price, -1);
  EXPECT_EQ(r.attribute, 0);
}

TEST_F(ItemsTest, DamagedTablesAreRefusedWholeAndLeaveItEmpty) {
  const std::vector<ItemRow> rows = SampleRows();
  test::Bytes cut = ItemTableFile(rows);
  cut.resize(cut.size() - 1);
  // The second argument of ItemTableFile overrides the count in the header. With 200 records
  // present, 201 promises one too many, and {2, 0} is only half of the four-byte count.
  const struct {
    const char* what;
    test::Bytes file;
  } cases[] = {
      {"count above 512", ItemTableFile(rows, 513)},
      {"count huge", ItemTableFile(rows, 0xFFFFFFFF)},
      {"one byte short", cut},
      {"count larger than the records", ItemTableFile(rows, 201)},
      {"no whole count", {2, 0}},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A good table goes in before each bad file, so the empty table found afterwards must come
    // from the refusal. The raw rows are zeroed, price 0, while GetItemData still reports -1.
    LoadSample();
    WriteTable(c.file);
    EXPECT_EQ(LoadItemData(), 0);
    EXPECT_EQ(ItemCount, 0u);
    EXPECT_EQ(ItemTable[1].price, 0);
    EXPECT_EQ(ItemTable[199].name[0], 0);
    ItemRecord r;
    GetItemData(1, &r);
    EXPECT_EQ(r.price, -1);
  }
  std::remove((folder.path() + "/DAT/item.dat").c_str());
  EXPECT_EQ(LoadItemData(), 0);
  EXPECT_EQ(ItemCount, 0u);
}

TEST_F(ItemsTest, TheTableInMemoryReadsAsTheSameFile) {
  test::Bytes cut = ItemTableFile(SampleRows());
  cut.resize(cut.size() - 1);
  // A good file, one a byte short and one with no bytes, whose data pointer may be null.
  for (const test::Bytes& file : {ItemTableFile(SampleRows()), cut, test::Bytes{}}) {
    WriteTable(file);
    const int fromFile = LoadItemData();
    const uint32_t count = ItemCount;
    std::vector<uint8_t> table(sizeof ItemTable);
    std::memcpy(table.data(), ItemTable, sizeof ItemTable);
    // Refills the table between the two loads, so a refused buffer must clear it again just as the
    // refused file did.
    LoadSample();
    EXPECT_EQ(LoadItemDataFromMemory(file.data(), static_cast<uint32_t>(file.size())), fromFile);
    EXPECT_EQ(ItemCount, count);
    EXPECT_EQ(std::memcmp(table.data(), ItemTable, sizeof ItemTable), 0);
  }
}

TEST_F(ItemsTest, AFullTableOf512ReadsAndUnterminatedTextsEndInsideTheirFields) {
  std::vector<ItemRow> rows(512);
  rows[511].name = std::string(25, 'N');
  rows[511].description = std::string(200, 'D');
  rows[511].price = 7;
  test::Bytes file = ItemTableFile(rows);
  // The writer leaves a terminator; the file need not.
  std::memset(&file[4 + 511 * 260], 'N', 20);
  // Records of 260 bytes follow a 4-byte count. The name fills the first 20 bytes and the
  // description the last 164, from byte 96, so neither field has a terminator left.
  std::memset(&file[4 + 511 * 260 + 96], 'D', 164);
  WriteTable(file);
  ASSERT_EQ(LoadItemData(), 1);
  EXPECT_EQ(ItemCount, 512u);
  // The last byte of each field is given up to the terminator: 20 bytes read as 19 characters, 164
  // as 163.
  EXPECT_EQ(std::string(GetItemRecord(511)->name), std::string(19, 'N'));
  EXPECT_EQ(std::string(GetItemRecord(511)->description), std::string(163, 'D'));
  EXPECT_EQ(GetItemRecord(511)->price, 7);
}

TEST_F(ItemsTest, ResetItemsEmptiesGoldAndBothBagsAndReloadsTheTable) {
  // The file is only written here; loading it is left to ResetItems.
  WriteTable(ItemTableFile(SampleRows()));
  Gold = 500;
  BankBalance = 70;
  ForgedItemTable[3].level = 4;
  // The order is reserved, id, count. All three are non-zero so that a partial clear would show.
  ItemBag[0].stacks[0] = {9, 5, 3};
  ItemBag[0].used = 1;
  // Sits behind four blank stacks, so the clearing must reach past the first one.
  ItemBag[1].stacks[4] = {1, 1, 1};
  ItemBag[1].used = 5;
  ResetItems();
  EXPECT_EQ(Gold, 0u);
  for (const ItemBagRecord& b : ItemBag) {
    EXPECT_EQ(b.used, 0u);
    for (const ItemStack& s : b.stacks) {
      EXPECT_EQ(s.reserved, 0u);
      EXPECT_EQ(s.count, 0);
    }
  }
  EXPECT_EQ(ItemCount, 200u);
  EXPECT_EQ(BankBalance, 70u);          // the bank is the save's
  EXPECT_EQ(ForgedItemTable[3].level, 4);  // and so are the forge levels
}

TEST_F(ItemsTest, AddAndRemoveAnswerAsTheirCasesSay) {
  LoadSample();
  struct Op {
    bool add;
    int bag, id, n, strict;
    // 1 means done as asked. 2 means an add was capped at 99 or a removal used up the stack. 3
    // means a strict call did not fit and changed nothing. 0 means refused, or no such item in the
    // bag.
    int answer;
    Stacks after;  // bag `bag` afterwards
  };
  const struct {
    const char* what;
    Stacks before;
    std::vector<Op> ops;
  } cases[] = {
      {"two adds of 60 cap the stack at 99", {}, {{true, 0, 5, 60, 0, 1, {{5, 60}}}, {true, 0, 5, 60, 0, 2, {{5, 99}}}}},
      {"a strict second add is refused", {}, {{true, 0, 5, 60, 0, 1, {{5, 60}}}, {true, 0, 5, 60, 1, 3, {{5, 60}}}}},
      {"adds up to exactly 99", {{5, 40}}, {{true, 0, 5, 59, 1, 1, {{5, 99}}}}},
      {"150 of a new id make a stack of 99", {}, {{true, 0, 7, 150, 0, 2, {{7, 99}}}}},
      {"150 of a new id strict store nothing", {}, {{true, 0, 7, 150, 1, 3, {}}}},
      {"99 of a new id strict", {}, {{true, 0, 7, 99, 1, 1, {{7, 99}}}}},
      {"a huge count caps", {{5, 3}}, {{true, 0, 5, INT_MAX, 0, 2, {{5, 99}}}}},
      {"new ids go behind the used stacks", {{5, 3}}, {{true, 0, 9, 1, 0, 1, {{5, 3}, {9, 1}}}}},
      {"bag 1 works alike", {}, {{true, 1, 9, 4, 0, 1, {{9, 4}}}, {false, 1, 9, 1, 0, 1, {{9, 3}}}}},
      {"removing part of a stack", {{1, 3}, {2, 4}}, {{false, 0, 2, 3, 1, 1, {{1, 3}, {2, 1}}}}},
      {"removing the whole first of three", {{1, 3}, {2, 4}, {3, 5}}, {{false, 0, 1, 3, 0, 2, {{2, 4}, {3, 5}}}}},
      {"removing the middle one", {{1, 3}, {2, 4}, {3, 5}}, {{false, 0, 2, 4, 1, 2, {{1, 3}, {3, 5}}}}},
      {"removing more than held", {{1, 3}, {2, 4}}, {{false, 0, 1, 9, 0, 2, {{2, 4}}}}},
      {"removing more than held, strict", {{1, 3}, {2, 4}}, {{false, 0, 1, 9, 1, 3, {{1, 3}, {2, 4}}}}},
      {"removing what the bag lacks", {{1, 3}}, {{false, 0, 4, 1, 0, 0, {{1, 3}}}}},
      {"removing from an empty bag", {}, {{false, 0, 4, 1, 0, 0, {}}}},
      {"removing none", {{1, 3}}, {{false, 0, 1, 0, 1, 1, {{1, 3}}}}},
      // Refused without change: ids outside 1-511, counts that would leave a stack outside 1-99,
      // bags that do not exist.
      {"id 0", {{1, 3}}, {{true, 0, 0, 1, 0, 0, {{1, 3}}}}},
      {"id 512", {{1, 3}}, {{true, 0, 512, 1, 0, 0, {{1, 3}}}}},
      {"a negative id", {{1, 3}}, {{true, 0, -7, 1, 0, 0, {{1, 3}}}}},
      {"id 32767", {{1, 3}}, {{true, 0, 32767, 1, 0, 0, {{1, 3}}}}},
      {"adding none", {{1, 3}}, {{true, 0, 2, 0, 0, 0, {{1, 3}}}}},
      {"adding a negative count", {{1, 3}}, {{true, 0, 1, -5, 0, 0, {{1, 3}}}}},
      {"removing a negative count", {{1, 3}}, {{false, 0, 1, -5, 0, 0, {{1, 3}}}}},
      {"bag 2", {{1, 3}}, {{true, 2, 1, 1, 0, 0, {{1, 3}}}, {false, 2, 1, 1, 0, 0, {{1, 3}}}}},
      {"bag -1", {{1, 3}}, {{true, -1, 1, 1, 0, 0, {{1, 3}}}, {false, -1, 1, 1, 0, 0, {{1, 3}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (ItemBagRecord& b : ItemBag) b = ItemBagRecord{};
    // Cases for bags 2 and -1 watch bag 0 instead, which also keeps the index 1 - bag valid below.
    const int bag = c.ops[0].bag >= 0 && c.ops[0].bag < 2 ? c.ops[0].bag : 0;
    // Filled through strict adds, so the starting stacks must have different ids and counts of 1
    // to 99 to be answered with 1.
    for (const auto& [id, n] : c.before) ASSERT_EQ(AddItem(bag, id, n, 1), 1);
    for (size_t k = 0; k < c.ops.size(); ++k) {
      const Op& op = c.ops[k];
      SCOPED_TRACE(k);
      EXPECT_EQ(op.add ? AddItem(op.bag, op.id, op.n, op.strict) : RemoveItem(op.bag, op.id, op.n, op.strict), op.answer);
      EXPECT_EQ(BagStacks(bag), op.after);
      EXPECT_EQ(ItemBag[1 - bag].used, 0u);
    }
    // The stacks behind the used ones are empty.
    for (int i = static_cast<int>(ItemBag[bag].used); i < 4; ++i) {
      // Four places are enough, as no case holds more than three stacks. Closing the gap after a
      // removal without clearing the old last place would fail here.
      EXPECT_EQ(ItemBag[bag].stacks[i].id, 0) << i;
      EXPECT_EQ(ItemBag[bag].stacks[i].count, 0) << i;
    }
  }
}

TEST_F(ItemsTest, AFullBagTakesNoNewIdButStillFillsItsStacks) {
  // There are 512 stacks but only 511 valid ids, so the last stack repeats id 1.
  for (int i = 0; i < kBagStacks; ++i) ItemBag[0].stacks[i] = {0, 1 + i % 511, 50};
  ItemBag[0].used = kBagStacks;
  ItemBag[0].stacks[7].id = 600;  // an id no add can bring: id 8 is now missing
  // Stack 7 held id 8 until the line above, so this add needs a new stack and finds none. Id 9 is
  // still in stack 8 and goes from 50 to 51.
  EXPECT_EQ(AddItem(0, 8, 1, 0), 0);
  EXPECT_EQ(AddItem(0, 9, 1, 0), 1);
  EXPECT_EQ(ItemBag[0].stacks[8].count, 51);
  EXPECT_EQ(ItemBag[0].used, 512u);
}

TEST_F(ItemsTest, BagQueriesAndSwaps) {
  LoadSample();
  AddItem(0, 1, 3, 0);
  AddItem(0, 5, 7, 0);
  AddItem(0, 199, 1, 0);
  EXPECT_EQ(GetBagSize(0), 3);
  EXPECT_EQ(GetBagSize(1), 0);
  EXPECT_EQ(GetBagSize(2), 0);
  EXPECT_EQ(CountItem(0, 5), 7);
  EXPECT_EQ(CountItem(0, 6), 0);
  EXPECT_EQ(CountItem(1, 5), 0);
  // Takes a stack position where CountItem takes an id: stack 1 holds the 7 of item 5.
  EXPECT_EQ(GetBagStackCount(0, 1), 7);
  EXPECT_EQ(GetBagStackCount(0, 3), 0);
  EXPECT_EQ(GetBagStackCount(0, -1), 0);
  EXPECT_EQ(GetBagStackCount(0, 100000), 0);
  EXPECT_EQ(GetBagItemType(1), 1u);

  ItemRecord r = Garbage();
  EXPECT_EQ(GetBagItemData(0, 2, &r), 199);
  EXPECT_STREQ(r.name, "명검");
  r = Garbage();
  EXPECT_EQ(GetBagItemData(0, 3, &r), 0);  // an empty stack reads as item 0
  EXPECT_EQ(r.price, -1);
  // A negative stack, a stack past the bag or a bag that does not exist write nothing.
  for (auto [bag, stack] : {std::pair{0, -1}, {0, 512}, {2, 0}, {-1, 0}}) {
    r = Garbage();
    EXPECT_EQ(GetBagItemData(bag, stack, &r), 0);
    // The price still has its fill value, so the record was left untouched rather than set to the
    // empty one.
    EXPECT_EQ(r.price, Garbage().price);
  }
  // An id past the table, from a save: price -1 and answer 0.
  ItemBag[0].stacks[1].id = 300;
  r = Garbage();
  EXPECT_EQ(GetBagItemData(0, 1, &r), 0);
  EXPECT_EQ(r.price, -1);
  // Put back so that the swaps below can be compared with the stacks as they were added.
  ItemBag[0].stacks[1].id = 5;

  SwapBagStacks(0, 2);
  EXPECT_EQ(BagStacks(0), (Stacks{{199, 1}, {5, 7}, {1, 3}}));
  // Stack 3 is inside the bag but behind the three used ones. Swapping with it would leave a gap
  // among the used stacks, so it is refused like the positions outside the bag.
  for (auto [a, b] : {std::pair{0, 3}, {-1, 1}, {1, 600}}) {
    SwapBagStacks(a, b);
    EXPECT_EQ(BagStacks(0), (Stacks{{199, 1}, {5, 7}, {1, 3}}));
  }
}

TEST_F(ItemsTest, AUsedCountPastTheBagIsReadAsAFullBag) {
  // Ids from 1000 up cannot be added, so id 3 is certain to be new and the add needs a free stack.
  for (int i = 0; i < kBagStacks; ++i) ItemBag[0].stacks[i] = {0, 1000 + i, 1};
  ItemBag[0].used = 100000;
  EXPECT_EQ(GetBagSize(0), 512);
  EXPECT_EQ(GetBagStackCount(0, 511), 1);
  EXPECT_EQ(AddItem(0, 3, 1, 0), 0);
  // Removal accepts ids above 511, so such stacks can still be taken out. Id 1511 is in the last
  // stack, 511, and the used count drops from the clamped 512 to 511, not to 99999.
  EXPECT_EQ(RemoveItem(0, 1511, 1, 0), 2);
  EXPECT_EQ(GetBagSize(0), 511);
  EXPECT_EQ(ItemBag[0].stacks[510].id, 1510);
  EXPECT_EQ(ItemBag[0].stacks[511].id, 0);
}

TEST_F(ItemsTest, MoneyStaysWithinItsLimits) {
  struct Case {
    const char* what;
    uint32_t gold;
    char op;  // S set, A add, U subtract
    // SetMoney takes no strict flag, so the S rows leave it at 0.
    int n, strict;
    // 1 only when the whole amount was applied. A clamped change and a refused one both answer 0,
    // and only the gold tells them apart.
    int answer;
    uint32_t after;
  } cases[] = {
      {"set 0 is refused", 500, 'S', 0, 0, 0, 500},
      {"set 1", 500, 'S', 1, 0, 1, 1},
      {"set the limit", 500, 'S', 99999999, 0, 1, 99999999},
      {"set past the limit", 500, 'S', 100000000, 0, 0, 500},
      {"set negative", 500, 'S', -1, 0, 0, 500},
      {"add within", 100, 'A', 50, 1, 1, 150},
      {"add to the limit", 99999995, 'A', 4, 1, 1, 99999999},
      {"add past the limit clamps", 99999995, 'A', 10, 0, 0, 99999999},
      {"add past the limit, strict", 99999995, 'A', 10, 1, 0, 99999995},
      {"add the most at the limit", 99999999, 'A', INT_MAX, 0, 0, 99999999},
      {"add below 0 clamps", 30, 'A', -50, 0, 0, 0},
      {"add below 0, strict", 30, 'A', -50, 1, 0, 30},
      {"subtract within", 300, 'U', 100, 0, 1, 200},
      {"subtract all", 300, 'U', 300, 1, 1, 0},
      {"subtract below 0 clamps", 300, 'U', 500, 0, 0, 0},
      {"subtract below 0, strict", 300, 'U', 500, 1, 0, 300},
      {"subtract the least", 300, 'U', INT_MIN, 0, 0, 99999999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gold = c.gold;
    // INT_MIN cannot be negated within an int, so the last case needs wider arithmetic than
    // passing -n to AddMoney: 300 + 2147483648 has to end at the limit.
    const int answer = c.op == 'S' ? SetMoney(c.n) : c.op == 'A' ? AddMoney(c.n, c.strict) : SubMoney(c.n, c.strict);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(GetMoney(), c.after);
  }
}

TEST_F(ItemsTest, TheBankBalanceIsClampedAndNeverWraps) {
  EXPECT_EQ(SetBankBalance(1234), 1234u);
  EXPECT_EQ(AddBankBalance(-234), 1000u);
  EXPECT_EQ(AddBankBalance(-1001), 0u);
  EXPECT_EQ(AddBankBalance(INT_MAX), 99999999u);
  // 99999999 + 2147483647 is 2247483646, more than an int can hold, so the sum must be formed in a
  // wider type before it is clamped.
  EXPECT_EQ(AddBankBalance(INT_MAX), 99999999u);
  EXPECT_EQ(AddBankBalance(INT_MIN), 0u);
  // Unlike SetMoney, which refuses an amount out of range, this stores the nearest limit.
  EXPECT_EQ(SetBankBalance(-5), 0u);
  EXPECT_EQ(SetBankBalance(100000000), 99999999u);
  EXPECT_EQ(GetBankBalance(), 99999999u);
}

TEST_F(ItemsTest, ForgedNamesCarryThePlusAndFullWidthDigits) {
  LoadSample();
  EXPECT_EQ(FindForgedItem(199), 0);
  EXPECT_EQ(FindForgedItem(449), 9);
  EXPECT_EQ(FindForgedItem(200), -1);
  // Level 0 leaves the name bare. Otherwise the plus is A3 AB and each digit is A3 followed by B0
  // plus the digit, so 12 gives A3 B1 A3 B2.
  const struct {
    int level;
    const char* name;
  } cases[] = {
      {0, "명검"},
      {5, "명검\xA3\xAB\xA3\xB5"},
      {9, "명검\xA3\xAB\xA3\xB9"},
      {10, "명검\xA3\xAB\xA3\xB1\xA3\xB0"},
      {12, "명검\xA3\xAB\xA3\xB1\xA3\xB2"},
      {99, "명검\xA3\xAB\xA3\xB9\xA3\xB9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // AddForgeLevel adds to the level already there, so each case starts again from 0.
    ForgedItemTable[0].level = 0;
    AddForgeLevel(0, c.level);
    EXPECT_EQ(GetForgeLevel(0), c.level);
    char buffer[kItemNameBufferSize];
    FormatForgedItemName(buffer, 0);
    EXPECT_STREQ(buffer, c.name);
    EXPECT_STREQ(GetForgedItemName(199), c.name);
  }
  // Holds only if string literals are compiled to the two-byte encoding used in the table above;
  // in UTF-8 this sign takes three bytes.
  EXPECT_STREQ("＋", "\xA3\xAB");
  EXPECT_STREQ(GetForgedItemName(5), "약초");
  EXPECT_STREQ(GetForgedItemName(600), "");

  // The longest name with two digits fits the buffer.
  std::vector<ItemRow> rows = SampleRows();
  // 19 name bytes, three two-byte characters and the terminator come to 26 bytes.
  rows[199].name = std::string(19, 'x');
  WriteTable(ItemTableFile(rows));
  ASSERT_EQ(LoadItemData(), 1);
  ForgedItemTable[0].level = 12;
  EXPECT_EQ(std::string(GetForgedItemName(199)), std::string(19, 'x') + "\xA3\xAB\xA3\xB1\xA3\xB2");
}

TEST_F(ItemsTest, BadForgeIndicesDoNothing) {
  char buffer[kItemNameBufferSize] = "untouched";
  // Ten slots exist, 0 to 9, so 10 is the first index past them.
  for (int i : {-1, 10, 1000}) {
    AddForgeLevel(i, 3);
    SetForgeAttribute(i, 4);
    FormatForgedItemName(buffer, i);
    EXPECT_EQ(GetForgeLevel(i), 0);
    EXPECT_EQ(GetForgeAttribute(i), 0);
  }
  EXPECT_STREQ(buffer, "untouched");
  // Read back through the forge slot the attribute keeps its sign, unlike in an item record.
  SetForgeAttribute(9, -3);
  EXPECT_EQ(GetForgeAttribute(9), -3);
  // Compares with the levels saved in SetUp, so an add of 3 that landed in some other slot would
  // show.
  for (int i = 0; i < kForgedItemCount; ++i) EXPECT_EQ(ForgedItemTable[i].level, savedForge[i].level);
}

TEST_F(ItemsTest, TheLotteryWeighsByFloorLevelOrRarityBand) {
  // Item 1 alone in the table each time, with a level and a rarity.
  auto weight = [&](uint32_t level, uint32_t rarity, int floor) {
    std::vector<ItemRow> rows(2);
    rows[1].price = 10;
    rows[1].floorLevel = level;
    rows[1].rarity = rarity;
    WriteTable(ItemTableFile(rows));
    EXPECT_EQ(LoadItemData(), 1);
    BuildItemLottery(floor);
    for (int i = 0; i < ItemLottery.count; ++i) EXPECT_EQ(ItemLottery.ids[i], 1);
    return static_cast<int>(ItemLottery.count);
  };
  // An item with a level weighs nearness times a rarity factor. Nearness is 3 on its own floor, 2
  // one floor away, 1 two away, then 0. Level 10 on floor 12 gives 1, and 6 in all means that
  // rarity 3 counts... as 6 on this floor.
  EXPECT_EQ(weight(10, 3, 12), 6);
  // Level 0 means no home floor: the weight then comes from rarity and the band the floor falls
  // in, so rarity 4 drops from 24 on floor 5 to 4 on floor 25.
  EXPECT_EQ(weight(0, 4, 5), 24);
  EXPECT_EQ(weight(0, 4, 25), 4);
  EXPECT_EQ(weight(0, 3, 15), 12);
  EXPECT_EQ(weight(0, 2, 20), 8);
  EXPECT_EQ(weight(0, 0, 25), 0);
  EXPECT_EQ(weight(0, 5, 5), 0);
  // Level 10 of rarity 4 from floor 9 to 15: 1, 2, 3, 2, 1 times 4 on floors 10-14 only.
  std::vector<int> near;
  for (int floor = 9; floor <= 15; ++floor) near.push_back(weight(10, 4, floor));
  EXPECT_EQ(near, (std::vector<int>{0, 4, 8, 12, 8, 4, 0}));
  EXPECT_EQ(weight(10, 1, 14), 1);
  EXPECT_EQ(weight(10, 1, 15), 0);
  EXPECT_EQ(weight(10, 2, 12), 3);
  // With a level, rarity 7 still weighs 2 x 1 one floor away, whereas rarity 5 without a level
  // weighed nothing.
  EXPECT_EQ(weight(10, 7, 11), 2);
  EXPECT_EQ(weight(10, 0, 12), 0);
}

TEST_F(ItemsTest, TheLotteryStopsAt1024AndDrawsFromThePool) {
  ItemLottery.count = 0;
  // An empty pool must be caught before the draw, which would otherwise divide by a count of 0.
  EXPECT_EQ(LotteryItem(), -1);
  std::vector<ItemRow> rows(60);
  for (size_t i = 1; i < rows.size(); ++i) rows[i].rarity = 4;  // 24 each below floor 10
  WriteTable(ItemTableFile(rows));
  ASSERT_EQ(LoadItemData(), 1);
  BuildItemLottery(3);
  // 59 items at 24 each would need 1416 places. 42 of them fill 42 x 24 = 1008, and item 43 gets
  // the 16 that are left.
  ASSERT_EQ(ItemLottery.count, 1024);
  EXPECT_EQ(ItemLottery.ids[0], 1);
  EXPECT_EQ(ItemLottery.ids[24 * 42 - 1], 42);
  EXPECT_EQ(ItemLottery.ids[24 * 42], 43);
  EXPECT_EQ(ItemLottery.ids[1023], 43);  // 16 of item 43, none of 44 and after
  for (int k = 0; k < 200; ++k) {
    const int id = LotteryItem();
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 43);
  }
  // Rebuilt for another floor: band 20 and above gives rarity 4 a weight of 4.
  BuildItemLottery(20);
  // 236 entries in all, so the rebuild started from an empty pool instead of adding to the full
  // one.
  EXPECT_EQ(ItemLottery.count, 59 * 4);
  // The draw is the C runtime's rand() % count.
  platform::SeedRandom(12345);
  const int r = platform::Random();
  platform::SeedRandom(12345);
  // Seeded alike, the draw must use the first random number after the seed, so one taken earlier
  // inside LotteryItem would shift the result.
  EXPECT_EQ(LotteryItem(), ItemLottery.ids[r % (59 * 4)]);
}

}  // namespace
}  // namespace kt
