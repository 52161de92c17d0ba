// What the play targets share: a small open battle floor with the walking party of three and two
// monsters before it, made fresh for every cast, and one tactical tick on the virtual clock: the
// game's own display update, in the order of the display mode the routines set. A routine still running after kPlayTickLimit ticks is a freeze: the target
// aborts.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "battle/combat_fx.h"
#include "battle/hit_sequences.h"
#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "engine/anime.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/sprite_anime.h"
#include "fuzz/fuzz_support.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/message.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/status.h"
#include "magic/magic_cast.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "techniques/monster_tech.h"
#include "techniques/party_tech.h"
#include "tests/support/msa_writer.h"

namespace kt::fuzz {

// The longest spell or technique of the sample plays in some hundred ticks; the bound leaves room.
constexpr int kPlayTickLimit = 4000;
constexpr int kPlaySide = 128;
// The leader's cell: a block's top-left (18 + 4n, 14 + 4n) + (2, 3).
constexpr int kPlayLeaderX = 60, kPlayLeaderY = 57;
// The monsters' kinds: the sample's slime in kind slot 0, and in slot 1 the wisp that the call
// of companions summons.
constexpr int32_t kPlayKinds[kKindSlotCount] = {1, 12, 0, 0, 0};

// Once per process: the sample's "grpdata.pac" (KT_FUZZ_SAMPLE, which fuzz/run.sh points at the
// one it made) in the game folder, for the pictures the animations show, then the display and the
// sprite system over it.
inline void StartPlay() {
  static bool started = false;
  if (started) return;
  started = true;
  if (const char* sample = std::getenv("KT_FUZZ_SAMPLE"); sample && *sample) {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(sample) / "grpdata.pac", Folder() + "/grpdata.pac",
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  if (test::StartSpriteSystem() != 1) std::abort();
}

// The floor, the party (characters 0-2, full HP and SP, no equipment) and monsters 0 and 1 of
// kind slot 0, three and two blocks ahead of the leader, facing it, their bodies posed; the
// random draws start from the same seed on every run.
inline void SetUpPlayFloor() {
  platform::SeedRandom(1);
  SetGameMode(7);
  SetDisplayMode(0);
  SettingsBlock.KeyMode = 3;
  SettingsBlock.PadConfig = 0;
  SetEventBattle(0);
  SetSceneState(0);
  ResetMagicCast();
  AbortTech();
  ResetMonsterTech();
  ResetCombat();
  HitSequenceContext = {};
  WeaponAttack = {};
  PressedInput = {};
  HeldInput = {};
  for (CharacterRecord& r : CharacterTable) r = {};
  ClearParty();
  for (MonsterRecord& m : Monsters) m = {};
  for (int id = kMonsterSpriteAnime; id < kSegmentSpriteAnime + kMonsterSegmentCount; ++id) SPR_DeleteSpriteAnime(id);
  for (int m = 0; m < kMonsterCount; ++m) SPR_DeleteSpriteAnime(kMonsterIconAnime + m);
  // The bodies of the two kinds, loaded once; again when a run has freed them.
  if (Animes[kKindBodyData].animeCount == 0 || Animes[kKindBodyData + 2].animeCount == 0) LoadMonsterGraphics(kPlayKinds);
  for (MonsterData& k : KindMonsterData) k = {};
  for (int k = 0; k < kKindSlotCount; ++k) {
    MonsterKindSlots[k].number = kPlayKinds[k] > 0 ? kPlayKinds[k] : -1;
    MonsterKindSlots[k].variant = -1;
  }
  for (int32_t& o : MonsterOwner) o = -1;
  for (auto& p : MonsterPlan) p = {};
  AllocDungeonMap(kPlaySide, kPlaySide);
  MapSize = {kPlaySide, kPlaySide};
  DungeonView.scrollX = kPlayLeaderX - 18;
  DungeonView.scrollY = kPlayLeaderY - 14;
  DungeonView.dungeon = 0;
  DungeonView.cameraActive = 0;
  for (int s = 0; s < 3; ++s) {
    const int x = kPlayLeaderX, y = kPlayLeaderY + 4 * s;
    Roster[s] = {1, static_cast<uint32_t>(s), s};
    FieldParty[s] = {1, static_cast<uint32_t>(s), static_cast<uint32_t>(s)};
    CharacterRecord& r = CharacterTable[s];
    r.present = 1;
    r.fieldSlot = static_cast<int16_t>(s);
    r.x = static_cast<int16_t>(x);
    r.y = static_cast<int16_t>(y);
    r.direction = 4;
    r.stats.level = 1;
    r.stats.hp = r.stats.maxHp = 200;
    r.stats.sp = r.stats.maxSp = 999;
    r.stats.magic = 20;
    for (int16_t& e : r.equipment) e = -1;
    FollowerTrail[s] = {x, y, x, y};
  }
  ActingMember = 0;
  for (int m = 0; m < 2; ++m) {
    MonsterRecord& r = Monsters[m];
    r.active = 1;
    r.kindSlot = 0;
    r.x = kPlayLeaderX + 4 * m;
    r.y = kPlayLeaderY - 12 + 4 * m;
    r.stats.level = 1;
    r.stats.hp = r.stats.maxHp = 300;
    int x = 0, y = 0;
    GetMonsterScreenPos(m, &x, &y);
    SPR_SetSpriteAnime(kMonsterSpriteAnime + m, x, y, kKindBodyData, r.direction);
  }
  SetMonsterCount(2);
  SetMaxMonsters(kMonsterCount);
}

// One tactical tick as the game runs it (UpdateDisplayMode), then 30 ms on the virtual clock.
inline void PlayTick() {
  UpdateDisplayMode();
  platform::headless::AdvanceTime(30);
}

// A routine that did not end within the bound: the finding.
[[noreturn]] inline void Freeze(const char* what, int number) {
  std::fprintf(stderr, "%s %d has not ended after %d ticks\n", what, number, kPlayTickLimit);
  std::abort();
}

// Leaves nothing of the cast behind for the next input.
inline void TearDownPlayFloor() {
  ResetMagicCast();
  AbortTech();
  ResetMonsterTech();
  SetSceneState(0);
  SetDisplayMode(-1);
  SetGameMode(0);
}

}  // namespace kt::fuzz
