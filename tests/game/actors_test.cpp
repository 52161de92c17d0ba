/*
 * Checks the registry that maps script actor ids 0-127 to walking party members, NPC units or
 * event sprites, along with the calls that place, move and remove those actors. The tests work on
 * the game's global tables: they register or write entries by hand, make one call, then read the
 * registry, the slot tables, the units and the character records. An entry's kind decides what its
 * slot number means, so many tests mark the same number in several tables to show that only the
 * right one changes. Because that state is shared, the fixture clears it before and after each
 * test.
 */
#include "game/actors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/party.h"
#include "maps/actor_graphics.h"
#include "maps/event_map.h"
#include "maps/unit_movement.h"

namespace {

class ActorRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  // Also called between the rows of RegistrationEdgeCases. A slot flag left set would shift the
  // slot numbers that the next registrations receive, and the tests expect exact numbers.
  static void Clear() {
    kt::ClearParty();
    kt::ClearActorRegistry();
    std::memset(kt::NpcSlotUsed, 0, sizeof kt::NpcSlotUsed);
    std::memset(kt::EventSpriteSlotUsed, 0, sizeof kt::EventSpriteSlotUsed);
    kt::FreeEventActors(1);
    std::memset(kt::EventUnit, 0, sizeof kt::EventUnit);
    for (kt::MovementRecord& m : kt::Movement) m = {};
    // Only the present flag is reset here. Position, direction and action survive from one test to
    // the next, so a test must set the ones it reads.
    for (kt::CharacterRecord& c : kt::CharacterTable) c.present = 0;
  }
};

TEST_F(ActorRegistryTest, ASecondRegistrationOfAnIdIsRefusedAndTheFirstStays) {
  kt::RegisterPartyActor(5, 1, 3, "first", 12);
  // Slot, face, name and colour all differ from the first call, so even a partial overwrite fails
  // one of the checks.
  kt::RegisterPartyActor(5, 2, 4, "second", 10);
  const kt::ActorRecord& a = kt::ActorRegistry[5];
  EXPECT_EQ(a.used, 1u);
  EXPECT_EQ(a.kind, kt::kActorParty);
  EXPECT_EQ(a.slot, 1u);
  EXPECT_EQ(a.face, 3u);
  EXPECT_EQ(a.nameColour, 12u);
  EXPECT_STREQ(a.name, "first");
}

TEST_F(ActorRegistryTest, IdsOutsideTheRegistryAndFieldSlotsOutsideTheWalkingPartyAreRefused) {
  // Ids -1 and 128 lie right beside entries 0 and 127, so a write that slipped or was clamped
  // would change one of these two copies.
  const kt::ActorRecord before[2] = {kt::ActorRegistry[0], kt::ActorRegistry[127]};
  for (int id : {128, 255, -1, 100000}) {
    kt::RegisterPartyActor(id, 0, 0, "x", 1);
    kt::UnregisterActor(id);
    EXPECT_EQ(kt::IsActorRegistered(id), 0) << id;
    EXPECT_EQ(kt::ResolveActorId(id), -1) << id;
    EXPECT_EQ(kt::GetActor(id), nullptr) << id;
  }
  // Field slots run 0-2. A bad slot must be refused before the id is taken, so id 6 stays free.
  for (int slot : {-1, 3, 200}) kt::RegisterPartyActor(6, slot, 0, "x", 1);
  EXPECT_EQ(kt::IsActorRegistered(6), 0);
  EXPECT_EQ(std::memcmp(&before[0], &kt::ActorRegistry[0], sizeof before[0]), 0);
  EXPECT_EQ(std::memcmp(&before[1], &kt::ActorRegistry[127], sizeof before[1]), 0);
}

