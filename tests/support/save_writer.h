// Save slots "tpdata%02d.kts" for fixtures: the 21,704-byte slot file written field by field at
// the offsets of its layout (the game's own records are not used, so the layout is checked
// independently).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/pack_writer.h"
#include "tests/support/table_writer.h"

namespace kt::test {

constexpr size_t kSaveSlotBytes = 21704;
constexpr size_t kSaveRecordBytes = 1216;

// One character record (1216 bytes).
struct SaveRecordDef {
  StatDef stats;
  std::array<uint32_t, 6> statusWords = {};
  std::array<uint8_t, 16> statusBytes = {};
  std::array<int, 4> equipment = {-1, -1, -1, -1};
  std::array<int, 7> elements = {};
  int present = 0;
  int fieldSlot = -1;
  int fieldUnit = 0, animeSlot = 0;
  int x = 0, y = 0, z = 0, direction = 0, action = 0;
  int footWidth = 0, footHeight = 0, offsetX = 0, offsetY = 0;
  uint32_t unitData = 0, hitReaction = 0;
  std::string name;  // KS X 1001, at most 16 bytes
  int classId = 0;
  int specialWeapon = 0;
  struct Slot {
    int classNumber = 0, classLevel = 0, classExp = 0;
  };
  std::array<Slot, 6> classSlots = {};
};

struct SaveSlotDef {
  // The header: used byte, chapter, progress and map bytes, the members by roster slot (255 free)
  // with level, HP, maximum HP, SP and maximum SP, and the play time in ms.
  int used = 2;
  int chapter = 0, progress = 0, mapByte = 0;
  std::array<int, 8> members = {255, 255, 255, 255, 255, 255, 255, 255};
  std::array<int, 8> levels = {}, hp = {}, maxHp = {}, sp = {}, maxSp = {};
  uint32_t playTime = 0;

  struct RosterDef {
    uint32_t used = 0;
    int64_t character = -1;
    int fieldSlot = -1;
  };
  std::array<RosterDef, 8> roster = {};
  struct PartyDef {
    uint32_t active = 0;
    int64_t character = -1, rosterSlot = -1;
  };
  std::array<PartyDef, 3> party = {};
  std::array<SaveRecordDef, 8> records = {};
  // Rows of 128 technique and 48 spell entries per character; shorter rows end in zeros.
  std::array<std::vector<LearnDef>, 8> techLearn = {}, magicLearn = {};
  struct RoomDef {
    int kind = -1, level = 0;
  };
  std::array<RoomDef, 7> rooms = {};
  int houseLevel = 1;
  struct StackDef {
    int id = 0, count = 0;
    uint32_t reserved = 0;
  };
  std::vector<StackDef> bag;  // stacks 0.. in order
  int64_t bagUsed = -1;       // the used-stack count; -1: the number of stacks
  std::array<uint8_t, 256> chestFlags = {};
  std::array<uint32_t, 256> scenarioVars = {};
  uint32_t gold = 0, bank = 0, coins = 0;
  struct ForgeDef {
    int id = 0, level = 0, attribute = 0;
  };
  std::array<ForgeDef, 10> forged = {};
  uint32_t map = 0;
  int leaderX = 0, leaderY = 0, leaderZ = 0, leaderDirection = 0;
};

// The slot file.
Bytes SaveSlotFile(const SaveSlotDef& def);

// Fills the header and the leader's position as the game derives them: members, levels, HP and
// SP from the used roster slots and their records (maximum HP and SP are the records' base values
// grown by the percentage of the record's class in classBonus: {max HP, max SP} by class id),
// chapter, progress and map bytes from variables 0 and 1 and the map, the leader's x and y from
// the record of field slot 0 with the lowest bit cleared.
void DeriveSaveHeader(SaveSlotDef* def, const std::vector<std::array<int, 2>>& classBonus = {});

}  // namespace kt::test
