/*
 * Checks how sprite animations are defined, changed, copied, hidden and deleted, without playing
 * any animation data. Tests go through the SPR calls but also write ticks, command indices and
 * counts straight into the SprAnimes table to put an animation in the middle of its run. Animation
 * n owns the sprites n * 16 to n * 16 + 15, which is how acting on an animation reaches the
 * Sprites table. The fixture starts the sprite system before each test and frees it afterwards.
 */
#include "engine/sprite_anime.h"

#include <gtest/gtest.h>

#include "engine/display.h"
#include "engine/sprite.h"
#include "tests/support/temp_folder.h"

namespace {

struct SprAnimeTest : ::testing::Test {
  kt::test::TempGameFolder folder;
  void SetUp() override { kt::SPR_InitSpriteSystem(1, "grpdata.pac", nullptr); }
  void TearDown() override { kt::SPR_FreeSpriteSystem(); }
};

// No test data is put in data slot 999, yet the record is filled with its defaults. What depends
// on data, the part count, the length and the tag, answers 0.
TEST_F(SprAnimeTest, DefinitionOnAnEmptySlotStillDefines) {
  kt::SPR_SetSpriteAnime2(12, 10, 20, 30, 999, 4);
  const kt::SprAnime& a = kt::SprAnimes[12];
  EXPECT_EQ(a.used, 1);
  EXPECT_EQ(a.disp, 1);
  EXPECT_EQ(a.flags, 3);
  EXPECT_EQ(a.mode, 0);
  EXPECT_EQ(a.r, 128);
  EXPECT_EQ(a.layer, 128);
  EXPECT_EQ(a.pri[15], 128);
  EXPECT_EQ(a.spriteCount, 16);
  int x = 0, y = 0, z = 0, n = 0;
  // One sum checks all four outputs: 10 + 20 + 30 + 4 = 64.
  kt::SPR_GetSpriteAnime2(12, &x, &y, &z, &n);
  EXPECT_EQ(x + y + z + n, 10 + 20 + 30 + 4);
  // Part 15 is the last, sprite 12 * 16 + 15 = 207; part 16 would belong to the next animation and
  // answers -1.
  EXPECT_EQ(kt::SPR_GetSpriteAnimeSpriteId(12, 15), 12 * 16 + 15);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeSpriteId(12, 16), -1);
  EXPECT_EQ(kt::SPR_GetSpriteAnimePartCount(12), 0);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeLength(12), 0);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeTag(12), 0);
}

TEST_F(SprAnimeTest, DoubleDefinitionRestartsButKeepsTheLook) {
  kt::SPR_SetSpriteAnime2(3, 1, 2, 7, 0, 0);
  kt::SPR_SetSpriteAnimeMode(3, 0x800);
  kt::SPR_SetSpriteAnimeBright2(3, 1, 2, 3);
  kt::SPR_SetSpriteAnimeLayer(3, 250);
  kt::SPR_SetSpriteAnimePartPri(3, 2, 9);
  // Part 16 is one past the last and must change no priority.
  kt::SPR_SetSpriteAnimePartPri(3, 16, 1);
  kt::SPR_SetSpriteAnimeFlags(3, 16);
  kt::SprAnimes[3].tick = 5;
  kt::SprAnimes[3].commandIndex = 2;
  // This call takes no z, so the 7 from the first definition stays. Flags, tick and command index
  // start afresh.
  kt::SPR_SetSpriteAnime(3, 40, 50, 0, 1);
  const kt::SprAnime& a = kt::SprAnimes[3];
  EXPECT_EQ(a.z, 7);
  EXPECT_EQ(a.flags, 3);
  EXPECT_EQ(a.tick, 0);
  EXPECT_EQ(a.commandIndex, 0);
  EXPECT_EQ(a.mode, 0x800);
  EXPECT_EQ(a.b, 3);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeLayer(3), 250);
  EXPECT_EQ(a.pri[2], 9);
  EXPECT_EQ(a.pri[1], 128);
  kt::SPR_DeleteSpriteAnime(3);
  // After a delete nothing is kept: a, a reference into the table, now shows the default z and
  // mode.
  kt::SPR_SetSpriteAnime(3, 40, 50, 0, 1);
  EXPECT_EQ(a.z, 0);
  EXPECT_EQ(a.mode, 0);
}

TEST_F(SprAnimeTest, ChangingToTheSameAnimationOnlyMovesIt) {
  kt::SPR_SetSpriteAnime(4, 0, 0, 0, 2);
  kt::SprAnimes[4].tick = 3;
  kt::SprAnimes[4].commandIndex = 5;
  // Number 2 is already running, so the planted tick and command index survive and just the
  // position moves.
  kt::SPR_ChangeSpriteAnime(4, 8, 9, 2);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeIndex(4), 5);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeTick(4), 3);
  EXPECT_EQ(kt::SprAnimes[4].x, 8);
  kt::SprAnimes[4].flags |= 8;
  // A different number, 6, rewinds to the start and is not finished, whatever flags were set
  // before.
  kt::SPR_ChangeSpriteAnime2(4, 8, 9, 11, 6);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeIndex(4), 0);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeTick(4), 0);
  EXPECT_EQ(kt::SPR_IsSpriteAnimeFinished(4), 0);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeNo(4), 6);
  EXPECT_EQ(kt::SprAnimes[4].z, 11);

  kt::SprAnimes[4].commandIndex = 5;
  // Data slot 0 is the one in use, so the index stays; moving to slot 1 rewinds it.
  kt::SPR_SetSpriteAnimeData(4, 0);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeIndex(4), 5);
  kt::SPR_SetSpriteAnimeData(4, 1);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeIndex(4), 0);
}

