// One tactical tick of the dungeon view on the 576x448 view with the tint on and a full draw list
// (32 chests, 16 traps, 64 animated objects, 3 members and 32 monsters among pillars enough for
// 512 occlusion pieces): ApplyMapTint, BuildDrawList, PresentMapView, SPR_DrawSprites and
// DrawMapOverlays with the minimap, beside a memcpy of the view's 516,096 bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/dungeon_world.h"
#include "engine/blit_indexed.h"
#include "engine/display.h"
#include "engine/sprite.h"
#include "engine/sprite_render.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"

namespace {

kt::bench::DungeonWorld& Shared() {
  static kt::bench::DungeonWorld world;
  return world;
}

// The view copy: the tinted palette and the copy of the ring into the view window.
void BM_ViewCopy(benchmark::State& state) {
  Shared();
  kt::BlitWidePaths = static_cast<int>(state.range(0));
  for (auto _ : state) {
    kt::ApplyMapTint();
    kt::PresentMapView(kt::SystemWorkSurface);
    benchmark::ClobberMemory();
  }
  kt::BlitWidePaths = 2;
}
BENCHMARK(BM_ViewCopy)->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_BuildDrawList(benchmark::State& state) {
  Shared();
  for (auto _ : state) {
    kt::BuildDrawList();
    benchmark::ClobberMemory();
  }
  state.counters["pieces"] = kt::DungeonView.drawCount;
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);

// The whole tick of the view.
void BM_ViewTick(benchmark::State& state) {
  Shared();
  for (auto _ : state) {
    kt::ApplyMapTint();
    kt::BuildDrawList();
    kt::PresentMapView(kt::SystemWorkSurface);
    kt::SPR_DrawSprites();
    kt::DrawMapOverlays(kt::SystemWorkSurface);
    benchmark::ClobberMemory();
  }
  state.counters["pieces"] = kt::DungeonView.drawCount;
  state.counters["sprites"] = kt::SPR_GetSpriteCount();
}
BENCHMARK(BM_ViewTick)->Unit(benchmark::kMicrosecond);

void BM_MemcpyView(benchmark::State& state) {
  std::vector<uint16_t> a(576 * 448, 1), b(576 * 448, 2);
  for (auto _ : state) {
    std::memcpy(a.data(), b.data(), a.size() * 2);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 516096);
}
BENCHMARK(BM_MemcpyView)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
