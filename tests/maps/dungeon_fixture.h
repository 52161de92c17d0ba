// A dungeon view over a map of the test's own: a numbered tile sheet, still pillars taller than a
// cell (two parts) and animated torches in slot 48, the floor's layers and the view's buffers.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "battle/monsters.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/display.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "engine/bmp.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "maps/trap_effects.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/map_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"

namespace kt::test {

// Object values of the fixture (animation + 1).
constexpr uint16_t kPillar = 1;  // still: a 16 x 16 base and a 16 x 24 top over the cell above
constexpr uint16_t kTorch = 2;   // animated

// Every index its own 565 colour.
inline std::vector<Rgb> DistinctPalette() {
  std::vector<Rgb> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<uint8_t>((i & 31) << 3), static_cast<uint8_t>((i >> 5) << 5), 200};
  return palette;
}

// Tiles whose pixels tell tile and position apart, no index 0.
inline Bytes NumberedTiles(int w, int h) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int t = (y / 16) * (w / 16) + x / 16, i = x % 16, j = y % 16;
      pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(1 + (t * 7 + i + 3 * j) % 200);
    }
  return MakeBmp8(w, h, pixels, DistinctPalette());
}

// The objects' picture: the pillar base (index 230) at (0, 0), its top (240, a hole of 0 in the
// middle) at (16, 0), two torch frames (250, 251) at (32, 0) and (48, 0).
inline Bytes ObjectPicture() {
  const int w = 64, h = 24;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t v = 0;
      if (x < 16 && y < 16) v = 230;
      if (x >= 16 && x < 32) v = (x - 16 >= 6 && x - 16 < 10 && y >= 8 && y < 16) ? 0 : 240;
      if (x >= 32 && x < 48 && y < 16) v = 250;
      if (x >= 48 && y < 16) v = 251;
      pixels[static_cast<size_t>(y) * w + x] = v;
    }
  return MakeBmp8(w, h, pixels, DistinctPalette());
}

inline Bytes ObjectAnimations() {
  MsaPartDef base;
  base.width = 16;
  base.height = 16;
  MsaPartDef top = base;
  top.srcX = 16;
  top.height = 24;
  top.hotY = 24;
  MsaPartDef torch = base;
  torch.srcX = 32;
  MsaWriter msa;
  msa.AddImage("obj.bmp");
  msa.AddPattern({base, top});
  msa.AddPattern({torch});
  torch.srcX = 48;
  msa.AddPattern({torch});
  msa.AddAnime({MsaShow(0, 1)});
  msa.AddAnime({MsaRepeat(0), MsaShow(1, 4), MsaShow(2, 4), MsaRepeatEnd()});
  return msa.Build();
}

// Chips vary per cell; pillars and torches scattered, a few on every screen.
inline MapLayers Dungeon(int w, int h) {
  MapLayers m = MapLayers::Blank(w, h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const size_t i = static_cast<size_t>(r) * w + c;
      m.chips[i] = static_cast<uint16_t>((c * 3 + r * 5) % 32);
      if (c % 7 == 3 && r % 5 == 2) m.objects[i] = kPillar;
      if (c % 13 == 9 && r % 9 == 4) m.objects[i] = kTorch;
    }
  return m;
}

// "dmoji.bmp" with every glyph a solid block of the ink index.
inline Bytes SmallFont() {
  const int w = 88 + 8 * 64;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * 8, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 88; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = 10;
  std::vector<Rgb> palette(16, {0, 0, 0});
  palette[10] = {255, 255, 255};
  return MakeBmp8(w, 8, pixels, palette);
}

// Chest and trap animations: 0 one still frame, 1 three frames played once.
inline Bytes ChestOrSwitchAnimations() {
  MsaWriter msa;
  msa.AddImage("box.bmp");
  msa.AddPattern({MsaPart(32, 32, 0, 0)});
  msa.AddPattern({MsaPart(32, 32, 0, 0, 32)});
  msa.AddAnime({MsaShow(0, 1)});
  msa.AddAnime({MsaShow(0, 2), MsaShow(1, 2), MsaShow(1, 1)});
  return msa.Build();
}

// "grpdata.pac" of the chest and trap tests: the debug font, the animations' picture, the chests'
// and the traps' animations.
inline PackWriter ChestAndTrapPack() {
  PackWriter grp;
  grp.AddEntry("dmoji.bmp", SmallFont());
  grp.AddEntry("box.bmp", MakeBmp8(64, 32, std::vector<uint8_t>(64 * 32, 7), DistinctPalette()));
  grp.AddEntry("grp006.msa", ChestOrSwitchAnimations()).AddEntry("switch.msa", ChestOrSwitchAnimations());
  return grp;
}

class DungeonViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    PackWriter pack;
    pack.AddEntry("tiles.bmp", NumberedTiles(128, 64));
    pack.AddEntry("obj.bmp", ObjectPicture()).AddEntry("obj.msa", ObjectAnimations());
    folder.Write("mapdata.pac", pack.Build());
    folder.Write("grpdata.pac", PackWriter().AddEntry("dmoji.bmp", SmallFont()).Build());
    ASSERT_EQ(StartSpriteSystem(), 1);
    SPR_SetSpriteSurface(SystemWorkSurface);
    SetGameMode(7);
    SetSceneState(0);
    EventBattleFlag = 0;
    ResetView();
  }
  void TearDown() override {
    FreeMapView();
    FreeDungeonMap();
    ClearSprites();
    MapSize = {};
    ResetView();
    DungeonCount = 0;
    MapPartsWidth = MapPartsHeight = 0;
    std::memset(MapData64, 0, sizeof MapData64);
    for (auto& c : TreasureChest) c = {};
    for (auto& t : FloorTrap) t = {};
    for (auto& m : Monsters) m = {};
    for (auto& f : FieldParty) f = {};
    TrapNumberState = 0;
    StopSpriteSystem();
    SetGameMode(0);
  }

  // The view as a fresh program has it; the buffers and pictures a test left in it are freed
  // (the object picture's pixels are the object animations').
  static void ResetView() {
    DungeonViewRecord& v = DungeonView;
    std::free(v.ring);
    std::free(v.pathGrid);
    for (ImageRecord& pic : v.minimap) FreeImage(&pic);
    FreeImage(&v.tileSheet);
    FreeImage(&v.background);
    v = {};
    v.ringX = v.ringY = 16;
    v.viewW = 576;
    v.viewH = 448;
    v.viewRect = {32, 16, 608, 464};
    v.drawMode = 1;
    v.tintR = v.tintG = v.tintB = 128;
    v.dungeon = v.floor = -1;
  }

  static void ClearSprites() {
    for (int id = 0; id < kSprAnimeCount; ++id) SPR_DeleteSpriteAnime(id);
    for (int id = 0; id < kSpriteCount; ++id) SPR_DeleteSprite(id);
  }

  // The layers into the floor, the pictures and animations loaded, the view's buffers new.
  void Load(const MapLayers& m, bool sheet = true) {
    MapSize = {static_cast<int16_t>(m.width), static_cast<int16_t>(m.height)};
    FloorMap.width = MapSize.width;
    FloorMap.height = MapSize.height;
    FloorMap.cells = static_cast<uint32_t>(m.width) * m.height;
    auto copy = [](const auto& v) {
      using T = typename std::decay_t<decltype(v)>::value_type;
      T* p = static_cast<T*>(std::calloc(v.size() + 1, sizeof(T)));
      std::memcpy(p, v.data(), v.size() * sizeof(T));
      return p;
    };
    std::free(FloorMap.chips);
    std::free(FloorMap.objects);
    std::free(FloorMap.attributes);
    std::free(FloorMap.events);
    FloorMap.chips = copy(m.chips);
    FloorMap.objects = copy(m.objects);
    FloorMap.attributes = copy(m.attributes);
    FloorMap.events = copy(m.events);
    if (sheet) {
      ASSERT_EQ(LoadPackImage("mapdata.pac", "tiles.bmp", &DungeonView.tileSheet), 1);
    }
    ASSERT_GT(SPR_LoadMsa("mapdata.pac", "obj.msa", kMapObjectAnimeSlot, 4192), 0);
    DungeonViewRecord& v = DungeonView;
    std::free(v.ring);
    v.ring = static_cast<uint8_t*>(std::calloc(kViewRingWidth * kViewRingHeight, 1));
    std::free(v.pathGrid);
    v.pathGridSize = FloorMap.cells >> 4;
    v.pathGrid = static_cast<uint8_t*>(std::calloc(v.pathGridSize + 1, 1));
  }

  // The whole surface after the view's copy (and the sprites when asked).
  static std::vector<uint16_t> Present(bool sprites = false, uint16_t fill = 0x1234) {
    Surface* s = SystemWorkSurface;
    FillSurfaceRect(s, 0, 0, 640, 480, fill);
    ApplyMapTint();
    PresentMapView(s);
    if (sprites) SPR_DrawSprites();
    return Read();
  }
  static std::vector<uint16_t> Read() {
    std::vector<uint16_t> out(640 * 480);
    SurfaceDesc desc;
    if (LockSurface(SystemWorkSurface, &desc) != 0) return out;
    for (int y = 0; y < 480; ++y)
      std::memcpy(&out[static_cast<size_t>(y) * 640],
                  static_cast<uint8_t*>(desc.lpSurface) + static_cast<size_t>(y) * desc.lPitch, 1280);
    UnlockSurface(SystemWorkSurface);
    return out;
  }
  static uint16_t At(const std::vector<uint16_t>& f, int x, int y) { return f[static_cast<size_t>(y) * 640 + x]; }
  static std::vector<uint16_t> Window(const std::vector<uint16_t>& f) {
    std::vector<uint16_t> out;
    for (int y = 16; y < 464; ++y)
      for (int x = 32; x < 608; ++x) out.push_back(At(f, x, y));
    return out;
  }
  // The display colour of a palette index of the fixture's pictures.
  static uint16_t Colour(int index) {
    const Rgb c = DistinctPalette()[index];
    return MakeColor(c.r, c.g, c.b);
  }

  TempGameFolder folder;
};

}  // namespace kt::test
