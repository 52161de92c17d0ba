// A scripted battle's view on the sample data: a new game reaches field map 63, a step hook hands
// the map to the dungeon view as the battle command does, and the tactical frame draws the view
// and scrolls the camera; captures before, during and after a scroll.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/display.h"
#include "engine/shell.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/map_file.h"
#include "maps/minimap.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/msa_writer.h"
#include "tests/support/picture.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

// The part of a frame around map 63's objects.
constexpr int kCropX = 112, kCropY = 96, kCropW = 384, kCropH = 256;

test::RgbPicture Crop(const std::vector<uint16_t>& frame) {
  std::vector<uint16_t> part;
  for (int y = kCropY; y < kCropY + kCropH; ++y)
    part.insert(part.end(), frame.begin() + y * 640 + kCropX, frame.begin() + y * 640 + kCropX + kCropW);
  return test::PictureFrom16(part.data(), kCropW, kCropW, kCropH);
}

// The view alone, through the tinted palette, into the work surface.
std::vector<uint16_t> ViewPixels() {
  ApplyMapTint();
  PresentMapView(SystemWorkSurface);
  std::vector<uint16_t> out(576 * 448);
  SurfaceDesc desc;
  if (LockSurface(SystemWorkSurface, &desc) != 0) return out;
  for (int y = 0; y < 448; ++y)
    std::memcpy(&out[static_cast<size_t>(y) * 576],
                static_cast<uint8_t*>(desc.lpSurface) + static_cast<size_t>(y + 16) * desc.lPitch + 64, 576 * 2);
  UnlockSurface(SystemWorkSurface);
  return out;
}

struct Scenario {
  bool handed = false, closed = false;
  uint32_t fieldSince = 0, seenTick = 0;
  int tick = 0;
  int fieldX = 0, fieldY = 0, leaderX = 0, leaderY = 0;
  uint32_t modeAfter = 0, battleFlag = 0, drawMode = 0;
  std::vector<uint16_t> chips;
  std::vector<uint16_t> before, during, after;
  std::vector<std::pair<int, int>> scrolls;
  int mismatchedRedraws = 0, redrawChecks = 0;
  int maxPieces = 0, animated = 0;

  // Once a scroll has ended: the ring shows what a full redraw shows.
  void CheckAgainstRedraw() {
    const std::vector<uint16_t> scrolled = ViewPixels();
    SetViewPos(DungeonView.scrollX, DungeonView.scrollY);
    ++redrawChecks;
    if (ViewPixels() != scrolled) ++mismatchedRedraws;
  }

  void Step(const std::string& step) {
    const uint32_t now = platform::TimeMs();
    if (step == "RunFieldMode" && !handed) {
      if (fieldSince == 0) fieldSince = now;
      if (CurrentEventMap != 63 || !EventMap.chips || IsFadeBusy() || FieldFade.r != 128 || now - fieldSince < 1500)
        return;
      // The battle command's hand-over.
      handed = true;
      fieldX = CharacterTable[0].x;
      fieldY = CharacterTable[0].y;
      SetEventBattle(1);
      EnterEventMapBattle();
      modeAfter = GetGameMode();
      battleFlag = EventBattleFlag;
      drawMode = DungeonView.drawMode;
      leaderX = CharacterTable[0].x;
      leaderY = CharacterTable[0].y;
      chips.assign(FloorMap.chips, FloorMap.chips + FloorMap.cells);
      for (const AnimatedMapObject& o : DungeonView.animObjects) animated += o.used ? 1 : 0;
      // The same picture whatever the field's camera did before; the tactical frame's placement is
      // not there yet, so the hook stands the leader behind the pillar at (34, 23).
      SetDungeonTint(128, 128, 128);
      MoveViewTo(15, 10);
      CharacterTable[0].x = 34;
      CharacterTable[0].y = 22;
      seenTick = NextTickTime;
      return;
    }
    if (step != "DungeonFrame" || closed) return;
    // The tactical frame ticks after this hook: a new next-tick time tells that the pass before
    // ticked and shows its frame.
    if (NextTickTime == seenTick) return;
    seenTick = NextTickTime;
    maxPieces = std::max(maxPieces, static_cast<int>(DungeonView.drawCount));
    const std::vector<uint16_t>& shown = platform::headless::LastFrame();
    switch (tick++) {
      case 3:
        before = shown;
        RequestCameraScroll(-96, 0);
        break;
      case 6:
        during = shown;
        break;
      case 12:
        after = shown;
        scrolls.emplace_back(DungeonView.scrollX, DungeonView.scrollY);
        CheckAgainstRedraw();
        RequestCameraScroll(64, 64);
        break;
      case 20:
        scrolls.emplace_back(DungeonView.scrollX, DungeonView.scrollY);
        CheckAgainstRedraw();
        RequestCameraScroll(32, -64);
        break;
      case 28:
        scrolls.emplace_back(DungeonView.scrollX, DungeonView.scrollY);
        CheckAgainstRedraw();
        break;
      case 30:
        closed = true;
        platform::headless::PushClose();
        break;
      default:
        break;
    }
  }
};

