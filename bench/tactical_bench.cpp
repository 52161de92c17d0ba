// The worst tactical tick in display mode 0: UpdateDisplayMode and RenderFrame over the full
// dungeon view, with 3 members and 32 monsters with their shadows and status icons, 16 hit
// effects and 64 numbers (the combat totals and the popups) in the digit font, beside a memcpy of
// the 640x480 frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "battle/tactical_frame.h"
#include "bench/dungeon_world.h"
#include "engine/digit_font.h"
#include "engine/display.h"
#include "engine/sprite_anime.h"
#include "maps/dungeon_renderer.h"
#include "game/char_sprites.h"
#include "game/party.h"
#include "game/settings.h"

namespace {

constexpr int kHitEffectAnime = 211;
constexpr int kMemberIconAnime = 486;
constexpr int kMonsterIconAnime = 489;
constexpr int kNumbers = 64;

// "Hdigit.bmp": every glyph cell a block of the colour gradients' indices.
kt::test::Bytes DigitPicture() {
  std::vector<uint8_t> pixels(300 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 300; ++x) pixels[y * 300 + x] = static_cast<uint8_t>(x % 12 < 9 ? 16 + y % 16 : 0);
  return kt::test::MakeBmp8(300, 32, pixels, kt::bench::Palette());
}

struct TacticalWorld {
  kt::bench::DungeonWorld view;
  TacticalWorld() {
    const kt::test::Bytes pack = kt::test::PackWriter().AddEntry("Hdigit.bmp", DigitPicture()).Build();
    std::ofstream(view.folder + "/grpdata.pac", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    kt::LoadDigitFont();
    // Shadows under every unit, a status icon over each, the hit effects over the monsters.
    for (int s = 0; s < 3; ++s) {
      kt::Roster[s] = {1, static_cast<uint32_t>(s), s};
      kt::CharacterTable[s].fieldSlot = s;
      kt::CreateMemberShadow(s);
      int x = 0, y = 0;
      kt::SPR_GetSpriteAnime(s, &x, &y, nullptr);
      kt::SPR_SetSpriteAnime(kMemberIconAnime + s, x, y - 40, 84, 2);
    }
    for (int k = 0; k < kt::kMonsterCount; ++k) {
      kt::CreateMonsterShadow(0, k);
      int x = 0, y = 0;
      kt::SPR_GetSpriteAnime(107 + k, &x, &y, nullptr);
      kt::SPR_SetSpriteAnime(kMonsterIconAnime + k, x, y - 40, 84, 2);
      if (k < 16) kt::SPR_SetSpriteAnime(kHitEffectAnime + k, x + 4, y - 8, 84, 1);
    }
    kt::SettingsBlock.FrameSkip = 0;
    kt::SettingsBlock.KeyMode = 3;
    kt::TacticalScene = 0;
    kt::DisplayMode = 0;
    kt::SelectBackBuffer();
  }
};

TacticalWorld& Shared() {
  static TacticalWorld world;
  return world;
}

// The combat totals and the popups until their own drawing exists: numbers in the digit font.
void DrawNumbers() {
  kt::SurfaceDesc d;
  if (kt::LockSurface(kt::WorkSurface, &d) != 0) return;
  kt::ImageRecord screen = {d.lPitch / 2, static_cast<int32_t>(d.dwHeight), static_cast<uint8_t*>(d.lpSurface),
                            nullptr};
  kt::SetNumberStyle(10, 4, 1, 0);
  kt::SetNumberLayout(10, 4, 1);
  for (int n = 0; n < kNumbers; ++n) kt::DrawNumber(&screen, 48 + (n % 16) * 34, 40 + (n / 16) * 100, 100 + n * 13, 2);
  kt::UnlockSurface(kt::WorkSurface);
}

void BM_TacticalTick(benchmark::State& state) {
  Shared();
  for (auto _ : state) {
    kt::UpdateDisplayMode();
    kt::RenderFrame();
    DrawNumbers();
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
    DrawNumbers();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TickRender)->Unit(benchmark::kMicrosecond);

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
