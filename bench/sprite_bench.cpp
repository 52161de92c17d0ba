// One frame of the sprite system: SPR_UpdateSpriteAnimes and SPR_DrawSprites with 300 animated
// sprites of mixed draw modes on the 640x480 back buffer, beside a memcpy of the whole frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anime.h"
#include "engine/display.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/msa_writer.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kAnimations = 300;
constexpr int kSlot = 0;

uint32_t g_seed = 12345;
int Next() { return static_cast<int>((g_seed = g_seed * 1103515245u + 12345u) >> 16 & 0x7FFF); }

// A 128x64 sheet of eight 32x32 discs on a transparent ground.
kt::test::Bytes Sheet() {
  std::vector<uint8_t> pixels(128 * 64, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) {
      const int cx = x % 32 - 16, cy = y % 32 - 16;
      if (cx * cx + cy * cy < 14 * 14) pixels[y * 128 + x] = static_cast<uint8_t>(1 + (x + y) % 200);
    }
  std::vector<kt::test::Rgb> palette(256);
  for (auto& c : palette)
    c = {static_cast<uint8_t>(Next()), static_cast<uint8_t>(Next()), static_cast<uint8_t>(Next())};
  return kt::test::MakeBmp8(128, 64, pixels, palette);
}

// Four patterns of one or two parts, shown two ticks each in a loop.
kt::test::Bytes Animation() {
  kt::test::MsaWriter w;
  w.AddImage("discs.bmp");
  auto part = [](int i) {
    kt::test::MsaPartDef p;
    p.hotX = 16;
    p.hotY = 30;
    p.width = 32;
    p.height = 32;
    p.srcX = 32 * (i % 4);
    p.srcY = 32 * (i / 4);
    return p;
  };
  w.AddPattern({part(0)}).AddPattern({part(1), part(5)}).AddPattern({part(2)}).AddPattern({part(3), part(7)});
  w.AddAnime({kt::test::MsaShow(0, 2), kt::test::MsaShow(1, 2), kt::test::MsaShow(2, 2), kt::test::MsaShow(3, 2),
              kt::test::MsaStop()});
  return w.Build();
}

struct World {
  std::string folder;
  World() {
    folder = (std::filesystem::temp_directory_path() / ("kt_sprite_bench_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    const kt::test::Bytes pack =
        kt::test::PackWriter().AddEntry("discs.bmp", Sheet()).AddEntry("bench.msa", Animation()).Build();
    std::ofstream(folder + "/grpdata.pac", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    platform::SelectBackend(platform::Backend::Headless);
    platform::headless::Reset();
    platform::SetGameFolder(folder);
    kt::test::StartSpriteSystem();
    kt::SPR_LoadMsa("grpdata.pac", "bench.msa", kSlot, 0);
    // Mixed modes: most keyed, then 50%, additive, subtractive, scaled, shadows and mirrored ones;
    // one in four has a brightness of its own and so a toned colour table.
    const int modes[20] = {0,     0,     0,     0,     0,      0,      0, 0, 0x100,  0x100,
                           0x100, 0x800, 0x800, 0x800, 0x1000, 0x1000, 2, 2, 0x2000, 8};
    for (int id = 0; id < kAnimations; ++id) {
      kt::SPR_SetSpriteAnime2(id, Next() % kW, Next() % kH, Next() % 16, kSlot, 0);
      const int mode = modes[id % 20];
      if (mode == 2)
        kt::SPR_SetSpriteAnimeScale(id, 384, 320);
      else
        kt::SPR_SetSpriteAnimeMode(id, mode);
      if (id % 4 == 1) kt::SPR_SetSpriteAnimeBright(id, 64 + Next() % 160);
      kt::SPR_SetSpriteAnimeLayer(id, 100 + Next() % 120);
      for (int k = Next() % 3; k > 0; --k) kt::SPR_UpdateSpriteAnimes();
    }
  }
  ~World() {
    kt::test::StopSpriteSystem();
    std::filesystem::remove_all(folder);
  }
};

World& Shared() {
  static World world;
  return world;
}

void Frame(benchmark::State& state, int screen) {
  Shared();
  kt::SPR_SetScreenBright(screen);
  for (auto _ : state) {
    kt::SPR_UpdateSpriteAnimes();
    kt::SPR_DrawSprites();
    benchmark::ClobberMemory();
  }
  kt::SPR_SetScreenBright(128);
  state.counters["sprites"] = kt::SPR_GetSpriteCount();
}

void BM_SpriteFrame(benchmark::State& state) { Frame(state, 128); }
BENCHMARK(BM_SpriteFrame)->Unit(benchmark::kMicrosecond);

// Every sprite toned by the screen brightness.
void BM_SpriteFrameTinted(benchmark::State& state) { Frame(state, 96); }
BENCHMARK(BM_SpriteFrameTinted)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint16_t> a(kW * kH, 1), b(kW * kH, 2);
  for (auto _ : state) {
    std::memcpy(a.data(), b.data(), a.size() * 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