TEST_F(SampleGame, AFieldMapHandedToTheViewIsDrawnAndScrolledByTheCamera) {
  Scenario s;
  NextTickTime = kNoTick;  // the virtual clock starts again for every test of the program
  log.onStep = [&s](const std::string& step) { s.Step(step); };
  EXPECT_EQ(Play(test::AfterNewGameHere("at 30000 close\n")), 0);
  ASSERT_TRUE(s.handed);
  ASSERT_TRUE(s.closed);
  EXPECT_EQ(s.modeAfter, 7u);
  EXPECT_EQ(s.battleFlag, 1u);
  EXPECT_EQ(s.drawMode, 1u);
  // Half-cells to cells.
  EXPECT_EQ(s.leaderX, (s.fieldX + 2) / 2);
  EXPECT_EQ(s.leaderY, (s.fieldY + 2) / 2);
  // The view took map 63's own layers and its three torches (one the save point) as animated objects.
  MapRecord loose = {};
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(folder.path());
  ASSERT_EQ(LoadMapFromFile("data_ud\\Evt_063.map", &loose), 1);
  platform::SetGameFolder(game0);
  EXPECT_EQ(s.chips, std::vector<uint16_t>(loose.chips, loose.chips + loose.cells));
  for (void* layer : {static_cast<void*>(loose.chips), static_cast<void*>(loose.objects),
                      static_cast<void*>(loose.attributes), static_cast<void*>(loose.events)})
    std::free(layer);
  EXPECT_EQ(s.animated, 3);
  // Six cells left, four down and right, back up to the start; each time the ring matched a
  // full redraw.
  EXPECT_EQ(s.scrolls, (std::vector<std::pair<int, int>>{{9, 10}, {13, 14}, {15, 10}}));
  EXPECT_EQ(s.redrawChecks, 3);
  EXPECT_EQ(s.mismatchedRedraws, 0);
  // The pillars stood over the leader's company: the draw list had pieces.
  EXPECT_GT(s.maxPieces, 0);
  ASSERT_EQ(s.before.size(), 640u * 480u);
  ASSERT_EQ(s.during.size(), 640u * 480u);
  EXPECT_NE(s.before, s.during);
  EXPECT_NE(s.during, s.after);
  const std::string source = std::string(KT_SOURCE_DIR) + "/tests/e2e/";
  EXPECT_TRUE(test::MatchesStoredPicture(Crop(s.before), source + "dungeon_view_before.png",
                                         kBuild + "/dungeon_view_before_actual.png"));
  EXPECT_TRUE(test::MatchesStoredPicture(Crop(s.during), source + "dungeon_view_during.png",
                                         kBuild + "/dungeon_view_during_actual.png"));
  EXPECT_TRUE(test::MatchesStoredPicture(Crop(s.after), source + "dungeon_view_after.png",
                                         kBuild + "/dungeon_view_after_actual.png"));
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty()) << platform::headless::MessageBoxLog()[0];
}

}  // namespace
}  // namespace kt

