// One frame of the opening's heaviest steps (7 and 24), of the title's menu and of the ending, drawn into
// 640x480 screen memory, beside a memcpy of the same 640x480 pixels. Goal: well under 16 ms.
//
// Each frame is measured with the blitters' wide paths (argument 2: 64-index byte permutes where
// the processor has them) and without them (0), and reports two counters: "drawn", the pixels
// the frame writes over a screen of a colour no picture has (a full frame writes 307,200), and
// "over", the pixels its later layers change after its first one (0 would mean only the first
// picture was drawn).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/blit.h"
#include "engine/blit_indexed.h"
#include "engine/bmp.h"
#include "engine/display.h"
#include "frontend/ending.h"
#include "frontend/opening.h"
#include "frontend/scene.h"
#include "frontend/title.h"
#include "frontend/title_windows.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr uint16_t kBlank = 0x0821;

void Use565() { kt::PixelFormat = {31, 63, 31, 3, 2, 3, 0, 5, 11, 0xF800, 0x07E0, 0x001F}; }

// Slot s as a w x h picture of busy indices (index 0 a tenth of them) and a full palette that
// never gives the blank colour.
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

// The pictures the opening's timeline holds in steps 7 and 24 and the title's three, at the
// sizes and frame layouts the game gives them.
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
    Picture(48, 960, 480);
    Picture(49, 1280, 480);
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

size_t Differing(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// The counters of one frame whose first layer alone is drawn by first.
void Count(benchmark::State& state, Scene& s, const std::function<void()>& frame, const std::function<void()>& first) {
  const std::vector<uint16_t> blank(s.screen.size(), kBlank);
  s.screen = blank;
  first();
  const std::vector<uint16_t> base = s.screen;
  s.screen = blank;
  frame();
  state.counters["drawn"] = static_cast<double>(Differing(s.screen, blank));
  state.counters["over"] = static_cast<double>(Differing(s.screen, base));
}

// The frame at the wide-path level of the second argument: its counters, then its time.
void Measure(benchmark::State& state, Scene& s, const std::function<void()>& frame, const std::function<void()>& first) {
  kt::BlitWidePaths = static_cast<int>(state.range(1));
  Count(state, s, frame, first);
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  kt::BlitWidePaths = 2;
}

void BM_Memcpy640x480(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) {
    std::memcpy(s.screen.data(), s.source.data(), kW * kH * 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy640x480);

// Arguments: the step's elapsed time and the wide-path level. Step 7 at 24,100 ms is its zoom at
// its heaviest (four scaled pictures and the added frame); step 24 at 90,500 ms fades its first
// pair out (both toned), at 94,000 ms it draws the sliding pair at full tone.
void BM_OpeningStep7(benchmark::State& state) {
  Scene& s = Shared();
  kt::SceneState.step = 7;
  kt::SceneState.elapsed = static_cast<uint32_t>(state.range(0));
  const int64_t at = kt::SceneState.elapsed - 23700;
  const int p = static_cast<int>(100 + at * 100 / 500), tone = 128 - static_cast<int>(at * 128 / 500);
  auto frame = [&] { kt::DrawOpening(s.screen.data()); };
  Measure(state, s, frame, [&] {
    kt::DrawScenePictureRectScaled(s.screen.data(), 0, 0, 0, 0, 640, 480, 320, 240, 13, kt::kBlitOpaque, 0, tone, p);
  });
}
BENCHMARK(BM_OpeningStep7)->Args({24100, 2})->Args({24100, 0});

void BM_OpeningStep24(benchmark::State& state) {
  Scene& s = Shared();
  kt::SceneState.step = 24;
  kt::SceneState.elapsed = static_cast<uint32_t>(state.range(0));
  const bool fading = kt::SceneState.elapsed < 91000;
  auto frame = [&] { kt::DrawOpening(s.screen.data()); };
  Measure(state, s, frame, [&] {
    if (fading)
      kt::DrawScenePicture(s.screen.data(), -320, 0, 48, kt::kBlitOpaque, 0, 128 - 500 * 128 / 1000);
    else
      kt::DrawScenePictureRect(s.screen.data(), 0, 0, 160 - 3000 * 160 / 7000, 0, 640, 480, 51, kt::kBlitOpaque, 0,
                               128, 32, 0);
  });
}
BENCHMARK(BM_OpeningStep24)->Args({90500, 2})->Args({90500, 0})->Args({94000, 2})->Args({94000, 0});

// The menu: background, logo, subtitle, glow and the four items.
void BM_TitleMenu(benchmark::State& state) {
  Scene& s = Shared();
  Picture(0, 640, 480);
  Picture(1, 576, 160);
  Picture(2, 500, 320);
  kt::SceneState.step = 1;
  kt::SceneState.stepFrames = 20;
  kt::SystemWindow.titleCursor = 1;
  auto frame = [&] { kt::DrawTitle(s.screen.data()); };
  Measure(state, s, frame, [&] { kt::DrawScenePicture(s.screen.data(), 0, 0, 0, kt::kBlitOpaque, 0, 64); });
}
BENCHMARK(BM_TitleMenu)->Args({0, 2})->Args({0, 0});

// The ending's pictures: 23 staff strips of 240 x 64, the 400 x 64 closing title, sixteen
// 640 x 480 backgrounds and the 128 x 48 final picture.
void EndingPictures() {
  for (int j = 0; j < 23; ++j) Picture(j, 240, 64);
  Picture(23, 400, 64);
  for (int i = 0; i < 16; ++i) Picture(40 + i, 640, 480);
  Picture(63, 128, 48);
  kt::SceneState.step = 1;
  kt::SceneState.brightness = 128;
}

// The ending's frames at elapsed ms (argument 0, the wide-path level argument 1): 1 s and 20 s a
// background fading and the first staff, 100 s one background at full tone under three staff,
// 148.5 s two backgrounds crossing with the 50 closing strips, 156 s the last background at full
// tone with the final strips.
void BM_EndingFrame(benchmark::State& state) {
  Scene& s = Shared();
  EndingPictures();
  kt::SceneState.elapsed = static_cast<uint32_t>(state.range(0));
  const int64_t t = state.range(0);
  auto frame = [&] { kt::DrawEnding(s.screen.data()); };
  Measure(state, s, frame, [&] { kt::DrawStaffRoll(s.screen.data(), t); });
}
BENCHMARK(BM_EndingFrame)
    ->Args({1000, 2})
    ->Args({20000, 2})
    ->Args({100000, 2})
    ->Args({148500, 2})
    ->Args({148500, 0})
    ->Args({156000, 2})
    ->Args({156000, 0});

// More than any frame of the ending draws: a background at full tone, then every staff picture
// started (at full tone, where 23 of them stand at 138 s), the 50 closing strips and the 16
// final ones, each set drawn at the time it is at its heaviest.
void BM_EndingHeaviest(benchmark::State& state) {
  Scene& s = Shared();
  EndingPictures();
  auto frame = [&] {
    kt::DrawStaffRoll(s.screen.data(), 153000);
    kt::DrawEndingPictures(s.screen.data(), 145000);
    kt::DrawEndingPictures(s.screen.data(), 149000);
    kt::DrawEndingPictures(s.screen.data(), 156000);
  };
  Measure(state, s, frame, [&] { kt::DrawStaffRoll(s.screen.data(), 153000); });
}
BENCHMARK(BM_EndingHeaviest)->Args({0, 2})->Args({0, 0});

}  // namespace

BENCHMARK_MAIN();
