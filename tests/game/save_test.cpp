/*
 * Checks saving and loading of slot files against the game's global tables. A fixture resets those
 * tables and gives the test a folder of its own; tests then either fill the globals and call
 * SaveGame, or write a slot from a definition and call LoadGame. Snapshots of the globals and raw
 * file bytes show what changed and what must not. Loading only requests the field map, so a test
 * that saves again must first set CurrentEventMap itself. The clock is simulated, which makes play
 * time exact.
 */
#include "game/save.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "battle/tactical_frame.h"
#include "frontend/coins_race.h"
#include "frontend/house.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/transitions.h"
#include "game/triggers.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/support/save_writer.h"
#include "tests/support/table_writer.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::SaveSlotDef;

// Everything a slot saves, and what loading one hands on.
struct GameState {
  CharacterRecord records[kPlayableCount];
  RosterSlot roster[kRosterSlots];
  FieldPartySlot party[kFieldSlots];
  LearnEntry techLearn[kPlayableCount][kTechLearnCount];
  LearnEntry magicLearn[kPlayableCount][kSpellLearnCount];
  HouseRoomsRecord house;
  ItemBagRecord bag;
  uint8_t chests[kChestFlagCount];
  uint32_t vars[256];
  uint32_t gold, bank, coins;
  ForgedItem forged[kForgedItemCount];
  TransitionRecord request;
  PlayTimeRecord playTime;

  static GameState Take() {
    GameState s;
    // Starts from zero bytes because the snapshots are compared as raw memory, where leftover
    // stack contents in padding could show up as differences.
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.records, CharacterTable, sizeof s.records);
    std::memcpy(s.roster, Roster, sizeof s.roster);
    std::memcpy(s.party, FieldParty, sizeof s.party);
    std::memcpy(s.techLearn, TechLearnTable, sizeof s.techLearn);
    std::memcpy(s.magicLearn, MagicLearnTable, sizeof s.magicLearn);
    s.house = HouseRooms;
    s.bag = ItemBag[0];
    std::memcpy(s.chests, ChestOpenedFlags, sizeof s.chests);
    std::memcpy(s.vars, ScenarioVars, sizeof s.vars);
    s.gold = Gold;
    s.bank = BankBalance;
    s.coins = Coins;
    std::memcpy(s.forged, ForgedItemTable, sizeof s.forged);
    s.request = TransitionRequest;
    s.playTime = PlayTime;
    return s;
  }
};

// Compares the size of the first argument, so both must have the same type. The macro ends in an
// open stream expression, which lets callers append their own text with <<.
#define EXPECT_SAME_BYTES(a, b) EXPECT_EQ(std::memcmp(&(a), &(b), sizeof(a)), 0) << #a

// Every saved table equal; the request, the play time and story variable 2 are compared by the
// callers that expect them to differ.
void ExpectSameSavedState(const GameState& a, const GameState& b) {
  for (int c = 0; c < kPlayableCount; ++c) EXPECT_SAME_BYTES(a.records[c], b.records[c]) << " of " << c;
  EXPECT_SAME_BYTES(a.roster, b.roster);
  EXPECT_SAME_BYTES(a.party, b.party);
  EXPECT_SAME_BYTES(a.techLearn, b.techLearn);
  EXPECT_SAME_BYTES(a.magicLearn, b.magicLearn);
  EXPECT_SAME_BYTES(a.house, b.house);
  EXPECT_SAME_BYTES(a.bag, b.bag);
  EXPECT_SAME_BYTES(a.chests, b.chests);
  // Compares one variable at a time, not the whole array, so that a failure names the variable.
  for (int v = 0; v < 256; ++v) {
    // A load replaces this variable with the ending flag: FillDistinctiveState sets 5, and after
    // loading it reads 1.
    if (v == 2) continue;
    EXPECT_EQ(a.vars[v], b.vars[v]) << "story variable " << v;
  }
  EXPECT_EQ(a.gold, b.gold);
  EXPECT_EQ(a.bank, b.bank);
  EXPECT_EQ(a.coins, b.coins);
  EXPECT_SAME_BYTES(a.forged, b.forged);
}

// The strict form, for loads that are refused: not even the pending request, the play time or
// variable 2 may move.
void ExpectSameState(const GameState& a, const GameState& b) {
  ExpectSameSavedState(a, b);
  EXPECT_EQ(a.vars[2], b.vars[2]);
  EXPECT_SAME_BYTES(a.request, b.request);
  EXPECT_SAME_BYTES(a.playTime, b.playTime);
}

// Reads four bytes, lowest first: 40 E2 01 00 gives 0x0001E240, which is 123456. The top byte is
// made unsigned before the shift so that a value of 0x80 or more does not shift into the sign bit
// of an int. The caller must make sure that at + 3 is inside the file.
uint32_t Le32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Byte for byte, naming the first difference.
void ExpectSameBytes(const Bytes& a, const Bytes& b) {
  // Must come first: the mismatch below takes its length from a alone and would read past the end
  // of a shorter b.
  ASSERT_EQ(a.size(), b.size());
  // Equal files give the end of a, so the offset then equals the size.
  const size_t at = static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
  EXPECT_EQ(at, a.size()) << "first difference at offset " << at;
}

// The request for field map map at (x, y) facing dir that loading and a new game make (origin 3).
void ExpectFieldRequest(uint32_t map, uint32_t x, uint32_t y, uint32_t dir) {
  // The fields aux1 and aux2 are not compared here, since a field request leaves whatever they
  // held before.
  const TransitionRecord& r = TransitionRequest;
  EXPECT_EQ(r.kind, 1u);
  EXPECT_EQ(r.origin, 3u);
  EXPECT_EQ(r.originMap, 0u);
  EXPECT_EQ(r.originAux, 0u);
  EXPECT_EQ(r.number, map);
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.dir, dir);
}

std::string SlotName(int slot) {
  char name[16];
  // Two digits with a leading zero, so slot 3 gives "tpdata03.kts".
  std::snprintf(name, sizeof name, "tpdata%02d.kts", slot);
  return name;
}

