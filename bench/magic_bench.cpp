// The heaviest spell frame: one tactical tick in display mode 0 (UpdateDisplayMode and
// RenderFrame) over the tactical bench's world with a cast in its effect state: 128 effect
// sprites of four-part patterns (half of them additive), 256 streaks (128 lines of 128-191
// pixels, 128 dots), 32 bouncing numbers, 16 hit flashes and a colour ramp toning the map and
// the sprites; the cast's own share (UpdateMagicCast and DrawMagic) beside a memcpy of the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/tactical_world.h"
#include "engine/display.h"
#include "magic/cast_results.h"
#include "magic/cast_streaks.h"
#include "magic/effect_sprites.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "game/characters.h"
#include "tests/support/bmp_writer.h"

namespace {

constexpr int kNoRoutine = 63;  // a spell number with no effect routine: the content stays as set

// Four patterns of four 32 x 32 parts around the hot spot; patterns 2 and 3 are additive.
// Looping, or (the routines' files) four shows of three ticks that end.
kt::test::Bytes EffectBank(int animes = 4, bool loop = true) {
  kt::test::MsaWriter msa;
  msa.AddImage("obj.bmp");
  for (int p = 0; p < 4; ++p) {
    std::vector<kt::test::MsaPartDef> parts;
    for (int k = 0; k < 4; ++k) {
      kt::test::MsaPartDef part = kt::test::MsaPart(32, 32, 16 + 8 * (k % 2), 16 + 8 * (k / 2), 32 * (k % 4));
      if (p >= 2) part.flags = 0x800;
      parts.push_back(part);
    }
    msa.AddPattern(parts);
  }
  for (int a = 0; a < animes; ++a) {
    if (loop) {
      msa.AddAnime({kt::test::MsaRepeat(0), kt::test::MsaShow(a % 4, 3), kt::test::MsaShow((a + 1) % 4, 3),
                    kt::test::MsaRepeatEnd()});
    } else {
      msa.AddAnime({kt::test::MsaShow(a % 4, 3), kt::test::MsaShow((a + 1) % 4, 3), kt::test::MsaShow((a + 2) % 4, 3),
                    kt::test::MsaShow((a + 3) % 4, 3)});
    }
  }
  return msa.Build();
}

// "grp005.bmp" with the three dot cells.
kt::test::Bytes MarkerPicture() {
  std::vector<uint8_t> pixels(128 * 96, 0);
  for (int k = 1; k <= 3; ++k)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) pixels[y * 128 + 8 * k + x] = static_cast<uint8_t>(40 + 10 * k);
  return kt::test::MakeBmp8(128, 96, pixels, kt::bench::Palette());
}

struct MagicWorld {
  kt::bench::TacticalWorld world{{{"mag0010.msa", EffectBank()},
                                  {"grp005.bmp", MarkerPicture()},
                                  {"mag0050.msa", EffectBank(9, false)},
                                  {"mag0060.msa", EffectBank(9, false)},
                                  {"mag0080.msa", EffectBank(9, false)},
                                  {"mag0090.msa", EffectBank(9, false)},
                                  {"mag0142.msa", EffectBank(9, false)},
                                  {"mag0160.msa", EffectBank(9, false)},
                                  {"mag0161.msa", EffectBank(9, false)}}};
  kt::MagicCastRecord cast{};
  std::vector<kt::CastStreakRecord> streaks;
  std::vector<kt::MagicNumberRecord> numbers;