// "가" is two bytes of KS X 1001: a name is cut after at most 35 bytes, never inside a character.
TEST_F(ActorRegistryTest, NamesAreCutTo35BytesOnACharacterBoundary) {
  const std::string korean = "가나다라마바사아자차카타파하가나다라";  // 18 characters, 36 bytes
  // Byte 35 of the Korean name is the first half of its 18th character, so the cut falls back to
  // 34 bytes, 17 characters. With one ASCII letter in front, 1 + 34 fills the 35 exactly.
  const struct {
    std::string name;
    std::string want;
  } cases[] = {
      {korean, korean.substr(0, 34)},
      {"a" + korean, "a" + korean.substr(0, 34)},
      {std::string(255, 'n'), std::string(35, 'n')},
      {std::string(35, 'n'), std::string(35, 'n')},
      {"", ""},
  };
  for (const auto& c : cases) {
    char out[kt::kActorNameSize];
    // The buffer starts full of non-zero bytes, so the copy compares equal only if CopyActorName
    // writes the terminator itself.
    std::memset(out, 0x55, sizeof out);
    kt::CopyActorName(out, c.name.c_str());
    EXPECT_EQ(std::string(out), c.want) << c.name.size();
  }
  char out[kt::kActorNameSize];
  // A null name is accepted and gives the empty string.
  kt::CopyActorName(out, nullptr);
  EXPECT_STREQ(out, "");
  kt::RegisterPartyActor(9, 0, 0, std::string(255, 'n').c_str(), 1);
  EXPECT_EQ(std::strlen(kt::ActorRegistry[9].name), 35u);
}

TEST_F(ActorRegistryTest, UnregisteringFreesTheSlotOfItsKindAndClearsTheEntryButItsName) {
  kt::ActorRegistry[7] = {1, "flag", 4, 256, 2, kt::kActorEventSprite};
  kt::EventSpriteSlotUsed[2] = 1;
  // Slot 2 is marked in both tables. Only the event sprite's may be freed, so the entry's kind
  // must pick the table.
  kt::NpcSlotUsed[2] = 1;
  kt::UnregisterActor(7);
  const kt::ActorRecord& a = kt::ActorRegistry[7];
  EXPECT_EQ(a.used, 0u);
  EXPECT_EQ(a.face, 0u);
  EXPECT_EQ(a.slot, 0u);
  EXPECT_EQ(a.kind, 0u);
  // Name and colour outlive the entry, so code must test used before it trusts a name found here.
  EXPECT_STREQ(a.name, "flag");
  EXPECT_EQ(a.nameColour, 4u);
  EXPECT_EQ(kt::EventSpriteSlotUsed[2], 0);
  EXPECT_EQ(kt::NpcSlotUsed[2], 1);

  // An NPC resolves through its unit; while the unit is there it is freed with its slot.
  kt::EventUnit[3] = {11, 0, 0, 1, 0};
  kt::NpcSlotUsed[3] = 1;
  // Unit n stands for character record 8 + n, so slot 3 resolves to 11, the value stored in the
  // unit.
  kt::ActorRegistry[8] = {1, "npc", 0, 21, 3, kt::kActorNpc};
  EXPECT_EQ(kt::ResolveActorId(8), 11);
  kt::UnregisterActor(8);
  EXPECT_EQ(kt::IsActorRegistered(8), 0);
  EXPECT_EQ(kt::NpcSlotUsed[3], 0);
  EXPECT_EQ(kt::EventUnit[3].active, 0u);

  // An NPC whose unit is gone does not resolve, and nothing else happens.
  kt::ActorRegistry[8] = {1, "npc", 0, 21, 4, kt::kActorNpc};
  kt::NpcSlotUsed[4] = 1;
  EXPECT_EQ(kt::ResolveActorId(8), -1);
  // Unit 4 is inactive since Clear zeroed the table. The entry and its slot both stay taken, so an
  // NPC has to be unregistered while its unit is still active.
  kt::UnregisterActor(8);
  EXPECT_EQ(kt::IsActorRegistered(8), 1);
  EXPECT_EQ(kt::NpcSlotUsed[4], 1);
}

// A walking-party actor stands for the character in its field slot while that slot walks.
TEST_F(ActorRegistryTest, APartyActorResolvesThroughItsFieldSlot) {
  kt::FieldParty[1] = {1, 4, 2};
  kt::RegisterPartyActor(126, 1, 4, "x", 8);
  kt::RegisterPartyActor(127, 2, 5, "y", 8);
  EXPECT_EQ(kt::ResolveActorId(126), 4);
  // Field slot 2 is empty, and the face number 5 given at registration is no substitute for a
  // walking character.
  EXPECT_EQ(kt::ResolveActorId(127), -1);
}