// While it exists, this thread lacks the capability to write past permission bits (which root
// has), so a read-only folder refuses it as it refuses any user.
class WithoutFileOverride {
 public:
  WithoutFileOverride() {
    // Version 3 of this call fills two 32-bit words per capability set, hence the arrays of two.
    // If the call fails, dropped_ stays false and the destructor changes nothing.
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2];
    std::memcpy(reduced, saved_, sizeof reduced);
    // Clears the bit in the effective set only. It stays in the permitted set, which is what
    // allows the destructor to raise it again.
    reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~WithoutFileOverride() {
    // Restores only what was really dropped; after a failed call there is nothing to undo.
    if (dropped_) syscall(SYS_capset, &header_, saved_);
  }
  // A copy would restore the capability at its own end, while the original is still meant to hold
  // it down.
  WithoutFileOverride(const WithoutFileOverride&) = delete;
  WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

 private:
  // A process id of 0 means the calling thread.
  __user_cap_header_struct header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  // True only once the reduced set is in force.
  bool dropped_ = false;
};

// A fresh game state in a game folder of its own (no data files), with the ending flag set; the
// forged items' ids are put back afterwards.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before a test can alter the ids: tests overwrite them directly or by loading a slot,
    // and the table is global, so later tests would see the change.
    std::memcpy(forgedIds, ForgedItemTable, sizeof forgedIds);
    std::memset(CharacterTable, 0, sizeof CharacterTable);
    LoadCharacterTables();  // no files here: every table zero
    ClearParty();
    std::memset(TechLearnTable, 0, sizeof TechLearnTable);
    std::memset(MagicLearnTable, 0, sizeof MagicLearnTable);
    ResetHouseRooms(1);
    for (ItemBagRecord& b : ItemBag) b = ItemBagRecord{};
    std::memset(ChestOpenedFlags, 0, sizeof ChestOpenedFlags);
    std::memset(ScenarioVars, 0, sizeof ScenarioVars);
    Gold = BankBalance = 0;
    Coins = kMaxCoins;
    std::memset(SaveHeaderTable, 0, sizeof SaveHeaderTable);
    PlayTime = {};
    TransitionRequest = {};
    CurrentEventMap = 0;
    // The source of the 1 that tests expect in story variable 2 after a load or a new game.
    SettingsBlock.EndingFlag = 1;
  }
  void TearDown() override {
    std::memcpy(ForgedItemTable, forgedIds, sizeof forgedIds);
    SettingsBlock.EndingFlag = 0;
  }

  // Values other than the defaults in every saved field: eight present records of patterned
  // bytes with sound levels, classes and equipment; six of them in the roster, three walking;
  // patterned learning tables; odd house rooms; 300 stacks; chest flags; story variables with a
  // progress of 300; gold, bank and coins; forge levels and attributes; map 41 with the leader at
  // (37, 23), height 12, direction 5; 1:02:03 of play.
  static void FillDistinctiveState() {
    for (int c = 0; c < kPlayableCount; ++c) {
      auto* bytes = reinterpret_cast<uint8_t*>(&CharacterTable[c]);
      // The pattern differs by character and by byte, so a swapped record or a shifted field
      // cannot compare equal by chance. The lines below then replace the fields that loading
      // checks for range.
      for (size_t i = 0; i < sizeof(CharacterRecord); ++i) bytes[i] = static_cast<uint8_t>(c * 31 + i * 7 + 1);
      CharacterRecord& r = CharacterTable[c];
      r.present = 1;
      // Gives 10 for character 0 up to 87 for character 7, all different and low enough to load.
      r.stats.level = static_cast<uint8_t>(10 + 11 * c);
      r.classId = static_cast<uint8_t>(c % 10);
      // The remainder by 10 keeps the class level in 0 to 9, because a slot with class level 10 is
      // refused.
      for (int k = 0; k < kClassSlotCount; ++k)
        r.classSlots[k] = {static_cast<uint8_t>(k + 1 + c % 3), static_cast<uint8_t>((c + k) % 10),
                           static_cast<uint16_t>(100 * k + c)};
      r.equipment[0] = static_cast<int16_t>(1 + c);
      r.equipment[1] = static_cast<int16_t>(100 + c);
      r.equipment[2] = 511;
      r.equipment[3] = -1;
      // Nobody walks yet; the loop over the walkers below sets the real field slots for three
      // characters.
      r.fieldSlot = -1;
    }
    // Character numbers by roster slot, deliberately not in order, so code that confuses a roster
    // slot with a character number fails. Characters 2 and 5 have records but are not in the
    // roster.
    const int company[6] = {3, 0, 6, 1, 7, 4};
    for (int s = 0; s < 6; ++s) Roster[s] = {1, static_cast<uint32_t>(company[s]), -1};
    const int walkers[3] = {1, 3, 0};  // roster slots of field slots 0-2: characters 0, 1, 3
    for (int f = 0; f < 3; ++f) {
      // A walking character is linked in three places that must agree: the field slot names
      // character and roster slot, and both the roster slot and the record name the field slot.
      // For f = 0 this is roster slot 1, character 0.
      const int r = walkers[f];
      FieldParty[f] = {1, Roster[r].character, static_cast<uint32_t>(r)};
      Roster[r].fieldSlot = f;
      CharacterTable[Roster[r].character].fieldSlot = static_cast<int16_t>(f);
    }
    auto* tech = reinterpret_cast<uint8_t*>(TechLearnTable);
    for (size_t i = 0; i < sizeof TechLearnTable; ++i) tech[i] = static_cast<uint8_t>(i * 5 + 3);
    auto* magic = reinterpret_cast<uint8_t*>(MagicLearnTable);
    for (size_t i = 0; i < sizeof MagicLearnTable; ++i) magic[i] = static_cast<uint8_t>(i * 11 + 9);
    const HouseRoom rooms[7] = {{3, 2}, {-1, 0}, {6, 3}, {0, 1}, {-1, 0}, {1, 2}, {2, 1}};
    std::memcpy(HouseRooms.rooms, rooms, sizeof rooms);
    HouseRooms.houseLevel = 3;
    // The second value stays within 1 to 511 and does not repeat, as 37 and 511 share no factor;
    // the third stays within 1 to 99. For i = 299 they are 333 and 3.
    for (int i = 0; i < 300; ++i)
      ItemBag[0].stacks[i] = {static_cast<uint32_t>(3 * i), 1 + (37 * i) % 511, 1 + i % 99};
    ItemBag[0].used = 300;
    // Gives only 0 or 1, without a plain alternation: flags 0 and 1 are set, 2 is clear, and 5 is
    // clear because both conditions hold.
    for (int i = 0; i < kChestFlagCount; ++i) ChestOpenedFlags[i] = (i % 2) ^ (i % 5 == 0);
    // The product wraps in 32 bits and spreads over all four bytes, so a variable stored too
    // narrowly would be noticed. The first three are then overwritten with chosen values.
    for (uint32_t v = 0; v < 256; ++v) ScenarioVars[v] = v * 2654435761u;
    ScenarioVars[0] = 7;
    // More than one byte holds: the header keeps only 44, its low byte, while the variable itself
    // must come back as 300.
    ScenarioVars[1] = 300;
    // Differs from the ending flag, so a test can tell a loaded 5 from a copied flag.
    ScenarioVars[2] = 5;
    Gold = 12345678;
    BankBalance = 87654321;
    Coins = 654321;
    for (int i = 0; i < kForgedItemCount; ++i) {
      ForgedItemTable[i].level = static_cast<int8_t>(i + 1);
      ForgedItemTable[i].attribute = static_cast<int8_t>(10 - i);
    }
    CurrentEventMap = 41;
    // Character 0 is the leader because the loop above put it in field slot 0. Its odd coordinates
    // show the rounding to even cells, from (37, 23) to (36, 22).
    CharacterRecord& leader = CharacterTable[0];
    leader.x = 37;
    leader.y = 23;
    leader.z = 12;
    leader.direction = 5;
    SetPlayTime(3723000);
  }

  // A company of characters 2 and 5 (5 walking alone as the leader) on map 12 at (20, 30), with a
  // few stacks, flags and variables; its header derived from the rest.
  static SaveSlotDef SmallSlot() {
    SaveSlotDef d;
    // Character 2 belongs to the company but does not walk, so its field slot is -1.
    d.roster[0] = {1, 2, -1};
    d.roster[1] = {1, 5, 0};
    // Points back at roster slot 1, which in turn names field slot 0; record 5 repeats that field
    // slot below.
    d.party[0] = {1, 5, 1};
    for (int c : {2, 5}) {
      test::SaveRecordDef& r = d.records[c];
      r.present = 1;
      r.stats.level = 7 + c;
      r.stats.exp = 1000 * c;
      r.stats.hp = 40 + c;
      r.stats.maxHp = 50 + c;
      r.stats.sp = 9;
      r.stats.maxSp = 20;
      r.stats.strength = 15;
      r.stats.tension = 120;
      r.statusWords = {0x10, 0, 0x300, 0, 0, 7};
      r.equipment = {4, 19, -1, -1};
      r.elements = {100, 200, 0, -100, 0, 0, 3};
      r.name = c == 2 ? "세라" : "미르";
      // Gives class ids 1 and 4. Id 4 has the 30 percent HP bonus that the slot list test works
      // out.
      r.classId = c - 1;
      r.direction = 2;
      for (int k = 0; k < 6; ++k) r.classSlots[k] = {1 + (c + k) % 3, k % 4, 10 * k};
    }
    d.records[5].fieldSlot = 0;
    d.records[5].x = 20;
    d.records[5].y = 30;
    d.records[5].z = 4;
    d.techLearn[2] = {{0x81, 2, 0}, {0x01, 3, 2}};
    d.magicLearn[5] = {{0x02, 1, 0}, {}, {0x81, 4, 1}};
    d.rooms[0] = {0, 1};
    d.rooms[3] = {4, 2};
    d.houseLevel = 2;
    d.bag = {{5, 3}, {6, 1}, {199, 99}};
    d.chestFlags[7] = d.chestFlags[200] = 1;
    d.scenarioVars[0] = 3;
    d.scenarioVars[1] = 12;
    // Has to match the flag, or saving the loaded slot again would not give the same bytes.
    d.scenarioVars[2] = 1;  // the ending flag of the fixture
    d.scenarioVars[40] = 0xDEADBEEF;
    d.gold = 5432;
    d.bank = 100;
    d.coins = 77;
    const int ids[10] = {199, 239, 279, 319, 359, 399, 427, 428, 429, 449};
    for (int i = 0; i < 10; ++i) d.forged[i] = {ids[i], i == 0 ? 3 : 0, i == 0 ? 2 : 0};
    d.map = 12;
    d.playTime = 99000;
    // Has to follow the fields it reads. A test that edits the map, the chapter variable or the
    // leader's cell afterwards calls it again; a test that wants a header at odds with the state
    // leaves the call out.
    test::DeriveSaveHeader(&d, kClassBonus);
    return d;
  }
  // {max HP, max SP} percentages by class id, as the Class.dat of WriteClasses has them.
  static inline const std::vector<std::array<int, 2>> kClassBonus = {{10, 0}, {-15, 5}, {20, 20}, {0, 0}, {30, 0}};
  void WriteClasses() const {
    // Begins with one blank entry, so the bonus of class id n lands in entry n + 1 of the file.
    std::vector<test::ClassDef> classes(1);
    for (const auto& b : kClassBonus) classes.push_back({{}, {b[0], b[1], 0, 0, 0}});
    folder.Write("DAT/Class.dat", test::ClassFile(classes));
    // SetUp read these tables while the folder was still empty, so they must be read again to pick
    // up the new file.
    LoadCharacterTables();
  }

  Bytes SlotFile(int slot) const { return folder.Read(SlotName(slot)); }
  std::vector<std::string> FolderFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.path()))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    // Directory order is not defined, so the names are sorted to make comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempGameFolder folder;
  ForgedItem forgedIds[kForgedItemCount];
};

