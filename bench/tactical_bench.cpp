// The worst tactical tick in display mode 0: UpdateDisplayMode and RenderFrame over the full
// dungeon view, with 3 members and 32 monsters with their shadows and status icons, 16 hit
// effects and 64 numbers (a damage total over each monster and 32 popups), beside a memcpy of
// the 640x480 frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/tactical_world.h"
#include "maps/dungeon_renderer.h"

namespace {

using kt::bench::TacticalWorld;

TacticalWorld& Shared() {
  static TacticalWorld world;
  return world;
}

void BM_TacticalTick(benchmark::State& state) {
  Shared();
  for (auto _ : state) {
    kt::UpdateDisplayMode();
    kt::RenderFrame();
    benchmark::ClobberMemory();
  }
  state.counters["sprites"] = kt::SPR_GetSpriteCount();
  state.counters["pieces"] = kt::DungeonView.drawCount;
}
BENCHMARK(BM_TacticalTick)->Unit(benchmark::kMicrosecond);

// The tick's parts: the update (the draw list included), the draw list alone, the drawing with
// the present.
void BM_TickUpdate(benchmark::State& state) {
  Shared();
  for (auto _ : state) {
    kt::UpdateDisplayMode();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TickUpdate)->Unit(benchmark::kMicrosecond);

void BM_TickDrawList(benchmark::State& state) {
  Shared();
  for (auto _ : state) {
    kt::BuildDrawList();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TickDrawList)->Unit(benchmark::kMicrosecond);

void BM_TickRender(benchmark::State& state) {
  Shared();
  for (auto _ : state) {
    kt::RenderFrame();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TickRender)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
