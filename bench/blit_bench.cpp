// Per-frame blitters beside a memcpy of the same destination bytes, measured in the same run.
// Compare each BM_Blit*/BM_Fill* time with the BM_Memcpy of the same byte count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/blit_scaled.h"
#include "engine/display.h"

namespace {

// Times the 16-bit blitters over one set of pictures built on first use: a 16-bit screen as
// destination, an 8-bit ring and sprite as sources, and a palette that turns indices into pixels.
// The view blitters go through one template with the same geometry, so their times differ by
// blitter and key alone. Setup stays outside the timed loops. The screen, the pixel format and the
// wide-path level are shared, so a benchmark that changes the level has to put it back.
constexpr int kScreenW = 640, kScreenH = 480;
constexpr int kViewW = 576, kViewH = 448;  // the map view at (32, 16)
constexpr int kRingW = 608, kRingH = 480;  // 8-bit ring buffer of the map renderers
constexpr int kSprite = 64, kScaledSprite = 128;

// The masks split a pixel 5-6-5; 31, 63 and 31 are the largest channel values, and 3, 2 and 3 are
// the bits each channel loses from eight.
void Use565() { kt::PixelFormat = {31, 63, 31, 3, 2, 3, 0, 5, 11, 0xF800, 0x07E0, 0x001F}; }

struct Pictures {
  std::vector<uint16_t> screen = std::vector<uint16_t>(kScreenW * kScreenH, 0x1234);
  std::vector<uint16_t> copySource = std::vector<uint16_t>(kScreenW * kScreenH, 0x4321);
  std::vector<uint8_t> ring = std::vector<uint8_t>(kRingW * kRingH);
  std::vector<uint8_t> sprite = std::vector<uint8_t>(kSprite * kSprite);
  uint16_t palette[256];

