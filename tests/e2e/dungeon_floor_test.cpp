// Dungeon 0 of the sample data: floors built from its pieces, the stairs down to the lower exit
// and a second visit that leaves by the upper exit.
#include <cstring>

#include "battle/monsters.h"
#include "battle/tactical_frame.h"
#include "engine/display.h"
#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "engine/anime.h"
#include "game/sound_wrappers.h"
#include "game/transitions.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/minimap.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/msa_writer.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

std::vector<uint16_t> Frame() {
  std::vector<uint16_t> frame(640 * 480);
  SurfaceDesc desc;
  if (LockSurface(SystemWorkSurface, &desc) != 0) return frame;
  for (int y = 0; y < 480; ++y)
    std::memcpy(&frame[static_cast<size_t>(y) * 640], static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch, 1280);
  UnlockSurface(SystemWorkSurface);
  return frame;
}

TEST_F(SampleGame, SampleDungeonFloorsLeadDownToTheLowerExitAndBackOutByTheUpperOne) {
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(folder.path());
  ASSERT_EQ(test::StartSpriteSystem(), 1);
  SPR_SetSpriteSurface(SystemWorkSurface);
  FormSampleCompany();
  // the caption is written in the game's fonts, which the start-up loads
  InitFontSystem();
  SetupGameFonts();
  ASSERT_EQ(LoadDungeonTable(), 1);
  ASSERT_EQ(DungeonTable[0].variations, 2);
  // the field block's request: dungeon 0, floor 1, arrival 0
  EnterDungeon(0, 1, 0);
  SetGameMode(7);
  platform::headless::SetTime(4242);
  ASSERT_EQ(EnterDungeonFloor(0), 1);
  EXPECT_EQ(FloorState.floor, 1);
  EXPECT_EQ(BgmState.current, DungeonTable[0].music);
  EXPECT_EQ(GetGameMode(), 7u);
  EXPECT_EQ(GetMapAttr(FloorState.downStairsX, FloorState.downStairsY), 0x20);
  EXPECT_EQ(GetMapAttr(FloorState.upStairsX, FloorState.upStairsY), 0x10);
  EXPECT_GT(GetChestCount(), 0u);
  // the leader in the middle below the up stairs, member 1 to the right, member 2 to the left
  EXPECT_EQ(CharacterTable[0].x, FloorState.upStairsX + 2);
  EXPECT_EQ(CharacterTable[0].y, FloorState.upStairsY + 7);
  EXPECT_EQ(CharacterTable[1].x, FloorState.upStairsX + 6);
  EXPECT_EQ(CharacterTable[2].x, FloorState.upStairsX - 2);

  // the view and its overlays (the members' sprites follow their cells once the party's turn
  // moves them)
  SetDungeonTint(128, 128, 128);
  ApplyMapTint();
  FillSurfaceRect(SystemWorkSurface, 0, 0, 640, 480, 0);
  PlaceChestAndTrapSprites();
  UpdateReductionMap();
  PresentMapView(SystemWorkSurface);
  SPR_DrawSprites();
  DrawMapOverlays(SystemWorkSurface);
  const std::vector<uint16_t> frame = Frame();
  EXPECT_TRUE(test::MatchesStoredPicture(test::PictureFrom16(frame.data(), 640, 640, 480),
                                         std::string(KT_SOURCE_DIR) + "/tests/e2e/dungeon_floor_1.png",
                                         kBuild + "/dungeon_floor_1_actual.png"));

  // down the stairs: floors 2 and 3, then the lower exit on floor 4 to field map 1
  for (int floor = 2; floor <= 3; ++floor) {
    platform::headless::AdvanceTime(977);
    ASSERT_EQ(EnterDungeonFloor(1), 1);
    EXPECT_EQ(FloorState.floor, floor);
    EXPECT_EQ(GetGameMode(), 7u);
  }
  ASSERT_EQ(EnterDungeonFloor(1), 0);
  EXPECT_EQ(GetGameMode(), 4u);
  EXPECT_EQ(TransitionRequest.kind, 1u);
  EXPECT_EQ(TransitionRequest.number, static_cast<uint32_t>(DungeonTable[0].lowerExit[1]));
  EXPECT_EQ(TransitionRequest.x, static_cast<uint32_t>(DungeonTable[0].lowerExit[2]));

  // a second visit leaves by the upper exit from floor 1
  EnterDungeon(0, 1, 0);
  SetGameMode(7);
  ASSERT_EQ(EnterDungeonFloor(0), 1);
  ASSERT_EQ(EnterDungeonFloor(2), 2);
  EXPECT_EQ(GetGameMode(), 3u);
  EXPECT_EQ(TransitionRequest.number, static_cast<uint32_t>(DungeonTable[0].upperExit[1]));
  EXPECT_EQ(FloorState.exitX, DungeonTable[0].upperExit[2]);

  FreeMapView();
  FreeDungeonMap();
  FreeFonts();
  MapSize = {};
  test::StopSpriteSystem();
  platform::SetGameFolder(game0);
}

}  // namespace
}  // namespace kt