TEST_F(SaveTest, ASavedGameLoadsBackWhole) {
  FillDistinctiveState();
  // Time passes without an update before the save. SaveGame has to count it in itself: 3723000 +
  // 5000 = 3728000.
  platform::headless::AdvanceTime(5000);
  ASSERT_EQ(SaveGame(3), 1);
  EXPECT_EQ(GetPlayTime(), 3728000u);
  const GameState saved = GameState::Take();

  ResetGameState();
  // The reset keeps the ids, so without this change the comparison below could not tell whether
  // loading restores them.
  for (ForgedItem& f : ForgedItemTable) f.id = 1;  // ids are not reset by a new game
  // Guards the test itself: if the reset had changed nothing, a load that did nothing would pass.
  ASSERT_NE(Gold, saved.gold);
  ASSERT_EQ(LoadGame(3), 1);

  const GameState loaded = GameState::Take();
  ExpectSameSavedState(saved, loaded);
  EXPECT_EQ(ScenarioVars[1], 300u) << "progress keeps its high bits";
  EXPECT_EQ(ScenarioVars[2], 1u) << "variable 2 copies the ending flag";
  ExpectFieldRequest(41, 36, 22, 5);  // the leader's even cell
  EXPECT_EQ(GetPlayTime(), 3728000u);

  // On arrival the field makes the map current; saving again changes no byte but variable 2's.
  CurrentEventMap = static_cast<int32_t>(TransitionRequest.number);
  ASSERT_EQ(SaveGame(4), 1);
  Bytes expected = SlotFile(3);
  // The story variables start at 20608 with four bytes each, so variable 2 is at offset 8. Slot 3
  // holds the original 5 there, and slot 4 the 1 that loading put in its place.
  expected.at(20608 + 8) = 1;
  ExpectSameBytes(SlotFile(4), expected);
}