  Pictures() {
    Use565();
    uint32_t seed = 12345;
    // The fixed seed gives the same pictures in each run. The comma stores the new seed first,
    // then returns its bits 16-30; the unsigned product wraps modulo 2^32.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (auto& p : palette) p = static_cast<uint16_t>(next() * 2);
    // Map-like: 16-pixel runs, a quarter of them transparent.
    for (int y = 0; y < kRingH; ++y)
      for (int x = 0; x < kRingW; x += 16) {
        // One draw settles a whole run. Opaque pixels are 1 to 255, so index 0 occurs in clear
        // runs alone, and 608 / 16 = 38 whole runs keep x + k inside the row.
        const bool clear = next() % 4 == 0;
        for (int k = 0; k < 16; ++k) ring[y * kRingW + x + k] = clear ? 0 : static_cast<uint8_t>(1 + next() % 255);
      }
    // Sprite: a filled disc on a transparent ground.
    for (int y = 0; y < kSprite; ++y)
      for (int x = 0; x < kSprite; ++x) {
        const int cx = x - kSprite / 2, cy = y - kSprite / 2;
        // Inside the disc the index is at least 1: the centre (32, 32) gets 1 + 64 = 65. A corner
        // has 2048 >= 900 and gets 0.
        sprite[y * kSprite + x] = cx * cx + cy * cy < 30 * 30 ? static_cast<uint8_t>(1 + (x + y) % 200) : 0;
      }
  }
};

Pictures& Shared() {
  static Pictures pictures;
  return pictures;
}

void BM_Memcpy(benchmark::State& state) {
  Pictures& p = Shared();
  const size_t bytes = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    std::memcpy(p.screen.data(), p.copySource.data(), bytes);
    // Makes the compiler treat the copied bytes as observed, so the copy can't be dropped from the
    // loop.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
// 516,096 bytes for the view and 32,768 for the scaled sprite; a size must not pass the 614,400
// bytes of a picture.
BENCHMARK(BM_Memcpy)->Arg(kViewW* kViewH * 2)->Arg(kScaledSprite* kScaledSprite * 2);

template <int (*Blit)(uint16_t*, int, int, int, int, int, int, const uint8_t*, int, int, int, const uint16_t*,
                      kt::BlitKey, const kt::Rect*)>
void ViewBlit(benchmark::State& state, kt::BlitKey key) {
  Pictures& p = Shared();
  for (auto _ : state) {
    // The source starts at (16, 16) and ends at 592 x 464, inside the 608 x 480 ring, so no row
    // runs past its edge.
    Blit(p.screen.data(), 32, 16, kScreenW, kScreenH, kViewW, kViewH, p.ring.data(), 16, 16, kRingW, p.palette, key,
         nullptr);
    benchmark::ClobberMemory();
  }
  // Counts the two bytes written per pixel, not the one byte read, to match the memcpy of the same
  // area.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kViewW * kViewH * 2));
}

void BM_BlitIndexedOpaque(benchmark::State& state) { ViewBlit<kt::BlitIndexed>(state, kt::kBlitOpaque); }
void BM_BlitIndexedKeyed(benchmark::State& state) { ViewBlit<kt::BlitIndexed>(state, 0); }
void BM_BlitIndexedHalf(benchmark::State& state) { ViewBlit<kt::BlitIndexedHalf>(state, 0); }
void BM_BlitIndexedAdd(benchmark::State& state) { ViewBlit<kt::BlitIndexedAdd>(state, 0); }
// The same opaque copy without the byte permutes (colour pairs) and without any wide path.
void BM_BlitIndexedOpaqueLevel(benchmark::State& state) {
  kt::BlitWidePaths = static_cast<int>(state.range(0));
  ViewBlit<kt::BlitIndexed>(state, kt::kBlitOpaque);
  // The level is a global: without this the benchmarks that run next would stay at level 1 or 0.
  kt::BlitWidePaths = 2;
}
BENCHMARK(BM_BlitIndexedOpaque);
BENCHMARK(BM_BlitIndexedOpaqueLevel)->Arg(1)->Arg(0);
BENCHMARK(BM_BlitIndexedKeyed);
BENCHMARK(BM_BlitIndexedHalf);
BENCHMARK(BM_BlitIndexedAdd);

void BM_BlitIndexedScaled(benchmark::State& state) {
  Pictures& p = Shared();
  for (auto _ : state) {
    kt::BlitIndexedScaled(p.screen.data(), 200, 150, kScreenW, kScreenH, kScaledSprite, kScaledSprite, p.sprite.data(),
                          0, 0, kSprite, kSprite, kSprite, p.palette, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScaledSprite * kScaledSprite * 2));
}
BENCHMARK(BM_BlitIndexedScaled);

void BM_BlitIndexedRotated(benchmark::State& state) {
  Pictures& p = Shared();
  std::vector<uint8_t> big(kScaledSprite * kScaledSprite);
  // Doubles the sprite before timing starts, so the rotation covers the same 128 x 128 area as the
  // scaled blit. Pixel 127 comes from 127 / 2 = 63, the last one of the sprite.
  for (int y = 0; y < kScaledSprite; ++y)
    for (int x = 0; x < kScaledSprite; ++x) big[y * kScaledSprite + x] = p.sprite[(y / 2) * kSprite + x / 2];
  for (auto _ : state) {
    kt::BlitIndexedRotated(p.screen.data(), 200, 150, kScreenW, kScreenH, kScaledSprite, kScaledSprite, big.data(), 0,
                           0, kScaledSprite, p.palette, 40, 0, nullptr);
    benchmark::ClobberMemory();
  }
  // A nominal figure: the whole square counts, whichever of its pixels the rotation writes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScaledSprite * kScaledSprite * 2));
}
BENCHMARK(BM_BlitIndexedRotated);

void BM_FillRectMem(benchmark::State& state) {
  Pictures& p = Shared();
  for (auto _ : state) {
    kt::FillRectMem(p.screen.data(), 32, 16, kScreenW, kScreenH, kViewW, kViewH, 0x7BEF);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kViewW * kViewH * 2));
}
BENCHMARK(BM_FillRectMem);

}  // namespace

BENCHMARK_MAIN();
