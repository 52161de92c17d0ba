// A dungeon floor in the view for the tactical benchmarks: one piece inside its border with a
// pillar on every cell of the view and 64 torches, 32 chests, 16 traps, the 3 members and 32
// monsters as 32x32 figures, the revealed minimap of a one-piece floor and the tint on.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/monsters.h"
#include "engine/anime.h"
#include "engine/blit_indexed.h"
#include "engine/bmp.h"
#include "engine/display.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "game/characters.h"
#include "game/party.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "maps/minimap.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/msa_writer.h"

namespace kt::bench {


// Builds a complete dungeon scene in the program's global state, so that the view code can run
// without game data. The picture helpers feed a pack file written to a temporary folder; the
// constructor starts the headless platform on that folder, loads the pack, then fills the map
// layers, units, minimap and tint. That order matters, since the loads need the file and the
// folder setting, and the view is initialised only once the map exists. Because the state is
// global, two worlds must not be alive together. The destructor frees the map and stops the sprite
// system before it deletes the folder.
constexpr int kW = 100, kH = 92;  // one piece inside its border
// The view spans 36 x 28 cells of 16 pixels, so from here it ends at cell (68, 58), well inside
// the 100 x 92 map.
constexpr int kScrollX = 32, kScrollY = 30;

inline std::vector<kt::test::Rgb> Palette() {
  std::vector<kt::test::Rgb> palette(256);
  // The casts keep the low eight bits, so the ramps wrap: entry 20 has 20 * 13 = 260, stored as 4.
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13), static_cast<uint8_t>(255 - i)};
  return palette;
}

// Tiles of gradients, and an object picture: a pillar's base and top, two torch frames and a
// 32x32 figure for the units, chests and traps.
inline kt::test::Bytes Tiles() {
  std::vector<uint8_t> pixels(256 * 64);
  // Makes 16 x 4 = 64 tiles of 16 x 16 pixels. The largest index is 1 + 75 + 9 + 15 = 100 and the
  // smallest 1, so no tile pixel is 0.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) pixels[y * 256 + x] = static_cast<uint8_t>(1 + (x / 16 * 5 + y / 16 * 3 + x % 16) % 250);
  return kt::test::MakeBmp8(256, 64, pixels, Palette());
}

inline kt::test::Bytes Objects() {
  std::vector<uint8_t> pixels(128 * 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 128; ++x) {
      // The areas must match the source columns in Animations(): pillar at 0-31, torch frames at
      // 32-63, figure at 96-127. Columns 64-95 stay 0.
      if (x < 32 && y < 24) pixels[y * 128 + x] = static_cast<uint8_t>(200 + (x + y) % 40);
      if (x >= 32 && x < 64 && y < 16) pixels[y * 128 + x] = 90;
      // A disc centred on (112, 16); 196 is 14 squared and the test is strict, so it reaches 13
      // pixels each way, columns 99 to 125.
      if (x >= 96 && (x - 112) * (x - 112) + (y - 16) * (y - 16) < 196) pixels[y * 128 + x] = 150;
    }
  return kt::test::MakeBmp8(128, 32, pixels, Palette());
}

inline kt::test::Bytes Animations() {
  // srcX first, as the sheet reads left to right
  auto part = [](int srcX, int w, int h, int hotX, int hotY) { return kt::test::MsaPart(w, h, hotX, hotY, srcX); };
  kt::test::MsaWriter msa;
  msa.AddImage("obj.bmp");
  // Patterns and animations are referred to by the order in which they are added: pattern 0 is the
  // pillar, 1 and 2 the torch frames, 3 the figure. Inserting one earlier would shift the numbers
  // in the MsaShow calls below and the animation number used by show.
  msa.AddPattern({part(0, 16, 16, 0, 0), part(16, 16, 24, 0, 24)});
  msa.AddPattern({part(32, 16, 16, 0, 0)}).AddPattern({part(48, 16, 16, 0, 0)});
  msa.AddPattern({part(96, 32, 32, 8, 24)});
  msa.AddAnime({kt::test::MsaShow(0, 1)});
  msa.AddAnime({kt::test::MsaRepeat(0), kt::test::MsaShow(1, 3), kt::test::MsaShow(2, 3), kt::test::MsaRepeatEnd()});
  msa.AddAnime({kt::test::MsaRepeat(0), kt::test::MsaShow(3, 5), kt::test::MsaRepeatEnd()});
  return msa.Build();
}

// The memory starts zeroed, which leaves the events empty and the cells outside the view without
// objects. It comes from calloc, so it must be released with free, not delete[].
template <typename T>
inline T* Layer(size_t n) {
  return static_cast<T*>(std::calloc(n, sizeof(T)));
}

