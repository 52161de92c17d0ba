/*
 * Carries the running game between the global tables and a SaveBuffer file image. SaveGame gathers
 * the tables into the shared Slot and writes it out; LoadGame takes the opposite way, and lets
 * nothing reach the tables until ReadSlot has accepted the file's size, its used byte and every
 * index CheckSlot tests. ReadSaveHeaders sends all nine files through the same reader to fill the
 * entries that GetSlotTitle and GetSlotPlace turn into text. SaveGame refreshes only the live
 * entry, so a new save shows in its slot's list line after the next ReadSaveHeaders.
 */
#include "game/save.h"

#include <cstdio>
#include <cstring>

#include "battle/tactical_frame.h"
#include "engine/utils.h"
#include "frontend/coins_race.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/stats.h"
#include "game/transitions.h"
#include "game/triggers.h"
#include "maps/map_file.h"
#include "platform/clock.h"
#include "platform/system.h"

namespace kt {

SaveHeader SaveHeaderTable[kSaveSlotCount + 1] = {};
PlayTimeRecord PlayTime = {};

// The story's chapter titles; chapters it has not reached yet show their number.
const char* const ChapterTitles[kChapterTitleCount] = {
    "",         "제１장　그치지　않는　바람", "제２장　동굴을　지나서",   "제３장",   "제４장",   "제５장",   "제６장",
    "제７장",   "제８장",   "제９장",   "제１０장", "제１１장", "제１２장", "제１３장",
    "제１４장", "제１５장", "제１６장", "제１７장", "제１８장", "제１９장", "제２０장"};
// The place of each field map the story visits; the others show their number.
const char* const PlaceNames[kPlaceNameCount] = {
    "０",   "시험의　들판",   "２",   "３",   "４",   "５",   "６",   "７",   "８",   "９",   "１０",
    "１１", "１２", "１３", "１４", "１５", "１６", "１７", "１８", "１９", "２０", "２１",
    "２２", "２３", "２４", "２５", "２６", "２７", "２８", "２９", "３０", "３１", "３２",
    "３３", "３４", "３５", "３６", "３７", "３８", "３９", "４０", "４１", "４２", "４３",
    "４４", "４５", "４６", "４７", "４８", "４９", "５０", "５１", "５２", "５３", "５４",
    "５５", "５６", "５７", "５８", "５９", "６０", "６１", "６２", "바람의　마을", "６４", "６５",
    "６６", "６７", "비의　마을", "６９", "바람의　거리", "７１", "７２", "고향　마을"};

namespace {

const char kEmptySlotTitle[] = "－－－－－－미사용－－－－－－";
const char kEmptySlotPlace[] = "미사용　영역입니다．새로　저장할　수　있습니다．";
const char kSavePlaceFormat[] = "저장장소：<c3%s>";

// The unsigned form of the -1 that the roster and party tables store for "none".
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint8_t kFreeMember = 255;
constexpr int kNewGameMap = 63;
constexpr int kLowerArrivalMap = 73;  // arrives 8 half-cells lower than it was saved

// The slot file being written or read, with room for one byte more than a slot to tell a long
// file.
struct SlotSpace {
  SaveBuffer data;
  uint8_t beyond[4];
};
// One static image shared by ReadSlot, SaveGame and LoadGame. Each read or save overwrites it, so
// a reference into it holds only until the next one.
SlotSpace Slot;

// Slot 3 gives "tpdata03.kts": 12 characters and the terminator, within the 16 bytes.
void SlotFileName(int slot, char (&name)[16]) { std::snprintf(name, sizeof name, "tpdata%02d.kts", slot); }

// Files exist for 0-8 only. Entry 9, the live header that HeaderEntry accepts, is refused here.
bool IsSaveSlot(int slot) {
  if (slot >= 0 && slot < kSaveSlotCount) return true;
  ErrorPrint("세이브 슬롯 %d은 범위 밖입니다\n", slot);
  return false;
}

// The 64-bit parameters let signed and unsigned 32-bit fields be compared by value: an unsigned
// 0xFFFFFFFF arrives as 4294967295 and not as -1.
bool InRange(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// A character index of the roster or the walking party: 0-7 in a used slot, also -1 in a free one.
bool IsMember(uint32_t character, bool used) {
  // The index is unsigned, so a stored -1 fails the first test and passes only through kNone in a
  // free slot.
  return character < kPlayableCount || (!used && character == kNone);
}

// Every value of the slot that indexes a table (in the records: of the present characters and of
// the roster's); quantities are left as they are.
bool CheckSlot(const SaveBuffer& b, const char* name) {
  // The roster has to pass first: the member table further down is indexed with the characters of
  // its used slots.
  for (int r = 0; r < kRosterSlots; ++r) {
    const RosterSlot& s = b.roster[r];
    if (!IsMember(s.character, s.used != 0) || !InRange(s.fieldSlot, -1, kFieldSlots - 1)) {
      ErrorPrint("%s: 동료 %d (캐릭터 %u, 필드 %d)가 잘못되었습니다\n", name, r, s.character, s.fieldSlot);
      return false;
    }
  }
  for (int f = 0; f < kFieldSlots; ++f) {
    const FieldPartySlot& s = b.party[f];
    if (!IsMember(s.character, s.active != 0) ||
        !(s.rosterSlot < kRosterSlots || (!s.active && s.rosterSlot == kNone))) {
      ErrorPrint("%s: 파티 %d (캐릭터 %u, 동료 %u)가 잘못되었습니다\n", name, f, s.character, s.rosterSlot);
      return false;
    }
  }
  // The game saves only with a leader walking in field slot 0.
  if (!b.party[0].active) {
    ErrorPrint("%s: 선두 캐릭터가 없습니다\n", name);
    return false;
  }
  // A record counts when it is marked present or a used roster slot names it. The others are
  // skipped, so whatever they hold cannot reject the file.
  bool member[kPlayableCount] = {};
  for (const RosterSlot& s : b.roster)
    if (s.used) member[s.character] = true;
  for (int c = 0; c < kPlayableCount; ++c) {
    const CharacterRecord& r = b.records[c];
    if (!r.present && !member[c]) continue;
    // The highest classId accepted is kClassCount - 2, which keeps classId + 1 a valid class index
    // too.
    bool ok = InRange(r.stats.level, 1, kMaxLevel) && r.classId + 1 < kClassCount &&
              InRange(r.fieldSlot, -1, kFieldSlots - 1);
    for (const ClassSlot& k : r.classSlots) ok = ok && k.classNumber < kClassCount && k.classLevel <= 9;
    // Equipment may be -1 or 0, while a used bag stack needs an id of at least 1.
    for (int16_t item : r.equipment) ok = ok && InRange(item, -1, kItemTableSize - 1);
    if (!ok) {
      ErrorPrint("%s: 캐릭터 %d의 기록이 잘못되었습니다\n", name, c);
      return false;
    }
  }
  // A level is required only of rooms with a kind of 0 or more; a room of kind -1 may carry level
  // 0, as a new game's rooms do.
  for (const HouseRoom& room : b.houseRooms.rooms) {
    if (!InRange(room.kind, -1, 6) || (room.kind >= 0 && !InRange(room.level, 1, 3))) {
      ErrorPrint("%s: 방 (%d, %d)가 잘못되었습니다\n", name, room.kind, room.level);
      return false;
    }
  }
  if (!InRange(b.houseRooms.houseLevel, 1, 3)) {
    ErrorPrint("%s: 집 레벨 %u가 잘못되었습니다\n", name, b.houseRooms.houseLevel);
    return false;
  }
  // The count bounds the loop below, so it is tested before any stack is read. Stacks past the
  // count are not looked at.
  if (b.bag.used > kBagStacks) {
    ErrorPrint("%s: 아이템 수 %u가 너무 큽니다\n", name, b.bag.used);
    return false;
  }
  for (uint32_t i = 0; i < b.bag.used; ++i) {
    if (!InRange(b.bag.stacks[i].id, 1, kItemTableSize - 1)) {
      ErrorPrint("%s: 아이템 %u의 번호 %d가 잘못되었습니다\n", name, i, b.bag.stacks[i].id);
      return false;
    }
  }
  if (b.map >= kPlaceNameCount) {
    ErrorPrint("%s: 맵 %u은 범위 밖입니다\n", name, b.map);
    return false;
  }
  // The leader's place, in half-cells, lies on a map of at most kMaxMapSide cells a side, facing
  // one of the eight directions.
  constexpr int64_t kHalfCells = 2 * int64_t{kMaxMapSide};
  if (!InRange(b.leaderX, 0, kHalfCells - 1) || !InRange(b.leaderY, 0, kHalfCells - 1) ||
      !InRange(b.leaderDirection, 0, 7)) {
    ErrorPrint("%s: 선두의 위치 (%d, %d), 방향 %d가 잘못되었습니다\n", name, b.leaderX, b.leaderY, b.leaderDirection);
    return false;
  }
  return true;
}

// Reads the slot file into Slot.data: true when it is one whole slot, used and sound.
bool ReadSlot(int slot) {
  char name[16];
  SlotFileName(slot, name);
  platform::File* f = platform::OpenRead(name);
  if (!f) return false;
  // The bytes are read only when the file has exactly the size of a slot, so neither a longer nor
  // a shorter file changes Slot. A missing or zero-length file fails without a message, since that
  // is an ordinary unused slot.
  const int64_t size = platform::FileSize(f);
  const int64_t n = size == int64_t{kSaveFileSize} ? platform::ReadBytes(f, &Slot, kSaveFileSize) : 0;
  platform::CloseFile(f);
  if (size != int64_t{kSaveFileSize}) {
    if (size > 0) ErrorPrint("%s: 크기 %lld는 세이브 파일이 아닙니다\n", name, static_cast<long long>(size));
    return false;
  }
  if (n != int64_t{kSaveFileSize}) {
    ErrorPrint("%s: 읽을 수 없습니다\n", name);
    return false;
  }
  // The used byte is tested first: an image marked empty is turned down without running CheckSlot
  // and its messages.
  return Slot.data.header.used != 0 && CheckSlot(Slot.data, name);
}

// text into buffer, cut to size bytes with the terminator and never inside a two-byte character.
void CopyText(char* buffer, size_t size, const char* text) {
  // A null buffer or zero size writes nothing, so the text getters can be called for their answer
  // alone. With size 4 and two two-byte characters, the first brings n to 2; the second would need
  // 2 + 2 >= 4 and leave no room for the terminator, so 2 bytes and the 0 are written.
  if (!buffer || size == 0) return;
  size_t n = 0;
  while (text[n]) {
    const size_t step = static_cast<unsigned char>(text[n]) >= 0x80 && text[n + 1] ? 2 : 1;
    if (n + step >= size) break;
    n += step;
  }
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
}

// Unlike IsSaveSlot this admits entry 9, so the running game can be listed like a slot.
const SaveHeader* HeaderEntry(int slot) {
  return slot >= 0 && slot <= kLiveHeader ? &SaveHeaderTable[slot] : nullptr;
}

}  // namespace

// Taking the stamp together with the clock keeps the time before this call out of the new count.
void SetPlayTime(uint32_t ms) {
  PlayTime.clock = ms;
  PlayTime.stamp = platform::TimeMs();
}

// The unsigned difference survives the wrap of the clock: from stamp 0xFFFFFFF0 to now 0x10 it is
// 0x20, 32 ms. Two updates must lie less than 2^32 ms (some 49 days) apart, or whole turns of the
// clock are lost.
void UpdatePlayTime() {
  const uint32_t now = platform::TimeMs();
  PlayTime.clock += now - PlayTime.stamp;
  PlayTime.stamp = now;
}

// Answers the total as of the last UpdatePlayTime; it does not advance the clock itself.
uint32_t GetPlayTime() { return PlayTime.clock; }

// Refreshes the live entry in place. The story values and the map keep only their low byte (300
// would become 44), so LoadGame takes the full values from the rest of the image.
void BuildSaveHeader() {
  UpdatePlayTime();
  SaveHeader& h = SaveHeaderTable[kLiveHeader];
  h.used = 2;
  h.chapter = static_cast<uint8_t>(ScenarioVars[0]);
  h.progress = static_cast<uint8_t>(ScenarioVars[1]);
  h.map = static_cast<uint8_t>(CurrentEventMap);
  h.playTime = GetPlayTime();
  for (int r = 0; r < kRosterSlots; ++r) {
    const uint32_t c = Roster[r].character;
    // Only the character byte is written for a free slot. Its level and points keep what an
    // earlier build left there, so readers must test for 255 first.
    if (!Roster[r].used || c >= kPlayableCount) {
      h.characters[r] = kFreeMember;
      continue;
    }
    const CharacterRecord& record = CharacterTable[c];
    h.characters[r] = static_cast<uint8_t>(c);
    h.levels[r] = record.stats.level;
    h.hp[r] = static_cast<uint16_t>(record.stats.hp);
    h.maxHp[r] = static_cast<uint16_t>(GetMaxHP(static_cast<int>(c)));
    h.sp[r] = static_cast<uint16_t>(record.stats.sp);
    h.maxSp[r] = static_cast<uint16_t>(GetMaxMP(static_cast<int>(c)));
  }
}

// Each slot goes through the full check of ReadSlot, so a file that LoadGame would refuse is
// listed as empty and not offered with its header. Slot holds the last image read afterwards.
void ReadSaveHeaders() {
  for (int slot = 0; slot < kSaveSlotCount; ++slot) {
    if (ReadSlot(slot))
      SaveHeaderTable[slot] = Slot.data.header;
    else
      SaveHeaderTable[slot] = SaveHeader{};
  }
  BuildSaveHeader();
}

// A slot outside 0-9 answers 0 just as an empty one does; only the text tells them apart.
int GetSlotTitle(int slot, char* buffer, size_t size) {
  const SaveHeader* h = HeaderEntry(slot);
  if (!h) {
    CopyText(buffer, size, "");
    return 0;
  }
  // CheckSlot does not look at the header's chapter, so the index is bounded here before the title
  // table is read.
  if (h->used == 0)
    CopyText(buffer, size, kEmptySlotTitle);
  else
    CopyText(buffer, size, h->chapter < kChapterTitleCount ? ChapterTitles[h->chapter] : "");
  return h->used;
}

int GetSlotPlace(int slot, char* buffer, size_t size) {
  const SaveHeader* h = HeaderEntry(slot);
  if (!h) {
    CopyText(buffer, size, "");
    return 0;
  }
  // The header's map byte is separate from the map number CheckSlot tests, so it needs its own
  // bound before PlaceNames is indexed.
  if (h->used == 0) {
    CopyText(buffer, size, kEmptySlotPlace);
  } else if (h->map < kPlaceNameCount) {
    char text[64];
    std::snprintf(text, sizeof text, kSavePlaceFormat, PlaceNames[h->map]);
    CopyText(buffer, size, text);
  } else {
    CopyText(buffer, size, "");
  }
  return h->used;
}

// The slot and the leader are checked before Slot is touched. CheckSlot demands an active leader
// as well, so a save without one could not be loaded again.
int SaveGame(int slot) {
  if (!IsSaveSlot(slot)) return 0;
  const FieldPartySlot& lead = FieldParty[0];
  if (!lead.active || lead.character >= kPlayableCount) {
    ErrorPrint("SaveGame: 선두 캐릭터가 없습니다\n");
    return 0;
  }
  // This has to run before the header is copied, or the file would carry old points and an old
  // play time.
  BuildSaveHeader();
  SaveBuffer& b = Slot.data;
  // Clearing the whole image first writes zeros for the padding and for any gaps between fields,
  // and not remains of the slot handled before.
  std::memset(&b, 0, sizeof b);
  b.header = SaveHeaderTable[kLiveHeader];
  std::memcpy(b.roster, Roster, sizeof b.roster);
  std::memcpy(b.party, FieldParty, sizeof b.party);
  std::memcpy(b.records, CharacterTable, sizeof b.records);
  std::memcpy(b.techLearn, TechLearnTable, sizeof b.techLearn);
  std::memcpy(b.magicLearn, MagicLearnTable, sizeof b.magicLearn);
  b.houseRooms = HouseRooms;
  b.bag = ItemBag[0];
  std::memcpy(b.chestFlags, ChestOpenedFlags, sizeof b.chestFlags);
  std::memcpy(b.scenarioVars, ScenarioVars, sizeof b.scenarioVars);
  b.gold = GetMoney();
  b.bank = GetBankBalance();
  b.coins = GetCoins();
  std::memcpy(b.forged, ForgedItemTable, sizeof b.forged);
  b.map = static_cast<uint32_t>(CurrentEventMap);
  const CharacterRecord& leader = CharacterTable[lead.character];
  // Clearing the lowest bit moves a leader caught between cells back to the start of the cell:
  // half-cell 37 is stored as 36.
  b.leaderX = leader.x & ~1;
  b.leaderY = leader.y & ~1;
  b.leaderZ = leader.z;
  b.leaderDirection = leader.direction;

  char name[16];
  SlotFileName(slot, name);
  if (WriteWholeFile(name, &b, kSaveFileSize) != kSaveFileSize) {
    ErrorPrint("%s: 저장하지 못했습니다\n", name);
    return 0;
  }
  return 1;
}

namespace {

// A race the game before left running (the title reached from the course) is not the next
// game's: its next dungeon would start as the race's course.
void EndRaceOfTheLastGame() {
  SetRaceRunning(0);
  MonsterRaceFlag = 0;
  RaceRoundCount = 0;
  RaceWinnerMonster = -1;
}

}  // namespace

// ReadSlot does all the checking before the first copy, so every return of 0 leaves the running
// game's tables as they were.
int LoadGame(int slot) {
  if (!IsSaveSlot(slot) || !ReadSlot(slot)) return 0;
  const SaveBuffer& b = Slot.data;
  std::memcpy(Roster, b.roster, sizeof b.roster);
  std::memcpy(FieldParty, b.party, sizeof b.party);
  std::memcpy(CharacterTable, b.records, sizeof b.records);
  std::memcpy(TechLearnTable, b.techLearn, sizeof b.techLearn);
  std::memcpy(MagicLearnTable, b.magicLearn, sizeof b.magicLearn);
  HouseRooms = b.houseRooms;
  ItemBag[0] = b.bag;
  std::memcpy(ChestOpenedFlags, b.chestFlags, sizeof b.chestFlags);
  std::memcpy(ScenarioVars, b.scenarioVars, sizeof b.scenarioVars);
  CopyEndingFlagVar();
  Gold = b.gold;  // SetMoney refuses 0
  BankBalance = b.bank;
  SetCoins(b.coins);
  EndRaceOfTheLastGame();
  std::memcpy(ForgedItemTable, b.forged, sizeof b.forged);
  // Chapter and progress stay as the story variables hold them; the header has their low bytes.
  const int y = b.map == kLowerArrivalMap ? b.leaderY + 8 : b.leaderY;
  // On map 73 the leader enters 8 half-cells, four cells, further down: saved at y 20, he arrives
  // at 28. On every other map the saved y is used as it is.
  EnterFieldMap(3, 0, 0, static_cast<int>(b.map), b.leaderX, y, b.leaderDirection);
  // Set last, so that the time spent loading is not added to the saved play time.
  SetPlayTime(b.header.playTime);
  return 1;
}

int ResetGameState() {
  // The table is zeroed before the character data is loaded, so a field the loader does not set
  // cannot keep a value of the previous game.
  std::memset(CharacterTable, 0, sizeof(CharacterRecord) * kPlayableCount);
  LoadCharacterData();
  ResetHouseRooms(1);
  ItemBag[0] = ItemBagRecord{};
  std::memset(ChestOpenedFlags, 0, sizeof ChestOpenedFlags);
  std::memset(ScenarioVars, 0, sizeof ScenarioVars);
  CopyEndingFlagVar();
  Gold = 0;
  BankBalance = 0;
  SetCoins(0);
  EndRaceOfTheLastGame();
  // Only these two fields are cleared; anything else in an entry stays.
  for (ForgedItem& f : ForgedItemTable) f.level = f.attribute = 0;
  // This must come after ScenarioVars is zeroed, since the clear would wipe the chapter and
  // progress again.
  SetScenarioProgress(1, 0);
  EnterFieldMap(3, 0, 0, kNewGameMap, 0, 0, 0);
  SetPlayTime(0);
  return 1;
}

// With full nonzero, room 0 gets kind 0 at level 1, the six others are marked -1, and the house
// starts at level 1, values that CheckSlot accepts. With full 0 the record is left all zero.
void ResetHouseRooms(int full) {
  std::memset(&HouseRooms, 0, sizeof HouseRooms);
  if (full == 0) return;
  HouseRooms.rooms[0] = {0, 1};
  for (int i = 1; i < 7; ++i) HouseRooms.rooms[i] = {-1, 0};
  HouseRooms.houseLevel = 1;
}

}  // namespace kt
