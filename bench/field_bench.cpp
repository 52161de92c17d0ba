// One whole field frame (FieldFrame: input, script, the walking sub-state's work with an 8-pixel
// diagonal scroll step that repaints a ring row and column, then DrawFieldFrame with the map and
// the sprites, the copy to the back buffer and the present) on a 128 x 128 map with static
// objects in every few cells, animated objects in view and 30 unit sprites, in background modes
// 0, 1 and 2, beside a memcpy of the 576x448 view.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anime.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "game/actors.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/transitions.h"
#include "maps/actor_graphics.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/field_render.h"
#include "maps/field_walk.h"
#include "maps/map_file.h"
#include "maps/unit_movement.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/map_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/script_asm.h"

namespace {

constexpr int kMapCells = 128;
constexpr int kUnitSprites = 30;
constexpr int kWalkingNpcs = 23, kEventSprites = 8, kMarks = 4;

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

// Chips vary per cell, chip 2 is the transparent one; a still object every 4th cell of every 3rd
// row, an animated one every 6th cell of every 5th row.
kt::test::MapLayers Map() {
  kt::test::MapLayers m = kt::test::MapLayers::Blank(kMapCells, kMapCells);
  for (int r = 0; r < kMapCells; ++r)
    for (int c = 0; c < kMapCells; ++c) {
      const size_t i = static_cast<size_t>(r) * kMapCells + c;
      m.chips[i] = static_cast<uint16_t>((c * 3 + r * 5) % 64);
      if (c % 4 == 1 && r % 3 == 1) m.objects[i] = 1;
      if (c % 6 == 3 && r % 5 == 2) m.objects[i] = 2;
    }
  return m;
}

// Discs for the party, NPC units and chests.
kt::test::Bytes UnitAnimation() {
  kt::test::MsaPartDef part;
  part.width = 32;
  part.height = 48;
  part.hotX = 16;
  part.hotY = 44;
  kt::test::MsaWriter msa;
  msa.AddImage("units.bmp").AddPattern({part});
  part.srcX = 32;
  msa.AddPattern({part});
  msa.AddAnime({kt::test::MsaRepeat(0), kt::test::MsaShow(0, 6), kt::test::MsaShow(1, 6), kt::test::MsaRepeatEnd()});
  return msa.Build();
}

void Write(const std::string& path, const kt::test::Bytes& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

struct World {
  std::string folder;
  int step = 1;
  World() {
    folder = (std::filesystem::temp_directory_path() / ("kt_field_bench_" + std::to_string(::getpid()))).string();
    kt::test::PackWriter maps;
    maps.AddEntry("Evt_010.map", kt::test::MakeMapFile(Map()))
        .AddEntry("Fld007.bmp", Picture(256, 64, 3))
        .AddEntry("Obj007.bmp", Picture(32, 32, 9))
        .AddEntry("Obj007.msa", kt::test::StillAndLoopObjects("Obj007.bmp", 16, 32, 0, 16))
        .AddEntry("bg01.bmp", Picture(1024, 1024, 77));
    Write(folder + "/mapdata.pac", maps.Build());
    Write(folder + "/grpdata.pac",
          kt::test::PackWriter()
              .AddEntry("units.bmp", Picture(64, 48, 5))
              .AddEntry("units.msa", UnitAnimation())
              .AddEntry("char0100.msa", UnitAnimation())
              .AddEntry("event001.msa", UnitAnimation())
              .AddEntry("Evmark.msa", UnitAnimation())
              .Build());
    kt::test::ScriptAsm s;
    s.Block(0).Ev("ChangeEventMap", {kt::test::T1(10)}).End();
    Write(folder + "/SCR/scr_010.scr", s.File());

    platform::SelectBackend(platform::Backend::Headless);
    platform::headless::Reset();
    platform::SetGameFolder(folder);
    kt::test::StartSpriteSystem();
    kt::TransitionRequest = {};
    kt::TransitionRequest.kind = 1;
    kt::TransitionRequest.number = 10;
    kt::TransitionRequest.x = 100;
    kt::TransitionRequest.y = 100;
    kt::InitFieldMode();
    Frame();  // the script sets the map up
    kt::SPR_LoadMsa("grpdata.pac", "units.msa", 1, 0);
    for (int id = 0; id < kUnitSprites; ++id)
      kt::SPR_SetSpriteAnime2(100 + id, 48 + (id % 10) * 56, 80 + (id / 10) * 140, 0, 1, 0);
  }
  ~World() {
    kt::EndFieldMode();
    kt::test::StopSpriteSystem();
    std::filesystem::remove_all(folder);
  }

  // An 8-pixel diagonal step of the scroll, back and forth across the map.
  void Scroll() {
    if (kt::FieldScroll.x + step < 0 || kt::FieldScroll.x + step > 2 * kMapCells - 76 ||
        kt::FieldScroll.y + step < 0 || kt::FieldScroll.y + step > 2 * kMapCells - 60)
      step = -step;
    kt::FieldScroll.x += step;
    kt::FieldScroll.y += step;
    kt::FieldRing.fineX += 8 * step;
    kt::FieldRing.fineY += 8 * step;
  }

  static void Frame() {
    platform::headless::SetTime(kt::FieldPacing.next + 1);
    kt::FieldFrame();
  }
};

World& Shared() {
  static World world;
  return world;
}

void BM_FieldFrame(benchmark::State& state) {
  World& w = Shared();
  switch (state.range(0)) {
    case 1:
      kt::LoadParallaxBackground(1, 8, 2);
      break;
    case 2:
      kt::LoadParallaxBackground(1, 8, 2);
      kt::SetIrisBackground(6);
      break;
    default:
      kt::BgMode = 0;
      break;
  }
  for (auto _ : state) {
    w.Scroll();
    World::Frame();
    benchmark::ClobberMemory();
  }
  kt::BgMode = 0;
  state.counters["sprites"] = kt::SPR_GetSpriteCount();
}
BENCHMARK(BM_FieldFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same frame while the leader walks under the held arrow keys (right, then left at the map's
// edge) among 23 registered NPC units walking looping paths, 8 event sprites and 4 emotion marks,
// all placed from their units every frame, each unit with the occlusion boxes of its sprite over
// the map's still objects.
void BM_FieldFrameWalking(benchmark::State& state) {
  Shared();
  kt::BgMode = 0;
  if (!kt::KeyboardReady) kt::InitInput(1);
  kt::FieldParty[0] = {1, 0, 0};
  kt::CharacterRecord& leader = kt::CharacterTable[0];
  leader.present = 1;
  leader.footWidth = 8;
  leader.footHeight = 4;
  kt::SPR_SetSpriteAnime2(0, 320, 240, 0, 1, 0);
  if (!kt::EventUnit[0].active) {
    for (int id = 0; id < kUnitSprites; ++id) kt::SPR_DeleteSpriteAnime(100 + id);
    kt::LoadNpcAnime(0, 1, '0', 0, 0);
    kt::LoadEventAnime(0, 1);
    kt::LoadFeelMarks();
    char path[] = "r6,d2,l6,u2";
    for (int n = 0; n < kWalkingNpcs; ++n) {
      kt::RegisterNpc(n, 0, 256, "npc", 1);
      kt::SetUnitMove(n, 0, 0, 0, kt::kMovePathLoop, 2, path);
    }
    for (int n = 0; n < kEventSprites; ++n) kt::RegisterEventSprite(kWalkingNpcs + n, 0);
    for (int n = 0; n < kMarks; ++n) kt::SetFeel(n, n, 0, 8, 0, kt::kEndLoop);
  }
  uint8_t* keys = platform::headless::Input().keys;
  int key = 0xCD;
  for (auto _ : state) {
    const kt::CharacterRecord& l = kt::CharacterTable[0];
    for (int n = 0; n < kWalkingNpcs; ++n) {  // the units walk their loops near the leader
      kt::CharacterRecord& u = kt::CharacterTable[8 + n];
      if (std::abs(u.x - l.x) <= 40 && std::abs(u.y - l.y) <= 32) continue;
      u.x = static_cast<int16_t>(l.x - 30 + (n % 6) * 12);
      u.y = static_cast<int16_t>(l.y - 24 + (n / 6) * 14);
    }
    for (int n = 0; n < kEventSprites; ++n)
      kt::SetEventSpritePos(n, l.x * 8 - 200 + n * 50, l.y * 8 - 100, 0, 0);
    if (kt::FieldScroll.x <= 0) key = 0xCD;
    if (kt::FieldScroll.x >= 2 * kMapCells - 76) key = 0xCB;
    keys[0xCD] = keys[0xCB] = 0;
    keys[key] = 0x80;
    World::Frame();
    benchmark::ClobberMemory();
  }
  keys[0xCD] = keys[0xCB] = 0;
  state.counters["pieces"] = kt::OcclusionCount;
  state.counters["sprites"] = kt::SPR_GetSpriteCount();
  state.counters["scrollX"] = kt::FieldScroll.x;
}
BENCHMARK(BM_FieldFrameWalking)->Unit(benchmark::kMicrosecond);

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
