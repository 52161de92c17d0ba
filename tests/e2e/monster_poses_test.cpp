// The sample's monster kinds on floor 2 of dungeon 0, drawn as the tactical frame draws them: the
// healer with its two segments circling it, a slime hurt and an archer in its attack pose, each
// with its shadow, above the party (captured).
#include <gtest/gtest.h>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "engine/sprite_anime.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/transitions.h"
#include "maps/dungeon_generator.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_dungeon.h"

namespace kt {
namespace {

using test::SampleDungeon;

TEST_F(SampleDungeon, TheSampleKindsShowTheirPosesShadowsAndSegments) {
  EnterDungeon(0, 2, 0);
  SetGameMode(7);
  platform::headless::SetTime(5000);
  ASSERT_EQ(EnterDungeonFloor(0), 1);
  ASSERT_EQ(FloorState.floor, 2);
  EXPECT_EQ(GetKindMonsterNo(0), 4);
  EXPECT_EQ(GetKindMonsterNo(1), 1);
  EXPECT_EQ(GetKindMonsterNo(2), 3);
  EXPECT_GT(GetMonsterCount(), 0);
  for (int m = 0; m < kMonsterCount; ++m) RemoveMonster(m);
  SetMonsterCount(0);
  SegmentBudget = kMonsterSegmentCount;
  const CharacterRecord& leader = CharacterTable[FieldParty[0].character];
  const int healer = RegisterMonster(0, 2, leader.x - 8, leader.y - 12);
  const int slime = RegisterMonster(1, 2, leader.x, leader.y - 12);
  const int archer = RegisterMonster(2, 2, leader.x + 8, leader.y - 12);
  ASSERT_GE(healer, 0);
  ASSERT_GE(slime, 0);
  ASSERT_GE(archer, 0);
  EXPECT_EQ(SegmentBudget, kMonsterSegmentCount - 2);
  for (int m : {healer, slime, archer}) Monsters[m].direction = 0;
  HurtMonster(slime, 1);
  LoadMonsterParts(archer, 2);
  Monsters[archer].action = 8;
  Monsters[archer].actionSlot = 1;  // the arrow: its pose from animation 8 of the variant
  for (int t = 0; t < 6; ++t) {
    UpdateMonsterSprites();
    UpdateMonsterShadows(0);
    SPR_UpdateSpriteAnimes();
  }
  EXPECT_EQ(Monsters[slime].action, 26);  // still hurt
  EXPECT_EQ(SPR_GetSpriteAnimeNo(kMonsterSpriteAnime + archer), 8);
  EXPECT_EQ(SPR_GetSpriteAnimeNo(kSegmentSpriteAnime), 32);
  for (int m : {healer, slime, archer}) EXPECT_EQ(IsMonsterShadowOn(m), 1);
  EXPECT_TRUE(test::MatchesStored(test::DrawnFloor(), "monster_poses"));
  FreeMonsters();
}

}  // namespace
}  // namespace kt
