/*
 * Serializes a save-slot description into the fixed-size slot file by writing each value
 * little-endian at its own offset in a record of kSaveSlotBytes. SaveSlotFile writes what the
 * description holds and computes nothing except a default bag count, so a fixture may contain
 * inconsistent values. DeriveSaveHeader makes the header and leader position agree with the
 * roster, records, variables and map. It has to run after those are filled in and before
 * SaveSlotFile.
 */
#include "tests/support/save_writer.h"

namespace kt::test {

namespace {

// Offsets of the slot file.
constexpr size_t kHeaderCharacters = 4, kHeaderLevels = 12, kHeaderHp = 20, kHeaderMaxHp = 36;
constexpr size_t kHeaderSp = 52, kHeaderMaxSp = 68, kHeaderPlayTime = 84;
// Each region starts where the one before it ends, so resizing one moves every later offset. The
// eight records, for example, run from 220 to 220 + 8 * 1216 = 9948, where the technique rows
// begin.
constexpr size_t kRoster = 88, kParty = 184, kRecords = 220, kTechLearn = 9948, kMagicLearn = 13020;
constexpr size_t kHouseRooms = 14172, kBag = 14204, kBagUsed = 20348, kChestFlags = 20352;
constexpr size_t kScenarioVars = 20608, kGold = 21632, kBank = 21636, kCoins = 21640;
constexpr size_t kForged = 21644, kMap = 21684, kLeaderX = 21688, kLeaderY = 21692;
constexpr size_t kLeaderZ = 21696, kLeaderDirection = 21700;

// Offsets of a character record.
constexpr size_t kStatusWords = 40, kStatusBytes = 64, kEquipment = 1088, kElements = 1096;
constexpr size_t kPresent = 1110, kFieldSlot = 1112, kFieldUnit = 1114, kAnimeSlot = 1116;
constexpr size_t kCellX = 1118, kCellY = 1120, kHeight = 1122, kDirection = 1124, kAction = 1126;
constexpr size_t kFootWidth = 1128, kFootHeight = 1130, kOffsetX = 1132, kOffsetY = 1134;
// The name field is 17 bytes wide, 1144 to 1160, so the class id follows directly at 1161.
constexpr size_t kUnitData = 1136, kHitReaction = 1140, kName = 1144, kClassId = 1161;
constexpr size_t kSpecialWeapon = 1162, kClassSlots = 1168;

// All offsets are relative to at, the start of the record. Bytes between the listed fields, such
// as 80 to 1087 after the status bytes, are not written here and keep what the TableRecord was
// created with.
void PutRecord(TableRecord& out, size_t at, const SaveRecordDef& r) {
  PutStats(out, at, r.stats);
  for (int i = 0; i < 6; ++i) out.I32(at + kStatusWords + 4 * i, r.statusWords[i]);
  for (int i = 0; i < 16; ++i) out.U8(at + kStatusBytes + i, r.statusBytes[i]);
  for (int i = 0; i < 4; ++i) out.I16(at + kEquipment + 2 * i, r.equipment[i]);
  for (int i = 0; i < 7; ++i) out.I16(at + kElements + 2 * i, r.elements[i]);
  out.I16(at + kPresent, r.present).I16(at + kFieldSlot, r.fieldSlot);
  out.I16(at + kFieldUnit, r.fieldUnit).I16(at + kAnimeSlot, r.animeSlot);
  out.I16(at + kCellX, r.x).I16(at + kCellY, r.y).I16(at + kHeight, r.z);
  out.I16(at + kDirection, r.direction).I16(at + kAction, r.action);
  out.I16(at + kFootWidth, r.footWidth).I16(at + kFootHeight, r.footHeight);
  out.I16(at + kOffsetX, r.offsetX).I16(at + kOffsetY, r.offsetY);
  out.I32(at + kUnitData, r.unitData).I32(at + kHitReaction, r.hitReaction);
  // Text copies at most 16 bytes into the 17-byte field and leaves the last one alone, so a long
  // name cannot run into the class id.
  out.Text(at + kName, r.name.c_str(), 17);
  out.U8(at + kClassId, static_cast<uint32_t>(r.classId)).U8(at + kSpecialWeapon, static_cast<uint32_t>(r.specialWeapon));
  for (int k = 0; k < 6; ++k) {
    const size_t slot = at + kClassSlots + 4 * k;
    out.U8(slot, static_cast<uint32_t>(r.classSlots[k].classNumber));
    out.U8(slot + 1, static_cast<uint32_t>(r.classSlots[k].classLevel));
    out.I16(slot + 2, r.classSlots[k].classExp);
  }
}

// Rows are stored back to back with a fixed length of entries, three bytes each. With at 9948 and
// length 128, entry 5 of character 2 lands at 9948 + 3 * (2 * 128 + 5) = 10731. Entries past
// length are dropped, as they would overwrite the next character's row; a shorter row leaves the
// rest of its space unwritten.
void PutLearnRows(TableRecord& out, size_t at, const std::array<std::vector<LearnDef>, 8>& rows, size_t length) {
  for (size_t c = 0; c < 8; ++c)
    for (size_t i = 0; i < rows[c].size() && i < length; ++i) {
      const size_t entry = at + 3 * (c * length + i);
      out.U8(entry, static_cast<uint32_t>(rows[c][i].flags));
      out.U8(entry + 1, static_cast<uint32_t>(rows[c][i].classNumber));
      out.U8(entry + 2, static_cast<uint32_t>(rows[c][i].classLevel));
    }
}

}  // namespace

Bytes SaveSlotFile(const SaveSlotDef& d) {
  TableRecord out(kSaveSlotBytes);
  out.U8(0, static_cast<uint32_t>(d.used)).U8(1, static_cast<uint32_t>(d.chapter));
  out.U8(2, static_cast<uint32_t>(d.progress)).U8(3, static_cast<uint32_t>(d.mapByte));
  // The header keeps one column per value rather than one block per member. Roster slot 2 has its
  // level at 14, its HP at 24 and its maximum HP at 40.
  for (size_t r = 0; r < 8; ++r) {
    out.U8(kHeaderCharacters + r, static_cast<uint32_t>(d.members[r]));
    out.U8(kHeaderLevels + r, static_cast<uint32_t>(d.levels[r]));
    out.I16(kHeaderHp + 2 * r, d.hp[r]).I16(kHeaderMaxHp + 2 * r, d.maxHp[r]);
    out.I16(kHeaderSp + 2 * r, d.sp[r]).I16(kHeaderMaxSp + 2 * r, d.maxSp[r]);
  }
  out.I32(kHeaderPlayTime, d.playTime);

  for (size_t r = 0; r < 8; ++r)
    out.I32(kRoster + 12 * r, d.roster[r].used).I32(kRoster + 12 * r + 4, d.roster[r].character)
        .I32(kRoster + 12 * r + 8, d.roster[r].fieldSlot);
  for (size_t s = 0; s < 3; ++s)
    out.I32(kParty + 12 * s, d.party[s].active).I32(kParty + 12 * s + 4, d.party[s].character)
        .I32(kParty + 12 * s + 8, d.party[s].rosterSlot);
  for (size_t c = 0; c < 8; ++c) PutRecord(out, kRecords + kSaveRecordBytes * c, d.records[c]);
  PutLearnRows(out, kTechLearn, d.techLearn, 128);
  PutLearnRows(out, kMagicLearn, d.magicLearn, 48);

  // The seven rooms fill 28 bytes, and the house level follows directly at 14200.
  for (size_t i = 0; i < 7; ++i) out.I16(kHouseRooms + 4 * i, d.rooms[i].kind).I16(kHouseRooms + 4 * i + 2, d.rooms[i].level);
  out.I16(kHouseRooms + 28, d.houseLevel);
  // The bag region has room for 512 stacks of 12 bytes; later stacks are left out so that they
  // cannot overwrite the used count at 20348.
  for (size_t i = 0; i < d.bag.size() && i < 512; ++i)
    out.I32(kBag + 12 * i, d.bag[i].reserved).I32(kBag + 12 * i + 4, d.bag[i].id).I32(kBag + 12 * i + 8, d.bag[i].count);
  // A bagUsed of zero or more is written as given, even when it disagrees with the stacks; a
  // negative one is replaced by the number of stacks in the bag.
  out.I32(kBagUsed, d.bagUsed >= 0 ? d.bagUsed : static_cast<int64_t>(d.bag.size()));
  for (size_t i = 0; i < 256; ++i) out.U8(kChestFlags + i, d.chestFlags[i]);
  for (size_t i = 0; i < 256; ++i) out.I32(kScenarioVars + 4 * i, d.scenarioVars[i]);
  out.I32(kGold, d.gold).I32(kBank, d.bank).I32(kCoins, d.coins);
  for (size_t i = 0; i < 10; ++i)
    out.I16(kForged + 4 * i, d.forged[i].id).U8(kForged + 4 * i + 2, static_cast<uint32_t>(d.forged[i].level))
        .U8(kForged + 4 * i + 3, static_cast<uint32_t>(d.forged[i].attribute));
  out.I32(kMap, d.map).I32(kLeaderX, d.leaderX).I32(kLeaderY, d.leaderY);
  out.I32(kLeaderZ, d.leaderZ).I32(kLeaderDirection, d.leaderDirection);
  return out.bytes;
}

void DeriveSaveHeader(SaveSlotDef* d, const std::vector<std::array<int, 2>>& classBonus) {
  // Adds a class percentage with integer division, then caps the result at 999. A base of 250 with
  // 15 percent gives 250 + 37 = 287; 900 with 20 percent gives 1080, stored as 999. A class id
  // outside classBonus counts as 0 percent, so the default empty table leaves base values
  // unchanged up to the cap.
  auto grown = [&](int base, int classId, int which) {
    const int pct = classId >= 0 && static_cast<size_t>(classId) < classBonus.size() ? classBonus[classId][which] : 0;
    const int v = base + base * pct / 100;
    return v > 999 ? 999 : v;
  };
  for (size_t r = 0; r < 8; ++r) {
    const SaveSlotDef::RosterDef& slot = d->roster[r];
    // A slot that is unused or names no character from 0 to 7 is marked 255. Its level, HP and SP
    // columns are skipped, so they keep any earlier values.
    if (!slot.used || slot.character < 0 || slot.character > 7) {
      d->members[r] = 255;
      continue;
    }
    const SaveRecordDef& rec = d->records[static_cast<size_t>(slot.character)];
    d->members[r] = static_cast<int>(slot.character);
    d->levels[r] = rec.stats.level;
    d->hp[r] = rec.stats.hp;
    d->maxHp[r] = grown(rec.stats.maxHp, rec.classId, 0);
    d->sp[r] = rec.stats.sp;
    d->maxSp[r] = grown(rec.stats.maxSp, rec.classId, 1);
  }
  // The header has one byte for each of these, so only the low byte survives: a variable of 300
  // becomes 44.
  d->chapter = static_cast<int>(d->scenarioVars[0] & 0xFF);
  d->progress = static_cast<int>(d->scenarioVars[1] & 0xFF);
  d->mapByte = static_cast<int>(d->map & 0xFF);
  // Without a valid character in party slot 0, the leader fields stay as the caller set them.
  const SaveSlotDef::PartyDef& lead = d->party[0];
  if (lead.active && lead.character >= 0 && lead.character < 8) {
    const SaveRecordDef& rec = d->records[static_cast<size_t>(lead.character)];
    // Clearing the lowest bit rounds down to an even cell: 7 becomes 6 and -3 becomes -4. Height
    // and direction are copied unchanged.
    d->leaderX = rec.x & ~1;
    d->leaderY = rec.y & ~1;
    d->leaderZ = rec.z;
    d->leaderDirection = rec.direction;
  }
}

}  // namespace kt::test