// Its movement and action end (a fallen member keeps its state); no NPC or sprite slot is freed.
TEST_F(ActorRegistryTest, UnregisteringAWalkingMemberEndsItsActionAndFreesNoSlot) {
  for (int16_t action : {4, 27, 28, 29}) {
    SCOPED_TRACE(action);
    kt::FieldParty[0] = {1, 2, 0};
    kt::CharacterTable[2].action = action;
    kt::NpcSlotUsed[0] = 1;
    kt::EventSpriteSlotUsed[0] = 1;
    kt::RegisterPartyActor(125, 0, 2, "x", 3);
    kt::UnregisterActor(125);
    EXPECT_EQ(kt::IsActorRegistered(125), 0);
    // The border is 28: actions 4 and 27 go to 0, while 28 and 29 stay as they were.
    EXPECT_EQ(kt::CharacterTable[2].action, action < 28 ? 0 : action);
    EXPECT_EQ(kt::NpcSlotUsed[0], 1);
    EXPECT_EQ(kt::EventSpriteSlotUsed[0], 1);
  }
}

TEST_F(ActorRegistryTest, PlacePartyLeaderCentresTheViewOnTheCellAndTurnsTheLeader) {
  kt::FieldParty[0] = {1, 6, 0};
  kt::CharacterTable[6].direction = 0;
  kt::PlacePartyLeader(100, 250, 8, 5);
  // The point first drops to the corner of its cell, 100 to 96 and 250 to 240. The view then
  // starts 288 to the left and 240 above it. The scroll is kept as a count of 8s plus a remainder,
  // hence x * 8 + subX.
  EXPECT_EQ(kt::FieldScroll.x * 8 + kt::FieldScroll.subX, 96 - 288);
  EXPECT_EQ(kt::FieldScroll.y * 8 + kt::FieldScroll.subY, 240 - 240);
  EXPECT_EQ(kt::FieldScroll.z, 8);
  EXPECT_EQ(kt::CharacterTable[6].direction, 5);
  kt::ClearParty();
  kt::PlacePartyLeader(160, 240, 0, 3);  // no leader: only the view moves
  EXPECT_EQ(kt::FieldScroll.x * 8 + kt::FieldScroll.subX, 160 - 288);
  EXPECT_EQ(kt::CharacterTable[6].direction, 5);
  kt::PlacePartyLeader(INT32_MIN, INT32_MIN + 7, 0, 0);  // from a script's locals: wraps, then held
  // INT32_MIN - 288 wraps to a large positive number, which is held at 1 << 22. Stored in 8s, that
  // is 524288.
  EXPECT_EQ(kt::FieldScroll.x, (1 << 22) / 8);
}

TEST_F(ActorRegistryTest, EventSpritesAndFreeIdsResolveToNoCharacter) {
  kt::ActorRegistry[7] = {1, "flag", 0, 256, 2, kt::kActorEventSprite};
  EXPECT_EQ(kt::ResolveActorId(7), -1);
  EXPECT_EQ(kt::ResolveActorId(8), -1);
  // A result of -1 from ResolveActorId therefore does not mean that the id is free; only
  // IsActorRegistered tells the two apart.
  EXPECT_EQ(kt::IsActorRegistered(7), 1);
}

using Ints = std::vector<int>;

// Sums the flag bytes, which is a count only as long as a used slot holds exactly 1.
int UsedSlots(const uint8_t* table, int n) {
  int used = 0;
  for (int i = 0; i < n; ++i) used += table[i];
  return used;
}

