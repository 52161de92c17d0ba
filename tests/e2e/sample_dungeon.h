// The sample data's dungeons in this process: the sprite system on the work surface, the sample
// company, the game's fonts, items and dungeon table as the start-up loads them; and the view
// drawn as the tactical frame draws it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/monster_data.h"
#include "battle/tactical_frame.h"
#include "engine/display.h"
#include "engine/font.h"
#include "engine/sprite_render.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_view.h"
#include "maps/minimap.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/msa_writer.h"
#include "tests/support/picture.h"

namespace kt::test {

// The view, its sprites and overlays into the work surface, copied to the back buffer and shown.
inline void ShowView() {
  SPR_SetSpriteSurface(SystemWorkSurface);
  FillSurfaceRect(SystemWorkSurface, 0, 0, 640, 480, 0);
  PresentMapView(SystemWorkSurface);
  SPR_DrawSprites();
  DrawMapOverlays(SystemWorkSurface);
  BltFastClipped(BackBuffer, 32, 16, 576, 448, SystemWorkSurface, 32, 16, 0, nullptr);
  PresentFrame(MainWindow, BackBuffer);
}

// The work surface's pixels.
inline std::vector<uint16_t> Frame() {
  std::vector<uint16_t> frame(640 * 480);
  SurfaceDesc desc;
  if (LockSurface(SystemWorkSurface, &desc) != 0) return frame;
  for (int y = 0; y < 480; ++y)
    std::memcpy(&frame[static_cast<size_t>(y) * 640], static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch, 1280);
  UnlockSurface(SystemWorkSurface);
  return frame;
}

// The view with its sprites and overlays, as the tactical frame draws the map.
inline std::vector<uint16_t> DrawnFloor() {
  SetDungeonTint(128, 128, 128);
  ApplyMapTint();
  PlaceChestAndTrapSprites();
  UpdateReductionMap();
  ShowView();
  return Frame();
}

inline ::testing::AssertionResult MatchesStored(const std::vector<uint16_t>& frame, const std::string& name) {
  return test::MatchesStoredPicture(test::PictureFrom16(frame.data(), 640, 640, 480),
                                    std::string(KT_SOURCE_DIR) + "/tests/e2e/" + name + ".png",
                                    kt::kBuild + "/" + name + "_actual.png");
}

class SampleDungeon : public SampleGame {
 protected:
  void SetUp() override {
    SampleGame::SetUp();
    game0 = platform::GameFolder();
    platform::SetGameFolder(folder.path());
    ASSERT_EQ(StartSpriteSystem(), 1);
    SPR_SetSpriteSurface(SystemWorkSurface);
    FormSampleCompany();
    ASSERT_EQ(LoadItemData(), 1);  // the chests' lottery
    // the caption is written in the game's fonts, which the start-up loads
    InitFontSystem();
    SetupGameFonts();
    ASSERT_EQ(LoadDungeonTable(), 1);
    InitMonsters();  // the monster tables, as the dungeon's set-up reads them
    SetEventBattle(0);  // an earlier game of the program may have ended in a scripted battle
    SetSceneState(0);
  }
  void TearDown() override {
    FreeMapView();
    FreeDungeonMap();
    FreeFonts();
    MapSize = {};
    SetScreenTint(100, 100, 100);
    SetDungeonFloor(-1, -1);
    StopSpriteSystem();
    platform::SetGameFolder(game0);
    SampleGame::TearDown();
  }
  std::string game0;
};

}  // namespace kt::test
