// The worst tactical tick's world: the dungeon view with 3 members and 32 monsters with their
// shadows and status icons, 16 hit effects held looping and 64 numbers (a damage total over each
// monster and 32 popups), a weapon attack running, display mode 0.
#pragma once
#include <benchmark/benchmark.h>

#include <cstring>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "battle/combat_fx.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "bench/dungeon_world.h"
#include "engine/digit_font.h"
#include "engine/display.h"
#include "engine/sprite_anime.h"
#include "game/char_sprites.h"
#include "game/party.h"
#include "game/settings.h"
#include "tests/support/combat_writer.h"

namespace kt::bench {

constexpr int kMemberIconAnime = 486;
constexpr int kMonsterIconAnime = 489;

// "Hdigit.bmp": every glyph cell a block of the colour gradients' indices.
inline kt::test::Bytes DigitPicture() {
  std::vector<uint8_t> pixels(300 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 300; ++x) pixels[y * 300 + x] = static_cast<uint8_t>(x % 12 < 9 ? 16 + y % 16 : 0);
  return kt::test::MakeBmp8(300, 32, pixels, Palette());
}

// A monster kind's body: the world's 32x32 figure standing in every direction (animations 0-32).
inline kt::test::Bytes MonsterBody() {
  kt::test::MsaWriter msa;
  msa.AddImage("obj.bmp");
  msa.AddPattern({kt::test::MsaPart(32, 32, 8, 24, 96)});
  for (int a = 0; a < 33; ++a) msa.AddAnime({kt::test::MsaRepeat(0), kt::test::MsaShow(0, 5), kt::test::MsaRepeatEnd()});
  return msa.Build();
}

struct TacticalWorld {
  DungeonWorld view;
  // extra: more entries for "grpdata.pac".
  explicit TacticalWorld(const std::vector<std::pair<std::string, kt::test::Bytes>>& extra = {}) {
    kt::test::PackWriter writer;
    for (const auto& e : extra) writer.AddEntry(e.first, e.second);
    writer.AddEntry("Hdigit.bmp", DigitPicture());
    writer.AddEntry("obj.bmp", Objects());
    writer.AddEntry("mnst0000.msa", MonsterBody());
    writer.AddEntry("btlicn.BMP", kt::test::BattleIconsBmp());
    writer.AddEntry("bhit_i.bmp", kt::test::HitEffectSheetBmp());
    for (int e = 0; e < kt::kHitEffectCount; ++e) {
      char name[16];
      std::snprintf(name, sizeof name, "bhit%02d.msa", e);
      writer.AddEntry(name, kt::test::HitEffectMsa(e, 4));
    }
    const kt::test::Bytes pack = writer.Build();
    std::ofstream(view.folder + "/grpdata.pac", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    kt::LoadDigitFont();
    kt::LoadBattleGraphics();
    // Shadows under every unit, a status icon over each, the hit effects over the monsters.
    for (int s = 0; s < 3; ++s) {
      kt::Roster[s] = {1, static_cast<uint32_t>(s), s};
      kt::CharacterTable[s].fieldSlot = s;
      kt::CreateMemberShadow(s);
      int x = 0, y = 0;
      kt::SPR_GetSpriteAnime(s, &x, &y, nullptr);
      kt::SPR_SetSpriteAnime(kMemberIconAnime + s, x, y - 40, 84, 2);
    }
    // The world's monsters registered as a scripted battle registers them: kind 1 in kind slot 0,
    // each at its cell with its shadow.
    const int32_t kinds[5] = {1, 0, 0, 0, 0};
    kt::LoadMonsterGraphics(kinds);
    for (int k = 0; k < kt::kMonsterCount; ++k) {
      const int cx = kt::Monsters[k].x, cy = kt::Monsters[k].y;
      kt::Monsters[k] = {};
      kt::SPR_DeleteSpriteAnime(107 + k);
      kt::RegisterMonsterAt(0, 1, cx, cy, k % 8);
    }
    kt::UpdateMonsterSprites();
    for (int k = 0; k < kt::kMonsterCount; ++k) {
      int x = 0, y = 0;
      kt::SPR_GetSpriteAnime(107 + k, &x, &y, nullptr);
      kt::SPR_SetSpriteAnime(kMonsterIconAnime + k, x, y - 40, 84, 2);
      // The hit effects as a blow starts them, held looping so that every tick draws all 16.
      if (k < kt::kHitEffectSprites) {
        kt::PlayHitEffect(k, x + 4, y - 8, 0, k % kt::kHitEffectCount);
        kt::SPR_SetSpriteAnimeFlags(kt::kHitEffectSprite + k, kt::kEndLoop);
      }
      // The damage total of an attack over each monster, and a popup that stays.
      kt::UnitDamageShown[k] = 100 + k * 13;
      kt::AddNumberPopup(48 + (k % 16) * 34, 140 + (k / 16) * 100, 5, 200 + k * 7);
    }
    kt::WeaponAttack.active = 1;
    kt::WeaponAttack.side = kt::kSideMember;
    kt::SettingsBlock.FrameSkip = 0;
    kt::SettingsBlock.KeyMode = 3;
    kt::TacticalScene = 0;
    kt::DisplayMode = 0;
    kt::SelectBackBuffer();
  }
};

}  // namespace kt::bench

// The 640x480 frame's bytes copied, the measure the tick is reported beside.
inline void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint16_t> a(640 * 480, 1), b(640 * 480, 2);
  for (auto _ : state) {
    std::memcpy(a.data(), b.data(), a.size() * 2);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 614400);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);