TEST_F(SaveTest, TheFileHasTheSlotLayout) {
  FillDistinctiveState();
  Gold = 123456;
  ASSERT_EQ(SaveGame(0), 1);
  const Bytes file = SlotFile(0);
  ASSERT_EQ(file.size(), 21704u);
  // 123456 is 0x0001E240, stored lowest byte first.
  EXPECT_EQ(Bytes(file.begin() + 21632, file.begin() + 21636), (Bytes{0x40, 0xE2, 0x01, 0x00}));
  EXPECT_EQ(Le32(file, 21684), 41u);
  EXPECT_EQ(Le32(file, 21688), 36u) << "leader x 37 is stored as 36";
  EXPECT_EQ(Le32(file, 21692), 22u);
  EXPECT_EQ(Le32(file, 21696), 12u);
  EXPECT_EQ(Le32(file, 21700), 5u);
  EXPECT_EQ(file[0], 2);
  EXPECT_EQ(file[1], 7) << "chapter";
  // 300 & 0xFF is 44; the full value is checked further down among the story variables.
  EXPECT_EQ(file[2], 300 & 0xFF) << "the low byte of the progress";
  EXPECT_EQ(file[3], 41) << "map";
  // The company from FillDistinctiveState in roster order, with 255 for the two free slots.
  const uint8_t members[8] = {3, 0, 6, 1, 7, 4, 255, 255};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(file[4 + r], members[r]) << "roster slot " << r;
  // Levels follow the roster order too, so the first one belongs to character 3, not to character
  // 0.
  EXPECT_EQ(file[12], CharacterTable[3].stats.level);
  EXPECT_EQ(Le32(file, 84), GetPlayTime());
  EXPECT_EQ(Le32(file, 20348), 300u) << "used stacks of bag 0";
  EXPECT_EQ(Le32(file, 20608 + 4), 300u) << "story variable 1";
  EXPECT_EQ(Le32(file, 21640), 654321u) << "coins";
  EXPECT_EQ(file[14202], 0);
  EXPECT_EQ(file[14203], 0);
}

TEST_F(SaveTest, TheWritersSlotLoadsIntoItsStateAndSavesBackToItsBytes) {
  // The header's maximum HP includes the class bonus. Without these classes the header that
  // SaveGame builds would differ from the one in the definition, and the byte comparison at the
  // end would fail.
  WriteClasses();
  const SaveSlotDef def = SmallSlot();
  const Bytes bytes = test::SaveSlotFile(def);
  ASSERT_EQ(bytes.size(), 21704u);
  folder.Write(SlotName(5), bytes);
  ASSERT_EQ(LoadGame(5), 1);

  EXPECT_EQ(Roster[0].used, 1u);
  EXPECT_EQ(Roster[0].character, 2u);
  EXPECT_EQ(Roster[1].fieldSlot, 0);
  EXPECT_EQ(Roster[2].used, 0u);
  // The -1 for "none" reads as all bits set in this unsigned field.
  EXPECT_EQ(Roster[2].character, 0xFFFFFFFFu);
  EXPECT_EQ(FieldParty[0].character, 5u);
  EXPECT_EQ(FieldParty[0].rosterSlot, 1u);
  EXPECT_EQ(FieldParty[1].active, 0u);
  const CharacterRecord& mir = CharacterTable[5];
  EXPECT_EQ(mir.present, 1);
  EXPECT_EQ(mir.stats.level, 12);
  EXPECT_EQ(mir.stats.exp, 5000u);
  EXPECT_EQ(mir.stats.hp, 45);
  EXPECT_EQ(mir.stats.maxHp, 55);
  EXPECT_EQ(mir.stats.tension, 120);
  EXPECT_EQ(mir.status.words[2], 0x300u);
  EXPECT_EQ(mir.equipment[1], 19);
  EXPECT_EQ(mir.elements[3], -100);
  EXPECT_STREQ(mir.name, "미르");
  EXPECT_EQ(mir.classId, 4);
  EXPECT_EQ(mir.classSlots[4].classNumber, 1 + (5 + 4) % 3);
  EXPECT_EQ(mir.classSlots[4].classExp, 40);
  EXPECT_EQ(mir.x, 20);
  EXPECT_EQ(mir.z, 4);
  EXPECT_EQ(CharacterTable[0].present, 0);
  EXPECT_EQ(TechLearnTable[2][1].classNumber, 3);
  EXPECT_EQ(MagicLearnTable[5][2].flags, 0x81);
  EXPECT_EQ(HouseRooms.rooms[3].kind, 4);
  EXPECT_EQ(HouseRooms.houseLevel, 2);
  EXPECT_EQ(ItemBag[0].used, 3u);
  EXPECT_EQ(ItemBag[0].stacks[2].id, 199);
  EXPECT_EQ(ItemBag[0].stacks[2].count, 99);
  EXPECT_EQ(ChestOpenedFlags[200], 1);
  EXPECT_EQ(ScenarioVars[40], 0xDEADBEEFu);
  EXPECT_EQ(Gold, 5432u);
  EXPECT_EQ(BankBalance, 100u);
  EXPECT_EQ(Coins, 77u);
  EXPECT_EQ(ForgedItemTable[0].level, 3);
  EXPECT_EQ(GetPlayTime(), 99000u);
  // The leader's cell (20, 30) is already even, so nothing is rounded and the slot can be saved
  // back byte for byte.
  ExpectFieldRequest(12, 20, 30, 2);

  // Loading leaves a request and does not switch maps itself; SaveGame writes the current map, so
  // the arrival is played out here.
  CurrentEventMap = 12;
  ASSERT_EQ(SaveGame(6), 1);
  ExpectSameBytes(SlotFile(6), bytes);
}