// The registry's edge cases, each from an empty registry: what the case leaves.
TEST_F(ActorRegistryTest, RegistrationEdgeCases) {
  const std::string longName(255, 'n');
  const struct {
    const char* name;
    std::function<Ints()> run;
    Ints want;
  } cases[] = {
      {"id 5 twice: the second is refused, the first stays",
       [] {
         kt::RegisterNpc(5, 0, 21, "first", 3);
         kt::RegisterNpc(5, 1, 22, "second", 4);
         kt::RegisterEventSprite(5, 0);
         const kt::ActorRecord& a = kt::ActorRegistry[5];
         // strcmp gives 0 when the first name is still there. The two counts, 1 and 0, show that
         // the refused calls did not use up a slot.
         return Ints{int(a.kind), int(a.slot), int(a.face), int(a.nameColour), std::strcmp(a.name, "first"),
                     UsedSlots(kt::NpcSlotUsed, 64), UsedSlots(kt::EventSpriteSlotUsed, 32)};
       },
       {1, 0, 21, 3, 0, 1, 0}},
      {"the 65th NPC is refused, the 64 others stay",
       [] {
         // The second argument must stay below 48, hence the modulo. Id 64 is a valid id, but ids
         // 0-63 have used up the 64 slots.
         for (int id = 0; id < 65; ++id) kt::RegisterNpc(id, id % 48, 256, "", 0);
         return Ints{kt::IsActorRegistered(64), UsedSlots(kt::NpcSlotUsed, 64), int(kt::EventUnit[63].active),
                     int(kt::ActorRegistry[63].slot), kt::ResolveActorId(63)};
       },
       {0, 64, 1, 63, 71}},
      {"a freed NPC slot is the next one taken",
       [] {
         for (int id = 0; id < 4; ++id) kt::RegisterNpc(id, 0, 256, "", 0);
         kt::UnregisterActor(1);
         // Ids 0-3 hold slots 0-3, and freeing id 1 opens slot 1, so id 9 gets slot 1 rather than
         // 4.
         kt::RegisterNpcNoName(9, 2, 7);
         // The kind is stored one higher than it was passed, 2 becoming 3, while the parameter 7
         // is stored unchanged.
         return Ints{int(kt::ActorRegistry[9].slot), int(kt::EventUnit[1].monsterKind), int(kt::EventUnit[1].parameter)};
       },
       {1, 3, 7}},
      {"the 33rd event sprite is refused",
       [] {
         for (int id = 0; id < 33; ++id) kt::RegisterEventSprite(id, id % 16);
         return Ints{kt::IsActorRegistered(32), UsedSlots(kt::EventSpriteSlotUsed, 32), int(kt::EventSprite[31].active),
                     int(kt::EventSprite[31].animeSlot)};
       },
       {0, 32, 1, 15}},
      {"UnregisterActor(125) ends the member's movement and action and frees no slot",
       [] {
         kt::FieldParty[0] = {1, 2, 0};
         kt::CharacterTable[2].present = 1;
         kt::RegisterPartyActor(125, 0, 2, "x", 1);
         // The NPC and the sprite each take slot 0, the same number as the member's field slot, so
         // freeing by number alone would show in the counts.
         kt::RegisterNpc(4, 0, 256, "", 0);
         kt::RegisterEventSprite(6, 0);
         kt::Movement[2].mode = kt::kMoveWalk;
         kt::CharacterTable[2].action = 4;
         kt::UnregisterActor(125);
         return Ints{kt::IsActorRegistered(125), kt::Movement[2].mode, kt::CharacterTable[2].action,
                     UsedSlots(kt::NpcSlotUsed, 64), UsedSlots(kt::EventSpriteSlotUsed, 32), int(kt::EventUnit[0].active)};
       },
       {0, 0, 0, 1, 1, 1}},
      {"SetUnitPos(126) with a party of one does nothing",
       [] {
         kt::FieldParty[0] = {1, 0, 0};
         kt::CharacterTable[0].present = kt::CharacterTable[1].present = 1;
         kt::CharacterTable[1].x = 5;
         kt::RegisterPartyActor(125, 0, 0, "x", 1);
         kt::SetUnitPos(126, 800, 800, 8, 3);
         // Positions are passed in eighths of a cell: 800 / 8 = 100 and 808 / 8 = 101. The height
         // 8 is stored undivided.
         kt::SetUnitPos(125, 800, 808, 8, 3);
         return Ints{kt::CharacterTable[1].x, kt::CharacterTable[0].x, kt::CharacterTable[0].y, kt::CharacterTable[0].z};
       },
       {5, 100, 101, 8}},
      {"WaitUnitMove answers 0 on a looping path at once, 1 on a walk to a point",
       [] {
         kt::RegisterNpc(3, 0, 256, "", 0);
         // The path needs a writable array, since SetUnitMove upper-cases it in place.
         char loop[] = "r4,l4";
         kt::SetUnitMove(3, 0, 0, 0, kt::kMovePathLoopIdle, 2, loop);
         const int looping = kt::WaitUnitMove(3);
         kt::SetUnitMove(3, 64, 0, 0, kt::kMoveWalk, 2, nullptr);
         // Id 4 is unregistered and 128 is out of range. Both answer 0, so a wait on them ends at
         // once.
         return Ints{looping, kt::WaitUnitMove(3), kt::WaitUnitMove(4), kt::WaitUnitMove(128)};
       },
       {0, 1, 0, 0}},
      {"SetUnitDel with appear 1 over 30 frames shows the unit at once, present afterwards",
       [] {
         kt::RegisterNpc(3, 0, 256, "", 0);
         kt::CharacterTable[8].present = 0;
         kt::SetUnitDel(3, 30, 1);
         Ints seen{int(kt::CharacterTable[8].present), kt::IsMonsterShadowOn(0)};
         for (int f = 0; f < 31; ++f) {
           kt::UpdateUnitMovement(8, 1);
           seen.push_back(f == 29 ? kt::Movement[8].mode : kt::CharacterTable[8].present);
         }
         // Keeps the state right after the call and the present flag of the first two frames. The
         // two values added next are read after 31 updates, one more than the 30 asked for.
         seen.resize(4);
         seen.push_back(kt::CharacterTable[8].present);
         seen.push_back(kt::Movement[8].mode);
         return seen;
       },
       {1, 0, 1, 1, 1, 0}},
      {"ids 128 and 255 are refused",
       [] {
         kt::RegisterNpc(128, 0, 256, "", 0);
         kt::RegisterNpcNoName(255, 0, 0);
         kt::RegisterEventSprite(255, 0);
         kt::UnregisterEventSprite(128);
         kt::SetUnitPos(128, 1, 2, 3, 4);
         kt::SetUnitDel(255, 3, 1);
         kt::SetAnimeMode(255, 1);
         // The other arguments are valid, so the id alone must cause the refusal, and it must do
         // so before a slot is marked.
         return Ints{UsedSlots(kt::NpcSlotUsed, 64), UsedSlots(kt::EventSpriteSlotUsed, 32), kt::WaitAnime(128)};
       },
       {0, 0, 0}},
      {"a 255-byte name is cut to 35 bytes",
       [&longName] {
         kt::RegisterNpc(9, 0, 256, longName.c_str(), 0);
         return Ints{int(std::strlen(kt::ActorRegistry[9].name))};
       },
       {35}},
      {"slots outside their ranges are refused before an id is taken",
       [] {
         // The ids are free and valid here. 48 and 16 are one past the highest values accepted in
         // the rows above, 47 and 15.
         kt::RegisterNpc(1, 48, 256, "", 0);
         kt::RegisterNpcNoName(2, 5, 0);
         kt::RegisterEventSprite(3, 16);
         return Ints{kt::IsActorRegistered(1), kt::IsActorRegistered(2), kt::IsActorRegistered(3),
                     UsedSlots(kt::NpcSlotUsed, 64), UsedSlots(kt::EventSpriteSlotUsed, 32)};
       },
       {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    // Clear leaves character positions alone, so each row starts from a known cell for character
    // 0.
    kt::FieldParty[0].character = 0;
    kt::CharacterTable[0].x = 100;
    kt::CharacterTable[0].y = 101;
    kt::CharacterTable[0].z = 0;
    EXPECT_EQ(c.run(), c.want);
  }
}

// Paths are upper-cased in place, ASCII letters only; a 255-byte path is taken whole.
TEST_F(ActorRegistryTest, SetUnitMoveUpperCasesTheAsciiLettersOfThePathInPlace) {
  kt::RegisterNpc(3, 0, 256, "", 0);
  // The two high bytes form one Korean character and must pass through unchanged. The r after them
  // is no hex digit, so the escape ends where it should.
  char path[] = "u2,dl3,\xB0\xA1r1,s8";
  kt::SetUnitMove(3, 0, 0, 0, kt::kMovePathOnce, 2, path);
  EXPECT_STREQ(path, "U2,DL3,\xB0\xA1R1,S8");
  EXPECT_STREQ(kt::Movement[8].path, path);
  std::string longPath;
  while (longPath.size() < 252) longPath += "r1,";
  // 84 steps of three characters make 252, and three bare letters without counts fill the path up
  // to 255.
  longPath.resize(255, 'l');
  kt::SetUnitMove(3, 0, 0, 0, kt::kMovePathLoop, 2, longPath.data());
  EXPECT_EQ(std::strlen(kt::Movement[8].path), 255u);
  for (int f = 0; f < 300; ++f) kt::UpdateUnitMovement(8, 1);
}

}  // namespace
