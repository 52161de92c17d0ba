/*
 * Builds binary table files for fixtures from plain definitions. The TableRecord setters write
 * little-endian values at explicit offsets of a record and return it for chaining, and most file
 * builders fill one record per definition and pass the list to MakeTable, which puts a count in
 * front. LearnFile writes its rows directly, because its leading number is the row length. Bytes
 * that no setter touches keep the value the record was created with.
 */
#include "tests/support/table_writer.h"

#include <cstring>

namespace kt::test {

// Keeps only the low byte of the value. The bounds-checked at() throws for an offset past the
// record, and since I16 and I32 go through here, they are checked byte by byte as well.
TableRecord& TableRecord::U8(size_t at, uint32_t v) {
  bytes.at(at) = static_cast<uint8_t>(v);
  return *this;
}

TableRecord& TableRecord::I16(size_t at, int v) {
  U8(at, static_cast<uint32_t>(v) & 0xFF);
  return U8(at + 1, (static_cast<uint32_t>(v) >> 8) & 0xFF);
}

// The 64-bit parameter takes both signed and unsigned 32-bit values without a cast; -1 and
// 4294967295 both give FF FF FF FF.
TableRecord& TableRecord::I32(size_t at, int64_t v) {
  for (int i = 0; i < 4; ++i) U8(at + i, static_cast<uint32_t>(v >> (8 * i)) & 0xFF);
  return *this;
}

// Copies at most field - 1 bytes and writes no terminator, so the text ends properly only if the
// byte after it is already zero. The field must be at least 1 byte wide and lie wholly inside the
// record.
TableRecord& TableRecord::Text(size_t at, const char* text, size_t field) {
  size_t n = std::strlen(text);
  if (n > field - 1) n = field - 1;
  std::memcpy(&bytes.at(at), text, n);
  return *this;
}

// Unlike Text, this may fill the whole field and leave no room for a terminator.
TableRecord& TableRecord::RawText(size_t at, const char* text, size_t field) {
  size_t n = std::strlen(text);
  if (n > field) n = field;
  std::memcpy(&bytes.at(at), text, n);
  return *this;
}

// A countField of zero or more replaces the real count in the first four bytes, while all records
// are still written. This makes files whose count disagrees with their contents possible; a
// negative value means the true number of records.
Bytes MakeTable(const std::vector<TableRecord>& records, int64_t countField) {
  Bytes out;
  PutLe32(out, static_cast<uint32_t>(countField >= 0 ? countField : static_cast<int64_t>(records.size())));
  for (const TableRecord& r : records) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  return out;
}

// Writes a stat block whose last byte is at + 34. Character files use it for base and growth
// values and save records for their current stats, so moving a field here changes both formats.
void PutStats(TableRecord& r, size_t at, const StatDef& s) {
  r.U8(at, static_cast<uint32_t>(s.level)).I32(at + 4, s.exp).I32(at + 8, s.gold);
  r.I16(at + 12, s.hp).I16(at + 14, s.maxHp).I16(at + 16, s.sp).I16(at + 18, s.maxSp);
  r.I16(at + 20, s.attackBonus).I16(at + 22, s.defenceBonus).I16(at + 24, s.magicBonus);
  r.I16(at + 26, s.strength).I16(at + 28, s.durability).I16(at + 30, s.magic);
  r.U8(at + 34, static_cast<uint32_t>(s.tension));
}

TableRecord CharRecord(const CharDef& c) {
  TableRecord r(kCharRecordBytes);
  // A name of 18 bytes or more fills the field to its last byte, directly before the class number
  // at 18. Text would cut it to 17.
  if (c.name.size() >= 18)
    r.RawText(0, c.name.c_str(), 18);
  else
    r.Text(0, c.name.c_str(), 18);
  r.I16(18, c.classNumber).U8(20, static_cast<uint32_t>(c.specialWeapon));
  PutStats(r, 24, c.base);
  for (int e = 0; e < 7; ++e) r.I16(64 + 2 * e, c.elements[e]);
  PutStats(r, 80, c.growth);
  for (int k = 0; k < 4; ++k) r.I16(120 + 2 * k, c.equipment[k]);
  for (int k = 0; k < 6; ++k) {
    const CharDef::Slot& s = c.classSlots[k];
    r.U8(128 + 4 * k, static_cast<uint32_t>(s.classNumber)).U8(129 + 4 * k, static_cast<uint32_t>(s.classLevel));
    r.I16(130 + 4 * k, s.classExp);
  }
  for (int v = 0; v < 5; ++v) r.I16(152 + 2 * v, c.weaponTypes[v]);
  return r;
}

Bytes CharFile(const std::vector<CharDef>& characters, int64_t countField) {
  std::vector<TableRecord> records;
  for (const CharDef& c : characters) records.push_back(CharRecord(c));
  return MakeTable(records, countField);
}

Bytes ClassFile(const std::vector<ClassDef>& classes, int64_t countField) {
  std::vector<TableRecord> records;
  for (const ClassDef& k : classes) {
    TableRecord r(kClassRecordBytes);
    // The offsets count in 16-bit words: growth takes words 9 to 13, bytes 18 to 27, and bonus
    // words 14 to 18, bytes 28 to 37.
    for (int i = 0; i < 5; ++i) r.I16(2 * (9 + i), k.growth[i]).I16(2 * (14 + i), k.bonus[i]);
    records.push_back(r);
  }
  return MakeTable(records, countField);
}

Bytes ClassSlotFile(const std::vector<std::array<int, 6>>& characters, int64_t countField) {
  std::vector<TableRecord> records;
  for (const auto& slots : characters) {
    TableRecord r(kClassSlotRecordBytes);
    for (int k = 0; k < 6; ++k) r.U8(k, static_cast<uint32_t>(slots[k]));
    records.push_back(r);
  }
  return MakeTable(records, countField);
}

Bytes TechFile(const std::vector<TechDef>& techniques, int64_t countField) {
  std::vector<TableRecord> records;
  for (const TechDef& t : techniques) {
    TableRecord r(kTechRecordBytes);
    r.Text(0, t.name.c_str(), 17);
    r.U8(0x11, static_cast<uint32_t>(t.spCost)).U8(0x12, static_cast<uint32_t>(t.style));
    r.U8(0x13, static_cast<uint32_t>(t.kind)).U8(0x14, static_cast<uint32_t>(t.subKind));
    r.I16(0x16, t.range).I16(0x18, t.area).I16(0x1A, t.weaponKinds);
    r.U8(0x1C, static_cast<uint32_t>(t.element)).U8(0x20, static_cast<uint32_t>(t.special));
    r.I16(0x22, t.actorAnime).I16(0x24, t.targetAnime);
    // The description takes the rest of the record from 0x26 on, except the last byte, which Text
    // leaves alone.
    r.Text(0x26, t.description.c_str(), kTechRecordBytes - 0x26);
    records.push_back(r);
  }
  return MakeTable(records, countField);
}

// Always writes eight rows of entries triples, so 128 entries give 4 + 8 * 128 * 3 = 3076 bytes.
// Missing rows and entries are filled from a default LearnDef, and anything beyond eight rows or
// the given length is ignored.
Bytes LearnFile(const std::vector<std::vector<LearnDef>>& rows, uint32_t entries) {
  Bytes out;
  PutLe32(out, entries);
  for (size_t c = 0; c < 8; ++c)
    for (uint32_t i = 0; i < entries; ++i) {
      const LearnDef e = c < rows.size() && i < rows[c].size() ? rows[c][i] : LearnDef{};
      out.insert(out.end(), {static_cast<uint8_t>(e.flags), static_cast<uint8_t>(e.classNumber),
                             static_cast<uint8_t>(e.classLevel)});
    }
  return out;
}

Bytes MagicFile(const std::vector<MagicDef>& spells, int64_t countField) {
  std::vector<TableRecord> records;
  for (const MagicDef& m : spells) {
    TableRecord r(kMagicRecordBytes);
    // The same choice as in CharRecord: the name may use all 18 bytes, up to the SP cost at 0x12.
    if (m.name.size() >= 18)
      r.RawText(0, m.name.c_str(), 18);
    else
      r.Text(0, m.name.c_str(), 18);
    r.I16(0x12, m.spCost).U8(0x14, static_cast<uint32_t>(m.attributeChange));
    r.I32(0x18, m.spellClass).I32(0x1C, m.targetType);
    r.Text(0x25, m.description.c_str(), 131);
    records.push_back(r);
  }
  return MakeTable(records, countField);
}

Bytes MgcAttrFile(const std::vector<std::array<int, 6>>& rows, int64_t countField) {
  std::vector<TableRecord> records;
  for (const std::array<int, 6>& deltas : rows) {
    TableRecord r(kMgcAttrRecordBytes);
    // The six values start at byte 2 and end at byte 13; the first two bytes of the record are not
    // set here.
    for (int g = 0; g < 6; ++g) r.I16(2 + 2 * g, deltas[g]);
    records.push_back(r);
  }
  return MakeTable(records, countField);
}

}  // namespace kt::test