TEST_F(SaveTest, ASaveOnMap73ReloadsEightHalfCellsLower) {
  SaveSlotDef d = SmallSlot();
  // The odd 41 is rounded to 40 in the saved position, and loading on this map adds 8, which gives
  // 48 in the request.
  d.records[5].y = 41;
  d.map = 73;
  // The leader's position was derived from the old cell and map, so it must be worked out again.
  test::DeriveSaveHeader(&d, kClassBonus);
  EXPECT_EQ(d.leaderY, 40);
  folder.Write(SlotName(1), test::SaveSlotFile(d));
  ASSERT_EQ(LoadGame(1), 1);
  ExpectFieldRequest(73, 20, 48, 2);
  EXPECT_EQ(CharacterTable[5].y, 41) << "the record itself keeps its cell";
}

TEST_F(SaveTest, ANewGameStartsFromTheResetState) {
  FillDistinctiveState();
  // Nonzero everywhere it matters, so that fields the new request sets can be told from those it
  // leaves, such as the 7 and 8 checked at the end.
  TransitionRequest = {9, 9, 9, 0, 9, 7, 8, 9, 9, 9};
  platform::headless::AdvanceTime(1000);
  ASSERT_EQ(ResetGameState(), 1);

  for (int c = 0; c < kPlayableCount; ++c) {
    CharacterRecord zero = {};
    // The one field that is not zero after a reset: 0 would place the character in the leader's
    // field slot, and -1 means none.
    zero.fieldSlot = -1;
    EXPECT_SAME_BYTES(CharacterTable[c], zero) << " of " << c;
  }
  for (const RosterSlot& r : Roster) EXPECT_EQ(r.used, 0u);
  for (const FieldPartySlot& f : FieldParty) EXPECT_EQ(f.active, 0u);
  EXPECT_EQ(HouseRooms.rooms[0].kind, 0);
  EXPECT_EQ(HouseRooms.rooms[0].level, 1);
  for (int i = 1; i < 7; ++i) {
    EXPECT_EQ(HouseRooms.rooms[i].kind, -1);
    EXPECT_EQ(HouseRooms.rooms[i].level, 0);
  }
  EXPECT_EQ(HouseRooms.houseLevel, 1);
  const ItemBagRecord empty = {};
  EXPECT_SAME_BYTES(ItemBag[0], empty);
  for (uint8_t f : ChestOpenedFlags) EXPECT_EQ(f, 0);
  EXPECT_EQ(ScenarioVars[0], 1u);
  EXPECT_EQ(ScenarioVars[1], 0u);
  EXPECT_EQ(ScenarioVars[2], 1u);
  for (int v = 3; v < 256; ++v) EXPECT_EQ(ScenarioVars[v], 0u) << v;
  EXPECT_EQ(Gold, 0u);
  EXPECT_EQ(BankBalance, 0u);
  EXPECT_EQ(Coins, 0u);
  // A new game clears level and attribute but keeps the ids, which are compared with the copy made
  // in SetUp.
  for (int i = 0; i < kForgedItemCount; ++i) {
    EXPECT_EQ(ForgedItemTable[i].id, forgedIds[i].id);
    EXPECT_EQ(ForgedItemTable[i].level, 0);
    EXPECT_EQ(ForgedItemTable[i].attribute, 0);
  }
  ExpectFieldRequest(63, 0, 0, 0);
  EXPECT_EQ(TransitionRequest.aux1, 7u) << "a field request leaves aux1 and aux2";
  EXPECT_EQ(TransitionRequest.aux2, 8u);
  EXPECT_EQ(GetPlayTime(), 0u);
}

// The game before went to the title in the middle of a race on the course: a new game and a
// load start with no race, so that their next dungeon is a dungeon and not the race's course.
TEST_F(SaveTest, ANewGameAndALoadStartWithNoRaceRunning) {
  FillDistinctiveState();
  // Saved before any race is set up, so the load has a sound slot to read.
  ASSERT_EQ(SaveGame(2), 1);
  const std::function<int()> starts[] = {[] { return ResetGameState(); }, [] { return LoadGame(2); }};
  for (const auto& start : starts) {
    // Set again for each start, because the start before has already cleared it all.
    SetRaceRunning(1);
    MonsterRaceFlag = 1;
    RaceRoundCount = 7;
    RaceWinnerMonster = 3;
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(IsRaceRunning(), 0);
    EXPECT_EQ(MonsterRaceFlag, 0u);
    EXPECT_EQ(RaceRoundCount, 0u);
    EXPECT_EQ(RaceWinnerMonster, -1);
  }
}

TEST_F(SaveTest, ACharacterOfAnEarlierGameRejoinsANewGameWithoutItsRecord) {
  FillDistinctiveState();
  ResetGameState();
  // Character 4 had level 54 and a patterned name in the earlier game. None of that may survive
  // the reset and come back when the character joins.
  AddCharacter(4, -1);
  EXPECT_EQ(CharacterTable[4].present, 1);
  EXPECT_EQ(CharacterTable[4].stats.level, 0);
  EXPECT_EQ(CharacterTable[4].stats.hp, 0);
  EXPECT_EQ(CharacterTable[4].name[0], 0);
}

TEST_F(SaveTest, PlayTimeCountsOnlyTheTimeBetweenUpdates) {
  SetPlayTime(1000);
  platform::headless::AdvanceTime(250);
  UpdatePlayTime();
  EXPECT_EQ(GetPlayTime(), 1250u);
  // An update moves its reference point to the present, so a second one at the same moment adds
  // nothing.
  UpdatePlayTime();
  EXPECT_EQ(GetPlayTime(), 1250u);
  platform::headless::AdvanceTime(100);
  UpdatePlayTime();
  EXPECT_EQ(GetPlayTime(), 1350u);
}

TEST_F(SaveTest, PlayTimeCountsAcrossTheClocksWrap) {
  platform::headless::SetTime(0xFFFFFF00u);
  SetPlayTime(500);
  // From 0xFFFFFF00 it is 0x100 to the wrap and 0x100 beyond it, 512 ms in all. Unsigned
  // subtraction gives that difference directly.
  platform::headless::SetTime(0x100);
  UpdatePlayTime();
  EXPECT_EQ(GetPlayTime(), 500u + 0x200);
}