TEST_F(SprAnimeTest, UndefinedAnimationsAnswerNoneAndChangeNothing) {
  // 77 is a marker: getters on an undefined animation must leave their outputs untouched, and null
  // outputs are accepted.
  int x = 77, flags = 77;
  kt::SPR_GetSpriteAnime(6, &x, nullptr, nullptr);
  kt::SPR_GetSpriteAnimeFlags(6, &flags);
  kt::SPR_SetSpriteAnimeBright(6, 0);
  kt::SPR_ChangeSpriteAnime(6, 1, 1, 1);
  EXPECT_EQ(x, 77);
  EXPECT_EQ(flags, 77);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeNo(6), -1);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeLayer(6), -1);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeIndex(6), -1);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeSpriteId(6, 0), -1);
  EXPECT_EQ(kt::SprAnimes[6].used, 0);
  // The ids 1024 and -1 lie outside the table and are ignored.
  kt::SPR_SetSpriteAnime(1024, 0, 0, 0, 0);
  kt::SPR_SetSpriteAnime(-1, 0, 0, 0, 0);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeNo(1024), -1);
  kt::SPR_SetSpriteAnime(6, 0, 0, 0, 3);
  kt::SPR_DeleteSpriteAnime(6);
  EXPECT_EQ(kt::SPR_GetSpriteAnimeNo(6), -1);
}

TEST_F(SprAnimeTest, CopyFollowsTheSourceOrLeavesAGhost) {
  kt::SPR_SetSpriteAnime2(20, 5, 6, 7, 2, 3);
  // Puts the source in the middle of a repeat, so the copy must take over the run as well as the
  // definition.
  kt::SprAnimes[20].tick = 4;
  kt::SprAnimes[20].commandIndex = 6;
  kt::SprAnimes[20].repeatDepth = 1;
  kt::SprAnimes[20].repeatReturn[0] = 3;
  kt::SprAnimes[20].repeatCount[0] = 2;
  kt::SPR_SetSpriteAnimeFlags(20, 2);
  kt::SPR_SetSpriteAnimeMode(20, 0x100);
  kt::SPR_SetSpriteAnime(21, 0, 0, 0, 0);
  kt::SPR_SetSpriteAnimeMode(21, 0x2000);
  // The plain copy leaves the target its own mode, 0x2000; the full copy further down brings the
  // source's 0x100.
  kt::SPR_CopySpriteAnime(21, 20);
  const kt::SprAnime& b = kt::SprAnimes[21];
  EXPECT_EQ(b.x + b.y + b.z, 18);
  EXPECT_EQ(b.dataSlot, 2);
  EXPECT_EQ(b.animeNo, 3);
  EXPECT_EQ(b.tick, 4);
  EXPECT_EQ(b.commandIndex, 6);
  EXPECT_EQ(b.flags, 2);
  EXPECT_EQ(b.repeatReturn[0], 3);
  EXPECT_EQ(b.repeatCount[0], 2);
  EXPECT_EQ(b.mode, 0x2000);

  kt::SPR_CopySpriteAnimeFull(21, 20);
  EXPECT_EQ(b.mode, 0x100);

  kt::SPR_SetSprite(21 * 16, 0, 0, 0, 1);
  // Animation 30 is undefined, so the target becomes unused too, but its sprite 21 * 16 = 336
  // stays defined.
  kt::SPR_CopySpriteAnime(21, 30);
  EXPECT_EQ(b.used, 0);
  EXPECT_EQ(kt::Sprites[21 * 16].used, 1);
}

TEST_F(SprAnimeTest, HidingAlsoHidesAllSixteenSprites) {
  kt::SPR_SetSpriteAnime(2, 0, 0, 0, 0);
  // Steps of 5 give sprites 32, 37, 42 and 47, the first and last of animation 2 among them.
  for (int k = 0; k < 16; k += 5) kt::SPR_SetSprite(32 + k, 0, 0, 0, 1);
  kt::SPR_SetSpriteAnimeDisp(2, 0);
  for (int k = 0; k < 16; k += 5) EXPECT_EQ(kt::Sprites[32 + k].disp, 0) << k;
  EXPECT_EQ(kt::SprAnimes[2].disp, 0);
  kt::SPR_SetSpriteAnimeScale(2, 512, 128);
  EXPECT_EQ(kt::SprAnimes[2].mode, 2);
  kt::SPR_SetSpriteAnimeDoubleSpeed(2, 1);
  EXPECT_EQ(kt::SprAnimes[2].flags, 3 | 4);
  kt::SPR_SetSpriteAnimeDoubleSpeed(2, 0);
  EXPECT_EQ(kt::SprAnimes[2].flags, 3);
  // Even with a senseless part count in the record, deleting must remove the animation's sprites.
  kt::SprAnimes[2].spriteCount = -1;
  kt::SPR_DeleteSpriteAnime(2);
  EXPECT_EQ(kt::SPR_GetSpriteCount(), 0);
}

}  // namespace
