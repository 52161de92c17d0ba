// One frame of the opening's heaviest steps (7 and 24) and of the title's menu, drawn into
// 640x480 screen memory, beside a memcpy of the same 640x480 pixels. Goal: well under 16 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/bmp.h"
#include "engine/display.h"
#include "frontend/opening.h"
#include "frontend/scene.h"
#include "frontend/title.h"
#include "frontend/title_windows.h"

namespace {

constexpr int kW = 640, kH = 480;

void Use565() { kt::PixelFormat = {31, 63, 31, 3, 2, 3, 0, 5, 11, 0xF800, 0x07E0, 0x001F}; }

// Slot s as a w x h picture of busy indices (index 0 a tenth of them) and a full palette.
void Picture(int s, int w, int h) {
  kt::ImageRecord& p = kt::SceneState.pictures[s];
  kt::AllocImage(w, h, &p);
  p.width = w;
  p.height = h;
  uint32_t seed = 77u + static_cast<uint32_t>(s);
  for (int i = 0; i < w * h; ++i) {
    seed = seed * 1103515245u + 12345u;
    p.pixels[i] = static_cast<uint8_t>((seed >> 16) % 10 == 0 ? 0 : 1 + (seed >> 20) % 255);
  }
  for (int i = 0; i < 256; ++i) p.palette[i] = static_cast<uint16_t>(i * 257);
}

struct Scene {
  std::vector<uint16_t> screen = std::vector<uint16_t>(kW * kH);
  std::vector<uint16_t> source = std::vector<uint16_t>(kW * kH, 0x4321);
  Scene() {
    Use565();
    Picture(10, 216, 72);
    Picture(11, 408, 248);
    Picture(12, 512, 312);
    Picture(13, 640, 480);
    Picture(14, 1920, 480);
    kt::SetScenePictureParams(10, 0, 72, 72);
    kt::SetScenePictureParams(11, 0, 204, 248);
    kt::SetScenePictureParams(12, 0, 128, 312);
    kt::SetScenePictureParams(14, 0, 640, 480);
    Picture(50, 3840, 480);
    Picture(51, 800, 480);
    kt::SetScenePictureParams(50, 0, 640, 480);
    kt::SceneState.brightness = 128;
  }
};

Scene& Shared() {
  static Scene scene;
  return scene;
}

void BM_Memcpy640x480(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) {
    std::memcpy(s.screen.data(), s.source.data(), kW * kH * 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy640x480);

// Step 7's zoom at its heaviest (four scaled pictures and the added frame) and step 24's pair.
void BM_OpeningStep(benchmark::State& state) {
  Scene& s = Shared();
  const int step = static_cast<int>(state.range(0));
  kt::SceneState.step = static_cast<uint8_t>(step);
  kt::SceneState.elapsed = step == 7 ? 23700 + 400 : 90000 + 4000;
  for (auto _ : state) {
    kt::DrawOpening(s.screen.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OpeningStep)->Arg(7)->Arg(24);

// The menu: background, logo, subtitle, glow and the four items.
void BM_TitleMenu(benchmark::State& state) {
  Scene& s = Shared();
  Picture(0, 640, 480);
  Picture(1, 576, 160);
  Picture(2, 500, 320);
  kt::SceneState.step = 1;
  kt::SceneState.stepFrames = 20;
  kt::SystemWindow.titleCursor = 1;
  for (auto _ : state) {
    kt::DrawTitle(s.screen.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TitleMenu);

}  // namespace

BENCHMARK_MAIN();
