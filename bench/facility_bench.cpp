// Facility frames at the town inn, each drawn whole into a work surface beside a memcpy of the
// 576x448 view: a running-step frame with panels 0-7 fading in over the darkened map, the
// repaint of the save page (every open panel painted again), the same page painted with the
// primitives the slot list uses (nine titles, eight member cells, the play time), and the
// background grab with the eight panel pictures built from it.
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
#include "engine/font.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "game/message.h"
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

void Write(const std::string& path, const kt::test::Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct Inn {
  std::string folder;
  kt::Surface* surface = nullptr;

  Inn() {
    char name[] = "/tmp/kt_facility_bench_XXXXXX";
    folder = mkdtemp(name);
    kt::test::PackWriter pack;
    pack.AddEntry("shop00c.bmp", Picture(420, 288, 3)).AddEntry("win.bmp", Picture(24, 24, 9));
    pack.AddEntry("Hdigit.bmp", Picture(300, 32, 11));
    for (int c = 0; c < 8; ++c) pack.AddEntry("load0" + std::to_string(c) + ".bmp", Picture(160, 40, 20 + c));
    Write(folder + "/grpdata.pac", pack.Build());
    platform::SelectBackend(platform::Backend::Headless);
    platform::headless::Reset();
    platform::SetGameFolder(folder);
    kt::SetupDisplay(nullptr);
    surface = kt::SystemWorkSurface ? kt::SystemWorkSurface : kt::BackBuffer;
    kt::InitFontSystem();
    kt::LoadWindowSkin();
    kt::LoadDigitFont();
    kt::SettingsBlock = {};
    Open();
  }
  ~Inn() {
    kt::ResetFacility();
    kt::FreeDigitFont();
    kt::FreeWindowSkin();
    kt::FreeFonts();
    kt::ReleaseDisplay();
    std::filesystem::remove_all(folder);
  }

  // The town inn opened over a busy map, its panels laid out at the first draw.
  void Open() {
    kt::ResetFacility();
    kt::StartFacility(3, 0);
    kt::OpenFacility();
    Map();
    kt::Facility.step = 1;
    kt::DrawFacility(surface);
  }
  void Map() {
    kt::SurfaceDesc d;
    if (kt::LockSurface(surface, &d) != 0) return;
    auto* pixels = static_cast<uint16_t*>(d.lpSurface);
    for (uint32_t y = 0; y < d.dwHeight; ++y)
      for (uint32_t x = 0; x < d.dwWidth; ++x) pixels[y * (d.lPitch / 2) + x] = static_cast<uint16_t>(x * 31 + y * 7);
    kt::UnlockSurface(surface);
  }
};

Inn& World() {
  static Inn inn;
  return inn;
}

// Step 4: panels 0-7 each between 1 and 7 of their 8 opening frames.
void BM_FacilityPanelsFadingIn(benchmark::State& state) {
  Inn& inn = World();
  kt::FacilityRecord& f = kt::Facility;
  f.step = 4;
  int k = 0;
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) {
      f.panel[i].state = 1;
      f.panel[i].openCount = static_cast<int16_t>(1 + (k + i) % 7);
    }
    kt::DrawFacility(inn.surface);
    ++k;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FacilityPanelsFadingIn)->Unit(benchmark::kMicrosecond);

void OpenPanels(int page) {
  kt::FacilityRecord& f = kt::Facility;
  f.step = 5;
  f.page = static_cast<int16_t>(page);
  f.stepFrames = 10;
  f.pageFrames = 10;
  f.cursor[2] = 4;
  for (int i = 0; i < 8; ++i) f.panel[i].state = 3;
  f.panel[2].state = 0;
}

// Step 5 of the save page with every open panel painted again.
void BM_FacilitySaveListRepaint(benchmark::State& state) {
  Inn& inn = World();
  OpenPanels(2);
  for (auto _ : state) {
    kt::Facility.repaint = 1;
    kt::DrawFacility(inn.surface);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FacilitySaveListRepaint)->Unit(benchmark::kMicrosecond);

// What the slot list paints, with the primitives: the frame, nine titles, eight member cells
// (portrait, level, HP and SP over their maxima), the play time; then the frame to the screen.
void BM_FacilitySlotListPrimitives(benchmark::State& state) {
  Inn& inn = World();
  OpenPanels(2);
  kt::FacilityRecord& f = kt::Facility;
  for (auto _ : state) {
    f.repaint = 1;
    kt::BeginFacilityPage(8, 0);
    kt::DrawShopMessage(8, "SAVE 4\\nTown of the sample");
    for (int i = 0; i < 9; ++i) kt::DrawFacilityText(5, 0, 4 + 24 * i, "4: Lv12 Hero and company", 0, 0);
    for (int i = 0; i < 8; ++i) {
      const int x = (i / 4) * 102, y = (i % 4) * 44 - 2;
      kt::DrawMemberPortrait(6, x, y, i, i, 128);
      kt::SetNumberStyle(10, 2, 0, 12);
      kt::DrawPanelNumber(6, x + 40, y, 0, -11);
      kt::DrawPanelNumber(6, x + 60, y, 12 + i, 0);
      for (int row = 0; row < 2; ++row) {
        kt::SetNumberStyle(10, 3, 0, 3);
        kt::DrawPanelNumber(6, x + 70, y + 11 + 13 * row, 250, 0);
        kt::SetNumberStyle(10, 3, 0, 5);
        kt::DrawPanelNumber(6, x + 30, y + 11 + 13 * row, 120, 0);
      }
    }
    kt::SetNumberStyle(12, 3, 0, 0);
    kt::DrawPanelNumber(7, 0, 0, 0, -3);
    kt::DrawPanelNumber(7, 60, 0, 1, 0);
    kt::DrawPanelNumber(7, 100, 0, 2, 3);
    kt::DrawPanelNumber(7, 136, 0, 3, 3);
    kt::FacilityFrame row;
    kt::GetMenuRowFrame(5, f.cursor[2], {0, 4, 0, 0}, &row);
    kt::EndFacilityPage(&row);
    kt::DrawFacility(inn.surface);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FacilitySlotListPrimitives)->Unit(benchmark::kMicrosecond);

// The first draw: the darkened grab and the eight panel pictures built from it.
void BM_FacilityGrabAndPanelPictures(benchmark::State& state) {
  Inn& inn = World();
  for (auto _ : state) {
    kt::Facility.grabBackground = 1;
    kt::Facility.step = 1;
    kt::DrawFacility(inn.surface);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FacilityGrabAndPanelPictures)->Unit(benchmark::kMicrosecond);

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
