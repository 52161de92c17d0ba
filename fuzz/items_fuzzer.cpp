// The item table: read from memory (the file layer is the pack target's), then the same bytes
// drive the bag, money, forge and lottery operations, eight bytes an operation, with any values;
// the bags and money must keep their limits.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "game/items.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The bags hold used stacks of ids 1-511 with counts 1-99 and, checked at the end of a run (a
// check of every stack after every operation would take most of the run's time), nothing behind
// them.
void CheckState(bool whole) {
  for (const kt::ItemBagRecord& b : kt::ItemBag) {
    Check(b.used <= kt::kBagStacks);
    for (uint32_t i = 0; i < (whole ? kt::kBagStacks : b.used); ++i) {
      const kt::ItemStack& s = b.stacks[i];
      if (i < b.used)
        Check(s.id >= 1 && s.id < kt::kItemTableSize && s.count >= 1 && s.count <= kt::kStackMax);
      else
        Check(s.id == 0 && s.count == 0);
    }
  }
  Check(kt::Gold <= kt::kMoneyMax && kt::BankBalance <= kt::kMoneyMax);
  Check(kt::ItemLottery.count <= kt::kLotterySize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  static kt::ForgedItem forged[kt::kForgedItemCount];
  static bool once = (std::memcpy(forged, kt::ForgedItemTable, sizeof forged), true);
  (void)once;
  std::memcpy(kt::ForgedItemTable, forged, sizeof forged);
  kt::BankBalance = 0;
  // What ResetItems does, with the table read from the input in memory.
  kt::Gold = 0;
  for (kt::ItemBagRecord& b : kt::ItemBag) b = kt::ItemBagRecord{};
  kt::LoadItemDataFromMemory(data, static_cast<uint32_t>(size));
  Check(kt::ItemCount <= kt::kItemTableSize);

  char name[kt::kItemNameBufferSize];
  kt::ItemRecord record;
  for (size_t at = 0; at + 8 <= size && at < 8 * 256; at += 8) {
    const uint8_t* o = data + at;
    const int bag = o[1] % 4 - 1;  // -1 to 2: the two bags and a bad one each side
    const int16_t id = static_cast<int16_t>(o[2] | o[3] << 8);
    const int16_t n = static_cast<int16_t>(o[4] | o[5] << 8);
    const int32_t wide = static_cast<int32_t>(static_cast<uint32_t>(o[4] | o[5] << 8 | o[6] << 16) |
                                              static_cast<uint32_t>(o[7]) << 24);
    const int strict = o[6] & 1;
    switch (o[0] % 10) {
      case 0: kt::AddItem(bag, id % 64 == 0 ? id : id % 64, n % 128, strict); break;
      case 1: kt::RemoveItem(bag, id % 64 == 0 ? id : id % 64, n % 128, strict); break;
      case 2:
        kt::CountItem(bag, id);
        kt::GetBagStackCount(bag, n);
        kt::GetBagItemData(bag, n, &record);
        kt::GetBagItemType(n);
        break;
      case 3: kt::SwapBagStacks(id, n); break;
      case 4:
        kt::GetItemData(id, &record);
        Check(kt::GetItemRecord(id) != nullptr);
        kt::GetItemType(id), kt::GetItemUse(id), kt::GetItemMenuFlag(id);
        break;
      case 5: (o[6] & 2 ? kt::SubMoney : kt::AddMoney)(wide, strict); break;
      case 6: kt::SetMoney(wide), kt::AddBankBalance(wide); break;
      case 7:
        kt::AddForgeLevel(id % 12 - 1, n);
        kt::SetForgeAttribute(id % 12 - 1, n);
        kt::FormatForgedItemName(name, id % 12 - 1);
        Check(std::strlen(kt::GetForgedItemName(n)) < sizeof name);
        break;
      case 8: kt::BuildItemLottery(wide); break;
      default: {
        const int item = kt::LotteryItem();
        Check(item == -1 || (item >= 0 && item < kt::kItemTableSize));
        break;
      }
    }
    CheckState(false);
  }
  CheckState(true);
  kt::fuzz::EndRun();
  return 0;
}