TEST_F(SaveTest, PlayTimeGoesOnFromTheLoadedTime) {
  FillDistinctiveState();
  ASSERT_EQ(SaveGame(2), 1);
  const uint32_t saved = GetPlayTime();
  platform::headless::AdvanceTime(70000);
  ResetGameState();
  // Time that passes before the load belongs to the abandoned game and must not be added to the
  // loaded play time.
  platform::headless::AdvanceTime(1234);
  ASSERT_EQ(LoadGame(2), 1);
  EXPECT_EQ(GetPlayTime(), saved);
  platform::headless::AdvanceTime(500);
  UpdatePlayTime();
  EXPECT_EQ(GetPlayTime(), saved + 500);
}

TEST_F(SaveTest, TheHeaderIsTheGameAtTheMomentOfSaving) {
  FillDistinctiveState();
  // Builds a header that is out of date by the time of the save. If SaveGame used it as it stands,
  // the play time and HP below would be the old ones.
  BuildSaveHeader();
  platform::headless::AdvanceTime(60000);
  CharacterTable[3].stats.hp = 17;
  ASSERT_EQ(SaveGame(1), 1);
  const Bytes file = SlotFile(1);
  EXPECT_EQ(Le32(file, 84), 3723000u + 60000);
  // The current HP of roster slot 0, two bytes with the low one first; that slot holds character
  // 3, whose HP was just changed.
  EXPECT_EQ(file[20] | file[21] << 8, 17);
  // The file begins with the header, and it is the same one that stays in the live entry of the
  // table.
  EXPECT_EQ(std::memcmp(file.data(), &SaveHeaderTable[kLiveHeader], sizeof(SaveHeader)), 0);
}

TEST_F(SaveTest, WithoutALeaderOrOutsideTheSlotsNothingIsSaved) {
  FillDistinctiveState();
  FieldParty[0].active = 0;
  EXPECT_EQ(SaveGame(1), 0);
  // The leader is made active again so that the next refusal comes from the missing character
  // alone.
  FieldParty[0].active = 1;
  FieldParty[0].character = 0xFFFFFFFF;
  EXPECT_EQ(SaveGame(1), 0);
  FieldParty[0].character = 0;
  EXPECT_EQ(SaveGame(-1), 0);
  // Slots run from 0 to 8. Index 9 is the running game's entry in the header table and has no
  // file.
  EXPECT_EQ(SaveGame(9), 0);
  EXPECT_TRUE(FolderFiles().empty());
  const GameState before = GameState::Take();
  EXPECT_EQ(LoadGame(-1), 0);
  EXPECT_EQ(LoadGame(9), 0);
  EXPECT_EQ(LoadGame(1), 0) << "no file";
  // A refused load must happen before any global is touched, so the whole state is compared.
  ExpectSameState(before, GameState::Take());
}

TEST_F(SaveTest, ASaveReplacesTheSlotUnderTheNameTheFolderHas) {
  FillDistinctiveState();
  // The folder holds the name in capitals, with contents that are no valid slot. The save must
  // take over this file and not create a second one in small letters.
  folder.Write("TPDATA02.KTS", Bytes(100, 0xAA));
  ASSERT_EQ(SaveGame(2), 1);
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"TPDATA02.KTS"});
  EXPECT_EQ(folder.Read("TPDATA02.KTS").size(), 21704u);
  EXPECT_EQ(LoadGame(2), 1);
}

// A save that cannot be finished answers 0 and leaves the slot as it was, with no file beside it.
TEST_F(SaveTest, ASaveThatFailsLeavesTheOldSlotWhole) {
  FillDistinctiveState();
  ASSERT_EQ(SaveGame(2), 1);
  const Bytes old = SlotFile(2);
  // Makes the state differ from the slot on disk, so a partly written or replaced file would show.
  Gold = 1;
  const struct {
    const char* what;
    std::function<void()> fault;
  } cases[] = {
      {"a write failing halfway", [] { platform::headless::FailNextWriteAfter(kSaveFileSize / 2); }},
      {"a write failing at once", [] { platform::headless::FailNextWriteAfter(0); }},
      {"a refused rename", [] { platform::headless::RefuseNextRename(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Arms a fault that strikes one operation, so it has to be set again for each case.
    c.fault();
    testing::internal::CaptureStderr();
    EXPECT_EQ(SaveGame(2), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("kestrel: tpdata02.kts: "), std::string::npos)
        << "the failed save names its file";
    ExpectSameBytes(SlotFile(2), old);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"tpdata02.kts"});
    // The old slot must still load, and the gold returning to 12345678 proves that it is the old
    // one.
    EXPECT_EQ(LoadGame(2), 1);
    EXPECT_EQ(Gold, 12345678u);
    Gold = 1;
  }
  // A first save into a slot that fails leaves no file.
  platform::headless::FailNextWriteAfter(100);
  EXPECT_EQ(SaveGame(5), 0);
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"tpdata02.kts"});
  // The earlier fault is used up, so the same call now succeeds and the failure left nothing that
  // blocks the slot.
  EXPECT_EQ(SaveGame(5), 1) << "the fault was for one write";
}

TEST_F(SaveTest, ASaveIntoAReadOnlyFolderLeavesTheOldSlotWhole) {
  FillDistinctiveState();
  ASSERT_EQ(SaveGame(2), 1);
  const Bytes old = SlotFile(2);
  Gold = 1;
  ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
  {
    // Limited to this block, so the capability is back before the folder is restored and read.
    WithoutFileOverride unprivileged;
    const std::string probe = folder.path() + "/probe";
    // Tries a real write, since some systems ignore the permission bits even so. The test is then
    // skipped, with the folder made writable again first.
    if (FILE* f = std::fopen(probe.c_str(), "wb")) {
      std::fclose(f);
      std::remove(probe.c_str());
      chmod(folder.path().c_str(), 0755);
      GTEST_SKIP() << "this process writes into read-only folders";
    }
    // The old slot file itself is still writable, and only the folder refuses changes. The 0
    // therefore shows that a save needs the folder and does not write over the old file in place.
    EXPECT_EQ(SaveGame(2), 0);
  }
  chmod(folder.path().c_str(), 0755);
  ExpectSameBytes(SlotFile(2), old);
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"tpdata02.kts"});
}

