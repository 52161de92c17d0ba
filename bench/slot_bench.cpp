// One play frame of the slot machine drawn into a work surface beside a memcpy of the 576x448
// view: three spinning reels through their shaded palettes, the lamps, both counters, and the
// bonus band and text at multiplier 4 erased and drawn again, over the reels too.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/digit_font.h"
#include "engine/display.h"
#include "frontend/slot_draw.h"
#include "frontend/slot_machine.h"
#include "game/settings.h"
#include "maps/field_mode.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"

namespace {

std::vector<kt::test::Rgb> Palette() {
  std::vector<kt::test::Rgb> p(256);
  for (int i = 0; i < 256; ++i)
    p[i] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13), static_cast<uint8_t>(255 - i)};
  return p;
}

kt::test::Bytes Picture(int w, int h, int seed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels[static_cast<size_t>(y) * w + x] = (x + 2 * y) % 7 == 0 ? 0 : static_cast<uint8_t>(1 + (seed + x * 5 + y) % 250);
  return kt::test::MakeBmp8(w, h, pixels, Palette());
}

struct Machine {
  std::string folder;
  kt::Surface* surface = nullptr;

  Machine() {
    char name[] = "/tmp/kt_slot_bench_XXXXXX";
    folder = mkdtemp(name);
    kt::test::PackWriter pack;
    pack.AddEntry("slot00.bmp", Picture(576, 448, 1)).AddEntry("slot01.bmp", Picture(272, 160, 2));
    for (int s = 0; s < 7; ++s) pack.AddEntry("reel_0" + std::to_string(s) + ".bmp", Picture(160, 72, 10 + s));
    pack.AddEntry("win.bmp", Picture(24, 24, 9)).AddEntry("Hdigit.bmp", Picture(300, 32, 11));
    const kt::test::Bytes bytes = pack.Build();
    std::ofstream(folder + "/grpdata.pac", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    platform::SelectBackend(platform::Backend::Headless);
    platform::headless::Reset();
    platform::SetGameFolder(folder);
    kt::SetupDisplay(nullptr);
    surface = kt::SystemWorkSurface ? kt::SystemWorkSurface : kt::BackBuffer;
    kt::LoadWindowSkin();
    kt::LoadDigitFont();
    kt::SettingsBlock = {};
    kt::StartSlotMachine(0, 3);
    kt::LoadSlotPictures();
    kt::ResetReels();
    kt::SlotMachineRecord& m = kt::SlotMachine;
    m.step = 3;
    m.playState = 6;
    m.coinsInserted = 5;
    m.multiplier = 4;
    m.panelState = 3;
    for (kt::SlotReel& r : kt::SlotReels) r.state = 1;
  }
  ~Machine() {
    kt::FreeSlotPictures();
    kt::FreeDigitFont();
    kt::FreeWindowSkin();
    kt::ReleaseDisplay();
    std::filesystem::remove_all(folder);
  }
};

Machine& World() {
  static Machine machine;
  return machine;
}

// The reels move a third of a stop, the bonus texts on, the coin counter is marked.
void BM_SlotPlayFrame(benchmark::State& state) {
  Machine& m = World();
  for (auto _ : state) {
    kt::SpinReels();
    ++kt::SlotMachine.bonusFrame;
    kt::SlotCoinRedraw = 1;
    kt::DrawSlotMachineFrame(m.surface);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SlotPlayFrame)->Unit(benchmark::kMicrosecond);

void BM_MemcpyView(benchmark::State& state) {
  std::vector<uint16_t> a(576 * 448, 1), b(576 * 448, 2);
  for (auto _ : state) {
    std::memcpy(a.data(), b.data(), a.size() * 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyView)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
