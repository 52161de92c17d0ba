// DecodeIel on 1 MiB of picture-like 8-bit pixels, beside a memcpy of the same output.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "engine/pack.h"
#include "tests/support/pack_writer.h"

namespace {

constexpr int kSide = 1024;  // 1024 x 1024 indices = 1 MiB

// Four bands of what the game's pictures hold: gradient skies, tiled ground, dithered texture with
// noise, and sprites on a transparent background.
kt::test::Bytes PicturePixels() {
  // The fixed seed gives the same pixels, and so the same code size, on every run, which keeps
  // timings comparable.
  std::mt19937 rng(2024);
  kt::test::Bytes tiles(8 * 256);
  for (auto& v : tiles) v = static_cast<uint8_t>(32 + rng() % 24);
  kt::test::Bytes p(size_t{kSide} * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint8_t v;
      if (y < 256) {
        // Each value fills 16 whole rows, 16384 equal bytes: rows 0-15 hold 16, rows 240-255 hold
        // 31.
        v = static_cast<uint8_t>(16 + y / 16);
      } else if (y < 512) {
        // Picks one of eight 16x16 tiles of 256 bytes; at x 16, y 256 it is (7 + 48) % 8 = 7.
        int tile = ((x / 16) * 7 + (y / 16) * 3) % 8;
        v = tiles[tile * 256 + (y % 16) * 16 + x % 16];
      } else if (y < 768) {
        v = static_cast<uint8_t>(64 + ((x ^ y) & 3) + (x / 128) * 4);
        // About one pixel in eight becomes an arbitrary byte, which breaks up the repeats of the
        // dither.
        if (rng() % 8 == 0) v = static_cast<uint8_t>(rng());
      } else {
        int cx = (x / 64) * 64 + 32, cy = ((y - 768) / 64) * 64 + 32, dx = x - cx, dy = (y - 768) - cy;
        int r2 = dx * dx + dy * dy;
        // Discs of radius under 20 centred in 64x64 cells: values run from 128 to 135 (r2 399),
        // with 0 around them.
        v = r2 < 400 ? static_cast<uint8_t>(128 + r2 / 50) : 0;
      }
      p[size_t{static_cast<size_t>(y)} * kSide + x] = v;
    }
  }
  return p;
}

const kt::test::Bytes& Pixels() {
  static const kt::test::Bytes pixels = PicturePixels();
  return pixels;
}

const kt::test::Bytes& Code() {
  static const kt::test::Bytes code = kt::test::EncodeLzss(Pixels());
  return code;
}

void BM_DecodeIel(benchmark::State& state) {
  // Fetched before the loop, so building and encoding the picture on first use is not timed.
  const kt::test::Bytes& code = Code();
  const uint32_t size = static_cast<uint32_t>(Pixels().size());
  kt::test::Bytes out(size);
  for (auto _ : state) {
    kt::DecodeIel(out.data(), code.data(), static_cast<uint32_t>(code.size()), size);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Compared once after the loop, outside the timing; it sees the last pass's output.
  if (out != Pixels()) state.SkipWithError("decoded pixels differ");
  // Counts decoded bytes, not code bytes, so the rate compares directly with the memcpy's.
  state.SetBytesProcessed(int64_t{state.iterations()} * size);
  state.counters["code_bytes"] = static_cast<double>(code.size());
}
BENCHMARK(BM_DecodeIel)->Unit(benchmark::kMicrosecond);

void BM_MemcpySameOutput(benchmark::State& state) {
  const kt::test::Bytes& in = Pixels();
  kt::test::Bytes out(in.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t{state.iterations()} * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_MemcpySameOutput)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