struct DungeonWorld {
  std::string folder;
  DungeonWorld() {
    // The process id keeps two benchmarks running at once from sharing, and deleting, one folder.
    folder = (std::filesystem::temp_directory_path() / ("kt_dview_bench_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    const kt::test::Bytes pack = kt::test::PackWriter()
                                     .AddEntry("tiles.bmp", Tiles())
                                     .AddEntry("obj.bmp", Objects())
                                     .AddEntry("obj.msa", Animations())
                                     .Build();
    // The stream is a temporary that closes at the end of this statement, so the whole pack is on
    // disk before the first load reads it.
    std::ofstream(folder + "/mapdata.pac", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    platform::SelectBackend(platform::Backend::Headless);
    platform::headless::Reset();
    platform::SetGameFolder(folder);
    kt::test::StartSpriteSystem();
    kt::SPR_SetSpriteSurface(kt::SystemWorkSurface);
    // The edges of the map view: 32 + 576 = 608 and 16 + 448 = 464.
    kt::SPR_SetSpriteClipRect(32, 16, 608, 464);
    kt::LoadPackImage("mapdata.pac", "tiles.bmp", &kt::DungeonView.tileSheet);
    kt::SPR_LoadMsa("mapdata.pac", "obj.msa", kt::kMapObjectAnimeSlot, 4192);
    kt::SPR_LoadMsa("mapdata.pac", "obj.msa", 84, 4832);
    kt::SPR_LoadMsa("mapdata.pac", "obj.msa", 80, 4704);

    // Pillars on every cell of the view, 64 torches in its rows, walls round the piece.
    kt::MapSize = {kW, kH};
    kt::MapRecord& m = kt::FloorMap;
    m.width = kW;
    m.height = kH;
    m.cells = kW * kH;
    m.chips = Layer<uint16_t>(m.cells);
    m.objects = Layer<uint16_t>(m.cells);
    m.attributes = Layer<uint8_t>(m.cells);
    m.events = Layer<uint16_t>(m.cells);
    int torches = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int i = y * kW + x;
        // The remainder stays within the 64 tiles of the sheet.
        m.chips[i] = static_cast<uint16_t>((x * 3 + y * 7) % 64);
        // Sets the bit on columns 2, 18, 34 and so on, and on rows 14, 30, 46 and so on. Column 2
        // counts too, as -16 % 16 is 0.
        m.attributes[i] = (x - 18) % 16 == 0 || (y - 14) % 16 == 0 ? 0x01 : 0;
        const bool inView = x >= kScrollX && x < kScrollX + 36 && y >= kScrollY && y < kScrollY + 28;
        // Each view row spans 36 columns and so has four cells where x + y divides by 9. The 64
        // torches are used up in the first 16 rows, and every other view cell gets a pillar.
        if (inView) m.objects[i] = (x + y) % 9 == 0 && torches < 64 ? (++torches, 2) : 1;
      }
    kt::DungeonView.ring = static_cast<uint8_t*>(std::calloc(kt::kViewRingWidth * kt::kViewRingHeight, 1));
    kt::DungeonView.pathGridSize = m.cells >> 4;
    kt::DungeonView.pathGrid = static_cast<uint8_t*>(std::calloc(kt::DungeonView.pathGridSize, 1));
    kt::InitMapView();
    kt::SetViewPos(kScrollX, kScrollY);

    // The units, chests and traps in the view, each a 32x32 figure.
    auto cell = [](int n, int* x, int* y) {
      *x = kScrollX + 1 + (n * 7) % 34;
      *y = kScrollY + 2 + (n * 5) % 25;
    };
    auto show = [](int id, int x, int y) {
      int sx = 0, sy = 0;
      kt::TileToScreen(x, y, &sx, &sy);
      kt::SPR_SetSpriteAnime(id, sx, sy, 84, 2);
    };
    // Chests, traps, members and monsters pass cell separate number ranges, starting at 0, 40, 60
    // and 70. Its x repeats after 34 numbers and its y after 5, so a pair returns only after 170
    // and no two of them share a cell. Number 40 gives x = 33 + 280 % 34 = 41 and y = 32.
    for (int i = 0; i < kt::kTreasureChests; ++i) {
      int x, y;
      cell(i, &x, &y);
      kt::TreasureChest[i] = {1, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, -1, -1};
      // Sprite ids must not overlap between the groups: members start at 0, monsters at 107, traps
      // at 419 and chests at 454.
      show(454 + i, x, y);
    }
    for (int i = 0; i < kt::kFloorTraps; ++i) {
      int x, y;
      cell(40 + i, &x, &y);
      kt::FloorTrap[i] = {1, 1, static_cast<int16_t>(x), static_cast<int16_t>(y), 0};
      // Only the sprite is placed four cells higher; the record keeps y.
      show(419 + i, x, y - 4);
    }
    for (int s = 0; s < 3; ++s) {
      int x, y;
      cell(60 + s, &x, &y);
      kt::FieldParty[s] = {1, static_cast<uint32_t>(s), static_cast<uint32_t>(s)};
      kt::CharacterRecord& r = kt::CharacterTable[s];
      r.present = 1;
      r.x = static_cast<int16_t>(x);
      r.y = static_cast<int16_t>(y);
      show(s, x, y);
    }
    for (int k = 0; k < kt::kMonsterCount; ++k) {
      int x, y;
      cell(70 + k, &x, &y);
      kt::Monsters[k].active = 1;
      kt::Monsters[k].x = x;
      kt::Monsters[k].y = y;
      show(107 + k, x, y);
    }
    // Runs once, after every sprite has been set; the loop of BM_ViewTick draws the sprites
    // without calling it.
    kt::SPR_UpdateSpriteAnimes();

    // The minimap of a one-piece floor, revealed, and the tint.
    kt::DungeonCount = 1;
    kt::DungeonTable[0] = {};
    kt::SetDungeonFloor(0, 1);
    kt::MapPartsWidth = kt::MapPartsHeight = 1;
    kt::MapData64[0][0] = 15;
    // Comes after the floor, the piece counts and the piece data are set, and before the flags
    // that reveal the map.
    kt::InitReductionMap();
    kt::SetReductionMapFlags(0x07, 1);
    kt::SetMapTint(100, 112, 150);
  }
  // The folder goes last, once the sprite system that was started on it has stopped.
  ~DungeonWorld() {
    kt::FreeMapView();
    kt::FreeDungeonMap();
    kt::test::StopSpriteSystem();
    std::filesystem::remove_all(folder);
  }
};

}  // namespace kt::bench
