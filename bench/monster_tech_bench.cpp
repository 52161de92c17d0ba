// The worst tactical tick of a monster technique: the widest beam (118 at width 191, 382 additive
// lines running to the screen's edge) over the full dungeon view with 3 members and 32 monsters,
// UpdateDisplayMode and RenderFrame, beside a memcpy of the 640x480 frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/tactical_frame.h"
#include "bench/dungeon_world.h"
#include "engine/display.h"
#include "engine/sprite_anime.h"
#include "game/settings.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "techniques/effect_primitives.h"
#include "techniques/monster_tech.h"

namespace {

constexpr int kBeam = 118;
constexpr int kWidestFrame = 20;  // step 3 after its width has reached 191

// A monster kind's body and its technique variant: the world's figure in every direction, the
// technique pose's command carrying a hit type, as a beam's user shows it.
kt::test::Bytes Figure(int tag) {
  kt::test::MsaWriter msa;
  msa.AddImage("obj.bmp");
  msa.AddPattern({kt::test::MsaPart(32, 32, 8, 24, 96)});
  for (int a = 0; a < 33; ++a)
    msa.AddAnime({kt::test::MsaShow(0, 0), kt::test::MsaRepeat(0), kt::test::MsaShow(0, 5, tag), kt::test::MsaRepeatEnd()});
  return msa.Build();
}

struct BeamWorld {
  kt::bench::DungeonWorld view;
  static constexpr int user = 0;
  BeamWorld() {
    kt::test::PackWriter writer;
    writer.AddEntry("obj.bmp", kt::bench::Objects());
    writer.AddEntry("mnst0000.msa", Figure(0));
    writer.AddEntry("mnst0002.msa", Figure(0x1000));
    const kt::test::Bytes pack = writer.Build();
    std::ofstream(view.folder + "/grpdata.pac", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    const int32_t kinds[5] = {1, 0, 0, 0, 0};
    kt::LoadMonsterGraphics(kinds);
    for (int k = 0; k < kt::kMonsterCount; ++k) {
      const int cx = kt::Monsters[k].x, cy = kt::Monsters[k].y;
      kt::Monsters[k] = {};
      kt::SPR_DeleteSpriteAnime(107 + k);
      kt::RegisterMonsterAt(0, 1, cx, cy, k % 8);
    }
    // The user at the view's left, facing right: the beam crosses the whole screen.
    kt::MonsterRecord& r = kt::Monsters[user];
    r.x = kt::DungeonView.scrollX + 2;
    r.y = kt::DungeonView.scrollY + 12;
    r.direction = 6;
    r.action = 8;
    r.actionSlot = 1;
    kt::LoadMonsterParts(user, 2);
    kt::SettingsBlock.FrameSkip = 0;
    kt::TacticalScene = 0;
    kt::DisplayMode = 0;
    kt::SelectBackBuffer();
    kt::StartMonsterTech(user, kBeam);
    for (int t = 0; t < 200 && !(kt::MonsterTechState.step == 3 && kt::MonsterTechState.frame > 12); ++t)
      kt::UpdateDisplayMode();
  }
};

BeamWorld& Shared() {
  static BeamWorld world;
  return world;
}

// Ticks held in the beam's widest frame; undimmed, the tint is set back to 100 before each.
void BeamTicks(benchmark::State& state, bool undimmed) {
  Shared();
  if (kt::MonsterTechState.step != 3) {
    state.SkipWithError("the beam never reached its spread");
    return;
  }
  for (auto _ : state) {
    kt::MonsterTechState.frame = kWidestFrame;
    if (undimmed) kt::SetScreenTint(100, 100, 100);
    kt::UpdateDisplayMode();
    kt::RenderFrame();
    benchmark::ClobberMemory();
  }
  int lines = 0;
  for (const kt::EffectPrimitiveRecord& p : kt::EffectPrimitive) lines += p.used;
  state.counters["lines"] = lines;
}

void BM_WidestBeamTick(benchmark::State& state) { BeamTicks(state, false); }
BENCHMARK(BM_WidestBeamTick)->Unit(benchmark::kMicrosecond);

// The same tick with the screen undimmed: the beam's own share, without the toned sprites.
void BM_WidestBeamUndimmedTick(benchmark::State& state) { BeamTicks(state, true); }
BENCHMARK(BM_WidestBeamUndimmedTick)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint16_t> a(640 * 480, 1), b(640 * 480, 2);
  for (auto _ : state) {
    std::memcpy(a.data(), b.data(), a.size() * 2);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 614400);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
