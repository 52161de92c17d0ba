// "DAT\item.dat" for fixtures: 260-byte item records written field by field at their offsets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pack_writer.h"

namespace kt::test {

// One item record; name and description are KS X 1001 (cut to leave their terminator).
struct ItemRow {
  std::string name;
  uint32_t type = 0;
  uint32_t use = 0;
  int32_t price = 0;
  int16_t attack = 0, defence = 0, magic = 0;
  int16_t attack2 = 0, defence2 = 0, magic2 = 0;
  uint16_t critical = 0;
  uint16_t magicResistance = 0;  // percent
  uint8_t attribute = 0;
  uint8_t values[4] = {};
  uint32_t equipMask = 0;
  uint32_t menuFlag = 0;
  uint32_t floorLevel = 0;
  uint32_t rarity = 0;
  std::string description;
};

constexpr size_t kItemRecordBytes = 260;

Bytes ItemRecordBytes(const ItemRow& row);
// The count (the number of rows, or countField when not negative), then the records in order.
Bytes ItemTableFile(const std::vector<ItemRow>& rows, int64_t countField = -1);

}  // namespace kt::test