  MagicWorld() {
    kt::FreeImage(&kt::MagicMarkerPicture);
    kt::LoadPackBmp("grpdata.pac", "grp005.bmp", &kt::MagicMarkerPicture);
    kt::ResetMagicCast();
    kt::MagicCast.active = 1;
    kt::MagicCast.casterKind = kt::kCasterMember;
    kt::MagicCast.caster = 0;
    kt::MagicCast.spell = kNoRoutine;
    kt::MagicCast.state = kt::kCastEffect;
    kt::MagicCast.frame = 4;
    kt::EffectGraphicCount = 0;
    kt::LoadEffect(0, "mag0010.msa");
    for (int n = 0; n < kt::kEffectSpriteCount; ++n)
      kt::SetEffectSprite2(n, 48 + (n % 16) * 34, 64 + (n / 16) * 48, 8 * (n % 3), 0, n % 4);
    kt::SetCastStreakColours(kt::MakeColor(248, 64, 0), kt::MakeColor(248, 255, 0));
    kt::ClearCastStreaks();
    for (int i = 0; i < 128; ++i) {
      // Lines already close in, so that each is drawn at its full length; dots on screen.
      kt::AddCastStreak(320, 176, 480, 128 + i % 64, 2 * i, 0xFFFF);
      kt::CastStreak[i].frame = 12;
      kt::AddCastStreak(320, 176, 128, 3, 2 * i + 1, i);
    }
    for (int n = 0; n < kt::kMagicNumberCount; ++n) {
      kt::MagicNumberRecord& m = kt::MagicNumber[n];
      m = {};
      m.used = 1;
      m.unit = n;
      m.side = static_cast<uint8_t>(n & 1);
      m.height = 8;
      m.value = 100 + 7 * n;
      m.frame = n % 8;
    }
    kt::SaveTintBase();
    cast = kt::MagicCast;
    streaks.assign(kt::CastStreak, kt::CastStreak + kt::kCastStreakCount);
    numbers.assign(kt::MagicNumber, kt::MagicNumber + kt::kMagicNumberCount);
  }
  // The same content every tick: the cast, its streaks and numbers as set, and the ramp's frame.
  void Restore() {
    kt::MagicCast = cast;
    std::memcpy(kt::CastStreak, streaks.data(), sizeof kt::CastStreak);
    std::memcpy(kt::MagicNumber, numbers.data(), sizeof kt::MagicNumber);
    kt::RampEffectColor(0, 8, 100, 100, 100, -4, 2, -4);
  }
};

MagicWorld& Shared() {
  static MagicWorld world;
  return world;
}

void BM_SpellTick(benchmark::State& state) {
  MagicWorld& w = Shared();
  for (auto _ : state) {
    w.Restore();
    kt::UpdateDisplayMode();
    kt::RenderFrame();
    benchmark::ClobberMemory();
  }
  state.counters["sprites"] = kt::SPR_GetSpriteCount();
}
BENCHMARK(BM_SpellTick)->Unit(benchmark::kMicrosecond);

// The cast's own share: its update and its drawing.
void BM_CastShare(benchmark::State& state) {
  MagicWorld& w = Shared();
  for (auto _ : state) {
    w.Restore();
    kt::UpdateMagicCast();
    kt::DrawMagic(kt::SystemWorkSurface);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CastShare)->Unit(benchmark::kMicrosecond);

// A real routine at power 2 at its most crowded frame: the cast is played from its start up to
// that frame outside the timing, then one tactical tick is timed. The monsters' records are put
// back before each run, so every run strikes the same units.
void BM_RoutineTick(benchmark::State& state) {
  MagicWorld& w = Shared();
  const int spell = static_cast<int>(state.range(0)), phase = static_cast<int>(state.range(1));
  const int frame = static_cast<int>(state.range(2));
  std::vector<kt::MonsterRecord> monsters(kt::Monsters, kt::Monsters + kt::kMonsterCount);
  if (kt::CharacterRecord* c = kt::FindCharacter(0)) c->stats.magicBonus = 500;
  int sprites = 0, streaks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(monsters.begin(), monsters.end(), kt::Monsters);
    kt::FreeEffectSprites(-1);
    kt::FreeEffectBanks(-1);
    kt::ClearCastStreaks();
    kt::MagicCast = w.cast;
    kt::MagicCast.spell = static_cast<uint8_t>(spell);
    kt::MagicCast.frame = 0;
    kt::MagicCast.phase = 0;
    kt::EffectGraphicCount = 0;
    for (int t = 0; t < 400; ++t) {
      kt::ApplyMagicStateRequest();
      if (kt::MagicCast.phase == phase && kt::MagicCast.frame == frame) break;
      kt::PlayMagicEffect();
      kt::FlushEffectSprites();
      kt::UpdateCameraScroll();
      ++kt::MagicCast.frame;
      kt::SPR_UpdateSpriteAnimes();
    }
    sprites = 0;
    for (const kt::EffectSpriteRecord& e : kt::EffectSprite) sprites += e.used != 0;
    streaks = 0;
    for (const kt::CastStreakRecord& c : kt::CastStreak) streaks += c.used != 0;
    state.ResumeTiming();
    kt::UpdateDisplayMode();
    kt::RenderFrame();
    benchmark::ClobberMemory();
  }
  state.counters["effect_slots"] = sprites;
  state.counters["streaks"] = streaks;
}
// Spell 5 in phase 3, spell 15 in phase 2, spell 8 in phase 4.
BENCHMARK(BM_RoutineTick)
    ->Args({5, 3, 47})
    ->Args({15, 2, 47})
    ->Args({8, 4, 10})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