namespace kt {
namespace {

// The sample dungeon's objects: pillars of one command and several parts, animated torches, on
// wall cells of its pieces.
TEST_F(SampleGame, TheSampleDungeonPiecesCarryPillarsAndTorchesOnTheirWalls) {
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(folder.path());
  ASSERT_EQ(test::StartSpriteSystem(), 1);
  ASSERT_GT(SPR_LoadMsa("mapdata.pac", "DUN_00.msa", kMapObjectAnimeSlot, 4192, 4704), 0);
  EXPECT_EQ(SPR_GetAnimeCommandCount(kMapObjectAnimeSlot, 3), 1);
  EXPECT_EQ(SPR_GetAnimeCommandPartCount(kMapObjectAnimeSlot, 3, 0), 3);
  EXPECT_GT(SPR_GetAnimeCommandCount(kMapObjectAnimeSlot, 4), 1);
  int pieces = 0;
  for (int mask = 0; mask < 15; ++mask) {
    char name[16];
    std::snprintf(name, sizeof name, "DUN_00%01x0.map", mask);
    MapRecord piece = {};
    ASSERT_EQ(LoadMapFromPack("mapdata.pac", name, &piece), 1) << name;
    int pillars = 0, torches = 0;
    for (uint32_t i = 0; i < piece.cells; ++i) {
      if (piece.objects[i] == 0) continue;
      EXPECT_EQ(piece.attributes[i], 0x01) << name << " cell " << i;
      pillars += piece.objects[i] == 4;
      torches += piece.objects[i] == 5;
    }
    pieces += pillars > 0 && torches > 0;
    for (void* layer : {static_cast<void*>(piece.chips), static_cast<void*>(piece.objects),
                        static_cast<void*>(piece.attributes), static_cast<void*>(piece.events)})
      std::free(layer);
  }
  EXPECT_GE(pieces, 10);

  // Piece 0 (open to the east only) in the view, with its chips: pillars and a torch stand on the
  // north and west walls.
  ASSERT_EQ(LoadMapFromPack("mapdata.pac", "DUN_0000.map", &FloorMap), 1);
  MapSize = {FloorMap.width, FloorMap.height};
  ASSERT_EQ(LoadPackImage("mapdata.pac", "DUN_00f.bmp", &DungeonView.tileSheet), 1);
  DungeonView.ring = static_cast<uint8_t*>(std::calloc(kViewRingWidth * kViewRingHeight, 1));
  InitMapView();
  SetViewPos(0, 0);
  EXPECT_EQ(DungeonView.animObjects[0].used, 1u);
  EXPECT_EQ(DungeonView.animObjects[0].x, 14u);
  SPR_SetSpriteSurface(SystemWorkSurface);
  SPR_UpdateSpriteAnimes();
  ApplyMapTint();
  FillSurfaceRect(SystemWorkSurface, 0, 0, 640, 480, 0);
  PresentMapView(SystemWorkSurface);
  SPR_DrawSprites();
  std::vector<uint16_t> frame(640 * 480);
  SurfaceDesc desc;
  ASSERT_EQ(LockSurface(SystemWorkSurface, &desc), 0);
  for (int y = 0; y < 480; ++y)
    std::memcpy(&frame[static_cast<size_t>(y) * 640], static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch, 1280);
  UnlockSurface(SystemWorkSurface);
  std::vector<uint16_t> corner;
  for (int y = 16; y < 16 + 224; ++y) corner.insert(corner.end(), frame.begin() + y * 640 + 32, frame.begin() + y * 640 + 32 + 320);
  EXPECT_TRUE(test::MatchesStoredPicture(test::PictureFrom16(corner.data(), 320, 320, 224),
                                         std::string(KT_SOURCE_DIR) + "/tests/e2e/dungeon_block_objects.png",
                                         kBuild + "/dungeon_block_objects_actual.png"));
  FreeMapView();
  FreeDungeonMap();
  MapSize = {};
  test::StopSpriteSystem();
  platform::SetGameFolder(game0);
}

}  // namespace
}  // namespace kt
