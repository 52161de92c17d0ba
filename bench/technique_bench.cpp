// The heaviest ticks of the special techniques' cut-ins, UpdateDisplayMode and RenderFrame over
// the full dungeon view with 3 members and 32 monsters, beside a memcpy of the 640x480 frame:
// the strike's flash (display mode 5, the full-view picture under the zoomed present); the
// volley of 20 projectiles with their trails round nine targets (display mode 4); the added
// picture of the sacrifice with the gathering streaks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/tactical_frame.h"
#include "bench/dungeon_world.h"
#include "engine/anime.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/settings.h"
#include "magic/cast_streaks.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "techniques/cut_in_sequences.h"
#include "techniques/cut_ins.h"
#include "techniques/party_tech.h"

namespace {

// A figure in 24 animations; animation 0 of the technique file tags every other command.
kt::test::Bytes Figure(bool tagged) {
  kt::test::MsaWriter msa;
  msa.AddImage("obj.bmp");
  msa.AddPattern({kt::test::MsaPart(32, 32, 8, 24, 96)});
  for (int a = 0; a < 24; ++a)
    msa.AddAnime({kt::test::MsaShow(0, 0), kt::test::MsaRepeat(0), kt::test::MsaShow(0, 2, tagged ? 0x1001 : 0),
                  kt::test::MsaShow(0, 2), kt::test::MsaRepeatEnd()});
  return msa.Build();
}

// 576 x 448 pictures: diagonal bands, and rings for the added one.
kt::test::Bytes Picture(bool rings) {
  std::vector<uint8_t> pixels(576 * 448);
  for (int y = 0; y < 448; ++y)
    for (int x = 0; x < 576; ++x) {
      const int dx = x - 288, dy = y - 224;
      pixels[y * 576 + x] = static_cast<uint8_t>(rings ? (dx * dx + dy * dy) / 900 % 200 : 32 + (x + 2 * y) / 12 % 32);
    }
  return kt::test::MakeBmp8(576, 448, pixels, kt::bench::Palette());
}

void LoadInto(int slot, const kt::test::Bytes& msa, int first) {
  kt::SPR_FreeMsa(slot, 0);
  kt::LoadMsaBuffer(msa.data(), static_cast<uint32_t>(msa.size()), "grpdata.pac", slot, first);
}

struct CutInWorld {
  kt::bench::DungeonWorld view;
  CutInWorld() {
    kt::test::PackWriter writer;
    writer.AddEntry("obj.bmp", kt::bench::Objects());
    writer.AddEntry("GRP001.BMP", Picture(false));
    writer.AddEntry("tec113ef.bmp", Picture(true));
    const kt::test::Bytes pack = writer.Build();
    std::ofstream(view.folder + "/grpdata.pac", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    for (int s = 0; s < 3; ++s) LoadInto(2 * s, Figure(false), 100 + 10 * s);
    LoadInto(kt::kKindBodyData, Figure(false), 140);
    for (int m = 0; m < kt::kMonsterCount; ++m) kt::Monsters[m].kindSlot = 0;
    for (int c = 0; c < 3; ++c) kt::CharacterTable[c].fieldSlot = static_cast<int16_t>(c);
    kt::TechCount = kt::kMaxTechRecords;
    kt::SettingsBlock.FrameSkip = 0;
    kt::TacticalScene = 0;
    kt::DisplayMode = 0;
    kt::SelectBackBuffer();
  }
  // Technique n of kind 2 running for member 0 on the given monsters.
  void Start(int n, int subKind, int targets) {
    kt::AbortTech();
    kt::TechRecord& t = kt::TechTable[n];
    t = {};
    t.kind = 2;
    t.subKind = static_cast<uint8_t>(subKind);
    t.special = 1;
    t.actorAnime = 1;
    kt::PartyTechStateRecord& s = kt::PartyTechState;
    s.state = kt::kTechRunning;
    s.techId = n;
    s.tech = &t;
    s.actor = 0;
    s.phase = -1;
    s.phaseFrame = 0;
    s.phaseRequestPending = 0;
    s.forcedActorAnime = -1;
    s.areaOffsetX = s.areaOffsetY = 0;
    kt::ClearTechTargets();
    for (int m = 0; m < targets; ++m) kt::AddTechTarget(kt::kTechTargetMonster, m);
    kt::ResetTechSubStep();
    kt::CharacterTable[0].action = kt::kTechActionTaken;
    LoadInto(1, Figure(true), 3200);
    // The wind-up of the previous scene freed the technique file with the sprites showing it.
    for (int m = 0; m < 3; ++m)
      if (!kt::SprAnimes[m].used) kt::SPR_SetSpriteAnime(m, 320, 240 + 32 * m, 2 * m, 0);
    kt::DisplayMode = 0;
  }
  // Ticks until the predicate holds; false when it never does.
  template <typename Until>
  static bool Run(Until until) {
    for (int t = 0; t < 600; ++t) {
      if (until()) return true;
      kt::UpdateDisplayMode();
    }
    return false;
  }
};

CutInWorld& Shared() {
  static CutInWorld world;
  return world;
}

void MeasureTicks(benchmark::State& state, bool ready, void (*hold)()) {
  if (!ready) {
    state.SkipWithError("the scene never reached its tick");
    return;
  }
  for (auto _ : state) {
    hold();
    kt::UpdateDisplayMode();
    kt::RenderFrame();
    benchmark::ClobberMemory();
  }
  state.counters["mode"] = kt::DisplayMode;
}

// 99's flash: phase 4, the full-view picture under the zoomed present.
void BM_StrikeFlashTick(benchmark::State& state) {
  CutInWorld& w = Shared();
  w.Start(99, 3, 1);
  const bool ready = CutInWorld::Run([] { return kt::PartyTechState.phase == 4 && kt::PartyTechState.phaseFrame == 2; });
  MeasureTicks(state, ready && kt::ViewZoom.on && kt::TechCutIn.layout == 1, [] { kt::PartyTechState.phaseFrame = 2; });
}
BENCHMARK(BM_StrikeFlashTick)->Unit(benchmark::kMicrosecond);

// 97's volley with all 20 projectiles fired, held in flight with their trails.
kt::CutInSequenceRecord VolleySequence;
kt::TechTrailRecord VolleyTrails[kt::kTrailCount];
kt::PartyTechStateRecord VolleyState;
void BM_VolleyTick(benchmark::State& state) {
  CutInWorld& w = Shared();
  w.Start(97, 3, 9);
  const bool ready = CutInWorld::Run([] {
    return kt::PartyTechState.phase == 3 && kt::CutInSequence.launched == kt::kSequenceProjectiles;
  });
  int flying = 0;
  for (const kt::SequenceProjectileRecord& p : kt::CutInSequence.projectiles) flying += p.active;
  VolleySequence = kt::CutInSequence;
  std::memcpy(VolleyTrails, kt::TechTrails, sizeof VolleyTrails);
  VolleyState = kt::PartyTechState;
  MeasureTicks(state, ready, [] {
    kt::CutInSequence = VolleySequence;
    std::memcpy(kt::TechTrails, VolleyTrails, sizeof VolleyTrails);
    kt::PartyTechState = VolleyState;
  });
  state.counters["flying"] = flying;
}
BENCHMARK(BM_VolleyTick)->Unit(benchmark::kMicrosecond);

// 113's added picture fading in, with the streaks of the last gathering frame.
kt::CastStreakRecord Streaks[kt::kCastStreakCount];
kt::PartyTechStateRecord SacrificeState;
void BM_SacrificeTick(benchmark::State& state) {
  CutInWorld& w = Shared();
  w.Start(113, 4, 3);
  bool ready = CutInWorld::Run([] { return kt::PartyTechState.cutInStep == 0 && kt::PartyTechState.cutInFrames == 39; });
  std::memcpy(Streaks, kt::CastStreak, sizeof Streaks);
  ready = ready && CutInWorld::Run([] { return kt::PartyTechState.cutInStep == 1 && kt::PartyTechState.cutInFrames == 2; });
  SacrificeState = kt::PartyTechState;
  int streaks = 0;
  for (const kt::CastStreakRecord& s : Streaks) streaks += s.used ? 1 : 0;
  MeasureTicks(state, ready && kt::TechCutIn.layout == 3, [] {
    std::memcpy(kt::CastStreak, Streaks, sizeof Streaks);
    kt::PartyTechState = SacrificeState;
  });
  state.counters["streaks"] = streaks;
}
BENCHMARK(BM_SacrificeTick)->Unit(benchmark::kMicrosecond);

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
