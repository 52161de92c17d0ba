// Save slots: nine files "tpdata%02d.kts", each one SaveBuffer written and read whole; the slot
// headers the lists show, the play-time clock, the new-game reset and the house rooms' reset.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/house.h"
#include "game/characters.h"
#include "game/items.h"
#include "game/party.h"

namespace kt {

constexpr int kSaveSlotCount = 9;
constexpr int kLiveHeader = 9;  // the header entry of the running game
constexpr int kChapterTitleCount = 21;
constexpr int kPlaceNameCount = 74;  // one per field map number

// The first 88 bytes of a slot file. A free roster slot has character 255 and nothing else
// written.
struct SaveHeader {
  uint8_t used;      // 2 written by the game, 0 empty
  uint8_t chapter;   // low byte of story variable 0
  uint8_t progress;  // low byte of story variable 1
  uint8_t map;       // low byte of the field map number
  uint8_t characters[kRosterSlots];
  uint8_t levels[kRosterSlots];
  uint16_t hp[kRosterSlots];
  uint16_t maxHp[kRosterSlots];
  uint16_t sp[kRosterSlots];
  uint16_t maxSp[kRosterSlots];
  uint32_t playTime;  // ms
};
static_assert(sizeof(SaveHeader) == 88);
static_assert(offsetof(SaveHeader, chapter) == 1 && offsetof(SaveHeader, progress) == 2);
static_assert(offsetof(SaveHeader, map) == 3 && offsetof(SaveHeader, characters) == 4);
static_assert(offsetof(SaveHeader, levels) == 12 && offsetof(SaveHeader, hp) == 20);
static_assert(offsetof(SaveHeader, maxHp) == 36 && offsetof(SaveHeader, sp) == 52);
static_assert(offsetof(SaveHeader, maxSp) == 68 && offsetof(SaveHeader, playTime) == 84);

// A slot file: no signature, version or checksum.
struct SaveBuffer {
  SaveHeader header;
  RosterSlot roster[kRosterSlots];
  FieldPartySlot party[kFieldSlots];
  CharacterRecord records[kPlayableCount];
  LearnEntry techLearn[kPlayableCount][kTechLearnCount];
  LearnEntry magicLearn[kPlayableCount][kSpellLearnCount];
  HouseRoomsRecord houseRooms;
  uint8_t padding[2];
  ItemBagRecord bag;  // bag 0 and its used stacks
  uint8_t chestFlags[256];
  uint32_t scenarioVars[256];
  uint32_t gold;
  uint32_t bank;
  uint32_t coins;
  ForgedItem forged[kForgedItemCount];
  uint32_t map;
  int32_t leaderX;  // lowest bit cleared
  int32_t leaderY;  // lowest bit cleared
  int32_t leaderZ;
  int32_t leaderDirection;
};
constexpr size_t kSaveFileSize = 21704;
static_assert(sizeof(SaveBuffer) == kSaveFileSize);
static_assert(offsetof(SaveBuffer, roster) == 88 && offsetof(SaveBuffer, party) == 184);
static_assert(offsetof(SaveBuffer, records) == 220 && offsetof(SaveBuffer, techLearn) == 9948);
static_assert(offsetof(SaveBuffer, magicLearn) == 13020 && offsetof(SaveBuffer, houseRooms) == 14172);
static_assert(offsetof(SaveBuffer, padding) == 14202 && offsetof(SaveBuffer, bag) == 14204);
static_assert(offsetof(SaveBuffer, bag) + offsetof(ItemBagRecord, used) == 20348);
static_assert(offsetof(SaveBuffer, chestFlags) == 20352 && offsetof(SaveBuffer, scenarioVars) == 20608);
static_assert(offsetof(SaveBuffer, gold) == 21632 && offsetof(SaveBuffer, bank) == 21636);
static_assert(offsetof(SaveBuffer, coins) == 21640 && offsetof(SaveBuffer, forged) == 21644);
static_assert(offsetof(SaveBuffer, map) == 21684 && offsetof(SaveBuffer, leaderX) == 21688);
static_assert(offsetof(SaveBuffer, leaderY) == 21692 && offsetof(SaveBuffer, leaderZ) == 21696);
static_assert(offsetof(SaveBuffer, leaderDirection) == 21700);

struct PlayTimeRecord {
  uint32_t clock;  // ms of play
  uint32_t stamp;  // the clock's time of the last update
};

// Entries 0-8 mirror the slot files (all empty at start), entry 9 the running game.
extern SaveHeader SaveHeaderTable[kSaveSlotCount + 1];
extern PlayTimeRecord PlayTime;
extern const char* const ChapterTitles[kChapterTitleCount];
extern const char* const PlaceNames[kPlaceNameCount];

// Play time, counted in u32 milliseconds across the clock's wrap.
void SetPlayTime(uint32_t ms);
void UpdatePlayTime();
uint32_t GetPlayTime();

// Header entry 9 from the running game (the play time updated first).
void BuildSaveHeader();
// Headers 0-8 from the slot files; a missing, short, long or damaged file lists as empty. Then
// BuildSaveHeader.
void ReadSaveHeaders();
// The list text of header entry slot (0-9): its chapter title, or the empty-slot text. Answers
// the used byte. The text is cut to size bytes with its terminator, never inside a character.
int GetSlotTitle(int slot, char* buffer, size_t size);
// The detail text: the save place of the slot's map, or the empty-slot text. Answers the used byte.
int GetSlotPlace(int slot, char* buffer, size_t size);

// Writes the running game into slot 0-8: 1 when the whole file was written, 0 otherwise (no
// leader, a bad slot, a failed write; the old file then stays as it was).
int SaveGame(int slot);
// Restores the running game from slot 0-8 and asks for its map and the leader's cell: 1, or 0
// with nothing changed when the file is missing, not one whole slot, empty or damaged.
int LoadGame(int slot);
// The new-game reset of the saved state; the field request becomes map 63 at (0, 0). Answers 1.
int ResetGameState();
void ResetHouseRooms(int full);

}  // namespace kt