TEST_F(SaveTest, TheListsShowUsedSlotsWithTheirTextsAndMissingOnesAsEmpty) {
  SaveSlotDef d = SmallSlot();
  folder.Write(SlotName(0), test::SaveSlotFile(d));
  d.scenarioVars[0] = 20;
  d.map = 73;
  // Carries chapter 20 and map 73 into the header, which is what the lists read.
  test::DeriveSaveHeader(&d, kClassBonus);
  folder.Write(SlotName(8), test::SaveSlotFile(d));
  SaveHeaderTable[4].used = 2;  // a slot whose file has gone since it was listed
  // Comes after the slot files are written and fills the running game, whose own entry is checked
  // at the end.
  FillDistinctiveState();
  ReadSaveHeaders();

  char text[128];
  // The answer is the used byte of the entry: 2 for a slot in use, 0 for an empty one.
  EXPECT_EQ(GetSlotTitle(0, text, sizeof text), 2);
  EXPECT_STREQ(text, "제３장");
  EXPECT_EQ(GetSlotPlace(0, text, sizeof text), 2);
  // Map 12 is shown by its number in wide digits, while map 73 further down has a name of its own.
  EXPECT_STREQ(text, "저장장소：<c3１２>");
  EXPECT_EQ(GetSlotTitle(8, text, sizeof text), 2);
  EXPECT_STREQ(text, "제２０장");
  EXPECT_EQ(GetSlotPlace(8, text, sizeof text), 2);
  EXPECT_STREQ(text, "저장장소：<c3고향　마을>");
  EXPECT_EQ(SaveHeaderTable[0].characters[0], 2);
  EXPECT_EQ(SaveHeaderTable[0].characters[1], 5);
  EXPECT_EQ(SaveHeaderTable[0].characters[2], 255);
  EXPECT_EQ(SaveHeaderTable[0].levels[1], 12);
  // 55 * 30 / 100 is 16 in whole numbers, so 71. The value comes from the slot's header, as this
  // test writes no class file.
  EXPECT_EQ(SaveHeaderTable[0].maxHp[1], 55 + 55 * 30 / 100) << "the class bonus of class id 4";
  EXPECT_EQ(SaveHeaderTable[0].playTime, 99000u);
  // Slots 1 and 7 never had a file; slot 4 was marked as used and must be cleared by the new
  // reading.
  for (int slot : {1, 4, 7}) {
    EXPECT_EQ(SaveHeaderTable[slot].used, 0) << slot;
    EXPECT_EQ(GetSlotTitle(slot, text, sizeof text), 0);
    EXPECT_STREQ(text, "－－－－－－미사용－－－－－－");
    EXPECT_EQ(GetSlotPlace(slot, text, sizeof text), 0);
    EXPECT_STREQ(text, "미사용　영역입니다．새로　저장할　수　있습니다．");
  }
  // Entry 9 is the running game.
  EXPECT_EQ(SaveHeaderTable[kLiveHeader].used, 2);
  EXPECT_EQ(SaveHeaderTable[kLiveHeader].map, 41);
  EXPECT_EQ(GetSlotTitle(kLiveHeader, text, sizeof text), 2);
  EXPECT_STREQ(text, "제７장");
  // An index outside the table gives an empty text, not the text for an unused slot.
  EXPECT_EQ(GetSlotTitle(10, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(GetSlotPlace(-1, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
}

TEST_F(SaveTest, SlotTextsAreCutBetweenCharacters) {
  SaveHeaderTable[0].used = 2;
  SaveHeaderTable[0].chapter = 12;  // "제１２장": eight bytes
  char text[8];
  std::memset(text, 'x', sizeof text);
  // One byte goes to the terminator, which leaves seven. Three characters of two bytes fit, and
  // the fourth is dropped whole instead of being split.
  EXPECT_EQ(GetSlotTitle(0, text, 8), 2);
  EXPECT_STREQ(text, "제１２");
  EXPECT_EQ(GetSlotTitle(0, text, 5), 2);
  EXPECT_STREQ(text, "제１");
  // Three bytes are left, but only one whole character fits, so one byte stays unused.
  EXPECT_EQ(GetSlotTitle(0, text, 4), 2);
  EXPECT_STREQ(text, "제");
  EXPECT_EQ(GetSlotTitle(0, text, 1), 2);
  EXPECT_STREQ(text, "");
  // With size 0 there is no room even for a terminator, so the null pointer must not be written
  // to; the answer is still 2.
  EXPECT_EQ(GetSlotTitle(0, nullptr, 0), 2);
}

// Header chapters and map bytes past their text tables, in slots that are otherwise sound.
TEST_F(SaveTest, HeaderBytesPastTheTextTablesGiveEmptyTexts) {
  struct Case {
    int chapter, mapByte;
  };
  // 21 and 74 are the first values past the tables, as chapter 20 and map 73 still have texts; 255
  // is the largest a byte holds.
  for (const Case c : {Case{21, 3}, Case{255, 3}, Case{3, 74}, Case{3, 255}}) {
    SaveSlotDef d = SmallSlot();
    // Set after the header was derived and not derived again, so only the header bytes are odd and
    // the slot still counts as used.
    d.chapter = c.chapter;
    d.mapByte = c.mapByte;
    folder.Write(SlotName(3), test::SaveSlotFile(d));
    ReadSaveHeaders();
    char title[64], place[64];
    EXPECT_EQ(GetSlotTitle(3, title, sizeof title), 2);
    EXPECT_EQ(GetSlotPlace(3, place, sizeof place), 2);
    // A value out of range empties its own text only; the other one is still shown.
    EXPECT_STREQ(title, c.chapter < 21 ? "제３장" : "") << c.chapter;
    EXPECT_STREQ(place, c.mapByte < 74 ? "저장장소：<c3３>" : "") << c.mapByte;
  }
}

// Each damage of a sound slot lists the slot as empty and leaves the game as it was on load.
TEST_F(SaveTest, DamagedSlotsListAsEmptyAndLoadNothing) {
  // An edit changes the definition before the file is written; a cut changes the finished bytes.
  // Either may be null, which the loop tests before calling it.
  struct Case {
    const char* what;
    std::function<void(SaveSlotDef&)> edit;
    std::function<void(Bytes&)> cut;
  };
  const std::vector<Case> cases = {
      {"21,703 bytes", nullptr, [](Bytes& b) { b.pop_back(); }},
      {"21,705 bytes", nullptr, [](Bytes& b) { b.push_back(0); }},
      {"used 0", [](SaveSlotDef& d) { d.used = 0; }, nullptr},
      {"roster character 8", [](SaveSlotDef& d) { d.roster[0].character = 8; }, nullptr},
      {"roster character -1 in a used slot", [](SaveSlotDef& d) { d.roster[0].character = -1; }, nullptr},
      {"roster field slot 3", [](SaveSlotDef& d) { d.roster[1].fieldSlot = 3; }, nullptr},
      {"party roster slot 9", [](SaveSlotDef& d) { d.party[0].rosterSlot = 9; }, nullptr},
      {"party character 200", [](SaveSlotDef& d) { d.party[2].character = 200; }, nullptr},
      {"no leader in field slot 0", [](SaveSlotDef& d) { d.party[0] = {0, -1, -1}; }, nullptr},
      {"bag count 513", [](SaveSlotDef& d) { d.bagUsed = 513; }, nullptr},
      {"stack id 600", [](SaveSlotDef& d) { d.bag[1].id = 600; }, nullptr},
      {"stack id 0", [](SaveSlotDef& d) { d.bag[2].id = 0; }, nullptr},
      {"room kind 7", [](SaveSlotDef& d) { d.rooms[5].kind = 7; }, nullptr},
      {"room level 4", [](SaveSlotDef& d) { d.rooms[3].level = 4; }, nullptr},
      {"room level 0", [](SaveSlotDef& d) { d.rooms[0].level = 0; }, nullptr},
      {"house level 4", [](SaveSlotDef& d) { d.houseLevel = 4; }, nullptr},
      {"map 80", [](SaveSlotDef& d) { d.map = 80; }, nullptr},
      {"leader x past the largest map", [](SaveSlotDef& d) { d.leaderX = 8192; }, nullptr},
      {"leader y negative", [](SaveSlotDef& d) { d.leaderY = -2; }, nullptr},
      {"leader facing 8", [](SaveSlotDef& d) { d.leaderDirection = 8; }, nullptr},
      {"leader facing -1", [](SaveSlotDef& d) { d.leaderDirection = -1; }, nullptr},
      {"level 0", [](SaveSlotDef& d) { d.records[2].stats.level = 0; }, nullptr},
      {"level 120", [](SaveSlotDef& d) { d.records[5].stats.level = 120; }, nullptr},
      {"class id 30", [](SaveSlotDef& d) { d.records[2].classId = 30; }, nullptr},
      {"class slot number 25", [](SaveSlotDef& d) { d.records[5].classSlots[3].classNumber = 25; }, nullptr},
      {"class slot level 10", [](SaveSlotDef& d) { d.records[5].classSlots[0].classLevel = 10; }, nullptr},
      {"equipment id 900", [](SaveSlotDef& d) { d.records[2].equipment[2] = 900; }, nullptr},
      {"equipment id -2", [](SaveSlotDef& d) { d.records[5].equipment[0] = -2; }, nullptr},
      {"record field slot 3", [](SaveSlotDef& d) { d.records[2].fieldSlot = 3; }, nullptr},
      {"level 0 of an absent roster member",
       [](SaveSlotDef& d) {
         // The record is marked absent, but the roster still names the character, so its level
         // must be checked all the same.
         d.records[2].present = 0;
         d.records[2].stats.level = 0;
       },
       nullptr},
  };
  FillDistinctiveState();
  // Values unlike those of a field request, so a refused load that had already set one would be
  // noticed.
  TransitionRequest = {9, 9, 9, 2, 9, 9, 9, 9, 9, 9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveSlotDef d = SmallSlot();
    if (c.edit) c.edit(d);
    Bytes bytes = test::SaveSlotFile(d);
    if (c.cut) c.cut(bytes);
    folder.Write(SlotName(4), bytes);
    // Leaves an entry that looks used, so the comparison with an all-zero header proves that
    // reading clears it completely.
    SaveHeaderTable[4] = SaveHeaderTable[kLiveHeader];
    SaveHeaderTable[4].used = 2;
    ReadSaveHeaders();
    const SaveHeader empty = {};
    EXPECT_SAME_BYTES(SaveHeaderTable[4], empty);
    char title[64], place[64];
    EXPECT_EQ(GetSlotTitle(4, title, sizeof title), 0);
    EXPECT_STREQ(title, "－－－－－－미사용－－－－－－");
    EXPECT_EQ(GetSlotPlace(4, place, sizeof place), 0);
    EXPECT_STREQ(place, "미사용　영역입니다．새로　저장할　수　있습니다．");
    // Taken after the headers are read and just before the load, so any change can only come from
    // LoadGame.
    const GameState before = GameState::Take();
    EXPECT_EQ(LoadGame(4), 0);
    ExpectSameState(before, GameState::Take());
  }
  // The same slot undamaged loads.
  folder.Write(SlotName(4), test::SaveSlotFile(SmallSlot()));
  // Shows that the refusals above come from the damage and not from something wrong in SmallSlot
  // itself.
  EXPECT_EQ(LoadGame(4), 1);
}

// A slot file of the wrong size names its own size, however long it is.
TEST_F(SaveTest, ASlotFileOfTheWrongSizeReportsItsSize) {
  const struct {
    int change;
    const char* size;
  } cases[] = {{-1, "21703"}, {1, "21705"}, {30000 - 21704, "30000"}, {100000, "121704"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes bytes = test::SaveSlotFile(SmallSlot());
    // Longer files are padded with zeros and the first 21704 bytes stay sound, so only the size
    // can cause the refusal.
    bytes.resize(bytes.size() + c.change);
    folder.Write(SlotName(4), bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGame(4), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // The u8 prefix fixes these words as UTF-8 whatever encoding ordinary literals use, and the
    // casts turn them into plain char text that can be joined to the rest.
    const std::string line = std::string("kestrel: tpdata04.kts: ") + reinterpret_cast<const char*>(u8"크기 ") + c.size +
                             reinterpret_cast<const char*>(u8"는");
    EXPECT_NE(err.find(line), std::string::npos) << err;
  }
}

// A free roster slot as the roster leaves it ({0, -1, -1}) or zeroed, and an inactive field slot
// either way, are sound.
TEST_F(SaveTest, FreeSlotsMayHoldNoneOrZero) {
  SaveSlotDef d = SmallSlot();
  // All zeros would name character 0 and field slot 0 if the slot were in use; as it is free,
  // these values must not be held against it.
  d.roster[2] = {0, 0, 0};
  d.roster[3] = {0, -1, -1};
  d.party[1] = {0, 0, 0};
  d.party[2] = {0, -1, -1};
  folder.Write(SlotName(1), test::SaveSlotFile(d));
  EXPECT_EQ(LoadGame(1), 1);
}

}  // namespace
}  // namespace kt
