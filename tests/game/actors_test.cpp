#include "game/actors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "game/characters.h"
#include "game/party.h"
#include "maps/actor_graphics.h"
#include "maps/event_map.h"

namespace {

class ActorRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    kt::ClearParty();
    kt::ClearActorRegistry();
    std::memset(kt::NpcSlotUsed, 0, sizeof kt::NpcSlotUsed);
    std::memset(kt::EventSpriteSlotUsed, 0, sizeof kt::EventSpriteSlotUsed);
    std::memset(kt::EventUnit, 0, sizeof kt::EventUnit);
  }
};

TEST_F(ActorRegistryTest, ASecondRegistrationOfAnIdIsRefusedAndTheFirstStays) {
  kt::RegisterPartyActor(5, 1, 3, "first", 12);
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
  const kt::ActorRecord before[2] = {kt::ActorRegistry[0], kt::ActorRegistry[127]};
  for (int id : {128, 255, -1, 100000}) {
    kt::RegisterPartyActor(id, 0, 0, "x", 1);
    kt::UnregisterActor(id);
    EXPECT_EQ(kt::IsActorRegistered(id), 0) << id;
    EXPECT_EQ(kt::ResolveActorId(id), -1) << id;
    EXPECT_EQ(kt::GetActor(id), nullptr) << id;
  }
  for (int slot : {-1, 3, 200}) kt::RegisterPartyActor(6, slot, 0, "x", 1);
  EXPECT_EQ(kt::IsActorRegistered(6), 0);
  EXPECT_EQ(std::memcmp(&before[0], &kt::ActorRegistry[0], sizeof before[0]), 0);
  EXPECT_EQ(std::memcmp(&before[1], &kt::ActorRegistry[127], sizeof before[1]), 0);
}

// "가" is two bytes of KS X 1001: a name is cut after at most 35 bytes, never inside a character.
TEST_F(ActorRegistryTest, NamesAreCutTo35BytesOnACharacterBoundary) {
  const std::string korean = "가나다라마바사아자차카타파하가나다라";  // 18 characters, 36 bytes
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
    std::memset(out, 0x55, sizeof out);
    kt::CopyActorName(out, c.name.c_str());
    EXPECT_EQ(std::string(out), c.want) << c.name.size();
  }
  char out[kt::kActorNameSize];
  kt::CopyActorName(out, nullptr);
  EXPECT_STREQ(out, "");
  kt::RegisterPartyActor(9, 0, 0, std::string(255, 'n').c_str(), 1);
  EXPECT_EQ(std::strlen(kt::ActorRegistry[9].name), 35u);
}

TEST_F(ActorRegistryTest, UnregisteringFreesTheSlotOfItsKindAndClearsTheEntryButItsName) {
  kt::ActorRegistry[7] = {1, "flag", 4, 256, 2, kt::kActorEventSprite};
  kt::EventSpriteSlotUsed[2] = 1;
  kt::NpcSlotUsed[2] = 1;
  kt::UnregisterActor(7);
  const kt::ActorRecord& a = kt::ActorRegistry[7];
  EXPECT_EQ(a.used, 0u);
  EXPECT_EQ(a.face, 0u);
  EXPECT_EQ(a.slot, 0u);
  EXPECT_EQ(a.kind, 0u);
  EXPECT_STREQ(a.name, "flag");
  EXPECT_EQ(a.nameColour, 4u);
  EXPECT_EQ(kt::EventSpriteSlotUsed[2], 0);
  EXPECT_EQ(kt::NpcSlotUsed[2], 1);

  // An NPC resolves through its unit; while the unit is there it is freed with its slot.
  kt::EventUnit[3] = {11, 0, 0, 1, 0};
  kt::NpcSlotUsed[3] = 1;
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
    EXPECT_EQ(kt::CharacterTable[2].action, action < 28 ? 0 : action);
    EXPECT_EQ(kt::NpcSlotUsed[0], 1);
    EXPECT_EQ(kt::EventSpriteSlotUsed[0], 1);
  }
}

TEST_F(ActorRegistryTest, PlacePartyLeaderCentresTheViewOnTheCellAndTurnsTheLeader) {
  kt::FieldParty[0] = {1, 6, 0};
  kt::CharacterTable[6].direction = 0;
  kt::PlacePartyLeader(100, 250, 8, 5);
  EXPECT_EQ(kt::FieldScroll.x * 8 + kt::FieldScroll.subX, 96 - 288);
  EXPECT_EQ(kt::FieldScroll.y * 8 + kt::FieldScroll.subY, 240 - 240);
  EXPECT_EQ(kt::FieldScroll.z, 8);
  EXPECT_EQ(kt::CharacterTable[6].direction, 5);
  kt::ClearParty();
  kt::PlacePartyLeader(160, 240, 0, 3);  // no leader: only the view moves
  EXPECT_EQ(kt::FieldScroll.x * 8 + kt::FieldScroll.subX, 160 - 288);
  EXPECT_EQ(kt::CharacterTable[6].direction, 5);
  kt::PlacePartyLeader(INT32_MIN, INT32_MIN + 7, 0, 0);  // from a script's locals: the scroll wraps
  EXPECT_EQ(kt::FieldScroll.x, (INT32_MAX - 287) / 8);
}

TEST_F(ActorRegistryTest, EventSpritesAndFreeIdsResolveToNoCharacter) {
  kt::ActorRegistry[7] = {1, "flag", 0, 256, 2, kt::kActorEventSprite};
  EXPECT_EQ(kt::ResolveActorId(7), -1);
  EXPECT_EQ(kt::ResolveActorId(8), -1);
  EXPECT_EQ(kt::IsActorRegistered(7), 1);
}

}  // namespace
