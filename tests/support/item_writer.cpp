/*
 * Lays out each item record in a zero-filled buffer and joins the records behind a 32-bit count.
 * Put and Text write in place, so bytes that no field covers, such as 32 to 51, stay zero.
 */
#include "tests/support/item_writer.h"

#include <cstring>

namespace kt::test {

namespace {

// Low byte first: 0x1234 in two bytes is stored as 34 12.
void Put(Bytes& b, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// Copies at most field - 1 bytes, so the buffer's own zero ends the text: a 20-byte name in a
// 20-byte field keeps 19.
void Text(Bytes& b, size_t at, const std::string& text, size_t field) {
  std::memcpy(&b.at(at), text.data(), text.size() < field ? text.size() : field - 1);
}

}  // namespace

Bytes ItemRecordBytes(const ItemRow& row) {
  Bytes b(kItemRecordBytes, 0);
  Text(b, 0, row.name, 20);
  Put(b, 20, row.type, 4);
  Put(b, 24, row.use, 4);
  Put(b, 28, static_cast<uint32_t>(row.price), 4);
  const int16_t bonuses[6] = {row.attack, row.defence, row.magic, row.attack2, row.defence2, row.magic2};
  for (int i = 0; i < 6; ++i) Put(b, 52 + 2 * i, static_cast<uint16_t>(bonuses[i]), 2);
  Put(b, 64, row.critical, 2);
  Put(b, 66, row.magicResistance, 2);
  b[74] = row.attribute;
  for (int i = 0; i < 4; ++i) b[75 + i] = row.values[i];
  Put(b, 80, row.equipMask, 4);
  Put(b, 84, row.menuFlag, 4);
  Put(b, 88, row.floorLevel, 4);
  Put(b, 92, row.rarity, 4);
  Text(b, 96, row.description, 164);
  return b;
}

Bytes ItemTableFile(const std::vector<ItemRow>& rows, int64_t countField) {
  Bytes out;
  PutLe32(out, static_cast<uint32_t>(countField >= 0 ? countField : static_cast<int64_t>(rows.size())));
  for (const ItemRow& row : rows) {
    const Bytes r = ItemRecordBytes(row);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

}  // namespace kt::test
